// Seams until switch scanning exists: no scan method runs (the current row is the empty
// method), so no switch event is handed on, no scan timer runs, no start handler or prompt
// exists, and the direct-selection fallback serves every
// selection technique that has no scan method of its own (KEYBOARD and above 4).

#include "access/scan_pump.h"
#include "runtime/settings.h"

int scan_start_pending = 0;
int scan_switch_suspended = 0;
int scan_tick_paused = 0;
int scan_key_handled = 0;
int scan_cur_row = 0, scan_cur_col = 0;

int scan_dispatch_switch() {
    return -1;
}
void scan_start_method() {}
void scan_stop_prompt() {}
int scan_cur_method_row() {
    return -1;
}
void scan_timer_restart(int) {}
bool scan_type_step() {
    return false;
}
bool scan_is_direct_fallback() {
    unsigned technique = status.get(37, 0, 3);
    return technique == 0 || technique > 4;
}
