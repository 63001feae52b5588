#pragma once
// The saved-settings menu (Settings 1 to 3).

// Copies prompt id into buf (512 bytes) with its first '?' replaced by the digit of n.
void fill_digit_prompt(int n, int id, char *buf);
// The SETTINGS MENU and its row handler.
void settings_menu();
void settings_menu_row(int event, int position);
// Asks whether to use saved copy n (1..3): 1 when it is to be taken over, else 0.
int use_settings(int n, int apply);
