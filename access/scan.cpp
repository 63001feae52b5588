#include "access/scan.h"

#include "access/scan_pump.h"
#include "platform/thread.h"
#include "runtime/assert.h"

int led_state_saved = 0;
int scan_key_level = 1;
int scan_phase = 0;
int scan_select_deferred = 0;

namespace {
// The scan highlight is drawn by the scanning engine; until it runs there is none to take
// off or put back.
void scan_highlight_erase() {}
void scan_highlight_draw() {}
}  // namespace

void led_state_save() {
    LockHold hold(device_lock());
    if (led_state_saved++ == 0) scan_highlight_erase();
}

void led_state_restore() {
    LockHold hold(device_lock());
    ASSERT(led_state_saved > 0);
    if (led_state_saved <= 0) return;
    if (--led_state_saved == 0) scan_highlight_draw();
}
