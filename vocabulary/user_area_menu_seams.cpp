// Seams until the user-area menus are built: no menu opens, and its title stays as it is.
#include "vocabulary/user_area_menu.h"

void user_area_menu() {}
void area_menu_title() {}
