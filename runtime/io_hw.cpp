// PC substitutes for the device hardware: register writes that have no effect, indicator
// lights drawn on the face, the backlight timer, beeps through the window, the warning
// tone, the memory figure, the file search and the keyboard geometry and key lights.

#include "runtime/io_hw.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "access/scan.h"
#include "access/serial.h"
#include "host/face.h"
#include "language/wordpred.h"
#include "platform/path.h"
#include "platform/pump.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "runtime/assert.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "ui/debug.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/resources.h"
#include "vocabulary/dbase.h"

// Lets code written for the device's registers run on a PC: levels are still worked out from the
// settings and status bytes, but the final register and codec writes drop them. Indicator lights
// become bitmaps on the display, key lights go to the face, and beeps go to the window backend.
// Start-up goes through io_init_hardware and io_init_backlight, which allocate the timers; a
// negative handle means no timer, and the code skips it. The warning tone sets request bit 0x10
// and its timer clears it, with the request bytes shared under one mutex.
std::atomic<int> kbd_size_code{-1};
std::atomic<int> kbd_toolbox_key_held{0};

namespace {

// Register tables of the older hardware, indexed by a 0..20 setting.
const uint8_t kVolumeTab[21] = {0,  2,  4,  6,  9,  12, 15, 19, 23, 28, 33,
                                38, 44, 50, 57, 64, 72, 80, 89, 98, 108};
const uint8_t kPitchTab[21] = {0,  6,  12, 18, 24, 30, 36,  42,  48,  54, 60,
                               66, 72, 78, 84, 90, 96, 102, 108, 114, 120};

enum { REG_EARPHONE, REG_SPEAKER_GAIN, REG_SPEAKER_LEVEL, REG_PITCH, REG_CONTRAST, REG_KBD_SIZE };

// Every hardware register, codec and controller write ends here; the PC has none of them.
void reg_write(int reg, int value) {
    (void)reg;
    (void)value;
}
int codec_write(int reg, int value) {
    (void)reg;
    (void)value;
    // Constant success, which io_apply_treble and io_apply_bass hand on to their callers.
    return 1;
}

// Hardware revision: 1 uses the raw settings. Start-up reads it from the warning port's ring
// indicator, which is clear on the PC, so it starts as the PC answers.
std::atomic<int> g_hw_new{1};
SerialPort g_warn_port;  // the warning tone's port; never opens here

// Clamps to 0..20 first, so the table index stays inside its 21 entries. A setting of 10 gives 10
// while g_hw_new is set, otherwise 33 from kVolumeTab or 60 from kPitchTab.
int level_value(int setting, const uint8_t *table) {
    if (setting < 0) setting = 0;
    if (setting > 20) setting = 20;
    return g_hw_new ? setting : table[setting];
}

// ---- indicator lights

struct LightPlace {
    int x, y;
};
// Indexed by light number minus 19, so light 28 is entry 9, drawn at 726,233. The order must
// follow the numbers.
const LightPlace kLights[12] = {
    {702, 48},  {702, 63},  {702, 78}, {702, 93},  {702, 108}, {702, 123},  // 19-24
    {726, 197}, {726, 171}, {6, 44},   {726, 233}, {726, 145}, {6, 102},    // 25-30
};

// Light requests of the two sources and the light timers.
std::mutex g_req_mu;
// One byte of request bits per source; read and changed only with g_req_mu held.
uint8_t g_requests[2] = {0, 0};
int g_light_timer = -1;   // 5 ticks, with a callback
int g_light_timer2 = -1;  // 100 ticks
int g_tone_timer = -1;    // 175 ticks, the end of the warning tone

void light_timer_done() {
    // The request lights are not shown on the PC.
}

void tone_timer_done() {
    io_light_release(1 << io_light_source(), 0x10);
}

// Light 28's blink.
std::atomic<int> g_blink_timer{-1};
std::atomic<int> g_blink_phase{0};

// Draws the new phase, then rearms the timer, so each expiry leads to the next. Once
// io_blink_indicator has put -1 in the handle, the chain ends here.
void blink_toggle() {
    g_blink_phase = !g_blink_phase;
    io_light_set(g_blink_phase, 28);
    int t = g_blink_timer;
    if (t >= 0) timer_restart(t);
}

// Backlight.
const int kBacklightMinutes[8] = {0, 5, 10, 0, 0, 0, 0, 0};
int g_backlight_timer = -1;

void backlight_off() {
    // The PC has no backlight to switch off.
}

int backlight_minutes() {
    return kBacklightMinutes[status.get(4, 4, 6)];
}

// ---- beeps

enum { BEEP_DEFAULT = 0, BEEP_EXCLAMATION = 1 };

// The beep kind travels as the pointer's own value, so nothing is allocated and nothing can expire
// before a posted call runs. Without a window backend the beep is silent.
void beep_now(void *kind) {
    if (WindowBackend *b = plat_window_backend())
        b->plat_beep(int(reinterpret_cast<intptr_t>(kind)));
}

// The window is touched only on the main thread: a beep from another thread is posted.
void beep(int kind) {
    void *arg = reinterpret_cast<void *>(intptr_t(kind));
    if (plat_on_main_thread())
        beep_now(arg);
    else
        plat_post_to_main(beep_now, arg);
}

// ---- file search

struct FindState {
    std::vector<PathEntry> entries;
    size_t next = 0;
    int attr = 0;
    bool open = false;
};
// The single search position shared by io_find_first and io_find_next; starting a new search drops
// the old one.
FindState g_find;

// Returns 0 with the record filled, or 1 when the list is used up or no search is open.
int find_fill(IoFindRec *rec) {
    while (g_find.open && g_find.next < g_find.entries.size()) {
        // The index advances before the directory test, so a skipped entry is consumed and the
        // loop cannot stall on it.
        const PathEntry &e = g_find.entries[g_find.next++];
        // Directories are reported only when the search asked for them with attribute bit 0x10.
        if (e.is_dir && !(g_find.attr & 0x10)) continue;
        ASSERT_TEXT(e.name.size() < sizeof(rec->name),
                    "_tcslen(wfd.cFileName) < sizeof(fil->name)");
        // Leaves room for the terminating zero, whatever the length of the name.
        size_t n = std::min(e.name.size(), sizeof(rec->name) - 1);
        memcpy(rec->name, e.name.data(), n);
        rec->name[n] = 0;
        // The size is split into two 32-bit halves: 0x140000000 gives high 1 and low 0x40000000.
        rec->size_high = uint32_t(e.size >> 32);
        rec->size_low = uint32_t(e.size & 0xFFFFFFFFu);
        rec->is_dir = e.is_dir ? 1 : 0;
        return 0;
    }
    return 1;
}

bool toolbox_open() {
    return status.bit(10, 3);
}

// Code 0 falls back to 1, the full 128-key layout, so the result can index kbd_size_table without
// reaching its unused row 0.
int size_field() {
    int code = int(status.get(9, 0, 2));
    return (code >= 1 && code <= 7) ? code : 1;
}

}  // namespace

// ---- levels

void io_init_hardware() {
    // Must come before io_refresh_levels, because level_value uses this flag to choose between raw
    // settings and tables.
    g_hw_new = (g_warn_port.GetModemStatus() & MS_RING_ON) == 0;
    // Allocating only when the handle is negative lets a repeated start-up reuse its timers.
    if (g_light_timer < 0) g_light_timer = timer_alloc();
    if (g_light_timer >= 0) timer_set(g_light_timer, 5, light_timer_done);
    if (g_light_timer2 < 0) g_light_timer2 = timer_alloc();
    if (g_light_timer2 >= 0) timer_set(g_light_timer2, 100, nullptr);
    if (g_tone_timer < 0) g_tone_timer = timer_alloc();
    if (g_tone_timer >= 0) timer_set(g_tone_timer, 175, tone_timer_done);
    io_refresh_levels();
    kbd_update_size();
}

int io_set_earphone_level() {
    int v = level_value(status.b[6], kVolumeTab);
    reg_write(REG_EARPHONE, v);
    return v;
}

int io_set_speaker_gain() {
    int v = level_value(status.b[7], kVolumeTab);
    reg_write(REG_SPEAKER_GAIN, v);
    return v;
}

int io_set_speaker_level() {
    int v = level_value(status.b[7], kVolumeTab);
    reg_write(REG_SPEAKER_LEVEL, v);
    return v;
}

int io_set_pitch_level() {
    int v = level_value(status.b[8], kPitchTab);
    reg_write(REG_PITCH, v);
    return v;
}

int io_set_contrast() {
    // Contrast goes through the pitch table, so with g_hw_new clear a setting of 5 becomes 30.
    int v = level_value(globals.Contrast.value, kPitchTab);
    reg_write(REG_CONTRAST, v);
    return v;
}

int io_get_brightness() {
    return globals.Brightness.value;
}

int io_apply_treble(int which) {
    // Treble and bass go to the same register number and differ in the bit added: a value of 5 is
    // sent as 0x45 here and as 0x25 by io_apply_bass.
    if (which == 1) return codec_write(132, globals.Treble.value | 0x40);
    if (which == 2) return codec_write(130, globals.EarTreble.value | 0x40);
    return 1;
}

int io_apply_bass(int which) {
    if (which == 1) return codec_write(132, globals.Bass.value | 0x20);
    if (which == 2) return codec_write(130, globals.EarBass.value | 0x20);
    return 1;
}

void io_refresh_levels() {
    io_set_speaker_gain();
    io_set_earphone_level();
    io_set_speaker_level();
    io_set_pitch_level();
    io_set_contrast();
    io_get_brightness();
}

// ---- indicator lights

void io_light_set(int on, int n) {
    // Numbers outside 19..30 are ignored, which keeps the table index within 0..11.
    if (n < 19 || n > 30) return;
    const LightPlace &p = kLights[n - 19];
    draw_bitmap_res(p.x, p.y, 8, 8, on ? RES_LIGHT_ON : RES_LIGHT_OFF, 0, 0, 0);
}

void io_light_on(int n) {
    io_light_set(1, n);
}

void io_light_off(int n) {
    io_light_set(0, n);
}

void io_mode_lights() {
    unsigned mode = status.get(10, 1, 2);
    io_light_set(mode == 2, 26);
    // Modes 0 and 1 share light 29, so exactly one of the three lights is on for any mode 0..3.
    io_light_set(mode == 0 || mode == 1, 29);
    io_light_set(mode == 3, 25);
}

void io_blink_indicator() {
    bool caps = status.bit(10, 4);
    if (shift_pending) {
        int t = g_blink_timer;
        if (t < 0) {
            t = timer_alloc();
            g_blink_timer = t;
        }
        if (t >= 0) {
            // The blink runs twice as fast while bit 4 of status byte 10 is set: 25 ticks a phase
            // instead of 50.
            timer_set(t, caps ? 25 : 50, blink_toggle);
            // Starting from phase 0 makes the direct blink_toggle call show the light on at once
            // and start the timer.
            g_blink_phase = 0;
            blink_toggle();
        }
    } else {
        // The handle is swapped out before the timer is freed, so a later blink_toggle sees -1 and
        // does not restart it. The light then shows the steady state.
        int t = g_blink_timer.exchange(-1);
        if (t >= 0) timer_free(&t);
        io_light_set(caps, 28);
    }
}

void io_refresh_lights() {
    io_light_on(27);
    io_light_set(toolbox_open(), 30);
    io_mode_lights();
    int area = globals.Area.value;
    // Areas 1..6 map to lights 19..24; any other area leaves all six off.
    for (int a = 1; a <= 6; a++) io_light_set(a == area, 18 + a);
    io_blink_indicator();
}

void io_light_request(int sources, int bits) {
    std::lock_guard<std::mutex> g(g_req_mu);
    for (int s = 0; s < 2; s++)
        if (sources & (1 << s)) g_requests[s] = uint8_t(g_requests[s] | bits);
}

// Sources is a bit mask: 1 for the first, 2 for the second. The light timer restarts only when a
// source drops its last request: releasing 0x10 from 0x11 leaves 0x01 and restarts nothing.
void io_light_release(int sources, int bits) {
    bool restart = false;
    {
        std::lock_guard<std::mutex> g(g_req_mu);
        for (int s = 0; s < 2; s++) {
            if (!(sources & (1 << s))) continue;
            uint8_t was = g_requests[s];
            g_requests[s] = uint8_t(was & ~bits);
            if (was != 0 && g_requests[s] == 0) restart = true;
        }
    }
    // Done after the lock is released, so g_req_mu is not held during a call into the timers,
    // whose callback tone_timer_done takes it too.
    if (restart && g_light_timer >= 0) timer_restart(g_light_timer);
}

int io_light_source() {
    return 0;
}

// Source counts from 1 here, while io_light_source counts from 0; callers add 1. Other values give
// 0.
int io_light_requests(int source) {
    std::lock_guard<std::mutex> g(g_req_mu);
    return (source == 1 || source == 2) ? g_requests[source - 1] : 0;
}

// ---- backlight

void io_init_backlight() {
    if (g_backlight_timer < 0) g_backlight_timer = timer_alloc();
    if (g_backlight_timer >= 0) timer_set(g_backlight_timer, 6000, backlight_off);
    io_restart_backlight_timer();
}

void io_restart_backlight_timer() {
    int t = g_backlight_timer;
    int minutes = backlight_minutes();
    // A minute is 6000 ticks, so the 5-minute entry starts the timer at 30000. This replaces the
    // 6000 that io_init_backlight sets first.
    if (t >= 0 && minutes != 0) timer_start(t, uint32_t(minutes) * 6000u);
}

// ---- beeps and the warning tone

int io_beep() {
    if (!RandomKeysMarker) beep(BEEP_EXCLAMATION);
    return 1;
}

void io_beep_default() {
    if (!RandomKeysMarker) beep(BEEP_DEFAULT);
}

void io_warning_tone() {
    int source = io_light_source();
    // Read before the request below sets the bit; afterwards every tone would look like a repeat
    // and lose its six lead-in bytes.
    bool fresh = (io_light_requests(source + 1) & 0x10) == 0;
    io_light_request(1 << source, 0x10);
    if (g_warn_port.m_hComm != nullptr) {
        if (fresh)
            for (int i = 0; i < 6; i++) g_warn_port.PutByte(0xF0);
        for (uint8_t b : {uint8_t(0xF0), uint8_t(0x33), uint8_t(0x55)})
            for (int i = 0; i < 24; i++) g_warn_port.PutByte(b);
    }
    // A repeated tone starts the 175 ticks again, so the request bit stays set until that long
    // after the last one.
    if (g_tone_timer >= 0) timer_start(g_tone_timer, 175);
}

// ---- memory and files

long io_free_memory(int x) {
    (void)x;
    return 5000000;
}

int io_check_memory() {
    if (io_free_memory(0) != 0) return 1;
    io_beep();
    msgbox_id(MSGBOX_OK, 487);
    return 0;
}

int io_find_first(const char *pattern, int attr, IoFindRec *rec) {
    // Clearing the state first means a call with a null argument also closes the previous search,
    // and io_find_next then returns 1.
    g_find = FindState();
    if (!pattern || !rec) return 1;
    g_find.entries = path_list(pattern);
    g_find.attr = attr;
    g_find.open = true;
    return find_fill(rec);
}

int io_find_next(IoFindRec *rec) {
    if (!rec) return 1;
    return find_fill(rec);
}

// ---- keyboard geometry and key lights

void kbd_update_size() {
    // The stored code is the status field less one: field 3 is kept as 2. An open toolbox or a
    // field of 0 gives 0, the full keyboard.
    int code = toolbox_open() ? 0 : int(status.get(9, 0, 2)) - 1;
    if (code < 0) code = 0;
    // The exchange both stores the code and detects a change; the initial -1 makes the first call
    // count as one.
    if (kbd_size_code.exchange(code) != code) reg_write(REG_KBD_SIZE, code);
}

// Maps a key to the top left key of its cell. Raw nonzero applies the cell size even while the
// toolbox is open.
int kbd_key_cell(int key, int raw) {
    ASSERT(key < 0x80);
    int code = size_field();
    if (raw == 0 && (toolbox_open() || code == 1)) return key;
    int h = kbd_size_table[code].cell_h, w = kbd_size_table[code].cell_w;
    // Row is the high four bits and column the low four. Clearing low bits rounds each down, which
    // needs power-of-two cell sides: a 2 by 2 cell gives mask 0xEE, so key 0x35 becomes 0x24.
    int mask = ((~(h - 1) & 0x0F) << 4) | (~(w - 1) & 0x0F);
    return key & mask;
}

void kbd_leds_from_mask() {
    if (status.get(10, 1, 2) != 2 || toolbox_open()) return;
    // The key lit through led_lit_key is left alone here, so a refresh does not overwrite it.
    int skip = led_lit_key;
    for (int c = 0; c < 16; c++)
        for (int r = 0; r < 8; r++) {
            // Masks hold a byte per column and a bit per row, while lights count from 1 along the
            // rows: column 3, row 2 is light 36.
            int led = r * 16 + c + 1;
            if (led == skip) continue;
            face_set_led(led, (icon_predict_mask[c] >> r) & 1, 2);
        }
}

void kbd_leds_refresh(const uint8_t *mask) {
    int skip = led_lit_key;
    const uint8_t *predicted = status.bit(138, 0) ? wp_flash_mask : wp_key_mask;
    for (int c = 0; c < 16; c++)
        for (int r = 0; r < 8; r++) {
            int led = r * 16 + c + 1;
            if (led == skip) continue;
            // A caller's mask replaces both the predicted keys and the scan lights; with null the
            // two are combined.
            uint8_t selected = mask ? mask[c] : uint8_t(predicted[c] | scan_light_mask[c]);
            // Selected keys win over icon prediction: a key in both masks is lit with 3, not 2.
            if ((selected >> r) & 1) {
                face_set_led(led, 1, 3);
            } else if ((icon_predict_mask[c] >> r) & 1) {
                face_set_led(led, 1, 2);
            } else {
                face_set_led(led, 0, 3);
            }
        }
}

void io_hw_reset_for_test() {
    for (int *t : {&g_light_timer, &g_light_timer2, &g_tone_timer, &g_backlight_timer})
        if (*t >= 0) timer_free(t);
    int t = g_blink_timer.exchange(-1);
    if (t >= 0) timer_free(&t);
    g_blink_phase = 0;
    {
        std::lock_guard<std::mutex> g(g_req_mu);
        g_requests[0] = g_requests[1] = 0;
    }
    g_find = FindState();
    g_hw_new = 1;
    // Back to -1, so the next kbd_update_size writes the size again even if it is unchanged.
    kbd_size_code = -1;
    kbd_toolbox_key_held = 0;
}
