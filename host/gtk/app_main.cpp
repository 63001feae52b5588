// The program's entry: GTK on the main thread, the timer thread, then the device.

#include <unistd.h>

#include <cstdio>

#include "host/quorvel_mixer.h"
#include "platform/alsa/alsa_backend.h"
#include "platform/espeak/espeak_backend.h"
#include "platform/gtk/gtk_platform.h"
#include "platform/path.h"
#include "runtime/main.h"
#include "runtime/timers.h"
#include "ui/fonts.h"

namespace {
// The timer thread runs from before the window exists until the exit handlers.
struct TimerThreadLife {
    TimerThreadLife() { timer_thread_start(); }
    ~TimerThreadLife() { timer_thread_stop(150); }
} g_timer_thread;
}  // namespace

int main(int, char **) {
    plat_gtk_prepare();
    // The data folder is the folder that is current at start.
    char cwd[4096];
    path_set_data_folder(getcwd(cwd, sizeof cwd) ? cwd : ".");
    plat_alsa_install();
    plat_espeak_install(alsa_wave_sink());
    // The fonts and the speech engine load on threads of their own once the window shows the
    // face: started beside GTK's start they slowed it by about as much as they took. The
    // mixer opens then too (it reads ALSA's configuration); the volume it keeps, which every
    // way out puts back, is still the one from before the device first sets it, since that
    // first set opens it when no frame came first.
    plat_gtk_after_first_frame([] {
        fonts_build_early();
        plat_espeak_prepare();
        mixer_open();
    });
    if (!plat_gtk_init()) {
        fprintf(stderr, "kelvador-zavo: cannot open the display\n");
        return 1;
    }
    // The device ends the process itself (Shutdown); WinMain returns only when start-up
    // stopped early: another instance runs, or no window could be made.
    WinMain();
    mixer_close();
    return 0;
}
