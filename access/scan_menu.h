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
