#pragma once
// Activities: the shown flag of the activity frame.

// 1 while an activity frame is drawn on the screen.
extern int act_frame_drawn;
