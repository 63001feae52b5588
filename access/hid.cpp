// The USB keyboard layouts and link. The device could present itself to a host computer as a
// USB keyboard; each character is then typed as a key usage with modifiers by the host's
// national layout. The link is never present here, so the tables are only selected.

#include "access/hid.h"

#include "runtime/assert.h"

const HidKey hid_layouts[NUM_KBD_LAYOUTS][256] = {
#include "access/hid_layouts.inc"
};

// "US", "UK", "German", "Swiss", "French", "French Canadian", "Dutch".
const int hid_layout_names[NUM_KBD_LAYOUTS] = {450, 451, 452, 453, 454, 455, 456};

namespace {

const HidKey *s_layout = hid_layouts[0];

// The USB keyboard link: nothing here ever connects it.
struct UsbKeyboardLink {
    bool connected = false;
};
UsbKeyboardLink s_link;

}  // namespace

void hid_set_layout(int index) {
    ASSERT(index < NUM_KBD_LAYOUTS);
    if (index < 0 || index >= NUM_KBD_LAYOUTS) return;
    s_layout = hid_layouts[index];
}

const HidKey *hid_current_layout() {
    return s_layout;
}

int hid_link_present() {
    return s_link.connected;
}

int hid_send(const uint8_t *, int) {
    return 1;
}
