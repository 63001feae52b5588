#pragma once
// PC substitutes for the device hardware.

// Error reporting off while the marker file VOC\REPORTING.OFF exists.
void io_toggle_error_reporting();
void io_read_error_reporting();
bool io_error_reporting_off();

// Keyboard-size table: code 1..7 = 128, 64, 32, 16, 8, 4, 2 keys.
struct KbdSizeRow {
    int keys;
    int cell_h, cell_w;      // rows and columns a cell covers
    int cells_down, cells_across;
    unsigned char row_mask;  // key rows on which cells start
    const char *label;
};
extern const KbdSizeRow kbd_size_table[8];  // row 0 unused

// The error report's key reader: a key code, or -1 when none waits.
int error_screen_key();

// Start-up of the hardware substitutes and the key input.
void io_init_mouse_delay();   // the mouse-press delay timer; the accept-every-key flag cleared
void io_init_hardware();      // register writes and the light timers
void io_init_key_repeat();    // the key-repeat timer
void io_init_backlight();     // the backlight timer, started when shut-off is on
void io_stop_key_repeat();
void io_refresh_levels();
void io_refresh_lights();
// Input from the window: a left-button press or release at a face point, and a PC key.
void io_mouse_button(int x, int y, int down);
void io_pc_key(int down, unsigned keysym, unsigned keycode, unsigned mods, int ch);
// True when the key ring holds no key.
bool key_ring_empty();

// The entry of every input source: a key code into the key ring (bit 15 marks a release).
void KeyPress(int key);
