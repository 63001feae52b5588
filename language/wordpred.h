#pragma once
// Word prediction: the predicted-word window, the predictor keys and what the device
// screen uses of them.

#include <cstdint>

// Word prediction on (settings byte 137, bit 0), kept with the bit by wp_on and wp_off.
extern int wp_enabled;
// The word window may be shown.
extern int wp_active;
// The input of this turn was a word chosen from the window.
extern int wp_word_chosen;

// Predictor keys (byte = key column, bit = key row): those lit in the current flash phase,
// and those that hold a word.
extern uint8_t wp_flash_mask[16];
extern uint8_t wp_key_mask[16];
void wp_mark_keys_a(int on);
void wp_mark_keys_b(int on);
void wp_flash_start();
void wp_flash_tick();

// Sets the word window active (and the turn typed) unless a modal key or sequence wait
// runs; the flag in force.
int wp_set_active(int on);
// The word window's rectangle; (0, 0, 0, 0) means no window area.
void wp_set_rect(int left, int top, int right, int bottom);
// Height and width in pixels of one predicted-word cell for the word-size setting (0 for
// a size that has none).
int wp_cell_height();
int wp_cell_width();
// Draws the empty window: 1 when the window is shown, 0 when it is not (nothing drawn).
int wp_draw_window_frame();
// Prepares and fits the six cell texts (42 bytes each, row by row); 0 for an empty page.
int wp_draw_word_window(int *font, char (*out)[42]);
// Draws the window with its words, then the key lights.
void wp_draw_words();
// Capitalises the letter after each '-' in the first 32 characters.
void wp_caps_after_hyphen(char *word);
// Equal text and background colours of the window fall back to the defaults.
void wp_fix_colours();
// The hard space 0x80 and the '_' that stands for it in French word texts, in place.
void underscore_to_hard_space(char *text);
void mark_to_underscore(char *text);
