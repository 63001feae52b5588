// Seam until the idle pump reads it: the flag is only held.

#include "runtime/io_wait.h"

int wait_any_key_waiting = 0;
