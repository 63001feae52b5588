#include "runtime/io.h"

#include <atomic>

#include "platform/file.h"
#include "platform/path.h"
#include "runtime/crt.h"

const KbdSizeRow kbd_size_table[8] = {
    {0, 1, 1, 0, 0, 0x00, ""},       {128, 1, 1, 8, 16, 0xFF, "128"},
    {64, 1, 2, 8, 8, 0xFF, "64"},    {32, 2, 2, 4, 8, 0x55, "32"},
    {16, 2, 4, 4, 4, 0x55, "16"},    {8, 4, 4, 2, 4, 0x11, "8"},
    {4, 4, 8, 2, 2, 0x11, "4"},      {2, 8, 8, 1, 2, 0x01, "2"},
};

namespace {
const char kReportingOff[] = "VOC\\REPORTING.OFF";
std::atomic<bool> g_reporting_off{false};
}  // namespace

void io_toggle_error_reporting() {
    if (!g_reporting_off) {
        path_make_dirs("VOC");
        file_write_atomic(path_host(kReportingOff), "", 0);
        g_reporting_off = true;
    } else {
        crt_remove(kReportingOff);
        g_reporting_off = false;
    }
}

void io_read_error_reporting() { g_reporting_off = _access(kReportingOff, 0) == 0; }

bool io_error_reporting_off() { return g_reporting_off; }

// The report's own key reader belongs with the key ring; until the ring exists nothing can
// be pressed, so the report is left at once, as F1 would.
int error_screen_key() { return 208; }

// Key input and the hardware substitutes come with the main loop: until then there are
// no timers to take, no levels or lights to apply, and input from the window goes nowhere.
void io_init_mouse_delay() {}
void io_init_hardware() {}
void io_init_key_repeat() {}
void io_init_backlight() {}
void io_stop_key_repeat() {}
void io_refresh_levels() {}
void io_refresh_lights() {}
void io_mouse_button(int, int, int) {}
void io_pc_key(int, unsigned, unsigned, unsigned, int) {}
bool key_ring_empty() { return true; }
void KeyPress(int) {}
