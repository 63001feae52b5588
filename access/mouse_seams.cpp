// Seams until mouse emulation is built: no row moves anything, the pointer and buttons are
// left alone and the pickers answer Cancel.
#include "access/mouse.h"
#include "runtime/io_hw.h"
#include "runtime/settings.h"
#include "ui/display.h"
#include "ui/menu.h"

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

// Seam until mouse emulation is built: the row shows greyed for the INTERNAL host type, as
// a button otherwise, and activating it calibrates nothing.
void mouse_calibrate(int event, int position) {
    bool internal = status.get(134, 2, 3) == 3;
    if (event == ME_ACTIVATE && internal) {
        io_beep();
        return;
    }
    if (event != ME_DRAW || !internal || !menutab) return;
    for (int i = menu_first; i < menu_rows; i++) {
        if (menutab[i].position != position) continue;
        const DevMenuRow &m = menutab[i];
        int style = m.style & 15;
        int x = 54 + 91 * (position & 15), y = 48 + 72 * (position >> 4);
        disp_fill_rect(x, y, x + cell_width_tab[style] - 1, y + cell_height_tab[style] - 1, 247);
        menu_draw_key_label(i, nullptr);
        return;
    }
}
