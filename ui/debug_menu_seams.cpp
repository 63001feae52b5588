// Seam until the debugging menu is built: F6 opens nothing.

#include "ui/debug_menu.h"

void debug_menu() {}
