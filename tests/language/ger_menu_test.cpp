// German word-information menus: the part of speech, the noun information with its
// ending grids, the confirmations, the storing of a word and the fitting of review lines.

#include "language/ger_menu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "language/ger_language.h"
#include "language/language.h"
#include "language/wp_list.h"
#include "language/wp_review.h"
#include "language/wpdbase.h"
#include "platform/msgbox.h"
#include "platform/png.h"
#include "platform/window.h"
#include "runtime/buffer.h"
#include "runtime/getnext.h"
#include "runtime/prompts.h"
#include "tests/device_support.h"
#include "tests/language/ger_test_support.h"
#include "tests/support.h"
#include "ui/Editor.h"
#include "ui/menu.h"

namespace {

// The lines the menus speak, in order, so that tests can check wording and sequence.
std::vector<std::string> said;
// Removes a leading [__] so that the tests compare bare text. Searching with rfind from position 0
// matches at the start only, so the same characters further on would stay.
void on_say(const char *text) {
    std::string t = text;
    if (t.rfind("[__]", 0) == 0) t = t.substr(4);
    said.push_back(t);
}

// What a letter typed inside a menu sees: the rows and the first row's label.
std::vector<int> rows_seen;
// Installed as the menu key hook, it runs while the menu is still open, which is the one moment
// when the row count and the picture can be taken. The row count in the file name keeps the
// seven-row and five-row pictures apart.
void note_rows(int) {
    rows_seen.push_back(menu_rows);
    ScreenDC dc;
    std::string name = "/german-noun-menu-" + std::to_string(menu_rows) + "-rows.png";
    EXPECT_TRUE(png_write_rgb(test_output_dir() + name, SCREEN_W, SCREEN_H, dc.px()));
}

// Runs the real menus against a fake message box and window, with scripted keys in place of a
// user. The menus, the editor, the dictionary and wp_list are global state, so SetUp brings them
// to a known start and TearDown takes them down again.
struct GermanMenus : ::testing::Test {
    void SetUp() override {
        reset_device_screen_for_test();
        plat_set_msgbox(&box);
        plat_set_window(&win);
        menu_reset_for_test();
        getnext_reset_for_test();
        create_workspace_editor();
        crntedit = workspace;
        menu_set_say_hook_for_test(on_say);
        said.clear();
        rows_seen.clear();
        status.set_language(LA_GERMAN);
        wp_dict_init(1);
        msgbox_text[0] = 0;
        // The tests rely on an empty list: ger_delete_confirm, for one, asks nothing when no forms
        // are listed.
        for (WpSlot &s : wp_list) s = WpSlot{};
    }
    void TearDown() override {
        // Leftover input means that a menu closed earlier than the script expected, so the check
        // fails a test whose results happened to look right.
        EXPECT_EQ(getnext_script_left_for_test(), 0);
        wp_dict_free();
        menu_key_hook = nullptr;
        menu_set_say_hook_for_test(nullptr);
        menu_reset_for_test();
        getnext_reset_for_test();
        // The fakes are members of the fixture and are destroyed after TearDown, so the platform
        // must let go of their addresses here.
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        free_screen_objects();
        disp_reset_for_test();
        free(MorphedWord);
        MorphedWord = nullptr;
        // crntedit points to the same editor as workspace and is cleared before the delete, so
        // that it does not dangle.
        crntedit = nullptr;
        delete workspace;
        workspace = nullptr;
    }
    // One list feeds the menus, the grids opened from them and the message boxes in turn; an item
    // goes to whichever of them is reading at that moment.
    static void play(std::initializer_list<InputItem> items) {
        getnext_script_for_test(items.begin(), int(items.size()));
    }
    // Returns the four code bytes of a stored word, or an empty vector if it is not found or
    // cannot be read. Callers check the size before they index.
    static std::vector<uint8_t> code_of(const char *word) {
        std::vector<uint8_t> c(4, 0);
        int n = wp_find_word(word);
        if (!n || !wp_get_word(n, c.data(), nullptr)) return {};
        return c;
    }
    // The part of speech sits in bits 1-4 of the last byte, below the gender in bits 5-7. For a
    // neuter noun the byte is 3 << 5 | 1 << 1 = 98, and (98 >> 1) & 15 gives 1 again. A missing
    // word gives -1, which no stored value can equal.
    static int pos_of(const std::vector<uint8_t> &c) { return c.empty() ? -1 : (c[3] >> 1) & 15; }
    static int add(const char *word, int pos, int umlaut = 0, int plural = 0, int genitive = 0) {
        std::string c = ger_code(pos, umlaut, plural, genitive);
        return wp_add_word(word, reinterpret_cast<const uint8_t *>(c.data()));
    }
    static void save_png(const char *name) {
        ScreenDC dc;
        EXPECT_TRUE(png_write_rgb(test_output_dir() + "/" + name, SCREEN_W, SCREEN_H, dc.px()));
    }
    // An item that selects row index i of the shown page.
    static InputItem ROW(int i) { return CH(i + 1); }

    FakeMsgBox box;
    FakeWindow win;
    ReportCatcher reports;
};

// The result is the part of speech as stored, not the row number. Rows 3 and 6 both give 0, and
// cancelling gives -1 so that it differs from them. Row 5 opens a second menu that decides between
// 6 and 7.
TEST_F(GermanMenus, PartOfSpeechMenu) {
    struct Case {
        std::vector<InputItem> keys;
        int expected;
    } cases[] = {
        {{CH('1')}, 4},
        {{CH('2')}, 5},
        {{CH('3')}, 0},
        {{CH('4')}, 1},
        {{CH('5'), CH('1')}, 6},
        {{CH('5'), CH('2')}, 7},
        {{CH('6')}, 0},
        {{CH('9')}, -1},
        // Cancel in the ADJECTIVE MENU goes back to the part of speech.
        {{CH('5'), CH('9'), CH('4')}, 1},
    };
    for (const Case &c : cases) {
        getnext_script_for_test(c.keys.data(), int(c.keys.size()));
        EXPECT_EQ(ger_pos_menu("wort"), c.expected) << c.keys.size();
    }
}

TEST_F(GermanMenus, NounMenuHasSevenRowsAndFiveWithoutAPlural) {
    menu_key_hook = note_rows;
    // A plain noun: the 1 << 1 in the last byte is part of speech 1, with no gender yet.
    uint8_t code[4] = {0, 0, 10, 1 << 1};
    ger_has_plural = 1;
    // -1 means not chosen yet, as opposed to 0, which is the choice "none".
    ger_plural_ending = ger_genitive_ending = -1;
    ger_noun_attribute = 1;
    ger_umlaut_in_plural = 0;
    // x shows the rows; 1 switches the plural off; x again; the attribute row; OK.
    play({FN(FN_SPEAK_DISPLAY), CH('x'), CH('1'), CH('x'), CH('5'), CH('5'), CH('8')});
    // Without a plural two rows vanish and the attribute moves up to row 5. Pressing it twice
    // steps from 1 over 2 to 3, and 8 is OK.
    EXPECT_EQ(ger_noun_info_menu(code, "milch"), 1);
    // Spoken: the attribute row with our label.
    EXPECT_NE(std::find(said.begin(), said.end(), "Gender = MASCULINE"), said.end());
    // Seven rows before the plural was switched off and five after it, which shows that the open
    // menu is rebuilt.
    EXPECT_EQ(rows_seen, (std::vector<int>{7, 5}));
    EXPECT_EQ(ger_noun_attribute, 3);
    int n = code[0] | code[1] << 8;
    // 15 is the stored mark for "no plural"; the ending itself was never chosen.
    EXPECT_EQ((n >> 9) & 15, 15);
    EXPECT_EQ(code[3] >> 5, 3);
    // The confirmation says none for the plural and the dative.
    play({FN(FN_OK)});
    // FN_OK answers Yes, which the function returns as 1. The genitive is the bare word because an
    // unchosen ending is stored as 0.
    EXPECT_EQ(ger_noun_forms_text(code, "milch"), 1);
    EXPECT_STREQ(msgbox_text,
                 "Are these the correct forms for Milch?\n\nPlural - none\nDative - none\n"
                 "Genitive - Milch");
    // The attribute row shows our texts; its prompts stay empty.
    for (int id = 1224; id <= 1227; id++) EXPECT_STREQ(prompt_text(id), "");
    EXPECT_STREQ(ger_attribute_label, "Gender");
    EXPECT_STREQ(ger_attribute_values[2], "NEUTER");
}

// Each row sets the menu globals, stores them and unpacks the code again. For Gast in the second
// row the first two bytes hold 0x13 + 0x60 + 0xE00 + 0xA000 = 0xAE73, and the last byte is 2 << 5
// | 3 = 0x43. For Milch, having no plural overrides the umlaut flag: the position is 0 and the
// plural 15.
TEST_F(GermanMenus, TheOkHandlerStoresTheChoices) {
    struct Case {
        const char *word;
        int has_plural, plural, genitive, umlaut, attribute;
        int n_umlaut, n_plural, n_genitive;
    } cases[] = {
        {"Hund", 1, -1, -1, 0, 1, 0, 0, 0},  // never chosen: "<none>"
        {"Gast", 1, 7, 5, 1, 2, 3, 7, 5},   {"Gast", 1, 7, 5, 0, 1, 0, 7, 5},
        {"Haus", 1, 8, 5, 1, 3, 3, 8, 5},   {"Milch", 0, -1, 4, 1, 1, 0, 15, 4},
        {"Auto", 1, 4, 6, 0, 1, 0, 4, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        ger_has_plural = c.has_plural;
        ger_plural_ending = c.plural;
        ger_genitive_ending = c.genitive;
        ger_umlaut_in_plural = c.umlaut;
        ger_noun_attribute = c.attribute;
        uint8_t code[4] = {0x13, 0, 10, 1 << 1 | 1};
        ger_noun_store(code, c.word);
        int n = code[0] | code[1] << 8;
        EXPECT_EQ(n & 31, 0x13);  // the store's bits stay
        EXPECT_EQ((n >> 5) & 15, c.n_umlaut);
        EXPECT_EQ((n >> 9) & 15, c.n_plural);
        EXPECT_EQ(n >> 13, c.n_genitive);
        // The low five bits hold the part of speech and bit 0, and storing the gender above them
        // must not disturb either.
        EXPECT_EQ(code[3] & 31, 1 << 1 | 1);
        EXPECT_EQ(code[3] >> 5, c.attribute);
        // Storing reads the flag but leaves it as the user set it, even where no umlaut results.
        EXPECT_EQ(ger_umlaut_in_plural, c.umlaut);
    }
}

// The number returned by a grid is the ending code itself, counted from 0, while the spoken rows
// count from 1. Code 5, the ending es, is therefore read out as "6 es".
TEST_F(GermanMenus, EndingGridsChooseSpeakAndCancel) {
    // Cells 0-10 of the plural grid, then Cancel.
    play({ROW(8)});
    EXPECT_EQ(ger_plural_ending_menu("hund"), 8);
    play({FN(FN_SPEAK_DISPLAY), ROW(0)});
    said.clear();
    EXPECT_EQ(ger_genitive_ending_menu("hund"), 0);
    // The indexing below needs these entries, so a shorter list ends the test here instead of
    // reading past the end.
    ASSERT_GE(said.size(), 8u);
    EXPECT_EQ(said[0], "Select the ending to make the genitive form of this noun or Cancel   hund");
    EXPECT_EQ(said[1], "1 none");
    EXPECT_EQ(said[6], "6 es");
    // The flag is cleared by hand first, so that the 1 seen afterwards can come from this cancel
    // alone.
    ger_menu_cancelled = 0;
    play({CH('9')});
    EXPECT_EQ(ger_plural_ending_menu("hund"), -1);
    EXPECT_EQ(ger_menu_cancelled, 1);
    // A grid on screen: font 6 labels in icon cells.
    ger_menu_cancelled = 0;
    // A lambda without captures converts to the plain function pointer that the hook needs. The x
    // in the script triggers it while the grid is on screen, and 9 then closes the grid.
    void (*shoot)(int) = [](int) { save_png("german-plural-grid.png"); };
    menu_key_hook = shoot;
    play({CH('x'), CH('9')});
    ger_plural_ending_menu("hund");
    menu_key_hook = nullptr;
}

// Cancelling a grid counts for the whole edit: the OK that follows in the noun menu neither asks
// nor stores.
TEST_F(GermanMenus, CancelInAnEndingGridStoresNothing) {
    ASSERT_GT(add("hund", 1, 0, 2, 4), 0);
    std::vector<uint8_t> before = code_of("hund");
    char word[40] = "hund";
    // NOUN; the plural grid cancelled; OK; nothing is asked or stored.
    play({CH('4'), CH('2'), CH('9'), CH('8')});
    EXPECT_EQ(ger_edit_word_info(word, 1, before.data()), 0);
    EXPECT_EQ(code_of("hund"), before);
    EXPECT_STREQ(msgbox_text, "");
    // Changing the endings: the noun keeps its part of speech and takes the new ones.
    play({CH('4'), CH('2'), ROW(7), CH('4'), ROW(5), CH('8'), FN(FN_OK)});
    EXPECT_EQ(ger_edit_word_info(word, 1, before.data()), 1);
    std::vector<uint8_t> after = code_of("hund");
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(pos_of(after), 1);
    EXPECT_EQ(((after[0] | after[1] << 8) >> 9) & 15, 7);
    // The count is still 1, so the changed code replaced the old entry and did not add a second
    // one.
    EXPECT_EQ(wp_word_count(), 1);
}

// The endings follow from the choices: 7 adds -e for Hunde, the dative adds -n to that, and 5 adds
// -es for Hundes. The word is entered with a capital and found again under hund.
TEST_F(GermanMenus, ANewNounIsConfirmedAndStored) {
    char word[40] = "Hund";
    // NOUN; plural ending 7; genitive ending 5; OK; Yes.
    play({CH('4'), CH('2'), ROW(7), CH('4'), ROW(5), CH('8'), FN(FN_OK)});
    EXPECT_EQ(ger_edit_word_info(word, 0, nullptr), 1);
    EXPECT_STREQ(msgbox_text,
                 "Are these the correct forms for Hund?\n\nPlural - Hunde\nDative - Hunden\n"
                 "Genitive - Hundes");
    std::vector<uint8_t> c = code_of("hund");
    ASSERT_EQ(c.size(), 4u);
    int n = c[0] | c[1] << 8;
    EXPECT_EQ((n >> 9) & 15, 7);
    EXPECT_EQ(n >> 13, 5);
    EXPECT_EQ(pos_of(c), 1);
    EXPECT_GE(c[2], 10);
    // No is no store.
    char other[40] = "katze";
    // FN_CANCEL answers the confirmation with No, after the menu itself was left with OK; the word
    // must still be absent.
    play({CH('4'), CH('8'), FN(FN_CANCEL)});
    EXPECT_EQ(ger_edit_word_info(other, 0, nullptr), 0);
    EXPECT_TRUE(code_of("katze").empty());
}

// A word can carry two parts of speech in one entry. An adjective of kind 6 that also becomes a
// noun turns into 12, while a noun has no such combination with a regular verb and is refused.
TEST_F(GermanMenus, SecondPartsOfSpeech) {
    ASSERT_GT(add("sch\xF6n", 6), 0);
    ASSERT_GT(add("hund", 1, 0, 7, 5), 0);
    // A noun added to a regular adjective (from Add A Word: no replace asked): 12, in the
    // word's own entry.
    char adj[40] = "sch\xF6n";
    std::vector<uint8_t> old = code_of(adj);
    int words = wp_word_count();
    play({CH('4'), CH('8'), FN(FN_OK)});
    EXPECT_EQ(ger_edit_word_info(adj, 0, old.data()), 1);
    EXPECT_EQ(pos_of(code_of("sch\xF6n")), 12);
    EXPECT_EQ(wp_word_count(), words);
    // A regular verb for a noun: already in the dictionary, nothing changes.
    char noun[40] = "hund";
    old = code_of(noun);
    play({CH('1'), FN(FN_OK)});
    EXPECT_EQ(ger_edit_word_info(noun, 1, old.data()), 0);
    EXPECT_STREQ(msgbox_text, "hund already in dictionary.");
    EXPECT_EQ(code_of("hund"), old);
    // One beep for the whole test, so the refusal beeped and the accepted noun before it did not.
    EXPECT_EQ(win.beeps, 1);
}

// Each script makes a choice and then closes the message. The rows are built to fail for one
// reason: ab1c is long enough but has a digit, the alphabet row has 26 + 7 = 33 letters, and
// nirgends asks to replace a word that is not stored.
TEST_F(GermanMenus, RefusedWords) {
    struct Case {
        const char *word;
        int replace;
        std::vector<InputItem> keys;
        const char *message;
    } cases[] = {
        {"laufen",
         0,
         {CH('2'), FN(FN_OK)},
         "laufen cannot be stored as an irregular verb.  No base verb exists."},
        {"ab", 0, {CH('6'), FN(FN_OK)}, "Word can be 3 - 32 characters long."},
        {"abcdefghijklmnopqrstuvwxyzabcdefg",
         0,
         {CH('6'), FN(FN_OK)},
         "Word can be 3 - 32 characters long."},
        {"ab1c",
         0,
         {CH('6'), FN(FN_OK)},
         "Only alphabet characters, apostrophe, hyphen, and { are permitted in the proper "
         "spelling."},
        {"nirgends", 1, {CH('6'), FN(FN_OK)}, "Unspecified error adding/changing word."},
        {"tisch", 0, {CH('6'), FN(FN_OK)}, "tisch already in dictionary."},
    };
    ASSERT_GT(add("tisch", 0), 0);
    int words = wp_word_count();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        char word[40];
        snprintf(word, sizeof word, "%s", c.word);
        getnext_script_for_test(c.keys.data(), int(c.keys.size()));
        EXPECT_EQ(ger_edit_word_info(word, c.replace, nullptr), 0);
        EXPECT_STREQ(msgbox_text, c.message);
        // The count is compared after each row, so that a word that was refused but stored all the
        // same is noticed at its own row.
        EXPECT_EQ(wp_word_count(), words);
    }
    // A word of 32 characters is stored.
    char word[40] = "abcdefghijklmnopqrstuvwxyzabcdef";
    // The upper limit itself, 26 + 6 = 32 letters. There is no answer in the script, because this
    // part of speech is stored without a confirmation.
    play({CH('6')});
    EXPECT_EQ(ger_edit_word_info(word, 0, nullptr), 1);
}

// The regular verb is confirmed by its full forms, except that -d stands for lachend, the word
// plus d. The adjective shows its five declension endings, and as kind 7 has no comparison nothing
// more follows.
TEST_F(GermanMenus, VerbAndAdjectiveConfirmations) {
    char verb[40] = "lachen";
    play({CH('1'), FN(FN_OK)});
    EXPECT_EQ(ger_edit_word_info(verb, 0, nullptr), 1);
    EXPECT_STREQ(msgbox_text,
                 "Are these the correct forms for lachen?\n\nlache lachst lacht lach lachte "
                 "lachtest lachten lachtet -d gelacht");
    EXPECT_EQ(pos_of(code_of("lachen")), 4);
    EXPECT_EQ(wp_list[0].text[0], 0);  // the forms list is cleared
    char adj[40] = "klein";
    play({CH('5'), CH('2'), FN(FN_OK)});
    EXPECT_EQ(ger_edit_word_info(adj, 0, nullptr), 1);
    EXPECT_STREQ(msgbox_text, "Are these the correct forms for klein?\n\n-er -e -es -em -en");
    EXPECT_EQ(pos_of(code_of("klein")), 7);
}

// A long word makes the list overflow the message. What matters is that the text is cut within the
// limit, its opening is intact and no error report is raised.
TEST_F(GermanMenus, ConfirmationsStayWithinTheBox) {
    // 18 forms of a long adjective: the text stops before 256 characters.
    char adj[40] = "ausgezeichnet";
    play({CH('5'), CH('1'), FN(FN_OK)});
    EXPECT_EQ(ger_edit_word_info(adj, 0, nullptr), 1);
    EXPECT_LE(strlen(msgbox_text), 256u);
    EXPECT_EQ(std::string(msgbox_text).rfind("Are these the correct forms for ausgezeichnet?", 0),
              0u);
    EXPECT_TRUE(reports.reports().empty());
}

// Irregular forms cannot be derived by adding endings, so they get entries of their own. Listing
// them uses wp_list as working space, which must be empty again afterwards.
TEST_F(GermanMenus, TheFormsOfAnIrregularVerbAreStoredAsWords) {
    uint8_t code[4] = {0, 0, 10, 5 << 1};
    ASSERT_GT(wp_add_word("geben", code), 0);
    ger_store_verb_forms("geben", code, 0);
    for (const char *f : {"gibt", "gibst", "gab", "gegeben", "gebend"})
        EXPECT_GT(wp_find_word(f), 0) << f;
    EXPECT_EQ(wp_list[0].text[0], 0);
}

TEST_F(GermanMenus, SubjunctiveFormsAreListed) {
    uint8_t code[4] = {0, 0, 10, 5 << 1};
    char listing[2048] = "", text[300] = "";
    // Seeds the list with a form already known, so that new ones have to be appended from index 1.
    snprintf(wp_list[0].text, sizeof wp_list[0].text, "gab");
    ger_list_verb_forms("geben", code, text, 1, listing);
    // The literal is split after \xE4 because b and e are hex digits and would be read as part of
    // the escape.
    EXPECT_NE(strstr(listing,
                     "\t2nd Subjunctive 1st Person Singular: \tg\xE4"
                     "be\n"),
              nullptr);
    EXPECT_NE(strstr(listing, "\t1st Subjunctive 2nd Person Plural: \tgebet\n"), nullptr);
    int lines = 0;
    for (const char *p = listing; *p; p++) lines += *p == '\n';
    // The listing has nine lines but only seven forms are new. Geben, for instance, is the word
    // itself and gets no entry of its own.
    EXPECT_EQ(lines, 9);
    // New forms only, in order: g\xE4be g\xE4best g\xE4ben g\xE4bet gebe gebest gebet.
    EXPECT_STREQ(wp_list[1].text,
                 "g\xE4"
                 "be");
    EXPECT_STREQ(text,
                 "g\xE4"
                 "be g\xE4"
                 "best g\xE4"
                 "ben g\xE4"
                 "bet gebe gebest gebet");
    EXPECT_STREQ(wp_list[8].text, "");
}

// With an empty list there is nothing to ask about, so the answer is 1 without a message, and the
// null texts do no harm.
TEST_F(GermanMenus, DeleteConfirmation) {
    EXPECT_EQ(ger_delete_confirm("mach~en", nullptr, nullptr), 1);
    EXPECT_STREQ(msgbox_text, "");
    snprintf(wp_list[0].text, sizeof wp_list[0].text, "mach~st");
    snprintf(wp_list[1].text, sizeof wp_list[1].text, "gemacht");
    play({FN(FN_CANCEL)});
    EXPECT_EQ(ger_delete_confirm("mach~en", nullptr, "Are you sure you want to delete %s?"), 0);
    // The forms are shown after the stem without the tilde: mach~st becomes -st.
    EXPECT_STREQ(msgbox_text, "Are you sure you want to delete mach -st -t?");
    // The list is not filled again, and TearDown demands that this key is used, so the cancelled
    // question must have left the forms in place.
    play({FN(FN_OK)});
    EXPECT_EQ(ger_delete_confirm("mach~en", nullptr, "Are you sure you want to delete %s?"), 1);
}

TEST_F(GermanMenus, FittingAReviewLine) {
    // Null means that the line can be shown unchanged, and it is turned into visible text for the
    // comparisons. Otherwise the result is a buffer owned by the caller, copied before buf_free
    // takes it.
    auto fit = [](const std::string &line) {
        char *r = ger_fit_info_line(line.c_str());
        std::string s = r ? r : "<null>";
        if (r) buf_free(&r);
        return s;
    };
    // Builds text of a chosen length that can break at its spaces. It ends in a space, so the next
    // part can be joined without a separator.
    auto words = [](int n) {
        std::string s;
        for (int i = 0; i < n; i++) s += "Wortform ";
        return s;
    };
    std::string d = "DERIVATIVES: " + words(20);
    // Fits: shown unchanged; no derivatives: unchanged.
    EXPECT_EQ(fit("ROOT: hund DERIVATIVES: Hunde"), "<null>");
    EXPECT_EQ(fit("ROOT: " + words(30)), "<null>");
    // A short root: the review's own fitting, whole when the two lines hold it, else cut
    // where they are full, with the ellipsis.
    EXPECT_EQ(fit("ROOT: hund DERIVATIVES: " + words(3)), "<null>");
    std::string cut = fit("ROOT: hund " + d);
    // Asks the review's own fitting where two lines of 522 pixels are full. The last character
    // that fits gives way to the ellipsis \x85, hence at - 1 below.
    int at = wp_fit_text(("ROOT: hund " + d).c_str(), 522, 2);
    ASSERT_GT(at, 30);
    EXPECT_EQ(cut, ("ROOT: hund " + d).substr(0, size_t(at) - 1) + '\x85');
    // The root fits but the root with "DERIVATIVES:" does not: the root, then the cut
    // derivatives.
    std::string root = "ROOT: ";
    while (text_width((root + "x").c_str(), 2) <= 522) root += "x";
    // The root was grown until one more x would pass 522 pixels, so it fills a line exactly and
    // leaves no room for the word DERIVATIVES behind it.
    std::string r = fit(root + " " + d);
    ASSERT_NE(r, "<null>");
    EXPECT_EQ(r.rfind(root + " DERIVATIVES: ", 0), 0u);
    EXPECT_EQ(r.back(), '\x85');
    // Skipping the root and the space after it measures the second line alone.
    EXPECT_LE(text_width(r.c_str() + root.size() + 1, 2), 522);
    // A root wider than the line: both parts cut, each ending in the ellipsis.
    std::string wide = "ROOT: " + words(12);
    r = fit(wide + d);
    // The position found is that of the space before DERIVATIVES, so the character ahead of it is
    // the last one of the root line.
    size_t mid = r.find(" DERIVATIVES: ");
    ASSERT_NE(mid, std::string::npos) << r;
    EXPECT_EQ(r[mid - 1], '\x85');
    EXPECT_EQ(r.back(), '\x85');
    EXPECT_LE(text_width(r.substr(0, mid).c_str(), 2), 522);
}

}  // namespace
