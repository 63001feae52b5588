#include "host/face.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "host/quorvel.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "tests/support.h"
#include "ui/display.h"
#include "ui/resources.h"
#include "vocabulary/dbase.h"

namespace {

struct PoweredOff {
    int save, show_wait;
};
void poweroff_hook(int save, int show_wait) {
    throw PoweredOff{save, show_wait};
}

class Face : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir.path() + "/cfg").c_str(), 1);
        ASSERT_TRUE(registry().load(dir.path() + "/cfg/registry.reg"));
        plat_set_window(&win);
        plat_set_main_thread(plat_thread_id());
        timer_reset_all_for_test();
        disp_reset_for_test();
        memset(status.b, 0, sizeof status.b);
        status.b[0] = SETTINGS_MAGIC;
        status.set(9, 0, 2, 1);  // 128 keys
        memset(icon_predict_mask, 0, sizeof icon_predict_mask);
        face_reset_for_test();
        olay_editing = 0;
        init_screen();
        main_set_poweroff_hook_for_test(poweroff_hook);
    }
    void TearDown() override {
        main_set_poweroff_hook_for_test(nullptr);
        olay_editing = 0;
        face_reset_for_test();
        free_screen_objects();
        disp_reset_for_test();
        plat_set_window(nullptr);
        registry().clear();
    }

    static int light_x(int loc) { return 46 * ((loc - 1) % 16) + 7; }
    static int light_y(int loc) { return 39 * ((loc - 1) / 16) + 281; }

    // True when the 8 x 8 light place of loc shows picture res.
    static bool shows(int loc, int res) {
        const RgbImage &img = res_bitmap(res);
        for (int j = 0; j < 8; j++)
            for (int i = 0; i < 8; i++)
                if (disp_pixel(light_x(loc) + i, light_y(loc) + j) !=
                    (img.px[j * img.w + i] & 0xFFFFFF))
                    return false;
        return true;
    }
    static std::string place(int loc) {
        std::string s;
        for (int j = 0; j < 8; j++)
            for (int i = 0; i < 8; i++) {
                uint32_t p = disp_pixel(light_x(loc) + i, light_y(loc) + j);
                s.append(reinterpret_cast<const char *>(&p), sizeof p);
            }
        return s;
    }
    static void paint_keyboard(uint32_t rgb) {
        ScreenDC dc;
        for (int y = 263; y < SCREEN_H; y++)
            for (int x = 2; x < SCREEN_W; x++) dc.px()[y * SCREEN_W + x] = rgb;
    }

    TempDataFolder dir;
    FakeWindow win;
};

TEST_F(Face, GridHitTable) {
    struct Case {
        int x, y, size, toolbox, want;
    } cases[] = {
        {740, 570, 1, 0, 127},  // beyond the last column and row
        {1, 400, 1, 0, -1},     // left of the grid
        {2, 400, 1, 0, -1},
        {300, 263, 1, 0, -1},  // above the grid
        {3, 264, 1, 0, 0},     // first pixel of key 0
        {48, 302, 1, 0, 0},    // last pixel of key 0
        {49, 302, 1, 0, 1},
        {48, 303, 1, 0, 16},
        {692, 536, 1, 0, 6 * 16 + 14},
        {693, 537, 1, 0, 127},
        {30, 300, 2, 0, 0},  // 64 keys: an odd column counts as the even one before it
        {60, 300, 2, 0, 0},
        {150, 340, 2, 0, 16 + 2},
        {60, 320, 3, 0, 0},  // 32 keys: odd rows and columns too
        {740, 570, 3, 0, 6 * 16 + 14},
        {740, 570, 3, 1, 127},  // no grouping while the toolbox is open
        {60, 300, 2, 1, 1},
    };
    for (const Case &c : cases) {
        status.set(9, 0, 2, unsigned(c.size));
        status.set_bit(10, 3, c.toolbox);
        EXPECT_EQ(face_point_to_location(c.x, c.y), c.want)
            << c.x << "," << c.y << " size " << c.size << " tb " << c.toolbox;
    }
}

TEST_F(Face, LeftStripAndPowerButton) {
    struct Case {
        int x, y, want;
    } cases[] = {
        {25, 10, -1},   {25, 16, -1},   {25, 77, 208},  {25, 100, 208},
        {25, 136, 208}, {25, 137, 209}, {25, 196, 209}, {25, 197, 210},
        {25, 262, 210}, {51, 100, -1},  {25, 263, -1},
    };
    for (const Case &c : cases) EXPECT_EQ(face_left_buttons_hit(c.x, c.y), c.want) << c.y;

    for (int y : {17, 50, 76}) {
        try {
            face_left_buttons_hit(25, y);
            ADD_FAILURE() << "no power-off at y " << y;
        } catch (const PoweredOff &p) {
            EXPECT_EQ(p.save, 1);
            EXPECT_EQ(p.show_wait, 0);
        }
    }
}

TEST_F(Face, PressAndReleaseOnTheGrid) {
    face_mouse_button(100, 300, 1);
    EXPECT_EQ(bMouseKeyHeld, 1);
    EXPECT_EQ(nMouseRelease, 2 | 0x8000);
    face_mouse_button(200, 300, 1);  // a second press forgets the release
    EXPECT_EQ(nMouseRelease, -1);
    face_mouse_button(100, 300, 0);
    EXPECT_EQ(bMouseKeyHeld, 0);

    face_mouse_button(100, 300, 1);
    face_mouse_button(100, 300, 0);
    EXPECT_EQ(bMouseKeyHeld, 0);
    EXPECT_EQ(nMouseRelease, -1);

    face_mouse_button(1, 400, 1);  // no key: nothing to release
    EXPECT_EQ(nMouseRelease, -1);
    face_mouse_button(1, 400, 0);

    face_mouse_button(25, 100, 1);  // the strip presses at once and holds nothing
    EXPECT_EQ(bMouseKeyHeld, 0);
    EXPECT_EQ(win.beeps, 0);
}

TEST_F(Face, ActivationBeeps) {
    pref_activation_beeps(0);  // on
    ASSERT_EQ(pref_activation_beeps_on(), 1);
    face_mouse_button(25, 100, 1);
    EXPECT_EQ(win.beeps_default, 1);
    face_mouse_button(100, 300, 1);  // the grid beeps only with settings byte 28 bit 1
    face_mouse_button(100, 300, 0);
    EXPECT_EQ(win.beeps_default, 1);
    status.set_bit(28, 1, true);
    face_mouse_button(100, 300, 1);
    face_mouse_button(100, 300, 0);
    EXPECT_EQ(win.beeps_default, 2);
}

TEST_F(Face, ActivateOnReleaseHovers) {
    status.set_bit(41, 6, true);
    face_mouse_button(100, 300, 1);
    EXPECT_EQ(nHoverLocation, 2);
    EXPECT_EQ(win.beeps, 1);
    face_mouse_button(110, 300, 1);  // same key: no new beep
    EXPECT_EQ(win.beeps, 1);
    face_mouse_button(1, 400, 1);  // off the keys: forgotten without a beep
    EXPECT_EQ(nHoverLocation, -1);
    EXPECT_EQ(win.beeps, 1);
    face_mouse_button(150, 300, 1);
    EXPECT_EQ(nHoverLocation, 3);
    face_mouse_button(150, 300, 0);
    EXPECT_EQ(nHoverLocation, -1);
    face_mouse_button(25, 100, 0);  // the strip beeps on release too
    EXPECT_EQ(win.beeps, 3);
}

TEST_F(Face, KeyLightPictures) {
    face_set_led(5, 1, 1);
    EXPECT_TRUE(shows(5, RES_KEY_LIGHT_AMBER));
    EXPECT_EQ(led_lit_key, 5);
    face_set_led(5, 0, 1);
    EXPECT_EQ(led_lit_key, -1);

    status.set_bit(10, 3, true);  // toolbox open: grey rims at the toolbox places
    face_set_led(17, 1, 3);
    EXPECT_TRUE(shows(17, RES_KEY_LIGHT_ORANGE_GREY));
    face_set_led(16, 1, 3);
    EXPECT_TRUE(shows(16, RES_KEY_LIGHT_ORANGE));
    face_set_led(125, 1, 1);
    EXPECT_TRUE(shows(125, RES_KEY_LIGHT_ORANGE_GREY));
    status.set_bit(10, 3, false);

    // Prediction lights only in icon-sequence entry with icon prediction on.
    std::string before = place(40);
    face_set_led(40, 1, 2);
    EXPECT_EQ(place(40), before);
    status.set(10, 1, 2, 2);
    status.set(31, 1, 2, 1);
    face_set_led(40, 1, 2);
    EXPECT_TRUE(shows(40, RES_KEY_LIGHT_RED));

    // A pressed key going dark keeps its prediction light.
    icon_predict_mask[(41 - 1) % 16] |= uint8_t(1 << ((41 - 1) / 16));
    face_set_led(41, 1, 1);
    EXPECT_TRUE(shows(41, RES_KEY_LIGHT_AMBER));
    face_set_led(41, 0, 1);
    EXPECT_TRUE(shows(41, RES_KEY_LIGHT_RED));
}

TEST_F(Face, LightOffShowsTheFaceAgain) {
    std::string face = place(1), face128 = place(128);
    face_set_led(1, 1, 3);
    face_set_led(128, 1, 1);
    EXPECT_NE(place(1), face);
    face_set_led(1, 0, 3);
    face_set_led(128, 0, 1);
    EXPECT_EQ(place(1), face);
    EXPECT_EQ(place(128), face128);

    // A new overlay refreshes the memory: the light then goes back to the new picture.
    paint_keyboard(0x123456);
    led_memory_init();
    std::string overlay = place(70);
    face_set_led(70, 1, 3);
    EXPECT_NE(place(70), overlay);
    face_set_led(70, 0, 2);
    EXPECT_EQ(place(70), overlay);
    EXPECT_EQ(disp_pixel(light_x(70), light_y(70)), 0x123456u);
}

TEST_F(Face, NothingWhileTheOverlayEditorRuns) {
    olay_editing = 1;
    std::string before = place(9);
    face_set_led(9, 1, 1);
    EXPECT_EQ(place(9), before);
    EXPECT_EQ(led_lit_key, -1);
    face_set_led(0, 1, 3);  // outside 1..128: nothing, no crash
    face_set_led(129, 1, 3);
}

}  // namespace
