#pragma once
// The window-message pump that device waits run. The device main loop owns the main
// thread and pumps from inside its waits; the back end (GTK in the program, a fake in
// tests) does one step of the host's event loop per call.

class PumpBackend {
public:
    virtual ~PumpBackend() = default;
    // One step: with peek, return at once when nothing waits; else block until an event
    // or a wake() and handle it. Nothing wakes an idle program: every change another thread
    // makes that the main loop must see is followed by a wake().
    virtual void pump(bool peek) = 0;
    // Thread-safe: makes a blocked pump() return soon.
    virtual void wake() = 0;
};

void plat_set_pump(PumpBackend *b);  // nullptr: the built-in idle pump
PumpBackend *plat_pump_backend();

// One pump step through the current back end; then runs what other threads posted.
void plat_pump(bool peek);
// Thread-safe wake of the main thread's pump.
void plat_wake();
// Thread-safe: runs fn(arg) on the main thread at its next pump step (beeps, menu labels,
// the speech task: anything that must not run on the thread that asks for it).
void plat_post_to_main(void (*fn)(void *), void *arg);
// Runs what was posted; the main thread's pump calls it.
void plat_run_posted();

// The fake for tests: counts steps and runs a scripted action on each.
class FakePump : public PumpBackend {
public:
    void pump(bool peek) override;
    void wake() override { ++wakes; }
    int steps = 0;
    int peeks = 0;
    int wakes = 0;
    // Called on every step with the step number (1-based).
    void (*on_step)(int step, void *ctx) = nullptr;
    void *ctx = nullptr;
};
