#pragma once
// One item off a stored message, and the SETUP-KEY function (the next-input unit).

#include <cstdint>

// Reads the item at p into the current input item (cur_char, or fn_code with fn_p1/fn_p2)
// and returns the position after it; at the terminating 0 the position stays at p.
const uint8_t *split_next_input(const uint8_t *p);
// SETUP-KEY: asks for a key and opens its assignment.
void setup_key();
