#pragma once
// Function codes: the name table, the character classes and the insert-sequence state.

#include <cstdint>

// Character classes of text and message bytes: 1 word separator, 2 a function code of the
// device, 4 a function-item lead byte (0xA4..0xA6).
extern uint8_t char_class[256];
// Upper-case names of the function codes ("UNKNOWN" where no function has the code).
extern const char *fn_names[256];

// Insert-sequence mode: the waiting rest of the message and its read position.
extern uint8_t *sx_buf;
extern uint8_t *sx_out;
