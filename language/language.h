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
