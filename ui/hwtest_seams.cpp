// Seam until the hardware test menus are built: the menu does not open.

#include "ui/hwtest.h"

void hardware_tests_menu() {}
