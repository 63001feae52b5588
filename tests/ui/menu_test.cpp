#include "ui/menu.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "access/scan.h"
#include "host/VocList.h"
#include "host/quorvel.h"
#include "platform/msgbox.h"
#include "platform/png.h"
#include "platform/pump.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "runtime/buffer.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "tests/support.h"
#include "ui/Editor.h"
#include "tests/device_support.h"
#include "vocabulary/keytab.h"
#include "vocabulary/smblx.h"

namespace {

typedef std::pair<int, int> Ev;  // event, position
std::vector<Ev> g_events;
int g_draws = 0;

void rec(int event, int position) {
    if (event == ME_DRAW)
        g_draws++;
    else
        g_events.push_back({event, position});
}


// Three pages: a standard page of every button kind, a short page, and a last page of
// handler-drawn rows that ends at the table's end.
const DevMenuRow kMenu[] = {
    {rec, 556, 0x00, 1, 7 | MS_VALUE},
    {rec, 557, 0x10, 2, 7},
    {rec, 558, 0x20, 3, 0},
    {rec, 736, 0x03, 0, 0 | MS_ACCEL},  // "&Repeat"
    {rec, -1, 0x13, 5, 7 | MS_VALUE},
    {rec, 744, 0x23, 0, 7 | MS_ACCEL},  // "&Earphones"
    {menu_more_items, 583, 0x06, 7, 0},
    {rec, 559, 0x16, 8, 0},
    {menu_item_close, 560, 0x26, 9, 0 | MS_PAGE_END},
    // page 2
    {rec, 557, 0x00, 1, 7},
    {menu_more_items, 583, 0x06, 7, 0},
    {menu_item_close, 560, 0x26, 9, 0 | MS_PAGE_END},
    // page 3
    {rec, -1, 0x00, 1, 15},
    {rec, -1, 0x11, 0, 11},
    {menu_item_close, 560, 0x26, 9, 0},
};
constexpr int kMenuRows = sizeof kMenu / sizeof kMenu[0];

class Menus : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_device_screen_for_test();
        plat_set_msgbox(&box);
        plat_set_window(&win);
        menu_reset_for_test();
        getnext_reset_for_test();
        g_events.clear();
        g_draws = 0;
        FlushKeys();
    }
    void TearDown() override {
        EXPECT_EQ(led_state_saved, 0);
        for (size_t pool : {BUF64, BUF256, BUF8K}) EXPECT_EQ(buf_used_count(pool), 0) << pool;
        editor_reset_for_test();
        menu_reset_for_test();
        getnext_reset_for_test();
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        free_screen_objects();
        disp_reset_for_test();
    }
    void with_workspace() {
        create_workspace_editor();
        ASSERT_NE(workspace, nullptr);
        crntedit = workspace;
    }
    void run(int save = 0) { menu_run(kMenu, kMenuRows, "Test Menu", save, 1, 0); }

    static std::vector<uint32_t> grab(int x, int y, int w, int h) {
        std::vector<uint32_t> v;
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++) v.push_back(disp_pixel(i, j));
        return v;
    }
    static int ink(int x, int y, int w, int h, uint32_t bg) {
        int n = 0;
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++) n += disp_pixel(i, j) != bg;
        return n;
    }
    static void save_png(const char *name) {
        std::string path = test_output_dir() + "/" + name;
        ScreenDC dc;
        EXPECT_TRUE(png_write_rgb(path, SCREEN_W, SCREEN_H, dc.px()));
    }

    ReportCatcher reports;
    FakeMsgBox box;
    FakeWindow win;
};

TEST_F(Menus, DigitsTouchesAndIndexesChooseRowsOfThePage) {
    script({CH('2'), K(128 + 2), K(128 + 3), CH('6'), CH(20), FN(FN_OK), FN(FN_CANCEL)});
    run();
    EXPECT_EQ(in_menu, 0);
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    // '6' has no row (no beep); character 20 is beyond the page's nine rows (beep).
    std::vector<Ev> want = {{2, 0x10}, {2, 0x20}, {2, 0x03}, {2, 0x16}};
    EXPECT_EQ(g_events, want);
    EXPECT_EQ(win.beeps, 1);
    EXPECT_EQ(g_draws, 7);  // every row of page 1 that has a handler of its own drew once
    EXPECT_STREQ(menu_title, "Test Menu");
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(Menus, PagesEndAtTheirLastRowAndMoreItemsStepsOn) {
    // Page 2 has no row 8: OK is ignored; index 4 is beyond its three rows and beeps; page
    // 3 has no More Items row, so MORE-ITEMS does nothing there.
    script({FN(FN_MORE_ITEMS), CH('1'), FN(FN_OK), CH(4), FN(FN_MORE_ITEMS), FN(FN_MORE_ITEMS),
            CH(1), FN(FN_CANCEL)});
    run();
    std::vector<Ev> want = {{2, 0x00}, {2, 0x00}};  // page 2's row 1, page 3's first row
    EXPECT_EQ(g_events, want);
    EXPECT_EQ(menu_first, 12);
    EXPECT_EQ(win.beeps, 1);
    EXPECT_EQ(menu_page_len(0), 9);
    EXPECT_EQ(menu_page_len(9), 3);
    EXPECT_EQ(menu_page_len(12), 3);
}

TEST_F(Menus, PageNumberOnlyWhenThereIsMoreThanOnePage) {
    int title_bg = colour_pair_back(CP_MENU_TITLE);
    menutab = kMenu;
    menu_rows = kMenuRows;
    menu_first = 9;
    menu_redraw(1);
    // "2" at x = 686 - 11, on the title line.
    EXPECT_GT(ink(675, 22, 11, 24, palette_rgb(title_bg)), 0);
    EXPECT_EQ(ink(660, 22, 15, 24, palette_rgb(title_bg)), 0);
    save_png("menu_page2.png");

    menu_rows = 9;  // one page: its end bit is on the last row
    menu_first = 0;
    menu_redraw(1);
    EXPECT_EQ(ink(660, 22, 29, 24, palette_rgb(title_bg)), 0);
    save_png("menu_page1.png");
}

TEST_F(Menus, ValueRowsStepBackAfterDownCtrlAndResetDefault) {
    script({FN(FN_DOWN),
            CH('1'),
            CH('1'),
            CH('2'),
            CH('1'),  // another row ends it
            FN(FN_DOWN),
            CH('5'),
            FN(FN_UP),
            CH('5'),  // UP ends it
            FN(FN_CTRL),
            CH('1'),
            CH('1'),  // CTRL: once
            FN(FN_RESET_DEFAULT),
            CH('5'),  // the next row only
            FN(FN_RESET_DEFAULT),
            FN(FN_RESET_DEFAULT),
            CH('1'),  // twice cancels it
            FN(FN_CTRL),
            CH('2'),  // not a value row
            FN(FN_CANCEL)});
    run();
    std::vector<Ev> want = {{3, 0x00}, {3, 0x00}, {2, 0x10}, {2, 0x00}, {3, 0x13}, {2, 0x13},
                            {3, 0x00}, {2, 0x00}, {4, 0x13}, {2, 0x00}, {2, 0x10}};
    EXPECT_EQ(g_events, want);
}

TEST_F(Menus, AcceleratorLettersChooseRowsWithoutKeyNumbers) {
    menu_key_hook = menu_accel_key;
    script({CH('r'), CH('E'), CH('z'), CH('2'), FN(FN_CANCEL)});
    run();
    std::vector<Ev> want = {{2, 0x03}, {2, 0x23}, {2, 0x10}};
    EXPECT_EQ(g_events, want);
    EXPECT_EQ(win.beeps, 1);
    EXPECT_EQ(menu_last_row, 5);
}

TEST_F(Menus, FunctionHookTakesTheCodesInsteadOfTheEngine) {
    static std::vector<int> codes;
    codes.clear();
    menu_fn_hook = [](int code) {
        codes.push_back(code);
        if (code == FN_OK) cur_char = '2';
        if (code == FN_MORE_ITEMS) in_menu = 0;
    };
    script({FN(FN_OK), FN(FN_CANCEL), FN(FN_MORE_ITEMS)});
    run();
    EXPECT_EQ(codes, (std::vector<int>{FN_OK, FN_CANCEL, FN_MORE_ITEMS}));
    // Cancel was not turned into row 9, MORE-ITEMS not into the next page.
    EXPECT_EQ(g_events, (std::vector<Ev>{{2, 0x10}}));
    EXPECT_EQ(menu_first, 0);
}

TEST_F(Menus, PcKeysAndTouchesReachTheEngine) {
    // Down, '1' typed, Backspace (a function menus refuse), a control character, Enter, Esc.
    script({PC(0x5000), PC('1'), PC(8), PC(1), PC(13), PC(27)});
    run();
    EXPECT_EQ(g_events, (std::vector<Ev>{{3, 0x00}, {2, 0x16}}));
    EXPECT_EQ(win.beeps, 2);
}

TEST_F(Menus, MenuRowKeysTranslateByKeyNumberThenLabel) {
    static const DevMenuRow rows[] = {
        {rec, 557, 0x00, 4, 0},    {rec, P_OK, 0x01, 0, 0}, {rec, P_CANCEL, 0x02, 0, 0},
        {rec, P_TEST, 0x03, 0, 0}, {rec, 557, 0x04, 0, 0},
    };
    in_menu = 1;
    menutab = rows;
    menu_rows = 5;
    struct Case {
        int key, ch, fn;
    } cases[] = {
        {128, '4', 0}, {129, 0, FN_OK}, {130, 0, FN_CANCEL}, {131, 0, FN_SPEAK_DISPLAY},
        {132, 5, 0},   {140, 13, 0},  // beyond the table: the row's index + 1
    };
    for (const Case &c : cases) {
        script({K(c.key)});
        get_next(GN_MENU);
        EXPECT_EQ(cur_char, c.ch) << c.key;
        EXPECT_EQ(fn_code, c.fn) << c.key;
    }
}

TEST_F(Menus, NestedMenuPutsTheOuterMenuBack) {
    static const DevMenuRow inner[] = {{rec, 557, 0x00, 1, 7}, {menu_item_close, 560, 0x26, 9, 0}};
    static struct {
        int in_menu, first;
        const DevMenuRow *tab;
        std::string title;
    } after;
    static int save_flag;
    static const DevMenuRow outer[] = {
        {rec, 557, 0x00, 1, 7},
        {menu_more_items, 583, 0x06, 7, MS_PAGE_END},
        {[](int ev, int) {
             if (ev != ME_ACTIVATE) return;
             menu_run(inner, 2, "Inner", save_flag, 1, 0);
             after = {in_menu, menu_first, menutab, menu_title};
         },
         558, 0x00, 1, 0},
        {menu_item_close, 560, 0x26, 9, 0},
    };
    // Page 2 of the outer menu opens the inner one; its Cancel returns to page 2, whose
    // Cancel then ends the outer menu.
    save_flag = 1;
    script({FN(FN_MORE_ITEMS), CH('1'), CH('1'), FN(FN_CANCEL), FN(FN_CANCEL)});
    menu_run(outer, 4, "Outer", 0, 1, 0);
    EXPECT_EQ(after.in_menu, 1);
    EXPECT_EQ(after.first, 2);
    EXPECT_EQ(after.tab, outer);
    EXPECT_EQ(after.title, "Outer");
    EXPECT_EQ(g_events, (std::vector<Ev>{{2, 0x00}}));  // the inner menu's row
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    EXPECT_EQ(in_menu, 0);

    // Without save the inner run leaves the outer loop ended.
    save_flag = 0;
    script({FN(FN_MORE_ITEMS), CH('1'), FN(FN_CANCEL), CH('1')});
    menu_run(outer, 4, "Outer", 0, 1, 0);
    EXPECT_EQ(after.in_menu, 0);
    EXPECT_EQ(after.tab, inner);
    EXPECT_EQ(getnext_script_left_for_test(), 1);
}

namespace {
FakeWindow *g_win = nullptr;
// The device items: Setup Key, the Vocabulary popup, Tools' Keyboard Overlay popup.
std::string device_items() {
    return std::to_string(g_win->enabled[40006]) + std::to_string(g_win->popup_enabled[4]) +
           std::to_string(g_win->subpopup_enabled[{3, 5}]);
}
std::vector<std::string> g_seen;
}  // namespace

TEST_F(Menus, DeviceItemsOfThePcMenusAreGrayedWhileADeviceMenuRuns) {
    g_win = &win;
    g_seen.clear();
    win.menu_set(app_main_menu());
    vl_menu_enable_device_items();
    EXPECT_EQ(device_items(), "111");
    static const DevMenuRow inner[] = {
        {[](int ev, int) {
             if (ev == ME_ACTIVATE) g_seen.push_back("inner " + device_items());
         },
         557, 0x00, 1, 7},
        {menu_item_close, 560, 0x26, 9, 0}};
    static const DevMenuRow outer[] = {
        {[](int ev, int) {
             if (ev != ME_ACTIVATE) return;
             g_seen.push_back("outer " + device_items());
             menu_run(inner, 2, "Inner", 1, 1, 0);
             // A PC menu command here gives nothing back: the outer menu still runs.
             app_menu_command(32700);
             g_seen.push_back("back " + device_items());
         },
         558, 0x00, 1, 7},
        {menu_item_close, 560, 0x26, 9, 0}};
    script({CH('1'), CH('1'), FN(FN_CANCEL), FN(FN_CANCEL)});
    menu_run(outer, 2, "Outer", 0, 1, 0);
    EXPECT_EQ(g_seen, (std::vector<std::string>{"outer 000", "inner 000", "back 000"}));
    vl_menu_enable_device_items();  // the main loop's next turn
    EXPECT_EQ(device_items(), "111");
    // Commands whose actions are not built stay grayed.
    EXPECT_FALSE(win.enabled[32740]);
    EXPECT_TRUE(win.enabled[32718]);  // Memory Transfer is built: enabled again
    EXPECT_TRUE(win.enabled[32725]);  // Browse Icons is built: enabled again
}

TEST_F(Menus, TheTextWindowIsHiddenWhileAMenuRuns) {
    with_workspace();
    static int hidden_inside;
    static const DevMenuRow rows[] = {
        {[](int ev, int) {
             if (ev == ME_ACTIVATE) hidden_inside = workspace->m_iHideCount;
         },
         557, 0x00, 1, 7},
        {menu_item_close, 560, 0x26, 9, 0},
    };
    script({CH('1'), FN(FN_CANCEL)});
    menu_run(rows, 2, "M", 0, 1, 0);
    EXPECT_EQ(hidden_inside, 1);
    EXPECT_EQ(workspace->m_iHideCount, 0);

    script({FN(FN_CANCEL)});
    menu_run(rows, 2, "M", 0, 1, 1);  // keepHidden
    EXPECT_EQ(workspace->m_iHideCount, 1);
}

TEST_F(Menus, HitTestByCellStyle) {
    int h3 = font_height(3), L = h3 + h3 / 2 + 3, h2 = font_height(2);
    int y15 = 48 + int(2.5 * 2 * h2), h15 = int(2.5 * h2);
    struct Case {
        DevMenuRow row;
        int x, y;
        bool hit;
    } cases[] = {
        // small button at column 2, grid row 1: x 232..326, y 118..190
        {{rec, 557, 0x12, 1, 0}, 232, 118, true},
        {{rec, 557, 0x12, 1, 0}, 326, 190, true},
        {{rec, 557, 0x12, 1, 0}, 327, 150, false},
        {{rec, 557, 0x12, 1, 0}, 232, 117, false},
        // wide button at column 3
        {{rec, 557, 0x03, 1, 7}, 323, 46, true},
        {{rec, 557, 0x03, 1, 7}, 596, 118, true},
        {{rec, 557, 0x03, 1, 7}, 597, 50, false},
        // a box placed 4, 16 into its cell
        {{rec, 557, 0x21, 1, 5}, 145, 206, true},
        {{rec, 557, 0x21, 1, 5}, 144, 206, false},
        {{rec, 557, 0x21, 1, 5}, 315, 266, true},
        // 68-pixel grid cell, grid row 1
        {{rec, -1, 0x12, 0, 11}, 189, 120, true},
        {{rec, -1, 0x12, 0, 11}, 257, 188, true},
        {{rec, -1, 0x12, 0, 11}, 258, 150, false},
        {{rec, -1, 0x12, 0, 11}, 200, 119, false},
        // list line 2
        {{rec, -1, 0x00, 2, 13}, 50, 52 + L, true},
        {{rec, -1, 0x00, 2, 13}, 503, 52 + 2 * L, true},
        {{rec, -1, 0x00, 2, 13}, 504, 52 + L, false},
        {{rec, -1, 0x00, 2, 13}, 100, 51 + L, false},
        // free text line 3
        {{rec, -1, 0x00, 3, 15}, 55, y15, true},
        {{rec, -1, 0x00, 3, 15}, 54, y15, false},
        {{rec, -1, 0x00, 3, 15}, 585, y15 + h15, true},
    };
    in_menu = 1;
    menu_rows = 1;
    for (const Case &c : cases) {
        menutab = &c.row;
        EXPECT_EQ(menu_hit_test(c.x, c.y, nullptr), c.hit ? 128 : -1)
            << "style " << (c.row.style & 15) << " at " << c.x << "," << c.y;
    }
    // The key-highlight cell is the button's cell.
    KeyHighlight out;
    menutab = &cases[0].row;
    ASSERT_EQ(menu_hit_test(240, 130, &out), 128);
    EXPECT_EQ(out.x, 54 + 182);
    EXPECT_EQ(out.y, 48 + 72);
    EXPECT_EQ(out.style, 0);
    EXPECT_EQ(out.pos, 0x12);
    menutab = &cases[7].row;
    ASSERT_EQ(menu_hit_test(150, 210, &out), 128);
    EXPECT_EQ(out.x, 54 + 91);
    EXPECT_EQ(out.y, 48 + 144);
    EXPECT_EQ(out.style, 5);

    // The search ends at the page's last row; rows are counted from the shown page.
    menutab = kMenu;
    menu_rows = kMenuRows;
    EXPECT_EQ(menu_hit_test(54 + 10, 48 + 10, nullptr), 128);              // page 1, row 0
    EXPECT_EQ(menu_hit_test(54 + 546 + 10, 48 + 144 + 10, nullptr), 136);  // Cancel, 0x26
    menu_first = 12;
    EXPECT_EQ(menu_hit_test(54 + 546 + 10, 48 + 144 + 10, nullptr), 130);
}

TEST_F(Menus, LabelsBreakAtBarsAndUnderlineOnlyWithTheAccelBit) {
    menutab = kMenu;
    menu_rows = kMenuRows;
    disp_fill_rect(50, 22, 689, 261, 247);
    uint32_t bg = palette_rgb(247);
    menu_draw_text_xy(70, 53, 7, "One|Two", 0, 0, 0, 0);
    int one_line = font_height(4);
    int top = 1000, bottom = -1;
    for (int y = 53; y < 53 + 58; y++)
        if (ink(70, y, 235, 1, bg)) top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_GT(bottom - top, one_line);  // two lines

    // Row 3, "&Repeat": with the accel bit the '&' disappears under an underline.
    disp_fill_rect(50, 22, 689, 261, 247);
    menu_draw_label(3, nullptr, 0, 1);
    std::vector<uint32_t> accel = grab(343, 53, 59, 62);
    disp_fill_rect(50, 22, 689, 261, 247);
    menu_draw_label(3, nullptr, 0, 0);
    EXPECT_NE(grab(343, 53, 59, 62), accel);
}

TEST_F(Menus, SpeakDisplaySaysTitleRowsAndValuesWithBlanks) {
    static std::vector<std::string> said;
    said.clear();
    // The pause in front of row texts is the synthesizer's; compare what follows it.
    menu_set_say_hook_for_test([](const char *t) {
        std::string s = t;
        if (s.rfind("[__]", 0) == 0)
            s = "|" + s.substr(4);
        else if (s.rfind(" ", 0) == 0 && s.size() > 1 && s[1] != ' ' && s != " = ")
            s = "|" + s.substr(1);
        said.push_back(s);
    });
    static const DevMenuRow rows[] = {
        {[](int ev, int) {
             if (ev == ME_SPEAK) menu_speak_text("1/2-3*");
         },
         557, 0x00, 4, 7 | MS_VALUE},
        {menu_item_close, 560, 0x26, 9, MS_PAGE_END},
        {rec, 558, 0x00, 1, 0},  // next page: not spoken
    };
    script({FN(FN_SPEAK_DISPLAY), FN(FN_CANCEL)});
    menu_run(rows, 3, "Menu-A [x]/*", 0, 1, 0);
    std::vector<std::string> want = {"Menu A  x   ", "|4 Activity", " = ", "|1 2 3 ", "|9 Cancel"};
    EXPECT_EQ(said, want);
    EXPECT_EQ(menu_speaking, 0);  // the menu's end stopped it
}

TEST_F(Menus, OverlongTitleIsReportedAndCut) {
    std::string t(300, 'x');
    menu_set_title(t.c_str());
    EXPECT_TRUE(reports.saw("strlen(pszMsg) <= MAX_MENU_MSG"));
    EXPECT_EQ(strlen(menu_title), size_t(MAX_MENU_MSG));
}

TEST_F(Menus, PageHasRowsAndListHelpers) {
    EXPECT_EQ(menu_page_has_rows(8, 0), 0);  // no menu runs
    in_menu = 1;
    menutab = kMenu;
    menu_rows = kMenuRows;
    // Page 1 has nine rows: on-screen rows 0..8 can exist, row 9 cannot.
    EXPECT_EQ(menu_page_has_rows(8, 8), 1);
    EXPECT_EQ(menu_page_has_rows(8, 9), 0);
    menu_first = 12;  // the last page runs to the table's end
    EXPECT_EQ(menu_page_has_rows(8, 5), 1);

    char t[16];
    strcpy(t, "abcdefgh");
    review_truncate(t, 10, 5);
    EXPECT_STREQ(t, "abcde");
    strcpy(t, "abcdefgh");
    review_truncate(t, 4, 8);
    EXPECT_STREQ(t, "abc\x85");
    const char items[68] = {};
    EXPECT_EQ(review_item_prev(items + 34), items);
}

// ---- message boxes ----

struct BoxCase {
    int type;
    std::vector<InputItem> input;
    int answer;
};

TEST_F(Menus, BoxAnswersByTypeAndInput) {
    with_workspace();
    const BoxCase cases[] = {
        {0, {FN(FN_OK)}, 1},
        {0, {FN(FN_CANCEL)}, 2},
        {0, {K(129)}, 2},                    // touch on the second button
        {1, {FN(FN_CANCEL), FN(FN_OK)}, 1},  // Cancel ignored
        {1, {K(128)}, 1},
        {2, {FN(FN_OK)}, 6},  // OK answers YES
        {2, {FN(FN_CANCEL)}, 7},
        {2, {CH('9')}, 7},
        {3, {FN(FN_OK)}, 7},  // OK answers NO
        {3, {FN(FN_MORE_ITEMS)}, 6},
        {3, {FN(FN_CANCEL)}, 2},
        {3, {K(130)}, 2},
    };
    for (const BoxCase &c : cases) {
        getnext_reset_for_test();
        getnext_script_for_test(c.input.data(), int(c.input.size()));
        EXPECT_EQ(msgbox(c.type, "Question?"), c.answer) << "type " << c.type;
        EXPECT_EQ(getnext_script_left_for_test(), 0) << "type " << c.type;
        EXPECT_EQ(menu_box_up, 0);
        EXPECT_EQ(in_menu, 0);
        EXPECT_EQ(workspace->m_iHideCount, 0);
    }
    EXPECT_EQ(win.beeps, 0);
    EXPECT_STREQ(msgbox_text, "Question?");
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(Menus, BoxBeforeTheTextWindowsIsTheHostBox) {
    EXPECT_EQ(msgbox(MSGBOX_YESNO, "Early"), 1);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Early");
    EXPECT_EQ(box.shown[0].caption, "Kelvador Notice");
    EXPECT_EQ(box.shown[0].flags, PMB_OK | PMB_ICONWARNING);
}

TEST_F(Menus, BoxOfUnknownTypeIsReportedAndAnswersCancel) {
    with_workspace();
    EXPECT_EQ(msgbox(7, "x"), 2);
    EXPECT_TRUE(reports.saw("0"));
    EXPECT_EQ(menu_box_up, 0);
}

TEST_F(Menus, BoxInsideAMenuReturnsToThatMenu) {
    with_workspace();
    static int answer;
    static bool screen_back, menu_back;
    static const DevMenuRow rows[] = {
        {[](int ev, int) {
             if (ev != ME_ACTIVATE) return;
             std::vector<uint32_t> before = grab(50, 22, 640, 240);
             const DevMenuRow *tab = menutab;
             answer = msgbox(MSGBOX_YESNO, "Erase everything?");
             screen_back = grab(50, 22, 640, 240) == before;
             menu_back = in_menu == 1 && menutab == tab && menu_rows == 3;
         },
         557, 0x00, 1, 7},
        {rec, 558, 0x10, 2, 7},
        {menu_item_close, 560, 0x26, 9, 0},
    };
    // The box's message is drawn over the menu; a function hook can look at it.
    menu_fn_hook = nullptr;
    script({CH('1'), FN(FN_OK), CH('2'), FN(FN_CANCEL)});
    menu_run(rows, 3, "Outer Menu", 0, 1, 0);
    EXPECT_EQ(answer, 6);
    EXPECT_TRUE(screen_back);
    EXPECT_TRUE(menu_back);
    EXPECT_EQ(g_events, (std::vector<Ev>{{2, 0x10}}));
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    EXPECT_EQ(workspace->m_iHideCount, 0);
}

TEST_F(Menus, PictureOfAMessageBoxOverAMenu) {
    with_workspace();
    static const DevMenuRow rows[] = {
        {[](int ev, int) {
             if (ev != ME_ACTIVATE) return;
             // Inside the box: the hook sees the first function and takes the picture.
             menu_fn_hook = [](int) {
                 save_png("msgbox_yesnocancel.png");
                 menu_fn_hook = nullptr;
                 cur_char = '8';
             };
             msgbox(MSGBOX_YESNOCANCEL, "Save changes to the notebook before closing it?");
         },
         557, 0x00, 1, 7 | MS_VALUE},
        {rec, 558, 0x10, 2, 7},
        {menu_more_items, 583, 0x06, 7, 0},
        {rec, 559, 0x16, 8, 0},
        {menu_item_close, 560, 0x26, 9, 0},
    };
    script({CH('1'), FN(FN_OK), FN(FN_CANCEL)});
    menu_run(rows, 5, "SAMPLE MENU - Select an item", 0, 1, 0);
    EXPECT_EQ(msgbox_result, 7);
    // The box is drawn in its colours over the middle of the display while it is open.
    EXPECT_TRUE(reports.reports().empty());
}

// ---- notices ----

TEST_F(Menus, NoticeWithCancelIsReachableByTouchAndPutsEverythingBack) {
    with_workspace();
    disp_fill_rect(50, 22, 689, 261, 100);
    std::vector<uint32_t> before = grab(190, 46, 360, 216);
    {
        Notice n;
        n.Open("Transferring...", 1);
        EXPECT_EQ(n.m_bActive, 1);
        EXPECT_EQ(in_menu, 1);
        EXPECT_EQ(menu_box_up, 1);
        EXPECT_EQ(notice_up, 1);
        EXPECT_EQ(notice_cancel_up, 1);
        EXPECT_EQ(workspace->m_iHideCount, 1);
        EXPECT_NE(grab(190, 46, 360, 216), before);
        // The Cancel button: a touch gives row key 128, which reads as Cancel.
        int key = menu_hit_test(327 + 20, 192 + 20, nullptr);
        EXPECT_EQ(key, 128);
        EXPECT_EQ(key_is_cancel(key), 1);
        script({K(key)});
        get_next(GN_MENU);
        EXPECT_EQ(cur_char, '9');

        Rect r;
        disp_take_dirty(&r);
        n.SetText("Transferring...");
        EXPECT_FALSE(disp_take_dirty(&r));
        n.SetText("Transferring... 50%");
        EXPECT_TRUE(disp_take_dirty(&r));

        KeyPress(5);
        n.Close();
        EXPECT_TRUE(key_ring_empty());
        EXPECT_EQ(n.m_bActive, 0);
    }
    EXPECT_EQ(in_menu, 0);
    EXPECT_EQ(menu_box_up + notice_up + notice_cancel_up, 0);
    EXPECT_EQ(menutab, nullptr);
    EXPECT_EQ(workspace->m_iHideCount, 0);
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(Menus, NoticeInsideAMenuKeepsTheMenu) {
    menutab = kMenu;
    menu_rows = kMenuRows;
    menu_first = 9;
    in_menu = 1;
    {
        Notice n;
        n.Open("Please Wait...", 0);
        EXPECT_EQ(menu_rows, 0);  // no button to touch
        EXPECT_EQ(menu_hit_test(327 + 20, 192 + 20, nullptr), -1);
        std::string t(300, 'y');
        n.SetText(t.c_str());
        EXPECT_TRUE(reports.saw("iLen <= MAX_MSGBOX_LEN"));
        EXPECT_STREQ(n.m_text, "Please Wait...");
        n.Close();
        EXPECT_TRUE(reports.reports().size() == 1);
        n.Close();  // a second close is a failed check
        EXPECT_TRUE(reports.saw("m_bActive"));
    }
    {
        Notice never;
        never.Close();  // a notice that was never opened closes quietly
    }
    EXPECT_EQ(reports.reports().size(), 2u);
    EXPECT_EQ(in_menu, 1);
    EXPECT_EQ(menutab, kMenu);
    EXPECT_EQ(menu_rows, kMenuRows);
    EXPECT_EQ(menu_first, 9);
}

TEST_F(Menus, SystemLockedNoticeShowsForFiveSeconds) {
    with_workspace();
    static int seen_up;
    static std::string seen_text;
    FakePump pump;
    // Each pump step lets 50 ms of timer ticks pass.
    pump.on_step = [](int step, void *) {
        if (step == 1) seen_up = notice_up;
        timer_interrupt();
    };
    plat_set_pump(&pump);
    system_locked_msg();
    plat_set_pump(nullptr);
    EXPECT_EQ(seen_up, 1);
    EXPECT_GE(pump.steps, 100);
    EXPECT_LE(pump.steps, 101);
    EXPECT_EQ(win.beeps, 1);
    EXPECT_EQ(notice_up + menu_box_up + in_menu, 0);
    EXPECT_EQ(workspace->m_iHideCount, 0);
}

TEST_F(Menus, KeyIsCancel) {
    struct Case {
        int key, want;
    } cases[] = {{-1, 0}, {0, 1}, {128, 1}, {159, 1}, {160, 0}, {5, 0}};
    for (const Case &c : cases) EXPECT_EQ(key_is_cancel(c.key), c.want) << c.key;
}

// A device key cancels when its message is the "9" of a box's Cancel row or a Cancel item.
TEST_F(Menus, KeyIsCancelByTheKeysMessage) {
    uint8_t saved[N_KEYS][KEY_REC_SIZE];
    memcpy(saved, keytab, sizeof saved);
    status.set(10, 1, 2, MODE_SPELL);
    struct Case {
        uint8_t spell, flags;
        int want;
    } cases[] = {
        {'9', 0, 1}, {FN_CANCEL, KEYF_SPELLFUN, 1}, {'a', 0, 0}, {FN_OK, KEYF_SPELLFUN, 0}};
    for (const Case &c : cases) {
        keytab[7][KEYREC_SPELL] = c.spell;
        keytab[7][KEYREC_FLAGS] = c.flags;
        EXPECT_EQ(key_is_cancel(7), c.want) << int(c.spell);
    }
    memcpy(keytab, saved, sizeof saved);
}

}  // namespace
