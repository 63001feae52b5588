// Seams until the saved-settings menu is built: no menu opens and no copy is taken over.

#include "runtime/settings_menu.h"

void settings_menu() {}
int use_settings(int, int) {
    return 0;
}
