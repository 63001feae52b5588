// No head pointer can be connected yet: nothing to start or stop, no cell under it.
#include "access/headptr.h"

void headptr_start() {}
void headptr_dwell_start() {}
void headptr_dwell_stop() {}
int headptr_cell() {
    return -1;
}
void headptr_select(int) {}
