// The WORD PREDICTION MENU, dictionary word editing and the dictionary review, driven by
// scripted input over a small English dictionary.

#include "language/wpmenu.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/review.h"
#include "language/wp_list.h"
#include "language/wp_review.h"
#include "platform/msgbox.h"
#include "platform/png.h"
#include "platform/window.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "tests/device_support.h"
#include "tests/language/wp_fixture.h"
#include "ui/Editor.h"
#include "ui/menu.h"

namespace {

std::vector<std::string> said;
void on_say(const char *text) {
    std::string t = text;
    if (t.rfind("[__]", 0) == 0) t = t.substr(4);
    said.push_back(t);
}

// Typed text as input items: each character, then OK.
void typed(std::vector<InputItem> &items, const std::string &text) {
    for (char c : text) items.push_back(CH(uint8_t(c)));
    items.push_back(FN(FN_OK));
}

struct WpMenuTest : WpStoreFixture {
    void SetUp() override {
        WpStoreFixture::SetUp();
        reset_device_screen_for_test();
        status.set_language(LA_ENGLISH);
        plat_set_msgbox(&box);
        plat_set_window(&win);
        menu_reset_for_test();
        getnext_reset_for_test();
        FlushKeys();
        said.clear();
        menu_set_say_hook_for_test(on_say);
        ws = new Editor(EDIT_WORKSPACE, 8150, nullptr);
        workspace = crntedit = ws;
    }
    void TearDown() override {
        workspace = crntedit = nullptr;
        delete ws;
        menu_reset_for_test();
        getnext_reset_for_test();
        FlushKeys();
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        free_screen_objects();
        disp_reset_for_test();
        WpStoreFixture::TearDown();
    }
    static void run(const std::vector<InputItem> &items, void (*fn)()) {
        getnext_script_for_test(items.data(), int(items.size()));
        fn();
    }
    static void save_png(const char *name) {
        ScreenDC dc;
        EXPECT_TRUE(png_write_rgb(test_output_dir() + "/" + name, SCREEN_W, SCREEN_H, dc.px()));
    }
    FakeMsgBox box;
    FakeWindow win;
    Editor *ws = nullptr;
};

TEST_F(WpMenuTest, Probe) {
    ASSERT_GT(add("visit", 5, 40, 0), 0);
    std::vector<InputItem> items = {FN(FN_MORE_ITEMS), CH('1'), CH('1')};
    typed(items, "zorbit");
    typed(items, "visit");
    items.push_back(CH('8'));  // Yes
    run(items, wpmenu_open);
    int n = wp_find_word("zorbit");
    ASSERT_GT(n, 0);
    status.set_bit(137, 0, true);
    EXPECT_GT(wp_predict("zor"), 0);
    EXPECT_EQ(msgbox_text, std::string());
}

}  // namespace
