#pragma once
// Import from older device families.

#include <cstdint>

// The older devices' character table: entry 0 keeps the byte, any other entry replaces it.
extern const uint8_t (&import_char_tab)[256];

// Loads a Halvrin file into the entire device.
void halvrin_load();
