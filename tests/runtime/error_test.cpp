#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/msgbox.h"
#include "platform/pump.h"
#include "platform/thread.h"
#include "runtime/assert.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "tests/support.h"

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
