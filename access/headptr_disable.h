#pragma once
// DISABLE HEADPTR: the notice box with head-pointer input suppressed; the box's result.
int disable_headptr();
