#include "platform/pump.h"

#include <atomic>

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
void plat_pump(bool peek) { plat_pump_backend()->pump(peek); }
void plat_wake() { plat_pump_backend()->wake(); }

void FakePump::pump(bool peek) {
    ++steps;
    if (peek) ++peeks;
    if (on_step) on_step(steps, ctx);
}
