// French forms: noun plurals, adjective agreement and verbs, built on a small French
// dictionary; every rule of the module compiles.

#include "language/fr_language.h"

#include <clocale>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <locale.h>
#include <regex.h>

#include "language/language.h"
#include "language/wp_input.h"
#include "language/wpdbase.h"
#include "tests/language/wp_fixture.h"

namespace {

// 1 noun, 4 regular verb, 5 irregular verb, 6 adjective by rules, 7 adjective by class.
std::vector<uint8_t> fr_code(int pos, int plural_class = 0, int adj_class = 0) {
    // The class starts at bit 5 of a 16-bit value stored low byte first. For "leur", class 14
    // gives 448, so the first two bytes are 192 and 1. The last byte holds the kind from bit 1 up
    // and the plural class in its top three bits: "souris", kind 1 and class 3, gives 2 | 96 = 98.
    int v = adj_class << 5;
    return {uint8_t(v), uint8_t(v >> 8), 10, uint8_t(pos << 1 | plural_class << 5)};
}

struct French : WpStoreFixture {
    // The base fixture is set up first, then the language is chosen, then the words are added. A
    // tilde in a verb splits stem from ending and an underscore stands for the hard space; the
    // tests ask for the verbs without the tilde.
    void SetUp() override {
        WpStoreFixture::SetUp();
        use_language(LA_FRENCH);
        // The morph functions leave their result in this global heap string and the caller frees
        // it. A leftover from an earlier test must go, or take() could hand it out as a new form.
        free(MorphedWord);
        MorphedWord = nullptr;
        const struct {
            const char *text;
            int pos, plural, adj;
        } words[] = {
            {"cheval", 1, 0, 0},         {"travail", 1, 0, 0},    {"oeil", 1, 0, 0},
            {"pneu", 1, 0, 0},           {"nez", 1, 0, 0},        {"\xE9meu", 1, 0, 0},
            {"cheveu", 1, 0, 0},         {"bal", 1, 0, 0},        {"souris", 1, 3, 0},
            {"chef-d'oeuvre", 1, 1, 0},  {"chou-fleur", 1, 2, 0}, {"a-b-c-d-e", 1, 2, 0},
            {"grand_p\xE8re", 1, 2, 0},  {"monsieur", 1, 0, 0},   {"bon", 6, 0, 0},
            {"actif", 6, 0, 0},          {"heureux", 6, 0, 0},    {"gros", 7, 0, 1},
            {"complet", 7, 0, 3},        {"incomplet", 7, 0, 3},  {"moteur", 7, 0, 5},
            {"beau", 7, 0, 13},          {"tout", 7, 0, 2},       {"leur", 7, 0, 14},
            {"paysan", 7, 0, 2},         {"petit", 7, 0, 15},     {"rapide", 7, 0, 15},
            {"bon_march\xE9", 7, 0, 15}, {"final", 7, 0, 0},      {"parl~er", 4, 0, 0},
            {"fin~ir", 4, 0, 0},         {"vend~re", 4, 0, 0},    {"all~er", 5, 0, 0},
        };
        // A word that is refused ends the set-up with a fatal failure, so the test body does not
        // run on a partial dictionary.
        for (auto &w : words)
            ASSERT_GT(wp_add_word(w.text, fr_code(w.pos, w.plural, w.adj).data()), 0) << w.text;
    }
    void TearDown() override {
        free(MorphedWord);
        MorphedWord = nullptr;
        WpStoreFixture::TearDown();
    }
    // The form, "-" when none was built.
    static std::string take() {
        // The text is copied before the free. Setting the pointer back to null makes a later call
        // that builds nothing read as "-" rather than as the previous form.
        std::string s = MorphedWord ? MorphedWord : "-";
        free(MorphedWord);
        MorphedWord = nullptr;
        return s;
    }
    static std::string noun(const char *w) {
        char buf[128];
        snprintf(buf, sizeof buf, "%s", w);
        fr_noun_morph(buf);
        return take();
    }
    // With pos 0 the kind and class come from the dictionary entry; another pos replaces them with
    // pos and cls.
    static std::string adj(const char *w, int form, int pos = 0, int cls = 0) {
        char buf[128];
        snprintf(buf, sizeof buf, "%s", w);
        fr_adj_morph(buf, form, pos, cls);
        return take();
    }
    // By default force is 1, which lets a verb that is not stored be conjugated as well.
    static std::string verb(const char *w, int tense, int person, int force = 1) {
        char buf[128];
        snprintf(buf, sizeof buf, "%s", w);
        fr_verb_morph(buf, tense, person, force);
        return take();
    }
};

TEST_F(French, NounPlurals) {
    // The stored plural class says which parts change: 0 treats the word as a whole, 1 changes the
    // first part ("chefs-d'oeuvre"), 2 changes the parts on both sides ("choux-fleurs") and 3
    // leaves the word alone ("souris").
    const std::pair<const char *, const char *> cases[] = {
        {"cheval", "chevaux"},
        {"travail", "travaux"},
        {"oeil", "yeux"},
        {"monsieur", "messieurs"},
        {"pneu", "pneus"},
        {"cheveu", "cheveux"},
        {"bal", "bals"},
        {"nez", "nez"},
        // The emu of the exception rows.
        {"\xE9meu", "\xE9meus"},
        {"souris", "souris"},
        {"chef-d'oeuvre", "chefs-d'oeuvre"},
        {"chou-fleur", "choux-fleurs"},
        // Four parts take the plural, the fifth follows as it is.
        {"a-b-c-d-e", "as-bs-cs-ds-e"},
        // The hard space of a multi-word entry comes back.
        {"grand\x80p\xE8re", "grands\x80p\xE8res"},
    };
    for (auto &c : cases) EXPECT_EQ(noun(c.first), c.second) << c.first;
}

TEST_F(French, NounsOutsideTheDictionaryOrOfAnotherKindHaveNoPlural) {
    EXPECT_EQ(noun("chapeau"), "-");
    EXPECT_EQ(noun("bon"), "-");
    EXPECT_EQ(noun(""), "-");
    // fr_noun_plural takes the plural class as an argument and needs no entry, so "chapeau" gets a
    // plural here although fr_noun_morph gave none. The same holds for "chou-fleur", whose stored
    // class 2 is not used.
    char out[128];
    fr_noun_plural("chapeau", out, 0);
    EXPECT_STREQ(out, "chapeaux");
    fr_noun_plural("chou-fleur", out, 1);
    EXPECT_STREQ(out, "choux-fleur");
    fr_noun_plural("chou-fleur", out, 3);
    EXPECT_STREQ(out, "chou-fleur");
}

// Forms 1 to 4 are masculine singular, feminine singular, masculine plural and feminine plural.
// Form 5 is the masculine used before a vowel, which among these words only "beau" has.
TEST_F(French, Adjectives) {
    struct Case {
        const char *word;
        const char *forms[5];  // forms 1..5, "-" none
    } cases[] = {
        {"bon", {"bon", "bonne", "bons", "bonnes", "-"}},
        {"actif", {"actif", "active", "actifs", "actives", "-"}},
        {"heureux", {"heureux", "heureuse", "heureux", "heureuses", "-"}},
        {"gros", {"gros", "grosse", "gros", "grosses", "-"}},
        {"complet", {"complet", "compl\xE8te", "complets", "compl\xE8tes", "-"}},
        {"incomplet", {"incomplet", "incompl\xE8te", "incomplets", "incompl\xE8tes", "-"}},
        {"moteur", {"moteur", "motrice", "moteurs", "motrices", "-"}},
        {"beau", {"beau", "belle", "beaux", "belles", "bel"}},
        {"tout", {"tout", "toute", "tous", "toutes", "-"}},
        {"leur", {"leur", "leur", "leurs", "leurs", "-"}},
        {"paysan", {"paysan", "paysanne", "paysans", "paysannes", "-"}},
        {"final", {"final", "finale", "finals", "finales", "-"}},
        {"petit", {"petit", "petite", "petits", "petites", "-"}},
        {"rapide", {"rapide", "rapide", "rapides", "rapides", "-"}},
        {"bon_march\xE9",
         {"bon\x80march\xE9", "bon\x80march\xE9", "bon\x80march\xE9", "bon\x80march\xE9", "-"}},
    };
    for (auto &c : cases)
        for (int f = 1; f <= 5; f++) EXPECT_EQ(adj(c.word, f), c.forms[f - 1]) << c.word << f;
    // Upper case comes in lower-cased.
    EXPECT_EQ(adj("BON", 2), "bonne");
}

TEST_F(French, AdjectiveOverridesAndWordsOutsideTheDictionary) {
    // The class path with a given class, the rule path for any other override.
    EXPECT_EQ(adj("sec", 2, 7, 8),
              "s\xE8"
              "che");
    // The given class decides the feminine ending for words that have no entry: 13 turns "vieux"
    // into "vieille", 10 gives "douce" plus the plural s, and 9 gives "publique".
    EXPECT_EQ(adj("vieux", 2, 7, 13), "vieille");
    EXPECT_EQ(adj("doux", 4, 7, 10), "douces");
    EXPECT_EQ(adj("public", 2, 7, 9), "publique");
    // The override wins over the entry. "gros" is stored as kind 7 with class 1, which doubles the
    // s in "grosse"; forced to kind 6 it goes through the general rules and just gains an e.
    EXPECT_EQ(adj("gros", 2, 6, 0), "grose");
    // A class beyond the marks is reported and gets no mark.
    EXPECT_FALSE(reports.saw("acode < (sizeof(AdjCode) / sizeof(char *))"));
    EXPECT_EQ(adj("vert", 2, 7, 16), "verte");
    EXPECT_TRUE(reports.saw("acode < (sizeof(AdjCode) / sizeof(char *))"));
    // Unknown: no form for form 0, the rule path otherwise.
    EXPECT_EQ(adj("vert", 0), "-");
    EXPECT_EQ(adj("vert", 4), "vertes");
    // "cheval" is stored, but as a noun, so for form 0 it counts as little as a word that is
    // missing.
    EXPECT_EQ(adj("cheval", 0), "-");
    EXPECT_EQ(adj("", 2), "-");
}

TEST_F(French, Verbs) {
    // Persons run je, nous, tu, vous, il, ils from 1 to 6, so odd numbers are singular. Tense 1 is
    // the present, 2 the imperfect, 3 the future, 5 the subjunctive, 6 and 7 the present and past
    // participles, 8 the imperative. Tense 9 and person 7 are out of range and give the infinitive
    // back. Some strings are split after a hex escape because a following a to f would be read as
    // part of it.
    struct Case {
        const char *word;
        int tense, person;
        const char *want;
    } cases[] = {
        {"parler", 1, 2, "parlons"},
        {"parler", 1, 6, "parlent"},
        {"parler", 1, 1, "parle"},
        {"parler", 3, 3, "parleras"},
        {"parler", 7, 1, "parl\xE9"},
        {"parler", 8, 3, "parle"},
        {"finir", 1, 1, "finis"},
        {"finir", 1, 2, "finissons"},
        {"finir", 2, 6, "finissaient"},
        {"vendre", 7, 1, "vendu"},
        {"vendre", 1, 5, "vend"},
        {"aller", 3, 1, "irai"},
        {"aller", 1, 6, "vont"},
        {"se_lever", 1, 1, "me\x80l\xE8ve"},
        {"se_lever", 8, 3, "l\xE8ve-toi"},
        {"s'appeler", 1, 5, "s'appelle"},
        {"s'appeler", 1, 2,
         "nous\x80"
         "appelons"},
        {"\xEAtre", 5, 2, "soyons"},
        {"\xEAtre", 1, 4, "\xEAtes"},
        {"avoir", 5, 5, "ait"},
        {"avoir", 8, 3, "aie"},
        {"savoir", 8, 4, "sachez"},
        {"vouloir", 8, 4, "veuillez"},
        // Person 1 has no imperative: the infinitive.
        {"parler", 8, 1, "parler"},
        {"souffrir", 7, 1, "souffert"},
        {"souffrir", 1, 1, "souffre"},
        {"conna\xEEtre", 7, 1, "connu"},
        {"reconna\xEEtre", 7, 1, "reconnu"},
        {"dissoudre", 1, 2, "dissolvons"},
        {"dissoudre", 2, 1, "dissolvais"},
        {"interdire", 1, 4, "interdisez"},
        {"dire", 1, 4, "dites"},
        {"redire", 1, 4, "redites"},
        {"redire", 8, 4, "redites"},
        {"faire", 1, 4, "faites"},
        {"d\xE9"
         "faire",
         8, 4,
         "d\xE9"
         "faites"},
        {"acheter", 1, 1, "ach\xE8te"},
        {"jeter", 1, 1, "jette"},
        {"venir", 1, 6, "viennent"},
        {"boire", 1, 1, "bois"},
        {"prendre", 6, 1, "prenant"},
        {"manger", 1, 2, "mangeons"},
        {"parler", 9, 1, "parler"},
        {"parler", 1, 7, "parler"},
    };
    // Force stays at 1 here, because verbs such as "jeter" and "venir" are not among the words of
    // the fixture.
    for (auto &c : cases)
        EXPECT_EQ(verb(c.word, c.tense, c.person), c.want)
            << c.word << " " << c.tense << " " << c.person;
}

TEST_F(French, VerbsOutsideTheDictionaryNeedForce) {
    EXPECT_EQ(verb("parler", 1, 2, 0), "parlons");
    EXPECT_EQ(verb("chanter", 1, 2, 0), "-");
    EXPECT_EQ(verb("chanter", 1, 2, 1), "chantons");
    // Being stored is not enough without force: the entry must be a verb, and "cheval" is a noun.
    EXPECT_EQ(verb("cheval", 1, 2, 0), "-");
    EXPECT_EQ(verb("", 1, 2, 1), "-");
}

// The factory dictionary as the device loads it from the folder "Default".
struct FrenchFactory : WpStoreFixture {
    void SetUp() override {
        WpStoreFixture::SetUp();
        use_language(LA_FRENCH);
        for (const char *name : {"WP_DICT.FRE", "WP_REC.FRE"}) {
            // Binary mode keeps the dictionary bytes free of newline translation. Both files must
            // be in the test directory before wp_dict_load runs.
            std::ifstream f(std::string(KV_SOURCE_DIR) + "/data/VOC/Default/" + name,
                            std::ios::binary);
            std::stringstream bytes;
            bytes << f.rdbuf();
            dir.write(std::string("VOC/Default/") + name, bytes.str());
        }
        ASSERT_EQ(wp_dict_load("Default"), 1);
    }
    // The word must be spelled as stored, with its tilde. Number 0 means not found, and code needs
    // room for four bytes.
    static bool code_of(const char *stored, uint8_t *code) {
        int n = wp_find_word(stored);
        return n && wp_get_word(n, code, nullptr);
    }
};

TEST_F(FrenchFactory, WordsGetTheirKindAndNoFormIsStored) {
    uint8_t code[4];
    ASSERT_TRUE(code_of("cheval", code));
    EXPECT_EQ(wp_code_class(code), 1);
    EXPECT_EQ(code[3] >> 5, 0);
    ASSERT_TRUE(code_of("parl~er", code));
    EXPECT_EQ(wp_code_class(code), 4);
    // Regular verbs carry 10 in this byte and irregular ones 30, as "ven~ir" shows below.
    EXPECT_EQ(code[2], 10);
    ASSERT_TRUE(code_of("ven~ir", code));
    EXPECT_EQ(wp_code_class(code), 5);
    EXPECT_EQ(code[2], 30);
    ASSERT_TRUE(code_of("petit", code));
    EXPECT_TRUE(wp_code_class(code) == 6 || wp_code_class(code) == 7);
    for (const char *form : {"chevaux", "parlons", "parl\xE9", "parlent", "petite", "petits"})
        EXPECT_EQ(wp_find_word(form), 0) << form;
    // No stored word is a form of another stored word: every 40th word's forms.
    char text[WP_MAX_WORD + 2];
    // Word numbers start at 1, since 0 is the answer for a word that is not found.
    for (int n = 1; n <= wp_word_count(); n += 40) {
        ASSERT_TRUE(wp_get_word(n, code, text));
        // The form functions and the comparison with the base word below need the plain spelling,
        // "parler" rather than "parl~er".
        wp_strip_tildes(text, int(strlen(text)));
        std::vector<std::string> forms;
        char out[FR_FORM_SIZE];
        int pos = wp_code_class(code);
        if (pos == 1) {
            fr_noun_plural(text, out, code[3] >> 5);
            forms.push_back(out);
        } else if (pos == 4 || pos == 5) {
            for (int person = 1; person <= 6; person++) {
                char w[FR_VERB_SIZE];
                // Each person starts from a fresh copy of the infinitive, so one call cannot
                // affect the input of the next.
                snprintf(w, sizeof w, "%s", text);
                fr_verb_morph(w, 1, person, 1);
                forms.push_back(MorphedWord ? MorphedWord : "");
                free(MorphedWord);
                MorphedWord = nullptr;
            }
        } else if (pos == 6 || pos == 7) {
            // Form 1 is the base word itself, so the check starts with the feminine singular.
            for (int f = 2; f <= 4; f++) {
                // The shift by 5 undoes the packing seen in fr_code. Kind 7 selects the path by
                // class, kind 6 the general rules.
                fr_adj_rules(text, out, wp_code_value(code) >> 5, pos == 7, f);
                forms.push_back(out);
            }
        }
        for (const std::string &f : forms) {
            // A form may equal its own base word, as the plural of "nez" does, and that word is of
            // course stored. An empty string stands for a form that was not built.
            if (f != text && !f.empty()) {
                EXPECT_EQ(wp_find_word(f.c_str()), 0) << text << " " << f;
            }
        }
    }
}

// Splits a rule at its unescaped slashes; the pattern, or "" when malformed.
std::string pattern_of(const char *rule) {
    std::vector<const char *> seps;
    for (const char *p = rule; *p; p++) {
        // An escaped character is skipped together with its backslash, so "\/" does not count as a
        // separator. The test of p[1] keeps a backslash at the very end from moving p past the
        // terminator.
        if (*p == '\\' && p[1]) {
            p++;
            continue;
        }
        if (*p == '/') seps.push_back(p);
    }
    // A rule has the shape /pattern/replacement/, so "/al$/aux/" yields "al$". Text after the
    // third slash is allowed. An empty rule also returns here, before seps is indexed.
    if (rule[0] != '/' || seps.size() != 3) return "";
    return std::string(seps[0] + 1, seps[1]);
}

TEST(FrenchRules, EveryRuleCompiles) {
    locale_t c = newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    // The rules hold accented letters as single bytes, which a UTF-8 locale would treat as broken
    // characters. The thread's previous locale is kept for restoring.
    locale_t old = uselocale(c);
    auto compiles = [](const std::string &p) {
        regex_t re;
        // An empty pattern counts as a failure because pattern_of returns one for a malformed
        // rule.
        if (p.empty() || regcomp(&re, p.c_str(), REG_EXTENDED | REG_ICASE) != 0) return false;
        regfree(&re);
        return true;
    };
    std::vector<const char *> rules;
    for (int i = 0; i < fr_plural_rule_count; i++) rules.push_back(fr_plural_rules_text[i]);
    for (int i = 0; i < fr_adj_rule_count; i++) rules.push_back(fr_adj_rules_text[i]);
    for (int i = 0; i < fr_adj_class_rule_count; i++) rules.push_back(fr_adj_class_rules_text[i]);
    for (int i = 0; i < fr_spelling_step_count; i++) {
        const FrSpellStep &s = fr_spelling_steps[i];
        rules.push_back(s.rule);
        // The test text is compiled only when the step does not use FR_EXACT. An empty test is
        // left out, as the lambda would reject it.
        if (s.when != FR_EXACT && s.test[0]) {
            EXPECT_TRUE(compiles(s.test)) << s.test;
        }
    }
    for (const char *r : rules) {
        EXPECT_TRUE(compiles(pattern_of(r))) << r;
        // Byte C3 begins the UTF-8 form of letters such as é and è, so finding it means a rule was
        // not written in the single-byte encoding.
        for (const char *p = r; *p; p++) EXPECT_FALSE(*p == '\xC3') << "UTF-8 in " << r;
    }
    // The old locale goes back first, since a locale must not be freed while the thread still uses
    // it.
    uselocale(old);
    freelocale(c);
}

}  // namespace
