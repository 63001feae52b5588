/*
 * Checks the maintenance and time-setting menu rows, and the key-pattern gate in front of erasing,
 * with a fake clock, a fake window and scripted input. A test either sends an event straight to a
 * row handler and reads the value back, or goes through run() with a script of menu presses. The
 * pattern reader takes raw key codes instead: push() loads them into the feed pump, which moves
 * them into the key ring. The settings record, the globals and time_work outlive a single test, so
 * the fixture sets them to known values before the test body.
 */
#include "ui/maint.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/pump.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/timers.h"
#include "tests/ui/setup_fixture.h"
#include "ui/Editor.h"
#include "ui/debug.h"
#include "ui/menu_fn.h"
#include "ui/setup_cancel.h"

using namespace setup_test;

namespace {

// The key ring holds seven codes: the pump hands the presses in one at a time, and a PC key
// once the list is used up, so that a reader that wants more ends instead of waiting; each
// step lets timer ticks pass.
struct FeedPump : PumpBackend {
    std::vector<int> keys;
    size_t next = 0;
    void pump(bool) override {
        timer_interrupt();  // 50 ms of timer ticks per step
        // Holds the next press back until the reader has emptied the ring. Filler presses of key 0
        // do not advance next, so it stops at the list's size.
        if (!key_ring_empty()) return;
        PushKey(next < keys.size() ? keys[next++] : 0, 1);
    }
    void wake() override {}
};
// Global because plat_set_pump() gets its address, which must stay valid after push() returns and
// until TearDown() detaches the pump.
FeedPump feed;

class Maint : public SetupPages {
  protected:
    void SetUp() override {
        SetupPages::SetUp();
        globals.SystemLock.value = 0;
        globals.SysLockPassword.Set("", 0);
        status.set(9, 0, 2, 1);
        status.set_bit(10, 3, false);
        // With month and day at -1 the date rows take the date from the clock on first use; a date
        // left by an earlier test would be kept instead.
        time_work = {1970, -1, -1, 0, 0, 0};
        create_workspace_editor();
        crntedit = workspace;
    }
    void TearDown() override {
        // Some tests end with the marker still at 1, which would let the gate pass without a
        // pattern in the next test.
        rk_set_marker(0);
        plat_set_pump(nullptr);
        clock_clear_for_test();
        globals.SystemLock.value = 0;
        globals.SysLockPassword.Set("", 0);
        status.set(9, 0, 2, 1);
        editor_reset_for_test();
        SetupPages::TearDown();
    }
    static void push(const std::vector<int> &keys) {
        feed.keys = keys;
        feed.next = 0;
        plat_set_pump(&feed);
    }
    // Local time of a date as the fake clock gives it.
    static void set_clock(int y, int mo, int d, int h, int mi, int s) {
        // The month counts from 0, as in struct tm, so (2013, 0, 31) is January 31. The -1 in
        // tm_isdst lets mktime() work out daylight saving itself; a fixed 0 could shift a summer
        // hour.
        struct tm t {};
        t.tm_year = y - 1900;
        t.tm_mon = mo;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        t.tm_isdst = -1;
        clock_set_for_test(mktime(&t));
    }
    static std::string shown(menu_handler h) {
        said.clear();
        h(ME_SPEAK, 0);
        return said.empty() ? "<none>" : said.back();
    }
};

struct GateCase {
    const char *what;
    unsigned size;
    std::vector<int> keys;
    int result;
};

TEST_F(Maint, PatternReadTable) {
    // The middle press may come once or twice, so seven presses pass as well as eight. With size 2
    // either key of a pair counts: 5 stands for 4, 8 for 9, 99 for 98 and 102 for 103. With size 1
    // the same 5 is refused at once.
    const GateCase cases[] = {
        {"eight presses", 1, {4, 9, 98, 103, 103, 98, 9, 4}, 1},
        {"seven presses", 1, {4, 9, 98, 103, 98, 9, 4}, 1},
        {"wrong key", 1, {4, 9, 97}, 0},
        {"PC key", 1, {4, 0}, 0},
        {"64 keys: the other half of each key", 2, {5, 8, 99, 102, 102, 99, 8, 5}, 1},
        {"128 keys: a neighbour is wrong", 1, {5}, 0},
        {"32 keys: the lower locations", 3, {20, 25, 114, 119, 114, 25, 20}, 1},
    };
    for (const GateCase &c : cases) {
        // push() does not touch the ring, so a press left there by the previous case would be read
        // first.
        FlushKeys();
        status.set(9, 0, 2, c.size);
        int beeps = win.beeps;
        push(c.keys);
        EXPECT_EQ(confirm_pattern_read(0), c.result) << c.what;
        EXPECT_EQ(win.beeps - beeps, c.result ? 0 : 1) << c.what;
        EXPECT_EQ(feed.next, c.keys.size()) << c.what;
    }
}

TEST_F(Maint, GateRunsItsMenuAndPassesUnderTheMarker) {
    push({4, 9, 98, 103, 98, 9, 4});
    EXPECT_EQ(confirm_pattern_gate(), 1);
    EXPECT_EQ(in_menu, 0);
    push({4, 8});
    EXPECT_EQ(confirm_pattern_gate(), 0);
    EXPECT_EQ(win.beeps, 1);
    // An empty list can supply nothing but key 0, which the pattern refuses, so a result of 1
    // means the marker let the gate pass without a pattern.
    push({});
    rk_set_marker(1);
    EXPECT_EQ(confirm_pattern_gate(), 1);
    EXPECT_EQ(in_menu, 0);
    EXPECT_EQ(feed.next, 0u);
}

TEST_F(Maint, TimeRowsTable) {
    set_clock(2013, 0, 31, 23, 59, 58);
    status.set_bit(136, 0, true);
    // Year 2013, January 31, read on first use.
    EXPECT_EQ(shown(time_year), "2013");
    EXPECT_EQ(shown(time_month), "January");
    EXPECT_EQ(shown(time_day), "31");
    time_month(ME_ACTIVATE, 0);  // February of a common year
    EXPECT_EQ(time_work.day, 28);
    time_day(ME_ACTIVATE, 0);
    EXPECT_EQ(time_work.day, 1);
    time_day(ME_BACK, 0);
    EXPECT_EQ(time_work.day, 28);
    // Leap day: stepping the year to 2013 must pull the day back from 29 to 28.
    time_work = {2012, 1, 29, 0, 0, 0};
    time_year(ME_ACTIVATE, 0);
    EXPECT_EQ(time_work.year, 2013);
    EXPECT_EQ(time_work.day, 28);
    // The year wraps within 1995 to 2015, in both directions.
    time_work.year = 2015;
    time_year(ME_ACTIVATE, 0);
    EXPECT_EQ(time_work.year, 1995);
    time_year(ME_BACK, 0);
    EXPECT_EQ(time_work.year, 2015);
    time_month(ME_BACK, 0);
    time_month(ME_ACTIVATE, 0);
    time_work.month = 11;
    time_month(ME_ACTIVATE, 0);
    EXPECT_EQ(time_work.month, 0);

    // Hours from the clock on every draw, stepped and shown in both forms.
    time_hours(ME_DRAW, 0);
    EXPECT_EQ(time_work.hours, 23);
    time_hours(ME_ACTIVATE, 0);
    EXPECT_EQ(shown(time_hours), "12 AM");
    struct HourCase {
        int h;
        bool twelve;
        const char *text;
    };
    const HourCase hours[] = {{0, true, "12 AM"},
                              {12, true, "12 PM"},
                              {13, true, "1 PM"},
                              {13, false, "13"},
                              {0, false, "0"}};
    for (const HourCase &c : hours) {
        status.set_bit(136, 0, c.twelve);
        set_clock(2013, 0, 31, c.h, 0, 0);
        // Speaking does not reread the clock, as the stepped "12 AM" above shows while the clock
        // still says 23, so a draw has to load the new hour first.
        time_hours(ME_DRAW, 0);
        EXPECT_EQ(shown(time_hours), c.text);
    }
    time_work.minutes = 59;
    time_minutes(ME_ACTIVATE, 0);
    EXPECT_EQ(time_work.minutes, 0);
    time_work.seconds = 0;
    time_seconds(ME_BACK, 0);
    EXPECT_EQ(time_work.seconds, 59);
}

TEST_F(Maint, DateKeptAcrossOpeningsWhileTheTimeFollowsTheClock) {
    set_clock(2010, 5, 15, 10, 20, 30);
    // Month forward, then Cancel; the second opening keeps July and reads the new hour.
    run({CH('1'), CH('9')}, time_set_menu);
    EXPECT_EQ(time_work.month, 6);
    set_clock(2011, 2, 3, 11, 21, 31);
    run({CH('8')}, time_set_menu);
    EXPECT_EQ(time_work.year, 2010);
    EXPECT_EQ(time_work.month, 6);
    EXPECT_EQ(time_work.day, 15);
    EXPECT_EQ(time_work.hours, 11);
    // OK set the clock through the fake with the month counted from 1.
    ClockSetCall c = clock_last_set_for_test();
    EXPECT_EQ(c.year, 2010);
    EXPECT_EQ(c.month, 7);
    EXPECT_EQ(c.day, 15);
    EXPECT_EQ(c.hours, 11);
    EXPECT_EQ(c.minutes, 21);
    int count = clock_set_count_for_test();
    // Under the marker OK leaves the clock alone. The number of calls is compared because a
    // repeated call with the same time could leave an equal record.
    rk_set_marker(1);
    time_set_ok(ME_ACTIVATE, 0);
    EXPECT_EQ(clock_set_count_for_test(), count);
    rk_set_marker(0);
    // Event 4 reads the date again.
    time_year(ME_DEFAULT, 0);
    time_month(ME_DEFAULT, 0);
    EXPECT_EQ(time_work.year, 2011);
    EXPECT_EQ(time_work.month, 2);
}

TEST_F(Maint, PasswordLockWithoutPasswordAsksAndNoKeepsTheLock) {
    // 2 is PASSWORD, and SetUp() left the password empty. Answering NO drops the lock to 1, so it
    // stays on without a password.
    globals.SystemLock.value = 2;
    // OK, then NO to question 709.
    run({CH('8'), CH('9')}, maintenance_menu);
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    EXPECT_EQ(globals.SystemLock.value, 1);
    EXPECT_STREQ(msgbox_text, "Do you want to set the System Lock Password?");
    // The lock row steps 1 -> 2 -> 0 and back; event 4 sets 0.
    sys_lock(ME_ACTIVATE, 0);
    EXPECT_EQ(globals.SystemLock.value, 2);
    sys_lock(ME_ACTIVATE, 0);
    EXPECT_EQ(globals.SystemLock.value, 0);
    sys_lock(ME_BACK, 0);
    EXPECT_EQ(globals.SystemLock.value, 2);
    EXPECT_EQ(shown(sys_lock), "PASSWORD");
    sys_lock(ME_DEFAULT, 0);
    EXPECT_EQ(globals.SystemLock.value, 0);
}

TEST_F(Maint, CancelRestoresTheRecordButNotTheLock) {
    DeviceSettings before = status;
    // Backlight forward, lock to ON, then Cancel.
    run({CH('2'), CH('1'), CH('9')}, maintenance_menu);
    EXPECT_EQ(memcmp(status.b, before.b, SETTINGS_SIZE), 0);
    EXPECT_EQ(globals.SystemLock.value, 1);
}

TEST_F(Maint, BacklightUnderTheLockAndAboveItsRange) {
    // 5 is above the range 0 to 2. Showing the row also writes the limited value 2 back to the
    // record, and the next step wraps to 0.
    status.set(4, 4, 6, 5);
    EXPECT_EQ(shown(sys_backlight_off), "10 Minutes");
    EXPECT_EQ(status.get(4, 4, 6), 2u);
    sys_backlight_off(ME_ACTIVATE, 0);
    EXPECT_EQ(status.get(4, 4, 6), 0u);
    sys_backlight_off(ME_DEFAULT, 0);
    EXPECT_EQ(shown(sys_backlight_off), "5 Minutes");
    globals.SystemLock.value = 1;
    push({});
    sys_backlight_off(ME_ACTIVATE, 0);
    EXPECT_EQ(status.get(4, 4, 6), 1u);
}

TEST_F(Maint, ShippingModeAndErrorReportingInertUnderTheMarker) {
    rk_set_marker(1);
    // Compared with its own earlier value, so the check holds whichever way the flag starts.
    bool off = io_error_reporting_off();
    sys_error_reporting(ME_ACTIVATE, 0);
    EXPECT_EQ(io_error_reporting_off(), off);
    said.clear();
    sys_error_reporting(ME_SPEAK, 0);
    EXPECT_TRUE(said.empty());
    sys_shipping_mode(ME_ACTIVATE, 0);  // no question, no power-off
    EXPECT_EQ(box.shown.size(), 0u);
}

TEST_F(Maint, DeleteImportedIconNeedsTheImportsFile) {
    TempDataFolder data;
    sys_delete_imported_icon(ME_ACTIVATE, 0x23);
    EXPECT_EQ(win.beeps, 1);
}

TEST_F(Maint, EraseAllNeedsTheLockOffAndThePattern) {
    globals.SystemLock.value = 1;
    // The gate's menu would set a title, so one that stays empty shows the gate was not opened.
    menu_title[0] = 0;
    push({});
    sys_erase_all(ME_ACTIVATE, 0);
    EXPECT_STREQ(menu_title, "");  // no gate under the lock
    EXPECT_EQ(win.beeps, 1);
    globals.SystemLock.value = 0;
    // The third key is wrong, so the attempt ends at the gate; next at 3 shows that the presses
    // were read there.
    push({4, 9, 97});
    sys_erase_all(ME_ACTIVATE, 0);
    EXPECT_EQ(win.beeps, 2);
    EXPECT_EQ(feed.next, 3u);
}

}  // namespace
