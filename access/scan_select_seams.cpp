// Seams until switch scanning and predictive selection exist: no light block is shown,
// every location may be chosen, and scanning never runs.

#include "access/scan.h"

uint8_t scan_light_mask[16];
int scan_selection_done = 0;
int scan_running = 0;

int scan_location_allowed(int location) {
    (void)location;
    return 1;
}
