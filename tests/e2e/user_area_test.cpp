// User areas on the real window: a key that runs the USER AREA MENU, Overlay Menu, the
// first default set, the confirmation pattern clicked on the face, Yes and OK load the set,
// whose key B1 then shows its word; the toolbox's USER AREA MENU key switches to area 3,
// where the program starts again, and area 1 keeps the set.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/path.h"
#include "runtime/buffer.h"
#include "runtime/globals.h"
#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

constexpr int KEY = 0x12;  // the fixture's key, row 1, column 2
constexpr int FN_USER_AREA_MENU = 15;
constexpr int KEY_B1 = 0x01;
constexpr int TOOLBOX_USER_AREA_KEY = 28;

int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}

// The title line's pixels.
std::vector<uint32_t> title(const XImageRgb &img, int top) {
    std::vector<uint32_t> px;
    for (int y = 24; y < 46; y++)
        for (int x = 52; x < 688; x++) px.push_back(img.at(x, top + y));
    return px;
}

struct UserArea : AppTest {
    bool wait_title_change(unsigned long w, int top, const std::vector<uint32_t> &from) {
        for (int i = 0; i < 100; i++) {
            e2e_sleep_ms(50);
            if (title(xc.capture(w), top) != from) return true;
        }
        return false;
    }
    void click_key(unsigned long w, int top, int k) { xc.click(w, key_x(k), top + key_y(k)); }
};

TEST_F(UserArea, LoadTheFirstSetThenSwitchToArea3) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {KEY}), 1);
    keytab[KEY][KEYREC_SEMBLEX] = FN_USER_AREA_MENU;
    db_save_all(0, 0);
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    int top = face_top(w);
    e2e_sleep_ms(500);
    std::vector<uint32_t> idle = title(xc.capture(w), top);

    click_key(w, top, KEY);
    ASSERT_TRUE(wait_title_change(w, top, idle)) << "the USER AREA MENU did not open";
    e2e_sleep_ms(300);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/user-area-menu.png"));
    std::vector<uint32_t> area_menu = title(xc.capture(w), top);
    xc.key(w, "5");  // Overlay Menu
    ASSERT_TRUE(wait_title_change(w, top, area_menu)) << "the OVERLAY MENU did not open";
    e2e_sleep_ms(300);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/user-area-overlay-menu.png"));
    xc.key(w, "1");  // the first default set
    e2e_sleep_ms(600);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/user-area-gate.png"));
    for (int k : {4, 9, 98, 103, 98, 9, 4}) {
        click_key(w, top, k);
        e2e_sleep_ms(200);
    }
    e2e_sleep_ms(400);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/user-area-erase-question.png"));
    xc.key(w, "Return");  // Yes
    e2e_sleep_ms(3000);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/user-area-after-load.png"));
    xc.key(w, "Return");  // the USER AREA MENU's OK
    e2e_sleep_ms(800);
    XImageRgb img = xc.capture(w);
    int ink_before = text_ink(img, top);

    // The set's settings keep the toolbox closed: B1 is the set's word "you".
    click_key(w, top, KEY_B1);
    for (int i = 0; i < 100; i++) {
        e2e_sleep_ms(50);
        img = xc.capture(w);
        if (text_ink(img, top) > ink_before + 100) break;
    }
    EXPECT_GT(text_ink(img, top), ink_before + 100) << "the set's word did not reach the text window";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/user-area-set-word.png"));

    // F9, the toolbox's USER AREA MENU key, Switch User Area, area 3.
    std::vector<uint32_t> before = title(img, top);
    xc.key(w, "F9");
    e2e_sleep_ms(600);
    click_key(w, top, TOOLBOX_USER_AREA_KEY);
    ASSERT_TRUE(wait_title_change(w, top, before)) << "the USER AREA MENU did not open";
    e2e_sleep_ms(300);
    std::vector<uint32_t> in_area_1 = title(xc.capture(w), top);
    xc.key(w, "1");  // Switch User Area
    e2e_sleep_ms(600);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/user-area-list.png"));
    xc.key(w, "3");
    e2e_sleep_ms(2500);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/user-area-switched.png"));
    std::vector<uint32_t> in_area_3 = title(xc.capture(w), top);
    EXPECT_NE(in_area_3, in_area_1) << "the title did not change with the area";
    xc.key(w, "Escape");
    e2e_sleep_ms(500);
    xc.close(w);
    ASSERT_EQ(p.wait(15000), 0) << sb.read(sb.root() + "/2.log");

    // The program starts in area 3.
    Process again;
    ASSERT_TRUE(start(again, "/3.log"));
    unsigned long w3 = xc.find_window("Kelvador ZAVO, User Area: 3 - Area 3", 10000);
    EXPECT_NE(w3, 0u) << sb.read(sb.root() + "/3.log");
    if (w3) {
        e2e_sleep_ms(500);
        EXPECT_TRUE(xc.save_png(w3, e2e_output_dir() + "/user-area-restart.png"));
        xc.close(w3);
    }
    ASSERT_EQ(again.wait(15000), 0) << sb.read(sb.root() + "/3.log");

    // Area 1 still holds the set.
    path_set_data_folder(sb.app_data());
    globals.Area.value = 1;
    db_init(1);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    EXPECT_STREQ(area_name, "Coralis 128 Single Hit");
    const uint8_t b1[] = {KEY_B1};
    uint8_t *msg = nullptr;
    int n = db_read(COMM_AREA, b1, 1, &msg, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(msg), size_t(n > 0 ? n : 0)), "you");
    if (msg) buf_free(&msg);
    db_free();
}

}  // namespace
