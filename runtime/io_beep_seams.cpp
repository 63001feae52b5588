// Seam until the hardware substitutes have their beep: it is silent, its result stays 1.

#include "runtime/io_beep.h"

int io_beep() {
    return 1;
}
