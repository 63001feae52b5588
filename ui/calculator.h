#pragma once
// The calculator.

// 1 while the calculator screen runs (its button labels use font 5).
extern int calc_keys_shown;
