#pragma once
// Software timers: 30 entries counted in 10 ms ticks, 5 at a time on a tick every 50 ms,
// the way the device's firmware counts timer interrupts. The timer thread wakes only for
// the ticks on which a timer runs out.

#include <cstdint>

constexpr int TIMERS = 30;
typedef void (*timer_callback)();

int timer_alloc();  // -1 when all are in use (after the report)
void timer_set(int which, uint32_t ticks, timer_callback cb);
void timer_start(int which, uint32_t ticks);
void timer_restart(int which);
void timer_stop(int which);
void timer_free(int *which);
uint32_t timer_count(int which);
uint8_t timer_expired(int which);
// Main thread only: waits ms/10 ticks while pumping window messages.
void timer_delay_ms(unsigned ms);

// Waits for another thread's end; true when it ended in time.
class PlatThread;
bool wait_thread(PlatThread *hThread, unsigned dwMS);

// One tick of 50 ms (5 ticks of 10 ms) over the table, under the device lock.
void timer_interrupt();

// The timer thread. Pausing holds the tick (serial and link code pause it while they work).
bool timer_thread_start();
// Stops the thread, waiting at most ms: true when no thread runs any more. A thread still
// inside a callback is kept, and a later call waits for it again.
bool timer_thread_stop(unsigned ms = 150);
bool timer_thread_running();
void timer_pause(bool on);
bool timer_paused();

// Test helper: frees every timer.
void timer_reset_all_for_test();
// Test helper: true while nothing wrote just outside the table since the last reset.
bool timer_guards_intact_for_test();
