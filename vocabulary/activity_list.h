#pragma once
// Activities: the list shown on the activity keys.

// Directory position of the first activity on the activity keys in list mode, -1 when none.
extern int act_first_shown;
