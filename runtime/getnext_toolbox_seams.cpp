// Seam until the next-input routine has its toolbox key table: every entry is empty, so a
// key gives nothing while the toolbox is open.

#include "runtime/toolbox_keys.h"

void toolbox_key_entry(int, uint8_t out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0;
}
