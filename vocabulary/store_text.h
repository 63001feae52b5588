#pragma once
// The device text entry: the one text-entry dialog of the device (message text, names,
// labels, the lock text, phone numbers).

#include "vocabulary/store.h"

// Modal text entry on buf: buf holds the initial text (at most maxlen bytes) and receives the
// result, so it must hold maxlen + 1 bytes. kind 1 is a one-line entry, any other a
// multi-line one; tools 1 offers "Insert Tool" and inserts the marker functions instead of
// running them; keep_tokens 0 turns the function tokens of the result into function items.
// 1 on end_code (or Enter in a one-line entry) with the text and *len (len may be null);
// 0 on Cancel with buf unchanged.
int store_enter_text(int maxlen, char *buf, int *len, int end_code, const char *prompt, int unused,
                     int tools, int kind, int keep_tokens);
