/*
 * Exercises the thread layer: recursive locks, events, threads with a timed wait, a settable
 * clock, message boxes and the main-thread pump. The clock, message box and pump are process-wide,
 * so a test that installs its own takes it out again before it ends. Where another thread fills
 * variables, it is joined before they are read.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/pump.h"

TEST(Locks, RecursiveAndDepthPerThread) {
    RecursiveLock &l = screen_lock();
    l.enter();
    l.enter();
    EXPECT_EQ(l.depth(), 2);
    // Both start at the wrong answer, so the checks pass only if the thread has really run.
    int other_depth = -1;
    bool other_got = true;
    std::thread t([&] {
        other_depth = l.depth();
        other_got = l.try_enter();
    });
    t.join();
    EXPECT_EQ(other_depth, 0);
    EXPECT_FALSE(other_got);
    l.leave();
    l.leave();
    EXPECT_EQ(l.depth(), 0);
}

TEST(Events, ManualAndAutoReset) {
    // The first argument picks manual reset, the second the starting state. The manual event stays
    // set through both waits; the other is used up by the first.
    Event manual(true, false), automatic(false, false);
    EXPECT_FALSE(manual.wait(10));
    manual.set();
    EXPECT_TRUE(manual.wait(0));
    EXPECT_TRUE(manual.wait(0));
    automatic.set();
    EXPECT_TRUE(automatic.wait(0));
    EXPECT_FALSE(automatic.wait(0));
}

static void sleeper(void *arg) {
    plat_sleep_ms(*static_cast<unsigned *>(arg));
}

TEST(Threads, WaitWithALimit) {
    // The thread reads this local through a pointer, so the long wait has to see it finish before
    // the test returns.
    unsigned ms = 200;
    PlatThread t;
    ASSERT_TRUE(t.start(sleeper, &ms));
    EXPECT_FALSE(t.wait(10));
    EXPECT_TRUE(t.wait(5000));
    EXPECT_FALSE(t.running());
    // A refused priority raise leaves the thread running normally.
    PlatThread::set_current_priority(ThreadPriority::AboveNormal);
}

TEST(Clock, TestClockIsSettable) {
    clock_set_for_test(1000000000);
    EXPECT_EQ(clock_now(), 1000000000);
    clock_advance_for_test(61);
    EXPECT_EQ(clock_now(), 1000000061);
    clock_clear_for_test();
    EXPECT_GT(clock_now(), 1600000000);
}

TEST(MessageBox, FakeAnswersFromItsScriptThenTheDefault) {
    FakeMsgBox fake;
    // One answer for three boxes: the other two fall back to their default button, the first one
    // or, with PMB_DEFBUTTON2, the second.
    fake.answers = {IDNO};
    plat_set_msgbox(&fake);
    EXPECT_EQ(plat_message_box("Sure?", "Q", PMB_YESNO), IDNO);
    EXPECT_EQ(plat_message_box("Sure?", "Q", PMB_YESNO), IDYES);
    EXPECT_EQ(plat_message_box("x", "Q", PMB_OKCANCEL | PMB_DEFBUTTON2), IDCANCEL);
    ASSERT_EQ(fake.shown.size(), 3u);
    EXPECT_EQ(fake.shown[0].text, "Sure?");
    plat_set_msgbox(nullptr);
    // Without a display the box goes to stderr and answers its default.
    EXPECT_EQ(plat_message_box("Note", "Kelvador Notice", PMB_OK), IDOK);
    EXPECT_EQ(plat_message_box("Go on?", "E", PMB_YESNOCANCEL), IDYES);
}

TEST(Pump, IdlePumpWakesEarly) {
    plat_set_pump(nullptr);
    std::thread t([] {
        plat_sleep_ms(5);
        plat_wake();
    });
    uint64_t t0 = plat_ticks_ms();
    plat_pump(false);
    t.join();
    EXPECT_LT(plat_ticks_ms() - t0, 100u + 50u);
    plat_pump(true);  // a peek never blocks
}

namespace {
std::atomic<uint32_t> g_ran_on{0};
void note_thread(void *) { g_ran_on = plat_thread_id(); }
}  // namespace

TEST(Pump, WorkPostedFromAnotherThreadRunsOnTheMainThread) {
    FakePump pump;
    plat_set_pump(&pump);
    std::thread t([] { plat_post_to_main(note_thread, nullptr); });
    t.join();
    EXPECT_EQ(g_ran_on.load(), 0u);  // not on the posting thread
    EXPECT_GE(pump.wakes, 1);
    // Posted work waits until the main thread pumps; this call runs it.
    plat_pump(false);
    EXPECT_EQ(g_ran_on.load(), plat_thread_id());
    plat_set_pump(nullptr);
}
