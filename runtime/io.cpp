// Key input: the key ring every input source ends in, the waits that read it, the PC
// keyboard, mouse presses on the display and the face, key repeat and the random-keys
// test. Also the error-reporting marker and the keyboard-size table.

#include "runtime/io.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "access/scan.h"
#include "access/scan_menu.h"
#include "access/scan_pump.h"
#include "access/scan_speed.h"
#include "host/VocList.h"
#include "host/face.h"
#include "host/quorvel.h"
#include "language/wordpred.h"
#include "language/wp_input.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/pump.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "runtime/assert.h"
#include "runtime/crt.h"
#include "runtime/io_wait.h"
#include "runtime/kbdcom.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "speech/Speech.h"
#include "speech/audp_scan.h"
#include "ui/debug.h"
#include "ui/debug_menu.h"
#include "ui/display.h"
#include "ui/hwtest.h"
#include "ui/menu.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/dbase.h"
#include "vocabulary/store.h"

// Apart from the empty first row, the first number times the second and third gives 128, and the
// fourth times the fifth gives the first: 32 * 2 * 2 = 128 and 4 * 8 = 32. The hex mask has a bit
// set at multiples of the second number, so 0x55 goes with step 2 and 0x11 with step 4.
const KbdSizeRow kbd_size_table[8] = {
    {0, 1, 1, 0, 0, 0x00, ""},    {128, 1, 1, 8, 16, 0xFF, "128"}, {64, 1, 2, 8, 8, 0xFF, "64"},
    {32, 2, 2, 4, 8, 0x55, "32"}, {16, 2, 4, 4, 4, 0x55, "16"},    {8, 4, 4, 2, 4, 0x11, "8"},
    {4, 4, 8, 2, 2, 0x11, "4"},   {2, 8, 8, 1, 2, 0x01, "2"},
};

unsigned last_pc_key = 0;
int key_activity = 0;
int accept_every_key = 0;
// Key whose first press was answered with a spoken prompt and which a second press will enter; -1
// when there is none.
int prompted_key = -1;
int screen_click_switch = 0;
uint32_t rk_seed = 0;
int rk_count = 0;
// 0 means no limit. Otherwise the test ends on the call that counts past it, so a limit of 10
// still delivers the tenth key.
int rk_limit = 0;
int wait_any_key_waiting = 0;

namespace {

const char kReportingOff[] = "VOC\\REPORTING.OFF";
std::atomic<bool> g_reporting_off{false};

// ---- the ring
// Eight slots and one index byte: bits 0-2 the write index, bits 3-5 the read index. The
// main thread and the timer thread both write, so every index change is made under one
// small lock; seven unread codes fill it and a further one is dropped.
std::mutex g_ring_mu;
uint16_t g_ring[8];
// Example: write index 2 and read index 7 are stored as 2 + 7 * 8 = 58. Equal indexes mean an
// empty ring, which is why one of the eight slots stays unused.
uint8_t g_ring_idx = 0;

int ring_w() {
    return g_ring_idx & 7;
}
int ring_r() {
    return (g_ring_idx >> 3) & 7;
}
// The masks do the wrapping, so callers may pass an index one past the end: 8 becomes 0. Call it
// with g_ring_mu held.
void ring_set(int w, int r) {
    g_ring_idx = uint8_t((w & 7) | ((r & 7) << 3));
}

bool ring_put(uint16_t code) {
    std::lock_guard<std::mutex> g(g_ring_mu);
    int w = ring_w(), r = ring_r();
    if (((w + 1) & 7) == r) return false;  // full: the newest code is dropped
    g_ring[w] = code;
    ring_set(w + 1, r);
    return true;
}

// The oldest code, or -1 when the ring is empty.
int ring_take() {
    std::lock_guard<std::mutex> g(g_ring_mu);
    int w = ring_w(), r = ring_r();
    if (w == r) return -1;
    int code = g_ring[r];
    ring_set(w, r + 1);
    return code;
}

// Puts a code in front of the ring; when it is full the newest code makes room.
void ring_put_front(uint16_t code) {
    std::lock_guard<std::mutex> g(g_ring_mu);
    int w = ring_w(), r = ring_r();
    // Example: with r = 0 and w = 7 the ring is full. w steps back to 6, giving up the code in
    // slot 6, and r steps back to 7, so the new code is read first and seven codes are unread
    // again.
    if (((w + 1) & 7) == r) w = (w - 1) & 7;
    r = (r - 1) & 7;
    g_ring[r] = code;
    ring_set(w, r);
}

// ---- key repeat and the delayed mouse press
int g_repeat_timer = -1;
// Code of the latest press, without a release bit. The repeat tick has no code of its own and
// sends this one again.
std::atomic<int> g_last_pressed{0};
int g_delay_timer = -1;
bool g_delay_pending = false;  // under the device lock
// Latest mouse event. The delayed callbacks read these when the time is up, so a pointer that
// moved during the delay acts where it is by then.
int g_mouse_x = 0, g_mouse_y = 0, g_mouse_down = 0;
// The activation-beep preference as last read on the main thread; other threads use it.
std::atomic<int> g_beeps_pref{0};

// Screen cells: the hovered cell when keys activate on release.
KeyHighlight g_hover{};
int g_hover_code = -1;

// The random-keys test: the generator's state, the toolbox counter and the last key.
uint32_t g_rk_state = 0;
bool g_rk_started = false;
int g_rk_toolbox_count = 0;
int g_rk_last_key = 0;

// Switch keys held on the PC keyboard: 0 left ('1', left Shift), 1 right ('2', right Shift),
// 2 left Ctrl, 3 right Ctrl.
int g_switch_held[4];

bool toolbox_open() {
    return status.bit(10, 3);
}
bool activate_on_release() {
    return status.bit(41, 6);
}
unsigned technique() {
    return status.get(37, 0, 3);
}

// The mask is 16 bytes from status.b[12], one for a column, with one bit for a row; a clear bit
// masks the key. Key 23 is row 1, column 7, so bit 1 of status.b[19] decides.
bool key_masked(int k) {
    return ((status.b[12 + (k & 15)] >> (k >> 4)) & 1) == 0;
}

bool activity_display_on() {
    return status.bit(31, 7) || (status.bit(31, 6) && act_dynamic >= 0);
}

// With flag 0 PushKey ignores the code passed and repeats the last pressed key.
void repeat_tick() {
    PushKey(0, 0);
}

bool beeps_pref() {
    if (plat_on_main_thread()) g_beeps_pref = pref_activation_beeps_on();
    return g_beeps_pref.load() != 0;
}

void handle_point(int x, int y, int down);

void delayed_switch() {
    g_delay_pending = false;
    scan_post_switch(1, g_mouse_down);
}

// A press handled after its acceptance or release time. The screen cells (menus, words,
// activities) and the face handler (beeps, preferences, power-off) are the main thread's:
// the timer thread hands the point over.
struct MousePoint {
    int x, y, down;
};
// Owns the point passed in arg and deletes it. handle_point runs under the device lock, as it does
// when io_mouse_button calls it directly.
void point_on_main(void *arg) {
    MousePoint *p = static_cast<MousePoint *>(arg);
    {
        LockHold hold(device_lock());
        handle_point(p->x, p->y, p->down);
    }
    delete p;
}

void delayed_press() {
    g_delay_pending = false;
    if (plat_on_main_thread())
        handle_point(g_mouse_x, g_mouse_y, g_mouse_down);
    else
        plat_post_to_main(point_on_main, new MousePoint{g_mouse_x, g_mouse_y, g_mouse_down});
}

void start_delay(unsigned ticks, timer_callback cb) {
    if (g_delay_timer < 0) return;
    // Set before the timer starts, so that a callback firing at once clears the flag rather than
    // having it set again behind it.
    g_delay_pending = true;
    timer_set(g_delay_timer, ticks, cb);
    timer_start(g_delay_timer, ticks);
}

// Delay in timer ticks before a press or a release is acted on: the low six bits of its status
// byte pick a row of the scan speed table.
unsigned mouse_delay(int down) {
    return unsigned(scan_speed(status.b[down ? 40 : 44] & 63).t1);
}

void handle_point(int x, int y, int down) {
    // This corner of the window is the display; points to the left of it or below it belong to the
    // face.
    if (x >= 50 && y < 263) {
        if (screen_click_switch) {
            start_delay(mouse_delay(down), delayed_switch);
            return;
        }
        io_screen_mouse(x, y, down);
        return;
    }
    face_mouse_button(x, y, down);
}

// The cell under a display point: menu rows, predicted words, activity cells.
int screen_cell(int x, int y, KeyHighlight *cell) {
    *cell = KeyHighlight{};
    if (y < 48) return -1;
    // The first display in force answers alone: while a menu runs, a point that misses its rows is
    // not tried against the words or activities behind it.
    if (in_menu) return menu_hit_test(x, y, cell);
    if (wp_shown_count) return wp_hit_test(x, y, cell);
    if (status.get(10, 1, 2) == 2 && activity_display_on()) return act_list_hit(x, y, cell);
    return -1;
}

void draw_counter_strip_now() {
    char text[64];
    snprintf(text, sizeof text, "%u %d %02X", unsigned(rk_seed), rk_count, g_rk_last_key & 0xFF);
    Rect r{0, 223, 246, 252};
    disp_text(255, 0, 3, text, r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    disp_invalidate(0, 223, 200, 16);
}

// One key of the random-keys test, or -1 when the test ended with this call.
int random_key(int flags) {
    if (!g_rk_started) {
        g_rk_started = true;
        // A seed of 0 asks for one from the clock; the low bit is set so that the result cannot be
        // 0 again. The seed is shown in the counter strip, and starting with the same rk_seed
        // repeats the generator's sequence.
        if (rk_seed == 0) rk_seed = uint32_t(plat_ticks_ms()) | 1u;
        g_rk_state = rk_seed;
        g_rk_toolbox_count = 0;
    }
    if (pending_pc_key) {
        if (pending_pc_key == 27) {
            // Example: Escape at count 41 with no limit sets the limit to 42. This call counts to
            // 42 and still delivers its key; the next reaches 43 and returns -1. With a limit
            // still ahead, the marker is changed instead.
            if (rk_limit <= rk_count)
                rk_limit = rk_count + 1;
            else
                rk_set_marker(0);
        }
        pending_pc_key = 0;
    }
    status.b[10] |= 1;
    rk_count++;
    int key;
    // Calls without flag 2 do not advance the counter. The comparison is >= because the threshold
    // drops from 100 to 21 when a text entry begins, and the counter may already be past it.
    if ((flags & 2) && ++g_rk_toolbox_count >= (in_get_entry ? 21 : 100)) {
        key = 208;
        g_rk_toolbox_count = 0;
    } else if (in_menu) {
        int rows = menutab ? menu_page_len(0) : 0;
        // Rows on the menu page extend the range: with 4 rows the draw is 0 to 131, and 128 to 131
        // are the rows.
        int v = int(rk_next() % uint32_t(128 + rows));
        key = v < 128 ? v : 128 + (v - 128);
    } else {
        key = kbd_key_cell(int(rk_next() % 128), 0);
    }
    g_rk_last_key = key;
    io_draw_counter_strip();
    IdlePump();
    // Checked after the pump, since handling messages there may end the test.
    if (!RandomKeysMarker || (rk_limit && rk_count > rk_limit)) return -1;
    ReadKey(0);  // discards what came in meanwhile
    return key;
}

}  // namespace

// ---- error reporting marker

void io_toggle_error_reporting() {
    // The presence of the empty file is the stored setting. The flag mirrors it, so that asking
    // for the state needs no file access, and io_read_error_reporting restores the flag from the
    // file.
    if (!g_reporting_off) {
        path_make_dirs("VOC");
        file_write_atomic(path_host(kReportingOff), "", 0);
        g_reporting_off = true;
    } else {
        crt_remove(kReportingOff);
        g_reporting_off = false;
    }
}

void io_read_error_reporting() {
    g_reporting_off = _access(kReportingOff, 0) == 0;
}

bool io_error_reporting_off() {
    return g_reporting_off;
}

// Takes one key without waiting or pumping messages. Returns -1 for no key and 0 for a PC key
// without a device code, whose word is then in last_pc_key. F1 to F4 give 208, 209, 211 and 210,
// so the last two are not in numeric order.
int error_screen_key() {
    int code = ring_take();
    if (code >= 0) {
        if (code < 208) key_activity = 1;
        return code;
    }
    if (!pending_pc_key) return -1;
    last_pc_key = pending_pc_key;
    pending_pc_key = 0;
    switch (last_pc_key) {
        case 0x3B00:
            return 208;
        case 0x3C00:
            return 209;
        case 0x3D00:
            return 211;
        case 0x3E00:
            return 210;
        default:
            return 0;
    }
}

// ---- start-up

void io_init_mouse_delay() {
    // The timer is allocated once and kept over repeated calls. While the handle is negative,
    // start_delay schedules nothing.
    if (g_delay_timer < 0) g_delay_timer = timer_alloc();
    g_delay_pending = false;
    accept_every_key = 0;
}

void io_init_key_repeat() {
    if (g_repeat_timer < 0) g_repeat_timer = timer_alloc();
    if (g_repeat_timer >= 0) timer_set(g_repeat_timer, 1, repeat_tick);
}

void io_stop_key_repeat() {
    if (g_repeat_timer >= 0) timer_stop(g_repeat_timer);
}

// ---- the ring and its entries

bool key_ring_empty() {
    std::lock_guard<std::mutex> g(g_ring_mu);
    return ring_w() == ring_r();
}

bool io_key_code_valid(int code) {
    if (code < 0 || code > 0xFFFF) return false;
    // Bit 15 marks a release and does not count for the range: 210 and 210 | 0x8000 are both
    // valid, while 212 to 223 are refused either way.
    int k = code & 0x7FFF;
    return k <= 211 || (k >= 224 && k <= 229);
}

// Entry for presses and releases from outside the ring. Returns 1 when the code was passed on to
// PushKey, 0 when it was invalid, masked or used up by the spoken prompt.
int KeyPress(int code) {
    io_restart_backlight_timer();
    if (!io_key_code_valid(code)) {
        io_beep();
        return 0;
    }
    int k = code & 0x7FFF;
    bool release = (code & 0x8000) != 0;
    // Word, menu and activity cells that are now on the display pass over the mask, which covers
    // the 128 keyboard keys, but still go through the prompt step below. Other codes from 128 up
    // are queued at once without a prompt.
    bool skip = (k >= 224 && k <= 229 && wp_enabled) || (k >= 128 && k <= 159 && in_menu) ||
                (k >= 160 && k <= 167 && activity_display_on());
    if (!skip) {
        if (k >= 128) {
            PushKey(code, 1);
            return 1;
        }
        if (!toolbox_open() && !accept_every_key && key_masked(k)) return 0;
    }
    // Press to hear, press again to enter. Pressing 23 stores it, points the scan at row 1, column
    // 7 and asks for the prompt; a second press of 23 clears prompted_key and is queued. Another
    // key in between starts over with its own prompt.
    if (technique() == 0 && status.bit(135, 4)) {
        if (!release) {
            if (k != prompted_key) {
                prompted_key = k;
                scan_cur_row = k >> 4;
                scan_cur_col = k & 15;
                scan_key_level = 1;
                // The prompt is spoken later by IdlePump, not from here.
                audp_prompt_pending = 1;
                return 0;
            }
            // A release that comes while the prompt is speaking stops the speech and is used up;
            // after the prompt has ended it is queued as usual.
            prompted_key = -1;
        } else if (audp_speaking.load()) {
            scan_stop_prompt();
            return 0;
        }
    }
    PushKey(code, 1);
    return 1;
}

// Flag 1 queues the given press or release; flag 0 is a repeat tick. The flashing display is
// stopped by whichever event activates keys, the press or, in activate-on-release mode, the
// release.
void PushKey(int code, int flag) {
    if (flag && (code & 0x8000)) {
        if (activate_on_release()) db_stop_flash();
        io_stop_key_repeat();
    } else {
        if (!activate_on_release()) db_stop_flash();
        if (!flag) {
            code = g_last_pressed.load();
            // The location may have become forbidden since the key went down, so a repeat checks
            // it again and ends itself instead of entering the key. Menus are exempt.
            if (!in_menu && code < 128 && !scan_location_allowed(code)) {
                io_stop_key_repeat();
                return;
            }
        } else {
            g_last_pressed = code;
        }
        if (status.bit(28, 1) && beeps_pref()) io_beep_default();
        if (code < 208) {
            key_activity = 1;
            // Row 0 switches repeat off. The first repeat comes t2 ticks after the press and later
            // ones t1 ticks apart, as a repeat tick comes through here again and restarts the
            // timer.
            unsigned row = status.get(173, 0, 5);
            if (row && g_repeat_timer >= 0) {
                const ScanSpeedRow &s = scan_speed(row);
                timer_set(g_repeat_timer, 1, repeat_tick);
                timer_start(g_repeat_timer, unsigned(flag ? s.t2 : s.t1));
            }
        }
        status_msg_cancel();
    }
    ring_put(uint16_t(code));
    plat_wake();
}

void FlushKeys() {
    {
        std::lock_guard<std::mutex> g(g_ring_mu);
        // Moving the read index up to the write index empties the ring. The block ends before the
        // timer call so that the ring lock is not held across it.
        ring_set(ring_w(), ring_w());
    }
    io_stop_key_repeat();
}

// Takes plain key codes 0 to 127 without a release bit; the key is the next one read, ahead of
// whatever is queued.
void unget_key(int key) {
    ASSERT(key >= 0 && key <= 0x7f);
    if (key < 0 || key > 0x7f) return;
    ring_put_front(uint16_t(key));
}

void key_ring_unget(const unsigned char *bytes, int n) {
    // Goes backwards because each code is put in front of the last: for bytes 5, 6 first 6 and
    // then 5 goes in, and reading gives 5, 6. Invalid bytes beep and are left out.
    for (int i = n - 1; i >= 0; i--) {
        if (!io_key_code_valid(bytes[i])) {
            io_beep();
            continue;
        }
        ring_put_front(bytes[i]);
    }
}

// Returns -1 for no key, 0 for a PC key with its word in last_pc_key, or the code. A release comes
// back negative, as bit 15 becomes the sign: 23 | 0x8000 gives -32745. Device key 0 also gives 0,
// and is told apart by last_pc_key being 0.
int ReadKey(int no_power_wait) {
    last_pc_key = 0;
    if (RandomKeysMarker && (rk_limit == 0 || rk_count < rk_limit)) {
        // During the random-keys test a code is taken off the ring and discarded, except that 210
        // lets the test deliver one more key and then end.
        if (ring_take() == 210) rk_limit = rk_count + 1;
        return 0;
    }
    int code = ring_take();
    if (code >= 0) {
        int k = code & 0x7FFF;
        // Word keys mean nothing while prediction is off. The press is used up and reported as no
        // key, though more codes may be waiting.
        if (k >= 224 && k <= 229 && !(code & 0x8000) && !wp_enabled) return -1;
        if (code < 208) key_activity = 1;
        if (code == 211 && !no_power_wait) {
            // Waits for the power key to be let go before switching off, and discards other codes
            // that arrive first. The pump runs when the ring is empty so that the release can come
            // in.
            for (;;) {
                int c = ring_take();
                if (c == (211 | 0x8000)) break;
                if (c < 0) IdlePump();
            }
            // 0 when the battery is low and not charging, otherwise 1.
            int save = !(KbdStatus::IsLow() && !KbdStatus::IsCharging());
            PowerOff(0, 1, save, 1, 0);
        }
        return int(int16_t(uint16_t(code)));
    }
    if (pending_pc_key) {
        last_pc_key = pending_pc_key;
        pending_pc_key = 0;
        // F6 opens the debug menu from here and is not passed to the caller, except in a menu or
        // during the random-keys test, where it is an ordinary PC key.
        if (last_pc_key == 0x4000 && !RandomKeysMarker && !in_menu) {
            debug_menu();
            return -1;
        }
        return 0;
    }
    return -1;
}

// Blocks until a press or a PC key arrives. Releases are negative and are passed over by the loop.
// When the random-keys test ends with this call, the wait goes on with real keys.
int WaitForInput(int flags) {
    if (RandomKeysMarker) {
        int key = random_key(flags);
        if (key >= 0) return key;
    }
    if (!RandomKeysMarker) g_rk_started = false;  // the next test starts afresh
    // Decided anew at each wait, so clicks on the display count as a switch only if the latest
    // wait asked for it with flag 16.
    screen_click_switch = (flags & 16) && technique() == 1 && status.bit(41, 7);
    for (;;) {
        int key = ReadKey((flags & 4) != 0);
        // Key 0 is left out because it may stand for a PC key. A key that the predictor has given
        // to a word is replaced by the code of that word.
        if (key > 0 && key < 128) {
            int slot = wp_predictor_key_slot(key);
            if (slot >= 0) key = slot;
        }
        IdlePump();
        if (key >= 0) return key;
    }
}

void IdlePump() {
    ASSERT_TEXT(s_idThreadMain == 0 || plat_thread_id() == s_idThreadMain,
                "GetCurrentThreadId() == s_idThreadMain");
    PumpMessages();
    draw_status_line();
    unsigned tech = technique();
    // With these techniques scanning starts again when the selecting switch is let go, provided
    // that the selection is finished and no scan is in progress.
    if (scan_selection_released && status.bit(41, 5) && (tech == 1 || tech == 2)) {
        scan_selection_released = 0;
        if (scan_selection_done && scan_phase == 0) scan_request_start();
    }
    // The start waits until the ring is empty, so that keys already queued are handled first.
    if (scan_start_pending && key_ring_empty()) {
        scan_start_pending = 0;
        scan_start_method();
    }
    // The any-key wait and the switch test keep switch events from being dispatched as scanning
    // input here.
    if (!scan_switch_suspended && !wait_any_key_waiting && !switch_test_running)
        scan_dispatch_switch();
    KbdStatus::CheckBattery();
    if (audp_prompt_pending && !audp_prompt_suspended && !audp_hold) {
        // Cleared before speaking, so that a request made during the call stays pending for the
        // next pump.
        audp_prompt_pending = 0;
        audp_speak_scan_prompt();
    }
}

uint32_t rk_next() {
    // A linear congruential generator: the same seed gives the same keys.
    g_rk_state = g_rk_state * 1103515245u + 12345u;
    // The lowest bits of such a generator repeat after short periods, so the low eight are dropped
    // and 24 bits are kept. From state 1 the first result is 4310654, which modulo 128 gives key
    // 126.
    return (g_rk_state >> 8) & 0xFFFFFF;
}

void io_draw_counter_strip() {
    if (disp_screen_ready()) draw_counter_strip_now();
}

// ---- mouse

void io_mouse_button(int x, int y, int down) {
    g_mouse_x = x, g_mouse_y = y, g_mouse_down = down;
    if (main_in_startup()) return;
    io_restart_backlight_timer();
    LockHold hold(device_lock());
    // Example: with a press delay of 20 ticks, letting go after 12 cancels the press and drops the
    // release, so a touch that is too short enters nothing.
    if (g_delay_pending) {
        // The new event cancels the pending one and is itself dropped.
        if (g_delay_timer >= 0) timer_stop(g_delay_timer);
        g_delay_pending = false;
        return;
    }
    unsigned delay = mouse_delay(down);
    // Delays under 10 ticks count as none. In activate-on-release mode a press only highlights a
    // cell, so it is handled at once and the delay applies to the release.
    if (delay >= 10 && (!down || !activate_on_release())) {
        start_delay(delay, delayed_press);
        return;
    }
    handle_point(x, y, down);
}

void io_mouse_motion(int x, int y) {
    if (!g_mouse_down) return;
    g_mouse_x = x, g_mouse_y = y;
}

int io_mouse_held(int *x, int *y) {
    *x = g_mouse_x, *y = g_mouse_y;
    return g_mouse_down;
}

void io_screen_mouse(int x, int y, int down) {
    KeyHighlight cell;
    int code = screen_cell(x, y, &cell);
    if (!activate_on_release()) {
        if (down) {
            if (bMouseKeyHeld) return;
            db_stop_flash();
            // Set even when the point hits no cell, so that further presses are ignored until the
            // button is let go.
            bMouseKeyHeld = 1;
            if (code >= 0) {
                io_key_highlight(0, &cell);
                KeyPress(code);
                scan_key_handled = 0;
                scan_end_special_mode(1);
                // The release code is kept from the press, so the same key is released even if the
                // pointer has moved or the display has changed since.
                nMouseRelease = code | 0x8000;
            }
        } else if (bMouseKeyHeld) {
            bMouseKeyHeld = 0;
            if (nMouseRelease != -1) {
                io_key_highlight(1, nullptr);
                KeyPress(nMouseRelease);
                scan_key_handled = 0;
            }
            nMouseRelease = -1;
        }
        return;
    }
    // In this mode the press just remembers and highlights the cell. The release enters that cell
    // with a press and a release code, wherever the pointer is by then; a press outside the cells
    // leaves nothing to enter.
    if (down) {
        if (code >= 0) {
            g_hover = cell;
            g_hover_code = code;
            io_key_highlight(0, &cell);
        } else {
            g_hover_code = -1;
            io_key_highlight(1, nullptr);
        }
        return;
    }
    db_stop_flash();
    if (g_hover_code >= 0) {
        io_key_highlight(1, nullptr);
        KeyPress(g_hover_code);
        KeyPress(g_hover_code | 0x8000);
        scan_end_special_mode(1);
    }
    g_hover_code = -1;
}

void io_release_mouse_key() {
    // The point lies inside the display area, so the made-up release reaches the display and not
    // the face. In activate-on-release mode it would enter the highlighted key, so nothing is
    // sent.
    if (!activate_on_release()) io_mouse_button(55, 257, 0);
}

void io_key_highlight(int mode, KeyHighlight *cell) {
    if (mode == 1) {
        key_highlight_off();
        return;
    }
    ASSERT_TEXT(cell != nullptr, "pkey3d");
    if (!cell) return;
    cell->on = 0;
    // An all-zero cell has nothing to draw: the highlight is marked off without touching the
    // screen.
    if (cell->x == 0 && cell->y == 0 && cell->style == 0 && cell->pos == 0) {
        key_hl.on = 0;
        return;
    }
    // The old highlight goes first, while key_hl still describes it; after the copy its place
    // would be lost.
    key_highlight_off();
    key_hl = *cell;
    key_hl.on = 0;
    key_highlight_on();
}

void io_key_highlight_off() {
    key_highlight_off();
}

// ---- the PC keyboard

namespace {

// GDK keyvals.
enum : unsigned {
    GK_BackSpace = 0xff08,
    GK_Tab = 0xff09,
    GK_ISO_Left_Tab = 0xfe20,
    GK_Return = 0xff0d,
    GK_KP_Enter = 0xff8d,
    GK_Escape = 0xff1b,
    GK_Home = 0xff50,
    GK_Left = 0xff51,
    GK_Up = 0xff52,
    GK_Right = 0xff53,
    GK_Down = 0xff54,
    GK_Page_Up = 0xff55,
    GK_Page_Down = 0xff56,
    GK_End = 0xff57,
    // The function keys have consecutive keyvals, so F4 is GK_F1 + 3.
    GK_F1 = 0xffbe,
    GK_Shift_L = 0xffe1,
    GK_Shift_R = 0xffe2,
    GK_Control_L = 0xffe3,
    GK_Control_R = 0xffe4,
};

// The PC key word of a key-down that is not a character, 0 for none.
unsigned keydown_word(unsigned keysym) {
    switch (keysym) {
        case GK_Escape:
            return 27;
        case GK_Return:
        case GK_KP_Enter:
            return 13;
        case GK_Tab:
        case GK_ISO_Left_Tab:
            return 9;
        case GK_BackSpace:
            return 8;
        case GK_Left:
            return 0x4B00;
        case GK_Right:
            return 0x4D00;
        case GK_Up:
            return 0x4800;
        case GK_Down:
            return 0x5000;
        case GK_Page_Up:
            return 0x4900;
        case GK_Page_Down:
            return 0x5100;
        case GK_Home:
            return 0x4700;
        case GK_End:
            return 0x4F00;
        default:
            break;
    }
    if (keysym >= GK_F1 && keysym < GK_F1 + 12) {
        static const unsigned fkeys[12] = {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0,      0x4000,
                                           0,      0,      0x4300, 0,      0x4500, 0x4600};
        // A 0 entry gives no word. F5 and F7 are among these because io_pc_key turns them into
        // device keys before it asks here.
        return fkeys[keysym - GK_F1];
    }
    return 0;
}

// Switch keys work while no text entry runs and a scanning technique is in force.
bool switch_keys_on() {
    return !in_get_entry && !scan_is_direct_fallback();
}

// index: 0 left ('1' / left Shift), 1 right ('2' / right Shift), 2 left Ctrl, 3 right Ctrl.
void switch_key(int index, int bits, int down) {
    if (down) {
        // A held key sends repeated key-downs; the flag lets the first one through. '1' and left
        // Shift share an entry, as do '2' and right Shift, so the second of a pair is ignored
        // while the first is held.
        if (g_switch_held[index]) return;
        g_switch_held[index] = 1;
        scan_post_switch(bits, 1);
    } else {
        g_switch_held[index] = 0;
        scan_post_switch(bits, 0);
    }
}

}  // namespace

void io_pc_key(int down, unsigned keysym, unsigned keycode, unsigned mods, int ch) {
    (void)keycode, (void)mods;
    bool f4 = keysym == GK_F1 + 3;
    if (vl_is_up() && !f4) return;
    bool switches = switch_keys_on();
    // Handled before key-ups are dropped below, because a switch needs both its press and its
    // release.
    if (switches) {
        switch (keysym) {
            case '1':
                switch_key(0, 4, down);
                break;
            case '2':
                switch_key(1, 2, down);
                break;
            case GK_Shift_L:
                switch_key(0, 8, down);
                break;
            case GK_Shift_R:
                switch_key(1, 1, down);
                break;
            case GK_Control_L:
                switch_key(2, 4, down);
                break;
            case GK_Control_R:
                switch_key(3, 2, down);
                break;
            default:
                break;
        }
    }
    if (!down) return;
    if (f4) {
        pending_pc_key = 0x3E00;
        plat_wake();
        return;
    }
    if (keysym == GK_F1 + 4) {  // F5: location 23
        // Sent as a full press and release, so it is subject to the same mask and prompt as the
        // device key, and the release stops the repeat.
        KeyPress(23);
        KeyPress(23 | 0x8000);
        return;
    }
    if (keysym == GK_F1 + 6) {  // F7: the user-defined key
        KeyPress(210);
        KeyPress(210 | 0x8000);
        return;
    }
    unsigned word = keydown_word(keysym);
    if (word == 0x4600 && in_menu) return;  // F12 does nothing while a device menu runs
    // Characters are taken when the key has no word of its own. In switch mode a '1' has just been
    // marked held above, so it acts as a switch and is not typed as well.
    if (!word && ch >= 32 && ch <= 255) {
        // '1' and '2' are switches while one is held in switch mode.
        if ((ch == '1' || ch == '2') && switches && (g_switch_held[0] || g_switch_held[1])) return;
        word = unsigned(ch);
    }
    if (!word) return;
    // There is room for one word: a key that comes before the last was read replaces it.
    pending_pc_key = word;
    plat_wake();
}

void io_reset_for_test() {
    {
        std::lock_guard<std::mutex> g(g_ring_mu);
        g_ring_idx = 0;
    }
    last_pc_key = 0;
    pending_pc_key = 0;
    key_activity = 0;
    accept_every_key = 0;
    prompted_key = -1;
    screen_click_switch = 0;
    g_last_pressed = 0;
    // The timer handles are forgotten, so the two init functions must run again before key repeat
    // and delayed presses work.
    g_repeat_timer = -1;
    g_delay_timer = -1;
    g_delay_pending = false;
    g_hover_code = -1;
    g_rk_started = false;
    rk_seed = 0, rk_count = 0, rk_limit = 0;
    for (int &h : g_switch_held) h = 0;
    g_mouse_x = g_mouse_y = g_mouse_down = 0;
}
