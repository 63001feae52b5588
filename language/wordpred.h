#pragma once
// Word prediction: what the device screen uses of it.

#include <cstdint>

// Two 1-pixel rectangle outlines in a palette colour around a box: the inner one from
// (x - 1, y - 1) to (x + width + 1, y + height + gap - 2), the outer one from
// (x - gap - 1, y - gap - 1) to (x + width + gap + 1, y + height + 2 gap - 2).
void draw_double_frame(int x, int y, int width, int height, int gap, int colour);

// Word prediction on (settings byte 137, bit 0, at start-up).
extern int wp_enabled;
// Starts the flash of the predictor keys.
void wp_flash_start();
// Predictor keys (byte = key column, bit = key row): those lit in the current flash phase,
// and those that hold a word.
extern uint8_t wp_flash_mask[16];
extern uint8_t wp_key_mask[16];

// The word window's state that typing writes.
extern int wp_window_on;    // word window active
extern int wp_word_ended;   // the last typed text ended a word
extern int wp_word_chosen;  // the last input was a word chosen from the window
extern int wp_forms_open;   // a forms page of the window is open
extern int wp_last_chosen;  // index of the last chosen word, -1 none
// Sets the word window active unless a modal key wait runs; the flag in force.
int wp_set_active(int on);
// The word window's rectangle; (0, 0, 0, 0) means no window area.
void wp_set_rect(int left, int top, int right, int bottom);
// Height in pixels of one predicted-word cell for the word-size setting.
int wp_cell_height();
// Draws the cell frames of the word window inside its rectangle.
void wp_draw_window_frame();
// Draws the shown predicted words in the word window again.
void wp_draw_words();
// Replaces each '_' of text by the hard space 0x80, in place.
void underscore_to_hard_space(char *text);
