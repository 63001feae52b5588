#pragma once
// Switch scanning: the state and steps that key input and the idle pump use.

// The idle pump starts the current scan method once the key ring is empty.
extern int scan_start_pending;
// Switch events wait in their ring while set.
extern int scan_switch_suspended;
// The scan tick is paused while set.
extern int scan_tick_paused;
// Cleared by presses on the screen and the face (the scanner's own key handling is over).
extern int scan_key_handled;
// The current scan row and column.
extern int scan_cur_row, scan_cur_col;

// Hands one switch event to the current scan method; the event, or -1 when none waits.
int scan_dispatch_switch();
// Calls the start handler of the current scan method, when it has one.
void scan_start_method();
// When an auditory scan prompt is being spoken, marks it interrupted and stops all speech.
void scan_stop_prompt();
// True when the scan method in force is the direct-selection fallback (no scanning).
bool scan_is_direct_fallback();
