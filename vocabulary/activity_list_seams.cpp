// Seam until activities are built: only the list's first position is kept.

#include "vocabulary/activity_list.h"

int act_first_shown = -1;
