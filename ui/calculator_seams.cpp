// Calculator seam until the calculator is built: its screen never runs.

#include "ui/calculator.h"

int calc_keys_shown = 0;
