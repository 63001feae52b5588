#pragma once
// The modifier keys SHIFT, CAPS LOCK and CTRL, the five-second status messages and the
// message line of the status line, and a letter's place in the current language's letters.

// ---- modifier keys ----
// 1 after SHIFT until the next character consumes it. (CTRL pending is menu_alt_once.)
extern int shift_pending;
// The character to use instead of c; consumes SHIFT and CTRL.
int apply_modifiers(int c);

// ---- status messages ----
// Shows text (at most 256 characters) on the message line for 5 seconds.
void show_status_msg(const char *text);
void show_status_msg_id(int id);
// Stops the status-message timer and clears the showing flag.
void status_timer_cancel();
// The dispatcher's name for status_timer_cancel.
void status_msg_cancel();
// The timer's callback (timer thread): the message ends and the line is rewritten, both on
// the main thread (posted), which owns the texts the line is made of.
void status_timer_done();
// 1 while a status message shows; its text.
int status_msg_showing();
const char *status_msg_text();

// ---- the message line ----
// Rewrites the message line from the current state; a running menu owns the line unless
// it is the STORE entry.
void status_line_refresh();

// ---- letters ----
// Position of c (an upper-case letter folded to lower case) in the current language's
// letter set; -1 when absent or when the language has no letter set.
int get_wfc(int c);

// Test helper: forgets the message and both modifiers.
void status_reset_for_test();
