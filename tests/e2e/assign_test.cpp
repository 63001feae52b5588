// Key assignment on the real window: the toolbox's ASSIGN-KEY MENU key opens the menu for a
// clicked key, Swap Key exchanges it with another, and the keys then retrieve each other's
// messages, also after a restart.

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

constexpr int B1 = 0x01, C1 = 0x02;
constexpr int TOOLBOX_ASSIGN = 17;  // ASSIGN-KEY MENU while the toolbox is open
constexpr int ROW_SEMBLEX = 0x00, ROW_SWAP = 0x03, ROW_OK = 0x16;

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

struct KeyAssign : AppTest {
    // Dark pixels of the text window's first lines (the scroll bar left out).
    int ink(unsigned long w) {
        XImageRgb img = xc.capture(w);
        if (img.w != 743 || img.h < 578) return -1;
        return text_ink(img, img.h - 578);
    }
    void click_face(unsigned long w, int x, int y) {
        xc.click(w, x, face_top(w) + y);
        xc.sync();
        settle(w);
    }
    void click_key(unsigned long w, int k) { click_face(w, key_x(k), key_y(k)); }
    void click_row(unsigned long w, int position) {
        click_face(w, row_x(position), row_y(position));
    }
    // Ink with the caret shown: the caret blinks every 500 ms, so the most over a whole
    // blink cycle counts, whatever phase the reading starts in.
    int shown_ink(unsigned long w) {
        int most = ink(w);
        for (int i = 0; i < 11; i++) {
            e2e_sleep_ms(100);
            most = std::max(most, ink(w));
        }
        return most;
    }
    // The ink a key's message adds to the text window.
    int word_ink(unsigned long w, int k) {
        settle(w);
        int before = shown_ink(w);
        click_key(w, k);
        return shown_ink(w) - before;
    }
    void shot(unsigned long w, const char *name) {
        EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/" + name));
    }
};

}  // namespace

TEST_F(KeyAssign, SwapKeyFromTheToolboxMovesTheMessagesAndSurvivesARestart) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {B1, C1}), 1);
    status.set_bit(9, 6, false);  // speech output off: nothing waits on it
    const uint8_t b1[] = {B1}, c1[] = {C1};
    db_delete(COMM_AREA, b1, 1);
    db_delete(COMM_AREA, c1, 1);
    ASSERT_EQ(db_store(COMM_AREA, b1, 1, reinterpret_cast<const uint8_t *>("apple"), 5, nullptr,
                       nullptr, 0),
              DB_OK);
    ASSERT_EQ(db_store(COMM_AREA, c1, 1, reinterpret_cast<const uint8_t *>("ball"), 4, nullptr,
                       nullptr, 0),
              DB_OK);
    db_save_all(0, 0);
    db_free();

    int apple = 0, ball = 0, after = 0;
    {
        Process p;
        ASSERT_TRUE(start(p, "/2.log"));
        unsigned long w = wait_window();
        ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
        settle(w);
        apple = word_ink(w, B1);
        ball = word_ink(w, C1);
        ASSERT_GT(apple, 100);
        ASSERT_GT(ball, 100);
        ASSERT_GT(std::abs(apple - ball), 20) << "the two words cannot be told apart";

        xc.key(w, "F9");
        xc.sync();
        settle(w);
        click_key(w, TOOLBOX_ASSIGN);
        shot(w, "assign-prompt.png");
        click_key(w, B1);
        shot(w, "assign-menu.png");
        // The ICON submenu of the Semblex assignment, left with its OK.
        click_row(w, ROW_SEMBLEX);
        shot(w, "assign-icon-submenu.png");
        click_row(w, ROW_OK);
        click_row(w, ROW_SWAP);
        shot(w, "assign-swap-prompt.png");
        click_key(w, C1);
        shot(w, "assign-swapped.png");
        click_row(w, ROW_OK);
        xc.key(w, "F9");
        xc.sync();
        settle(w);
        after = word_ink(w, B1);
        shot(w, "assign-retrieved.png");
        EXPECT_LT(std::abs(after - ball), std::abs(after - apple))
            << "B1 does not retrieve ball: " << after << " apple " << apple << " ball " << ball;
        xc.close(w);
        ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
    }

    // The key table on disk holds the swap.
    db_init(1);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    EXPECT_EQ(keytab[B1][KEYREC_ICON], C1);
    EXPECT_EQ(keytab[C1][KEYREC_ICON], B1);
    EXPECT_EQ(icontab[C1][ICONREC_KEY], B1);
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/3.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/3.log");
    int again = word_ink(w, B1);
    EXPECT_LT(std::abs(again - ball), std::abs(again - apple)) << "lost after the restart";
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/3.log");
}
