// The status screen and the SYSTEM MENUS grid on the real window: a key that runs the
// status function opens the report, TOOL BOX opens the grid, and Cancel leaves both.

#include <cstring>
#include <string>
#include <vector>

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
    using AppTest::face_top;
    using AppTest::run_and_close;
    using AppTest::start;
    using AppTest::wait_window;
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

// The status key's function, TOOL BOX, the "Maint" cell, "Erase All Vocabulary", the
// pattern clicked on the face, Yes: the stored message is gone, also after a restart. A
// wrong key in the pattern ends the gate and the message survives.
void erase_all(Toolbox &t, bool wrong_key) {
    constexpr int K1 = 0x30, K2 = 0x31;
    ASSERT_TRUE(t.run_and_close("/1.log")) << t.sb.read(t.sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(t.sb.app_data(), {KEY, K1, K2}), 1);
    keytab[KEY][KEYREC_SEMBLEX] = FN_TOOLBOX_STATUS;
    const uint8_t seq[] = {K1, K2};
    const char text[] = "Keep me safe";
    db_delete(COMM_AREA, seq, 2);
    ASSERT_EQ(db_store(COMM_AREA, seq, 2, reinterpret_cast<const uint8_t *>(text),
                       int(strlen(text)), nullptr, nullptr, 0),
              DB_OK);
    db_save_all(0, 0);
    db_free();

    Process p;
    ASSERT_TRUE(t.start(p, "/2.log"));
    unsigned long w = t.wait_window();
    ASSERT_NE(w, 0u) << t.sb.read(t.sb.root() + "/2.log");
    int top = t.face_top(w);
    e2e_sleep_ms(500);
    uint32_t idle_title = title_pixel(t.xc.capture(w), top);
    t.xc.click(w, key_x(KEY), top + key_y(KEY));
    ASSERT_TRUE(t.wait_title_change(w, top, idle_title)) << "the status screen did not open";
    t.xc.key(w, "8");
    e2e_sleep_ms(600);
    t.xc.click(w, 50 + 68 * 2 + 34, top + 120 + 34);  // "Maint": grid row 1, column 2
    e2e_sleep_ms(600);
    EXPECT_TRUE(t.xc.save_png(w, e2e_output_dir() + "/maint-menu.png"));
    t.xc.key(w, "3");  // Erase All Vocabulary
    e2e_sleep_ms(600);
    EXPECT_TRUE(t.xc.save_png(w, e2e_output_dir() + "/maint-gate.png"));
    std::vector<int> pattern = {4, 9, 98, 103, 98, 9, 4};
    if (wrong_key) pattern = {4, 9, 97};
    for (int k : pattern) {
        t.xc.click(w, key_x(k), top + key_y(k));
        e2e_sleep_ms(200);
    }
    e2e_sleep_ms(400);
    EXPECT_TRUE(t.xc.save_png(
        w, e2e_output_dir() + (wrong_key ? "/maint-wrong-key.png" : "/maint-erase-question.png")));
    if (!wrong_key) {
        t.xc.key(w, "Return");  // Yes
        e2e_sleep_ms(3000);
        EXPECT_TRUE(t.xc.save_png(w, e2e_output_dir() + "/maint-after-erase.png"));
    }
    t.xc.key(w, "Return");  // the maintenance menu's OK
    e2e_sleep_ms(500);
    t.xc.close(w);
    ASSERT_EQ(p.wait(15000), 0) << t.sb.read(t.sb.root() + "/2.log");

    path_set_data_folder(t.sb.app_data());
    db_init(1);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    EXPECT_EQ(db_find(COMM_AREA, seq, 2) != 0, wrong_key);
    db_free();
}

TEST_F(Toolbox, EraseAllThroughTheGridAndThePattern) {
    erase_all(*this, false);
}

TEST_F(Toolbox, WrongPatternKeyKeepsTheVocabulary) {
    erase_all(*this, true);
}

}  // namespace
