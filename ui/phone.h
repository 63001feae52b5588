#pragma once
// Phone menus.

// 1 while a phone menu runs.
int phone_menu_running();
// The phone configuration menu of the maintenance menu.
void phone_config_menu();
