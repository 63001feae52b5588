#pragma once
// The entry modes (spelling, one-word spelling, icon sequences, computer access), the icon
// themes and the modal selection of a sequence, over the icon-sequence engine.

#include "vocabulary/smblx.h"

// ---- entry modes (settings byte 10, bits 1-2: entry_mode) ----
void smblx_mode_semblex(int force);
void smblx_mode_spell(int force);
void smblx_mode_spell_word(int force);
void smblx_mode_computer(int force);
// SPELL SEMBLEX.
void smblx_mode_toggle();
// Set by message execution when a character is typed; cleared when one-word spelling
// starts.
extern int smblx_typed_since_word;

// The toolbox flag and the entry mode, saved around modal screens.
struct InputModeRec {
    int toolbox;
    int mode;
};
void input_mode_save(InputModeRec *rec);
void input_mode_restore(const InputModeRec *rec);

// ---- themes ----
// SET 1 / 2 ICON THEME: the icons come from the current function's parameters.
void smblx_set_theme(int count);
// Lets the user pick the theme icons (left in the parameters); 1 picked, 0 cancelled.
int smblx_pick_theme(int count, int unused = 0);
// THEMES MENU.
void theme_menu();

// ---- sequence selection ----
// Modal selection of a sequence with prompt as title; 2 accepted with ok_code, 1 completed
// (ok_code 0), 0 cancelled or empty. The sequence is left in the engine.
int smblx_select(const char *prompt, int ok_code, int prefill, int selecting);
