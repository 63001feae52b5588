// Copying activities between user areas (written in the next step).
#include "vocabulary/activity.h"
void act_copy_to_area(int) {}
