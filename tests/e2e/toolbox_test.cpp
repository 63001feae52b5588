// The status screen and the SYSTEM MENUS grid on the real window: a key that runs the
// status function opens the report, TOOL BOX opens the grid, and Cancel leaves both.

#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

constexpr int KEY = 0x12;  // row 1, column 2
constexpr int FN_TOOLBOX_STATUS = 76;

int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}

uint32_t title_pixel(const XImageRgb &img, int top) {
    return img.at(600, top + 30);
}

struct Toolbox : AppTest {
    bool wait_title_change(unsigned long w, int top, uint32_t from) {
        for (int i = 0; i < 100; i++) {
            e2e_sleep_ms(50);
            if (title_pixel(xc.capture(w), top) != from) return true;
        }
        return false;
    }
};

TEST_F(Toolbox, StatusScreenThenGridThenCancel) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {KEY}), 1);
    keytab[KEY][KEYREC_SEMBLEX] = FN_TOOLBOX_STATUS;
    db_save_all(0, 0);
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    int top = face_top(w);
    e2e_sleep_ms(500);
    uint32_t idle_title = title_pixel(xc.capture(w), top);

    xc.click(w, key_x(KEY), top + key_y(KEY));
    ASSERT_TRUE(wait_title_change(w, top, idle_title)) << "the status screen did not open";
    e2e_sleep_ms(300);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/toolbox-status.png"));
    xc.key(w, "8");  // TOOL BOX
    e2e_sleep_ms(600);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/toolbox-grid.png"));
    xc.key(w, "Escape");  // the grid's Cancel ends both screens
    e2e_sleep_ms(600);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/toolbox-closed.png"));
    EXPECT_EQ(title_pixel(xc.capture(w), top), idle_title);
    EXPECT_TRUE(p.running());

    xc.close(w);
    ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
}

}  // namespace
