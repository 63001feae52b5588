#pragma once
// The classes of the German factory dictionary's words, found with the device's own German
// form builders: a class counts only when the forms it gives are words of the list.

#include <cstdint>
#include <string>
#include <vector>

struct GerDictEntry {
    std::string text;  // as stored: small letters, a verb with '~' before its ending
    uint8_t code[4];
};

// words: the word list as Windows-1252 text, nouns capitalised. The entries to store,
// shortest first; forms of an accepted word are left out.
std::vector<GerDictEntry> ger_dict_classify(const std::vector<std::string> &words);
