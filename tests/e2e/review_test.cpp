// Reviewing the stored sequences to the review file on the real window: a key opens the
// REVIEW VOCABULARY MENU, "Review to Output" writes every sequence with its message, and a
// second run appends the same lines after the first.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"

namespace {

// The test fills the vocabulary with a known set of sequences, then runs the program twice through
// the same menu path and compares the review file with fixed text after each run. K1 to K3 serve
// as key positions, as icon numbers for the names and as the bytes of the stored sequences. Both
// runs share one sandbox, so the second finds the file that the first left.
constexpr int K1 = 0x12, K2 = 0x13, K3 = 0x14;
constexpr int KREVIEW = 0x31;  // runs REVIEW-VOCABULARY MENU
constexpr int FN_REVIEW_MENU = 12;

int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}
int row_x(int position) {
    return 50 + 91 * (position & 15) + 30;
}
int row_y(int position) {
    return 46 + 72 * (position >> 4) + 20;
}

struct Review : AppTest {
    void click_face(unsigned long w, int x, int y) {
        xc.click(w, x, face_top(w) + y);
        xc.sync();
        settle(w);
    }
    // One program run: the key, "Review to Output", then Cancel of the menu.
    void review_to_output(const std::string &log, const std::string &png) {
        // ASSERT macros return from this helper only, so after a failure here the test goes on to
        // its file comparison.
        Process p;
        ASSERT_TRUE(start(p, log));
        unsigned long w = wait_window();
        ASSERT_NE(w, 0u) << sb.read(sb.root() + log);
        settle(w);
        click_face(w, key_x(KREVIEW), key_y(KREVIEW));
        EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/review-menu-" + png));
        // Position 0x23 is row 2, column 3: x = 50 + 273 + 30 = 353, y = 46 + 144 + 20 = 210.
        click_face(w, row_x(0x23), row_y(0x23));
        e2e_sleep_ms(500);
        settle(w);
        EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/review-written-" + png));
        click_face(w, row_x(0x26), row_y(0x26));
        xc.close(w);
        ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + log);
    }
};

// The field is zeroed first so that a shorter name leaves no tail of the old one. The name must
// fit in ICON_NAME_SIZE bytes; its terminator is not copied.
void name_icon(int icon, const char *name) {
    memset(icontab[icon] + ICONREC_NAME, 0, ICON_NAME_SIZE);
    memcpy(icontab[icon] + ICONREC_NAME, name, strlen(name));
}

// The result of db_store is not checked here; a message that fails to store shows up as a missing
// entry in the comparison.
void store(std::initializer_list<uint8_t> key, const char *message) {
    std::vector<uint8_t> k(key);
    db_store(COMM_AREA, k.data(), int(k.size()), reinterpret_cast<const uint8_t *>(message),
             int(strlen(message)), "", "", 0);
}

// Entries stand in order of their key bytes, a shorter sequence before those it begins: 12, 12 13,
// 12 14, 13, 13 13, 14 12, 14 14 14 in hex. Each icon name is followed by a space, also the last.
const char kExpected[] =
    "SEQUENCE: APPLE \r\nCONTAINS: apple\r\n"
    "SEQUENCE: APPLE BALL \r\nCONTAINS: I like to play ball.\r\n"
    "SEQUENCE: APPLE CAT \r\nCONTAINS: An apple for the cat\r\n"
    "SEQUENCE: BALL \r\nCONTAINS: ball\r\n"
    "SEQUENCE: BALL BALL \r\nCONTAINS: Two balls\r\n"
    "SEQUENCE: CAT APPLE \r\nCONTAINS: The cat ate it.\r\n"
    "SEQUENCE: CAT CAT CAT \r\nCONTAINS: Many cats\r\n";

}  // namespace

TEST_F(Review, ReviewToOutputWritesEverySequenceAndASecondRunAppends) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {K1, K2, K3}), 1);
    status.set_bit(9, 6, false);  // speech output off: nothing waits on it
    keytab[KREVIEW][KEYREC_SEMBLEX] = FN_REVIEW_MENU;
    name_icon(K1, "APPLE");
    name_icon(K2, "BALL");
    name_icon(K3, "CAT");
    // Emptying the area first leaves just the seven sequences below, so the whole file can be
    // compared. They are stored out of order, which shows that the output order does not follow
    // the order of storing.
    db_clear_area(COMM_AREA);
    store({K3, K3, K3}, "Many cats");
    store({K1, K2}, "I like to play ball.");
    store({K1}, "apple");
    store({K2, K2}, "Two balls");
    store({K3, K1}, "The cat ate it.");
    store({K1, K3}, "An apple for the cat");
    store({K2}, "ball");
    db_save_all(1, 0);
    db_free();

    const std::string file = sb.app_data() + "/VocabReview/1/AllSequences.txt";
    review_to_output("/2.log", "1.png");
    EXPECT_EQ(sb.read(file), kExpected);
    review_to_output("/3.log", "2.png");
    // A run that overwrote the file would leave one copy of the text; appending leaves two.
    EXPECT_EQ(sb.read(file), std::string(kExpected) + kExpected);
}
