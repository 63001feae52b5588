// The WORD PREDICTION MENU on the real window: a word added through the dictionary menu with
// the endings of a model word is predicted once prediction is switched on, and the review
// writes it to the output file.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/path.h"
#include "runtime/settings.h"
#include "tests/device_support.h"
#include "tests/e2e/app_fixture.h"
#include "ui/display.h"
#include "vocabulary/dbase.h"

namespace {

constexpr int KEY_WP_MENU = 44;  // in the toolbox layout

int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}

struct WpMenu : AppTest {
    void press(unsigned long w, const std::string &keysym) {
        xc.key(w, keysym);
        e2e_sleep_ms(150);
    }
    void type(unsigned long w, const char *text) {
        for (const char *p = text; *p; p++) press(w, std::string(1, *p));
    }
    // The toolbox's WORD PREDICTION-MENU key, the toolbox closed again behind it.
    void open_menu(unsigned long w) {
        press(w, "F9");
        e2e_sleep_ms(200);
        xc.click(w, key_x(KEY_WP_MENU), face_top(w) + key_y(KEY_WP_MENU));
        e2e_sleep_ms(500);
    }
    // The columns between the first and the last dark pixel of the first word cell.
    int first_cell_ink_width(unsigned long w) {
        XImageRgb img = xc.capture(w);
        int top = face_top(w), left = 1000, right = -1;
        for (int y = 186; y < 206; y++)
            for (int x = 54; x < 260; x++) {
                uint32_t c = img.at(x, top + y);
                if (((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) < 3 * 100) {
                    if (x < left) left = x;
                    if (x > right) right = x;
                }
            }
        return right < 0 ? 0 : right - left + 1;
    }
};

TEST_F(WpMenu, AddedWordIsPredictedAndReviewed) {
    // The ink width of ZORBIT in the fonts a word cell uses, drawn here by the same code.
    std::vector<int> zorbit;
    for (int font : {2, 3}) {
        reset_device_screen_for_test();
        disp_fill_rect(0, 0, 300, 60, 255);
        disp_text(255, 0, font, "ZORBIT", Rect{10, 10, 290, 50}, DT_SINGLELINE, 0);
        int left = 1000, right = -1;
        for (int y = 10; y < 50; y++)
            for (int x = 10; x < 290; x++) {
                uint32_t c = disp_pixel(x, y);
                if (((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) < 3 * 100) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        zorbit.push_back(right - left + 1);
        free_screen_objects();
        disp_reset_for_test();
    }

    // The user area enters spelling (the word window shows below the text), prediction off.
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    path_set_data_folder(sb.app_data());
    db_init(1);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    status.set_bit(137, 0, false);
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

    open_menu(w);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/wpmenu-page1.png"));
    press(w, "7");  // More Items
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/wpmenu-page2.png"));
    press(w, "1");  // the dictionary menu
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/wpmenu-dictionary.png"));
    press(w, "1");  // Add A Word
    type(w, "zorbit");
    press(w, "Return");
    e2e_sleep_ms(300);
    type(w, "visit");  // the model word
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/wpmenu-model.png"));
    press(w, "Return");
    e2e_sleep_ms(400);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/wpmenu-derivatives.png"));
    press(w, "8");  // Yes
    e2e_sleep_ms(300);
    press(w, "8");  // the dictionary menu's OK
    press(w, "7");  // back to page 1
    press(w, "1");  // Word Prediction ON
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/wpmenu-on.png"));
    press(w, "8");   // OK
    press(w, "F9");  // the toolbox closed
    settle(w);

    type(w, "zor");
    settle(w);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/wpmenu-zor.png"));
    int width = first_cell_ink_width(w);
    EXPECT_TRUE(width == zorbit[0] || width == zorbit[1])
        << "the first cell does not show ZORBIT: " << width;

    open_menu(w);
    press(w, "7");
    press(w, "1");
    press(w, "6");  // Review to Output
    std::string out;
    for (int i = 0; i < 50; i++) {
        e2e_sleep_ms(100);
        out = sb.read(sb.app_data() + "/VocabReview/1/WordPrediction.txt");
        if (!out.empty() && out.back() == '\x0C') break;
    }
    EXPECT_NE(out.find("\r\nROOT: zorbit     DERIVATIVES: zorbits zorbited zorbiting "),
              std::string::npos)
        << out.substr(0, 300);
    EXPECT_EQ(out.rfind("ROOT: ", 0), 0u);
    EXPECT_EQ(out.back(), '\x0C');
    // Review to Display from "zor": the word's line on the page.
    press(w, "4");
    type(w, "zor");
    press(w, "Return");
    settle(w);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/wpmenu-review-list.png"));
    press(w, "Escape");  // the list's Cancel
    press(w, "8");       // the dictionary menu's OK
    press(w, "3");       // PREDICTED WORD DISPLAY
    press(w, "4");       // Medium
    press(w, "5");       // lower case
    settle(w);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/wpmenu-display.png"));
    press(w, "Escape");
    press(w, "Escape");
    settle(w);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/wpmenu-closed.png"));

    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
}

}  // namespace
