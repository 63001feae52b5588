#pragma once
// The USER AREA MENU.
void user_area_menu();
