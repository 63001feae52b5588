#pragma once
// Key input, and the PC substitutes for the device hardware (runtime/io_hw.h).

#include <cstdint>

#include "runtime/io_hw.h"

struct KeyHighlight;

// Error reporting off while the marker file VOC\REPORTING.OFF exists.
void io_toggle_error_reporting();
void io_read_error_reporting();
bool io_error_reporting_off();

// Keyboard-size table: code 1..7 = 128, 64, 32, 16, 8, 4, 2 keys.
struct KbdSizeRow {
    int keys;
    int cell_h, cell_w;  // rows and columns a cell covers
    int cells_down, cells_across;
    unsigned char row_mask;  // key rows on which cells start
    const char *label;
};
extern const KbdSizeRow kbd_size_table[8];  // row 0 unused

// The error report's key reader: a key code, or -1 when none waits. It reads the ring
// directly, so no scanning, battery or power-key handling runs while the report is up.
int error_screen_key();

// Start-up of the key input.
void io_init_mouse_delay();  // the mouse-press delay timer; the accept-every-key flag cleared
void io_init_key_repeat();   // the key-repeat timer
void io_stop_key_repeat();
// Input from the window: a left-button press or release at a face point, and a PC key
// (down or up, the GDK keyval, the hardware keycode, PK_* modifiers, the Windows-1252
// character it types or 0).
void io_mouse_button(int x, int y, int down);
void io_pc_key(int down, unsigned keysym, unsigned keycode, unsigned mods, int ch);
// The pointer moved to a face point while the left button is held: the mouse point follows.
void io_mouse_motion(int x, int y);
// 1 while the left button is held, with the mouse's last face point.
int io_mouse_held(int *x, int *y);
// A press or release on the display area: menu rows, predicted words, activity cells.
void io_screen_mouse(int x, int y, int down);
// True when the key ring holds no key.
bool key_ring_empty();

// Key input. Key codes: -1 none, 0 a PC key waits, 0..127 keyboard locations, 128..159
// menu rows, 160..207 activity cells, 208 toolbox, 209 status, 210 user key, 211 power,
// 224..229 prediction choices; bit 15 marks a release.
// True for a code of that list (with or without the release bit).
bool io_key_code_valid(int code);
// The entry of every input source; 1 queued, 0 dropped.
int KeyPress(int code);
// Appends to the ring and wakes the pump; flag 0 repeats the last pressed key.
void PushKey(int code, int flag);
void FlushKeys();
void unget_key(int key);
void key_ring_unget(const unsigned char *bytes, int n);
int ReadKey(int no_power_wait);
// Loops ReadKey and IdlePump until a code >= 0 (flags 2 main loop, 4 no power wait,
// 16 screen click as switch).
int WaitForInput(int flags);
void IdlePump();
void io_release_mouse_key();
// mode 0 draws the raised-key highlight over cell (a new cell replaces the old one), 1
// removes it.
void io_key_highlight(int mode, KeyHighlight *cell);
void io_key_highlight_off();
// The last PC key word ReadKey took (cleared at every ReadKey).
extern unsigned last_pc_key;
// Set whenever a code below 208 is pushed or read; the scanning code clears it.
extern int key_activity;
// While set the key mask is not applied (the key prompt sets it).
extern int accept_every_key;
// The key whose auditory prompt a first press requested, -1 when none.
extern int prompted_key;
// Set by WaitForInput (flag 16) when a click on the display acts as switch 1.
extern int screen_click_switch;

// The random-keys test input: its generator's seed (chosen when the test starts unless
// set before), the keys it produced and the count that ends it (0: none).
extern uint32_t rk_seed;
extern int rk_count;
extern int rk_limit;
// One number of the test's generator (deterministic from the seed).
uint32_t rk_next();

// Test helper: empties the ring and forgets the key-input state.
void io_reset_for_test();
