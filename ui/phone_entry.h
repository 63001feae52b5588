#pragma once
// Phone menus: their text entry.

// 1 while the phone's text entry takes typed characters through the menu key hook.
int phone_text_entry_on();
