// Seam until the overlay pictures are built: no picture is loaded or drawn.

#include "host/olay_bitmap.h"

void olay_load_bitmap(int reload_index) {
    (void)reload_index;
}
