// Seams until storing is built: no menu opens, nothing is erased and the text entry is
// cancelled.
#include "vocabulary/store_menu.h"

void store_menu(int, const uint8_t *, int) {}
void store_erase(int) {}
int store_enter_text(int, char *, int, int, int, int, int, int, int) {
    return 0;
}
