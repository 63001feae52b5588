#include "runtime/timers.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/pump.h"
#include "platform/thread.h"
#include "runtime/assert.h"
#include "runtime/main.h"

namespace {

struct Timer {
    uint32_t reload;
    uint32_t count;
    uint8_t in_use;
    uint8_t expired;
    timer_callback callback;
};

// The table with a guard entry on each side: a write to index -1 or TIMERS that got past
// the index checks lands in a guard, where the tests see it.
Timer g_slots[TIMERS + 2];
Timer *const g_timers = g_slots + 1;
const Timer kGuard = {0x5A5A5A5A, 0xA5A5A5A5, 0x5A, 0xA5, nullptr};

bool same(const Timer &a, const Timer &b) {
    return a.reload == b.reload && a.count == b.count && a.in_use == b.in_use &&
           a.expired == b.expired && a.callback == b.callback;
}
// Guards the table's fields between the main thread and the tick. Never held across a
// callback, and never the device lock, so the main thread's timer operations cannot
// invert the order against the screen lock.
std::mutex g_table_mu;
std::atomic<bool> in_timerint{false};
std::atomic<bool> g_paused{false};

struct TimerThread {
    std::atomic<bool> stop{false};
    PlatThread thread;
    Event sleep{false, false};
};
TimerThread *g_thread = nullptr;

// The ticks keep to a 50 ms grid from the timer thread's start, but the thread sleeps until
// the tick on which the first running timer runs out, or until a timer starts. The ticks in
// between only count down; whoever starts or reads a timer brings the table up to the tick
// that is due first, so every timer runs out on the tick it would have with a tick every
// 50 ms. Under g_table_mu.
using TickTime = std::chrono::steady_clock::time_point;
constexpr std::chrono::milliseconds kTick{50};
struct TickClock {
    bool on = false;       // the timer thread keeps the ticks
    TickTime base;         // the time of tick 0
    int64_t done = 0;      // the last tick whose effect is in the table
    bool in_tick = false;  // the thread runs tick `done`
};
TickClock g_clock;

int64_t tick_due_now() {
    return (std::chrono::steady_clock::now() - g_clock.base) / kTick;
}

// Ticks after `done` until the first running timer runs out; 0 when none runs.
int64_t ticks_to_expiry() {
    int64_t first = 0;
    for (int i = 0; i < TIMERS; i++) {
        const Timer &t = g_timers[i];
        if (!t.count) continue;
        int64_t k = (int64_t(t.count) + 4) / 5;
        if (!first || k < first) first = k;
    }
    return first;
}

// Counts the running timers down by the ticks that are past, short of the tick on which one
// runs out: that one is the thread's, with its callbacks.
void catch_up() {
    if (!g_clock.on || g_clock.in_tick) return;
    int64_t n = tick_due_now() - g_clock.done;
    if (n <= 0) return;
    int64_t first = ticks_to_expiry();
    if (g_paused.load() || !first) {
        g_clock.done += n;  // a paused tick counts nothing
        return;
    }
    if (n > first - 1) n = first - 1;
    for (int i = 0; i < TIMERS; i++)
        if (g_timers[i].count) g_timers[i].count -= uint32_t(5 * n);
    g_clock.done += n;
}

void wake_thread() {
    if (g_thread) g_thread->sleep.set();
}

bool valid(int which) {
    ASSERT(which < TIMERS && which >= 0);
    return which < TIMERS && which >= 0;
}

// The tick's lock, given up when the thread is told to stop: the main thread may hold the
// device lock as it powers off (a click on the face's power button does) and then waits
// for this thread to end.
bool enter_device_lock(TimerThread *t) {
    while (!device_lock().try_enter()) {
        if (t->stop.load()) return false;
        plat_sleep_ms(1);
    }
    return true;
}

void thread_main(void *arg) {
    TimerThread *t = static_cast<TimerThread *>(arg);
    PlatThread::set_current_priority(ThreadPriority::AboveNormal);
    {
        std::lock_guard<std::mutex> g(g_table_mu);
        g_clock = TickClock{true, std::chrono::steady_clock::now(), 0, false};
    }
    while (!t->stop.load()) {
        long sleep_ms = -1;  // until a timer starts
        bool tick = false;
        {
            std::lock_guard<std::mutex> g(g_table_mu);
            catch_up();
            int64_t first = g_paused.load() ? 0 : ticks_to_expiry();
            if (first) {
                TickTime now = std::chrono::steady_clock::now();
                TickTime at = g_clock.base + (g_clock.done + first) * kTick;
                if (now >= at) {
                    // Held up for more than a tick: the ticks lost are not made up.
                    if (now - at >= kTick) g_clock.base += ((now - at) / kTick) * kTick;
                    g_clock.done += first;
                    g_clock.in_tick = true;
                    tick = true;
                } else {
                    auto left = std::chrono::ceil<std::chrono::milliseconds>(at - now);
                    sleep_ms = long(left.count());
                }
            }
        }
        if (tick) {
            if (enter_device_lock(t)) {
                timer_interrupt();
                device_lock().leave();
            }
            std::lock_guard<std::mutex> g(g_table_mu);
            g_clock.in_tick = false;
            continue;
        }
        t->sleep.wait(sleep_ms);
    }
    std::lock_guard<std::mutex> g(g_table_mu);
    g_clock.on = false;
}

}  // namespace

int timer_alloc() {
    int i;
    {
        std::lock_guard<std::mutex> g(g_table_mu);
        for (i = 0; i < TIMERS; i++) {
            if (!g_timers[i].in_use) {
                g_timers[i].in_use = 1;
                g_timers[i].callback = nullptr;
                return i;
            }
        }
    }
    ASSERT(i < TIMERS);
    return -1;
}

void timer_set(int which, uint32_t ticks, timer_callback cb) {
    if (!valid(which)) return;
    std::lock_guard<std::mutex> g(g_table_mu);
    Timer &t = g_timers[which];
    t.reload = ticks ? ticks : 1;
    t.callback = cb;
    t.count = 0;
    t.expired = 0;
}

void timer_start(int which, uint32_t ticks) {
    if (!valid(which)) return;
    {
        std::lock_guard<std::mutex> g(g_table_mu);
        catch_up();
        Timer &t = g_timers[which];
        t.expired = 0;
        t.reload = t.count = ticks ? ticks : 1;
    }
    wake_thread();
}

void timer_restart(int which) {
    if (!valid(which)) return;
    {
        std::lock_guard<std::mutex> g(g_table_mu);
        catch_up();
        g_timers[which].count = g_timers[which].reload;
        g_timers[which].expired = 0;
    }
    wake_thread();
}

void timer_stop(int which) {
    if (!valid(which)) return;
    std::lock_guard<std::mutex> g(g_table_mu);
    g_timers[which].count = 0;
    g_timers[which].expired = 0;
}

void timer_free(int *which) {
    ASSERT(*which < TIMERS && *which >= 0);
    if (*which < TIMERS && *which >= 0) {
        std::lock_guard<std::mutex> g(g_table_mu);
        Timer &t = g_timers[*which];
        t.reload = t.count = 0;
        t.in_use = t.expired = 0;
    }
    *which = -1;
}

uint32_t timer_count(int which) {
    if (!valid(which)) return 0;
    std::lock_guard<std::mutex> g(g_table_mu);
    catch_up();
    return g_timers[which].count;
}

uint8_t timer_expired(int which) {
    if (!valid(which)) return 0;
    std::lock_guard<std::mutex> g(g_table_mu);
    return g_timers[which].expired;
}

void timer_delay_ms(unsigned ms) {
    ASSERT(plat_thread_id() == s_idThreadMain);
    int t = timer_alloc();
    if (t < 0) return;
    unsigned ticks = ms / 10;
    timer_start(t, ticks ? ticks : 1);
    while (!timer_expired(t)) PumpMessages();
    timer_free(&t);
}

bool wait_thread(PlatThread *hThread, unsigned dwMS) {
    ASSERT(hThread);
    ASSERT(dwMS);
    if (!hThread || !dwMS) return false;
    return hThread->wait(long(dwMS));
}

void timer_interrupt() {
    LockHold hold(device_lock());
    ASSERT(!in_timerint);
    in_timerint = true;
    bool polled = false;  // a timer without a callback ran out: someone waits for it
    for (int i = 0; i < TIMERS; i++) {
        timer_callback cb = nullptr;
        bool fired = false;
        {
            std::lock_guard<std::mutex> g(g_table_mu);
            Timer &t = g_timers[i];
            if (t.count == 0) continue;
            if (t.count <= 5) {
                t.count = 0;
                t.expired = 1;
                cb = t.callback;
                fired = true;
            } else {
                t.count -= 5;
            }
        }
        if (fired && cb) cb();
        if (fired && !cb) polled = true;
    }
    in_timerint = false;
    // The main thread sleeps in its pump; callbacks wake it themselves when they change
    // what it must see (keys, drawing, the status line).
    if (polled) plat_wake();
}

bool timer_thread_start() {
    if (g_thread) return g_thread->thread.running();
    g_thread = new TimerThread;
    if (!g_thread->thread.start(thread_main, g_thread)) return false;
    return true;
}

bool timer_thread_stop(unsigned ms) {
    if (!g_thread) return true;
    g_thread->stop.store(true);
    g_thread->sleep.set();
    if (!g_thread->thread.wait(long(ms))) return false;  // kept, to be waited for again
    delete g_thread;
    g_thread = nullptr;
    return true;
}

bool timer_thread_running() {
    return g_thread && g_thread->thread.running();
}
void timer_pause(bool on) {
    {
        std::lock_guard<std::mutex> g(g_table_mu);
        catch_up();
        g_paused.store(on);
    }
    wake_thread();
}
bool timer_paused() {
    return g_paused.load();
}

void timer_reset_all_for_test() {
    std::lock_guard<std::mutex> g(g_table_mu);
    for (int i = 0; i < TIMERS; i++) g_timers[i] = Timer{};
    g_slots[0] = g_slots[TIMERS + 1] = kGuard;
}

bool timer_guards_intact_for_test() {
    std::lock_guard<std::mutex> g(g_table_mu);
    return same(g_slots[0], kGuard) && same(g_slots[TIMERS + 1], kGuard);
}
