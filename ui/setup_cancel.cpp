// The whole-record Cancel of the setup pages: every menu start copies the settings record,
// and a Cancel row writes the copy back.

#include "ui/setup_cancel.h"

#include <cstring>

#include "runtime/settings.h"
#include "ui/menu.h"
#include "ui/setup.h"

namespace {
DeviceSettings s_page_copy;
}  // namespace

void settings_page_copy() {
    memcpy(s_page_copy.b, status.b, sizeof status.b);
}

void menu_cancel_a(int event, int) {
    if (event != ME_ACTIVATE) return;
    // The toolbox is a mode, not a setting of the page: it stays as it is now.
    bool toolbox = status.bit(10, 3);
    memcpy(status.b, s_page_copy.b, sizeof status.b);
    status.set_bit(10, 3, toolbox);
    in_menu = 0;
}
