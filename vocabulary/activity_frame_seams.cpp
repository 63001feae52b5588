// The activity keys' redraw flag until the activity display is built: plain state.

#include "vocabulary/activity_frame.h"

int act_frame_drawn = 0;
