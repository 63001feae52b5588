#pragma once
// Mouse emulation: the action table (rows 1..48), pointer moves, buttons and the pickers.

constexpr int NUM_MOUSE_ROWS = 49;
constexpr int NUM_MOUSE_MOVES = 24;
constexpr int NUM_MOUSE_SETS = 24;
constexpr int MOUSE_BUTTON_CMDS = 8;
// Runs row's operation: 1 with the movement or position in dx, dy; 0 for a row without one.
int mouse_action(int row, int *dx, int *dy);
void mouse_move(int dx, int dy);
void mouse_button(int action);
// The pickers: the 0-based index, -1 on Cancel.
int mouse_pick_movement();
int mouse_pick_setting();
int mouse_pick_button();
// The "Calibrate Mouse" menu row: greyed while the host computer type is INTERNAL.
void mouse_calibrate(int event, int position);
