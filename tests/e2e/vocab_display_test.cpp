// The Vocabulary Display on the real window before any report exists: F2 leaves the face as
// it is, and Save does nothing.

#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/app_fixture.h"

namespace {

struct VocabDisplay : AppTest {};

TEST_F(VocabDisplay, F2WithNoDisplayKeepsTheFace) {
    Process p;
    ASSERT_TRUE(start(p, "/1.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/1.log");
    e2e_sleep_ms(800);
    XImageRgb before = xc.capture(w);
    xc.key(w, "F2");
    xc.key(w, "s", {"Control_L"});
    e2e_sleep_ms(800);
    XImageRgb after = xc.capture(w);
    xc.save_png(w, e2e_output_dir() + "/vocab_display_f2_no_display.png");
    ASSERT_EQ(before.w, after.w);
    ASSERT_EQ(before.h, after.h);
    // The face, below the menu bar, is unchanged: the text window (its caret blinks) and the
    // status line (its clock runs) aside. A report would cover the whole face.
    int top = face_top(w), differ = 0;
    for (int y = top; y < after.h; y++) {
        if (y >= top + 255 && y < top + 290) continue;
        for (int x = 0; x < after.w; x++) {
            if (y >= top + 20 && y < top + 265 && x >= 48 && x < 692) continue;
            differ += before.at(x, y) != after.at(x, y);
        }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_TRUE(xc.find_windows("Save Selection As").empty());
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0);
}

}  // namespace
