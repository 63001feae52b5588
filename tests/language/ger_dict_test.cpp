// The German factory dictionary: the classes its generator finds on a word list of our
// own, and the dictionary as the device loads it.

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "language/ger_language.h"
#include "language/wp_input.h"
#include "language/wpdbase.h"
#include "scripts/ger_dict_classify.h"
#include "tests/language/ger_test_support.h"
#include "tests/language/wp_fixture.h"

namespace {

// Forty common words with the forms a full word list holds of them.
const char *const kList[] = {
    "Haus",     "Häuser",    "Häusern",  "Hauses",     "Hund",     "Hunde",       "Hunden",
    "Hundes",   "Frau",      "Frauen",   "Lehrer",     "Lehrern",  "Lehrers",     "Blume",
    "Blumen",   "Auto",      "Autos",    "Garten",     "Gärten",   "Gartens",     "Kind",
    "Kinder",   "Kindern",   "Kindes",   "Museum",     "Museen",   "Museums",     "Vater",
    "Väter",    "Vätern",    "Vaters",   "Buch",       "Bücher",   "Büchern",     "Buches",
    "Apfel",    "Äpfel",     "Äpfeln",   "Apfels",     "Milch",    "Stadt",       "Städte",
    "Städten",  "Baum",      "Bäume",    "Bäumen",     "Baumes",   "Tag",         "Tage",
    "Tagen",    "Tages",     "Mädchen",  "Mädchens",   "Lehrerin", "Lehrerinnen", "Firma",
    "Firmen",   "Firmas",    "Tisch",    "Tische",     "Tischen",  "Tisches",     "Gut",
    "Güter",    "Gütern",    "Gutes",    "gut",        "besser",   "beste",       "besten",
    "machen",   "mache",     "machst",   "macht",      "machte",   "machten",     "gemacht",
    "geben",    "gibt",      "gab",      "gegeben",    "kommen",   "kommt",       "kam",
    "gekommen", "verstehen", "versteht", "verstanden", "spielen",  "spielt",      "gespielt",
    "lernen",   "lernt",     "gelernt",  "arbeiten",   "arbeitet", "gearbeitet",  "sagen",
    "sagt",     "gesagt",    "schön",    "schöne",     "schöner",  "schönste",    "schönsten",
    "klein",    "kleine",    "kleiner",  "kleinste",   "groß",     "große",       "größer",
    "größte",   "alt",       "alte",     "älter",      "älteste",  "lila",        "lilaner",
    "lilane",   "lilanes",   "lilanem",  "lilanen",    "und",      "oder",        "nicht",
    "sehr",     "heute",
};

// The numbers are the fields packed into an entry's code. The umlaut is the place of the changed
// vowel counted from the end of the word, 0 for none: in "haus" the a is third from last, in
// "garten" fifth. The plural names the ending, such as 7 for -e, 8 for -er, 2 for -en and 10 for
// -nen, with 15 for "milch", which has no plural in the list. Genitive 4 is -s and 5 is -es.
struct Expect {
    const char *text;
    int pos, umlaut, plural, genitive, frequency;
};
// Texts are in lower case, as the classifier stores them. "Gut" and "gut" therefore share one
// entry, whose kind 12 covers both the noun and the adjective.
const Expect kExpected[] = {
    {"haus", 1, 3, 8, 5, 10},       {"hund", 1, 0, 7, 5, 10},     {"frau", 1, 0, 2, 0, 10},
    {"lehrer", 1, 0, 0, 4, 10},     {"blume", 1, 0, 1, 0, 10},    {"auto", 1, 0, 4, 4, 10},
    {"garten", 1, 5, 0, 4, 10},     {"kind", 1, 0, 8, 5, 10},     {"museum", 1, 0, 2, 4, 10},
    {"vater", 1, 4, 0, 4, 10},      {"buch", 1, 3, 8, 5, 10},     {"apfel", 1, 5, 0, 4, 10},
    {"milch", 1, 0, 15, 0, 10},     {"stadt", 1, 3, 7, 0, 10},    {"baum", 1, 3, 7, 5, 10},
    {"tag", 1, 0, 7, 5, 10},        {"mädchen", 1, 0, 0, 4, 10},  {"lehrerin", 1, 0, 10, 0, 10},
    {"firma", 1, 0, 2, 4, 10},      {"tisch", 1, 0, 7, 5, 10},    {"gut", 12, 2, 8, 5, 10},
    {"mach~en", 4, 0, 0, 0, 10},    {"geb~en", 5, 0, 0, 0, 30},   {"komm~en", 5, 0, 0, 0, 30},
    {"versteh~en", 5, 0, 0, 0, 30}, {"spiel~en", 4, 0, 0, 0, 10}, {"lern~en", 4, 0, 0, 0, 10},
    {"arbeit~en", 4, 0, 0, 0, 10},  {"sag~en", 4, 0, 0, 0, 10},   {"schön", 6, 0, 0, 0, 10},
    {"klein", 6, 0, 0, 0, 10},      {"groß", 6, 0, 0, 0, 10},     {"alt", 6, 0, 0, 0, 10},
    {"lila", 7, 0, 0, 0, 10},       {"und", 0, 0, 0, 0, 10},      {"oder", 0, 0, 0, 0, 10},
    {"nicht", 0, 0, 0, 0, 10},      {"sehr", 0, 0, 0, 0, 10},     {"heute", 0, 0, 0, 0, 10},
};

TEST(GermanDictionary, FortyWordsGetTheirClassesAndNoFormIsStored) {
    std::vector<std::string> words;
    for (const char *w : kList) words.push_back(cp(w));
    std::map<std::string, GerDictEntry> got;
    // Lengths are compared in order of output; equal lengths may follow each other.
    size_t last = 0;
    for (const GerDictEntry &e : ger_dict_classify(words)) {
        EXPECT_GE(e.text.size(), last) << e.text;  // shortest first
        last = e.text.size();
        got[e.text] = e;
    }
    for (const Expect &x : kExpected) {
        std::string t = cp(x.text);
        SCOPED_TRACE(x.text);
        // The check must come before got[t], which would otherwise insert an empty entry for a
        // missing word.
        ASSERT_TRUE(got.count(t));
        const GerDictEntry &e = got[t];
        // The first two bytes form a 16-bit value, low byte first: umlaut in bits 5 to 8, plural
        // in bits 9 to 12, genitive in bits 13 to 15. For "haus" that is 3 * 32 + 8 * 512 + 5 *
        // 8192 = 45152, stored as 96 and 176.
        int n = e.code[0] | e.code[1] << 8;
        // The kind fills the rest of this byte above bit 0, so 12 fits; the plural class sits in
        // the 16-bit value and not here, unlike in the French code.
        EXPECT_EQ(e.code[3] >> 1, x.pos);
        EXPECT_EQ((n >> 5) & 15, x.umlaut);
        // Only the kinds with a noun in them, 1 and 12, have a plural class; for the others the
        // field must be zero.
        EXPECT_EQ((n >> 9) & 15, x.pos == 1 || x.pos == 12 ? x.plural : 0);
        EXPECT_EQ(n >> 13, x.genitive);
        EXPECT_EQ(e.code[2], x.frequency);
        // Checked entries are removed so that whatever remains was stored without being expected.
        // This comes last because e refers to the entry being erased.
        got.erase(t);
    }
    // Every other word of the list is a form of one of them.
    for (auto &[t, e] : got) ADD_FAILURE() << "stored: " << t;
}

// The factory dictionary as the device loads it from the folder "Default".
struct GermanFactory : WpStoreFixture {
    // The two factory files are copied byte for byte into the test directory, and only then can
    // wp_dict_load find the folder.
    void SetUp() override {
        WpStoreFixture::SetUp();
        use_language(LA_GERMAN);
        for (const char *name : {"WP_DICT.GER", "WP_REC.GER"}) {
            std::ifstream f(std::string(KV_SOURCE_DIR) + "/data/VOC/Default/" + name,
                            std::ios::binary);
            std::stringstream bytes;
            bytes << f.rdbuf();
            dir.write(std::string("VOC/Default/") + name, bytes.str());
        }
        ASSERT_EQ(wp_dict_load("Default"), 1);
    }
    // The lookup needs the stored spelling, such as "geb~en", and yields false for number 0. The
    // buffer must hold four bytes.
    static bool code_of(const std::string &stored, uint8_t *code) {
        int n = wp_find_word(stored.c_str());
        return n && wp_get_word(n, code, nullptr);
    }
};

TEST_F(GermanFactory, CommonWordsAndNoForms) {
    uint8_t code[4];
    ASSERT_TRUE(code_of("hund", code));
    EXPECT_EQ(wp_code_class(code), 1);
    // Plural class 7 is the -e of "Hunde", the same value the classifier test expects.
    EXPECT_EQ((wp_code_value(code) >> 9) & 15, 7);
    ASSERT_TRUE(code_of("mach~en", code));
    EXPECT_EQ(wp_code_class(code), 4);
    ASSERT_TRUE(code_of("geb~en", code));
    EXPECT_EQ(wp_code_class(code), 5);
    EXPECT_EQ(code[2], 30);
    ASSERT_TRUE(code_of(cp("schön"), code));
    EXPECT_EQ(wp_code_class(code), 6);
    // These are inflected forms of base words, among them an umlaut plural, a participle and a
    // superlative, and none may have an entry of its own.
    for (const char *form : {"hunde", "häuser", "gemacht", "gibt", "schönste", "kinder"})
        EXPECT_EQ(wp_find_word(cp(form).c_str()), 0) << form;
    // The absence checks above would also pass on a nearly empty dictionary; the word count rules
    // that out.
    EXPECT_GT(wp_word_count(), 20000);
}

}  // namespace
