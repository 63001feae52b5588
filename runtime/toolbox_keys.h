#pragma once
// The toolbox key table: the layout of keys 0..127 while the toolbox is open.

#include <cstdint>

// The entry of the layout in force for key 0..127: {function code, character, shifted
// character, 0}. Any other key gives an empty entry.
void toolbox_key_entry(int key, uint8_t out[4]);
