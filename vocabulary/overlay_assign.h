#pragma once
// Key assignment: the menus and the key and icon prompts, and the key masks.

#include <cstdint>

#include "runtime/prompts.h"
#include "vocabulary/overlay.h"

// Opens the assignment of key (-1: asks for the key first; 210: the user key).
void ovl_assign_dispatch(int key);
// Shows the user key's assignment and lets the user choose another tool for it.
void ovl_show_assignment();
// Asks for a key with the prompt of a prompt id (see vocabulary/overlay.h).
inline int ovl_prompt_for_key(int prompt_id) {
    return ovl_prompt_for_key(prompt_text(prompt_id), 0);
}
// Asks for an icon with a prompt: the icon number 0..127, -1 on Cancel (which also makes
// the running function Cancel). While ICON runs outside a text entry, its parameter is the
// answer.
int ovl_pick_icon_key(int prompt_id);

// The bit of a key's cell in a 16-byte keyboard mask (one byte per column, a bit per row).
int key_mask_test(const uint8_t *mask, int key);
// Sets or clears it over every cell of the key at the current keyboard size.
void key_mask_set(uint8_t *mask, int key, int on);
