// Seam until the overlay pictures are built: the blank overlay is not recorded or loaded.

#include "host/Kbd_Olay.h"

void olay_set_blank(int keys) {
    (void)keys;
}

// Seam until the overlay pictures are built: the default overlay folder is not made, since
// making it empty would keep the factory overlays from ever being copied into it.
void olay_init_defaults() {}

// Seam until the overlay pictures are built: no picture is loaded or drawn.
void olay_load_bitmap(int reload_index) {
    (void)reload_index;
}

// Seams until the overlay commands are built: nothing is chosen, so nothing changes.
void olay_cmd_create_edit(int mode) {
    (void)mode;
}
void olay_cmd_set() {}
void olay_cmd_customize() {}
void olay_cmd_restore_default() {}
void olay_cmd_delete_unused() {}
void olay_print_instructions() {}

// Seam until the overlay pictures are built: the pictures stay where they are.
void olay_swap_key_images(int a, int b) {
    (void)a;
    (void)b;
}

// Seam until the overlay dialog is built: no bitmap is chosen.
const char *olay_choose_bitmap(int mode) {
    (void)mode;
    return nullptr;
}
