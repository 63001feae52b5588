// Hardware substitutes the screen calls before the hardware Part is built: the volume
// registers have no effect and return the setting, and no counter strip is drawn.

#include "runtime/settings.h"

int io_set_speaker_gain() {
    return status.b[7];
}
int io_set_speaker_level() {
    return status.b[7];
}
int io_set_earphone_level() {
    return status.b[6];
}
void io_draw_counter_strip() {}
