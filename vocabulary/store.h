#pragma once
// Storing messages and the device text entry.

// True while store_enter_text runs and the current menu is one of its menus.
bool store_menu_active();
// Set while a device text entry runs.
extern int in_get_entry;
