#pragma once
// Write with Icons: the pieces of the typing rules that the display's procedure, the
// look-up's drawing of one sequence and the tests reach. The entry points the rest of the
// program calls (the options dialog, typing, the reset) are in host/VocList.h.

#include <cstdint>
#include <string>

#include "host/VocList.h"

// Automatic phrase handling of one typed word (its ending character included): 1 when
// something was written.
int wwi_phrases(const char *word, int length, int end_of_line);
// Writes one word, or a phrase in place of the display text from phrase_start to caret - 1:
// 1 when written.
int wwi_write_word(const char *word, const char *phrase, long phrase_start, long caret);
// Picks the sequence to write (the choice dialog when there are several): 0 when none. The
// label and code texts then hold the chosen one.
int wwi_choose_sequence();
// Decodes every sequence of the word data: how many are usable (at most 40); *last the
// offset of the last usable one. With fill the choice table is made, by element count.
int wwi_list_choices(int fill, long *last);
// The choice dialog (109): the chosen sequence's offset in the word data, -1 for none.
long wwi_choice_proc();
// The written words of the core part of a sequence when more elements follow it: 1 and
// *out, else 0.
int wwi_root_word(const std::string &codes, std::string *out);
// Deletes the word (whole word) before the caret; the caret keeps its place behind it.
void wwi_remove_word(const char *word);
// The end of one drawn sequence: the activity follow-up and the separator.
void wwi_sequence_written(const std::string &codes);
// The Activity Row Choices dialog (108) for the Write with Icons activity.
void wwi_row_choice_proc();
// Applies a chosen activity key to the current word.
void wwi_apply_row_key(const VlKeyLink *link);
// The plural request: the typed word becomes its plural in the display.
void wwi_plural();
// The English plural of a word (its ending character included): the suffix, and in *kind
// how many characters it replaces.
std::string wwi_plural_suffix(const char *word, int *kind);
// The size text of an icon-size index for the key background and the non-US flag.
const char *wwi_size_text(int index, int key_background, int non_us);
double wwi_scale_of(int index);

// What the typing rules read back (for the tests).
struct WwiState {
    std::string word;     // the current word
    std::string ring[5];  // the phrase ring
    long ring_start[5];   // where each ring word starts, -1 for an empty entry
    int ring_count;
    int phrase_words;           // words in the phrase being tried
    long caret;                 // caret index at the word's end
    std::string labels, codes;  // the chosen sequence
    int activity;               // the Write with Icons activity, -1 none
};
WwiState wwi_state();

// The look-ups Write with Icons calls; tests give their own (null: the real ones).
struct WwiLookups {
    int (*lookup_word)(char *text, int whole_word, int reserved, int *out_len, int for_wwi);
    int (*find_sequences)(const uint8_t **data, const uint8_t *end, std::string *labels,
                          std::string *codes, const char *word, int for_wwi, int whole_word,
                          int match_case);
    void (*core_sequence_list)(const std::string &labels, const std::string &codes,
                               const char *word, int rec_index);
    int (*sequence_icons)(std::string *msg, const uint8_t *seq, int len, int with_heading,
                          int always, int with_labels);
    int (*report_activity)(VlActivity *activity, RichText *display, int full);
    std::string (*message_words)(const uint8_t *msg);
};
void wwi_set_lookups(const WwiLookups *lookups);
