#pragma once
// Keyboard overlay pictures: what the device side asks of them.

#include <cstdint>

#include "vocabulary/keytab.h"

// Empties the picture-file field of every icon that some key of the key table carries.
void olay_clear_key_icon_names(uint8_t (*icons)[ICON_REC_SIZE]);

// Makes the blank overlay of that many keys (128, 64, 32, 16, 8, 4 or 2) the current user
// area's overlay and loads it.
void olay_set_blank(int keys);

// Exchanges the pictures of two keys (grid positions; b < 0 means b = a) in the current
// overlay, on the area's private copy of it, and saves the picture and its icon index.
void olay_swap_key_images(int a, int b);

// Makes the folder of the default overlays when it is missing (once, at start).
void olay_init_defaults();
// Loads the current user area's overlay picture (the toolbox picture while the toolbox is
// open) and draws it on the face; reload_index 1 also re-reads its icon index.
void olay_load_bitmap(int reload_index);

// The Keyboard Overlay menu commands.
void olay_cmd_create_edit(int mode);  // 0 standard overlay, 1 icon index
void olay_cmd_set();
void olay_cmd_customize();
void olay_cmd_restore_default();
void olay_cmd_delete_unused();
// Dialog 120, "Keyboard Overlay Print Instructions".
void olay_print_instructions();
