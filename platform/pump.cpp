/*
 * Runs event loop steps through a replaceable back end and brings work from other threads to the
 * pumping thread. Posting queues a function under a mutex and wakes the pump; each step lets the
 * back end work first and then empties the queue. While no back end is installed, a built-in idle
 * pump stands in.
 */
#include "platform/pump.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <utility>

#include "platform/thread.h"

namespace {

// Without a window there is nothing to wait for but time: a blocking step sleeps for
// the period of the wake timer, unless woken.
class IdlePump : public PumpBackend {
public:
    void pump(bool peek) override {
        if (peek) return;
        wake_.wait(100);
        wake_.reset();
    }
    void wake() override { wake_.set(); }

private:
    Event wake_{true, false};
};

IdlePump g_idle;
std::atomic<PumpBackend *> g_backend{nullptr};

}  // namespace

void plat_set_pump(PumpBackend *b) { g_backend.store(b); }
PumpBackend *plat_pump_backend() {
    PumpBackend *b = g_backend.load();
    return b ? b : &g_idle;
}
namespace {
std::mutex g_posted_mu;
std::deque<std::pair<void (*)(void *), void *>> g_posted;
}  // namespace

void plat_pump(bool peek) {
    plat_pump_backend()->pump(peek);
    plat_run_posted();
}
void plat_wake() { plat_pump_backend()->wake(); }

void plat_post_to_main(void (*fn)(void *), void *arg) {
    {
        std::lock_guard<std::mutex> g(g_posted_mu);
        g_posted.emplace_back(fn, arg);
    }
    // The wake must follow the push, so that the woken step finds the job.
    plat_wake();
}

void plat_run_posted() {
    for (;;) {
        std::pair<void (*)(void *), void *> job;
        {
            // The lock covers only the removal. A job runs without it and may post again; the loop
            // then runs that new job too before it returns.
            std::lock_guard<std::mutex> g(g_posted_mu);
            if (g_posted.empty()) return;
            job = g_posted.front();
            g_posted.pop_front();
        }
        job.first(job.second);
    }
}

void FakePump::pump(bool peek) {
    ++steps;
    if (peek) ++peeks;
    if (on_step) on_step(steps, ctx);
}
