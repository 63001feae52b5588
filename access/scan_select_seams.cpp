// Seams until switch scanning and predictive selection exist: no light block is shown,
// every location and item may be chosen, and scanning never runs.

#include "access/scan.h"

uint8_t scan_light_mask[16];
int scan_selection_done = 0;
int scan_running = 0;

int scan_location_allowed(int location) {
    (void)location;
    return 1;
}

int scan_item_allowed(int item) {
    (void)item;
    return 1;
}
