#pragma once
// Word forms of the current language: the entry points of MORPH NOUN, VERB and ADJECTIVE,
// the names of their forms, and the forms lists of the predicted-word window.

#include <cstdint>

struct WpSlot;

// The form of word (which the form overwrites; 128 bytes), or with word null of the word
// before the caret, which the form replaces. English: nothing.
void lang_noun_form(char *word, int form);
void lang_verb_form(char *word, int tense, int person, int extra);
void lang_adjective_form(char *word, int a, int b, int c, int d);
// Names of the grammatical forms in the parameters of code 108..110 into out (max bytes):
// the length, 0 when they name none. lang_form_params reads such names back: 1 when text
// names forms of the code, with the parameters in p1 and p2.
int lang_form_names(int code, int p1, int p2, char *out, int max);
int lang_form_params(int code, const char *text, int *p1, int *p2);

// The forms lists: each fills wp_list from a first slot and gives the next free slot.
int wp_noun_forms(const char *word, const uint8_t *code, int slot);
int wp_adjective_forms(const char *word, const uint8_t *code, int slot, const char *ref);
int wp_verb_forms(const char *word, const uint8_t *code, int slot, const char *ref);
int wp_noun_forms_ger(const uint8_t *code, const char *word, int slot);
int wp_adjective_forms_text(const char *word, int kind, int slot, const char *ref, char *out);
int wp_verb_forms_text(const char *word, const uint8_t *code, int slot, const char *ref, char *out);
// German: 1 when word is a participle of an irregular verb the builder knows.
int wp_infinitive_of(const char *word);
// Puts the stem marks of a stored word back into a form built from it.
void wp_join_stem_ending(char *form, const char *word);
// French: forms pass without typed letters to match.
extern int wp_fr_no_filter;
// German: a participle chosen from a list waits for the next refresh to list its forms.
int wp_german_pending();
int wp_note_participle(const WpSlot &slot);
// Builds the German or French forms of wp_forms_word into wp_list.
void wp_build_language_forms();
// The forms of dictionary word number other than the word itself, each followed by a blank,
// into out (max bytes with the NUL); the length. The predicted-word list is left as it was.
int wp_forms_text(int number, char *out, int max);
