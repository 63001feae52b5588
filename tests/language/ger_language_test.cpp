// German forms: nouns, verbs and adjectives, on a small German dictionary.

#include "language/ger_language.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "language/ger_menu.h"
#include "language/language.h"
#include "language/word_forms.h"
#include "language/wpdbase.h"
#include "tests/language/ger_test_support.h"
#include "tests/language/wp_fixture.h"

namespace {

// Shared ground for the German tests: SetUp stores a few words with known endings, and the static
// helpers each call one morph function and collect what it made. Results come back through the
// global MorphedWord, a heap string or null, so a form left over from one call would pass for the
// result of the next.
struct German : WpStoreFixture {
    void SetUp() override {
        WpStoreFixture::SetUp();
        use_language(LA_GERMAN);
        drop();
        // This flag is a global that outlives a test, so it is cleared here as well as in
        // TearDown.
        ger_umlaut_in_plural = 0;
        // Here pos 1 is a noun, 4 a regular verb, 5 an irregular verb, 6 an adjective with
        // comparison and 7 one without. The umlaut number counts letters from the end of the word:
        // 3 in gast is the a, giving Gäste. Plural 2 adds -en, 4 -s, 7 -e and 8 -er, and 15 means
        // no plural. Genitive 4 adds -s, 5 -es and 0 nothing. The tilde splits a verb into stem
        // and ending.
        const struct {
            const char *text;
            int pos, umlaut, plural, genitive;
        } words[] = {
            {"museum", 1, 0, 2, 4}, {"virus", 1, 0, 2, 0},    {"firma", 1, 0, 2, 0},
            {"gast", 1, 3, 7, 5},   {"haus", 1, 3, 8, 5},     {"kind", 1, 0, 8, 5},
            {"auto", 1, 0, 4, 4},   {"milch", 1, 0, 15, 0},   {"mach~en", 4, 0, 0, 0},
            {"geb~en", 5, 0, 0, 0}, {"sch\xF6n", 6, 0, 0, 0}, {"lila", 7, 0, 0, 0},
            {"dunkel", 6, 0, 0, 0}, {"extra", 7, 0, 0, 0},
        };
        // A failed insert ends the test at once, since a missing word would otherwise show up
        // later as a puzzling wrong form. The code is passed as raw bytes and not as text, because
        // zero bytes in it are valid.
        for (auto &w : words) {
            std::string c = ger_code(w.pos, w.umlaut, w.plural, w.genitive);
            ASSERT_GT(wp_add_word(w.text, reinterpret_cast<const uint8_t *>(c.data())), 0)
                << w.text;
        }
    }
    void TearDown() override {
        drop();
        ger_umlaut_in_plural = 0;
        WpStoreFixture::TearDown();
    }
    // The form lives on the C heap, hence free and not delete. Free accepts null, and resetting
    // the pointer lets drop run twice in a row.
    static void drop() {
        free(MorphedWord);
        MorphedWord = nullptr;
    }
    // Copies the form before its memory goes. The dash stands for a null result, so the tables can
    // tell "no form" from an empty string.
    static std::string take() {
        std::string s = MorphedWord ? MorphedWord : "-";
        drop();
        return s;
    }
    // cp turns the literal into one-byte letters, so that ö becomes \xF6 as in the stored schön.
    // The copy gives the morph function an array of the noun buffer size instead of a literal.
    static std::string noun(const char *word, int form) {
        char buf[GER_FORM_SIZE];
        snprintf(buf, sizeof buf, "%s", cp(word).c_str());
        ger_morph_noun(buf, form);
        return take();
    }
    // With pos 0 the verb is looked up in the dictionary; 4 or 5 states its kind directly, so the
    // word need not be stored. The buffer has to take the 46-letter verb of ParticiplesAreKept
    // uncut.
    static std::string verb(const char *word, int tense, int person, int pos) {
        char buf[GER_VERB_SIZE];
        snprintf(buf, sizeof buf, "%s", cp(word).c_str());
        ger_morph_verb(buf, tense, person, pos);
        return take();
    }
    // As for verbs, pos 0 asks the dictionary and another value is taken as given. The ending
    // selects the declension and the degree selects positive, comparative or superlative.
    static std::string adjective(const char *word, int ending, int degree, int pos) {
        char buf[GER_VERB_SIZE];
        snprintf(buf, sizeof buf, "%s", cp(word).c_str());
        ger_morph_adjective(buf, ending, degree, pos);
        return take();
    }
    // Packs the noun information as the first two code bytes hold it: umlaut in bits 5-8, plural
    // in 9-12, genitive in 13-15. For example info(9, 7, 5) is 0x120 + 0xE00 + 0xA000 = 0xAF20.
    static uint16_t info(int umlaut, int plural, int genitive) {
        return uint16_t(umlaut << 5 | plural << 9 | genitive << 13);
    }
};

// Form 1 is the plural, 2 the genitive, 3 the dative plural and 4 the capitalized word itself; 0
// and 5 yield no form. The dative builds on the plural: kind takes -er and then -n, Kindern, while
// Autos stays as it is after its -s. Museum, virus and firma lose their Latin ending before -en is
// added.
TEST_F(German, NounForms) {
    struct Case {
        const char *word;
        int form;
        const char *expected;  // "-": no form
    } cases[] = {
        {"museum", 1, "Museen"},
        {"virus", 1, "Viren"},
        {"firma", 1, "Firmen"},
        {"gast", 1, "Gäste"},
        {"haus", 1, "Häuser"},
        {"haus", 2, "Hauses"},
        {"kind", 3, "Kindern"},
        {"auto", 3, "Autos"},
        {"auto", 1, "Autos"},
        {"milch", 1, "-"},
        {"milch", 3, "-"},
        {"milch", 2, "Milch"},
        {"haus", 4, "Haus"},
        {"haus", 5, "-"},
        {"haus", 0, "-"},
        // Not in the dictionary: a genitive in -s and nounified, nothing else.
        {"tisch", 2, "Tischs"},
        {"tisch", 4, "Tisch"},
        {"tisch", 1, "-"},
        {"tisch", 3, "-"},
        // A verb is nounified: its infinitive, genitive in -s.
        {"machen", 1, "Machen"},
        {"machen", 4, "Machen"},
        {"machen", 2, "Machens"},
        {"machen", 3, "Machen"},
        // An adjective is no noun.
        {"schön", 1, "-"},
        {"schön", 2, "Schöns"},
        {"", 1, "-"},
    };
    // The expected text goes through cp too, since the results hold one-byte umlauts. A dash
    // passes through unchanged.
    for (const Case &c : cases)
        EXPECT_EQ(noun(c.word, c.form), cp(c.expected)) << c.word << " " << c.form;
}

// Calls the three builders with a hand-made information word, so neither the dictionary nor the
// capitalization of ger_morph_noun plays a part: gast with plural 7 comes out as gaste, in lower
// case.
TEST_F(German, NounBuildersOnTheirOwn) {
    char out[GER_FORM_SIZE];
    struct Case {
        const char *word;
        uint16_t info;
        const char *plural, *dative, *genitive;
    } cases[] = {
        // Two letters: nothing is cut before -en.
        {"um", info(0, 2, 0), "umen", "umen", "um"},
        // An umlaut position past the word is ignored.
        {"gast", info(9, 7, 5), "gaste", "gasten", "gastes"},
        {"kinder", info(0, 0, 4), "kinder", "kindern", "kinders"},
        {"milch", info(0, 15, 0), "", "", "milch"},
        {"frau", info(0, 2, 0), "frauen", "frauen", "frau"},
    };
    // One buffer serves all three builders and all rows. For milch it still holds "kinders" from
    // the row before, so the empty plural passes only if the builder really writes an empty
    // string.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        ger_noun_form(c.word, out, c.info);
        EXPECT_STREQ(out, c.plural);
        ger_noun_form_b(c.word, out, c.info);
        EXPECT_STREQ(out, c.dative);
        ger_noun_form_c(c.word, out, c.info);
        EXPECT_STREQ(out, c.genitive);
    }
    // Code 11 still has an ending; 12 gives an empty string and not null, so callers can append
    // the result without a check.
    EXPECT_STREQ(ger_noun_ending(11), "ien");
    EXPECT_STREQ(ger_noun_ending(12), "");
    // The capital U maps to the one-byte capital Ü. A letter that has no umlaut comes back
    // unchanged.
    EXPECT_EQ(ger_umlaut('U'), '\xDC');
    EXPECT_EQ(ger_umlaut('e'), 'e');
}

// The position is worked out from the spelling and counted from the end, starting at 1: in Mutter
// the letters r, e, t, t, u make the u number 5, and in Zug it is number 2. Zero means that no
// letter changes. Bräutigam shows that an umlaut earlier in the word does not stop the later a
// from being found.
TEST_F(German, UmlautPositionOfANewNoun) {
    struct Case {
        const char *word;
        int expected;
    } cases[] = {
        {"Gast", 3}, {"Haus", 3}, {"Käse", 0},   {"Mutter", 5}, {"Hund", 3},
        {"Baum", 3}, {"Frau", 0}, {"Teufel", 0}, {"Ei", 0},     {"a", 0},
        {"Buch", 3}, {"Koch", 3}, {"Mann", 3},   {"Zug", 2},    {"Bräutigam", 2},
    };
    ger_umlaut_in_plural = 1;
    for (const Case &c : cases) {
        // The first 16 bits all start as ones, so the test sees both that the old position is
        // replaced and that its neighbours survive. The field straddles the two bytes: three bits
        // in the first, one in the second. For Gast the value ends as 0xFE1F + 0x60 = 0xFE7F.
        uint8_t code[4] = {0x1F | 0xE0, 0xFF, 0, 0};
        ger_set_umlaut_pos(code, cp(c.word).c_str());
        int n = code[0] | code[1] << 8;
        EXPECT_EQ((n >> 5) & 15, c.expected) << c.word;
        EXPECT_EQ(n & ~(15 << 5), 0xFE1F) << c.word;  // the other bits stay
    }
    // The menu says the plural has none.
    ger_umlaut_in_plural = 0;
    // 0x60 is position 3 in bits 5-7. With the flag off, the old position has to be erased, not
    // merely left alone.
    uint8_t code[4] = {0x60, 0, 0, 0};
    ger_set_umlaut_pos(code, "Gast");
    EXPECT_EQ(code[0], 0);
}

// Tense 1 is the present, 2 the past, 3 and 4 the first and second subjunctive, 5 the imperative,
// 6 the present and 7 the past participle. Persons 1, 3 and 5 are the first, second and third
// singular, 2 and 4 the first and second plural; 7 means no person. A separable prefix stays
// attached, and ge goes behind it: aufgemacht. Stems such as arbeit take an e before -t, giving
// arbeitet.
TEST_F(German, Verbs) {
    struct Case {
        const char *word;
        int tense, person, pos;
        const char *expected;
    } cases[] = {
        {"machen", 1, 3, 4, "machst"},
        {"machen", 2, 3, 4, "machtest"},
        {"machen", 2, 2, 4, "machten"},
        {"machen", 3, 4, 4, "machet"},
        {"machen", 7, 7, 4, "gemacht"},
        {"machen", 6, 7, 4, "machend"},
        {"machen", 5, 7, 4, "mach"},
        {"machen", 1, 1, 4, "mache"},
        {"geben", 1, 5, 5, "gibt"},
        {"geben", 1, 3, 5, "gibst"},
        {"geben", 5, 7, 5, "gib"},
        {"geben", 4, 1, 5, "gäbe"},
        {"geben", 4, 2, 5, "gäben"},
        {"geben", 7, 7, 5, "gegeben"},
        {"vergeben", 7, 7, 5, "vergeben"},
        {"vergeben", 1, 5, 5, "vergibt"},
        {"sein", 1, 1, 5, "bin"},
        {"sein", 1, 3, 5, "bist"},
        {"sein", 1, 5, 5, "ist"},
        {"sein", 1, 2, 5, "sind"},
        {"sein", 1, 4, 5, "seid"},
        {"sein", 3, 1, 5, "sei"},
        {"sein", 3, 3, 5, "seist"},
        {"sein", 3, 2, 5, "seien"},
        {"sein", 3, 4, 5, "seiet"},
        {"sein", 4, 1, 5, "wäre"},
        {"sein", 4, 3, 5, "wärst"},
        {"sein", 4, 2, 5, "wären"},
        {"sein", 4, 4, 5, "wärt"},
        {"sein", 5, 7, 5, "sei"},
        {"können", 1, 1, 5, "kann"},
        {"können", 1, 3, 5, "kannst"},
        {"können", 1, 2, 5, "können"},
        {"können", 1, 4, 5, "könnt"},
        {"können", 5, 7, 5, "können"},
        {"können", 6, 7, 5, "können"},
        {"studieren", 7, 7, 4, "studiert"},
        {"zieren", 7, 7, 4, "geziert"},
        {"arbeiten", 1, 4, 4, "arbeitet"},
        {"arbeiten", 1, 5, 4, "arbeitet"},
        {"arbeiten", 5, 7, 4, "arbeite"},
        {"arbeiten", 2, 2, 4, "arbeiteten"},
        {"aufmachen", 1, 5, 4, "aufmacht"},
        {"aufmachen", 7, 7, 4, "aufgemacht"},
        {"sammeln", 1, 1, 4, "sammle"},
        {"lesen", 1, 3, 5, "liest"},
        {"bitten", 2, 3, 5, "batest"},
        {"atmen", 1, 3, 4, "atmest"},
        {"rechnen", 1, 5, 4, "rechnet"},
        {"ausgehen", 7, 7, 5, "ausgegangen"},
        {"Machen", 1, 5, 4, "macht"},
        // Tense 8, and person 7 where a person counts: the word itself.
        {"machen", 8, 1, 4, "machen"},
        {"machen", 1, 7, 4, "machen"},
        {"machen", 4, 0, 4, "machen"},
        // The imperative and the participles ignore the person.
        {"geben", 5, 1, 5, "gib"},
        {"geben", 7, 3, 5, "gegeben"},
        {"geben", 6, 0, 5, "gebend"},
        // Irregular, but in no row: conjugated as a regular verb.
        {"lachen", 2, 5, 5, "lachte"},
    };
    // The message names word, tense and person, because the same verb fills many rows and the word
    // alone would not identify the failing one.
    for (const Case &c : cases)
        EXPECT_EQ(verb(c.word, c.tense, c.person, c.pos), cp(c.expected))
            << c.word << " " << c.tense << " " << c.person;
}

// Irregular verbs where stem and ending meet awkwardly. A stem in a hissing sound swallows the s
// of -st, so schmelzen has schmilzt for both second and third person. A changed stem in -t takes
// no second t: hält. In the imperative gelten and bersten keep the changed vowel without an
// ending, gilt and birst, while halten, werden and wissen keep their own vowel and add -e.
TEST_F(German, MendedTableForms) {
    struct Case {
        const char *word;
        int tense, person;
        const char *expected;
    } cases[] = {
        {"befehlen", 1, 5, "befiehlt"},   {"empfehlen", 1, 5, "empfiehlt"},
        {"mahlen", 1, 5, "mahlt"},        {"schrecken", 7, 7, "geschrocken"},
        {"schrecken", 1, 5, "schrickt"},  {"spinnen", 7, 7, "gesponnen"},
        {"schaffen", 7, 7, "geschaffen"}, {"lassen", 2, 1, "ließ"},
        {"messen", 2, 5, "maß"},          {"sitzen", 2, 1, "saß"},
        {"vergessen", 2, 1, "vergaß"},    {"genießen", 2, 1, "genoss"},
        {"schreien", 7, 7, "geschrien"},  {"speien", 7, 7, "gespien"},
        {"halten", 1, 3, "hältst"},       {"halten", 1, 5, "hält"},
        {"halten", 5, 7, "halte"},        {"braten", 1, 3, "brätst"},
        {"raten", 1, 3, "rätst"},         {"fechten", 1, 3, "fichtst"},
        {"flechten", 1, 3, "flichtst"},   {"gelten", 1, 3, "giltst"},
        {"gelten", 5, 7, "gilt"},         {"schelten", 1, 3, "schiltst"},
        {"bersten", 1, 3, "birst"},       {"bersten", 5, 7, "birst"},
        {"fechten", 5, 7, "ficht"},       {"schmelzen", 1, 5, "schmilzt"},
        {"schmelzen", 1, 3, "schmilzt"},  {"werden", 5, 7, "werde"},
        {"wissen", 5, 7, "wisse"},        {"misslingen", 2, 5, "misslang"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(verb(c.word, c.tense, c.person, 5), cp(c.expected))
            << c.word << " " << c.tense << " " << c.person;
    // The inseparable prefix miss: missachten takes no "ge".
    EXPECT_EQ(verb("missachten", 7, 7, 4), "missachtet");
    // The same text as the participle by another route: the stem missacht ends in t, so the
    // present puts an e before its -t.
    EXPECT_EQ(verb("missachten", 1, 5, 4), "missachtet");
}

// Passing pos 0 forces the look-up. The kind of verb found there decides between the regular
// endings and the irregular table.
TEST_F(German, VerbsFoundThroughTheDictionary) {
    // mach~en is stored as a regular verb, geb~en as an irregular one.
    EXPECT_EQ(verb("machen", 2, 5, 0), "machte");
    EXPECT_EQ(verb("geben", 2, 5, 0), "gab");
    // Only geb~en is stored. The verb is reached through its base after the prefix ver is taken
    // off, and the prefix is put back before gab.
    EXPECT_EQ(verb("vergeben", 2, 5, 0), "vergab");
    // The regular counterpart: aus is taken off to find mach~en, and the participle gets its ge
    // between prefix and stem.
    EXPECT_EQ(verb("ausmachen", 7, 7, 0), "ausgemacht");
    // No look-up succeeds: no form.
    EXPECT_EQ(verb("laufen", 1, 5, 0), "-");
    // An empty word yields no form even though the part of speech is given, so this does not
    // depend on the look-up.
    EXPECT_EQ(verb("", 1, 5, 4), "-");
}

// Besides MorphedWord, a participle is also kept in ger_participle_text with ger_participle_flag
// set. Both have to be read before the next verb is formed, as a finite form such as gibt clears
// them.
TEST_F(German, ParticiplesAreKept) {
    EXPECT_EQ(verb("geben", 7, 7, 5), "gegeben");
    EXPECT_EQ(ger_participle_flag, 1);
    EXPECT_STREQ(ger_participle_text, "gegeben");
    EXPECT_EQ(verb("geben", 1, 5, 5), "gibt");
    EXPECT_EQ(ger_participle_flag, 0);
    EXPECT_STREQ(ger_participle_text, "");
    // Only the first 40 characters.
    std::string long_verb = std::string(44, 'x') + "en";
    // Forty-four letters plus "en" and the participle's d make 47 characters. MorphedWord carries
    // them in full, while the kept copy is cut at 40. The present participle is thus kept like the
    // past one.
    EXPECT_EQ(verb(long_verb.c_str(), 6, 7, 4), long_verb + "d");
    EXPECT_EQ(strlen(ger_participle_text), 40u);
}

// The modal test ignores case, capital or small. The infinitive search works backwards from a
// form: it strips a prefix such as aus, finds ging and answers ausgehen. Not each form is known to
// it, as gingen gives null.
TEST_F(German, ModalVerbsAndInfinitives) {
    for (const char *m : {"können", "SOLLEN", "Wollen", "müssen", "mögen", "dürfen"})
        EXPECT_EQ(ger_is_modal_verb(cp(m).c_str()), 1) << m;
    EXPECT_EQ(ger_is_modal_verb("machen"), 0);
    char out[GER_FORM_SIZE];
    struct Case {
        const char *word, *expected;  // null: none
    } cases[] = {
        {"gab", "geben"},     {"ausging", "ausgehen"}, {"gegeben", "geben"},
        {"hältst", "halten"}, {"blau", nullptr},       {"gingen", nullptr},
    };
    for (const Case &c : cases) {
        // The converted word is a temporary that dies at the end of this statement; out is
        // declared outside the loop and is still there when the result is compared.
        char *r = ger_verb_infinitive(out, cp(c.word).c_str());
        if (c.expected)
            EXPECT_STREQ(r, cp(c.expected).c_str()) << c.word;
        else
            EXPECT_EQ(r, nullptr) << c.word;
    }
}

// The answer is 1 for past participles, with or without a prefix, and 0 for a finite form like
// gibt, although gibt belongs to an irregular verb as well.
TEST_F(German, ParticiplesOfIrregularVerbsAreKnownAsSuch) {
    EXPECT_EQ(wp_infinitive_of("gegeben"), 1);
    EXPECT_EQ(wp_infinitive_of("ausgegangen"), 1);
    EXPECT_EQ(wp_infinitive_of("gibt"), 0);
    EXPECT_EQ(wp_infinitive_of("blau"), 0);
}

// Ending 1 leaves the adjective undeclined, and 3 to 6 add -e, -es, -em and -en. Degree 2 is the
// comparative, 3 the superlative, which takes "am" when undeclined. The parts stack up: alt with
// ending 6 and degree 2 becomes ält + er + en. Parts of speech 7 and 13 ignore the degree, and so
// do lila and zweitens even as 6. Dunkel and teuer drop an e before a vowel ending.
TEST_F(German, Adjectives) {
    struct Case {
        const char *word;
        int ending, degree, pos;
        const char *expected;
    } cases[] = {
        {"schön", 1, 2, 6, "schöner"},         {"schön", 1, 3, 6, "am schönsten"},
        {"schön", 3, 3, 6, "schönste"},        {"gut", 3, 2, 6, "bessere"},
        {"gut", 1, 3, 6, "am besten"},         {"hoch", 3, 1, 6, "hohe"},
        {"heiß", 1, 3, 6, "am heißesten"},     {"dunkel", 3, 1, 6, "dunkle"},
        {"teuer", 3, 1, 6, "teure"},           {"sauer", 3, 1, 6, "saure"},
        {"zweitens", 3, 1, 6, "zweite"},       {"zweitens", 3, 2, 6, "zweite"},
        {"lila", 3, 1, 6, "lilane"},           {"lila", 3, 2, 6, "lilane"},
        {"niemand", 2, 1, 6, "niemand"},       {"niemand", 5, 1, 6, "niemandem"},
        {"jemand", 4, 1, 6, "jemand"},         {"schön", 1, 3, 7, "schön"},
        {"schön", 3, 3, 13, "schöne"},         {"echt", 3, 3, 6, "echteste"},
        {"zart", 1, 2, 6, "zarter"},           {"zart", 3, 3, 6, "zarteste"},
        {"alt", 6, 2, 6, "älteren"},           {"groß", 1, 3, 6, "am größten"},
        {"schön", 4, 1, 6, "schönes"},         {"prima", 3, 1, 6, "primane"},
        {"frisch", 1, 3, 6, "am frischesten"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(adjective(c.word, c.ending, c.degree, c.pos), cp(c.expected))
            << c.word << " " << c.ending << " " << c.degree;
}

// With pos 0 the stored part of speech decides whether the degree counts: schön is stored as 6 and
// is compared, extra as 7 and is not.
TEST_F(German, AdjectivesThroughTheDictionary) {
    EXPECT_EQ(adjective("schön", 3, 2, 0), cp("schönere"));
    // Stored without comparison.
    EXPECT_EQ(adjective("extra", 1, 2, 0), "extra");
    // Not in the dictionary, or no adjective: no form.
    EXPECT_EQ(adjective("rund", 3, 1, 0), "-");
    // Haus is in the dictionary, but as a noun, and being found is not enough.
    EXPECT_EQ(adjective("haus", 3, 1, 0), "-");
    EXPECT_EQ(adjective("", 3, 1, 6), "-");
}

}  // namespace
