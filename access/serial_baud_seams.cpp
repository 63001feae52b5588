// Seam until the serial port driver exists: no port opens, so there is no speed to set.

#include "access/serial.h"
#include "runtime/assert.h"

void serial_set_baud_idx(int index, int) {
    ASSERT_TEXT(index >= 0 && index < 10, "index < NUM_BAUD_RATES");
}
