// Seams until key assignment is built: no menu opens and the icon prompt answers Cancel.
#include "vocabulary/overlay_assign.h"

void ovl_assign_dispatch(int) {}
int ovl_pick_icon_key(int) {
    return -1;
}
