// Until the layout tables exist there is no layout to select.
#include "access/hid.h"

void hid_set_layout(int layout) {
    (void)layout;
}
int hid_link_present() {
    return 0;
}
int hid_send(const uint8_t *, int) {
    return 1;
}
