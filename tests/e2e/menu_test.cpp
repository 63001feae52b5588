// The main menu on the real window, driven by its mnemonics as a user types them.

#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/app_fixture.h"

namespace {

struct Menu : AppTest {
    // Opens a top-level popup by its mnemonic, then picks rows by theirs.
    void pick(unsigned long w, const char *top, std::initializer_list<const char *> rows) {
        xc.key(w, top, {"Alt_L"});
        e2e_sleep_ms(300);
        for (const char *r : rows) {
            xc.key(w, r);
            e2e_sleep_ms(300);
        }
    }
    // The face alone, below the menu bar.
    XImageRgb face(unsigned long w) {
        XImageRgb img = xc.capture(w), out;
        if (img.w != 743 || img.h < 578) return out;
        out.w = 743, out.h = 578;
        int top = img.h - 578;
        for (int y = 0; y < 578; y++)
            for (int x = 0; x < 743; x++) out.px.push_back(img.at(x, top + y));
        return out;
    }
    // Pixels that differ between two faces, outside the text window and the status line
    // (the caret blinks and the clock runs there).
    int differing(const XImageRgb &a, const XImageRgb &b) {
        int n = 0;
        for (int y = 0; y < 578; y++)
            for (int x = 0; x < 743; x++)
                if (!(y >= 20 && y < 265 && x >= 48 && x < 692) && a.at(x, y) != b.at(x, y)) n++;
        return n;
    }
};

}  // namespace

TEST_F(Menu, HelpWelcomeMessageOpensTheDialogAndEnterClosesIt) {
    Process p;
    ASSERT_TRUE(start(p, "/welcome.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/welcome.log");
    settled(w, 150);
    pick(w, "h", {"w"});
    unsigned long d = xc.find_window("Welcome - Kelvador ZAVO", 5000);
    ASSERT_NE(d, 0u) << sb.read(sb.root() + "/welcome.log");
    e2e_sleep_ms(300);
    EXPECT_TRUE(xc.save_png(d, e2e_output_dir() + "/menu-welcome.png"));
    xc.key(d, "Return");
    bool gone = false;
    for (int i = 0; i < 50 && !gone; i++) {
        gone = xc.find_windows("Welcome - Kelvador ZAVO").empty();
        if (!gone) e2e_sleep_ms(100);
    }
    EXPECT_TRUE(gone);
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/welcome.log");
}

TEST_F(Menu, TurningLabelsOffRelabelsTheRowAndExitKeepsIt) {
    Process p;
    ASSERT_TRUE(start(p, "/labels.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/labels.log");
    settled(w, 150);
    pick(w, "f", {"p", "v"});
    // Open the popup again to see the new label.
    pick(w, "f", {"p"});
    EXPECT_TRUE(xc.save_png(xc.root(), e2e_output_dir() + "/menu-labels.png"));
    xc.key(w, "Escape");
    e2e_sleep_ms(200);
    xc.key(w, "Escape");
    e2e_sleep_ms(200);
    pick(w, "f", {"x"});
    ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/labels.log");
    std::string reg = sb.read(sb.registry_file());
    EXPECT_NE(reg.find("\"ShowLabels\"=hex:00"), std::string::npos) << reg;
}

TEST_F(Menu, GoToToolboxChangesTheFaceAsF9Does) {
    Process p;
    ASSERT_TRUE(start(p, "/toolbox.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/toolbox.log");
    XImageRgb before = settled(w, 150);
    pick(w, "o", {"t"});
    XImageRgb by_menu = settled(w, 150);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/menu-toolbox.png"));
    EXPECT_GT(differing(before, by_menu), 0);
    // F9 closes it again, and opens it as the menu did.
    xc.key(w, "F9");
    XImageRgb closed = settled(w, 150);
    EXPECT_EQ(differing(before, closed), 0);
    xc.key(w, "F9");
    XImageRgb by_key = settled(w, 150);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/menu-toolbox-f9.png"));
    EXPECT_EQ(differing(by_menu, by_key), 0);
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/toolbox.log");
}
