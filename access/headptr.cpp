// Head pointer and serial mouse. A head pointer reports absolute positions, a mouse steps;
// both become one pointer in a space of x 0..1024 and y 0..1023 whose upper part is the
// device display and whose lower part the keyboard (8 rows of 88 units, 16 columns of 64).
// Holding the pointer on a cell for the acceptance time presses it.

#include "access/headptr.h"

#include <cstring>

#include "access/headptr_disable.h"
#include "access/qvt.h"
#include "access/scan.h"
#include "access/scan_engine.h"
#include "access/scan_speed.h"
#include "language/wp_input.h"
#include "language/wp_list.h"
#include "platform/thread.h"
#include "runtime/assert.h"
#include "runtime/io.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/activity_keys.h"

// Turns the bytes of both devices into one pointer position, and that position into key presses. A
// full packet ends in pointer_move, which smooths or scales it and leaves the cell under the
// pointer in the shared state s. The dwell timer reads that cell, adds up the time spent there and
// calls headptr_select, which presses it. The release follows at once or, with a hold time, when a
// later tick finds the pointer elsewhere. Cells below 128 are keyboard locations, those from 128
// up belong to the display.
HeadPtrPort headptr_port;
MousePort mouse_port;
int headptr_suppress = 0;

namespace {

// A smaller divisor makes the pointer travel further for the same head movement. Entry 0 is not
// used, because setting 0 has its own formula in headptr_packet_byte.
const double h_divisor[11] = {1.0,
                              20.0,
                              14.012738853503183,
                              11.989100817438691,
                              10.0,
                              8.747514910536779,
                              7.801418439716312,
                              7.006369426751592,
                              5.0,
                              3.5003977724741446,
                              2.0};
const double v_divisor[11] = {1.0,
                              17.84860557768924,
                              12.505392442966986,
                              10.699436586080745,
                              8.92430278884462,
                              7.806547171156329,
                              6.962222033850415,
                              6.252696221483493,
                              4.46215139442231,
                              3.123860960295651,
                              1.0};
const double gain[11] = {1.0, 1.0, 1.0, 1.1, 1.2, 1.4, 1.7, 2.1, 2.7, 3.5, 5.0};

constexpr int DISPLAY_BOTTOM = 301;
constexpr int KBD_TOP = 300;
constexpr int ROW_UNITS = 88, COL_UNITS = 64;

HeadPtrState s{0, 0, -1, -1, 0, 0, {}, 0, 0};
int hist_x[3], hist_y[3];
int band_x[2], band_y[2];  // dead-band windows: low, high
int off_x = 0, off_y = 0;  // the head pointer's reference offsets
int in_move = 0;
int busy = 0;
int held = 0;  // the last selected cell stays pressed (hold time)
uint8_t pkt[5];
int pkt_n = 0;
uint8_t mpkt[3];
int mpkt_n = 0;
int dwell_timer = -1, hl_timer = -1;
int hl_cell = -1;       // the highlight record
KeyHighlight cell_box;  // the box of a display cell
int cell_has_box = 0;

int clampi(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
int adjust_h() {
    return clampi(int(status.get(42, 3, 7)), 0, 10);
}
int adjust_v() {
    return clampi(int(status.get(43, 0, 4)), 0, 10);
}

int kbd_code() {
    if (status.bit(10, 3)) return 1;
    int code = int(status.get(9, 0, 2));
    return code >= 1 && code <= 7 ? code : 1;
}

// Lights the key block of a keyboard cell, from the key's top-left light.
void light_key(int cell) {
    const KbdSizeRow &k = kbd_size_table[kbd_code()];
    int row = cell >> 4, col = cell & 15;
    row -= row % k.cell_h;
    col -= col % k.cell_w;
    scan_light_block(row, col, k.cell_h, k.cell_w);
}

void clear_counters() {
    std::memset(s.dwell, 0, sizeof s.dwell);
}

// The display's place in the face, whose points the hit tests take.
constexpr int DISP_X0 = SCREEN_RIGHT - 640, DISP_Y0 = SCREEN_BOTTOM - 240;

void display_cell(int x, int y) {
    int dx = x - 192, dy = y * 24 / 30;
    int fx = dx + DISP_X0, fy = dy + DISP_Y0;
    KeyHighlight box;
    int cell = -1;
    if (in_menu) {
        cell = menu_hit_test(fx, fy, &box);
    } else if (wp_shown_count) {
        cell = wp_hit_test(fx, fy, &box);
    } else if (status.get(10, 1, 2) == 2 &&
               (status.bit(31, 7) || (status.bit(31, 6) && act_dynamic >= 0))) {
        cell = act_list_hit(fx, fy, &box);
    }
    if (cell != s.cell) {
        if (cell >= 0 && status.bit(39, 6))
            io_key_highlight(0, &box);
        else
            io_key_highlight(1, nullptr);
    }
    cell_box = box;
    cell_has_box = cell >= 0;
    s.draw_x = clampi(dx, 0, 630);
    s.draw_y = dy;
    s.cell = cell;
}

void keyboard_cell(int x, int y, int cx, int cy) {
    cell_has_box = 0;
    // The upper limit keeps the row in range: cy 1003 gives 703 / 88 = 7, the last row, while 1004
    // would give 8. Outside the cells, an edge strip is lit only when the unclamped position has
    // gone beyond its limit.
    if (cx < 1 || cx > 1023 || cy > 1003) {
        if (x < -150)
            scan_light_block(0, 0, 8, 1);
        else if (x >= 1175)
            scan_light_block(0, 15, 8, 1);
        else if (y > 1154)
            scan_light_block(7, 0, 1, 16);
        s.cell = -1;
        return;
    }
    int cell = ((cy - KBD_TOP) / ROW_UNITS) * 16 + cx / COL_UNITS;
    if (!status.bit(10, 3)) {
        unsigned size = status.get(9, 0, 2);
        // Larger keys report one number for all their locations, so that dwell time adds up on one
        // counter: 0x35 becomes 0x34 for size 2 and 0x24 for size 3.
        if (size == 2) cell &= ~0x01;
        if (size == 3) cell &= ~0x11;
    }
    light_key(cell);
    s.cell = cell;
}

// Ends the last selection once the pointer is off it. A held cell gets its release code here, and
// the light state is restored only for a display cell, since only that kind saved it in
// headptr_select. Clearing selected lets the same cell be chosen again on a later visit.
void release_held() {
    if (s.selected < 0) return;
    if (held) {
        held = 0;
        io_key_highlight(1, nullptr);
        KeyPress(s.selected | 0x8000);
        if (hl_cell >= 128) led_state_restore();
        hl_cell = -1;
    }
    s.selected = -1;
}

}  // namespace

// ---- ports ----

void HeadPtrPort::ReadThread() {
    ASSERT(!m_shutdown);
    ASSERT(m_hComm != nullptr);
}

void MousePort::ReadThread() {
    ASSERT(!m_shutdown);
    ASSERT(m_hComm != nullptr);
}

void headptr_send_speed() {
    if (!headptr_port.m_hComm) return;
    unsigned idx = status.get(173, 6, 7);
    if (idx == 3)
        headptr_port.PutByte(0);
    else
        headptr_port.PutByte(uint8_t("LDH"[idx]));
}

// ---- packets ----

void headptr_packet_byte(uint8_t b) {
    if (doing_qvt == 1) return;
    // The top bit marks the first byte and restarts collection at any point, so a lost byte does
    // not upset the packets after it. After the fifth byte pkt_n stays at 5 and further bytes are
    // dropped until the next start.
    if (b & 0x80) {
        pkt[0] = b;
        pkt_n = 1;
        return;
    }
    if (pkt_n == 0 || pkt_n >= 5) return;
    pkt[pkt_n++] = b;
    if (pkt_n < 5) return;
    s.inactivity = 0;
    io_restart_backlight_timer();
    int raw_x = ((pkt[0] & 0x0F) << 13) | (pkt[1] << 6) | (pkt[2] & 0x3F);
    int raw_y = ((pkt[0] & 0x70) << 9) | (pkt[3] << 6) | (pkt[4] & 0x3F);
    int h = adjust_h(), v = adjust_v();
    // A larger raw_x moves the pointer left. With h 4 the divisor is 10, so raw_x 22028 gives 500
    // / 10 + 512 = 562 before the offset. Setting 0 uses the raw distance undivided around the
    // same centre.
    int x = (h < 1 ? 23040 - raw_x : int((22528 - raw_x) / h_divisor[h]) + 512) + off_x;
    int y = (v == 0 ? raw_y - 19210 : int((raw_y - 19712) / v_divisor[v]) + 502) + off_y;
    // What is cut off moves the reference, so that the pointer follows the head back.
    if (x < -150) off_x += -150 - x, x = -150;
    // With x at 1200, off_x falls by 26, so the same reading next time gives 1174 and a movement
    // back shows at once.
    if (x > 1174) off_x -= x - 1174, x = 1174;
    if (y < -150) off_y += -150 - y, y = -150;
    if (y > 1154) off_y -= y - 1154, y = 1154;
    pointer_move(x, y, 0, 0, 1);
}

void mouse_packet_byte(uint8_t b) {
    if (doing_qvt == 1) return;
    if (b & 0x40) {
        mpkt[0] = b;
        mpkt_n = 1;
        return;
    }
    if (mpkt_n == 0 || mpkt_n >= 3) return;
    mpkt[mpkt_n++] = b;
    if (mpkt_n < 3) return;
    io_restart_backlight_timer();
    s.inactivity = -1;
    // The first byte carries the two top bits of each step, and the int8_t cast gives the sign:
    // top bits 3 with low bits 0x3E make 0xFE, a step of -2.
    int dx = int8_t(uint8_t(((mpkt[0] & 3) << 6) | (mpkt[1] & 0x3F)));
    int dy = int8_t(uint8_t(((mpkt[0] & 0x0C) << 4) | (mpkt[2] & 0x3F)));
    pointer_move(dx, dy, (mpkt[0] >> 5) & 1, 1, 1);
}

// ---- the pointer ----

void pointer_move(int x, int y, int button, int relative, int) {
    if (in_move) return;
    in_move = 1;
    int h = adjust_h(), v = adjust_v();
    if (!relative) {
        int a = int(status.get(41, 0, 4));
        hist_x[0] = hist_x[1], hist_x[1] = hist_x[2], hist_x[2] = x;
        hist_y[0] = hist_y[1], hist_y[1] = hist_y[2], hist_y[2] = y;
        int ax = (hist_x[0] + hist_x[1] + hist_x[2]) / 3;
        int ay = (hist_y[0] + hist_y[1] + hist_y[2]) / 3;
        // An average lags behind a quick movement, so a jump of more than 4 * h takes the new
        // value directly. With h 5 and 500, 500, 560 the average is 520, 40 away, and 560 is used.
        if (x - ax > 4 * h || ax - x > 4 * h) ax = x;
        if (y - ay > 4 * h || ay - y > 4 * h) ay = y;
        // The band is a * h wide; the pointer stands at its middle and moves only when the value
        // pushes an edge along. With a 2 and h 5, a window of 100 to 110 gives 105; 113 shifts it
        // to 103 to 113 and gives 108.
        if (ax < band_x[0]) band_x[0] = ax, band_x[1] = ax + a * h;
        if (ax > band_x[1]) band_x[1] = ax, band_x[0] = ax - a * h;
        if (ay < band_y[0]) band_y[0] = ay, band_y[1] = ay + a * v;
        if (ay > band_y[1]) band_y[1] = ay, band_y[0] = ay - a * v;
        x = band_x[0] + (band_x[1] - band_x[0]) / 2;
        y = band_y[0] + (band_y[1] - band_y[0]) / 2;
    } else {
        // Fractions are cut off towards zero: a step of 3 at setting 6 becomes 5. The limits -151,
        // 1175 and 1155 reach one past those of the head pointer, which is enough to light the
        // edge strips in keyboard_cell.
        x = clampi(s.last_x + int(x * gain[h]), -151, 1175);
        y = clampi(s.last_y + int(y * gain[v]), 0, 1155);
    }
    s.last_x = x;
    s.last_y = y;
    int cx = clampi(x, 0, 1024), cy = clampi(y, 0, 1023);
    int down = button ? 1 : 0;
    if (down != s.button_down) {
        s.button_down = down;
        scan_post_switch(1, down);
    }
    // While the button is down the cell stays as it was, even if the pointer moves.
    if (!s.button_down) {
        if (cy < DISPLAY_BOTTOM)
            display_cell(cx, cy);
        else
            keyboard_cell(x, y, cx, cy);
    }
    in_move = 0;
}

// ---- dwell ----

void headptr_start() {
    if (dwell_timer < 0) dwell_timer = timer_alloc();
    if (dwell_timer >= 0) timer_set(dwell_timer, 2, dwell_tick);
    if (hl_timer < 0) hl_timer = timer_alloc();
    if (hl_timer >= 0) timer_set(hl_timer, 20, headptr_highlight);
    s.cell = -1;
    s.selected = -1;
    hl_cell = -1;
    busy = 0;
}

void headptr_dwell_start() {
    clear_counters();
    if (dwell_timer >= 0) timer_start(dwell_timer, 2);
    s.cell = -1;
}

void headptr_dwell_stop() {
    if (dwell_timer >= 0) timer_stop(dwell_timer);
}

void dwell_tick() {
    if (doing_qvt != 1) {
        if (s.cell != s.selected) release_held();
        // Every counter loses 1 a tick and the current cell gains 5, so it stands at 5, 9, 13, 17,
        // 21. A limit of 20 is passed on the fifth tick, and a short slip to a neighbour costs
        // only a little of the time gained.
        for (uint32_t &c : s.dwell)
            if (c) c--;
        // inactivity grows with the ticks and each full packet sets it back; from 3 on no time is
        // added, so a silent device cannot complete a selection.
        if (s.inactivity >= 3) {
            io_stop_key_repeat();
        } else if (!busy && !status.bit(38, 7) && s.cell >= 0 && s.cell != s.selected) {
            s.dwell[s.cell & 0xFF] += 5;
            if (s.dwell[s.cell & 0xFF] > uint32_t(scan_speed(status.get(46, 0, 5)).t2 / 2))
                headptr_select(s.cell);
        }
        if (s.inactivity == 30) {
            io_key_highlight(1, nullptr);
            s.inactivity = 31;
        } else if (s.inactivity < 30) {
            s.inactivity++;
        }
    }
    if (dwell_timer >= 0) timer_start(dwell_timer, 2);
}

int headptr_cell() {
    return s.cell;
}

void headptr_select(int cell) {
    if (busy) return;
    busy = 1;
    if (cell < 128 && !in_menu && !scan_location_allowed(cell)) {
        // A refused cell still counts as selected, so that dwell_tick does not try it again until
        // the pointer has left it.
        s.selected = cell;
        clear_counters();
        busy = 0;
        return;
    }
    if (cell < 128 && headptr_suppress) {
        s.dwell[cell & 0xFF] = 0;
        s.selected = cell;
        busy = 0;
        return;
    }
    if (cell < 128) {
        scan_light_block(0, 0, 0, 0);
    } else {
        led_state_save();
    }
    if (cell_has_box && cell == s.cell) io_key_highlight(0, &cell_box);
    KeyPress(cell);
    hl_cell = cell;
    if (status.get(173, 0, 5)) {
        // With a hold time the location stays pressed until the pointer leaves it, lit
        // (a display cell keeps its raised frame until then).
        held = 1;
        if (cell < 128) light_key(cell), hl_cell = -1;
    } else {
        if (hl_timer >= 0) timer_start(hl_timer, 20);
        KeyPress(cell | 0x8000);
    }
    s.selected = cell;
    clear_counters();
    busy = 0;
}

void headptr_highlight() {
    LockHold hold(device_lock());
    // The timer may fire after hl_cell was already cleared, and then nothing is drawn.
    if (hl_cell < 0) return;
    if (hl_cell >= 128) {
        io_key_highlight(1, nullptr);
        led_state_restore();
    } else {
        light_key(hl_cell);
    }
    hl_cell = -1;
}

int disable_headptr() {
    headptr_suppress = 1;
    int r = msgbox_id(MSGBOX_OK, 539);
    headptr_suppress = 0;
    return r;
}

const HeadPtrState &headptr_state() {
    return s;
}

void headptr_reset_for_test() {
    s = HeadPtrState{0, 0, -1, -1, 0, 0, {}, 0, 0};
    std::memset(hist_x, 0, sizeof hist_x);
    std::memset(hist_y, 0, sizeof hist_y);
    band_x[0] = band_x[1] = band_y[0] = band_y[1] = 0;
    off_x = off_y = 0;
    in_move = busy = held = 0;
    pkt_n = mpkt_n = 0;
    dwell_timer = hl_timer = -1;
    hl_cell = -1;
    cell_has_box = 0;
    headptr_suppress = 0;
}
