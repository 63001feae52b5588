#pragma once
// The fixture the end-to-end tests of the program share: a display, a sandbox, an X client,
// and the program started in its data folder.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/harness.h"

inline void e2e_sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Dark pixels (channels summing under 3 x 128) of the face's rectangle x0..x1-1 by y0..y1-1
// in img, whose face starts at row top.
inline int dark_pixels(const XImageRgb &img, int top, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            uint32_t c = img.at(x, top + y);
            n += ((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) < 3 * 128;
        }
    return n;
}
// Dark pixels of the text window's first lines (the scroll bar left out).
inline int text_ink(const XImageRgb &img, int top) { return dark_pixels(img, top, 52, 24, 660, 120); }

struct AppTest : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(x.start());
        ASSERT_TRUE(xc.open(x.display()));
    }
    bool start(Process &p, const std::string &log) {
        return p.start({KV_APP_BINARY}, sb.env(x.display()), sb.app_data(), sb.root() + log);
    }
    // The window once start-up is through: its title names the user area then.
    unsigned long wait_window() { return xc.find_window("Kelvador ZAVO, User Area", 10000); }
    // Starts the program, waits for its window and closes it: the first start writes the
    // factory vocabulary into the data folder.
    bool run_and_close(const std::string &log) {
        Process p;
        if (!start(p, log)) return false;
        unsigned long w = wait_window();
        if (!w) return false;
        xc.close(w);
        return p.wait(10000) == 0;
    }
    // Where the face starts in the window (the menu bar lies above it).
    int face_top(unsigned long w) {
        int wx, wy, ww, wh;
        if (!xc.geometry(w, &wx, &wy, &ww, &wh)) return 0;
        return wh - 578;
    }
    // Waits until the window stops changing (two captures step_ms apart alike, 40 tries at
    // most) and returns the last capture.
    XImageRgb settled(unsigned long w, int step_ms = 100) {
        XImageRgb last = xc.capture(w);
        for (int i = 0; i < 40; i++) {
            e2e_sleep_ms(step_ms);
            XImageRgb now = xc.capture(w);
            if (now.w && last.w && now.px == last.px) return now;
            last = now;
        }
        return last;
    }
    void settle(unsigned long w) { settled(w); }
    Xvfb x;
    Sandbox sb;
    XClient xc;
};
