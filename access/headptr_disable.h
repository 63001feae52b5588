#pragma once
// DISABLE HEADPTR: the notice box with head-pointer input suppressed; the box's result.
int disable_headptr();
// Set while that box is open: dwelling on keys selects nothing.
extern int headptr_suppress;
