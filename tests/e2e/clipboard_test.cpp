// The clipboard on the real window: text another program offers is pasted through the EDIT
// MENU, found backwards and copied back, character for character.

#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

constexpr int KEY_EDIT_MENU = 0x13;  // row 1, column 3
constexpr int FN_EDIT_MENU = 127;

int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}

struct Clipboard : AppTest {
    void press(unsigned long w, const std::string &keysym) {
        xc.key(w, keysym);
        e2e_sleep_ms(150);
    }
    void edit_menu(unsigned long w) {
        xc.click(w, key_x(KEY_EDIT_MENU), face_top(w) + key_y(KEY_EDIT_MENU));
        e2e_sleep_ms(400);
    }
    // Waits until the clipboard holds want (the program answers while it pumps).
    std::string clipboard_becomes(const std::string &want) {
        std::string got;
        for (int i = 0; i < 40; i++) {
            if (xc.read_clipboard(&got, 1000) && got == want) break;
            e2e_sleep_ms(100);
        }
        return got;
    }
    // The find and replace menu's Find, backwards, with the find text typed anew.
    void find_backward(unsigned long w, const std::vector<std::string> &keys, bool set_backward,
                       int erase) {
        edit_menu(w);
        press(w, "4");  // Find and Replace
        e2e_sleep_ms(300);
        if (set_backward) {
            press(w, "1");  // Find Direction: BACKWARD
            EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/clipboard-find-menu.png"));
        }
        press(w, "4");  // Find
        e2e_sleep_ms(300);
        for (int i = 0; i < erase; i++) press(w, "BackSpace");
        for (const std::string &k : keys) press(w, k);
        if (set_backward)
            EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/clipboard-find-entry.png"));
        press(w, "Return");
        e2e_sleep_ms(300);
    }
};

TEST_F(Clipboard, PastedTextIsFoundAndCopiedBackExactly) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {KEY_EDIT_MENU}), 1);
    keytab[KEY_EDIT_MENU][KEYREC_SEMBLEX] = FN_EDIT_MENU;
    db_tables_dirty = 1;
    db_save_all(0, 0);
    db_free();

    const std::string first =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC"
        "5";
    ASSERT_TRUE(xc.offer_clipboard(first + "\nzwei"));
    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    e2e_sleep_ms(500);

    edit_menu(w);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/clipboard-edit-menu.png"));
    press(w, "3");  // Paste Text
    e2e_sleep_ms(400);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/clipboard-pasted.png"));

    find_backward(w, {"z", "w", "e", "i"}, true, 0);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/clipboard-found.png"));
    edit_menu(w);
    press(w, "2");  // Copy Text
    EXPECT_EQ(clipboard_becomes("zwei"), "zwei");

    find_backward(w, {"G", "r", "udiaeresis", "ssharp", "e", "space", "EuroSign", "5"}, false, 4);
    edit_menu(w);
    press(w, "2");
    EXPECT_EQ(clipboard_becomes(first), first);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/clipboard-copied.png"));

    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
}

}  // namespace
