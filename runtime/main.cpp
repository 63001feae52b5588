#include "runtime/main.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/pump.h"
#include "platform/thread.h"
#include "runtime/assert.h"
#include "runtime/timers.h"

uint32_t s_idThreadMain = 0;

namespace {
std::atomic<bool> g_startup{true};
std::atomic<bool> g_nosave{false};
void (*g_poweroff_hook)(int, int) = nullptr;

// The busy flags of a recording, a memory transfer and the random-keys test make the pump
// peek; none of them can be set yet.
bool pump_must_peek() { return false; }
}  // namespace

bool main_in_startup() { return g_startup.load(); }
void main_set_startup(bool on) { g_startup.store(on); }
bool main_nosave() { return g_nosave.load(); }

void main_set_poweroff_hook_for_test(void (*hook)(int, int)) { g_poweroff_hook = hook; }

void PowerOff(int a, int b, int save, int show_wait, int c) {
    if (!save) g_nosave.store(true);
    if (g_poweroff_hook) {
        g_poweroff_hook(save, show_wait);
        abort();  // the hook must not return
    }
    // Until the window and the saving of vocabulary exist, power-off only ends the process.
    timer_thread_stop(150);
    fflush(nullptr);
    exit(0);
}

void PumpMessages() {
    if (plat_on_main_thread()) error_screen_run_pending();
    plat_pump(pump_must_peek());
}
