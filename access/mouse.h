#pragma once
// Mouse emulation: the 48 mouse functions (24 movements, 24 settings), the button actions,
// their text commands toward a host computer and the injection into this PC (the host
// computer type INTERNAL); the pickers and the calibration of the host screen size.

#include <cstdint>

constexpr int NUM_MOUSE_ROWS = 49;
constexpr int NUM_MOUSE_MOVES = 24;
constexpr int NUM_MOUSE_SETS = 24;
constexpr int MOUSE_BUTTON_CMDS = 8;

// Host Computer Type (settings byte 134 bits 2-3).
enum { HOST_IBM = 0, HOST_OLDER_MAC = 1, HOST_NEWER_MAC = 2, HOST_INTERNAL = 3 };

// A mouse function: a movement handler fills (dx, dy) for the current host type, a setting
// handler performs its action (dx, dy untouched).
struct MouseFunc {
    void (*handler)(int *dx, int *dy);
    int32_t label;     // prompt id
    const char *name;  // the function's identifier text, also its picker icon
};
// Rows 0..23 the movements, 24..47 the settings.
extern const MouseFunc mouse_func_tab[NUM_MOUSE_MOVES + NUM_MOUSE_SETS];
struct MouseButtonLabel {
    int32_t label, name;  // prompt ids
};
extern const MouseButtonLabel mouse_button_tab[MOUSE_BUTTON_CMDS];

// Runs the 1-based row 1..48 (row n is mouse_func_tab[n - 1]): 1 with a movement's vector in
// dx, dy (nothing moves); 0 for a setting, which has run, or a row outside 1..48.
int mouse_action(int row, int *dx, int *dy);
void mouse_move(int dx, int dy);
// Puts the pointer at (x, y) of the host screen in calibrated units.
void mouse_goto(int x, int y);
void mouse_button(int action);
// The host screen size of the current type: calibrated for IBM and the MACs (0 before the
// calibration), 639 x 239 for INTERNAL.
void mouse_screen_size(int *w, int *h);

// The pickers: the 0-based index, -1 on Cancel.
int mouse_pick_movement();
int mouse_pick_setting();
int mouse_pick_button();
// The "Calibrate Mouse" menu row: inert while the host computer type is INTERNAL.
void mouse_calibrate(int event, int position);
