#pragma once
// The WORD PREDICTION MENU and its menus: prediction switches, predictor keys, the look of
// the word window, and the dictionary menu with word editing and review. Main thread only.

#include <cstdint>
#include <string>

// Two 1-pixel rectangle outlines in a palette colour around a box: the inner one from
// (x - 1, y - 1) to (x + width + 1, y + height + gap - 2), the outer one from
// (x - gap - 1, y - gap - 1) to (x + width + gap + 1, y + height + 2 gap - 2).
void draw_double_frame(int x, int y, int width, int height, int gap, int colour);

// Runs the WORD PREDICTION MENU with its hidden-sequence key hook.
void wpmenu_open();
// The hidden sequence: typed letters "w", "p", "d" in order ask to load the factory
// dictionary; any other letter beeps and starts again.
void wpmenu_hidden_keys(int letter);
extern int wpmenu_hidden_step;

// Rows of the menus (event, grid position).
void wpmenu_on_off(int event, int position);
void wpmenu_semblex(int event, int position);
void wpmenu_recency(int event, int position);
void wpmenu_set_keys(int event, int position);
void wpmenu_keys_on(int event, int position);
void wpmenu_flash(int event, int position);
void wpmenu_ok(int event, int position);
void wpmenu_backspace(int event, int position);
void wpmenu_display(int event, int position);
// The sample word cell of the PREDICTED WORD DISPLAY MENU.
void wpmenu_draw_sample();

// ---- the dictionary menu and word editing ----
void wpmenu_dictionary(int event, int position);
void wpmenu_add_word(int event, int position);
void wpmenu_delete_word(int event, int position);
// The English derivative dialogue; change 0 adds word, 1 changes its endings. German and
// French return at once.
void wpmenu_add_word_flow(const char *word, int change);
// The French part-of-speech dialogue; code is the related word's code, or null.
void wpmenu_part_of_speech(const char *word, int change, const uint8_t *code);
// Its first question when a related word's code is handed on: the part of speech's name,
// "%s already in dictionary." and whether to keep that part of speech.
std::string wpmenu_fr_same_pos_question(const char *word, const uint8_t *code);
// The forms a French entry's part of speech gives it, each followed by a blank.
std::string wpmenu_fr_forms_text(const char *word, const uint8_t *code);
// French and German: the dictionary word sharing the typed word's stem (the word, then
// shortened one letter at a time down to 4 letters); its number, 0 none. The found word's
// '~' goes into word at the same place; stem gets the found text and code its code.
int wpmenu_find_related_word(char *word, char *stem, uint8_t *code);
// The message box of a failed word store (its result -1..-5) with a beep.
void wpmenu_store_error(int result, const char *word);
// The review list's "Change Endings" and "Delete Word" for a listed word.
void wpmenu_change_endings(const char *word);
void wpmenu_delete_listed(const char *word);

// ---- review ----
enum { WP_REVIEW_AUTO = 0, WP_REVIEW_STEP = 1 };
extern int wpmenu_review_method_value;
void wpmenu_review_method(int event, int position);
void wpmenu_review_display(int event, int position);
void wpmenu_review_speaker(int event, int position);
void wpmenu_review_out(int event, int position);
void wpmenu_review_start();
