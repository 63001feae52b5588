// Seam until word prediction is built: the factory values of its settings fields, which
// are all that word prediction adds to the factory defaults.

#include <cstring>

#include "language/wp_status.h"

void wp_status_defaults(DeviceSettings &record) {
    static const char kBackspace[] =
        "\x1B"
        "BACKSPACE.";
    record.b[137] = 0x8A;
    record.set_bit(138, 0, true);
    record.set(138, 1, 2, 0);
    record.b[139] = 6;
    memcpy(&record.b[140], kBackspace, sizeof kBackspace);
    memset(&record.b[160], 0xFF, 6);
}
