// The setup pages and the debugging menu on the real window: a key that runs FEEDBACK MENU
// opens the page, "Speaker Volume" steps and OK keeps it, Cancel puts it back, and the
// value reaches the settings file; the random-keys test runs unattended until the window is
// closed.

#include <string>

#include <gtest/gtest.h>

#include "platform/path.h"
#include "runtime/settings.h"
#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

constexpr int KEY = 0x12;  // row 1, column 2
constexpr int FN_FEEDBACK_MENU = 11;

int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}

// The title line's background of the device display (a menu paints it).
uint32_t title_pixel(const XImageRgb &img, int top) {
    return img.at(600, top + 30);
}

struct SetupMenu : AppTest {
    // Waits until the title line differs from before (a menu opened or closed).
    bool wait_title_change(unsigned long w, int top, uint32_t from) {
        for (int i = 0; i < 100; i++) {
            e2e_sleep_ms(50);
            if (title_pixel(xc.capture(w), top) != from) return true;
        }
        return false;
    }
};

TEST_F(SetupMenu, FeedbackSpeakerVolumeStepsKeepsOnOkAndReturnsOnCancel) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {KEY}), 1);
    keytab[KEY][KEYREC_SEMBLEX] = FN_FEEDBACK_MENU;
    status.b[7] = 10;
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
    ASSERT_TRUE(wait_title_change(w, top, idle_title)) << "the FEEDBACK MENU did not open";
    uint32_t menu_title = title_pixel(xc.capture(w), top);
    xc.key(w, "1");
    xc.key(w, "1");
    e2e_sleep_ms(500);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/setup-feedback-speaker-12.png"));
    xc.key(w, "Return");  // OK
    ASSERT_TRUE(wait_title_change(w, top, menu_title)) << "OK did not close the menu";

    xc.click(w, key_x(KEY), top + key_y(KEY));
    ASSERT_TRUE(wait_title_change(w, top, idle_title)) << "the menu did not open again";
    xc.key(w, "1");
    e2e_sleep_ms(300);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/setup-feedback-speaker-13.png"));
    xc.key(w, "Escape");  // Cancel
    ASSERT_TRUE(wait_title_change(w, top, menu_title)) << "Cancel did not close the menu";

    xc.close(w);
    ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
    path_set_data_folder(sb.app_data());
    std::string settings = sb.read(path_host("VOC\\STATUS.1"));
    ASSERT_GE(settings.size(), size_t(SETTINGS_SIZE));
    EXPECT_EQ(uint8_t(settings[0]), SETTINGS_MAGIC);
    EXPECT_EQ(uint8_t(settings[7]), 12);
}

TEST_F(SetupMenu, RandomKeysTestRunsUntilTheWindowCloses) {
    Process p;
    ASSERT_TRUE(start(p, "/1.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/1.log");
    int top = face_top(w);
    e2e_sleep_ms(500);
    uint32_t idle_title = title_pixel(xc.capture(w), top);
    xc.key(w, "F6");
    ASSERT_TRUE(wait_title_change(w, top, idle_title)) << "F6 opened no menu";
    // Seed 7 and limit 300, each ended by Enter; then the test's own row.
    for (const char *k : {"2", "7", "Return", "3", "3", "0", "0", "Return"}) {
        xc.key(w, k);
        e2e_sleep_ms(150);
    }
    e2e_sleep_ms(300);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/debug-menu.png"));
    xc.key(w, "1");
    for (int i = 0; i < 30; i++) {
        e2e_sleep_ms(1000);
        ASSERT_TRUE(p.running()) << "ended during the test after " << i << " s\n"
                                 << sb.read(sb.root() + "/1.log");
    }
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/random-keys-30s.png"));
    xc.close(w);
    EXPECT_EQ(p.wait(15000), 0) << sb.read(sb.root() + "/1.log");
}

}  // namespace
