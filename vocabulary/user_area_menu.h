#pragma once
// The USER AREA MENU.
void user_area_menu();
// Sets the menu title "USER AREA MENU - <area name> - Area <n>".
void area_menu_title();
