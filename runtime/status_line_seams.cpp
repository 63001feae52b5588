// Seam until the modifier keys are built: a character stays as it is.

#include "runtime/status_line.h"

int apply_modifiers(int c) {
    return c;
}
