#pragma once
// The debugging menu and its random-keys test.

#include <cstdint>

// Set (to RANDOM_KEYS_ON) while the random-keys test runs.
extern int RandomKeysMarker;
constexpr uint32_t RANDOM_KEYS_ON = 0x5372766F;  // "ovrS"

// Starts (1) or ends (0) the random-keys test's marker. While it is set the PC's own
// message boxes and file dialogs answer at once, so that no dialog stalls the test.
void rk_set_marker(int on);

// Row handlers of the DEBUGGING MENU.
void dbg_random_keys_test(int event, int position);
void dbg_random_keys_seed(int event, int position);
void dbg_random_keys_limit(int event, int position);
void dbg_computer_escape(int event, int position);

// A typed number as the seed and limit rows read it: its leading decimal digits (none
// gives 0), clamped to max.
uint32_t dbg_read_number(const char *text, uint32_t max);
