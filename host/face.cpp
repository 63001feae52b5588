// The device face under the mouse and the key lights.

#include "host/face.h"

#include <vector>

#include "access/scan.h"
#include "host/quorvel.h"
#include "platform/thread.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "ui/display.h"
#include "ui/resources.h"
#include "vocabulary/dbase.h"

// Turns mouse presses on the drawn device into key codes for KeyPress, and draws or erases the
// small light of each key. A button event goes through face_mouse_button, which finds the key from
// the point and keeps what the matching mouse-up needs in the variables below. Lights are painted
// straight onto the face, so g_mem must hold the unlit pixels before the first one is drawn;
// led_draw copies them back to turn a light off. Key locations from the mouse count from 0, light
// locations from 1: the point (60, 350) gives key 33, whose light is 34.
std::atomic<int> led_lit_key{-1};
int bMouseKeyHeld = 0;
int nMouseRelease = -1;
int nHoverLocation = -1;

namespace {

// 128 lights of 8 pixels side by side make the width of 1024; location 128 starts at x = 1016.
constexpr int MEM_W = 1024, MEM_H = 8;

// The face's pixels under every key light, location L at x = 8 (L - 1). Guarded by the
// screen lock, like the face it copies.
std::vector<uint32_t> g_mem;

// Locations run row by row, 16 to a row: 34 is column 1 of row 2, so its light is at x = 53, y =
// 359.
int light_x(int loc) {
    return 46 * ((loc - 1) % 16) + 7;
}
int light_y(int loc) {
    return 39 * ((loc - 1) / 16) + 281;
}

bool toolbox_open() {
    return status.bit(10, 3);
}
bool icon_entry() {
    return status.get(10, 1, 2) == 2;
}
bool prediction_on() {
    return status.get(31, 1, 2) != 0;
}
bool activate_on_release() {
    return status.bit(41, 6);
}
bool direct_selection() {
    return status.get(37, 0, 3) == 0;
}

// The places that show the grey-rimmed light while the toolbox is open.
bool toolbox_place(int loc) {
    if (loc >= 17 && loc <= 29) return true;
    return loc == 45 || loc == 63 || loc == 111 || loc == 124 || loc == 125;
}

void draw_light(int loc, int res) {
    draw_bitmap_res(light_x(loc), light_y(loc), 8, 8, res, 0, 0, 0);
}

int lit_picture(int loc) {
    if (!toolbox_open()) return RES_KEY_LIGHT_AMBER;
    return toolbox_place(loc) ? RES_KEY_LIGHT_ORANGE_GREY : RES_KEY_LIGHT_ORANGE;
}

void fill_memory(ScreenDC &dc) {
    if (g_mem.empty()) g_mem.assign(size_t(MEM_W) * MEM_H, 0u);
    const uint32_t *face = dc.px();
    for (int loc = 1; loc <= 128; loc++) {
        int x0 = light_x(loc), y0 = light_y(loc);
        for (int j = 0; j < 8; j++)
            for (int i = 0; i < 8; i++)
                g_mem[size_t(j) * MEM_W + size_t(8 * (loc - 1) + i)] =
                    face[(y0 + j) * SCREEN_W + x0 + i];
    }
}

// The first light of a run fills the memory from the face, which then holds no key light.
void ensure_memory() {
    if (!disp_screen_ready()) return;
    ScreenDC dc;
    if (g_mem.empty()) fill_memory(dc);
}

// The mask has one entry per column, with the row as bit number: location 34 is bit 2 of entry 1.
bool predicted(int loc) {
    int r = (loc - 1) / 16, c = (loc - 1) % 16;
    return (icon_predict_mask[c] >> r) & 1;
}

void press(int code) {
    if (code >= 0) KeyPress(code);
}

}  // namespace

// The strip is cut into bands tested from the bottom up, so y = 100 gives 208. The power band acts
// here and still returns -1, which leaves the caller no key to send.
int face_left_buttons_hit(int x, int y) {
    if (x > 50 || y > 262) return -1;
    if (y >= 197) return 210;
    if (y >= 137) return 209;
    if (y >= 77) return 208;
    if (y >= 17) PowerOff(1, 1, 1, 0, 0);
    return -1;
}

int face_point_to_location(int x, int y) {
    if (y <= 263 || x <= 2) return -1;
    // The last row and column take everything beyond their start, so a point past the grid's edge
    // cannot give a row above 7 or a column above 15.
    int r = y > 536 ? 7 : (y - 264) / 39;
    int c = x > 692 ? 15 : (x - 3) / 46;
    if (!toolbox_open()) {
        unsigned size = status.get(9, 0, 2);
        // Clearing the low bit joins neighbours: with size 3, row 1 column 1 becomes row 0 column
        // 0, so four cells share key 0.
        if (size == 2) c &= ~1;
        if (size == 3) r &= ~1, c &= ~1;
    }
    return 16 * r + c;
}

void face_mouse_button(int x, int y, int down) {
    if (!activate_on_release()) {
        if (down && !bMouseKeyHeld) {
            db_stop_flash();
            bMouseKeyHeld = 1;
            if (y < 262) {
                int key = face_left_buttons_hit(x, y);
                // Strip keys have no release code, so the hold ends at once and the coming
                // mouse-up does nothing.
                bMouseKeyHeld = 0;
                if (pref_activation_beeps_on()) io_beep_default();
                press(key);
                return;
            }
            int loc = face_point_to_location(x, y);
            if (loc < 0 || (direct_selection() && !scan_location_allowed(loc))) {
                // The hold flag stays set, but with -1 here the mouse-up sends no release for a
                // key that was never pressed.
                nMouseRelease = -1;
                return;
            }
            if (status.bit(28, 1) && pref_activation_beeps_on()) io_beep_default();
            KeyPress(loc);
            // A release is the key's code with bit 15 set: key 33 is released as 0x8021.
            nMouseRelease = loc | 0x8000;
            scan_selection_done = 0;
        } else if (down) {
            nMouseRelease = -1;
        } else if (bMouseKeyHeld) {
            bMouseKeyHeld = 0;
            if (nMouseRelease != -1) {
                KeyPress(nMouseRelease);
                nMouseRelease = -1;
                scan_selection_done = 0;
            }
        }
        return;
    }

    if (y < 262) {
        int key = face_left_buttons_hit(x, y);
        io_beep_default();
        press(key);
        return;
    }
    if (down) {
        int loc = face_point_to_location(x, y);
        // Repeated calls over the same key stay silent; the beep marks a move onto another key.
        if (loc != nHoverLocation) {
            if (loc >= 0) io_beep_default();
            nHoverLocation = loc;
        }
        return;
    }
    db_stop_flash();
    int loc = nHoverLocation;
    if (loc < 0) return;
    // Forgotten before the permission test, so a refused key is not kept for the next mouse-up.
    nHoverLocation = -1;
    if (direct_selection() && !scan_location_allowed(loc)) return;
    KeyPress(loc);
    scan_selection_done = 0;
    KeyPress(loc | 0x8000);
    scan_selection_done = 0;
}

void face_set_led(int loc, int on, int kind) {
    if (olay_editing || loc < 1 || loc > 128) return;
    // Must come before any drawing: a light painted first would be copied into the memory as the
    // key's unlit look.
    ensure_memory();
    if (kind == 1 && on) {
        led_lit_key = loc;
        draw_light(loc, lit_picture(loc));
    } else if (kind == 1) {
        int expected = loc;
        // Clears the lit key only if it is still this one: when 9 was lit after 5, turning 5 off
        // leaves 9 recorded. The local copy is needed because a failed exchange overwrites it.
        led_lit_key.compare_exchange_strong(expected, -1);
        // A released key that is still predicted goes back to the red light instead of going dark.
        if (toolbox_open() || !icon_entry() || !prediction_on() || !predicted(loc))
            led_draw(loc);
        else
            draw_light(loc, RES_KEY_LIGHT_RED);
    } else if (!on) {
        led_draw(loc);
    } else if (kind == 2) {
        if (icon_entry() && prediction_on()) draw_light(loc, RES_KEY_LIGHT_RED);
    } else {
        draw_light(loc, lit_picture(loc));
    }
}

void led_draw(int loc) {
    if (loc < 1 || loc > 128) return;
    ensure_memory();
    int x0 = light_x(loc), y0 = light_y(loc);
    {
        ScreenDC dc;
        // The memory is still empty when the screen was not ready, and there are no pixels to copy
        // back.
        if (g_mem.empty()) return;
        uint32_t *face = dc.px();
        for (int j = 0; j < 8; j++)
            for (int i = 0; i < 8; i++)
                face[(y0 + j) * SCREEN_W + x0 + i] =
                    g_mem[size_t(j) * MEM_W + size_t(8 * (loc - 1) + i)];
    }
    disp_invalidate(x0, y0, 8, 8);
}

// Refills even a filled memory, unlike ensure_memory, so the face must show no key light at this
// moment.
void led_memory_init() {
    ScreenDC dc;
    fill_memory(dc);
}

void face_reset_for_test() {
    {
        ScreenDC dc;
        // Emptying the memory makes the next light take its pixels from the face again.
        g_mem.clear();
    }
    led_lit_key = -1;
    bMouseKeyHeld = 0;
    nMouseRelease = -1;
    nHoverLocation = -1;
}
