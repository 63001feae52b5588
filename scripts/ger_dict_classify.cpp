/*
 * Classes a German word list by building the inflected forms of each candidate and looking them up
 * in that same list. ger_dict_classify merges both spellings of a word under one small-letter key,
 * classes the verbs in a full pass, then nouns and adjectives, gathering the forms of accepted
 * words in one set. A last pass drops keys that are such forms and packs the rest into entries.
 * The builders answer through globals (MorphedWord, ger_umlaut_in_plural, ger_verb), so calls must
 * not overlap and a result is fetched before the next call.
 */
#include "scripts/ger_dict_classify.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "language/ger_language.h"
#include "language/ger_menu.h"
#include "language/language.h"

namespace {

constexpr int kFrequency = 10, kTableVerbFrequency = 30;
enum { NOUN = 1, REGULAR_VERB = 4, IRREGULAR_VERB = 5, RULE_ADJ = 6, CLASS_ADJ = 7 };

// Windows-1252 capitals: 0xD7 sits among the accented ones but is the multiplication sign. Small
// letters lie 32 higher, so 0xC4 becomes 0xE4.
bool is_upper(uint8_t u) {
    return (u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7);
}
std::string small(const std::string &w) {
    std::string s = w;
    for (char &c : s)
        if (is_upper(uint8_t(c))) c = char(uint8_t(c) + 32);
    return s;
}
std::string capital(const std::string &w) {
    std::string s = w;
    uint8_t u = s.empty() ? 0 : uint8_t(s[0]);
    // The mirror of is_upper, leaving out the division sign 0xF7. Sharp s (0xDF) is below the
    // range and stays as it is.
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) s[0] = char(u - 32);
    return s;
}
bool ends(const std::string &s, const char *e) {
    size_t m = strlen(e);
    return s.size() >= m && s.compare(s.size() - m, m, e) == 0;
}

// Copies the builder's heap result, frees it and clears the pointer, so a later call that builds
// nothing yields an empty string and not a freed one.
std::string take() {
    std::string s = MorphedWord ? MorphedWord : "";
    free(MorphedWord);
    MorphedWord = nullptr;
    return s;
}
std::string verb(const std::string &w, int tense, int person, int pos) {
    char buf[GER_VERB_SIZE];
    snprintf(buf, sizeof buf, "%s", w.c_str());
    ger_morph_verb(buf, tense, person, pos);
    return take();
}
std::string adjective(const std::string &w, int ending, int degree, int pos) {
    char buf[GER_VERB_SIZE];
    snprintf(buf, sizeof buf, "%s", w.c_str());
    ger_morph_adjective(buf, ending, degree, pos);
    return take();
}
// Packs umlaut position from bit 5, plural ending from bit 9 and genitive from bit 13: (0, 15, 0)
// gives 0x1E00.
uint16_t noun_info(int umlaut, int plural, int genitive) {
    return uint16_t(umlaut << 5 | plural << 9 | genitive << 13);
}

struct Noun {
    uint16_t info;
    std::set<std::string> forms;  // small
};

// The noun information of a capitalised word: the first plural whose plural and dative
// plural are words of the list.
Noun classify_noun(const std::string &word, const std::set<std::string> &valid) {
    std::string w = small(word);
    uint8_t code[4] = {0, 0, 0, 0};
    // The flag is raised for this one call and lowered at once, as it is shared with the other
    // builders. The position comes back in bits 5 to 8 of the code.
    ger_umlaut_in_plural = 1;
    ger_set_umlaut_pos(code, w.c_str());
    ger_umlaut_in_plural = 0;
    int umlaut = (code[0] | code[1] << 8) >> 5 & 15;
    // Order matters, since the first pair that fits wins: umlaut plurals, then the one suggested
    // by the word's ending, then the general endings.
    std::vector<std::pair<int, int>> tries;  // umlaut, plural ending
    if (umlaut) {
        tries.push_back({umlaut, 8});
        tries.push_back({umlaut, 7});
        if (ends(w, "er") || ends(w, "el") || ends(w, "en")) tries.push_back({umlaut, 0});
    }
    if (ends(w, "e"))
        tries.push_back({0, 1});
    else if (ends(w, "in"))
        tries.push_back({0, 10});
    else if (ends(w, "er") || ends(w, "el") || ends(w, "en") || ends(w, "chen") || ends(w, "lein"))
        tries.push_back({0, 0});
    else if (ends(w, "um") || ends(w, "us") || ends(w, "a"))
        tries.push_back({0, 2});
    else if (strchr("aiouy\xE4\xF6\xFC", w.back()))
        tries.push_back({0, 4});
    for (int e : {7, 8, 2, 4}) tries.push_back({0, e});
    // Plural code 15 stays when no pair fits; the noun is still accepted, with just its genitive
    // as a form.
    Noun n{noun_info(0, 15, 0), {}};
    char plural[GER_FORM_SIZE], dative[GER_FORM_SIZE], genitive[GER_FORM_SIZE];
    for (auto [u, e] : tries) {
        uint16_t info = noun_info(u, e, 0);
        ger_noun_form(w.c_str(), plural, info);
        ger_noun_form_b(w.c_str(), dative, info);
        if (valid.count(capital(plural)) && valid.count(capital(dative))) {
            n.info = info;
            n.forms = {plural, dative};
            break;
        }
    }
    // The genitive bits are still zero here, so they can be ORed in: "Hauses" in the list gives 5,
    // otherwise "Vaters" gives 4, and neither gives 0.
    int g = valid.count(word + "es") ? 5 : valid.count(word + "s") ? 4 : 0;
    n.info = uint16_t(n.info | g << 13);
    ger_noun_form_c(w.c_str(), genitive, n.info);
    n.forms.insert(genitive);
    // A form equal to the word itself must go, or the word would later be dropped as its own form.
    n.forms.erase(w);
    return n;
}

// Regular or irregular verb, or 0.
int classify_verb(const std::string &w, const std::set<std::string> &valid) {
    if (!(ends(w, "n") && w.size() >= 3)) return 0;
    // Called for its side effect: it looks the verb up and leaves the table row in ger_verb, which
    // the next line reads. The returned form is not used.
    verb(w, 1, 1, IRREGULAR_VERB);
    if (ger_verb.row[0][0]) return IRREGULAR_VERB;
    if (valid.count(verb(w, 1, 5, REGULAR_VERB)) && valid.count(verb(w, 7, 7, REGULAR_VERB)))
        return REGULAR_VERB;
    return 0;
}

std::set<std::string> verb_forms(const std::string &w, int pos) {
    std::set<std::string> out;
    for (int t = 1; t <= 7; t++)
        for (int p = 1; p <= 6; p++) out.insert(verb(w, t, p, pos));
    out.erase(w);
    return out;
}

std::set<std::string> adjective_forms(const std::string &w, int pos) {
    std::set<std::string> out;
    for (int d = 1; d <= (pos == RULE_ADJ ? 3 : 1); d++)
        for (int e = 1; e <= 6; e++) {
            // Forms with a space are left out, as the set is compared with single words.
            std::string f = adjective(w, e, d, pos);
            if (f.find(' ') == std::string::npos) out.insert(f);
        }
    out.erase(w);
    return out;
}

int classify_adjective(const std::string &w, const std::set<std::string> &valid) {
    std::string top = adjective(w, 3, 3, RULE_ADJ);
    // A word never compared (lila) has its positive for a superlative.
    if (top != adjective(w, 3, 1, RULE_ADJ) && valid.count(top)) return RULE_ADJ;
    for (int e = 2; e <= 6; e++)
        if (!valid.count(adjective(w, e, 1, CLASS_ADJ))) return 0;
    return CLASS_ADJ;
}

}  // namespace

std::vector<GerDictEntry> ger_dict_classify(const std::vector<std::string> &words) {
    const std::set<std::string> valid(words.begin(), words.end());
    struct Info {
        int verb = 0, adj = 0, noun = 0;
        uint16_t noun_info = 0;
    };
    // Keyed by the small spelling, so "Essen" and "essen" share one record. The map's sorted order
    // also puts "gut" before "gute", so the base word is met before such a form.
    std::map<std::string, Info> info;
    // Forms of accepted words as the list writes them: verb and adjective forms small, noun
    // forms capitalised. A form the list does not hold says nothing (the imperative haus of
    // hausen is no reason to drop the noun Haus).
    std::set<std::string> forms;
    auto add_forms = [&](const std::set<std::string> &f, bool noun) {
        for (const std::string &x : f) forms.insert(noun ? capital(x) : x);
    };
    for (const std::string &w : words) info[small(w)];
    // Verbs first: their forms say nothing of an adjective.
    for (auto &[w, i] : info) {
        if (!valid.count(w)) continue;
        i.verb = classify_verb(w, valid);
        if (i.verb) add_forms(verb_forms(w, i.verb), false);
    }
    for (auto &[w, i] : info) {
        if (i.verb) continue;
        // Skips words already known as forms of a verb or of an earlier key.
        if (valid.count(w) && !forms.count(w)) i.adj = classify_adjective(w, valid);
        std::string cap = capital(w);
        if (valid.count(cap) && cap != w) {
            Noun n = classify_noun(cap, valid);
            i.noun = 1;
            i.noun_info = n.info;
            add_forms(n.forms, true);
        }
        if (i.adj) add_forms(adjective_forms(w, i.adj), false);
    }
    std::vector<GerDictEntry> out;
    for (auto &[w, i] : info) {
        std::string cap = capital(w);
        // Checked again with the complete set, because a form may have been added after its own
        // key was classed. One listed spelling being a form drops the whole key.
        if ((valid.count(w) && forms.count(w)) || (valid.count(cap) && forms.count(cap))) continue;
        // 12 and 13 stand for a key that is noun and adjective at once; a word that fits no class
        // keeps 0 and is still stored.
        int pos = i.verb            ? i.verb
                  : i.noun && i.adj ? (i.adj == RULE_ADJ ? 12 : 13)
                  : i.noun          ? NOUN
                                    : i.adj;
        std::string text = w;
        // "hausen" becomes "haus~en" and "wandern" becomes "wander~n"; classify_verb has made sure
        // of the final n.
        if (i.verb)
            text = ends(w, "en") ? w.substr(0, w.size() - 2) + "~en"
                                 : w.substr(0, w.size() - 1) + "~n";
        if (text.size() > 34) continue;
        uint16_t n = i.noun ? i.noun_info : 0;
        // Noun information goes low byte first, then the frequency, then the class shifted left by
        // one: a noun (1) is stored as 2, class 13 as 26.
        GerDictEntry e{text,
                       {uint8_t(n), uint8_t(n >> 8),
                        uint8_t(i.verb == IRREGULAR_VERB ? kTableVerbFrequency : kFrequency),
                        uint8_t(pos << 1)}};
        out.push_back(e);
    }
    // The caller stops adding at its memory budget, so this order decides which words get in. The
    // '~' counts towards the length.
    std::stable_sort(out.begin(), out.end(), [](const GerDictEntry &a, const GerDictEntry &b) {
        return a.text.size() != b.text.size() ? a.text.size() < b.text.size() : a.text < b.text;
    });
    return out;
}
