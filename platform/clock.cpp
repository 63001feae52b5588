#include "platform/clock.h"

#include <atomic>

namespace {
std::atomic<bool> g_fake{false};
std::atomic<long long> g_fake_time{0};
}  // namespace

time_t clock_now() {
    if (g_fake.load()) return time_t(g_fake_time.load());
    return time(nullptr);
}

struct tm clock_local() {
    time_t t = clock_now();
    struct tm out{};
    localtime_r(&t, &out);
    return out;
}

void clock_set_for_test(time_t t) {
    g_fake_time.store((long long)t);
    g_fake.store(true);
}
void clock_advance_for_test(long seconds) { g_fake_time.fetch_add(seconds); }
void clock_clear_for_test() { g_fake.store(false); }
