// Scanning seams until the scan methods are built: no scan method runs, so no menu row
// is ever scanned and nothing needs re-selecting or starting.

#include "access/scan_menu.h"

void scan_menu_changed() {}
void scan_end_special_mode(int) {}
void scan_request_start() {}
bool scan_in_menu_row() {
    return false;
}
void scan_request_menu_scan() {}
bool scan_in_block_method() {
    return false;
}
void scan_first_block(int) {}
