// The main output port's state that the device keeps although no port opens on the PC.

#include "access/serial.h"

#include "runtime/settings.h"

uint8_t serial_output_mirror = 0;

// No port opens, so the rings are always empty; only the mirror needs setting.
void serial_reset() {
    serial_output_mirror = uint8_t(status.bit(133, 4));
}
