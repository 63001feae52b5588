#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/msgbox.h"
#include "platform/pump.h"
#include "platform/thread.h"
#include "runtime/assert.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "tests/support.h"
#include "ui/display.h"

namespace {
struct PoweredOff {
    int save, show_wait;
};
void throw_on_poweroff(int save, int show_wait) { throw PoweredOff{save, show_wait}; }

struct Errors : ::testing::Test {
    void SetUp() override {
        s_idThreadMain = plat_thread_id();
        plat_set_main_thread(s_idThreadMain);
        plat_set_msgbox(&box);
        main_set_poweroff_hook_for_test(throw_on_poweroff);
        main_set_startup(true);
        io_read_error_reporting();
    }
    void TearDown() override {
        plat_set_msgbox(nullptr);
        main_set_poweroff_hook_for_test(nullptr);
    }
    TempDataFolder dir;
    FakeMsgBox box;
};
}  // namespace

TEST_F(Errors, StartupBoxNamesFileLineAndExpression) {
    box.answers = {IDYES};
    AssertFail("which < TIMERS && which >= 0", "C:\\src\\runtime\\timers.c", 42);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].caption, "Program Error!");
    EXPECT_EQ(box.shown[0].text,
              "File: timers.c\nLine: 42\nExpr: which < TIMERS && which >= 0\n\n"
              "Something very bad has happened.\nDo you want to keep running anyway?");
    EXPECT_EQ(box.shown[0].flags & PMB_TYPEMASK, PMB_YESNOCANCEL);
    // Reporting stays off, for this run and the next: the marker file stays.
    EXPECT_TRUE(dir.exists("VOC/REPORTING.OFF"));
    AssertFail("again", "x.c", 1);
    EXPECT_EQ(box.shown.size(), 1u);
}

TEST_F(Errors, FileNameIsCutAfterEitherSeparator) {
    struct Case {
        const char *path, *name;
    } cases[] = {{"a/b/c.cpp", "c.cpp"}, {"a\\b\\d.c", "d.c"}, {"plain.c", "plain.c"},
                 {"mixed\\x/y.c", "y.c"}};
    for (const Case &c : cases) {
        ReportCatcher reports;
        AssertFail("e", c.path, 7);
        ASSERT_EQ(reports.reports().size(), 1u);
        EXPECT_EQ(reports.reports()[0].file, c.name);
        EXPECT_EQ(reports.reports()[0].line, "7");
    }
}

TEST_F(Errors, NoInTheStartupBoxPowersOffWithoutSaving) {
    box.answers = {IDNO};
    try {
        ASSERT(1 == 2);
        FAIL() << "no power-off";
    } catch (const PoweredOff &p) {
        EXPECT_EQ(p.save, 0);
        EXPECT_EQ(p.show_wait, 1);
    }
    EXPECT_TRUE(main_nosave());
}

TEST_F(Errors, MarkerFileSwitchesReportsOff) {
    dir.write("Voc/Reporting.off", "");
    io_read_error_reporting();
    EXPECT_TRUE(io_error_reporting_off());
    ASSERT(false);
    EXPECT_TRUE(box.shown.empty());
    io_toggle_error_reporting();
    EXPECT_FALSE(io_error_reporting_off());
    EXPECT_FALSE(dir.exists("Voc/Reporting.off"));
    io_toggle_error_reporting();
    EXPECT_TRUE(dir.exists("VOC/REPORTING.OFF") || dir.exists("Voc/REPORTING.OFF"));
}

TEST_F(Errors, OffTheMainThreadAReportIsHandedToTheMainThread) {
    std::thread t([] { AssertFail("from the timer", "t.c", 3); });
    t.join();
    EXPECT_TRUE(box.shown.empty());  // nothing shown on the other thread
    box.answers = {IDYES};
    FakePump pump;
    plat_set_pump(&pump);
    PumpMessages();
    plat_set_pump(nullptr);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_NE(box.shown[0].text.find("Expr: from the timer"), std::string::npos);
}

namespace {
// F1 on the PC keyboard, a few pump steps into the report.
void press_f1_on_step(int step, void *) {
    if (step == 3) pending_pc_key = 0x3B00;
}
}  // namespace

TEST_F(Errors, InDisplayReportIsLeftByItsKeys) {
    main_set_startup(false);
    FakePump pump;
    pump.on_step = press_f1_on_step;
    plat_set_pump(&pump);
    AssertFail("p", "menu.c", 9);
    plat_set_pump(nullptr);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_GE(pump.steps, 3);  // the report pumped while it waited for its key
    EXPECT_FALSE(error_screen_is_up());
    EXPECT_FALSE(io_error_reporting_off());  // on again after the report
}

namespace {
int g_nested_steps = -1;
bool g_up_inside = false;
// Raises a second report while the first one waits for its key; F1 from step 3 on.
void second_report_on_step(int step, void *ctx) {
    FakePump *pump = static_cast<FakePump *>(ctx);
    if (step == 1) {
        g_up_inside = error_screen_is_up();
        int before = pump->steps;
        AssertFail("second", "menu.c", 10);
        g_nested_steps = pump->steps - before;
    }
    if (step >= 3) pending_pc_key = 0x3B00;
}
}  // namespace

TEST_F(Errors, ASecondReportWhileOneIsUpIsIgnored) {
    main_set_startup(false);
    FakePump pump;
    pump.on_step = second_report_on_step;
    pump.ctx = &pump;
    plat_set_pump(&pump);
    g_nested_steps = -1;
    AssertFail("first", "menu.c", 9);
    plat_set_pump(nullptr);
    EXPECT_TRUE(g_up_inside);
    EXPECT_EQ(g_nested_steps, 0);  // it came back at once, without a report loop of its own
    EXPECT_EQ(pump.steps, 3);      // one report, left with the first F1
    EXPECT_FALSE(error_screen_is_up());
}

namespace {
std::atomic<bool> g_timer_drew{false};
void draw_from_the_timer() {
    ScreenDC dc;
    g_timer_drew = true;
}
bool g_click_would_wait = false;
// A click on the face's toolbox button leaves the report; the click needs the device lock.
void click_toolbox_on_step(int step, void *) {
    if (step != 2) return;
    if (!device_lock().try_enter()) {
        g_click_would_wait = true;  // held by a callback that waits for the screen
        pending_pc_key = 0x3B00;    // leave the report all the same
        return;
    }
    device_lock().leave();
    io_mouse_button(25, 100, 1);
    io_mouse_button(25, 100, 0);
}
}  // namespace

TEST_F(Errors, ACheckFailedUnderTheScreenLockIsShownAtTheNextPump) {
    main_set_startup(false);
    status.b[40] = status.b[41] = status.b[44] = 0;  // clicks act at once, on the press
    timer_reset_all_for_test();
    int t = timer_alloc();
    timer_set(t, 1, draw_from_the_timer);
    timer_restart(t);
    g_timer_drew = false;
    g_click_would_wait = false;
    FakePump pump;
    pump.on_step = click_toolbox_on_step;
    plat_set_pump(&pump);
    std::thread timer;
    {
        ScreenDC dc;  // the main thread draws...
        timer = std::thread([] { timer_interrupt(); });
        // ...while the timer thread's callback, under the device lock, waits for the screen.
        while (device_lock().try_enter()) {
            device_lock().leave();
            std::this_thread::yield();
        }
        AssertFail("(fmt & DT_NOPREFIX) != 0", "display_draw.cpp", 7);
    }
    timer.join();
    EXPECT_TRUE(g_timer_drew);
    EXPECT_EQ(pump.steps, 0);  // nothing was shown under the lock
    PumpMessages();            // the report, outside the lock
    plat_set_pump(nullptr);
    EXPECT_GE(pump.steps, 2);
    EXPECT_FALSE(g_click_would_wait);
    EXPECT_FALSE(error_screen_is_up());
    timer_reset_all_for_test();
}
