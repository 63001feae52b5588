// Storing on the real window: a key runs STORE, the user picks a two-icon sequence, types the
// message into the text entry and confirms; the sequence then retrieves it, also after a
// restart.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "runtime/buffer.h"
#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"

namespace {

constexpr int K1 = 0x12;     // row 1, column 2
constexpr int K2 = 0x25;     // row 2, column 5
constexpr int KSTORE = 0x31;  // row 3, column 1: runs STORE CORE in icon entry
constexpr int FN_STORE_CORE = 114;

int key_x(int k) { return 3 + 46 * (k & 15) + 23; }
int key_y(int k) { return 264 + 39 * (k >> 4) + 20; }

// Face point inside a menu row at a menu position (column = low nibble, row = high nibble).
int row_x(int position) { return 50 + 91 * (position & 15) + 30; }
int row_y(int position) { return 46 + 72 * (position >> 4) + 20; }

struct Store : AppTest {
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
    void type(unsigned long w, const char *text) {
        for (const char *p = text; *p; p++) {
            std::string sym = *p == ' ' ? "space" : std::string(1, *p);
            if (*p >= 'A' && *p <= 'Z')
                xc.key(w, std::string(1, char(*p + 32)), {"Shift_L"});
            else
                xc.key(w, sym);
        }
        xc.sync();
        settle(w);
    }
    // Retrieves the message of K1 K2 into a cleared text window: the ink it adds.
    int retrieve(unsigned long w) {
        settle(w);
        int before = ink(w);
        click_face(w, key_x(K1), key_y(K1));
        click_face(w, key_x(K2), key_y(K2));
        return ink(w) - before;
    }
};

}  // namespace

TEST_F(Store, AMessageTypedAndStoredUnderASequenceIsRetrievedAndSurvivesARestart) {
    // The first start writes the factory vocabulary; the fixture keys go in beside it.
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {K1, K2}), 1);
    status.set_bit(9, 6, false);  // speech output off: nothing waits on it
    keytab[KSTORE][KEYREC_SEMBLEX] = FN_STORE_CORE;
    const uint8_t key[] = {K1, K2};
    db_delete(COMM_AREA, key, 2);
    db_save_all(0, 0);
    db_free();

    const char message[] = "Hello from the store";
    {
        Process p;
        ASSERT_TRUE(start(p, "/2.log"));
        unsigned long w = wait_window();
        ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
        settle(w);
        // STORE: pick the sequence, then OK (Enter) in the sequence selection.
        click_face(w, key_x(KSTORE), key_y(KSTORE));
        click_face(w, key_x(K1), key_y(K1));
        click_face(w, key_x(K2), key_y(K2));
        xc.key(w, "Return");
        settle(w);
        EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/store-menu.png"));
        // "Spell Text for Message", the text, OK of the entry, OK of the STORE menu.
        click_face(w, row_x(32), row_y(32));
        type(w, message);
        EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/store-entry.png"));
        click_face(w, row_x(22), row_y(22));
        click_face(w, row_x(22), row_y(22));
        EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/store-stored.png"));
        EXPECT_GT(retrieve(w), 150) << "the stored message did not reach the text window";
        EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/store-retrieved.png"));
        xc.close(w);
        ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
    }

    // The area file holds the message.
    db_init(1);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    uint8_t *buf = nullptr;
    char label[33], icon[9];
    int flag = -1;
    int n = db_read(COMM_AREA, key, 2, &buf, label, icon, &flag);
    ASSERT_EQ(n, int(strlen(message)));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), size_t(n)), message);
    EXPECT_EQ(flag, 0);
    buf_free(&buf);
    db_free();

    // After a restart the sequence still retrieves it.
    Process p;
    ASSERT_TRUE(start(p, "/3.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/3.log");
    EXPECT_GT(retrieve(w), 150) << "the message is gone after the restart";
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/3.log");
}
