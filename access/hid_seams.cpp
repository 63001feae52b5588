// Until keyboard emulation exists there is no layout to select.
#include "access/hid.h"

void hid_set_layout(int layout) {
    (void)layout;
}
