// The Touchscreen Test on the real window: reached from the MAINTENANCE MENU through
// "Hardware Tests", a drag with the button held leaves dots inside the display and nothing
// outside it, and the Cancel row ends the test.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "ui/display.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

constexpr int KEY = 0x12;  // row 1, column 2
constexpr int FN_MAINTENANCE_MENU = 21;

int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}

bool in_display(int x, int y) {
    return x >= 50 && x <= 689 && y >= 22 && y <= 261;
}

struct HwTest : AppTest {
    // Pixels of the face's colour c inside the display.
    int count_in_display(const XImageRgb &img, int top, uint32_t c) {
        int n = 0;
        for (int y = 22; y <= 261; y++)
            for (int x = 50; x <= 689; x++) n += img.at(x, top + y) == c;
        return n;
    }
    // Waits until the display's pixel at (x, y) differs from from.
    bool wait_change(unsigned long w, int x, int y, uint32_t from) {
        for (int i = 0; i < 100; i++) {
            e2e_sleep_ms(50);
            if (xc.capture(w).at(x, y) != from) return true;
        }
        return false;
    }
};

TEST_F(HwTest, TouchscreenDragDrawsInsideTheDisplayOnlyAndCancelEnds) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {KEY}), 1);
    keytab[KEY][KEYREC_SEMBLEX] = FN_MAINTENANCE_MENU;
    db_save_all(0, 0);
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    int top = face_top(w);
    e2e_sleep_ms(500);
    // A point of the display's title line, which every menu repaints.
    uint32_t idle = xc.capture(w).at(600, top + 30);
    xc.click(w, key_x(KEY), top + key_y(KEY));
    ASSERT_TRUE(wait_change(w, 600, top + 30, idle)) << "the MAINTENANCE MENU did not open";
    // More Items, "Hardware Tests", "Touchscreen Test".
    for (const char *k : {"7", "1", "1"}) {
        xc.key(w, k);
        e2e_sleep_ms(300);
    }
    e2e_sleep_ms(300);
    XImageRgb before = xc.capture(w);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/hwtest-touchscreen-open.png"));
    const uint32_t dot = palette_rgb(29);
    int dots_before = count_in_display(before, top, dot);

    // Away from the two buttons (cells 0x13 and 0x14: x 327..509, y 117..191), across the
    // display, then past its left edge and past its bottom edge.
    std::vector<std::pair<int, int>> path;
    for (int x = 120; x <= 640; x += 40) path.push_back({x, top + 80});
    for (int y = 80; y <= 230; y += 30) path.push_back({640, top + y});
    for (int x = 640; x >= 80; x -= 40) path.push_back({x, top + 230});
    for (int x : {52, 30, 10}) path.push_back({x, top + 230});
    for (int y = 230; y <= 300; y += 10) path.push_back({200, top + y});
    xc.drag(w, path);
    e2e_sleep_ms(500);
    XImageRgb after = xc.capture(w);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/hwtest-touchscreen-drawn.png"));
    ASSERT_EQ(after.w, before.w);
    ASSERT_EQ(after.h, before.h);
    EXPECT_GT(count_in_display(after, top, dot) - dots_before, 25 * 10);
    // The dots reach the display's left and bottom edges.
    EXPECT_EQ(after.at(50, top + 230), dot);
    EXPECT_NE(after.at(49, top + 230), dot);
    EXPECT_EQ(after.at(200, top + 261), dot);
    int outside_changed = 0;
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
            if (!in_display(x, y) && after.at(x, top + y) != before.at(x, top + y))
                outside_changed++;
    EXPECT_EQ(outside_changed, 0);

    // The Cancel row (cell 0x14) ends the test: the Hardware Tests page comes back.
    xc.click(w, 54 + 91 * 4 + 44, top + 48 + 72 + 34);
    e2e_sleep_ms(700);
    XImageRgb ended = xc.capture(w);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/hwtest-touchscreen-ended.png"));
    EXPECT_LE(count_in_display(ended, top, dot), dots_before);

    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
}

}  // namespace
