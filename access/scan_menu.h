#pragma once
// Switch scanning: what menus and boxes tell the scanner.

// Re-selects the scan method when scanning runs in the menu row.
void scan_menu_changed();
// Leaves a special scan row (2, 3 or 4) and sets the scan-stopped flag.
void scan_end_special_mode(int flush);
// Asks the idle pump to start the current scan method.
void scan_request_start();
// True while the current scan method is the menu-scanning row (row 4).
bool scan_in_menu_row();
// Asks the next scan_reconfigure to stay in the menu-scanning row (a setup row changed a
// scan setting while the menu is scanned).
void scan_request_menu_scan();
// True while the current scan method is one of the two block methods (rows 6 and 10).
bool scan_in_block_method();
// Lights the first scan block for the keyboard size and the Scan Start Position setting.
void scan_first_block(int from_origin);
