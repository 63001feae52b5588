// Seam until the user-area menus are built: no menu opens.
#include "vocabulary/user_area_menu.h"

void user_area_menu() {}
