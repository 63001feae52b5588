#pragma once
// French word forms: noun plurals, adjective agreement and verbs. Each builder leaves its
// form in MorphedWord (language.h), or leaves it null. Words come with the hard space 0x80
// of multi-word entries and are Windows-1252 text.

constexpr int FR_FORM_SIZE = 128;
constexpr int FR_VERB_SIZE = 255;

void fr_noun_morph(char *word);
// tense 1 present .. 8 imperative; person 1 first singular, 2 first plural, 3 second
// singular, 4 second plural, 5 third singular, 6 third plural. force builds a form for a
// word the dictionary does not know as a verb.
void fr_verb_morph(char *word, int tense, int person, int force);
// form 1..4 masculine singular, feminine singular, masculine plural, feminine plural, 5 the
// masculine singular before a vowel. part_of_speech 0 looks the word up, 7 takes the
// agreement class adj_class, any other value the agreement rules.
void fr_adj_morph(char *word, int form, int part_of_speech, int adj_class);

// The plural a noun of plural class cls (0-7) gets, into out (FR_FORM_SIZE bytes); empty
// when there is none.
void fr_noun_plural(const char *word, char *out, int cls);
// Finishes one singular noun or compound part in place (FR_FORM_SIZE bytes): its plural.
void fr_plural_rules(char *text);
// Adjective form of a lower-case word into out (FR_FORM_SIZE bytes, cleared first): on the
// class path with class cls when class_path is set, else by the agreement rules.
void fr_adj_rules(const char *word, char *out, int cls, int class_path, int form);
// The agreement class the adjective class table gives word, 0 when it is not there.
int fr_adj_table_class(const char *word);

// The rewrite rules, in the order they are applied.
extern const char *const fr_plural_rules_text[];
extern const int fr_plural_rule_count;
extern const char *const fr_adj_rules_text[];
extern const int fr_adj_rule_count;
extern const char *const fr_adj_class_rules_text[];
extern const int fr_adj_class_rule_count;

// When a verb spelling step runs, tested on the infinitive.
enum FrStepWhen {
    FR_ALWAYS,
    FR_IF,              // it matches test
    FR_UNLESS,          // it does not match test
    FR_EXACT,           // it is one of the '|'-separated names of test
    FR_PLAIN_E,         // no table row (or falloir's), or appeler
    FR_OTHER_E,         // the other table rows
    FR_UNLESS_PLAIN_E,  // FR_PLAIN_E and it does not match test
    FR_UNLESS_OTHER_E,  // FR_OTHER_E and it does not match test
    FR_PREFIX,          // the verb has a prefix before its table row's infinitive
};
struct FrSpellStep {
    FrStepWhen when;
    const char *test;
    const char *rule;
};
extern const FrSpellStep fr_spelling_steps[];
extern const int fr_spelling_step_count;

// The steps of a verb form, on the module's verb state (main thread, not nested):
// fr_verb_pronoun takes the reflexive prefix off word and finds its table row;
// fr_verb_stem builds the stems; fr_verb_endings assembles the marked form into out
// (FR_VERB_SIZE bytes); fr_verb_spelling finishes it.
void fr_verb_pronoun(char *word);
void fr_verb_stem(const char *infinitive, int found_in_table);
void fr_verb_endings(const char *infinitive, char *out, int tense, int person);
void fr_verb_spelling(const char *infinitive, char *out);
// The table infinitive the last fr_verb_pronoun matched, null when none.
const char *fr_verb_row_key();
