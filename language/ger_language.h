#pragma once
// German word forms: nouns, verbs and adjectives. Each builder leaves its form in
// MorphedWord (language.h), or leaves it null.

#include <cstdint>

void ger_morph_noun(char *word, int form);
void ger_morph_verb(char *word, int tense, int person, int part_of_speech);
void ger_morph_adjective(char *word, int ending, int degree, int part_of_speech);
// The plural, dative plural and genitive singular of a noun into out (empty: none).
void ger_noun_form(const char *word, char *out, uint16_t noun_info);
void ger_noun_form_b(const char *word, char *out, uint16_t noun_info);
void ger_noun_form_c(const char *word, char *out, uint16_t noun_info);
int ger_is_modal_verb(const char *word);
void ger_set_umlaut_pos(uint8_t *code, const char *word);
// The infinitive of an inflected irregular form into out; null when none.
char *ger_verb_infinitive(char *out, const char *word);
// Adds the subjunctive forms to the forms list; 1.
int ger_list_verb_forms(const char *word, const uint8_t *code, char *text, int count,
                        char *listing);
