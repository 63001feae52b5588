// Seam until user areas are built: nothing is re-applied.

#include "vocabulary/user_area_refresh.h"

void area_refresh_device(int full) {
    (void)full;
}
