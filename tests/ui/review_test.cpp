// The vocabulary review: its pages and history, the review file, the item texts, and the
// review list driven by scripted input.

#include "access/review.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/window.h"
#include "runtime/io.h"
#include "tests/device_support.h"
#include "tests/vocabulary/icon_keys_fixture.h"
#include "ui/menu.h"
#include "ui/review.h"
#include "ui/review_state.h"
#include "vocabulary/dbase.h"

namespace {

struct ReviewTest : IconKeysFixture {
    FakeWindow win;
    void SetUp() override {
        IconKeysFixture::SetUp();
        plat_set_window(&win);
        review_kind = REVIEW_DICT;
        review_method = REVIEW_STEP;
        review_target = 0;
        review_key = -1;
        review_path[0] = 0;
        review_state = ReviewState();
    }
    void TearDown() override {
        review_path[0] = 0;
        plat_set_window(nullptr);
        IconKeysFixture::TearDown();
    }
    void words(int n) {
        for (int i = 0; i < n; i++) {
            char w[8];
            snprintf(w, sizeof w, "W%04d", i);
            ASSERT_EQ(store(DICT_AREA, Bytes(w, w + 5), std::string("say ") + w), 1);
        }
    }
    std::string file(const char *name) {
        std::ifstream f(dir.path() + "/VocabReview/1/" + name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::string first_slot() {
        const auto &s = review_state.slots;
        return s.empty() ? "" : std::string(s[0].begin(), s[0].end());
    }
    // Runs the review over a history buffer of its own, as the review list does.
    struct History {
        History() {
            review_state.history = static_cast<uint8_t *>(buf_get(12, REVIEW_HISTORY_BYTES));
        }
        ~History() { buf_free(&review_state.history); }
    };
};

TEST_F(ReviewTest, SevenWordsGiveTwoPagesAndTheOutputAppends) {
    words(7);
    {
        History h;
        review_restart();
        ASSERT_EQ(review_state.slots.size(), 5u);
        EXPECT_EQ(first_slot(), "W0000");
        review_state.from_page = true;
        review_page();
        ASSERT_EQ(review_state.slots.size(), 2u);
        EXPECT_EQ(first_slot(), "W0005");
        review_page();
        EXPECT_TRUE(review_state.slots.empty());
        EXPECT_FALSE(review_state.shown);
    }
    std::string lines;
    for (int i = 0; i < 7; i++) {
        char l[64];
        snprintf(l, sizeof l, "WORD: W%04d\r\nPRONOUNCED: say W%04d\r\n", i, i);
        lines += l;
    }
    review_target = 2;
    review_restart();
    EXPECT_EQ(file("Dictionary.txt"), lines);
    review_restart();
    EXPECT_EQ(file("Dictionary.txt"), lines + lines);
    EXPECT_EQ(notice_up, 0);
}

TEST_F(ReviewTest, TheHistoryKeepsTheNewest240Pages) {
    words(241 * 5);
    History h;
    review_restart();
    review_state.from_page = true;
    for (int i = 1; i < 241; i++) review_page();
    EXPECT_EQ(first_slot(), "W1200");
    ReviewState &s = review_state;
    EXPECT_EQ((s.last - s.history) / REVIEW_LEN, 239);
    EXPECT_EQ(s.current, s.last);
    // The oldest kept page is the second one.
    EXPECT_EQ(std::string(s.history + 1, s.history + 1 + s.history[0]), "W0005");
}

TEST_F(ReviewTest, ItemTextsPerKind) {
    // Seven icons of eight letters: the line is cut to 69 characters and the ellipsis.
    for (int k = 10; k < 19; k++) memcpy(icontab[k] + ICONREC_NAME, "ABCDEFGH", 9);
    store(COMM_AREA, {10, 11, 12, 13, 14, 15, 16}, "long");
    store(COMM_AREA, {9}, "recorded", nullptr, nullptr, 1);
    review_kind = REVIEW_ALL;
    review_target = 2;
    review_restart();
    std::string seq = "SEQUENCE: ";
    for (int k = 0; k < 7; k++) seq += "ABCDEFGH ";
    std::string want = "SEQUENCE: I9 \r\nCONTAINS: [DIGITIZED] recorded\r\n" + seq.substr(0, 69) +
                       "\x85\r\nCONTAINS: long\r\n";
    EXPECT_EQ(file("AllSequences.txt"), want);

    // A link to an activity that does not exist and a one-byte message: both UNKNOWN.
    store(ACT_AREA, {'L', 1}, std::string("\x01\x05", 2));
    store(ACT_AREA, {'L', 2}, "x");
    review_kind = REVIEW_DYNAMIC;
    review_restart();
    EXPECT_EQ(file("DynamicActivities.txt"),
              "SEQUENCE: I1 \r\nACTIVITY: UNKNOWN\r\nSEQUENCE: I2 \r\nACTIVITY: UNKNOWN\r\n");

    // By first icon: only the chosen key's icon group, to its own file.
    store(COMM_AREA, {3, 4}, "three four");
    keytab[0x20][KEYREC_ICON] = 3;
    review_key = 0x20;
    review_kind = REVIEW_BY_ICON;
    review_restart();
    EXPECT_EQ(file("OneIconVocabulary.txt"), "SEQUENCE: I3 I4 \r\nCONTAINS: three four\r\n");
    // Without a chosen key nothing is written.
    review_key = -1;
    EXPECT_EQ(review_vocab(2), -1);
}

TEST_F(ReviewTest, A1DuringTheOutputStopsItAndKeepsTheFile) {
    words(3);
    review_target = 2;
    review_restart();
    const std::string three = file("Dictionary.txt");
    PushKey(0, 1);  // location A1
    EXPECT_EQ(review_vocab(2), 0);
    EXPECT_EQ(notice_up, 0);
    EXPECT_EQ(file("Dictionary.txt"), three);
    // No file named: nothing is written.
    review_path[0] = 0;
    EXPECT_EQ(review_file_append("x"), 0);
}

TEST_F(ReviewTest, AppendWritesALineBreakAsCrLfAndMakesTheFolders) {
    snprintf(review_path, sizeof review_path, "VocabReview\\4\\Mine.txt");
    EXPECT_GT(review_file_append("one"), 0);
    EXPECT_GT(review_file_append("\nrest is dropped"), 0);
    EXPECT_GT(review_file_append("\r"), 0);
    std::ifstream f(dir.path() + "/VocabReview/4/Mine.txt", std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), "one\r\n\r\n");
    for (int a = 1; a <= 6; a++)
        EXPECT_TRUE(
            std::filesystem::is_directory(dir.path() + "/VocabReview/" + std::to_string(a)));
}

TEST_F(ReviewTest, TheListPagesOnAndPrevBeepsOnTheFirstPage) {
    words(7);
    // More, Prev, Prev (beeps), Cancel: back on page 1.
    script({CH('7'), CH('8'), CH('8'), CH('9')});
    review_list_menu();
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    EXPECT_EQ(win.beeps, 1);
    EXPECT_EQ(review_state.slots.size(), 5u);
    EXPECT_EQ(review_state.history, nullptr);
    // More, More: the empty page closes the list.
    script({CH('7'), CH('7')});
    review_list_menu();
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    EXPECT_TRUE(review_state.slots.empty());
}

TEST_F(ReviewTest, DeletingALowerCaseWordFromTheList) {
    store(DICT_AREA, {'H', 'e', 'l', 'l', 'o'}, "heh low");
    box.answers = {6};
    // Item 1, Delete, Yes; the list redraws the page, now empty; Cancel.
    script({CH('1'), CH('2'), CH('9')});
    review_list_menu();
    EXPECT_EQ(find(DICT_AREA, {'H', 'e', 'l', 'l', 'o'}), 0);
    ASSERT_GE(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Are you sure you want to delete Hello?");
}

}  // namespace
