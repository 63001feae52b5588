#pragma once
// Languages and language switching: the language table.

#include <cstdint>

constexpr int MAX_LANG = 8;
enum { LA_ENGLISH = 0, LA_GERMAN = 1, LA_FRENCH = 2 };

// One language: its letter set (lower case, num_chars bytes, not zero-terminated where the
// count ends), the extension of its dictionary files, the recency-list capacity per letter
// and its speech synthesizer code.
struct LangDef {
    int32_t num_chars;
    char extension[6];
    const char *letters;
    const int32_t *capacities;
    uint8_t synthesizer;
};
// Indexed by the language number, the low nibble of settings byte 187.
extern const LangDef lang_def[MAX_LANG];

// Sets up the language table at start-up and makes English the language in force.
void lang_table_init();

// Bit n set when language n may be selected (its working dictionary exists).
extern int lang_available;
// The form the French and German builders leave (a heap text), null when none.
extern char *MorphedWord;

void lang_scan_dictionaries();
// Switches the language in force (0..7), saving and reloading the dictionary.
void SetLanguage(int lang);
// Types a formed word into the current text window and hands it on like typed text.
void lang_put_word(const char *text);
// The word number of the word stored with exactly this spelling, stem marks included (the
// word gets its stem mark in place); 0 when absent.
int lang_find_word(char *word);
// German only: the infinitive of an inflected irregular verb form into out; 1 found.
int lang_verb_infinitive(char *out, const char *word);
// The row handler of the German grammar menus.
void lang_choice_handler(int event, int position);

// The builders the form entry points call, replaceable by tests.
struct LangBuilders {
    void (*ger_noun)(char *word, int form);
    void (*ger_verb)(char *word, int tense, int person, int extra);
    void (*ger_adjective)(char *word, int a, int b, int c);
    void (*fr_noun)(char *word);
    void (*fr_verb)(char *word, int tense, int person, int extra);
    void (*fr_adjective)(char *word, int a, int c, int d);
    char *(*ger_infinitive)(char *out, const char *word);
};
// Null puts the real builders back.
void lang_set_builders_for_test(const LangBuilders *b);
extern LangBuilders lang_builders;
