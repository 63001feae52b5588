#pragma once
// Word prediction: what the main loop, message execution and key input use of it.

#include <cstdint>

#include "language/wp_list.h"

struct KeyHighlight;
struct Rect;

// Stops the predictor-key flash when flashing is on.
void wp_flash_stop();
// Index 0..5: the chosen word as a 64-byte work buffer to execute, or nullptr.
uint8_t *wp_select_word(int index);
// The predicted-word cell under a screen point: 224 + slot, or -1; cell gets its box.
int wp_hit_test(int x, int y, KeyHighlight *cell);
// 224..229 when key is one of the predictor keys and a word list is shown, else -1.
int wp_predictor_key_slot(int key);
// 1 when the word window has no rectangle; out gets the rectangle.
int wp_rect_is_empty();
void wp_get_rect(Rect *out);
// Removes the '~' stem marks from the first n bytes in place and terminates the word.
void wp_strip_tildes(char *word, int n);
// Word number n (1-based): its 4-byte code and, when text is given, its text; 0 when n is
// out of range.
int wp_get_word(int n, uint8_t *code, char *text);
// Deletes the partly typed word before the caret.
void wp_delete_typed_prefix();
// Word numbers, 0 when absent.
int wp_find_word(const char *text);
