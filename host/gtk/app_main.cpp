// The program's entry.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/path.h"
#include "platform/thread.h"
#include "runtime/buffer.h"
#include "runtime/main.h"
#include "runtime/timers.h"

int main(int argc, char **argv) {
    s_idThreadMain = plat_thread_id();
    plat_set_main_thread(s_idThreadMain);
    char cwd[4096];
    path_set_data_folder(getcwd(cwd, sizeof cwd) ? cwd : ".");
    timer_thread_start();
    buf_init_guards();
    fprintf(stderr, "kelvador-zavo: the device window is not available in this build yet\n");
    PowerOff(0, 1, 1, 0, 0);
}
