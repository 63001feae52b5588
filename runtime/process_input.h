#pragma once
// The main loop's key-to-message step.

#include <cstdint>

// The message of a key code (0: the PC key word waits), a work buffer the caller owns and
// gives back, or nullptr when the key gives none.
uint8_t *ProcessInput(int key);
