// Seam until the modifier keys exist: SHIFT is never pending.

#include "runtime/status.h"

int shift_pending = 0;
