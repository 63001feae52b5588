// No port opens, so the rings are always empty.
#include "access/serial.h"

void serial_reset() {}
