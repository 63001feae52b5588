#include "ui/calculator.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clipboard.h"
#include "platform/msgbox.h"
#include "platform/png.h"
#include "platform/window.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "tests/device_support.h"
#include "tests/support.h"
#include "ui/menu.h"

namespace {

std::vector<std::string> said;
void on_say(const char *text) {
    std::string t = text;
    if (t.rfind("[__]", 0) == 0) t = t.substr(4);
    while (!t.empty() && t.front() == ' ') t.erase(0, 1);
    said.push_back(t);
}

std::string trimmed(const char *text) {
    std::string t = text;
    t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
    return t;
}

// Keys as typed on the keyboard: the calculator's characters stand for themselves; C is
// CLEAR DISPLAY, B DELETE-CHARACTER, M MORE-ITEMS, K OK, and '#' and '$' touch the cells of
// grid positions 20 and 36 of the shown set (rows 31 and 32 on set 2).
std::vector<InputItem> keys(const std::string &s) {
    std::vector<InputItem> items;
    for (char c : s) {
        switch (c) {
            case 'C':
                items.push_back(FN(58));
                break;
            case 'B':
                items.push_back(FN(FN_DELETE_CHAR));
                break;
            case 'M':
                items.push_back(FN(FN_MORE_ITEMS));
                break;
            case 'K':
                items.push_back(FN(FN_OK));
                break;
            case '#':
                items.push_back(CH(13));
                break;
            case '$':
                items.push_back(CH(14));
                break;
            default:
                items.push_back(CH(uint8_t(c)));
                break;
        }
    }
    return items;
}

class Calculator : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_device_screen_for_test();
        plat_set_msgbox(&box);
        plat_set_window(&win);
        plat_set_clipboard(&clip);
        menu_reset_for_test();
        getnext_reset_for_test();
        FlushKeys();
        said.clear();
        menu_set_say_hook_for_test(on_say);
        calc_set_say_hook_for_test(on_say);
    }
    void TearDown() override {
        calc_set_say_hook_for_test(nullptr);
        menu_reset_for_test();
        getnext_reset_for_test();
        FlushKeys();
        plat_set_clipboard(nullptr);
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        free_screen_objects();
        disp_reset_for_test();
    }
    // Runs the calculator on the keys; the display's text, leading blanks left out.
    static std::string run(const std::string &s) {
        std::vector<InputItem> items = keys(s);
        getnext_script_for_test(items.data(), int(items.size()));
        calc_open();
        return trimmed(calc_display_text());
    }
    static void save_png(const char *name) {
        ScreenDC dc;
        EXPECT_TRUE(png_write_rgb(test_output_dir() + "/" + name, SCREEN_W, SCREEN_H, dc.px()));
    }

    FakeMsgBox box;
    FakeWindow win;
    FakeClipboard clip;
    ReportCatcher reports;
};

TEST_F(Calculator, KeysGiveTheDisplay) {
    const char *err = "-- ERROR --";
    struct Case {
        const char *keys, *shown;
    } cases[] = {
        {"2+3=", "5"},
        {"2+3=4+1=", "5"},  // a digit after '=' starts a new calculation
        {"2+3+", "5"},
        {"2+3+4=", "9"},
        {"2+3=*4=", "20"},  // the result is the next first operand
        {"200+10%", "20"},
        {"200+10%=", "220"},
        {"50%", "0"},
        {"7-10=", "-3"},
        {"-5+2=", "-3"},
        {"6*-2=", "-12"},
        {"2+*3=", "6"},  // the second operator replaces the first
        {"2y10=", "1024"},
        {"1/0=", err},
        {"1/0=7", "7"},  // after an operation's error the next digit starts anew
        {"0y-1=", err},
        {"13!", err},
        {"2.5!", err},
        {"5!", "120"},
        {"1!", "1"},
        {"0!", err},
        {"13!7", err},  // after a function's error digits wait for CLEAR
        {"13!=7", err},
        {"13!C7", "7"},
        {"4q", "2"},
        {"-4q", err},
        {"4x", "0.25"},
        {"0x", err},
        {"0l", err},
        {"100o", "2"},
        {"0c", "1"},
        {"0t", "0"},
        {"p", "3.14159265"},
        {"2*p=", "6.28319"},
        {"5!3", "120"},  // a shown function result takes no digit
        {"1.5.5", "1.55"},
        {".5+1=", "1.5"},
        {"999999999999999", "999999999999999"},
        {"9999999999999999", "999999999999999"},
        {"123B", "12"},
        {"12C", ""},
        {"B", ""},
        // Results that are no number are errors of their kind.
        {"1000e", err},
        {"1000e7", err},
        {"-8y.5=", err},
        {"-8y.5=7", "7"},
        {"99999999999999y99=", err},
        // The empty cells of set 2: the number becomes the first operand, '=' gives 0.
        {"5M#3=", "0"},
        {"5M$3=", "0"},
        {"5M#M+2=", "7"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.keys), c.shown) << c.keys;
        EXPECT_EQ(getnext_script_left_for_test(), 0) << c.keys;
    }
    EXPECT_EQ(in_menu, 0);
    EXPECT_EQ(calc_keys_shown, 0);
    EXPECT_EQ(win.beeps, 0);
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(Calculator, DecimalCommaBothWays) {
    status.set_language(1);
    EXPECT_EQ(run("1/4="), "0,25");
    EXPECT_EQ(run("1/4=*2="), "0,5");
    EXPECT_EQ(run("1/4=x"), "4");
    // The point key still types a point, and the number reads the same.
    EXPECT_EQ(run("1.5*2="), "3");
    status.set_bit(9, 6, true);
    said.clear();
    run("1.5");
    // SPEAK DISPLAY speaks the entry with the comma.
    std::vector<InputItem> items = keys("1.5");
    items.push_back(FN(FN_SPEAK_DISPLAY));
    getnext_script_for_test(items.data(), int(items.size()));
    said.clear();
    calc_open();
    EXPECT_EQ(said.back(), "1,5");
    status.set_language(2);
    EXPECT_EQ(run("1/8="), "0,125");
    status.set_language(0);
    EXPECT_EQ(run("1/8="), "0.125");
}

TEST_F(Calculator, SpeaksKeysAndResultsUnlessOpenedAfterCtrl) {
    status.set_bit(9, 6, true);
    run("12+3.=");
    EXPECT_EQ(said,
              (std::vector<std::string>{"1", "2", "plus", "3", "decimal point ", "equals", "15"}));
    said.clear();
    run("-2y2!=");
    EXPECT_EQ(said, (std::vector<std::string>{"minus ", "2", "raised to", "2", "factorial", "2",
                                              "equals", "4"}));
    said.clear();
    run("1/0=");
    EXPECT_EQ(said.back(), "ERROR");
    said.clear();
    run("Mqlsp");
    EXPECT_EQ(said, (std::vector<std::string>{"More\nItems", "square root", "natural logarithm",
                                              "sine", "pi"}));

    said.clear();
    menu_alt_once = 1;
    run("2+3=");
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(menu_alt_once, 0);
    EXPECT_EQ(trimmed(calc_display_text()), "5");
}

TEST_F(Calculator, OkPutsTheLastResultOnTheClipboardAndCloses) {
    // The item after OK is never read: the calculator has closed.
    std::vector<InputItem> items = keys("2*3=K7");
    getnext_script_for_test(items.data(), int(items.size()));
    calc_open();
    EXPECT_EQ(getnext_script_left_for_test(), 1);
    EXPECT_EQ(clip.sets, (std::vector<std::string>{"6"}));
    EXPECT_EQ(in_menu, 0);

    getnext_reset_for_test();
    run("2*3K");
    EXPECT_EQ(clip.sets, (std::vector<std::string>{"6", ""}));
    getnext_reset_for_test();
    run("1/4=5K");
    EXPECT_EQ(clip.sets.back(), "0.25");  // the last '=' result, not the entry

    // A clipboard that fails shows its error in an OK box (the host's here: no text window
    // is open); the calculator still closes.
    clip.fail_set = "no clipboard here";
    getnext_reset_for_test();
    std::vector<InputItem> failing = keys("2=K7");
    getnext_script_for_test(failing.data(), int(failing.size()));
    calc_open();
    EXPECT_EQ(getnext_script_left_for_test(), 1);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "no clipboard here");
}

TEST_F(Calculator, LeavingPutsTheScreenBack) {
    // An outer menu comes back with its title; the calculator's state is gone at the next
    // opening.
    static const DevMenuRow outer[] = {{menu_item_close, P_OK, 0x22, 8, MS_PAGE_END}};
    menutab = outer;
    menu_rows = 1;
    in_menu = 1;
    menu_set_title("OUTER");
    EXPECT_EQ(run("12+"), "12");
    EXPECT_EQ(menutab, outer);
    EXPECT_EQ(in_menu, 1);
    EXPECT_STREQ(menu_title, "OUTER");
    in_menu = 0;
    EXPECT_EQ(run("="), "");
}

// The display box: x 420..685 from t = 46 + (72 - h) / 2, white with a black border, the
// number right-aligned in font 5; the key labels in font 5 too.
TEST_F(Calculator, DisplayBoxAndLabels) {
    run("42");
    int h = font_height(5), t = 46 + (72 - h) / 2;
    ASSERT_EQ(h, 31);
    const uint32_t white = palette_rgb(255), black = palette_rgb(0);
    for (int x : {420, 500, 685}) {
        EXPECT_EQ(disp_pixel(x, t), black) << x;
        EXPECT_EQ(disp_pixel(x, t + h + 4), black) << x;
    }
    EXPECT_EQ(disp_pixel(420, t + 10), black);
    EXPECT_EQ(disp_pixel(685, t + 10), black);
    EXPECT_EQ(disp_pixel(421, t + 1), white);
    EXPECT_NE(disp_pixel(419, t + 10), black);
    EXPECT_NE(disp_pixel(686, t + 10), black);
    int left = 0, right = 0;
    for (int y = t + 2; y < t + h + 4; y++)
        for (int x = 421; x < 685; x++)
            if (disp_pixel(x, y) != white) (x < 600 ? left : right)++;
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 60);
    // A label drawn in font 5 is taller than font 4's 23 pixels: "7" at position 0.
    int top = 999, bottom = -1;
    for (int y = 48; y < 48 + 68; y++)
        for (int x = 60; x < 130; x++)
            if (disp_pixel(x, y) == black) top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_GT(bottom - top, 17);
    save_png("calculator-42.png");
    run("M");
    save_png("calculator-set2.png");
}

}  // namespace
