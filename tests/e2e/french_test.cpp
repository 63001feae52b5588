// French on the real window: a noun typed in full offers its plural in the word cells.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "language/language.h"
#include "language/wpdbase.h"
#include "platform/path.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "tests/e2e/app_fixture.h"
#include "vocabulary/dbase.h"

namespace {

struct French : AppTest {
    // The columns between the first and the last dark pixel of the first word cell.
    int first_cell_width(unsigned long w) {
        XImageRgb img = xc.capture(w);
        if (img.w != 743 || img.h < 578) return -1;
        int top = img.h - 578, left = 1000, right = -1;
        for (int y = 186; y < 204; y++)
            for (int x = 54; x < 260; x++) {
                uint32_t c = img.at(x, top + y);
                if (((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) < 3 * 100) {
                    if (x < left) left = x;
                    if (x > right) right = x;
                }
            }
        return right < 0 ? 0 : right - left + 1;
    }
    static void write_file(const std::string &path, const std::string &bytes) {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f << bytes;
        ASSERT_TRUE(f.good()) << path;
    }
    void type(unsigned long w, const char *text) {
        for (const char *p = text; *p; p++) xc.key(w, std::string(1, *p));
        xc.sync();
        settle(w);
    }
};

TEST_F(French, ANounTypedInFullOffersItsPlural) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    // The user area speaks French with prediction on, spelling entry, speech output off.
    path_set_data_folder(sb.app_data());
    db_init(1);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    status.set(187, 0, 3, LA_FRENCH);
    status.set_bit(137, 0, true);
    status.set(10, 1, 2, 0);
    status.set_bit(10, 3, false);
    status.set_bit(9, 6, false);
    db_tables_dirty = 1;
    db_save_all(0, 0);
    // Its dictionary: the noun cheval, plural class 0.
    wp_dict_init(1);
    const uint8_t noun[4] = {0, 0, 10, 1 << 1};
    ASSERT_GT(wp_add_word("cheval", noun), 0);
    write_file(sb.app_data() + "/VOC/WP_DICT.FRE",
               std::string(reinterpret_cast<char *>(wp_user_entries), size_t(wp_mem_used)));
    write_file(sb.app_data() + "/VOC/WP_REC.FRE", std::string(TOTAL_RECENCY_LIST_SIZE, '\0'));
    wp_dict_free();
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    settle(w);
    EXPECT_EQ(first_cell_width(w), 0);
    type(w, "cheva");
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/french-cheva.png"));
    // CHEVAL, the one word that begins so.
    int word = first_cell_width(w);
    EXPECT_GT(word, 30);
    // In full: its plural CHEVAUX, a letter longer, in place of the word.
    type(w, "l");
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/french-cheval.png"));
    EXPECT_GT(first_cell_width(w), word + 4) << "CHEVAUX is not offered";
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
}

}  // namespace
