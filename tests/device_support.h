#pragma once
// Helpers for tests that drive the device: scripted input items and reading the face.

#include <cstring>
#include <initializer_list>

#include "access/scan.h"
#include "platform/thread.h"
#include "runtime/buffer.h"
#include "runtime/getnext.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "ui/display.h"
#include "ui/resources.h"

// A fresh device screen on the calling (main) thread: no timers, a blank settings record
// with its factory colours (or, with factory set, the whole factory settings), intact
// work-buffer guards, the screen made anew.
inline void reset_device_screen_for_test(bool factory = false) {
    s_idThreadMain = plat_thread_id();
    plat_set_main_thread(s_idThreadMain);
    timer_reset_all_for_test();
    disp_reset_for_test();
    memset(status.b, 0, sizeof status.b);
    status.b[0] = SETTINGS_MAGIC;
    if (factory)
        settings_factory_defaults(0);
    else
        colour_setting_default(status, -1);
    led_state_saved = 0;
    buf_init_guards();
    init_screen();
}

// Input items for the scripted get_next: a key, a PC key word, a character, a function.
inline InputItem K(int key) { return {key, 0, 0, 0}; }
inline InputItem PC(unsigned word) { return {0, word, 0, 0}; }
inline InputItem CH(int c) { return {-1, 0, c, 0}; }
inline InputItem FN(int f) { return {-1, 0, 0, f}; }

inline void script(std::initializer_list<InputItem> items) {
    getnext_script_for_test(items.begin(), int(items.size()));
}

// The picture at indicator light n's place (19..30): 1 on, 0 off, -1 neither.
inline int indicator_light(int n) {
    static const int at[12][2] = {{702, 48},  {702, 63},  {702, 78},  {702, 93},
                                  {702, 108}, {702, 123}, {726, 197}, {726, 171},
                                  {6, 44},    {726, 233}, {726, 145}, {6, 102}};
    int x = at[n - 19][0], y = at[n - 19][1];
    for (int res : {RES_LIGHT_ON, RES_LIGHT_OFF}) {
        const RgbImage &img = res_bitmap(res);
        bool same = true;
        for (int j = 0; j < 8 && same; j++)
            for (int i = 0; i < 8 && same; i++)
                same = disp_pixel(x + i, y + j) == (img.px[j * img.w + i] & 0xFFFFFF);
        if (same) return res == RES_LIGHT_ON;
    }
    return -1;
}
