// Language switching, the form entry points and the forms lists, with builders of the test
// standing in for the German and French ones.

#include "language/language.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "language/word_forms.h"
#include "language/wordpred.h"
#include "language/wp_input.h"
#include "language/wp_list.h"
#include "runtime/timers.h"
#include "tests/device_support.h"
#include "tests/language/wp_fixture.h"
#include "ui/Editor.h"
#include "ui/menu.h"

namespace {

// What the fake builders were given, and what they answer: a form is looked up by
// "word/a/b/c" in forms; absent means no form.
std::vector<std::string> calls;
// Searched from the front, so the first entry with a matching key wins; a test replaces the whole
// table when the same key must answer differently later.
std::vector<std::pair<std::string, std::string>> forms;

// Logs the key before searching, so calls also holds the requests that found no form. On a miss
// MorphedWord is not touched.
void answer(const std::string &key) {
    calls.push_back(key);
    for (auto &f : forms)
        if (f.first == key) {
            // The result leaves through a global pointer and must outlive this call, hence a heap
            // block and not a local array.
            MorphedWord = static_cast<char *>(calloc(255, 1));
            snprintf(MorphedWord, 255, "%s", f.second.c_str());
            return;
        }
}
// Unused parameters count as 0, so a noun form is keyed like "haus/1/0/0" and a test can build the
// same key with key("haus", 1).
std::string key(const char *w, int a, int b = 0, int c = 0) {
    return std::string(w) + "/" + std::to_string(a) + "/" + std::to_string(b) + "/" +
           std::to_string(c);
}
void noun(char *w, int form) {
    answer(key(w, form));
}
void verb(char *w, int t, int p, int x) {
    answer(key(w, t, p, x));
}
void adjective(char *w, int a, int b, int c) {
    answer(key(w, a, b, c));
}
// No form number is passed here, so the key ends in zeros: "cheval/0/0/0".
void fr_noun(char *w) {
    answer(key(w, 0));
}
// Shares the forms table under an "inf:" prefix, but does not log to calls. A null return means no
// infinitive is known, and out is then left as it was.
char *infinitive(char *out, const char *w) {
    for (auto &f : forms)
        if (f.first == std::string("inf:") + w) {
            strcpy(out, f.second.c_str());
            return out;
        }
    return nullptr;
}
// Filled by position. The verb and adjective fakes each serve two entries, so a logged key does
// not tell which of the two was called.
const LangBuilders kFakes = {noun, verb, adjective, fr_noun, verb, adjective, infinitive};

struct Languages : WpStoreFixture {
    void SetUp() override {
        WpStoreFixture::SetUp();
        in_menu = 0;
        menu_box_up = 0;
        reset_device_screen_for_test(true);
        status.set_language(LA_ENGLISH);
        calls.clear();
        forms.clear();
        lang_set_builders_for_test(&kFakes);
        create_workspace_editor();
        crntedit = workspace;
        // These globals steer the forms lists and are changed by single tests, so each test starts
        // from zero.
        wp_typed_len = 0;
        wp_caps = 0;
        wp_fr_no_filter = 0;
        status.set_bit(9, 6, false);  // typed words are not spoken
    }
    // The fakes are withdrawn first and the base fixture is torn down last, since SetUp of this
    // fixture builds on it.
    void TearDown() override {
        lang_set_builders_for_test(nullptr);
        editor_reset_for_test();
        free_screen_objects();
        disp_reset_for_test();
        timer_reset_all_for_test();
        WpStoreFixture::TearDown();
    }
    // Empty slots are skipped: the result proves the order of the words, not the slot numbers they
    // stand in.
    static std::vector<std::string> slots() {
        std::vector<std::string> out;
        for (const WpSlot &s : wp_list)
            if (s.text[0]) out.push_back(s.text);
        return out;
    }
    // Built from pointer and length, so the comparison does not depend on a terminator in the
    // editor's buffer.
    static std::string typed() {
        return std::string(workspace->m_pText, size_t(workspace->m_iTextLen));
    }
};

TEST_F(Languages, SwitchingSavesTheOutgoingDictionaryOnly) {
    add("the");
    // Without an unsaved change the file checks below would not show that the switch does the
    // saving.
    ASSERT_EQ(wp_dict_changed, 1);
    status.set_bit(137, 0, true);
    SetLanguage(LA_GERMAN);
    EXPECT_EQ(status.language(), unsigned(LA_GERMAN));
    EXPECT_TRUE(dir.exists("VOC/WP_DICT.ENG"));
    EXPECT_TRUE(dir.exists("VOC/WP_REC.ENG"));
    EXPECT_FALSE(dir.exists("VOC/WP_DICT.GER"));
    EXPECT_FALSE(dir.exists("VOC/WP_REC.GER"));
    // German has no files: its store is empty, prediction is back on.
    EXPECT_EQ(wp_word_count(), 0);
    // An empty store still counts 33 * 6 + 6 = 204 bytes.
    EXPECT_EQ(wp_mem_used, 33 * 6 + 6);
    EXPECT_TRUE(status.bit(137, 0));
    // The English files come back with English.
    SetLanguage(LA_ENGLISH);
    EXPECT_EQ(wp_find_word("the"), 1);
    // Bit 0 is set and bit 1 clear, in line with the .ENG files being on disk and the .GER ones
    // not.
    EXPECT_EQ(lang_available & 1, 1);
    EXPECT_EQ(lang_available & 2, 0);
    // The language in force again changes nothing.
    add("then");
    // "then" has not been saved at this point; a reload from the files would lose it, so finding
    // it as word 2 shows that the store was left alone.
    SetLanguage(LA_ENGLISH);
    EXPECT_EQ(wp_find_word("then"), 2);
    // Out of range: reported, English.
    status.set_language(LA_GERMAN);
    SetLanguage(9);
    EXPECT_TRUE(reports.saw("NewLang >= LA_ENGLISH && NewLang < MAX_LANG"));
    EXPECT_EQ(status.language(), unsigned(LA_ENGLISH));
}

TEST_F(Languages, TheFormEntryPointsHandTheWordToTheBuilder) {
    status.set_language(LA_GERMAN);
    // Only the first word counts: the text is cut at the blank and its capital lowered before the
    // builder sees it.
    char word[128] = "H\xE4user ab";
    lang_noun_form(word, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], key("h\xE4user", 1));
    EXPECT_STREQ(word, "h\xE4user");  // no form: the word as the entry point left it
    forms = {{key("gehen", 1, 1, 0), "gehe"}};
    // The trailing blanks must go before the lookup, or the key for "gehen" would not match.
    char verb_word[128] = "gehen  ";
    lang_verb_form(verb_word, 1, 1, 0);
    EXPECT_STREQ(verb_word, "gehe");
    // English builds nothing.
    status.set_language(LA_ENGLISH);
    calls.clear();
    lang_noun_form(word, 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Languages, AFormReplacesTheWordBeforeTheCaret) {
    status.set_language(LA_GERMAN);
    forms = {{key("haus", 1), "h\xE4user"}};
    workspace->TypeText("das haus ");
    // With a null word the entry point takes the word from the workspace. The blank after "haus"
    // is not part of it and is still there after the replacement.
    lang_noun_form(nullptr, 1);
    EXPECT_EQ(typed(), "das h\xE4user ");
    // Under capitals lock in capitals.
    forms = {{key("h\xE4user", 1), "h\xE4usern"}};
    // The table holds the form in small letters, so the capitals come from the lock. The accented
    // byte is raised too: 0xE4 becomes 0xC4.
    status.set_bit(10, 4, true);
    lang_noun_form(nullptr, 1);
    EXPECT_EQ(typed(), "das H\xC4USERN ");
    // No word before the caret: nothing is replaced.
    workspace->SetSel(0, -1);
    workspace->DeleteSel();
    workspace->TypeText("  ");
    calls.clear();
    lang_noun_form(nullptr, 1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(typed(), "  ");
}

TEST_F(Languages, FindingAWordByItsStoredSpelling) {
    use_language(LA_GERMAN);
    uint8_t code[4] = {0, 0, 5, 2};
    for (const char *w : {"hau~s", "hau~t", "haus~tier"}) ASSERT_GT(wp_add_word(w, code), 0) << w;
    char w1[40] = "haut";
    EXPECT_EQ(lang_find_word(w1), 3);  // after haus~tier and hau~s ('~' sorts last)
    // The buffer is overwritten with the stored spelling, which is longer by its marks: four
    // letters become five characters. Callers need room for that.
    EXPECT_STREQ(w1, "hau~t");
    char w2[40] = "hausx";
    // Sharing the start "haus" with a stored word is not enough for a match.
    EXPECT_EQ(lang_find_word(w2), 0);
}

TEST_F(Languages, FormNamesReadBack) {
    struct Case {
        int code, p1, p2;
        const char *names;
    } cases[] = {{108, 1, 0, "PLURAL"},
                 {108, 4, 0, "NOUNIFY"},
                 {109, 2, 5, "PAST,3RD PERSON SINGULAR"},
                 {109, 7, 7, "PAST PARTICIPLE,*"},
                 {110, 3, 2, "-e,COMPARATIVE"}};
    for (const Case &c : cases) {
        char out[80];
        EXPECT_GT(lang_form_names(c.code, c.p1, c.p2, out, sizeof out), 0) << c.names;
        EXPECT_STREQ(out, c.names);
        // Starting from -1, a value no case uses, shows up an output that was never written.
        int a = -1, b = -1;
        EXPECT_EQ(lang_form_params(c.code, out, &a, &b), 1) << c.names;
        EXPECT_EQ(a, c.p1) << c.names;
        // The text for code 108 names one parameter only, so the second cannot be read back from
        // it.
        if (c.code != 108) {
            EXPECT_EQ(b, c.p2) << c.names;
        }
    }
    char out[80];
    // A number without a name gives 0: 5 for a noun, 9 as the second verb parameter.
    EXPECT_EQ(lang_form_names(108, 5, 0, out, sizeof out), 0);
    EXPECT_EQ(lang_form_names(109, 1, 9, out, sizeof out), 0);
    int a, b;
    // One unknown name fails the whole text, even though "-e" alone is known.
    EXPECT_EQ(lang_form_params(110, "-e,FASTER", &a, &b), 0);
}

TEST_F(Languages, StemMarksJoinAndStrip) {
    char f[128] = "h\xE4user";
    // The mark is placed by position, not by comparing letters: it follows three letters in
    // "hau~s", so it goes after the first three here, although a has become \xE4.
    wp_join_stem_ending(f, "hau~s");
    EXPECT_STREQ(f, "h\xE4u~ser");
    char g[128] = "ab";
    wp_join_stem_ending(g, "hau~s");  // shorter than the stem: unchanged
    EXPECT_STREQ(g, "ab");
    char t[32] = "ha~~us~x";
    // The limit of 8 covers the whole text; neighbouring marks are both removed.
    wp_strip_tildes(t, 8);
    EXPECT_STREQ(t, "hausx");
    char u[32] = "abc";
    // A limit of 0 means no characters are kept, not that there is no limit.
    wp_strip_tildes(u, 0);
    EXPECT_STREQ(u, "");
}

TEST_F(Languages, FrenchVerbFormsSkipRepeatsAndFilterByTheTypedLetters) {
    use_language(LA_FRENCH);
    // The 4 sits above bit 0 of the last byte, and reaches the builder as its last argument: the
    // keys below end in /4.
    uint8_t code[4] = {0, 0, 5, 4 << 1};
    forms = {{key("parler", 1, 1, 4), "parle"},
             {key("parler", 1, 3, 4), "parles"},
             {key("parler", 1, 5, 4), "parle"},
             {key("parler", 2, 1, 4), "parlais"},
             {key("parler", 3, 1, 4), "sparlerai"}};
    wp_typed_len = 0;
    wp_fr_no_filter = 1;
    int next = wp_verb_forms("parler", code, 0, nullptr);
    EXPECT_EQ(slots(), (std::vector<std::string>{"parle", "parles", "parlais", "sparlerai"}));
    // Five forms are found, but "parle" comes twice and takes one slot, so the next free slot is
    // 4.
    EXPECT_EQ(next, 4);
    for (WpSlot &s : wp_list) s = WpSlot{};
    // Three typed letters: only forms beginning with them.
    wp_typed_len = 3;
    // The letters compared are "par". "sparlerai" contains them but does not begin with them, so
    // it drops out.
    wp_verb_forms("parler", code, 0, nullptr);
    EXPECT_EQ(slots(), (std::vector<std::string>{"parle", "parles", "parlais"}));
    // With no letters to match and no free pass, French offers nothing.
    for (WpSlot &s : wp_list) s = WpSlot{};
    wp_typed_len = 0;
    wp_fr_no_filter = 0;
    EXPECT_EQ(wp_verb_forms("parler", code, 0, nullptr), 0);
}

TEST_F(Languages, AFrenchWordTypedInFullOffersItsForms) {
    use_language(LA_FRENCH);
    const uint8_t noun[4] = {0, 0, 10, 1 << 1};
    int n = wp_add_word("cheval", noun);
    ASSERT_GT(n, 0);
    forms = {{key("cheval", 0), "chevaux"}};
    wp_forms_word = n;
    wp_word_chosen = 0;
    // All six letters typed: the plural does not begin with all of them.
    wp_typed_len = 6;
    wp_build_language_forms();
    EXPECT_EQ(slots(), (std::vector<std::string>{"chevaux"}));
    // Fewer letters typed than the word has: forms must begin with them.
    for (WpSlot &s : wp_list) s = WpSlot{};
    // Five letters are "cheva", which "chevaux" still begins with; the sixth is where singular and
    // plural part.
    wp_typed_len = 5;
    wp_build_language_forms();
    EXPECT_EQ(slots(), (std::vector<std::string>{"chevaux"}));
    for (WpSlot &s : wp_list) s = WpSlot{};
    forms = {{key("cheval", 0), "juments"}};
    wp_typed_len = 5;
    wp_build_language_forms();
    EXPECT_TRUE(slots().empty());
    // The word number belongs to this test's dictionary and must not linger in the global.
    wp_forms_word = 0;
}

TEST_F(Languages, GermanAdjectiveListsAndTheirText) {
    use_language(LA_GERMAN);
    for (int k = 1; k <= 6; k++) {
        // Repeating the e k times keeps the six forms of a degree distinct, so none is lost as a
        // repeat.
        forms.push_back({key("gut", k, 1, 6), "gut" + std::string(k, 'e')});
        forms.push_back({key("gut", k, 2, 6), "besser" + std::string(k, 'e')});
        forms.push_back({key("gut", k, 3, 6), "best" + std::string(k, 'e')});
        forms.push_back({key("gut", k, 1, 7), "gut" + std::string(k, 'e')});
    }
    char text[4096] = "";
    // The capital is lowered before the lookup; the keys are all under "gut".
    int next = wp_adjective_forms_text("Gut", 6, 0, nullptr, text);
    EXPECT_EQ(next, WP_LIST_SLOTS);  // eighteen forms, twelve slots
    std::string t = text;
    EXPECT_EQ(t.rfind("gut\nREGULAR:\n\tgute\n", 0), 0u) << t;
    EXPECT_NE(t.find("COMPARATIVE:\n\tbessere\n"), std::string::npos);
    EXPECT_NE(t.find("SUPERLATIVE\n\tbeste\n"), std::string::npos);
    // The text is not bound by the slots: all eighteen forms are in it, one tab each, while the
    // list stops at twelve.
    EXPECT_EQ(std::count(t.begin(), t.end(), '\t'), 18);
    // The text buffer may be null. For 7 only the first degree has entries, hence six forms.
    EXPECT_EQ(wp_adjective_forms_text("gut", 7, 0, nullptr, nullptr), 6);
}

TEST_F(Languages, GermanNounsListTheWordFirstForTwoWordClasses) {
    use_language(LA_GERMAN);
    // Noun information: umlaut position 3, plural ending 8 (-er), genitive ending 5 (-es).
    uint16_t info = 3 << 5 | 8 << 9 | 5 << 13;
    // The low byte goes first: info is 0xB060, stored as 0x60, 0xB0.
    uint8_t code[4] = {uint8_t(info), uint8_t(info >> 8), 5, 2 << 1};
    // The word itself first, then its plural, dative plural and genitive.
    for (WpSlot &s : wp_list) s = WpSlot{};
    // The forms table is empty here, so these forms are derived from the noun information and not
    // from the fake builder.
    EXPECT_EQ(wp_noun_forms_ger(code, "haus", 0), 4);
    EXPECT_EQ(slots(), (std::vector<std::string>{"Haus", "H\xE4user", "H\xE4usern", "Hauses"}));
}

TEST_F(Languages, TheGrammarMenuRowHandlerChoosesAndCloses) {
    in_menu = 1;
    menu_first = 0;
    lang_choice_handler(2, 0x12);
    EXPECT_EQ(menu_chosen_item, 4);
    EXPECT_EQ(in_menu, 0);
    in_menu = 1;
    menu_first = 6;
    lang_choice_handler(2, 0x01);
    EXPECT_EQ(menu_chosen_item, 8);
    // With 0 as first argument the earlier choice of 8 stands.
    lang_choice_handler(0, 0x00);
    EXPECT_EQ(menu_chosen_item, 8);
    // SetUp of this fixture does not reset menu_first, so it is put back here.
    menu_first = 0;
}

}  // namespace
