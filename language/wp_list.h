#pragma once
// Word prediction engine: the predicted-word list, the per-turn state and the steps that
// read the word being typed, search the dictionary and build word forms. Main thread only.

#include <cstdint>

constexpr int WP_LIST_SLOTS = 12;
constexpr int WP_TEXT_MAX = 32;

// One slot of the predicted-word list. number: the dictionary word, -1 a stem piece, 0 a
// derived form. An empty text ends the list.
struct WpSlot {
    int32_t left, right;
    int32_t number;
    int32_t more;
    uint8_t code[4];
    char text[WP_TEXT_MAX + 1];
};
extern WpSlot wp_list[WP_LIST_SLOTS];

// Candidates found by the last search (0: no list).
extern int wp_shown_count;
// Word whose forms are offered (forms mode when above 0).
extern int wp_forms_word;
// Slot at which the chosen page of forms starts, -1 none.
extern int wp_forms_page;
extern int wp_page_start;
// Turn state: a character was typed, the last one ended a word, a new turn began, the
// window was already drawn in this turn, the word prediction menu runs.
extern int wp_typed;
extern int wp_word_ended;
extern int wp_new_turn;
extern int wp_drawn;
extern int wp_in_wpmenu;
// Typed letters that derived forms must begin with (0: no filter).
extern int wp_typed_len;
// One flag per letter of the typed word: typed as a capital.
extern uint32_t wp_caps;
// German and French: the next reading of the current word appends a stem mark.
extern int wp_append_tilde;

// Forgets the list; full also ends forms mode. A chosen forms page keeps the list.
int wp_list_reset(int full);
void wp_on();
void wp_off();
// The word at the caret of the current text window, lower-cased, into buf (max letters at
// most); its length, 0 none. caret gets the word's end in the text, end its last letter.
int wp_current_word(char *buf, int max, int *caret, int *end, int allow_separator);
int wp_lookup_current_word();
int wp_check_word(const char *word);
int wp_build_display_list(const char *typed);
// The first word beginning with word, or the word stored with this spelling through its
// stem; word is overwritten with the stored text. 0 none.
int wp_find_word_or_stem(char *word);
// Builds the form of the first item of a suffix combination; the position after it.
const char *wp_expand_suffixes(const char *combo, int stem_mode, const char *word,
                               const char *replacement, char *out, int *len);
void wp_update_prediction();
// Rows 1..963 of the suffix combinations (row 0 unused) and the 128 suffixes (from 1).
extern const char *const wp_suffix_combos[964];
extern const char *const wp_suffix_table[129];
// Puts the user's capitals on a text: all upper under capitals lock, else the letters
// whose wp_caps flag is set.
void wp_apply_caps(char *text);
