#pragma once
// The icon library: the icon chooser.

// The icon browser: start -1 opens the category list, -2 resumes where it was left,
// 0..127 opens the category of that icon. 1 when an icon was chosen (name of at most 8
// characters, label when given), 0 when cancelled.
int icon_choose(int start, char *name, char *label);
