// The WORD PREDICTION MENU, dictionary word editing and the dictionary review, driven by
// scripted input over a small English dictionary.

#include "language/wpmenu.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/review.h"
#include "language/wordpred.h"
#include "language/wp_list.h"
#include "language/wp_review.h"
#include "platform/msgbox.h"
#include "platform/png.h"
#include "platform/window.h"
#include "runtime/getnext.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/status.h"
#include "tests/device_support.h"
#include "tests/language/wp_fixture.h"
#include "ui/Editor.h"
#include "ui/menu.h"

namespace {

std::vector<std::string> said;
void on_say(const char *text) {
    std::string t = text;
    if (t.rfind("[__]", 0) == 0) t = t.substr(4);
    said.push_back(t);
}

// Typed text as input items: each character, then OK.
void typed(std::vector<InputItem> &items, const std::string &text) {
    for (char c : text) items.push_back(CH(uint8_t(c)));
    items.push_back(FN(FN_OK));
}

struct WpMenuTest : WpStoreFixture {
    void SetUp() override {
        WpStoreFixture::SetUp();
        reset_device_screen_for_test();
        status.set_language(LA_ENGLISH);
        for (int c = 0; c < 16; c++) status.b[12 + c] = 0xFF;  // every key active
        globals.Area.value = 1;
        plat_set_msgbox(&box);
        plat_set_window(&win);
        menu_reset_for_test();
        getnext_reset_for_test();
        FlushKeys();
        said.clear();
        menu_set_say_hook_for_test(on_say);
        ws = new Editor(EDIT_WORKSPACE, 8150, nullptr);
        workspace = crntedit = ws;
    }
    void TearDown() override {
        workspace = crntedit = nullptr;
        delete ws;
        menu_reset_for_test();
        getnext_reset_for_test();
        FlushKeys();
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        free_screen_objects();
        disp_reset_for_test();
        WpStoreFixture::TearDown();
    }
    static void run(const std::vector<InputItem> &items, void (*fn)()) {
        getnext_script_for_test(items.data(), int(items.size()));
        fn();
    }
    static void save_png(const char *name) {
        ScreenDC dc;
        EXPECT_TRUE(png_write_rgb(test_output_dir() + "/" + name, SCREEN_W, SCREEN_H, dc.px()));
    }
    FakeMsgBox box;
    FakeWindow win;
    Editor *ws = nullptr;
};

// The menu's switches, the colour fix on OK, and Cancel leaving the switches as they are.
TEST_F(WpMenuTest, TogglesAndOkFixEqualColours) {
    status.b[137] = 0x8A;  // prediction off, 5 recent, keys on
    status.b[138] = 1;
    status.b[139] = 0x33;
    run({CH('1'), CH('2'), CH('5'), CH('6'), FN(FN_OK)}, wpmenu_open);
    EXPECT_TRUE(status.bit(137, 0));
    EXPECT_TRUE(status.bit(137, 4));
    EXPECT_FALSE(status.bit(137, 7));
    EXPECT_FALSE(status.bit(138, 0));
    EXPECT_EQ(status.b[139], 6);  // background 6, text 0
    EXPECT_EQ(wp_enabled, 1);
    EXPECT_EQ(menu_key_hook, nullptr);
    EXPECT_EQ(wp_in_wpmenu, 0);

    status.b[139] = 0x44;
    run({CH('1'), FN(FN_CANCEL)}, wpmenu_open);
    EXPECT_FALSE(status.bit(137, 0));
    EXPECT_EQ(wp_enabled, 0);
    EXPECT_EQ(status.b[139], 0x44);  // only OK fixes the colours
    EXPECT_EQ(getnext_script_left_for_test(), 0);
}

TEST_F(WpMenuTest, RecentAndFrequentWordsShowEachOther) {
    status.set(137, 1, 3, 5);
    // RECENCY/FREQUENCY: Recent Words 5 -> 6 -> 0, then the page spoken.
    run({CH('3'), CH('1'), CH('1'), FN(FN_SPEAK_DISPLAY), FN(FN_CANCEL), FN(FN_CANCEL)},
        wpmenu_open);
    EXPECT_EQ(status.get(137, 1, 3), 0u);
    std::vector<std::string> want = {"1 Recent Words", " = ", "0", "4 Frequent Words", " = ", "6"};
    auto at = std::search(said.begin(), said.end(), want.begin(), want.end());
    EXPECT_NE(at, said.end()) << ::testing::PrintToString(said);
    // Frequent Words steps the recent count down: 0 wraps to 6.
    run({CH('3'), CH('4'), FN(FN_OK), FN(FN_CANCEL)}, wpmenu_open);
    EXPECT_EQ(status.get(137, 1, 3), 6u);
}

TEST_F(WpMenuTest, PredictorKeysRefuseDuplicatesAndCancelRestores) {
    memset(&status.b[160], 0xFF, 6);
    // Key 1 and key 2 on location 0x25: OK refused (the box answered), key 2 freed, OK.
    KeyPress(0x25);
    KeyPress(0x25);
    run({CH('4'), CH('1'), CH('2'), FN(FN_OK), FN(FN_OK), CH('2'), FN(FN_OK), FN(FN_CANCEL)},
        wpmenu_open);
    EXPECT_EQ(status.b[160], 0x25);
    EXPECT_EQ(status.b[161], 0xFF);
    EXPECT_EQ(win.beeps, 1);
    EXPECT_STREQ(msgbox_text, "Duplicate predictor keys not allowed.");
    EXPECT_EQ(getnext_script_left_for_test(), 0);

    // Cancel puts back what the menu opened with; the user key is no location.
    KeyPress(210);
    run({CH('4'), CH('1'), CH('3'), FN(FN_CANCEL), FN(FN_CANCEL)}, wpmenu_open);
    EXPECT_EQ(status.b[160], 0x25);
    EXPECT_EQ(status.b[162], 0xFF);
    EXPECT_EQ(win.beeps, 2);
    KeyPress(210);
    run({CH('4'), CH('3'), FN(FN_OK), FN(FN_CANCEL)}, wpmenu_open);
    EXPECT_EQ(status.b[162], 0xFF);
    EXPECT_EQ(win.beeps, 3);
    // The location's name is its column letter and row digit.
    said.clear();
    run({CH('4'), FN(FN_SPEAK_DISPLAY), FN(FN_CANCEL), FN(FN_CANCEL)}, wpmenu_open);
    EXPECT_NE(std::find(said.begin(), said.end(), "F3"), said.end());
    EXPECT_NE(std::find(said.begin(), said.end(), "UNASSIGNED"), said.end())
        << ::testing::PrintToString(said);
}

TEST_F(WpMenuTest, HiddenSequenceLoadsTheFactoryDictionary) {
    ASSERT_GT(add("mine"), 0);
    // A wrong letter beeps and starts again; without factory files Yes only beeps.
    run({CH('w'), CH('x'), CH('W'), CH('p'), CH('D'), CH('8'), FN(FN_CANCEL)}, wpmenu_open);
    EXPECT_EQ(win.beeps, 2);
    EXPECT_STREQ(msgbox_text, prompt_text(632));
    EXPECT_GT(wp_find_word("mine"), 0);

    // With the factory files: loaded, and said so.
    wp_dict_save();
    dir.write("VOC/Default/WP_DICT.ENG", dir.read("VOC/WP_DICT.ENG"));
    dir.write("VOC/Default/WP_REC.ENG", dir.read("VOC/WP_REC.ENG"));
    wp_delete_word("mine");
    run({CH('w'), CH('p'), CH('d'), CH('8'), CH('8'), FN(FN_CANCEL)}, wpmenu_open);
    EXPECT_STREQ(msgbox_text, "Default dictionary loaded.");
    EXPECT_GT(wp_find_word("mine"), 0);
    EXPECT_EQ(wp_dict_changed, 1);
}

TEST_F(WpMenuTest, BackspaceCommandKeepsNineteenCharacters) {
    memset(&status.b[140], 0, 20);
    std::vector<InputItem> items = {FN(FN_MORE_ITEMS), CH('2')};
    typed(items, "abcdefghijklmnopqrstuvwxyz");
    items.push_back(FN(FN_CANCEL));
    run(items, wpmenu_open);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(&status.b[140])), "abcdefghijklmnopqrs");
    EXPECT_EQ(status.b[159], 0);
    // Cancel of the entry keeps the command.
    run({FN(FN_MORE_ITEMS), CH('2'), CH('x'), FN(FN_CANCEL), FN(FN_CANCEL)}, wpmenu_open);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(&status.b[140])), "abcdefghijklmnopqrs");
}

// The sample: the cell of the chosen size in the chosen colours, its double frame, and the
// letters in the chosen case.
TEST_F(WpMenuTest, DisplaySampleFollowsSizeColoursAndCase) {
    status.b[139] = 0x52;
    std::vector<std::vector<uint32_t>> seen;
    for (int size = 0; size < 3; size++)
        for (int lower : {0, 1}) {
            status.set(137, 5, 6, unsigned(size));
            status.set_bit(138, 1, lower);
            wpmenu_draw_sample();
            int w = wp_cell_width(), h = wp_cell_height(), y = 194 + (70 - h) / 2;
            ASSERT_GT(w, 0);
            EXPECT_EQ(disp_pixel(84, y + 1), palette_rgb(back_colours[2])) << size;
            EXPECT_EQ(disp_pixel(82, y + h / 2), palette_rgb(0)) << size;  // inner frame
            EXPECT_EQ(disp_pixel(80, y + h / 2), palette_rgb(0)) << size;  // outer frame
            EXPECT_EQ(disp_pixel(81, y + h / 2), palette_rgb(247)) << size;
            int ink = 0;
            std::vector<uint32_t> cell;
            for (int j = y; j < y + h; j++)
                for (int i = 83; i < 83 + w; i++) {
                    cell.push_back(disp_pixel(i, j));
                    ink += disp_pixel(i, j) == palette_rgb(text_colours[5]);
                }
            EXPECT_GT(ink, 20) << size;
            EXPECT_EQ(std::find(seen.begin(), seen.end(), cell), seen.end()) << size << lower;
            seen.push_back(cell);
        }
    save_png("wpmenu-sample.png");
}

// Adding words: the checks, the derivatives of a model, the capital flag and the refusals.
TEST_F(WpMenuTest, AddAWordWithTheEndingsOfAModel) {
    ASSERT_GT(add("visit", 5, 40, 0), 0);
    // Too short, then not a letter: a box each (answered), and the entry again.
    std::vector<InputItem> items = {CH('1')};
    typed(items, "ab");
    items.push_back(FN(FN_OK));
    for (int i = 0; i < 2; i++) items.push_back(FN(FN_DELETE_CHAR));
    typed(items, "a1c");
    items.push_back(FN(FN_OK));
    for (int i = 0; i < 3; i++) items.push_back(FN(FN_DELETE_CHAR));
    typed(items, "Zorbit");
    typed(items, "nope");  // a model not in the dictionary: status message, again
    for (int i = 0; i < 4; i++) items.push_back(FN(FN_DELETE_CHAR));
    typed(items, "visit");
    items.push_back(CH('8'));  // Yes
    items.push_back(FN(FN_CANCEL));
    getnext_script_for_test(items.data(), int(items.size()));
    wpmenu_dictionary(ME_ACTIVATE, 0);
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    EXPECT_EQ(win.beeps, 3);
    EXPECT_STREQ(status_msg_text(), "nope not in dictionary.");
    EXPECT_STREQ(msgbox_text,
                 "Are these word derivatives correct? zorbitier zorbitiest zorbitiness ");
    int n = wp_find_word("zorbit");
    ASSERT_GT(n, 0);
    uint8_t code[4];
    ASSERT_TRUE(wp_get_word(n, code, nullptr));
    EXPECT_EQ(wp_code_combo(code), 40);
    EXPECT_EQ(wp_code_capital(code), 1);
    EXPECT_EQ(wp_entry_recent_flag(code), 1);

    // The same word again: refused, nothing changes.
    items = {CH('1')};
    typed(items, "zorbit");
    items.push_back(FN(FN_OK));
    items.push_back(FN(FN_CANCEL));
    getnext_script_for_test(items.data(), int(items.size()));
    wpmenu_dictionary(ME_ACTIVATE, 0);
    EXPECT_STREQ(msgbox_text, "zorbit already in dictionary.");
    uint8_t again[4];
    ASSERT_TRUE(wp_get_word(wp_find_word("zorbit"), again, nullptr));
    EXPECT_EQ(wp_code_value(again), wp_code_value(code));
}

TEST_F(WpMenuTest, NoModelAddsTheWordWithoutDerivatives) {
    std::vector<InputItem> items = {CH('1')};
    typed(items, "Paris");
    items.push_back(FN(FN_CANCEL));  // no model
    items.push_back(CH('8'));        // Yes
    items.push_back(FN(FN_CANCEL));
    getnext_script_for_test(items.data(), int(items.size()));
    wpmenu_dictionary(ME_ACTIVATE, 0);
    EXPECT_STREQ(msgbox_text, "Add paris, with no derivatives?");
    int n = wp_find_word("paris");
    ASSERT_GT(n, 0);
    uint8_t code[4];
    wp_get_word(n, code, nullptr);
    EXPECT_EQ(wp_code_combo(code), 0);
    EXPECT_EQ(wp_code_capital(code), 1);
    // The review shows it with its capital.
    wpmenu_review_out(ME_ACTIVATE, 0);
    EXPECT_EQ(dir.read("VocabReview/1/WordPrediction.txt"),
              "ROOT: Paris     DERIVATIVES: \r\n\x0C");
}

TEST_F(WpMenuTest, ALongDerivativeRefusesTheModel) {
    ASSERT_GT(add("visit", 5, 40, 0), 0);
    std::string word = "abcdefghijklmnopqrstuvwxyzabcd";  // 30 letters: +iest makes 33
    std::vector<InputItem> items = {CH('1')};
    typed(items, word);
    typed(items, "visit");
    items.push_back(FN(FN_CANCEL));  // no model after all
    items.push_back(CH('9'));        // No: nothing is stored
    items.push_back(FN(FN_CANCEL));
    getnext_script_for_test(items.data(), int(items.size()));
    wpmenu_dictionary(ME_ACTIVATE, 0);
    EXPECT_STREQ(status_msg_text(), "At least one word derivative is longer than 32.");
    EXPECT_EQ(wp_find_word(word.c_str()), 0);
    EXPECT_EQ(getnext_script_left_for_test(), 0);
}

TEST_F(WpMenuTest, ChangingEndingsCancelledKeepsTheWord) {
    ASSERT_GT(add("visit", 5, 40, 0), 0);
    ASSERT_GT(add("zorbit", 3, 7, 2), 0);
    uint8_t before[4];
    wp_get_word(wp_find_word("zorbit"), before, nullptr);
    run({FN(FN_CANCEL)}, [] { wpmenu_change_endings("zorbit"); });
    uint8_t after[4];
    ASSERT_TRUE(wp_get_word(wp_find_word("zorbit"), after, nullptr));
    EXPECT_EQ(wp_code_value(after), wp_code_value(before));
    // A new model changes the endings, and the stem mode stays.
    std::vector<InputItem> items;
    typed(items, "visit");
    items.push_back(CH('8'));
    run(items, [] { wpmenu_change_endings("zorbit"); });
    ASSERT_TRUE(wp_get_word(wp_find_word("zorbit"), after, nullptr));
    EXPECT_EQ(wp_code_combo(after), 40);
    EXPECT_EQ(wp_code_stem_mode(after), 2);
}

TEST_F(WpMenuTest, DeleteAWordAsksFirst) {
    ASSERT_GT(add("zorbit"), 0);
    std::vector<InputItem> items = {CH('2')};
    typed(items, "Zorbit more");  // cut at the blank, lower-cased
    items.push_back(CH('9'));     // No
    items.push_back(CH('2'));
    typed(items, "zorbit");
    items.push_back(CH('8'));  // Yes
    items.push_back(FN(FN_CANCEL));
    getnext_script_for_test(items.data(), int(items.size()));
    wpmenu_dictionary(ME_ACTIVATE, 0);
    EXPECT_STREQ(msgbox_text, "Are you sure you want to delete zorbit?");
    EXPECT_EQ(wp_find_word("zorbit"), 0);
    EXPECT_EQ(getnext_script_left_for_test(), 0);
}

// The review output: every word's line without "1. ", CR LF each, a form feed at the end;
// A1 pressed during it stops it.
TEST_F(WpMenuTest, ReviewToOutputWritesEveryWord) {
    ASSERT_GT(add("visit", 5, 40, 0), 0);
    ASSERT_GT(add("apple"), 0);
    wpmenu_review_out(ME_ACTIVATE, 0);
    EXPECT_EQ(dir.read("VocabReview/1/WordPrediction.txt"),
              "ROOT: apple     DERIVATIVES: \r\n"
              "ROOT: visit     DERIVATIVES: visitier visitiest visitiness \r\n\x0C");
    std::filesystem::remove(dir.path() + "/VocabReview/1/WordPrediction.txt");
    KeyPress(0);  // A1
    wpmenu_review_out(ME_ACTIVATE, 0);
    EXPECT_FALSE(dir.exists("VocabReview/1/WordPrediction.txt"));
}

TEST_F(WpMenuTest, ReviewListPagesAndFilters) {
    for (const char *w : {"apple", "berry", "bertha", "cherry", "damson", "elder", "fig"})
        ASSERT_GT(add(w), 0);
    // All words: Prev on the first page beeps; More, then the page spoken.
    said.clear();
    run({FN(FN_OK), CH('8'), CH('7'), FN(FN_SPEAK_DISPLAY), CH('7')}, wpmenu_review_start);
    EXPECT_EQ(win.beeps, 1);
    EXPECT_NE(std::find(said.begin(), said.end(), "fig"), said.end());
    EXPECT_EQ(std::find(said.begin(), said.end(), "apple"), said.end());
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    EXPECT_EQ(in_menu, 0);  // More at the end closed the list
    save_png("wpmenu-review.png");

    // Start letters: only the words that begin with them; an empty row does nothing.
    said.clear();
    std::vector<InputItem> items;
    typed(items, "be");
    items.push_back(CH('4'));
    items.push_back(FN(FN_SPEAK_DISPLAY));
    items.push_back(FN(FN_CANCEL));
    run(items, wpmenu_review_start);
    EXPECT_NE(std::find(said.begin(), said.end(), "bertha"), said.end());
    EXPECT_EQ(std::find(said.begin(), said.end(), "cherry"), said.end());
    EXPECT_EQ(getnext_script_left_for_test(), 0);

    // A character outside the letters is refused.
    items.clear();
    typed(items, "b1");
    items.push_back(FN(FN_OK));
    items.push_back(FN(FN_CANCEL));
    run(items, wpmenu_review_start);
    EXPECT_STREQ(msgbox_text, prompt_text(897));
}

TEST_F(WpMenuTest, ReviewEditDeletesAListedWord) {
    for (const char *w : {"apple", "berry"}) ASSERT_GT(add(w), 0);
    run({FN(FN_OK), CH('2'), CH('2'), CH('8'), FN(FN_CANCEL)}, wpmenu_review_start);
    EXPECT_STREQ(msgbox_text, "Are you sure you want to delete berry?");
    EXPECT_EQ(wp_find_word("berry"), 0);
    EXPECT_GT(wp_find_word("apple"), 0);
}

// French: an irregular adjective whose forms are refused tries the patterns of its ending in
// turn; the accepted one is stored with part of speech 7.
TEST_F(WpMenuTest, FrenchAdjectivePatternsRetriedByEnding) {
    use_language(LA_FRENCH);
    const struct {
        const char *word;
        std::vector<int> patterns;
    } cases[] = {
        {"moteur", {5, 6, 2}}, {"amical", {2}}, {"persan", {2}},
        {"doux", {12}},        {"gris", {1}},   {"petit", {3}},
    };
    for (const auto &c : cases) {
        // ADJECTIVE, IRREGULAR: No to its own forms and to every pattern but the last.
        std::vector<InputItem> items = {CH('5'), CH('1'), CH('9')};
        for (size_t i = 0; i + 1 < c.patterns.size(); i++) items.push_back(CH('9'));
        items.push_back(CH('8'));
        getnext_script_for_test(items.data(), int(items.size()));
        wpmenu_part_of_speech(c.word, 0, nullptr);
        EXPECT_EQ(getnext_script_left_for_test(), 0) << c.word;
        uint8_t code[4];
        ASSERT_TRUE(wp_get_word(wp_find_word(c.word), code, nullptr)) << c.word;
        EXPECT_EQ(wp_code_class(code), 7) << c.word;
        EXPECT_EQ((wp_code_value(code) >> 5) & 15, c.patterns.back()) << c.word;
        EXPECT_GE(code[2], 10) << c.word;
    }
    // Without one of the endings nothing is retried and the ADJECTIVE MENU stays.
    run({CH('5'), CH('1'), CH('9'), CH('2'), CH('8')},
        [] { wpmenu_part_of_speech("rapide", 0, nullptr); });
    uint8_t code[4];
    ASSERT_TRUE(wp_get_word(wp_find_word("rapide"), code, nullptr));
    EXPECT_EQ((wp_code_value(code) >> 5) & 15, 15);  // REGULAR ADJECTIVE after all
}

TEST_F(WpMenuTest, FrenchQuestionNamesThePartOfSpeech) {
    use_language(LA_FRENCH);
    const struct {
        int pos;
        const char *name;
    } cases[] = {{0, "OTHER WORD - WITH NO FORMS"},
                 {1, "NOUN"},
                 {4, "VERB (regular)"},
                 {5, "VERB (irregular)"},
                 {6, "IRREGULAR ADJECTIVE"},
                 {7, "REGULAR ADJECTIVE"}};
    for (const auto &c : cases) {
        uint8_t code[4] = {0, 0, 10, uint8_t(c.pos << 1)};
        EXPECT_EQ(
            wpmenu_fr_same_pos_question("chevaux", code),
            std::string(c.name) + "\nchevaux already in dictionary. Use the same part of speech?");
    }
    // No ends without the menu.
    uint8_t noun[4] = {0, 0, 10, 1 << 1};
    std::vector<InputItem> no = {CH('9')};
    getnext_script_for_test(no.data(), 1);
    wpmenu_part_of_speech("chevaux", 0, noun);
    EXPECT_EQ(wp_find_word("chevaux"), 0);
}

TEST_F(WpMenuTest, FrenchNounAndIrregularVerbForms) {
    use_language(LA_FRENCH);
    // NOUN, no plural, OK, Yes: stored invariable.
    run({CH('4'), CH('1'), CH('8'), CH('8')}, [] { wpmenu_part_of_speech("souris", 0, nullptr); });
    uint8_t code[4];
    ASSERT_TRUE(wp_get_word(wp_find_word("souris"), code, nullptr));
    EXPECT_EQ(wp_code_class(code), 1);
    EXPECT_EQ(code[3] >> 5, 3);
    // The plural class steps: EVERY PART.
    run({CH('4'), CH('4'), CH('4'), CH('8'), CH('8')},
        [] { wpmenu_part_of_speech("chou-fleur", 0, nullptr); });
    ASSERT_TRUE(wp_get_word(wp_find_word("chou-fleur"), code, nullptr));
    EXPECT_EQ(code[3] >> 5, 2);
    EXPECT_STREQ(msgbox_text,
                 "Are these the correct forms for chou-fleur?\n\nchou-fleur choux-fleurs ");

    // VERB (irregular): its forms are words of their own, marked used.
    run({CH('2'), CH('8')}, [] { wpmenu_part_of_speech("aller", 0, nullptr); });
    ASSERT_TRUE(wp_get_word(wp_find_word("aller"), code, nullptr));
    EXPECT_EQ(wp_code_class(code), 5);
    int vont = wp_find_word("vont");
    ASSERT_GT(vont, 0);
    ASSERT_TRUE(wp_get_word(vont, code, nullptr));
    EXPECT_EQ(wp_entry_recent_flag(code), 1);
    // A word that ends like no irregular verb is refused with a beep.
    int beeps = win.beeps;
    run({CH('2'), FN(FN_CANCEL)}, [] { wpmenu_part_of_speech("zorber", 0, nullptr); });
    EXPECT_EQ(win.beeps, beeps + 1);
    EXPECT_EQ(wp_find_word("zorber"), 0);
}

// A French line holds the forms the word's part of speech gives.
TEST_F(WpMenuTest, FrenchReviewLinesHoldTheForms) {
    use_language(LA_FRENCH);
    const uint8_t noun[4] = {0, 0, 10, 1 << 1};
    const uint8_t other[4] = {0, 0, 10, 0};
    ASSERT_GT(wp_add_word("cheval", noun), 0);
    ASSERT_GT(wp_add_word("hier", other), 0);
    wpmenu_review_out(ME_ACTIVATE, 0);
    EXPECT_EQ(dir.read("VocabReview/1/WordPrediction.txt"),
              "ROOT: cheval     DERIVATIVES: chevaux \r\n"
              "ROOT: hier     DERIVATIVES: \r\n\x0C");
}

// German lines list what the forms builders give.
TEST_F(WpMenuTest, GermanReviewLinesHoldTheForms) {
    use_language(LA_GERMAN);
    // Umlaut position 3, plural ending -er, genitive ending -es.
    uint16_t info = 3 << 5 | 8 << 9 | 5 << 13;
    const uint8_t noun[4] = {uint8_t(info), uint8_t(info >> 8), 5, 2 << 1};
    const uint8_t other[4] = {0, 0, 10, 0};
    ASSERT_GT(wp_add_word("haus", noun), 0);
    ASSERT_GT(wp_add_word("hier", other), 0);
    wpmenu_review_out(ME_ACTIVATE, 0);
    EXPECT_EQ(dir.read("VocabReview/1/WordPrediction.txt"),
              "ROOT: haus     DERIVATIVES: H\xE4user H\xE4usern Hauses \r\n"
              "ROOT: hier     DERIVATIVES: \r\n\x0C");
}

TEST_F(WpMenuTest, GermanDeleteFindsTheWordThroughItsStem) {
    use_language(LA_GERMAN);
    const uint8_t noun[4] = {0, 0, 10, 1 << 1};
    ASSERT_GT(wp_add_word("haus", noun), 0);
    std::vector<InputItem> items = {CH('2')};
    typed(items, "maus");  // not there: beep and the status message
    items.push_back(CH('2'));
    typed(items, "Haus");
    items.push_back(CH('8'));  // Yes
    items.push_back(FN(FN_CANCEL));
    getnext_script_for_test(items.data(), int(items.size()));
    wpmenu_dictionary(ME_ACTIVATE, 0);
    EXPECT_STREQ(status_msg_text(), "maus not in dictionary.");
    EXPECT_EQ(win.beeps, 1);
    EXPECT_EQ(wp_find_word("haus"), 0);
    EXPECT_EQ(getnext_script_left_for_test(), 0);
}

TEST(WpFitText, CutsWhereTheLinesAreFull) {
    reset_device_screen_for_test();
    std::string one = "short";
    EXPECT_EQ(wp_fit_text(one.c_str(), 522, 2), int(one.size()));
    std::string words;
    for (int i = 0; i < 60; i++) words += "word ";
    int fit = wp_fit_text(words.c_str(), 522, 2);
    EXPECT_LT(fit, int(words.size()));
    EXPECT_GT(fit, 10);
    EXPECT_EQ(fit % 5, 0);  // a line ends after a blank
    // What fits on two lines fits on one line twice as wide (less a word).
    EXPECT_GE(wp_fit_text(words.c_str(), 1044, 1), fit - 5);
    free_screen_objects();
    disp_reset_for_test();
}

}  // namespace
