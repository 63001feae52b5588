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
// Set when the release of a selection was handled; the idle pump then restarts scanning
// with Scan Auto Restart.
extern int scan_selection_released;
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

// ---- what the auditory prompts read and restart ----
// The row of scan_method_tab that scan_cur_method points at; -1 for scan_method_none.
int scan_cur_method_row();
// Key-level flag: 1 while single keys (not rows, columns or quadrants) are offered.
extern int scan_key_level;
// Scan phase: 0 idle, 1 group stage, 2 item stage, 3 a key waits for scan timer 2, 6 the
// quadrant stage, 7 a quadrant held, 8 a group held.
extern int scan_phase;
// The select of a chosen key waits for the end of its prompt (scan timer 2 then restarts).
extern int scan_select_deferred;
// Restarts scan timer 1 (step) or 2 (select).
void scan_timer_restart(int which);
// True when Scan Type is STEP.
bool scan_type_step();
