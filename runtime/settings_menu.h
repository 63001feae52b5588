#pragma once
// The saved-settings menu (Settings 1 to 3).

void settings_menu();
// Asks whether to use saved copy n (1..3): 1 when it is to be taken over, else 0.
int use_settings(int n, int apply);
