// Switch scanning on the real window: with two switches the PC keys '1' (step) and '2'
// (select) move the scan lights over the rows and keys, and the chosen key types its letter.

#include <gtest/gtest.h>

#include "runtime/settings.h"
#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

// Face point of a key's small light.
int light_x(int k) {
    return 46 * (k & 15) + 7 + 4;
}
int light_y(int k) {
    return 39 * (k >> 4) + 281 + 4;
}

struct Scan : AppTest {
    unsigned long w = 0;
    int top = 0;
    uint32_t off = 0;

    bool lit(const XImageRgb &img, int k) { return img.at(light_x(k), top + light_y(k)) != off; }
    // Waits until the light of key k shows on (or off).
    XImageRgb wait_light(int k, bool on) {
        XImageRgb img;
        for (int i = 0; i < 60; i++) {
            e2e_sleep_ms(50);
            img = xc.capture(w);
            if (lit(img, k) == on) break;
        }
        return img;
    }
    // Dark pixels of the text window's first lines (the scroll bar left out).
    int ink(const XImageRgb &img) {
        return text_ink(img, top);
    }
};

TEST_F(Scan, TwoSwitchesStepRowsAndKeysAndTypeTheChosenKey) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {}), 1);
    status.set(10, 1, 2, 0);       // spelling entry
    status.set(37, 0, 3, 2);       // 2 SWITCH
    status.set(37, 4, 7, 2);       // two rescans
    status.set_bit(38, 4, false);  // MODE 2
    status.set(38, 5, 6, 0);       // AUTO
    status.set_bit(38, 3, false);  // no activation delay
    status.set(43, 5, 6, 0);       // ROW/COL
    status.set_bit(39, 7, false);  // Quarter Row/Column OFF
    status.set(39, 0, 5, 35);      // Scanning Speed 5.0
    status.set_bit(40, 7, false);  // Predictive Selection OFF
    status.set(46, 6, 7, 0);       // On-Screen Scanning OFF
    status.set(45, 1, 7, 0);       // no Linear Scan Cutoff
    status.set(137, 0, 0, 0);      // no word prediction
    constexpr int KEY = 0x11;      // row 1, column 1
    keytab[KEY][KEYREC_SPELL] = 'w';
    db_tables_dirty = 1;
    db_save_all(0, 0);
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    top = face_top(w);
    e2e_sleep_ms(500);
    XImageRgb img = xc.capture(w);
    ASSERT_EQ(img.w, 743);
    off = img.at(light_x(0x00), top + light_y(0x00));
    int ink_before = ink(img);

    xc.key(w, "1");  // step: the first row lights
    img = wait_light(0x0F, true);
    EXPECT_TRUE(lit(img, 0x00) && lit(img, 0x0F)) << "row 0 is not lit";
    EXPECT_FALSE(lit(img, 0x10));
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/scan-row0.png"));

    xc.key(w, "1");  // step: the second row
    img = wait_light(0x1F, true);
    EXPECT_TRUE(lit(img, 0x10) && lit(img, 0x1F)) << "row 1 is not lit";
    EXPECT_FALSE(lit(img, 0x00));

    xc.key(w, "2");  // select the row: its first key
    img = wait_light(0x1F, false);
    EXPECT_TRUE(lit(img, 0x10));
    EXPECT_FALSE(lit(img, 0x11));

    xc.key(w, "1");  // the next key
    img = wait_light(0x10, false);
    EXPECT_TRUE(lit(img, 0x11)) << "the second key of row 1 is not lit";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/scan-key.png"));

    xc.key(w, "2");  // enter it: its letter is typed and the scan begins again on row 0
    for (int i = 0; i < 60; i++) {
        e2e_sleep_ms(50);
        img = xc.capture(w);
        if (ink(img) > ink_before + 20 && lit(img, 0x0F)) break;
    }
    EXPECT_GT(ink(img), ink_before + 20) << "no letter in the text window";
    EXPECT_FALSE(lit(img, 0x11));
    EXPECT_TRUE(lit(img, 0x00) && lit(img, 0x0F)) << "the scan did not restart";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/scan-typed.png"));

    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0);
}

}  // namespace
