// Word prediction on the real window: typing a prefix offers dictionary words in the cells
// below the text, and clicking one types it.

#include <string>

#include <gtest/gtest.h>

#include "platform/path.h"
#include "runtime/settings.h"
#include "tests/e2e/app_fixture.h"
#include "vocabulary/dbase.h"

namespace {

struct Prediction : AppTest {
    // Dark pixels in a face rectangle.
    int ink(unsigned long w, int x0, int y0, int x1, int y1) {
        XImageRgb img = xc.capture(w);
        if (img.w != 743 || img.h < 578) return -1;
        int top = img.h - 578, n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) {
                uint32_t c = img.at(x, top + y);
                n += ((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) < 3 * 100;
            }
        return n;
    }
    void type(unsigned long w, const char *text) {
        for (const char *p = text; *p; p++) xc.key(w, std::string(1, *p));
        xc.sync();
        settle(w);
    }
};

TEST_F(Prediction, TypingAPrefixOffersWordsAndClickingOneTypesIt) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    // Prediction on, spelling entry, speech output off.
    path_set_data_folder(sb.app_data());
    db_init(1);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    status.set_bit(137, 0, true);
    status.set(10, 1, 2, 0);
    status.set_bit(10, 3, false);
    status.set_bit(9, 6, false);
    db_tables_dirty = 1;
    db_save_all(0, 0);
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    settle(w);
    // The cells lie in the display's last 50 rows, below the text.
    const int cells_top = 200, cells_bottom = 262;
    int empty_cells = ink(w, 52, cells_top, 686, cells_bottom);
    type(w, "hel");
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/prediction-hel.png"));
    int offered = ink(w, 52, cells_top, 686, cells_bottom);
    EXPECT_GT(offered, empty_cells + 100) << "no words in the cells";
    int text_before = ink(w, 52, 24, 660, 120);
    // The first cell: column 0 of the first row (the window's top is 184 with the status
    // line shown, a row 23 pixels high).
    xc.click(w, 120, face_top(w) + 196);
    xc.sync();
    settle(w);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/prediction-chosen.png"));
    EXPECT_GT(ink(w, 52, 24, 660, 120), text_before + 20) << "the word did not reach the text";
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
}

}  // namespace
