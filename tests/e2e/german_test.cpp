// German on the real window: a noun typed in full offers its plural, dative plural and
// genitive in the word cells.

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "language/language.h"
#include "language/wpdbase.h"
#include "platform/path.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "tests/e2e/app_fixture.h"
#include "vocabulary/dbase.h"

namespace {

struct German : AppTest {
    // The width of the dark text in each of the three cells of the first row of word cells
    // (0 for an empty cell); the cells lie 214 pixels apart from x 50, with dark borders, and
    // the text window's scroll bar stands beside the third before the cells are shown.
    std::vector<int> words_shown(unsigned long w) {
        XImageRgb img = xc.capture(w);
        std::vector<int> widths;
        if (img.w != 743 || img.h < 578) return widths;
        int top = img.h - 578;
        for (int cell = 0; cell < 3; cell++) {
            int left = 1000, right = -1;
            for (int y = 186; y < 204; y++)
                for (int x = 50 + 214 * cell + 6; x < 50 + 214 * cell + 190; x++) {
                    uint32_t c = img.at(x, top + y);
                    if (((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) < 3 * 100) {
                        if (x < left) left = x;
                        if (x > right) right = x;
                    }
                }
            widths.push_back(right < 0 ? 0 : right - left + 1);
        }
        return widths;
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

TEST_F(German, ANounTypedInFullOffersItsForms) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    // The user area speaks German with prediction on, spelling entry, speech output off.
    path_set_data_folder(sb.app_data());
    db_init(1);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    status.set(187, 0, 3, LA_GERMAN);
    status.set_bit(137, 0, true);
    status.set(10, 1, 2, 0);
    status.set_bit(10, 3, false);
    status.set_bit(9, 6, false);
    db_tables_dirty = 1;
    db_save_all(0, 0);
    // Its dictionary: the noun hund, plural ending 7 (-e), genitive ending 5 (-es).
    wp_dict_init(1);
    const int info = 7 << 9 | 5 << 13;
    const uint8_t noun[4] = {uint8_t(info), uint8_t(info >> 8), 10, 1 << 1};
    ASSERT_GT(wp_add_word("hund", noun), 0);
    write_file(sb.app_data() + "/VOC/WP_DICT.GER",
               std::string(reinterpret_cast<char *>(wp_user_entries), size_t(wp_mem_used)));
    write_file(sb.app_data() + "/VOC/WP_REC.GER", std::string(TOTAL_RECENCY_LIST_SIZE, '\0'));
    wp_dict_free();
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    settle(w);
    EXPECT_EQ(words_shown(w), (std::vector<int>{0, 0, 0}));
    type(w, "hun");
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/german-hun.png"));
    // HUND, the one word that begins so.
    std::vector<int> shown = words_shown(w);
    ASSERT_EQ(shown.size(), 3u);
    int hund = shown[0];
    EXPECT_GT(hund, 20);
    EXPECT_EQ(shown[1], 0);
    // In full: HUNDE, HUNDEN and HUNDES, one and two letters longer than HUND.
    type(w, "d");
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/german-hund.png"));
    shown = words_shown(w);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_GT(shown[0], hund + 4) << "HUNDE is not offered";
    EXPECT_GT(shown[1], shown[0] + 4) << "HUNDEN is not offered";
    EXPECT_GT(shown[2], shown[0] + 4) << "HUNDES is not offered";
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
}

}  // namespace
