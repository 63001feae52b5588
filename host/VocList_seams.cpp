// Seams until the Vocabulary Display is built: no display ever exists, so it is never
// shown, there is nothing to close or free, and the menu keeps the states it has.

#include "host/VocList.h"

void *vl_richedit = nullptr;
int vl_shown = 0;

int vl_is_up() {
    return vl_shown;
}
void vl_toggle() {}
void vl_close(int final_close) {
    (void)final_close;
}
void vl_shutdown() {}
void vl_menu_enable_device_items() {}
void vl_menu_gray_device_items() {}
void vl_menu_set_display_mode(int on) {
    (void)on;
}
