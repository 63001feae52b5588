// Seam until the setup pages exist: no copy is kept, so Cancel only ends the menu.

#include "ui/menu.h"
#include "ui/setup_cancel.h"

void menu_cancel_a(int event, int) {
    if (event == ME_ACTIVATE) in_menu = 0;
}
