// Notebooks on the real window: a key opens the NOTEBOOK MENU, a new notebook is written and
// named when it is closed, and after a restart it opens again and takes more text, which the
// closing of the window saves.

#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"

namespace {

constexpr int KNB = 0x31;  // row 3, column 1: runs the NOTEBOOK MENU
constexpr int FN_NOTEBOOK_MENU = 163;

int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}
// Face point inside a menu button at a menu position (column low nibble, row high nibble).
int row_x(int position) {
    return 50 + 91 * (position & 15) + 30;
}
int row_y(int position) {
    return 46 + 72 * (position >> 4) + 20;
}

struct Notebooks : AppTest {
    void click_face(unsigned long w, int x, int y) {
        xc.click(w, x, face_top(w) + y);
        xc.sync();
        settle(w);
    }
    void click_row(unsigned long w, int position) {
        click_face(w, row_x(position), row_y(position));
    }
    void type(unsigned long w, const char *text) {
        for (const char *p = text; *p; p++)
            xc.key(w, *p == ' ' ? std::string("space") : std::string(1, *p));
        xc.sync();
        settle(w);
    }
    void shot(unsigned long w, const char *name) {
        EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/" + name));
    }
    std::string notebook_file() const { return sb.app_data() + "/Notebooks/1/shopping.nbk.txt"; }
};

}  // namespace

TEST_F(Notebooks, ANewNotebookIsNamedOnCloseAndReopenedAfterARestart) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {}), 1);
    status.set_bit(9, 6, false);  // speech output off: nothing waits on it
    keytab[KNB][KEYREC_SEMBLEX] = FN_NOTEBOOK_MENU;
    db_save_all(0, 0);
    db_free();

    {
        Process p;
        ASSERT_TRUE(start(p, "/2.log"));
        unsigned long w = wait_window();
        ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
        settle(w);
        click_face(w, key_x(KNB), key_y(KNB));
        shot(w, "notebook-menu.png");
        click_row(w, 0x00);  // New Blank
        type(w, "milk eggs");
        shot(w, "notebook-untitled.png");
        click_face(w, key_x(KNB), key_y(KNB));
        click_row(w, 0x23);  // Close Notebook
        shot(w, "notebook-save-question.png");
        click_row(w, 0x22);  // Yes
        type(w, "shopping");
        shot(w, "notebook-name-entry.png");
        xc.key(w, "Return");
        settle(w);
        shot(w, "notebook-closed.png");
        xc.close(w);
        ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
    }
    EXPECT_EQ(sb.read(notebook_file()), "milk eggs");

    Process p;
    ASSERT_TRUE(start(p, "/3.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/3.log");
    settle(w);
    click_face(w, key_x(KNB), key_y(KNB));
    click_row(w, 0x20);  // Open Notebook
    shot(w, "notebook-pick-list.png");
    click_row(w, 0x00);  // the first notebook
    type(w, " bread");
    shot(w, "notebook-reopened.png");
    xc.close(w);
    ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/3.log");
    EXPECT_EQ(sb.read(notebook_file()), "milk eggs bread");
}

TEST_F(Notebooks, MenuPagesAndClosingTheWindowKeepsNoUntitledText) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {}), 1);
    status.set_bit(9, 6, false);
    keytab[KNB][KEYREC_SEMBLEX] = FN_NOTEBOOK_MENU;
    db_save_all(0, 0);
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    settle(w);
    click_face(w, key_x(KNB), key_y(KNB));
    click_row(w, 0x06);  // More Items
    shot(w, "notebook-menu-page2.png");
    click_row(w, 0x06);
    shot(w, "notebook-menu-page3.png");
    click_row(w, 0x06);
    click_row(w, 0x10);  // New Formatted
    shot(w, "notebook-formats.png");
    click_row(w, 0x10);  // Calendar/Schedule
    shot(w, "notebook-calendar.png");
    click_row(w, 0x13);  // Month Calendar
    shot(w, "notebook-month-calendar.png");
    type(w, "x");
    xc.close(w);
    ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
    // The changed UNTITLED notebook was not saved: no name was ever given.
    EXPECT_EQ(sb.read(sb.app_data() + "/Notebooks/1/UNTITLED.nbk.txt"), "");
}
