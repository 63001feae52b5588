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
