// Switch scanning engine: the switch ring, the method table, the shared steps of every
// method, the row/column and quadrant methods, and the configuration and timers.

#include "access/scan.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "access/headptr.h"
#include "access/scan_engine.h"
#include "access/scan_menu.h"
#include "access/scan_pump.h"
#include "access/scan_restart.h"
#include "access/scan_speed.h"
#include "access/scan_wait.h"
#include "platform/pump.h"
#include "platform/thread.h"
#include "runtime/assert.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "speech/Speech.h"
#include "speech/audp_scan.h"
#include "speech/spch_say.h"
#include "vocabulary/dbase.h"

// ---- state ----
int led_state_saved = 0;
// The start of a group scan sets this to 0, and the two-switch input sets it back to 1 when the
// keys of a group are entered.
int scan_key_level = 1;
// Phases of the row/column and quadrant methods: 0 at rest, 6 stepping quadrants, 7 a quadrant
// chosen and waiting for a second press, 1 stepping groups, 8 a group chosen and waiting, 2
// stepping keys, 3 a key chosen and in its acceptance wait.
int scan_phase = 0;
int scan_select_deferred = 0;
int scan_start_pending = 0;
int scan_switch_suspended = 0;
int scan_tick_paused = 0;
int scan_key_handled = 0;
// The scan position. MAX_ROW or MAX_COL, one step past the keys, stands for the on-screen item.
int scan_cur_row = 0, scan_cur_col = 0;
int scan_selection_done = 0;
int scan_running = 0;

int scan_qrow = 0, scan_qcol = 0;
// Wraps still allowed at the current level. -1 means that no scan is under way, and the next press
// of a one-switch automatic scan starts one.
int scan_rescan = -1;
// Set when a press has been acted on and its release is still to come. A key pressed meanwhile
// stays down until scan_release_handling sees that release.
int scan_wait_release = 0;
int scan_key_outstanding = 0;
// The key code to release later, or -1 when KeyPress refused the key.
int scan_last_key = -1;
int scan_selection_released = 0;
int scan_last_switch = 0;
int scan_jump = 0;
int scan_row_back = 1, scan_col_back = 1;
int scan_auto_flag = 0;
const ScanBlockList *scan_blocks = &scan_block_lists[BLOCKS_8_CIRCULAR];
int scan_block_count = 8, scan_block_index = 0;
int scan_stopped = 0;
int scan_reconfiguring = 0;
int scan_prompt_interrupted = 0;
int scan_linear_first_step = 0;
int scan_special_ran = 0;
int scan_notice_framed = 0;
int scan_cutoff_mode = 0;
// Requests for a special method. scan_reconfigure takes one for each call, in the order menu,
// words, activity, and clears only the one it took.
int scan_req_menu = 0, scan_req_words = 0, scan_req_activity = 0;
// Timer 1 steps the scan, timer 2 is the acceptance wait before a selection and timer 3 gives up a
// scan left alone. -1 means not allocated.
int scan_timer1 = -1, scan_timer2 = -1, scan_timer3 = -1;

// ---- settings ----
unsigned scan_technique() {
    // As scan_reconfigure reads it: 1 is one switch, 2 two switches, 3 the head pointer and 4 the
    // joystick. Another value leaves scan_method_none in place.
    return status.get(37, 0, 3);
}
unsigned scan_type() {
    // 0 steps by itself between presses, 1 steps while the switch is held (HOLD) and 2 is the step
    // type.
    return status.get(38, 5, 6);
}
bool scan_mode1() {
    return status.bit(38, 4);
}
bool scan_quarter() {
    return status.bit(39, 7);
}
unsigned scan_direction() {
    // 0 scans rows first, 1 columns first, and 2 or 3 selects the linear method.
    return status.get(43, 5, 6);
}
bool scan_col_first() {
    return scan_direction() == 1;
}
unsigned scan_onscreen() {
    return status.get(46, 6, 7);
}
bool scan_predictive() {
    return status.bit(40, 7);
}
bool scan_manual() {
    return status.bit(38, 7);
}
int scan_rescans() {
    // The field can hold up to 15, but more than 10 counts as 10.
    return int(std::min(status.get(37, 4, 7), 10u));
}
int scan_size_code() {
    return int(status.get(9, 0, 2));
}
int scan_rpk() {
    // At least 1, because a step of 0 rows would leave the scan on the same place.
    return std::max<int>(scan_key_size_tab[scan_size_code()].rows_per_key, 1);
}
int scan_cpk() {
    return std::max<int>(scan_key_size_tab[scan_size_code()].cols_per_key, 1);
}
bool scan_icon_mode() {
    return status.get(10, 1, 2) == 2;
}
bool scan_toolbox_open() {
    return status.bit(10, 3);
}

// With no method chosen this points to an entry of null members instead of being null, so callers
// test the member and not the pointer.
const ScanMethod *scan_cur_method = &scan_method_none;

// The row is the distance from the start of scan_method_tab, and many tests here compare it with
// fixed numbers. Reordering the table means changing those tests too.
int scan_method_row() {
    if (scan_cur_method == &scan_method_none) return -1;
    return int(scan_cur_method - scan_method_tab);
}
int scan_cur_method_row() {
    return scan_method_row();
}
bool scan_type_step() {
    return scan_type() == 2;
}
bool scan_is_direct_fallback() {
    return scan_cur_method == &scan_method_none;
}
int scan_method_active() {
    return scan_cur_method != &scan_method_none;
}
bool scan_in_menu_row() {
    return scan_method_row() == 4;
}
bool scan_in_block_method() {
    return scan_method_row() == 6 || scan_method_row() == 10;
}
void scan_request_menu_scan() {
    scan_req_menu = 1;
}

bool scan_on_item() {
    return scan_cur_row == MAX_ROW || scan_cur_col == MAX_COL;
}
// The item sits past the end of the direction that groups are stepped in, so stepping beyond the
// last group arrives at it.
void scan_set_on_item() {
    if (scan_col_first()) {
        scan_cur_row = 0;
        scan_cur_col = MAX_COL;
    } else {
        scan_cur_row = MAX_ROW;
        scan_cur_col = 0;
    }
}

// ---- the switch ring ----
namespace {
std::mutex g_ring_mu;  // never the device lock: posters run on any thread
// Equal indexes mean empty, so one slot stays unused and the ring holds at most seven events.
uint16_t g_ring[8];
// For example 0x1A is 011 010 in bits: read index 3, write index 2.
uint8_t g_ring_ctl = 0;  // bits 0-2 write index, bits 3-5 read index
uint8_t g_switches_held = 0;

int ring_w() {
    return g_ring_ctl & 7;
}
int ring_r() {
    return (g_ring_ctl >> 3) & 7;
}
// The masks do the wrapping, so callers may pass an index of 8, which becomes 0.
void set_ring(int w, int r) {
    g_ring_ctl = uint8_t((w & 7) | ((r & 7) << 3));
}
}  // namespace

void scan_post_switch(int bits, int down) {
    // The top bit marks a release. Read back as a signed 16-bit value a press is positive and a
    // release negative: releasing switch 1 stores 0x8001, which reads as -32767.
    uint16_t ev = uint16_t((bits & 0x7FFF) | (down ? 0 : 0x8000));
    {
        std::lock_guard<std::mutex> g(g_ring_mu);
        int w = ring_w(), r = ring_r();
        bool stored = true;
        if (((w + 1) & 7) == r) {
            // Full: a press is dropped; a release replaces the newest unread event so that
            // no switch is left held.
            if (down)
                stored = false;
            else
                g_ring[(w - 1) & 7] = ev;
        } else {
            g_ring[w] = ev;
            set_ring(w + 1, r);
        }
        // The held mask changes under the same lock as the ring and only for an event that was
        // stored, so a dropped press is not counted as held.
        if (stored) {
            if (down)
                g_switches_held = uint8_t(g_switches_held | bits);
            else
                g_switches_held = uint8_t(g_switches_held & ~bits);
        }
        if (!stored) return;
    }
    // Both calls come after the ring lock is given back, so neither runs while other posters are
    // kept waiting.
    if (down) db_stop_flash();
    plat_wake();
}

// Takes the oldest event. -1 means the ring is empty; other negative values are releases.
int scan_get_switch() {
    std::lock_guard<std::mutex> g(g_ring_mu);
    int w = ring_w(), r = ring_r();
    if (w == r) return -1;
    int ev = int16_t(g_ring[r]);
    set_ring(w, r + 1);
    return ev;
}

// Puts an event back in front of the unread ones, so it is the next to be read. one_switch_hold
// uses this to have one press handled a second time in a new phase.
void scan_repost_switch(int event) {
    {
        std::lock_guard<std::mutex> g(g_ring_mu);
        int w = ring_w(), r = (ring_r() - 1) & 7;
        if (r == w) return;  // full: the oldest unread keeps its place
        g_ring[r] = uint16_t(event);
        set_ring(w, r);
    }
    plat_wake();
}

bool scan_switch_ring_empty() {
    std::lock_guard<std::mutex> g(g_ring_mu);
    return ring_w() == ring_r();
}

int scan_switches_held() {
    std::lock_guard<std::mutex> g(g_ring_mu);
    return g_switches_held;
}

// The event is taken before the device lock is asked for, so the ring lock is not held during that
// wait. An event is used up even when the method has no input handler.
int scan_dispatch_switch() {
    int ev = scan_get_switch();
    if (ev != -1 && scan_cur_method->input) {
        LockHold hold(device_lock());
        scan_cur_method->input(ev);
    }
    return ev;
}

// Only sets a flag. scan_cancel_timer and scan_restart both clear it, so the request has to come
// after them.
void scan_request_start() {
    scan_start_pending = 1;
}

void scan_start_method() {
    if (!scan_cur_method->start) return;
    LockHold hold(device_lock());
    scan_cur_method->start();
}

// ---- timers ----
namespace {
void beep_on_main(void *) {
    io_beep_default();
}
void stop_speech_on_main(void *) {
    spch_stop();
}

int step_period() {
    return scan_speed(status.get(39, 0, 5)).t1;
}

// Allocates only once, so scan_reconfigure can run any number of times without using up timers.
void ensure_timer(int *t) {
    if (*t < 0) *t = timer_alloc();
}
}  // namespace

void scan_stop_timer(int *t) {
    if (*t >= 0) timer_stop(*t);
}

// Speech is stopped on the main thread only. From another thread the stop is posted, so speaking
// may go on for a moment after the return.
void scan_stop_prompt() {
    if (audp_speaking.load() == 0) return;
    scan_prompt_interrupted = 1;
    if (plat_on_main_thread())
        spch_stop();
    else
        plat_post_to_main(stop_speech_on_main, nullptr);
}

// Does more than stop the step timer: it also cuts the prompt off and withdraws a pending prompt
// and a pending start.
void scan_cancel_timer() {
    scan_stop_timer(&scan_timer1);
    scan_stop_prompt();
    audp_prompt_pending = 0;
    scan_start_pending = 0;
}

// With status bit 135/4 set a prompt is made pending and the pump woken, and timer 1 is not
// restarted here. Otherwise the timer starts its next step at once.
void scan_step_timer_restart(int beep) {
    if (status.bit(135, 4)) {
        scan_prompt_interrupted = 0;
        audp_prompt_pending = 1;
        plat_wake();
    } else if (scan_timer1 >= 0) {
        timer_restart(scan_timer1);
    }
    if (beep) scan_beep();
}

void scan_timer_restart(int which) {
    int t = which == 1 ? scan_timer1 : which == 2 ? scan_timer2 : scan_timer3;
    if (t >= 0) timer_restart(t);
}

// Silent while scan_reconfigure restarts the scan, so changing a setting makes no beep.
void scan_beep() {
    // The platform's default beep has a fixed length.
    if (!status.bit(28, 0) || scan_reconfiguring) return;
    if (plat_on_main_thread())
        io_beep_default();
    else
        plat_post_to_main(beep_on_main, nullptr);
}

void scan_timeout_start() {
    // The period of six steps is set only when the timer is allocated. A new scan speed takes
    // effect after scan_timeout_free, which scan_reconfigure calls.
    if (scan_timer3 < 0) {
        scan_timer3 = timer_alloc();
        if (scan_timer3 < 0) return;
        timer_set(scan_timer3, uint32_t(6 * step_period()), scan_timeout_expired);
    }
    timer_restart(scan_timer3);
}

void scan_timeout_free() {
    if (scan_timer3 >= 0) timer_free(&scan_timer3);
    scan_timer3 = -1;
}

void scan_timeout_expired() {
    int row = scan_method_row();
    // Methods 2 to 4 are the special ones (words, activity, menu) and have to be left before the
    // restart.
    if (row >= 2 && row <= 4) scan_end_special_mode(1);
    scan_restart();
}

// ---- shared steps ----
void scan_press_key(int code) {
    int ok = KeyPress(code);
    scan_last_key = ok ? code : -1;
    if (!scan_wait_release && ok) {
        KeyPress(code | 0x8000);
        scan_selection_done = 1;
    } else {
        scan_key_outstanding = 1;
    }
}

// Ends the wait for a switch release and lets go of the key held with it, if KeyPress took that
// key. Returns false when no release was awaited, so the caller can ignore the event.
bool scan_release_handling() {
    if (!scan_wait_release) return false;
    if (scan_key_outstanding) {
        scan_key_outstanding = 0;
        if (scan_last_key >= 0) KeyPress(scan_last_key | 0x8000);
        scan_selection_done = 1;
        scan_selection_released = 1;
    }
    scan_wait_release = 0;
    return true;
}

// Hands the held key to the caller and forgets it. No key release is sent here, and the later
// switch release will not send one either.
int scan_take_held_key() {
    if (!scan_key_outstanding) return -1;
    scan_key_outstanding = 0;
    scan_wait_release = 0;
    return scan_last_key;
}

void scan_select_lit_key() {
    if (!scan_cell_allowed(scan_cur_row, scan_cur_col)) return;
    // The item's position is outside the keys and has no key code, so it must be sorted out before
    // the code is computed.
    if (scan_on_item()) {
        scan_enter_screen_mode();
        return;
    }
    scan_press_key(scan_cur_row * 16 + scan_cur_col);
    scan_restart();
}

// Returns the scan to rest, with the timers stopped, the lights reset and no cycles left; it does
// not begin stepping. scan_wait_release is left alone, so the release of a switch still down is
// handled as usual.
void scan_restart() {
    // Also called from the main thread (WAIT ANY KEY, settings): the timer callbacks must
    // not run in the middle.
    LockHold hold(device_lock());
    scan_cancel_timer();
    scan_stop_timer(&scan_timer2);
    int row = scan_method_row();
    // The direction and joystick methods rest on their first block instead of with the lights out.
    if (row == 6 || row == 10) {
        scan_first_block(0);
    } else {
        scan_qrow = scan_qcol = 0;
        scan_cur_row = scan_cur_col = 0;
        scan_light_block(0, 0, 0, 0);
        if (scan_onscreen() == 2) scan_set_on_item();
    }
    scan_phase = 0;
    scan_start_pending = 0;
    scan_rescan = -1;
}

// ---- row/column and quadrant methods ----
namespace {

// The light block of the current group (or the frame of the on-screen item).
enum { LIGHT_QUADRANT, LIGHT_GROUP, LIGHT_KEY };
void light(int what) {
    // The on-screen item has a frame instead of key lights, whichever kind of group was asked for.
    if (scan_on_item()) {
        scan_highlight_screen();
        return;
    }
    int r = scan_cur_row, c = scan_cur_col, rpk = scan_rpk(), cpk = scan_cpk();
    bool q = scan_quarter();
    switch (what) {
        case LIGHT_QUADRANT:
            scan_light_block(r, c, 4, 8);
            break;
        case LIGHT_GROUP:
            // A group runs across the whole keyboard, or only across its quadrant. With two rows
            // for each key, row 4 of the quadrant at column 8 lights 2 rows by 8 columns from (4,
            // 8).
            if (scan_col_first())
                scan_light_block(q ? scan_qrow : 0, c, q ? 4 : 8, cpk);
            else
                scan_light_block(r, q ? scan_qcol : 0, rpk, q ? 8 : 16);
            break;
        default:
            scan_light_block(r, c, rpk, cpk);
            break;
    }
}

// Quadrant bases in clockwise order; index 4 is the on-screen item.
const int kQuadrants[4][2] = {{0, 0}, {0, 8}, {4, 8}, {4, 0}};
int quadrant_index() {
    if (scan_on_item()) return 4;
    for (int i = 0; i < 4; i++)
        if (kQuadrants[i][0] == scan_cur_row && kQuadrants[i][1] == scan_cur_col) return i;
    return 0;
}
void set_quadrant(int i) {
    if (i >= 4) {
        scan_set_on_item();
        return;
    }
    scan_cur_row = kQuadrants[i][0];
    scan_cur_col = kQuadrants[i][1];
}

// A wrap: one cycle less; false when the scan has to stop.
bool wrap_cycle(bool count = true) {
    if (!count) return true;
    // With 2 rescans the first two wraps succeed and the third stops the scan, so the groups are
    // passed three times in all.
    if (scan_rescan <= 0) return false;
    scan_rescan--;
    return true;
}

bool two_switch() {
    return scan_method_row() == 8 || scan_method_row() == 9;
}

// Moves to the first allowed group from the start of the keyboard (or of the quadrant).
bool first_group_in_quadrant() {
    scan_cur_row = scan_qrow;
    scan_cur_col = scan_qcol;
    // A result equal to MAX_ROW or MAX_COL is accepted, as the on-screen item can be a group; only
    // a position beyond it fails.
    return scan_predict_next(1) && !(scan_cur_row > MAX_ROW || scan_cur_col > MAX_COL);
}
// Resets only the coordinate that runs inside the group, so the chosen row or column is kept. A
// key has to lie inside the keyboard, so the item's position fails here.
bool first_key_of_group() {
    if (scan_col_first())
        scan_cur_row = scan_quarter() ? scan_qrow : 0;
    else
        scan_cur_col = scan_quarter() ? scan_qcol : 0;
    return scan_predict_next(2) && scan_cur_row < MAX_ROW && scan_cur_col < MAX_COL;
}

// Start position of a scan: the on-screen item with On-Screen FIRST when it may be chosen
// (one cycle more), else the first allowed group. Returns -1 when nothing can be scanned,
// else the extra cycles.
int first_position() {
    scan_qrow = scan_qcol = 0;
    if (scan_onscreen() == 2) {
        scan_set_on_item();
        // The first step off the item counts as a wrap. The extra cycle pays for it, so that 0
        // rescans still gives one full pass over the keys.
        if (scan_screen_item_available()) return 1;
    }
    scan_cur_row = scan_cur_col = 0;
    int found = scan_quarter() ? scan_predict_next(6) : scan_predict_next(1);
    if (!found || scan_cur_row > MAX_ROW || scan_cur_col > MAX_COL) return -1;
    return 0;
}

// Type 0 lights the first group and starts stepping. The other types only mark where the scan will
// begin and stay in phase 0 until a press.
void group_start() {
    if (scan_cutoff_enter()) return;
    scan_key_level = 0;
    int extra = first_position();
    if (scan_type() == 0) {
        scan_phase = scan_quarter() ? 6 : 1;
        // With nothing to scan, -1 lets the next press try again.
        if (extra < 0) {
            scan_rescan = -1;
            return;
        }
        scan_rescan = scan_rescans() + extra;
        light(scan_quarter() ? LIGHT_QUADRANT : LIGHT_GROUP);
        scan_step_timer_restart(1);
    } else {
        scan_phase = 0;
        if (extra < 0) {
            scan_rescan = -1;
            return;
        }
        scan_rescan = scan_rescans() + extra;
        if (scan_on_item()) {
            if (scan_screen_item_available()) scan_highlight_screen();
        } else {
            scan_light_block(scan_cur_row, scan_cur_col, scan_rpk(), scan_cpk());
        }
    }
}

// Enters the held or lit group: its first allowed key.
void enter_group() {
    if (scan_on_item()) {
        scan_enter_screen_mode();
        return;
    }
    scan_timeout_free();
    scan_phase = 2;
    if (!first_key_of_group()) {
        scan_restart();
        return;
    }
    scan_rescan = scan_rescans();
    light(LIGHT_KEY);
    // The press that chose the group is still down. Stepping stops here, and one_switch_auto
    // starts it again when the switch is released.
    scan_cancel_timer();
    scan_wait_release = 1;
}

// Enters the held or lit quadrant: its first allowed row.
void enter_quadrant() {
    if (scan_on_item()) {
        scan_enter_screen_mode();
        return;
    }
    scan_timeout_free();
    // The base must be stored before the search, because first_group_in_quadrant starts from it.
    scan_qrow = scan_cur_row;
    scan_qcol = scan_cur_col;
    scan_phase = 1;
    if (!first_group_in_quadrant()) {
        scan_restart();
        return;
    }
    scan_rescan = scan_rescans();
    light(LIGHT_GROUP);
    scan_cancel_timer();
    scan_wait_release = 1;
}

// Lights the first key of the lit group (a held group shows where its keys begin).
void light_first_key() {
    // Works on copies, so the scan position stays on the group and enter_group can still tell
    // which one was chosen.
    int r = scan_cur_row, c = scan_cur_col;
    if (scan_col_first())
        r = scan_quarter() ? scan_qrow : 0;
    else
        c = scan_quarter() ? scan_qcol : 0;
    scan_light_block(r, c, scan_rpk(), scan_cpk());
}

void restart_or_stop() {
    scan_restart();
}

}  // namespace

void scan_group_step() {
    if (scan_cutoff_enter()) return;
    bool cols = scan_col_first();
    int rpk = scan_rpk(), cpk = scan_cpk();
    if (scan_phase == 1 || scan_phase == 0) {
        // A reference, because scan_predict_next moves the scan position itself. The tests on pos
        // after that call look at the new place.
        int &pos = cols ? scan_cur_col : scan_cur_row;
        int end = cols ? MAX_COL : MAX_ROW;
        pos += cols ? cpk : rpk;
        bool usable = false;
        // Short of the end, the search may go on to the on-screen item. Exactly at the end is the
        // item itself, which must be available; anything beyond is a wrap.
        if (pos < end) {
            usable = scan_predict_next(1) && pos <= end;
        } else if (pos == end) {
            usable = scan_screen_item_available() && scan_predict_next(1);
        }
        if (!usable) {
            pos = 0;
            // The cycle is spent first. Then the search runs again from 0, because the first group
            // may not be allowed either.
            if (!wrap_cycle() || !scan_predict_next(1) || pos > end) {
                restart_or_stop();
                return;
            }
        }
        light(LIGHT_GROUP);
    } else {
        int &pos = cols ? scan_cur_row : scan_cur_col;
        int end = cols ? MAX_ROW : MAX_COL;
        pos += cols ? rpk : cpk;
        // Tested before the search, so that it does not start outside the keyboard, and again
        // after it, because the search may have moved past the last key.
        bool usable = pos < end && scan_predict_next(2) && pos < end;
        if (!usable) {
            pos = 0;
            if (!wrap_cycle() || !scan_predict_next(2) || pos >= end) {
                restart_or_stop();
                return;
            }
        }
        light(LIGHT_KEY);
    }
    scan_step_timer_restart(1);
}

void scan_quadrant_step() {
    if (scan_cutoff_enter()) return;
    // Method 9 is stepped by the user's own switch, so going round does not use up cycles.
    bool count = scan_method_row() != 9;
    bool cols = scan_col_first();
    int rpk = scan_rpk(), cpk = scan_cpk();
    if (scan_phase == 6 || scan_phase == 0) {
        int i = quadrant_index() + 1;
        // Index 4 is the on-screen item. When it cannot be chosen, 5 skips it and brings the wrap
        // to quadrant 0.
        if (i == 4 && !scan_screen_item_available()) i = 5;
        if (i > 4) {
            i = 0;
            if (!wrap_cycle(count)) {
                restart_or_stop();
                return;
            }
        }
        set_quadrant(i);
        if (!scan_predict_next(6)) {
            restart_or_stop();
            return;
        }
        light(LIGHT_QUADRANT);
    } else if (scan_phase == 1) {
        int &pos = cols ? scan_cur_col : scan_cur_row;
        int base = cols ? scan_qcol : scan_qrow, span = cols ? 8 : 4;
        pos += cols ? cpk : rpk;
        // With base 4, span 4 and two rows for each key the rows are 4 and 6; the next step gives
        // 8, which goes back to 4 and spends a cycle.
        if (pos >= base + span || !scan_predict_next(1) || pos >= base + span) {
            pos = base;
            if (!wrap_cycle(count) || !scan_predict_next(1) || pos >= base + span) {
                restart_or_stop();
                return;
            }
        }
        light(LIGHT_GROUP);
    } else {
        int &pos = cols ? scan_cur_row : scan_cur_col;
        int base = cols ? scan_qrow : scan_qcol, span = cols ? 4 : 8;
        pos += cols ? rpk : cpk;
        if (pos >= base + span || !scan_predict_next(2) || pos >= base + span) {
            pos = base;
            if (!wrap_cycle(count) || !scan_predict_next(2) || pos >= base + span) {
                restart_or_stop();
                return;
            }
        }
        light(LIGHT_KEY);
    }
    scan_step_timer_restart(1);
}

namespace {

// Time steps the scan and presses choose. Each press stops the stepping, and the release that
// follows starts it again in phases 6, 1 and 2 only, so a group waiting for its second press stays
// lit.
void one_switch_auto(int ev) {
    if (ev < 0) {
        if (!scan_wait_release) return;
        scan_release_handling();
        if (scan_phase == 6 || scan_phase == 1 || scan_phase == 2) scan_step_timer_restart(1);
        return;
    }
    if (scan_rescan < 0) {
        group_start();
        // group_start has just started the step timer. It is stopped again so that the first
        // group's time begins at the release.
        scan_cancel_timer();
        scan_wait_release = 1;
        return;
    }
    switch (scan_phase) {
        case 1:
            // With scan_mode1 one press enters the group. Otherwise this press only holds it with
            // its first key lit, and a second press in phase 8 enters it before the time-out gives
            // up.
            if (scan_mode1()) {
                enter_group();
            } else {
                scan_phase = 8;
                scan_cancel_timer();
                if (scan_on_item()) {
                    scan_enter_screen_mode();
                    return;
                }
                light_first_key();
                scan_timeout_start();
            }
            break;
        case 6:
            // The same choice for quadrants, with phase 7 as the waiting state.
            if (scan_mode1()) {
                enter_quadrant();
            } else {
                scan_phase = 7;
                scan_cancel_timer();
                if (scan_on_item()) {
                    scan_enter_screen_mode();
                    return;
                }
                scan_light_block(scan_cur_row, scan_cur_col, scan_rpk(), scan_cpk());
                scan_timeout_start();
            }
            break;
        case 8:
            enter_group();
            break;
        case 7:
            enter_quadrant();
            break;
        // The key is not pressed yet: timer 2 runs the method's select step when the acceptance
        // wait is over. Because the release is awaited, the key then stays down as long as the
        // switch does.
        case 2:
            scan_cancel_timer();
            light(LIGHT_KEY);
            scan_phase = 3;
            scan_selection_done = 0;
            scan_timer_restart(2);
            scan_wait_release = 1;
            break;
        // A press during the acceptance wait takes the choice back and starts a new scan.
        case 3:
            scan_stop_timer(&scan_timer2);
            group_start();
            scan_cancel_timer();
            scan_wait_release = 1;
            break;
        default:
            break;
    }
}

// The scan steps while the switch is held, and the release chooses what is lit. The next press
// goes one level down: quadrants, groups, then keys.
void one_switch_hold(int ev) {
    if (ev >= 0) {
        switch (scan_phase) {
            case 0:
            case 6: {
                scan_timeout_free();
                // Phase 0 starts with the quadrants. Phase 6 means that a quadrant was chosen at
                // the last release, so this press steps its groups.
                bool quadrants = scan_quarter() && scan_phase == 0;
                scan_phase = quadrants ? 6 : 1;
                if (quadrants) {
                    if (first_position() < 0) {
                        scan_request_start();
                        return;
                    }
                    light(LIGHT_QUADRANT);
                } else {
                    if (scan_quarter()) {  // the quadrant chosen at the last release
                        if (!first_group_in_quadrant()) {
                            scan_request_start();
                            return;
                        }
                    } else if (first_position() < 0) {
                        scan_request_start();
                        return;
                    }
                    light(LIGHT_GROUP);
                }
                scan_step_timer_restart(1);
                break;
            }
            case 1:
                scan_phase = 2;
                if (!first_key_of_group()) {
                    scan_request_start();
                    return;
                }
                light(LIGHT_KEY);
                scan_step_timer_restart(1);
                break;
            case 3:
                scan_stop_timer(&scan_timer2);
                group_start();
                // For the types handled here group_start leaves phase 0, so the same press, read
                // again from the ring, starts the new scan at once. Reposting before the restart
                // would not change that order, but the phase must be set when it is read.
                scan_repost_switch(ev);
                break;
            default:
                break;
        }
        return;
    }
    scan_cancel_timer();
    if (scan_phase == 6 || scan_phase == 1) {
        if (scan_on_item()) {
            scan_timeout_free();
            scan_enter_screen_mode();
            return;
        }
        // Phase 6 stays as it is; the next press sees it and goes to the groups of the quadrant
        // stored here.
        if (scan_phase == 6) {
            scan_qrow = scan_cur_row;
            scan_qcol = scan_cur_col;
            if (!first_group_in_quadrant()) {
                scan_request_start();
                return;
            }
        }
        // Lights the first key of the chosen group as a sign of where its keys begin, without
        // changing the phase.
        if (!first_key_of_group()) {
            scan_request_start();
            return;
        }
        light(LIGHT_KEY);
        if (!scan_mode1()) scan_timeout_start();
    } else if (scan_phase == 2) {
        // The release accepts the key, and timer 2 presses it after the acceptance wait. No
        // further release is awaited from here, so the key goes down and up together.
        light(LIGHT_KEY);
        scan_phase = 3;
        scan_timer_restart(2);
    }
}

void group_input(int ev) {
    if (scan_type() == 0)
        one_switch_auto(ev);
    else
        one_switch_hold(ev);
}

// Lights the first quadrant or group but starts no step timer; two_switch_input does that after
// the call.
void two_switch_start() {
    if (scan_cutoff_enter()) return;
    scan_key_level = 0;
    scan_phase = scan_quarter() ? 6 : 1;
    int extra = first_position();
    if (extra < 0) {
        scan_rescan = -1;
        return;
    }
    light(scan_quarter() ? LIGHT_QUADRANT : LIGHT_GROUP);
    scan_rescan = scan_rescans() + extra;
    scan_timeout_start();
}

void two_switch_input(int ev) {
    bool quarter = scan_method_row() == 9;
    if (ev >= 0) {
        // Switches 4 and 8 move the scan and switches 1 and 2 select. An event with both kinds
        // counts as a move.
        if (ev & (4 | 8)) {
            scan_timeout_free();
            scan_stop_prompt();
            // The first move press only lights the starting place; stepping begins with the next
            // one.
            if (scan_phase == 0) {
                two_switch_start();
                scan_step_timer_restart(1);
            } else if (quarter) {
                scan_quadrant_step();
            } else {
                scan_group_step();
            }
            if (scan_cur_row > MAX_ROW || scan_cur_col > MAX_COL) scan_restart();
            return;
        }
        if (!(ev & (1 | 2))) return;
        if (scan_phase == 6) {
            // For the item there is no group to enter. Phase 3 ends the stepping, and the release
            // of this press is awaited as for a key.
            if (scan_on_item()) {
                scan_cancel_timer();
                scan_phase = 3;
                scan_selection_done = 0;
                scan_enter_screen_mode();
                scan_wait_release = 1;
                scan_timeout_free();
                return;
            }
            scan_phase = 1;
            scan_beep();
            scan_qrow = scan_cur_row;
            scan_qcol = scan_cur_col;
            if (!first_group_in_quadrant()) {
                scan_restart();
                return;
            }
            light(LIGHT_GROUP);
        } else if (scan_phase == 1) {
            if (scan_on_item()) {
                scan_cancel_timer();
                scan_phase = 3;
                scan_selection_done = 0;
                scan_enter_screen_mode();
                scan_wait_release = 1;
                scan_timeout_free();
                return;
            }
            scan_phase = 2;
            scan_beep();
            scan_rescan = scan_rescans();
            if (status.bit(135, 4)) audp_prompt_pending = 1;
            scan_key_level = 1;
            if (!first_key_of_group()) {
                scan_restart();
                return;
            }
            light(LIGHT_KEY);
        } else if (scan_phase == 2) {
            scan_cancel_timer();
            // Must be set before scan_press_key, which otherwise presses and releases the key at
            // once instead of holding it with the switch.
            scan_wait_release = 1;
            scan_selection_done = 0;
            scan_press_key(scan_cur_row * 16 + scan_cur_col);
        }
        return;
    }
    // Good only for the test on switches 1 and 2. Releasing switch 2 reads as -32766 and gives
    // 0x7FFE, with bit 2 set; releasing switch 4 gives 0x7FFC, with both low bits clear.
    int bits = -ev & 0x7FFF;
    if (bits & (1 | 2)) {
        // Only a release that ends a selection stops the scan: releasing the select switch
        // after entering a row keeps scanning its keys.
        bool key_entered = scan_key_outstanding;
        // key_entered is read before this call because scan_release_handling clears the flag it
        // comes from.
        if (scan_release_handling() && key_entered) scan_restart();
    }
    // With HOLD the stepping lasts only as long as the switch is down.
    if (scan_type() == 1) scan_cancel_timer();
    scan_timeout_start();
}

}  // namespace

const ScanMethod scan_method_none = {nullptr, nullptr, nullptr, nullptr};

// The columns are start, input, the step run by timer 1 and the selection run by timer 2. The
// two-switch rows 8 and 9 have no selection step, because their input handler presses the key
// itself.
const ScanMethod scan_method_tab[SCAN_METHODS] = {
    {group_start, group_input, scan_group_step, scan_select_lit_key},
    {group_start, group_input, scan_quadrant_step, scan_select_lit_key},
    {scan_special_start, scan_special_input, scan_word_advance, scan_word_select},
    {scan_special_start, scan_special_input, scan_activity_advance, scan_activity_select},
    {scan_special_start, scan_special_input, scan_menu_advance, scan_menu_select},
    {scan_linear_start, scan_linear_input, scan_linear_step, scan_select_lit_key},
    {scan_direction_start, scan_direction_input, scan_direction_step, scan_block_select},
    {scan_block_start, scan_block_input, scan_block_step, scan_block_list_select},
    {two_switch_start, two_switch_input, scan_group_step, nullptr},
    {two_switch_start, two_switch_input, scan_quadrant_step, nullptr},
    {scan_joystick_start, scan_joystick_input, scan_joystick_step, scan_block_select},
    {nullptr, scan_headptr_input, nullptr, nullptr},
};

// ---- configuration ----
void scan_startup_reset() {
    // Forgets the timer handles without freeing them, so it belongs before the first
    // scan_reconfigure.
    scan_last_key = -1;
    scan_timer1 = scan_timer2 = scan_timer3 = -1;
}

// Picks the method from the requests and settings, sets both timers for it and leaves the scan at
// rest. A nonzero flush also drops the queued switch events.
void scan_reconfigure(int flush) {
    // scan_restart takes the same lock again further down, so it must be one that a thread can
    // hold twice.
    LockHold hold(device_lock());
    unsigned t = scan_technique();
    int code = scan_size_code();
    bool big = code >= 5 && code <= 7;
    bool linear_dir = scan_direction() >= 2;
    int cutoff = int(status.get(45, 1, 7));
    int row = -1;
    // A request comes before the technique setting and is used up here, so the next call goes back
    // to the set method.
    if (scan_req_menu) {
        scan_req_menu = 0;
        row = 4;
    } else if (scan_req_words) {
        scan_req_words = 0;
        row = 2;
    } else if (scan_req_activity) {
        scan_req_activity = 0;
        row = 3;
    } else if ((t == 1 || t == 2) && cutoff >= 1 && db_predicted_keys > 0 &&
               db_predicted_keys <= cutoff) {
        // Chosen by the count: more predicted keys later hand back to the set method.
        row = 5;
        scan_cutoff_mode = 1;
    } else if (t == 1) {
        // Large keys come first, then linear direction, then quadrants; plain row/column scanning
        // is what remains.
        row = big ? 7 : linear_dir ? 5 : scan_quarter() ? 1 : 0;
        if (row == 1) scan_phase = 6;
    } else if (t == 2) {
        // Here the scan_mode1 bit chooses the direction method, not the one-press entry it means
        // for one switch.
        row = big ? 7 : linear_dir ? 5 : scan_mode1() ? 6 : scan_quarter() ? 9 : 8;
    } else if (t == 3) {
        row = 11;
        // A field of 0 is replaced by 1 in the settings themselves, not just for this run.
        if (status.get(42, 3, 7) == 0) status.set(42, 3, 7, 1);
        if (status.get(43, 0, 4) == 0) status.set(43, 0, 4, 1);
        if (status.get(41, 0, 4) == 0) status.set(41, 0, 4, 1);
        headptr_dwell_start();
    } else if (t == 4) {
        row = big ? 7 : 10;
    }
    // A request can put another method in place while technique 3 is set, and the dwell stops then
    // too.
    if (t != 3 || row != 11) headptr_dwell_stop();
    scan_cur_method = row < 0 ? &scan_method_none : &scan_method_tab[row];
    const ScanMethod *m = scan_cur_method;
    uint32_t step = uint32_t(step_period());

    // Timer 1: two-switch row/column steps only on presses unless HOLD.
    ensure_timer(&scan_timer1);
    // Timer 1 gets no step here, so restarting it after a press does not move the scan.
    if (row == 8 && scan_type() != 1)
        timer_set(scan_timer1, 0, nullptr);
    else
        timer_set(scan_timer1, step, m->advance);
    // Timer 2: the acceptance wait.
    ensure_timer(&scan_timer2);
    bool slow = status.bit(38, 3) || row == 6 || (big && scan_type() == 2) ||
                (row == 5 && scan_type() == 2);
    // The methods that accept slowly wait a whole step before selecting; the others wait only 10.
    timer_set(scan_timer2, slow ? step : 10, m->select);

    // Code 7 keeps the list of two blocks; codes 5 and 6 take eight or four, linear or circular.
    // Other sizes leave scan_blocks unchanged.
    int list = BLOCKS_2;
    if (code == 5) list = status.bit(40, 6) ? BLOCKS_8_LINEAR : BLOCKS_8_CIRCULAR;
    if (code == 6) list = status.bit(40, 6) ? BLOCKS_4_LINEAR : BLOCKS_4_CIRCULAR;
    if (code == 5 || code == 6 || code == 7) scan_blocks = &scan_block_lists[list];
    if (row == 7) {
        scan_block_count = scan_blocks->count;
        scan_block_index = scan_type() == 2 ? scan_block_count : 0;
    }
    scan_linear_first_step = row == 5 && scan_type() == 2;

    scan_reconfiguring = 1;
    scan_wait_release = 0;
    scan_cur_row = scan_cur_col = 0;
    scan_restart();
    // Freed so that the next time-out is allocated with the new step period.
    scan_timeout_free();
    scan_reconfiguring = 0;
    // Only the queue is emptied; the mask of held switches stays, so a switch still down is still
    // known as held.
    if (flush)
        while (scan_get_switch() != -1) {
        }
}
