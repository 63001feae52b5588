#pragma once
// The device main loop's message step: turning a key into a message and executing stored
// messages (text with embedded function items), with the item walker the other readers of
// stored messages share.

#include <cstdint>

#include "runtime/exec_pending.h"
#include "runtime/process_input.h"

// Executes msg and takes ownership of it (gives it back at the end). final 1 from the main
// loop ends the utterance and resets the per-message flags; 0 for a message executed from
// inside another, which then ends after the item that started it.
void ExecuteMessage(uint8_t *msg, int final);

// Reads one item at p into fn_code, cur_char and the parameters; returns the position after
// it. At the terminator it goes on into a pending follow-on message (continued then 1).
uint8_t *msg_next_item(uint8_t *p, int *continued);

// The message being executed (nullptr when none) and where its next item starts.
uint8_t *msg_current();
uint8_t *msg_read_pos();
void msg_set_read_pos(uint8_t *p);
// Message execution starts with (msg, msg); functions that set the message aside clear
// both and put them back afterwards.
void msg_set_current(uint8_t *msg, uint8_t *read_pos);
// The icon-sequence engine: the message goes on with msg (a work buffer the walker then
// owns) from pos once the current one ends.
void msg_set_continuation(uint8_t *msg, uint8_t *pos);
bool msg_continuation_pending();

// The function code of the last item read, 0 after a character item.
extern int msg_last_item_code;
// How the current key was turned into a message: 1 toolbox, status, user-defined or power
// key (or any key while the toolbox is open), 2 spelling layer, 3 computer layer, 4 word
// choice, 5 icon layer, 6 activity key; 0 at the start of each key.
extern int input_method;
// A recording to play at the end of the turn: its letter (0 none) and up to 6 codes.
extern int rec_pending_letter;
extern uint8_t rec_pending_codes[6];
extern int rec_pending_count;
// The last selection, for DELETE-LAST SELECTION: kind 0 text or function, 2 icon sequence;
// its status and the icon-sequence engine's status after the last icon key.
extern int last_sel_kind;
extern int last_sel_status;
extern int last_sel_icon_status;
// The message being executed came from a key of the shown dynamic activity.
extern int act_link_flag;

// Resets display, speak and host output to their values between messages.
void msg_reset_flags();

// The function code a key gives in the current layer (left in fn_code): 255 when it gives a
// function or nothing usable, the icon number for an icon key without a function.
int key_function_code(int key);
// Copies the name of icon 0..127 and a space (icon 242: "[EMPTY] ") into dst, within the
// buffer of size bytes at base; the end of the text.
char *key_icon_name(char *dst, char *base, int size, int icon);
int key_icon_name_len(int icon);
// x when fn_code is 50..54 (EDIT MODE and the cursor moves), else 0.
int msg_is_cursor_code(int x);
int is_space_or_lead(int c);
// Replays the keys of an unmatched sequence as letters of a one-word spelling; 0 when the
// engine kept none.
int smblx_replay_as_spelling();
// Letter and word feedback of a typed character; pending is the text not yet typed.
void typed_char_feedback(int ch, const char *pending);
// The per-turn display refresh of the main loop.
void main_turn_refresh();

// Test helpers: the system-lock notice's wait, and a reset of the walker state.
void exec_set_lock_wait_for_test(unsigned ms);
// While set, function items run here instead of the dispatcher.
void exec_set_function_hook_for_test(void (*hook)(int interactive));
void exec_reset_for_test();
