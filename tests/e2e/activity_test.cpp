// Activities on the real window: the activity row lists the stored activities, a click
// makes one current and shows its first frame, a key of the frame runs its message, the
// MORE key shows the next frame, and a key can open the ACTIVITY MENU.

#include "vocabulary/activity.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "runtime/buffer.h"
#include "runtime/settings.h"
#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"

namespace {

constexpr int FRUIT = 1, ZOO = 2;

struct Activity : AppTest {
    // The face's activity row: 80-pixel cells from x 50, above the status line.
    static int cell_x(int col) { return 50 + 80 * col + 40; }
    static int cell_top(bool status_bar) { return status_bar ? 154 : 182; }
    // Pixels of an activity cell that differ from the other picture.
    static int cell_diff(const XImageRgb &a, const XImageRgb &b, int top, int y0, int col) {
        int n = 0;
        for (int y = y0 + 4; y < y0 + 76; y++)
            for (int x = 50 + 80 * col + 4; x < 50 + 80 * col + 76; x++)
                n += a.at(x, top + y) != b.at(x, top + y);
        return n;
    }
    // Dark pixels of a cell (its label and picture).
    static int cell_ink(const XImageRgb &img, int top, int y0, int col) {
        int n = 0;
        for (int y = y0 + 4; y < y0 + 76; y++)
            for (int x = 50 + 80 * col + 4; x < 50 + 80 * col + 76; x++) {
                uint32_t c = img.at(x, top + y);
                n += ((c >> 16 & 255) + (c >> 8 & 255) + (c & 255)) < 3 * 100;
            }
        return n;
    }
    static int text_ink(const XImageRgb &img, int top) {
        return dark_pixels(img, top, 52, 24, 660, 100);
    }
    static void key(int number, int frame, int k, const std::string &msg, const char *label) {
        uint8_t kb[4] = {uint8_t(number >> 8), uint8_t(number), uint8_t(frame), uint8_t(k)};
        db_delete(ACT_AREA, kb, 4);
        ASSERT_EQ(db_store(ACT_AREA, kb, 4, reinterpret_cast<const uint8_t *>(msg.data()),
                           int(msg.size()), label, nullptr, 0),
                  DB_OK);
    }
    // Captures until pred holds or about five seconds pass.
    template <typename Pred>
    XImageRgb wait_for(unsigned long w, Pred pred) {
        XImageRgb img;
        for (int i = 0; i < 100; i++) {
            e2e_sleep_ms(50);
            img = xc.capture(w);
            if (pred(img)) break;
        }
        return img;
    }
};

TEST_F(Activity, TheActivityRowListsChoosesAndPagesFrames) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {}), 1);
    // Factory settings for activities: on, in list mode.
    ASSERT_TRUE(status.bit(31, 7));
    status.set_bit(31, 0, true);
    bool bar = status.bit(30, 7);
    ASSERT_EQ(act_create("Zoo", "", ZOO), DB_OK);
    ASSERT_EQ(act_create("Fruit", "", FRUIT), DB_OK);  // first in the list
    ASSERT_EQ(act_add_frame(FRUIT), DB_OK);
    ASSERT_EQ(act_store_more_key(FRUIT, 0), DB_OK);
    key(FRUIT, 0, 0, "apple ", "apple");
    key(FRUIT, 0, 1, std::string("\xA4\x2A", 2), "Menu");  // ACTIVITY-MENU
    key(FRUIT, 1, 0, "pear ", "pear");
    ASSERT_EQ(act_frame_count(FRUIT), 2);
    db_save_all(0, 0);
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    int top = face_top(w);
    int row = cell_top(bar);
    e2e_sleep_ms(500);
    XImageRgb list = xc.capture(w);
    ASSERT_EQ(list.w, 743);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/activity-list.png"));
    // Both names stand in the first two cells; the third is empty.
    EXPECT_GT(cell_ink(list, top, row, 0), 20);
    EXPECT_GT(cell_ink(list, top, row, 1), 20);
    EXPECT_LT(cell_ink(list, top, row, 2), 5);

    // The first activity becomes current: its frame 0 shows "apple", "Menu" and MORE.
    xc.click(w, cell_x(0), top + row + 40);
    XImageRgb frame0 = wait_for(w, [&](const XImageRgb &img) {
        return cell_ink(img, top, row, 7) > 20 && cell_diff(img, list, top, row, 1) > 20;
    });
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/activity-frame0.png"));
    EXPECT_GT(cell_ink(frame0, top, row, 7), 20) << "no MORE key";
    EXPECT_GT(cell_diff(frame0, list, top, row, 0), 20) << "cell 0 still shows the list";

    // Cell 0 runs its message: "apple" in the text window.
    int ink0 = text_ink(frame0, top);
    xc.click(w, cell_x(0), top + row + 40);
    XImageRgb said =
        wait_for(w, [&](const XImageRgb &img) { return text_ink(img, top) > ink0 + 60; });
    EXPECT_GT(text_ink(said, top), ink0 + 60) << "no text reached the text window";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/activity-apple.png"));

    // MORE shows frame 1: "pear" where "apple" stood, and no "Menu" key.
    xc.click(w, cell_x(7), top + row + 40);
    XImageRgb frame1 = wait_for(w, [&](const XImageRgb &img) {
        return cell_diff(img, said, top, row, 0) > 20 && cell_ink(img, top, row, 1) < 5;
    });
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/activity-frame1.png"));
    EXPECT_GT(cell_diff(frame1, said, top, row, 0), 20) << "frame 1 is not shown";
    EXPECT_LT(cell_ink(frame1, top, row, 1), 5);

    // Back to frame 0, whose "Menu" key opens the ACTIVITY MENU.
    xc.click(w, cell_x(7), top + row + 40);
    wait_for(w, [&](const XImageRgb &img) { return cell_ink(img, top, row, 1) > 20; });
    xc.click(w, cell_x(1), top + row + 40);
    XImageRgb menu = wait_for(w, [&](const XImageRgb &img) {
        return img.at(60, top + 30) != frame0.at(60, top + 30);  // the title line
    });
    EXPECT_NE(menu.at(60, top + 30), frame0.at(60, top + 30)) << "no menu title";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/activity-menu.png"));
    // "Modify Activity" (key 5) opens the activity list to pick from.
    xc.click(w, 54 + 91 * 3 + 40, top + 48 + 72 + 30);
    XImageRgb pick =
        wait_for(w, [&](const XImageRgb &img) { return cell_diff(img, menu, top, 50, 0) > 100; });
    EXPECT_GT(cell_diff(pick, menu, top, 50, 0), 100) << "no activity list";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/activity-pick.png"));
    // "Fruit" opens its MODIFY ACTIVITY MENU, whose key 5 opens the key editor.
    xc.click(w, 50 + 34, top + 50 + 34);
    XImageRgb modify = wait_for(w, [&](const XImageRgb &img) {
        return img.at(60, top + 30) != pick.at(60, top + 30) ||
               cell_diff(img, pick, top, 50, 0) > 100;
    });
    EXPECT_GT(cell_diff(modify, pick, top, 50, 0), 100) << "no MODIFY ACTIVITY MENU";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/activity-modify.png"));
    xc.click(w, 54 + 91 * 3 + 40, top + 48 + 72 + 30);
    XImageRgb editor = wait_for(
        w, [&](const XImageRgb &img) { return cell_diff(img, modify, top, 190, 1) > 100; });
    EXPECT_GT(cell_diff(editor, modify, top, 190, 1), 100) << "no key editor";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/activity-editor.png"));

    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0);
}

}  // namespace
