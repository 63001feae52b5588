#pragma once
// The device text entry of the store.

// Modal text entry (at most max characters) with the prompt on the menu-message line;
// 1 with the new text and *len on OK (end code), 0 on Cancel with the buffer restored.
int store_enter_text(int max, char *text, int *len, int end_code, const char *prompt, int unused,
                     int tools, int style, int keep_codes);
