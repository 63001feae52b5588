// Tools > Browse Icons on the real window, over the shipped icon library: the categories,
// a category's sub-categories, a sub-category's icons drawn as their files decode at 0.75,
// Cancel one level back, and a chosen icon ending the browser.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "language/Icon.h"
#include "platform/path.h"
#include "tests/e2e/app_fixture.h"
#include "ui/display.h"
#include "ui/iconpic.h"

namespace {

struct IconBrowse : AppTest {
    // A grid cell's centre in the window: 68-pixel cells from (50, 50), rows 70 apart.
    void click_cell(unsigned long w, int index) {
        int x = 50 + 68 * (index % 8) + 34, y = 50 + 70 * (index / 8) + 34;
        xc.click(w, x, face_top(w) + y);
    }
    // Pixels of the 55 x 46 picture at (53, 52) that differ from the icon's file drawn at
    // 0.75 the way the face draws it.
    int picture_diff(const XImageRgb &img, int top, const std::vector<uint8_t> &px) {
        int n = 0;
        const int w = int(ICON_WIDTH * 0.75), h = int(ICON_HEIGHT * 0.75);
        for (int dy = 0; dy < h; dy++)
            for (int dx = 0; dx < w; dx++) {
                uint8_t v =
                    px[size_t(dy * ICON_HEIGHT / h) * ICON_STRIDE + size_t(dx * ICON_WIDTH / w)];
                n += img.at(53 + dx, top + 52 + dy) != palette_rgb(v);
            }
        return n;
    }
    // Pixels of a rectangle of the display that differ between two pictures.
    static int region_diff(const XImageRgb &a, const XImageRgb &b, int top) {
        int n = 0;
        for (int y = 22; y < 262; y++)
            for (int x = 50; x < 690; x++) n += a.at(x, top + y) != b.at(x, top + y);
        return n;
    }
};

}  // namespace

TEST_F(IconBrowse, CategoriesSubCategoriesIconsCancelAndChoice) {
    // What the shipped library holds: the first category, its first sub-category, and the
    // icons listed there.
    path_set_data_folder(sb.app_data());
    icon_table_alloc();
    icon_tab.level = ICL_CATEGORIES;
    read_categories(0, 0);
    ASSERT_GE(icon_tab.count, 8);
    EXPECT_STREQ(icon_tab.entries[0].name, "FEELINGS.000");
    snprintf(icon_tab.category, sizeof icon_tab.category, "%s", icon_tab.entries[0].name);
    icon_tab.level = ICL_SUBCATEGORIES;
    read_categories(0, 0);
    ASSERT_GE(icon_tab.count, 2);
    std::string sub = std::string("FEELINGS.000\\") + icon_tab.entries[0].name;
    snprintf(icon_tab.category, sizeof icon_tab.category, "%s", sub.c_str());
    ASSERT_EQ(read_category_icons(0), 1);
    ASSERT_GE(icon_tab.count, 2);
    std::vector<std::string> icons;
    for (int i = 0; i < icon_tab.count && i < 24; i++) icons.push_back(icon_tab.entries[i].name);
    icon_table_free();
    std::vector<std::vector<uint8_t>> pictures;
    for (const std::string &n : icons) {
        std::vector<uint8_t> px(ICON_PIXELS_SIZE);
        ASSERT_EQ(read_icon_file(icon_file_path(n.c_str()), px.data()), 1) << n;
        pictures.push_back(px);
    }

    Process p;
    ASSERT_TRUE(start(p, "/icons.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/icons.log");
    XImageRgb before = settled(w, 150);
    int top = face_top(w);
    xc.key(w, "t", {"Alt_L"});
    e2e_sleep_ms(300);
    xc.key(w, "b");
    XImageRgb cats = settled(w, 150);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/icons-categories.png"));
    EXPECT_GT(region_diff(before, cats, top), 1000);

    click_cell(w, 1);  // FEELINGS.000: a folder, so its sub-categories
    XImageRgb subs = settled(w, 150);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/icons-subcategories.png"));
    EXPECT_GT(region_diff(cats, subs, top), 100);

    click_cell(w, 1);  // the first sub-category's icons
    XImageRgb grid = settled(w, 150);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/icons-grid.png"));
    for (size_t i = 0; i < pictures.size() && i < 8; i++) {
        // Cell i of the first row: its picture 68 pixels further right.
        XImageRgb shifted = grid;
        for (int y = 0; y < grid.h; y++)
            for (int x = 0; x + 68 * int(i) < grid.w; x++)
                shifted.px[size_t(y) * size_t(grid.w) + size_t(x)] = grid.at(x + 68 * int(i), y);
        EXPECT_EQ(picture_diff(shifted, top, pictures[i]), 0) << icons[i];
    }

    // Cancel: back to the sub-category list.
    xc.key(w, "9");
    XImageRgb back = settled(w, 150);
    EXPECT_EQ(region_diff(subs, back, top), 0);

    // An icon chosen ends the browser: the grid is gone.
    click_cell(w, 1);
    settled(w, 150);
    click_cell(w, 0);
    XImageRgb after = settled(w, 150);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/icons-after-choice.png"));
    EXPECT_GT(picture_diff(after, top, pictures[0]), 500);
    EXPECT_GT(region_diff(grid, after, top), 1000);
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0);
}
