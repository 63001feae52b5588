#pragma once
// German word forms: nouns, verbs and adjectives. Each builder leaves its form in
// MorphedWord (language.h), or leaves it null. Words are Windows-1252 text.

#include <cstdint>

constexpr int GER_FORM_SIZE = 128;
constexpr int GER_VERB_SIZE = 255;
constexpr int GER_PARTICIPLE_SIZE = 40;

// form 1 plural, 2 genitive singular, 3 dative plural, 4 nounified.
void ger_morph_noun(char *word, int form);
// tense 1 present, 2 past, 3 first subjunctive, 4 second subjunctive, 5 imperative, 6 present
// participle, 7 past participle; person 1 first singular, 2 first plural, 3 second singular,
// 4 second plural, 5 third singular, 6 third plural. part_of_speech 0 looks the word up.
void ger_morph_verb(char *word, int tense, int person, int part_of_speech);
// ending 1 none, 2 -er, 3 -e, 4 -es, 5 -em, 6 -en; degree 1 regular, 2 comparative,
// 3 superlative. part_of_speech 0 looks the word up.
void ger_morph_adjective(char *word, int ending, int degree, int part_of_speech);

// The noun ending of index 0-11 (empty otherwise) and the umlaut of a vowel.
const char *ger_noun_ending(int index);
char ger_umlaut(char c);
// The plural, dative plural and genitive singular of a noun into out (GER_FORM_SIZE bytes;
// empty: none). noun_info: bits 5-8 umlaut position, 9-12 plural ending (15 none), 13-15
// genitive ending.
void ger_noun_form(const char *word, char *out, uint16_t noun_info);
void ger_noun_form_b(const char *word, char *out, uint16_t noun_info);
void ger_noun_form_c(const char *word, char *out, uint16_t noun_info);
int ger_is_modal_verb(const char *word);
// The umlaut position of a noun into bits 5-8 of the code's first 16-bit number; 0 unless
// the noun information menu says the plural takes an umlaut.
void ger_set_umlaut_pos(uint8_t *code, const char *word);
// The infinitive of an inflected irregular form into out (GER_FORM_SIZE bytes); null when
// none.
char *ger_verb_infinitive(char *out, const char *word);
// Adds the subjunctive forms to the forms list (wp_list from slot count on); their labelled
// lines go to listing, the new forms, blank-separated, to text. 1.
int ger_list_verb_forms(const char *word, const uint8_t *code, char *text, int count,
                        char *listing);

// The last participle built (its first 40 characters) and its flag, cleared by every verb
// form; the message executor keeps them across its own work.
extern char ger_participle_text[GER_PARTICIPLE_SIZE + 1];
extern int ger_participle_flag;

// The conjugation state, rebuilt by every verb form; the adjective builder uses the working
// word, the irregular flag and the first four row texts.
struct GerVerbState {
    char inf[GER_VERB_SIZE];
    char insep[GER_VERB_SIZE], sep[GER_VERB_SIZE];
    int irregular;
    char row[9][GER_VERB_SIZE];
    char stem[GER_VERB_SIZE], stem_e[GER_VERB_SIZE], stem23[GER_VERB_SIZE];
    char past[GER_VERB_SIZE], subj2[GER_VERB_SIZE];
    char present[6][GER_VERB_SIZE];
    char form[GER_VERB_SIZE];
    int participle;
};
extern GerVerbState ger_verb;

// The steps of a verb form (main thread, not nested). ger_split_prefix takes the longest
// prefix off word, appends it to prefix_text and gives its kind (1 inseparable,
// 2 separable): 1 when one was split. ger_verb_analyse finds the verb through the
// dictionary: 0 when none.
int ger_split_prefix(char *word, char *prefix_text, int *kind);
int ger_verb_analyse(char *word);
void ger_verb_reset();
void ger_verb_stems();
void ger_verb_endings(char *out, int tense, int person);
void ger_verb_spelling(char *text);
// The steps of an adjective form, on the same state.
void ger_adj_lookup(char *text);
void ger_adj_form(char *out, int ending, int degree, int part_of_speech);
void ger_adj_spelling(char *text);
