#include "runtime/timers.h"

#include <gtest/gtest.h>

#include "platform/pump.h"
#include "platform/thread.h"
#include "runtime/main.h"
#include "tests/support.h"

namespace {
int g_fired = 0;
void on_fire() { g_fired++; }

struct Timers : ::testing::Test {
    void SetUp() override {
        timer_reset_all_for_test();
        g_fired = 0;
    }
    void TearDown() override { timer_reset_all_for_test(); }
    ReportCatcher reports;
};

int ticks_until_expired(int t) {
    for (int n = 1; n <= 100; n++) {
        timer_interrupt();
        if (timer_expired(t)) return n;
    }
    return -1;
}
}  // namespace

TEST_F(Timers, TicksToExpiry) {
    struct Case {
        uint32_t ticks;
        int expires_on;
    } cases[] = {{0, 1}, {1, 1}, {5, 1}, {6, 2}, {10, 2}, {12, 3}, {100, 20}};
    for (const Case &c : cases) {
        int t = timer_alloc();
        timer_start(t, c.ticks);
        EXPECT_EQ(ticks_until_expired(t), c.expires_on) << c.ticks;
        EXPECT_EQ(timer_count(t), 0u);
        timer_free(&t);
        EXPECT_EQ(t, -1);
    }
}

TEST_F(Timers, SetRestartStopAndCallback) {
    int t = timer_alloc();
    timer_set(t, 7, on_fire);
    timer_interrupt();
    EXPECT_EQ(g_fired, 0);  // set, not running
    timer_restart(t);
    EXPECT_EQ(timer_count(t), 7u);
    timer_interrupt();
    timer_interrupt();
    EXPECT_EQ(g_fired, 1);
    EXPECT_EQ(timer_expired(t), 1);
    timer_stop(t);
    EXPECT_EQ(timer_expired(t), 0);
    // A freed timer keeps no reload: restarting the stale index starts nothing.
    int stale = t;
    timer_free(&t);
    timer_restart(stale);
    EXPECT_EQ(timer_count(stale), 0u);
}

TEST_F(Timers, AllocationIsFirstFreeAndTheThirtyFirstFails) {
    int ids[TIMERS];
    for (int i = 0; i < TIMERS; i++) ids[i] = timer_alloc();
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[TIMERS - 1], TIMERS - 1);
    EXPECT_EQ(timer_alloc(), -1);
    EXPECT_TRUE(reports.saw("i < TIMERS"));
    timer_free(&ids[4]);
    EXPECT_EQ(timer_alloc(), 4);
}

TEST_F(Timers, AnIndexOutsideTheTableIsReportedAndTouchesNothing) {
    timer_start(-1, 5);
    timer_stop(TIMERS);
    EXPECT_EQ(timer_count(-1), 0u);
    EXPECT_EQ(timer_expired(30), 0);
    int bad = -1;
    timer_free(&bad);
    EXPECT_TRUE(reports.saw("which < TIMERS && which >= 0"));
    EXPECT_TRUE(reports.saw("*which < TIMERS && *which >= 0"));
}

// Every operation with the indexes just outside the table writes nowhere and leaves the
// timers inside alone.
TEST_F(Timers, AnIndexJustOutsideTheTableWritesNowhere) {
    int first = timer_alloc(), last = -1;
    for (int i = 1; i < TIMERS; i++) last = timer_alloc();
    ASSERT_EQ(last, TIMERS - 1);
    timer_start(first, 70);
    timer_start(last, 30);
    for (int bad : {-1, TIMERS}) {
        timer_set(bad, 9, on_fire);
        timer_start(bad, 9);
        timer_restart(bad);
        timer_stop(bad);
        EXPECT_EQ(timer_count(bad), 0u);
        EXPECT_EQ(timer_expired(bad), 0);
        int which = bad;
        timer_free(&which);
        EXPECT_EQ(which, -1);
    }
    EXPECT_TRUE(timer_guards_intact_for_test());
    EXPECT_EQ(timer_count(first), 70u);
    EXPECT_EQ(timer_count(last), 30u);
    for (int i = 0; i < 20; i++) timer_interrupt();
    EXPECT_EQ(g_fired, 0);  // no callback was set anywhere
    EXPECT_TRUE(timer_guards_intact_for_test());
}

namespace {
void tick_on_pump(int, void *) { timer_interrupt(); }
}  // namespace

TEST_F(Timers, DelayPumpsUntilItsTimerExpires) {
    s_idThreadMain = plat_thread_id();
    plat_set_main_thread(s_idThreadMain);
    FakePump pump;
    pump.on_step = tick_on_pump;
    plat_set_pump(&pump);
    timer_delay_ms(25);  // 2 ticks: one tick of 50 ms
    EXPECT_EQ(pump.steps, 1);
    pump.steps = 0;
    timer_delay_ms(120);  // 12 ticks
    EXPECT_EQ(pump.steps, 3);
    plat_set_pump(nullptr);
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(Timers, StartRacingTheTickIsNotLost) {
    int t = timer_alloc();
    std::atomic<bool> stop{false};
    std::thread ticker([&] {
        while (!stop) timer_interrupt();
    });
    // A tick that saw the short period must not write its result over the long start: the
    // start leaves a running timer, never one wiped to 0 (reaching 0 honestly would take
    // hundreds of millions of ticks).
    int lost = 0;
    for (int i = 0; i < 20000; i++) {
        timer_start(t, 3);
        timer_start(t, 4000000000u);
        if (timer_count(t) == 0 || timer_expired(t)) lost++;
    }
    stop = true;
    ticker.join();
    EXPECT_EQ(lost, 0);
}

TEST_F(Timers, ThreadTicksAndStops) {
    int t = timer_alloc();
    timer_start(t, 5);
    ASSERT_TRUE(timer_thread_start());
    for (int i = 0; i < 100 && !timer_expired(t); i++) plat_sleep_ms(10);
    EXPECT_EQ(timer_expired(t), 1);
    timer_thread_stop(150);
    EXPECT_FALSE(timer_thread_running());
}

namespace {
std::atomic<int> g_short_fired{0}, g_short_at_long{-1};
int g_short = -1;
void short_fired() {
    g_short_fired++;
    timer_restart(g_short);
}
void long_fired() {
    g_short_at_long = g_short_fired.load();
}
}  // namespace

TEST_F(Timers, SleepingThreadKeepsEveryTick) {
    // The thread sleeps between the ticks on which timers run out; the ticks in between
    // still count. A 5-tick timer restarted by its callback runs out on every tick, so a
    // 12-tick timer started with it runs out on its third firing (ticks 1, 2, 3).
    g_short_fired = 0;
    g_short_at_long = -1;
    g_short = timer_alloc();
    int lng = timer_alloc();
    int slow = timer_alloc();
    timer_set(g_short, 5, short_fired);
    timer_set(lng, 12, long_fired);
    timer_start(slow, 100000);  // far off: the thread would sleep ~8 minutes for it
    ASSERT_TRUE(timer_thread_start());
    plat_sleep_ms(120);
    // Read back, the far timer has lost 5 ticks for every 50 ms gone.
    EXPECT_LE(timer_count(slow), 100000u - 10u);
    EXPECT_EQ(timer_expired(slow), 0);
    // A start wakes the sleeping thread.
    timer_restart(g_short);
    timer_restart(lng);
    for (int i = 0; i < 500 && g_short_at_long < 0; i++) plat_sleep_ms(10);
    EXPECT_EQ(g_short_at_long.load(), 3);
    timer_stop(g_short);
    int delay = timer_alloc();
    timer_start(delay, 1);
    for (int i = 0; i < 500 && !timer_expired(delay); i++) plat_sleep_ms(10);
    EXPECT_EQ(timer_expired(delay), 1);
    timer_thread_stop(150);
    EXPECT_FALSE(timer_thread_running());
    EXPECT_TRUE(reports.reports().empty());
}
