#pragma once
// Mid-sequence prompts (records '0' + icons in area 2) and the auditory prompts' editing kind.

#include <cstdint>
#include <string>

// The MID-SEQUENCE PROMPTS MENU.
void mseq_menu();
// Add or edit, and delete, on a sequence the user selects.
void mseq_add_edit();
void mseq_delete();
// The menu of one reviewed item (edit or delete the record of key).
void mseq_item_menu(const uint8_t *key, int len);
// Review scope: 0 All, 1 By Icon.
extern int mseq_scope_by_icon;
// What the review to output appends for the record of key: "AFTER: " and the partial
// sequence's icon names, CR, the icon and the prompt, CR CR.
std::string mseq_output_text(const uint8_t *key, int len);

// The kind of prompt being edited: 0 none, AUDP_KEY..AUDP_QUADRANT, AUDP_MIDSEQ.
int audp_edit_kind();
void audp_set_edit_kind(int kind);
// The category menu (row, column and quadrant prompts).
void audp_category_menu();
// The AUDITORY PROMPTS MENU (function code 24).
void audp_menu();
