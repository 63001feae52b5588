#pragma once
// Switch scanning: the scan highlight's save and restore around other drawing.

#include <cstdint>

// Under the device lock, nested by a counter: the first save takes the scan highlight off
// the screen, the restore that brings the counter back to 0 draws it again. A restore at
// counter 0 is a failed check.
void led_state_save();
void led_state_restore();
extern int led_state_saved;

// Scanning state at start-up and after a change of selection technique.
void scan_startup_reset();
void scan_reconfigure(int full);
// A switch event (switch bits, pressed 1 or released 0) into the switch event ring.
void scan_post_switch(int bits, int down);
// True when the switch event ring holds nothing.
bool scan_switch_ring_empty();

// The light block of the scan: byte = light column, bit = light row.
extern uint8_t scan_light_mask[16];
// Predictive selection of one keyboard location (0..127): 0 only when it is forbidden.
int scan_location_allowed(int location);
// Predictive selection of one item (an activity key's column): 0 only when it is forbidden.
int scan_item_allowed(int item);
// Set when a selection was made (the idle pump restarts scanning from it); input from the
// face clears it.
extern int scan_selection_done;
// Set while switch scanning runs.
extern int scan_running;
