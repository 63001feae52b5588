#pragma once
// Keyboard sizes and blank overlays: the blank key and icon tables, and the hit key.

#include <vector>

// Blank key and icon tables and the blank overlay for the current size code (settings
// byte 9, bits 0-2). A size without keys only sets the blank overlay.
void ovl_reset();
// The blank key and icon tables for a size code 1..7, the overlay left as it is; a size
// without keys leaves the tables as they are.
void ovl_blank_tables(int size_code);
// The default icon name of a key position: "ICON_" and the position name ("ICON_B1"),
// into out (ICON_NAME_SIZE bytes).
void ovl_position_icon_name(int position, char *out);

// The key whose icon-layer code is the hit (lowest number first), 255 when none.
extern int ovl_hit_key;
void ovl_find_hit_key();

// Shows prompt as the title of a one-row menu and waits for a key (flags go to
// WaitForInput): the key location 0..127, 210 for the user key, -1 for Cancel.
int ovl_prompt_for_key(const char *prompt, int flags);

// Loads the vocabulary set of a folder under VOC (null: a blank overlay) of a size code
// 1..7 into the current user area; quiet asks nothing. 1 done, 0 refused with nothing
// erased (or, when the set itself fails to load, the area as it was saved).
int ovl_load_blank(const char *folder, int size, int quiet);
// The OVERLAY MENU.
void ovl_menu();
struct DevMenuRow;
// Builds the OVERLAY MENU's rows; their count.
int ovl_menu_rows(std::vector<DevMenuRow> *rows);
