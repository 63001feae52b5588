#pragma once
// The device face under the mouse: the left button strip and the 8 x 16 keyboard become
// key codes, and each key's small light is drawn at its place or taken back by putting
// the face's own pixels there again from the light memory.

#include <atomic>

// Key location 0..127 of the 128-key grid under a face point (grouped to the cell's first
// key for 64- and 32-key overlays while the toolbox is closed), or -1 for none.
int face_point_to_location(int x, int y);
// Key code 208, 209 or 210 of the left strip, or -1. The power button powers off at once.
int face_left_buttons_hit(int x, int y);
// A left-button press (down 1) or release (down 0) on the face outside the display area.
void face_mouse_button(int x, int y, int down);
// The light of location 1..128: kind 1 a pressed key, 2 icon prediction, 3 selection.
void face_set_led(int location, int on, int kind);
// Puts the location's "off" pixels back.
void led_draw(int location);
// Fills the light memory from the face as it is now (after the screen start-up and after
// every overlay load). Lights drawn before the first fill fill it from the face first.
void led_memory_init();

// The location lit by a key press, -1 when none (the device's light refresh skips it).
extern std::atomic<int> led_lit_key;
// Mouse state: a face key is held; the release to send on mouse-up (-1 none); the location
// chosen by hovering when keys activate on release (-1 none).
extern int bMouseKeyHeld;
extern int nMouseRelease;
extern int nHoverLocation;

// Owned by the overlay commands: 1 while the overlay editor runs (no light is drawn then).
extern int olay_editing;

// Test helper: forgets the mouse state, the lit key and the light memory.
void face_reset_for_test();
