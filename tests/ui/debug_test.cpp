/*
 * Drives the debug menu with scripted keys and checks the random-key test, its seed and limit
 * entries, the password-guarded power-off row and the answers platform dialogs give while random
 * keys run. A test queues input items, lets debug_menu read them and then looks at the globals the
 * rows changed. The fixture gives the menu a workspace editor and a power-off hook that throws, so
 * a power-off request comes back to the test as an exception.
 */
#include "ui/debug.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/msgbox.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "tests/ui/setup_fixture.h"
#include "ui/Editor.h"
#include "ui/debug_menu.h"

using namespace setup_test;

namespace {

struct PoweredOff {
    int save, show_wait;
};
void throw_power_off(int save, int show_wait) {
    throw PoweredOff{save, show_wait};
}

std::vector<InputItem> typed(const std::string &s) {
    std::vector<InputItem> v;
    for (unsigned char c : s) v.push_back(CH(c));
    return v;
}

class Debugging : public SetupPages {
  protected:
    void SetUp() override {
        SetupPages::SetUp();
        io_reset_for_test();
        create_workspace_editor();
        crntedit = workspace;
        main_set_poweroff_hook_for_test(throw_power_off);
        memset(&status.b[12], 0xFF, 16);  // every key shown
    }
    void TearDown() override {
        // The marker is global: a test that stops at a failed assertion while it is set would pass
        // random keys on to the next test.
        rk_set_marker(0);
        io_reset_for_test();
        main_set_poweroff_hook_for_test(nullptr);
        editor_reset_for_test();
        SetupPages::TearDown();
    }
    static std::vector<int> keys(int n) {
        std::vector<int> v;
        for (int i = 0; i < n; i++) v.push_back(WaitForInput(0));
        return v;
    }
    // Ends a test and lets key input see that it ended.
    static void end_test() {
        rk_set_marker(0);
        KeyPress(5);
        WaitForInput(0);
    }
};

TEST_F(Debugging, StartingTheTestClosesTheMenuAndTurnsReportingOn) {
    TempDataFolder data;
    // Reporting is forced off first, so that finding it on later shows that starting the test did
    // it.
    if (!io_error_reporting_off()) io_toggle_error_reporting();
    ASSERT_TRUE(io_error_reporting_off());
    // The menu must end on the first key; the second stays unread and is the one item counted as
    // left.
    run({CH('1'), CH('9')}, debug_menu);
    EXPECT_EQ(getnext_script_left_for_test(), 1);  // the menu ended at once
    EXPECT_EQ(uint32_t(RandomKeysMarker), RANDOM_KEYS_ON);
    EXPECT_FALSE(io_error_reporting_off());
    EXPECT_TRUE(plat_dialogs_answering_at_once());
    // The row of a running test turns it off.
    dbg_random_keys_test(ME_ACTIVATE, 0);
    EXPECT_EQ(RandomKeysMarker, 0);
    EXPECT_FALSE(plat_dialogs_answering_at_once());
}

TEST_F(Debugging, TheSameSeedGivesTheSameKeys) {
    rk_seed = 7;
    rk_set_marker(1);
    std::vector<int> first = keys(50);
    end_test();
    srand(unsigned(time(nullptr)));  // what ROLL DICE does to the C library's generator
    (void)rand();
    // Drawing 50 keys must leave rk_seed itself at 7, since setting the marker again restarts the
    // sequence from it.
    EXPECT_EQ(rk_seed, 7u);
    rk_set_marker(1);
    std::vector<int> second = keys(50);
    end_test();
    EXPECT_EQ(first, second);
    rk_seed = 8;
    rk_set_marker(1);
    EXPECT_NE(keys(50), first);
    end_test();
}

TEST_F(Debugging, NumbersAreReadAsUnsignedDecimal) {
    struct Case {
        const char *text;
        uint32_t max, want;
    } cases[] = {
        {"", UINT32_MAX, 0},
        {"12", UINT32_MAX, 12},
        {"12x", UINT32_MAX, 12},
        {"x12", UINT32_MAX, 0},
        {"9999999999", UINT32_MAX, 4294967295u},
        {"4294967295", UINT32_MAX, 4294967295u},
    };
    // Reading stops at the first non-digit, so "12x" gives 12 and "x12" gives 0. 9999999999 does
    // not fit in 32 bits and comes out as the maximum instead of wrapping.
    for (const Case &c : cases) EXPECT_EQ(dbg_read_number(c.text, c.max), c.want) << c.text;
}

TEST_F(Debugging, SeedAndLimitRowsTakeTheEntry) {
    // Seed row, "12x", OK; limit row, ten nines, OK; limit row, Cancel; the menu's OK.
    std::vector<InputItem> items = {CH('2')};
    for (InputItem i : typed("12x")) items.push_back(i);
    items.push_back(FN(FN_OK));
    items.push_back(CH('3'));
    for (InputItem i : typed("9999999999")) items.push_back(i);
    items.push_back(FN(FN_OK));
    items.push_back(CH('3'));
    items.push_back(FN(FN_CANCEL));
    items.push_back(FN(FN_OK));
    run(items, debug_menu);
    EXPECT_EQ(rk_seed, 12u);
    // Ten nines are held to INT_MAX, and the cancelled third entry leaves that value in place.
    EXPECT_EQ(rk_limit, INT_MAX);
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    said.clear();
    menutab = nullptr;
    dbg_random_keys_seed(ME_SPEAK, 0x10);
    EXPECT_EQ(said, (std::vector<std::string>{"12"}));
}

TEST_F(Debugging, ComputerEscapeNeedsThePassword) {
    std::vector<InputItem> items = {CH('4')};
    // One letter short: the menu must go on after OK, or the keys that follow would not be used
    // up.
    for (InputItem i : typed("quo")) items.push_back(i);
    items.push_back(FN(FN_OK));
    items.push_back(CH('4'));
    items.push_back(FN(FN_CANCEL));
    items.push_back(FN(FN_OK));
    EXPECT_NO_THROW(run(items, debug_menu));
    EXPECT_EQ(getnext_script_left_for_test(), 0);

    items = {CH('4')};
    for (InputItem i : typed("quom")) items.push_back(i);
    items.push_back(FN(FN_OK));
    getnext_script_for_test(items.data(), int(items.size()));
    try {
        debug_menu();
        ADD_FAILURE() << "no power-off";
    } catch (const PoweredOff &p) {
        EXPECT_EQ(p.save, 1);
        EXPECT_EQ(p.show_wait, 1);
    }
    // The exception left debug_menu midway, so the menu state is reset by hand.
    menu_reset_for_test();
}

TEST_F(Debugging, PlatformDialogsAnswerAtOnceUnderTheTest) {
    rk_set_marker(1);
    EXPECT_EQ(plat_message_box("t", "c", PMB_OK), IDOK);
    EXPECT_EQ(plat_message_box("t", "c", PMB_YESNO), IDNO);
    EXPECT_EQ(plat_message_box("t", "c", PMB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(plat_message_box("t", "c", PMB_YESNOCANCEL), IDCANCEL);
    // None of the four calls may reach the recorded box; under the marker the answer depends on
    // the button set alone.
    EXPECT_TRUE(box.shown.empty());
    rk_set_marker(0);
    box.answers = {IDYES};
    EXPECT_EQ(plat_message_box("t", "c", PMB_YESNO), IDYES);
    EXPECT_EQ(box.shown.size(), 1u);
}

}  // namespace
