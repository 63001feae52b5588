#pragma once
// Key assignment: the menus and the key and icon prompts.

#include "runtime/prompts.h"
#include "vocabulary/overlay.h"

// Opens the assignment of key (-1: asks for the key first).
void ovl_assign_dispatch(int key);
// Asks for a key with the prompt of a prompt id (see vocabulary/overlay.h).
inline int ovl_prompt_for_key(int prompt_id) {
    return ovl_prompt_for_key(prompt_text(prompt_id), 0);
}
// Asks for an icon with a prompt: the icon number 0..127, -1 on Cancel.
int ovl_pick_icon_key(int prompt_id);
