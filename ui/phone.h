#pragma once
// Phone menus.

// 1 while a phone menu runs.
int phone_menu_running();
