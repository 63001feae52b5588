#include "ui/outmenu.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/path.h"
#include "tests/ui/setup_fixture.h"
#include "ui/menu_fn.h"

using namespace setup_test;

namespace {

class OutputMenu : public SetupPages {
  protected:
    void SetUp() override {
        SetupPages::SetUp();
        hs_ignore = 0;
    }
    void TearDown() override {
        hs_ignore = 0;
        SetupPages::TearDown();
    }
    // The menu row's label pixels that are the engraved grey (249).
    static int engraved_ink(int position) {
        int x = 70 + 91 * (position & 15), y = 53 + 72 * (position >> 4), n = 0;
        for (int j = y; j < y + 24; j++)
            for (int i = x; i < x + 235; i++) n += disp_pixel(i, j) == palette_rgb(249);
        return n;
    }
};

TEST_F(OutputMenu, HiddenLettersOpenHardwareHandshake) {
    TempDataFolder data;
    data.write("Storage Card/keep", "");
    const std::string marker = "Storage Card/hs.flg";
    void (*outer)(int) = [](int) {};
    menu_key_hook = outer;
    // A wrong letter beeps and starts again; lower case counts as upper case. Inside the
    // Hardware Handshake menu: its row, then OK; then the OUTPUT MENU's OK.
    run({CH('H'), CH('X'), CH('S'), CH('h'), CH('s'), CH('K'), CH('1'), FN(FN_OK), FN(FN_OK)},
        out_menu);
    EXPECT_EQ(win.beeps, 2);
    EXPECT_EQ(hs_ignore, 1);
    EXPECT_EQ(data.read(marker), "Welcome to Kludge City.\n");
    EXPECT_EQ(menu_key_hook, outer);
    EXPECT_STREQ(menu_title, "OUTPUT MENU");
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    // The second activation: "ON" again and the marker gone.
    out_hw_handshake(ME_ACTIVATE, 0);
    EXPECT_EQ(hs_ignore, 0);
    EXPECT_FALSE(data.exists(marker));
    said.clear();
    out_hw_handshake(ME_SPEAK, 0);
    EXPECT_EQ(said, (std::vector<std::string>{"ON"}));
    menu_key_hook = nullptr;
}

TEST_F(OutputMenu, NoStorageCardFolderIsNoError) {
    TempDataFolder data;
    out_hw_handshake(ME_ACTIVATE, 0);
    EXPECT_EQ(hs_ignore, 1);
    EXPECT_FALSE(data.exists("Storage Card"));
    out_hw_handshake(ME_ACTIVATE, 0);
    EXPECT_EQ(hs_ignore, 0);
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(OutputMenu, KeyboardLayoutOnlyWithUsb) {
    // Page 2 of the OUTPUT MENU; the script's end closes it.
    status.set(134, 4, 5, 0);
    globals_dirty = 0;
    run({FN(FN_MORE_ITEMS), CH('2'), FN(FN_DOWN), CH('2')}, out_menu);
    EXPECT_EQ(win.beeps, 2);
    EXPECT_EQ(globals.KbdLayout.value, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_GT(engraved_ink(0x10), 50);  // drawn as unavailable
    save_png("output-menu-layout-rs232.png");

    status.set(134, 4, 5, 1);
    run({FN(FN_MORE_ITEMS), CH('2'), CH('2'), FN(FN_DOWN), CH('2'), CH('2'), CH('2')}, out_menu);
    EXPECT_EQ(win.beeps, 2);
    EXPECT_EQ(globals.KbdLayout.value, 6);
    EXPECT_EQ(globals_dirty, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"hid(1)", "hid(2)", "hid(1)", "hid(0)", "hid(6)"}));
    EXPECT_EQ(engraved_ink(0x10), 0);
    EXPECT_TRUE(reports.reports().empty());  // the row is row 10 of its table
}

}  // namespace
