#pragma once
// Function codes: the dispatcher, the name table, the character classes, the system-lock
// list, insert-sequence mode, the tools list and the naming of function items.

#include <cstdint>

// Character classes of text and message bytes: 1 word separator, 2 a function code of the
// device (read only by the dispatcher), 4 a function-item lead byte (0xA4..0xA6).
extern uint8_t char_class[256];
enum { CC_SEPARATOR = 1, CC_ISFUNC = 2, CC_LEAD = 4 };
// Upper-case names of the function codes ("UNKNOWN" where no function has the code).
extern const char *fn_names[256];

// The codes the system lock refuses while the toolbox is open (zero-terminated).
extern const uint8_t fn_lock_list[21];
// 1 when code occurs in the lock list (code 0 always does).
int fn_is_locked(int code);

// Insert-sequence mode: set while on; the waiting rest of the message and its read position.
extern int sx_mode;
extern uint8_t *sx_buf;
extern uint8_t *sx_out;

// Runs the function in fn_code with the current parameters; interactive is 1 when the
// user started it, 0 when a modal loop or an inner operation did.
void do_function(int interactive);
// WAIT ANY KEY: pauses a message until any key or switch; the key code read, -1 when no
// message is executing.
int wait_any_key();
// Takes the "(...)" argument that follows the current item of the executing message into
// buf (261 bytes): 1 and the read position past ")", else 0.
int read_paren_arg(char *buf);

// ---- tools list and names ----
constexpr int NUM_TOOLS = 143;
// The working tools array, sorted by name by tools_sort.
extern uint8_t tools_sorted[NUM_TOOLS];
void tools_sort();
// Runs the TOOLS MENU: the chosen tool's function code, 0 on Cancel.
int tools_menu();
// Builds the function item of fn_code into item (asking for its argument) and types it into
// the running text entry. room is the caller's item buffer size; an item that does not fit
// beeps and leaves item alone. Returns the item's length, 0 when nothing was built.
int store_insert_tool(uint8_t *item, int room);
// Writes the current item (fn_code, fn_p1, fn_p2) as text: style 1 frames the name with
// blanks, 2 with '<' '>', any other with 0xAB 0xBB. out holds max bytes. Returns the length.
int func_code_name(char *out, int max, int style);
// Writes a stored message as display text into out (max bytes with the 0 byte).
void msg_to_text(const uint8_t *msg, int max, char *out, int style);

// ---- parameters of function items ----
// Parameter bytes are printable, never 0. An activity number n is the pair
// {(n & 63) + 0x40, (n >> 6) + 0x40}.
void activity_to_params(int n, uint8_t *p1, uint8_t *p2);
// The activity number of a parameter pair; -1 when the pair is no activity of 0..3999.
int activity_from_params(uint8_t p1, uint8_t p2);
// VOICE carries 0x40 + the voice index 0..9, counted from the current synthesizer's first
// name in the voice-name table.
constexpr int VOICE_PARAM_BASE = 0x40;
constexpr int VOICE_NAMES = 10;
// The name of voice index 0..9 of the current synthesizer; nullptr outside that range.
const char *voice_name(int index);

// Test helper: clears insert-sequence mode and the dispatcher's flags.
void function_reset_for_test();
