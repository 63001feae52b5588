#include "runtime/settings.h"

#include <cstring>

#include "access/scan_restart.h"
#include "host/Kbd_Olay.h"
#include "language/wp_status.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "speech/spch_voice.h"
#include "ui/debug.h"
#include "ui/display.h"
#include "vocabulary/activity_list.h"
#include "vocabulary/user_area_refresh.h"

DeviceSettings status;
DeviceSettings saved_settings[3];

namespace {

// Every language row of the language table names the DECtalk engine (0).
constexpr unsigned kLang0Synth = 0;

constexpr int KEPT = -1;   // the defaults leave the bits as they are
constexpr int OTHER = -2;  // written by another module's defaults routine

// One field: bits lo..hi of byte n, its factory value and whether a saved record brings it
// back. Multi-byte fields list each of their bytes with bits 0-7.
struct Field {
    uint8_t n, lo, hi;
    int16_t factory;
    bool saved;
};

// Byte ranges of whole-byte fields with one factory value each.
struct Span {
    uint8_t first, last;
    int16_t factory;
    bool saved;
};

constexpr Field kFields[] = {
    {0, 0, 7, SETTINGS_MAGIC, false},
    {1, 0, 7, KEPT, false},
    {2, 0, 7, KEPT, false},
    {3, 0, 7, KEPT, false},
    {4, 0, 3, 0, true},
    {4, 4, 6, 1, true},
    {4, 7, 7, KEPT, false},
    {5, 0, 7, KEPT, false},
    {6, 0, 7, 10, true},
    {7, 0, 7, 10, true},
    {8, 0, 7, 10, false},
    {9, 0, 2, 1, false},
    {9, 3, 4, 0, false},
    {9, 5, 5, KEPT, false},
    {9, 6, 6, 1, false},
    {9, 7, 7, 1, true},
    {10, 0, 0, 0, false},
    {10, 1, 2, 2, false},
    {10, 3, 3, 0, false},
    {10, 4, 4, 0, false},
    {10, 5, 6, 0, true},
    {10, 7, 7, 1, true},
    {11, 0, 3, 1, true},
    {11, 4, 5, 0, true},
    {11, 6, 6, 0, true},
    {11, 7, 7, 1, true},
    {28, 0, 0, 1, true},
    {28, 1, 1, 1, true},
    {28, 2, 4, 5, true},
    {28, 5, 7, 5, true},
    {29, 0, 0, 0, true},
    {29, 1, 2, 0, true},
    {29, 3, 3, 1, true},
    {29, 4, 4, KEPT, false},
    {29, 5, 5, 1, true},
    {29, 6, 6, 0, true},
    {29, 7, 7, 0, true},
    {30, 0, 3, KEPT, false},
    {30, 4, 5, 2, true},
    {30, 6, 6, 1, true},
    {30, 7, 7, 1, true},
    {31, 0, 0, 1, true},
    {31, 1, 2, 1, true},
    {31, 3, 4, KEPT, false},
    {31, 5, 5, 1, true},
    {31, 6, 6, 1, true},
    {31, 7, 7, 1, true},
    {32, 0, 7, OTHER, false},
    {33, 0, 7, OTHER, false},
    {34, 0, 7, OTHER, false},
    {35, 0, 7, OTHER, false},
    {36, 0, 7, OTHER, false},
    {37, 0, 3, 0, true},
    {37, 4, 7, 3, true},
    {38, 0, 1, 0, true},
    {38, 2, 2, KEPT, false},
    {38, 3, 3, 0, true},
    {38, 4, 4, 1, true},
    {38, 5, 6, 0, true},
    {38, 7, 7, 0, true},
    {39, 0, 5, 10, true},
    {39, 6, 6, 0, true},
    {39, 7, 7, 0, true},
    {40, 0, 5, 0, true},
    {40, 6, 6, 1, true},
    {40, 7, 7, 0, true},
    {41, 0, 4, 1, true},
    {41, 5, 5, 1, true},
    {41, 6, 6, 0, true},
    {41, 7, 7, 0, true},
    {42, 0, 2, KEPT, false},
    {42, 3, 7, 5, true},
    {43, 0, 4, 5, true},
    {43, 5, 6, 0, true},
    {43, 7, 7, KEPT, false},
    {44, 0, 5, 0, true},
    {44, 6, 7, 2, true},
    {45, 0, 0, 0, true},
    {45, 1, 7, 0, true},
    {46, 0, 5, 10, true},
    {46, 6, 7, 1, true},
    {127, 0, 7, OTHER, true},
    {128, 0, 7, OTHER, true},
    {129, 0, 7, OTHER, true},
    {130, 0, 7, OTHER, true},
    {131, 0, 7, KEPT, true},
    {132, 0, 7, KEPT, true},
    {133, 0, 3, 1, true},
    {133, 4, 4, 0, true},
    {133, 5, 5, 0, true},
    {133, 6, 6, 0, true},
    {133, 7, 7, 0, true},
    {134, 0, 0, 1, true},
    {134, 1, 1, 0, true},
    {134, 2, 3, 0, true},
    {134, 4, 5, 0, true},
    {134, 6, 7, KEPT, false},
    {135, 0, 3, 8, false},
    {135, 4, 4, 0, true},
    {135, 5, 5, 1, true},
    {135, 6, 6, 0, false},
    {135, 7, 7, 0, true},
    {136, 0, 0, 1, false},
    {136, 1, 1, 1, false},
    {136, 2, 3, 1, false},
    {136, 4, 7, KEPT, false},
    {137, 0, 7, OTHER, true},
    {138, 0, 2, OTHER, true},
    {138, 3, 7, KEPT, false},
    {139, 0, 7, OTHER, true},
    {166, 0, 7, 2, false},
    {167, 0, 7, 0, false},
    {168, 0, 7, 0, true},
    {169, 0, 7, 0, true},
    {170, 0, 7, 0, true},
    {171, 0, 4, KEPT, false},
    {171, 5, 5, 0, true},
    {171, 6, 7, KEPT, false},
    {172, 0, 7, KEPT, false},
    {173, 0, 5, 0, true},
    {173, 6, 7, 0, true},
    {187, 0, 3, 0, false},
    {187, 4, 7, OTHER, true},
    {188, 0, 7, OTHER, false},
};

constexpr Span kSpans[] = {
    {12, 27, 0xFF, false},    // key-shown mask
    {47, 126, 0xFF, true},    // five predicted-key masks
    {140, 165, OTHER, true},  // backspace command and predictor key numbers
    {174, 178, OTHER, true},  // message of the user-defined key
    {179, 186, KEPT, false},  // mouse-function values
    {189, 193, KEPT, false},  // spare
};

// The bits settings_use_saved takes from a saved record, built once from the tables.
struct SavedMask {
    uint8_t m[SETTINGS_SIZE] = {};
    SavedMask() {
        for (const Field &f : kFields)
            if (f.saved)
                for (int k = f.lo; k <= f.hi; k++) m[f.n] = uint8_t(m[f.n] | (1u << k));
        for (const Span &s : kSpans)
            if (s.saved)
                for (int n = s.first; n <= s.last; n++) m[n] = 0xFF;
    }
};

const SavedMask &saved_mask() {
    static const SavedMask mask;
    return mask;
}

// The user-defined key's factory message: the one-function item of SETUP-KEY (119).
void set_user_key_default(DeviceSettings *rec) {
    static const uint8_t kSetupKey[5] = {0xA4, 119, 0, 0, 0};
    memcpy(&rec->b[174], kSetupKey, sizeof kSetupKey);
}

// A record still in the older scanning layout (byte 46 bits 0-5 all ones) is converted.
void convert_older_layout(DeviceSettings *r) {
    unsigned b46 = r->get(38, 2, 2) | r->get(38, 3, 4) << 3;
    r->set(46, 0, 5, b46);
    r->set_bit(38, 3, r->bit(39, 5));
    r->set_bit(39, 5, false);
    r->set_bit(38, 4, r->bit(40, 5));
    r->set_bit(40, 5, false);
    r->set_bit(44, 5, false);
    r->set(173, 0, 5, 0);
    r->set_bit(38, 2, false);
    r->set_bit(134, 1, false);
    r->set(134, 4, 5, 0);
}

}  // namespace

void settings_validate(DeviceSettings *r) {
    if (r->get(30, 4, 5) == 3) r->set(30, 4, 5, 2);
    // Every host computer type is kept, INTERNAL (3) too: turning it into IBM would leave
    // keyboard and mouse emulation into this PC's programs out of reach for good.
    if (r->get(134, 4, 5) == 3) r->set(134, 4, 5, 0);
    if (r->get(46, 0, 5) == 63) convert_older_layout(r);
    if (r->get(187, 0, 3) >= 8) r->set(187, 0, 3, 0);

    // Fields that index tables: out-of-range values would read past them.
    static const uint8_t kTimeBytes[] = {39, 40, 44, 46, 173};
    for (uint8_t n : kTimeBytes)
        if (r->get(n, 0, 5) > 35) r->set(n, 0, 5, 35);
    DeviceSettings factory{};
    for (int pair = 0; pair < 6; pair++) {
        int n = colour_pair_byte(pair);
        colour_setting_default(factory, pair);
        if (r->get(n, 4, 7) > 10) r->set(n, 4, 7, factory.get(n, 4, 7));
        if (r->get(n, 0, 3) > 10) r->set(n, 0, 3, factory.get(n, 0, 3));
    }
    if (r->get(29, 1, 2) == 3) r->set(29, 1, 2, 2);
    if (r->get(37, 0, 3) > 4) r->set(37, 0, 3, 0);
    if (r->get(9, 0, 2) == 0) r->set(9, 0, 2, 1);
    r->b[159] = 0;  // the backspace command always ends inside its 20 bytes
}

void settings_factory_defaults(int refresh) {
    for (const Field &f : kFields)
        if (f.factory >= 0) status.set(f.n, f.lo, f.hi, unsigned(f.factory));
    for (const Span &s : kSpans)
        if (s.factory >= 0) memset(&status.b[s.first], s.factory, size_t(s.last - s.first + 1));

    for (int pair = 0; pair < 6; pair++) colour_setting_default(status, pair);
    wp_status_defaults(status);
    spch_default_voice();
    memset(&status.b[174], 0, 5);
    set_user_key_default(&status);

    status.set_bit(45, 0, false);
    status.set_bit(135, 7, false);
    status.b[187] = uint8_t(kLang0Synth * 16);
    act_first_shown = -1;

    for (DeviceSettings &s : saved_settings) s = status;
    if (refresh) io_refresh_lights();
}

void settings_copy_saved_fields(DeviceSettings *dst, const DeviceSettings *src) {
    const uint8_t *m = saved_mask().m;
    for (int n = 0; n < SETTINGS_SIZE; n++)
        dst->b[n] = uint8_t((dst->b[n] & ~m[n]) | (src->b[n] & m[n]));
}

void settings_use_saved(DeviceSettings *saved) {
    if (saved->b[0] != SETTINGS_MAGIC) {
        io_beep();
        return;
    }
    scan_restart();
    settings_validate(saved);
    settings_copy_saved_fields(&status, saved);
    if (RandomKeysMarker) status.set_bit(10, 0, true);
    settings_validate(&status);
    area_refresh_device(1);
    io_refresh_lights();
    olay_load_bitmap(0);
}

void settings_upgrade(DeviceSettings *r, int version) {
    if (version < 91) r->set_bit(135, 6, false);
    if (version < 101) {
        r->set(171, 6, 7, 0);
        r->set(134, 6, 7, 0);
        r->set(167, 6, 7, 0);  // bits 14-15 of the word at 166-167
        r->set(172, 5, 7, 0);
        r->set_bit(38, 2, false);
        r->set(136, 4, 7, 0);
        r->set_bit(4, 7, false);
        r->b[5] = 0;
        memset(&r->b[191], 0, 3);
        r->set(187, 0, 3, 0);
    }
    if (version < 102) colour_setting_default(*r, CP_MARKED);
    if (version < 103) {
        r->set_bit(45, 0, false);
        r->set_bit(135, 7, false);
    }
    if (version < 104) r->set(187, 4, 7, kLang0Synth);
    if (version < 105) {
        // Older beep layout: the beep-on bits and the activation light lived elsewhere.
        DeviceSettings old = *r;
        r->set(31, 1, 2, old.get(28, 1, 2));
        r->set_bit(29, 3, old.bit(31, 2));
        r->b[28] = uint8_t(0xB4 | old.get(31, 1, 1) << 1 | old.get(28, 0, 0));
        memset(&r->b[174], 0, 5);
        set_user_key_default(r);
    }
    if (version < 111) r->set(173, 6, 7, 0);
    if (version < 112) r->set_bit(171, 5, false);
}
