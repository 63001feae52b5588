// Seams until mouse emulation is built: no row moves anything, the pointer and buttons are
// left alone and the pickers answer Cancel.
#include "access/mouse.h"

int mouse_action(int, int *dx, int *dy) {
    *dx = *dy = 0;
    return 0;
}
void mouse_move(int, int) {}
void mouse_button(int) {}
int mouse_pick_movement() {
    return -1;
}
int mouse_pick_setting() {
    return -1;
}
int mouse_pick_button() {
    return -1;
}
