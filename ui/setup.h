#pragma once
// Setup menu pages: the FEEDBACK MENU, the SELECTION TECHNIQUE MENU tables, the SYSTEM
// COLORS MENU, the Modify Predicted Keys Menu with its key-mask editor, and the value rows
// the OUTPUT MENU shares.

#include "runtime/settings.h"
#include "ui/menu.h"

// Takes the copy of the settings record that the pages' Cancel rows write back. The menu
// engine takes it each time a menu opens.
void settings_page_copy();
// The copy the Cancel rows write back.
extern DeviceSettings settings_page_saved;

// Sets the SELECTION TECHNIQUE MENU's table from "Selection Technique" (byte 37, bits 0-3);
// a technique above 4 is set to KEYBOARD first.
void seltech_choose_table();
extern const DevMenuRow *seltech_table;
extern int seltech_rows;

// The colour setting the SYSTEM COLORS MENU edits: 0 Menu Title .. 5 Marked Text. Kept
// between openings.
extern int colour_index;

// The key-mask editor of one predicted-key mode (0..4; settings bytes 47 + 16 mode).
void predicted_keys_edit(int mode);

// The OUTPUT MENU's value rows.
void setup_output_method(int event, int position);
void setup_output(int event, int position);
void setup_auto_line_feed(int event, int position);
void setup_output_mode(int event, int position);
void setup_baud_rate(int event, int position);
void setup_character_pacing(int event, int position);
void setup_character_set(int event, int position);

// The tables, for tests and for the menus that open them.
extern const DevMenuRow feedback_table[];
constexpr int FEEDBACK_ROWS = 31;
