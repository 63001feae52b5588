// Seams until these menus are built: none of them opens.

#include "ui/menu_fn.h"

void calc_open() {}
