/*
 * Runs the mouse functions 155, 156 and 158 and compares what comes out, either command texts or
 * injected events. The host type picks the way: the IBM and MAC types write texts, which the
 * wrapped review_file_append() collects through g_sent, while HOST_INTERNAL uses the fake
 * injector. MouseEmulation installs the fakes, run() performs one function and counts its beeps,
 * and shown() and joined() make one string of the results. MousePickers adds scripted keys for the
 * pickers and for the calibration menu, which stores the screen size that the positions are worked
 * out from. Texts and events pile up until clear(), so a test that compares step by step has to
 * call it in between.
 */
#include "access/mouse.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/hid.h"
#include "platform/inject.h"
#include "platform/window.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/prompts.h"
#include "tests/device_support.h"
#include "tests/support.h"
#include "ui/menu.h"

namespace {
// Null outside a MouseEmulation test; the wrapper then passes the text on to the real function.
std::vector<std::string> *g_sent = nullptr;
}  // namespace

// The command texts mouse emulation writes to the output file (see CMakeLists.txt).
extern "C" int __real__Z18review_file_appendPKc(const char *text);
// The linker's wrap option sends calls of review_file_append() here and gives the original the
// __real_ name. Both need C linkage, because the names already hold the mangled form.
extern "C" int __wrap__Z18review_file_appendPKc(const char *text) {
    if (!g_sent) return __real__Z18review_file_appendPKc(text);
    g_sent->emplace_back(text);
    return 1;
}

namespace {

// The command texts with ESC written as '^'.
std::string shown(const std::vector<std::string> &texts) {
    std::string s;
    for (const std::string &t : texts) {
        // The separator stands between calls, not commands: three commands in one text show as
        // "^down.^down.^down.", three texts with " | " between them.
        if (!s.empty()) s += " | ";
        for (char c : t) s += c == 27 ? '^' : c;
    }
    return s;
}
std::string joined(const std::vector<std::string> &events) {
    std::string s;
    for (const std::string &e : events) s += (s.empty() ? "" : ", ") + e;
    return s;
}

struct MouseEmulation : ::testing::Test {
    void SetUp() override {
        reset_device_screen_for_test();
        win.created = true;
        plat_set_window(&win);
        plat_set_injector(&inj);
        getnext_reset_for_test();
        kbdemu_reset();
        g_sent = &sent;
    }
    void TearDown() override {
        // Cleared first because sent dies with the fixture. The injector and the window are
        // members too, so their pointers are dropped as well, after kbdemu_reset() has run.
        g_sent = nullptr;
        kbdemu_reset();
        plat_set_injector(nullptr);
        plat_set_window(nullptr);
        timer_reset_all_for_test();
    }
    static void host(int type) { status.set(134, 2, 3, unsigned(type)); }
    // Runs a device function; the beeps it gave.
    int run(int code, int p1) {
        int before = win.beeps;
        fn_code = code, fn_p1 = uint8_t(p1), fn_p2 = 0;
        do_function(0);
        return win.beeps - before;
    }
    std::string out() { return shown(sent); }
    void clear() { sent.clear(), inj.events.clear(); }
    std::vector<std::string> sent;
    FakeInjector inj;
    FakeWindow win;
    ReportCatcher reports;
};

TEST_F(MouseEmulation, EveryMovementRowGivesItsVectorForEachHostType) {
    // IBM and INTERNAL, OLDER MAC, NEWER MAC.
    const int v[24][6] = {
        {0, -81, 0, -90, 0, -270},        {31, -74, 34, -83, 104, -249},
        {57, -57, 64, -64, 190, -190},    {74, -31, 83, -34, 249, -104},
        {81, 0, 90, 0, 270, 0},           {74, 31, 83, 34, 249, 104},
        {57, 57, 64, 64, 190, 190},       {31, 74, 34, 83, 104, 249},
        {0, 81, 0, 90, 0, 270},           {-31, 74, -34, 83, -104, 249},
        {-57, 57, -64, 64, -190, 190},    {-74, 31, -83, 34, -249, 104},
        {-81, 0, -90, 0, -270, 0},        {-74, -31, -83, -34, -249, -104},
        {-57, -57, -64, -64, -190, -190}, {-31, -74, -34, -83, -104, -249},
        {0, -11, 0, -12, 0, -36},         {8, -8, 8, -8, 26, -26},
        {11, 0, 12, 0, 36, 0},            {8, 8, 8, 8, 26, 26},
        {0, 11, 0, 12, 0, 36},            {-8, 8, -8, 8, -26, 26},
        {-11, 0, -12, 0, -36, 0},         {-8, -8, -8, -8, -26, -26},
    };
    // Turns a host type into a pair of columns in v, with INTERNAL sharing the pair of IBM: for n
    // = 6 it gives v[5][0] and v[5][1], the (74, 31) seen in the last move below. NEWER MAC is not
    // simply three times OLDER MAC (90 becomes 270, but 64 becomes 190), so each type needs its
    // own numbers.
    const int col[4] = {0, 1, 2, 0};
    for (int type = HOST_IBM; type <= HOST_INTERNAL; type++) {
        host(type);
        for (int n = 1; n <= 24; n++) {
            // 99 is in no row, so an output that is left unwritten shows up as a failure.
            int dx = 99, dy = 99;
            EXPECT_EQ(mouse_action(n, &dx, &dy), 1);
            EXPECT_EQ(dx, v[n - 1][2 * col[type]]) << "row " << n << " type " << type;
            EXPECT_EQ(dy, v[n - 1][2 * col[type] + 1]) << "row " << n << " type " << type;
        }
    }
    // Answering the vector moves nothing; MOUSE MOVE then does.
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(inj.events.empty());
    host(HOST_NEWER_MAC);
    EXPECT_EQ(run(155, 1), 0);
    EXPECT_EQ(out(), "^,move,+0,-270.");
    host(HOST_INTERNAL);
    EXPECT_EQ(run(155, 6), 0);
    EXPECT_EQ(joined(inj.events), "move +74,+31");
}

TEST_F(MouseEmulation, NamesAndLabelsFollowTheTables) {
    const char *names[48] = {
        "LRGUP",   "LRGU&R1", "LRGU&R2", "LRGU&R3",  "LRGRIGHT", "LRGD&R1",  "LRGD&R3",
        "LRGD&R2", "LRGDOWN", "LRGD&L3", "LRGD&L2",  "LRGD&L1",  "LRGLEFT",  "LRGU&L3",
        "LRGU&L1", "LRGU&L2", "SMUP",    "SMU&R",    "SMRIGHT",  "SMD&R",    "SMDOWN",
        "SMD&L",   "SMLEFT",  "SMU&L",   "ULEFT",    "UCENTER",  "URIGHT",   "MLEFT",
        "CENTER",  "MRIGHT",  "LLEFT",   "LCENTER",  "LRIGHT",   "DOWN1",    "DOWN3",
        "LEFT1",   "RIGHT1",  "UP1",     "COMPMENU", "COMPMENU", "COMPMENU", "COMPMENU",
        "COMPMENU", "COMPMENU", "COMPMENU", "COMPMENU", "NUDGEL", "NUDGER"};
    // Setting n of function 156 is row 23 + n here: 1 is ULEFT at row 24, 15 the first COMPMENU at
    // row 38 and 23 is NUDGEL at row 46. The eight menu rows share one name, so their labels have
    // to tell them apart.
    for (int i = 0; i < 48; i++) EXPECT_STREQ(mouse_func_tab[i].name, names[i]) << i;
    EXPECT_STREQ(prompt_text(mouse_func_tab[6].label), "LG Dn Rt");
    EXPECT_STREQ(prompt_text(mouse_func_tab[28].label), "Center");
    EXPECT_STREQ(prompt_text(mouse_func_tab[45].label), "MENU 8");
    EXPECT_STREQ(prompt_text(mouse_func_tab[46].label), "Nudge Lft");
    EXPECT_STREQ(prompt_text(mouse_button_tab[3].label), "L Dbl-Click");
    // Here the name is a prompt and goes through prompt_text(), unlike the plain string in
    // mouse_func_tab.
    EXPECT_STREQ(prompt_text(mouse_button_tab[7].name), "MBRDCK");
}

TEST_F(MouseEmulation, ScreenPositionsComeFromTheCalibratedSize) {
    host(HOST_IBM);
    status.set_u16(179, 800), status.set_u16(181, 600);
    // These fit x at 1/40, 1/2 and 96.5% of the width and y at 1/10, 1/2 and 97% of the height:
    // 800 x 0.965 = 772 and 600 x 0.97 = 582. Fractions are cut, so a height of 342 gives 331.74
    // and then 331.
    const char *ibm[9] = {"+20,+60",  "+400,+60",  "+772,+60",  "+20,+300", "+400,+300",
                          "+772,+300", "+20,+582", "+400,+582", "+772,+582"};
    for (int n = 1; n <= 9; n++) {
        clear();
        EXPECT_EQ(run(156, n), 0);
        EXPECT_EQ(out(), std::string("^,goto,") + ibm[n - 1] + ".") << n;
    }
    // The MAC types use their own size.
    host(HOST_OLDER_MAC);
    status.set_u16(183, 512), status.set_u16(185, 342);
    clear();
    EXPECT_EQ(run(156, 9), 0);
    EXPECT_EQ(out(), "^,goto,+494,+331.");
}

TEST_F(MouseEmulation, SetBeforeCalibrationOnlyBeeps) {
    for (int type : {HOST_IBM, HOST_OLDER_MAC, HOST_NEWER_MAC}) {
        host(type);
        EXPECT_EQ(run(156, 1), 1) << type;
    }
    // The IBM size does not serve the MACs, nor a width without a height.
    status.set_u16(179, 800), status.set_u16(181, 600), status.set_u16(183, 640);
    // The loop left the host type at NEWER MAC, whose height is still 0, so the position is
    // refused.
    EXPECT_EQ(run(156, 1), 1);
    EXPECT_TRUE(sent.empty());
    host(HOST_IBM);
    EXPECT_EQ(run(156, 1), 0);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(MouseEmulation, CentreOnInternalGoesToTheNormalisedPoint) {
    host(HOST_INTERNAL);
    EXPECT_EQ(run(156, 5), 0);
    // The centre of 639 x 239 is (319, 119) after the halves are cut. 319 x 65535 / 640 gives
    // 32665 and 119 x 65535 / 240 gives 32494, cut again.
    EXPECT_EQ(joined(inj.events), "goto 32665,32494");
    // The corners of the fixed 639 x 239 screen.
    clear();
    run(156, 1);
    run(156, 9);
    EXPECT_EQ(joined(inj.events), "goto 1535,6280, goto 63077,63077");
    EXPECT_TRUE(sent.empty());
}

TEST_F(MouseEmulation, MenuMovesByHostType) {
    struct Case {
        int type, n;
        const char *text;   // command texts
        const char *taps;   // injected events (INTERNAL)
    };
    // Action 11 is three steps of action 10: three key commands for IBM and three taps for
    // INTERNAL, but a single move of 3 x 16 = 48 or 3 x 45 = 135 for the MACs. The tap codes are
    // Windows virtual keys: 0x25 left, 0x26 up, 0x28 down.
    const Case cases[] = {
        {HOST_IBM, 10, "^down.", ""},
        {HOST_IBM, 11, "^down.^down.^down.", ""},
        {HOST_IBM, 12, "^left.", ""},
        {HOST_IBM, 13, "^right.", ""},
        {HOST_IBM, 14, "^up.", ""},
        {HOST_OLDER_MAC, 10, "^,move,+0,+16.", ""},
        {HOST_OLDER_MAC, 11, "^,move,+0,+48.", ""},
        {HOST_OLDER_MAC, 12, "^,move,-32,+0.", ""},
        {HOST_NEWER_MAC, 13, "^,move,+90,+0.", ""},
        {HOST_NEWER_MAC, 14, "^,move,+0,-45.", ""},
        {HOST_NEWER_MAC, 11, "^,move,+0,+135.", ""},
        {HOST_INTERNAL, 10, "", "down 0x28, up 0x28"},
        {HOST_INTERNAL, 11, "", "down 0x28, up 0x28, down 0x28, up 0x28, down 0x28, up 0x28"},
        {HOST_INTERNAL, 12, "", "down 0x25, up 0x25"},
        {HOST_INTERNAL, 14, "", "down 0x26, up 0x26"},
    };
    status.set_u16(179, 800), status.set_u16(181, 600);
    status.set_u16(183, 800), status.set_u16(185, 600);
    for (const Case &c : cases) {
        host(c.type);
        clear();
        EXPECT_EQ(run(156, c.n), 0);
        EXPECT_EQ(out(), c.text) << c.type << " " << c.n;
        EXPECT_EQ(joined(inj.events), c.taps) << c.type << " " << c.n;
    }
}

TEST_F(MouseEmulation, ComputerMenusByHostType) {
    status.set_u16(179, 800), status.set_u16(181, 600);
    status.set_u16(183, 800), status.set_u16(185, 600);
    host(HOST_IBM);
    run(156, 15);
    EXPECT_EQ(out(), "^esc.^esc.^alt.^up.");
    clear();
    // Escape twice, Alt and Up open the first menu, and Right follows once for each further one:
    // setting 17 is menu 3 and has two.
    run(156, 17);
    EXPECT_EQ(out(), "^esc.^esc.^alt.^up.^right.^right.");
    const int older[8] = {25, 50, 100, 150, 200, 250, 300, 615};
    const int newer[8] = {62, 150, 280, 420, 542, 700, 843, 1715};
    // Menu k is setting 14 + k. The MAC text goes to the corner, resets, goes to the x of the
    // menu, locks the button and moves one menu step down, 16 or 45. It has no mourel, so the
    // button is still locked when the text ends.
    for (int k = 1; k <= 8; k++) {
        host(HOST_OLDER_MAC);
        clear();
        run(156, 14 + k);
        EXPECT_EQ(out(), "^,goto,+0,+0.^,moureset.^,goto,+" + std::to_string(older[k - 1]) +
                             ",+10.^,moulock.^,move,+0,+16.");
        host(HOST_NEWER_MAC);
        clear();
        run(156, 14 + k);
        EXPECT_EQ(out(), "^,goto,+0,+0.^,moureset.^,goto,+" + std::to_string(newer[k - 1]) +
                             ",+25.^,moulock.^,move,+0,+45.");
    }
    host(HOST_INTERNAL);
    clear();
    run(156, 16);  // MENU 2
    EXPECT_EQ(joined(inj.events),
              "down 0x1B, up 0x1B, down 0x1B, up 0x1B, down 0xA4, up 0xA4, down 0x26, up 0x26, "
              "down 0x27, up 0x27");
}

TEST_F(MouseEmulation, NudgesMoveOnlyOnTheMacs) {
    status.set_u16(179, 800), status.set_u16(181, 600);
    status.set_u16(183, 640), status.set_u16(185, 480);
    host(HOST_OLDER_MAC);
    run(156, 23);
    // A nudge is three separate texts whose vertical parts cancel: -26 and +26 leave just the -21
    // across.
    EXPECT_EQ(out(), "^,move,+0,-26. | ^,move,-21,+0. | ^,move,+0,+26.");
    clear();
    host(HOST_NEWER_MAC);
    run(156, 24);
    EXPECT_EQ(out(), "^,move,+0,-70. | ^,move,+21,+0. | ^,move,+0,+70.");
    // Here a nudge is accepted without a beep but moves nothing.
    for (int type : {HOST_IBM, HOST_INTERNAL}) {
        clear();
        host(type);
        EXPECT_EQ(run(156, 23), 0);
        EXPECT_EQ(run(156, 24), 0);
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(inj.events.empty());
    }
}

TEST_F(MouseEmulation, ButtonActions) {
    const char *texts[8] = {"^,moulock,left.",  "^,mourel,left.",  "^,click,left.",
                            "^,dblclick,left.", "^,moulock,right.", "^,mourel,right.",
                            "^,click,right.",   "^,dblclick,right."};
    host(HOST_IBM);
    // 1 to 4 are the left button and 5 to 8 the right, both in the order down, up, click, double
    // click. The injected events call the right button 3.
    for (int n = 1; n <= 8; n++) {
        clear();
        EXPECT_EQ(run(158, n), 0);
        EXPECT_EQ(out(), texts[n - 1]) << n;
    }
    const char *events[8] = {
        "button 1 down", "button 1 up", "button 1 down, button 1 up",
        "button 1 down, button 1 up, button 1 down, button 1 up", "button 3 down", "button 3 up",
        "button 3 down, button 3 up", "button 3 down, button 3 up, button 3 down, button 3 up"};
    host(HOST_INTERNAL);
    for (int n = 1; n <= 8; n++) {
        clear();
        EXPECT_EQ(run(158, n), 0);
        EXPECT_EQ(joined(inj.events), events[n - 1]) << n;
    }
    // Checked before the direct calls, so the reports found below come from them. mouse_button()
    // counts from 0 and function 158 from 1, so 8 is the last good number for the function but one
    // too far for mouse_button().
    EXPECT_TRUE(reports.reports().empty());
    // Action 8 is refused by the checks and sends nothing.
    clear();
    mouse_button(8);
    EXPECT_TRUE(reports.saw("button_act < MOUSE_BUTTON_CMDS"));
    mouse_button(-1);
    EXPECT_TRUE(reports.saw("button_act >= 0"));
    EXPECT_TRUE(inj.events.empty());
    EXPECT_EQ(run(158, 9), 1);
}

TEST_F(MouseEmulation, NothingIsInjectedWhileOurWindowHasTheFocus) {
    host(HOST_INTERNAL);
    win.focused = true;
    run(155, 1);
    run(156, 5);
    run(156, 10);
    run(156, 15);
    run(158, 3);
    EXPECT_TRUE(inj.events.empty());
    EXPECT_TRUE(sent.empty());
    // The focus counts at the moment an action runs; the five refused actions are not kept and
    // sent later.
    win.focused = false;
    run(158, 1);
    EXPECT_EQ(joined(inj.events), "button 1 down");
}

TEST_F(MouseEmulation, ButtonLeftDownIsLetGoAtExit) {
    host(HOST_INTERNAL);
    run(158, 1);  // Left Down
    run(158, 7);  // Right Click: let go already
    // Empties just the recorded events; Left Down is still held and has to be let go below.
    clear();
    plat_inject_release_buttons();
    EXPECT_EQ(joined(inj.events), "button 1 up");
    clear();
    // The first release also forgets the button, so a second one has nothing to do.
    plat_inject_release_buttons();
    EXPECT_TRUE(inj.events.empty());
}

TEST_F(MouseEmulation, PixelOfTheNormalisedPoint) {
    // What the XTest back end computes: n x W / 65536 on the default screen.
    auto pixel = [](int n, int size) { return int(long(n) * size / 65536); };
    // 32665 x 1280 / 65536 is 637.99, cut to 637. Dividing by 65536, not 65535, keeps the top
    // value on the last pixel, 1279.
    EXPECT_EQ(pixel(32665, 1280), 637);
    EXPECT_EQ(pixel(32494, 1024), 507);
    EXPECT_EQ(pixel(0, 1280), 0);
    EXPECT_EQ(pixel(65535, 1280), 1279);
}

}  // namespace

namespace {

struct MousePickers : MouseEmulation {
    void SetUp() override {
        MouseEmulation::SetUp();
        menu_reset_for_test();
    }
    // Undoes SetUp in reverse: the menu and the scripted keys go before the fakes of the base
    // fixture.
    void TearDown() override {
        menu_reset_for_test();
        getnext_reset_for_test();
        MouseEmulation::TearDown();
    }
    // Marks grid cell i (8 columns) with the arrows and chooses it with OK.
    void choose_cell(int i) {
        // The first Down brings the mark to cell 0. Cell 13 then needs one more Down (13 / 8) and
        // five times Right (13 % 8).
        std::vector<InputItem> items = {FN(FN_DOWN)};
        for (int r = 0; r < i / 8; r++) items.push_back(FN(FN_DOWN));
        for (int c = 0; c < i % 8; c++) items.push_back(FN(FN_RIGHT));
        items.push_back(FN(FN_OK));
        getnext_script_for_test(items.data(), int(items.size()));
    }
};

TEST_F(MousePickers, EveryCellGivesItsIndexAndCancelGivesMinusOne) {
    // Cell number and table index differ: cell 3 holds index 0, straight up. The pickers count
    // from 0, while functions 155 and 156 count from 1.
    const int moves[24] = {13, 14, 15, 0, 1,  2,  3,  4,  11, 10, 9,  8,
                           7,  6,  5,  12, 22, 23, 16, 17, 21, 20, 19, 18};
    // These count from row 24 of mouse_func_tab: cell 3 gives 22, which is row 46, "Nudge Lft".
    const int sets[24] = {0, 1, 2, 22, 14, 15, 16, 17, 3, 4, 5,  23,
                          18, 19, 20, 21, 6, 7, 8, 11, 12, 13, 9, 10};
    for (int i = 0; i < 24; i++) {
        choose_cell(i);
        EXPECT_EQ(mouse_pick_movement(), moves[i]) << i;
        choose_cell(i);
        EXPECT_EQ(mouse_pick_setting(), sets[i]) << i;
    }
    for (int i = 0; i < 8; i++) {
        choose_cell(i);
        EXPECT_EQ(mouse_pick_button(), i) << i;
    }
    EXPECT_EQ(menu_fn_hook, nullptr);  // put back
    script({CH('9')});
    EXPECT_EQ(mouse_pick_movement(), -1);
    script({FN(FN_CANCEL)});
    EXPECT_EQ(mouse_pick_setting(), -1);
    script({CH('9')});
    EXPECT_EQ(mouse_pick_button(), -1);
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(MousePickers, ACellShowsItsLabel) {
    script({CH('9')});
    mouse_pick_button();
    EXPECT_STREQ(menu_title, "Select a mouse button action or Cancel");
    // The row count is one more than the cells, 8 + 1 here and 24 + 1 below. Like the title, it
    // can still be read after the picker has closed.
    EXPECT_EQ(menu_rows, 9);
    script({CH('9')});
    mouse_pick_setting();
    EXPECT_STREQ(menu_title, "Select a mouse setting, or Cancel");
    EXPECT_EQ(menu_rows, 25);
}

TEST_F(MousePickers, CalibrationStoresTheMeasuredSize) {
    host(HOST_OLDER_MAC);
    // Two Large Move Down and three Small Move Right, then OK.
    script({CH('1'), CH('1'), CH('5'), CH('5'), CH('5'), CH('8')});
    mouse_calibrate(ME_ACTIVATE, 0x10);
    // The steps are those of the movement table for OLDER MAC: 3 x 12 = 36 across and 2 x 90 = 180
    // down. Each key sends the total so far as a goto, not the single step.
    EXPECT_EQ(status.u16(183), 36);
    EXPECT_EQ(status.u16(185), 180);
    EXPECT_EQ(status.u16(179), 0);
    // Opening the menu put the pointer at (0, 0) first.
    EXPECT_EQ(out(), "^,goto,+0,+0. | ^,goto,+0,+90. | ^,goto,+0,+180. | ^,goto,+12,+180. | "
                     "^,goto,+24,+180. | ^,goto,+36,+180.");
    EXPECT_EQ(in_menu, 0);
    // IBM: Restart starts again from (0, 0); the size goes to its own bytes.
    host(HOST_IBM);
    clear();
    // 4 adds 81 across and 2 adds 11 down; 7 drops both, so just the last 2 counts and the stored
    // width is 0.
    script({CH('4'), CH('2'), CH('7'), CH('2'), CH('8')});
    mouse_calibrate(ME_ACTIVATE, 0x10);
    EXPECT_EQ(status.u16(179), 0);
    EXPECT_EQ(status.u16(181), 11);
    EXPECT_EQ(out(), "^,goto,+0,+0. | ^,goto,+81,+0. | ^,goto,+81,+11. | ^,goto,+0,+0. | "
                     "^,goto,+0,+11.");
    EXPECT_NE(strstr(menu_title, "Calibrate IBM - Move mouse cursor"), nullptr) << menu_title;
    // Cancel keeps what was stored.
    host(HOST_NEWER_MAC);
    script({CH('1'), CH('9')});
    mouse_calibrate(ME_ACTIVATE, 0x10);
    // Still the OLDER MAC result, because both MAC types use this one pair.
    EXPECT_EQ(status.u16(183), 36);
    EXPECT_EQ(status.u16(185), 180);
}

TEST_F(MousePickers, CalibrationIsInertForInternal) {
    host(HOST_INTERNAL);
    script({CH('1'), CH('8')});
    mouse_calibrate(ME_ACTIVATE, 0x10);
    EXPECT_TRUE(inj.events.empty());
    EXPECT_EQ(status.u16(179) | status.u16(181) | status.u16(183) | status.u16(185), 0);
    EXPECT_EQ(in_menu, 0);
}

}  // namespace

#include "language/Icon.h"
#include "platform/path.h"
#include "platform/png.h"
#include "ui/iconpic.h"

namespace {

TEST_F(MousePickers, EveryCellHasItsPictureInTheFactoryIcons) {
    // The data folder is global, so it is kept here and put back at the end for the tests that
    // follow.
    std::string saved = path_data_folder();
    path_set_data_folder(std::string(KV_SOURCE_DIR) + "/data");
    std::vector<uint8_t> px(ICON_PIXELS_SIZE);
    std::vector<const char *> names;
    for (const MouseFunc &f : mouse_func_tab) names.push_back(f.name);
    for (const MouseButtonLabel &b : mouse_button_tab) names.push_back(prompt_text(b.name));
    for (const char *n : names) EXPECT_EQ(read_icon_file(icon_file_path(n), px.data()), 1) << n;
    // The cells as the pickers draw them: movements, settings, buttons.
    in_menu = 1;
    disp_fill_rect(50, 22, 689, 261, 247);
    for (int i = 0; i < 8; i++) {
        draw_icon_cell(0, i, prompt_text(mouse_func_tab[i * 2].label), mouse_func_tab[i * 2].name,
                       -1, 0, 0);
        // Takes rows 24, 27 and so on up to 45, while the movements above are rows 0, 2 up to 14,
        // so the picture is a sample of the cells. Only the loop over names covers both tables in
        // full.
        const MouseFunc &s = mouse_func_tab[24 + i * 3 % 24];
        draw_icon_cell(1, i, prompt_text(s.label), s.name, -1, 0, 0);
        draw_icon_cell(2, i, prompt_text(mouse_button_tab[i].label),
                       prompt_text(mouse_button_tab[i].name), -1, 0, 0);
    }
    in_menu = 0;
    ScreenDC dc;
    EXPECT_TRUE(png_write_rgb(test_output_dir() + "/mouse-picker-cells.png", SCREEN_W, SCREEN_H,
                              dc.px()));
    path_set_data_folder(saved);
}

}  // namespace
