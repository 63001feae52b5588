/*
 * Answers the time from the system clock or, while g_fake is set, from a test value. The same flag
 * turns clock_set_local() into a recorder, whose last call and count share g_set_lock.
 */
#include "platform/clock.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<bool> g_fake{false};
std::atomic<long long> g_fake_time{0};
std::mutex g_set_lock;
ClockSetCall g_last_set{};
int g_set_count = 0;
}  // namespace

time_t clock_now() {
    if (g_fake.load()) return time_t(g_fake_time.load());
    return time(nullptr);
}

struct tm clock_local() {
    time_t t = clock_now();
    struct tm out {};
    localtime_r(&t, &out);
    return out;
}

void clock_set_for_test(time_t t) {
    // The value goes in before the flag, so a thread that sees the test clock on does not read an
    // older time.
    g_fake_time.store((long long)t);
    g_fake.store(true);
}
void clock_advance_for_test(long seconds) {
    g_fake_time.fetch_add(seconds);
}
void clock_clear_for_test() {
    g_fake.store(false);
}

void clock_set_local(int year, int month, int day, int hours, int minutes, int seconds) {
    if (g_fake.load()) {
        std::lock_guard<std::mutex> hold(g_set_lock);
        g_last_set = {year, month, day, hours, minutes, seconds};
        g_set_count++;
        return;
    }
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hours;
    t.tm_min = minutes;
    t.tm_sec = seconds;
    // Lets mktime() work out whether summer time applies; 0 would put a summer time one hour off.
    t.tm_isdst = -1;
    time_t when = mktime(&t);
    // A time that mktime() cannot represent leaves the clock alone.
    if (when == time_t(-1)) return;
    struct timespec ts {
        when, 0
    };
    // EPERM without CAP_SYS_TIME: the clock stays as it is, unreported.
    (void)clock_settime(CLOCK_REALTIME, &ts);
}

ClockSetCall clock_last_set_for_test() {
    std::lock_guard<std::mutex> hold(g_set_lock);
    return g_last_set;
}
int clock_set_count_for_test() {
    std::lock_guard<std::mutex> hold(g_set_lock);
    return g_set_count;
}
