// The calculator on the real window: the toolbox's CALCULATOR key opens it, a sum typed on
// the PC keyboard shows in its display, and Enter (OK) leaves the result on the CLIPBOARD.

#include "ui/calculator.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/device_support.h"
#include "tests/e2e/app_fixture.h"
#include "ui/display.h"

namespace {

constexpr int KEY_CALCULATOR = 98;  // in the toolbox layout

int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}

struct Box {
    int left = 420, right = 685, top = 0, bottom = 0;
};
Box display_box() {
    int h = font_height(5), t = 46 + (72 - h) / 2;
    return Box{420, 685, t, t + h + 4};
}

// The pixels of the display box showing text, drawn here by the same code.
std::vector<uint32_t> expected_box(const char *text) {
    reset_device_screen_for_test();
    snprintf(calc_entry, sizeof calc_entry, "%14s", text);
    calc_draw_display();
    Box b = display_box();
    std::vector<uint32_t> px;
    for (int y = b.top; y <= b.bottom; y++)
        for (int x = b.left; x <= b.right; x++) px.push_back(disp_pixel(x, y));
    free_screen_objects();
    disp_reset_for_test();
    return px;
}

std::vector<uint32_t> window_box(const XImageRgb &img, int top) {
    Box b = display_box();
    std::vector<uint32_t> px;
    for (int y = b.top; y <= b.bottom; y++)
        for (int x = b.left; x <= b.right; x++) px.push_back(img.at(x, top + y));
    return px;
}

struct Calculator : AppTest {
    void press(unsigned long w, const std::string &keysym,
               const std::vector<std::string> &mods = {}) {
        xc.key(w, keysym, mods);
        e2e_sleep_ms(120);
    }
    // Waits until the display box shows want.
    bool box_shows(unsigned long w, int top, const std::vector<uint32_t> &want) {
        for (int i = 0; i < 60; i++) {
            if (window_box(xc.capture(w), top) == want) return true;
            e2e_sleep_ms(50);
        }
        return false;
    }
};

TEST_F(Calculator, SumTypedOnThePcKeyboardGoesToTheClipboard) {
    const std::vector<uint32_t> empty = expected_box(""), answer = expected_box("42");
    ASSERT_NE(empty, answer);

    Process p;
    ASSERT_TRUE(start(p, "/1.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/1.log");
    int top = face_top(w);
    e2e_sleep_ms(500);

    press(w, "F9");  // TOOLBOX ON/OFF
    e2e_sleep_ms(300);
    xc.click(w, key_x(KEY_CALCULATOR), top + key_y(KEY_CALCULATOR));
    ASSERT_TRUE(box_shows(w, top, empty)) << "the calculator did not open";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/calculator-open.png"));

    press(w, "1");
    press(w, "2");
    press(w, "plus", {"Shift_L"});  // the keymap has '+' shifted on the '=' key
    press(w, "3");
    press(w, "0");
    press(w, "equal");
    EXPECT_TRUE(box_shows(w, top, answer)) << "the display does not show 42";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/calculator-42.png"));

    press(w, "Return");  // OK
    std::string got;
    for (int i = 0; i < 40; i++) {
        if (xc.read_clipboard(&got, 1000) && got == "42") break;
        e2e_sleep_ms(100);
    }
    EXPECT_EQ(got, "42");
    e2e_sleep_ms(300);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/calculator-closed.png"));
    EXPECT_NE(window_box(xc.capture(w), top), answer) << "the calculator did not close";

    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/1.log");
}

}  // namespace
