// Seam until the speech line reads it: the currency flag is plain state.

#include "speech/spch_euro.h"

int spch_euro_flag = 0;
