// Seams until switch scanning is built: no switch event, no method, no held key.
#include "access/scan_wait.h"

int scan_get_switch() {
    return -1;
}
int scan_method_active() {
    return 0;
}
int scan_take_held_key() {
    return -1;
}
