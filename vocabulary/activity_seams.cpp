// Seam until activities are built: there is no activity list to rebuild.

#include "vocabulary/activity.h"

void act_build_list() {}
