// PLURAL on the real window: a word typed on the PC keyboard, then a key whose icon layer
// holds PLURAL, leaves the plural in the text window.

#include <gtest/gtest.h>

#include "runtime/settings.h"
#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

// The key is given its function in the saved tables, then a second run types a word and clicks
// that key. Nothing reads the text itself: success is judged by the amount of ink in the text
// window, which has to rise after typing and again after the click. K packs the row in the high
// nibble and the column in the low one.
constexpr int K = 0x12;  // row 1, column 2

using Plural = AppTest;

TEST_F(Plural, TypedWordBecomesItsPlural) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {K}), 1);
    // The tables are changed while loaded, saved, and then freed, all before the second start,
    // which reads them from disk.
    keytab[K][KEYREC_SEMBLEX] = 63;
    status.set_bit(9, 6, false);
    db_save_all(0, 0);
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    int top = face_top(w);
    e2e_sleep_ms(500);
    for (const char *k : {"k", "n", "i", "f", "e"}) {
        xc.key(w, k);
        e2e_sleep_ms(60);
    }
    XImageRgb img;
    int typed = 0;
    for (int i = 0; i < 60 && typed < 40; i++) {
        e2e_sleep_ms(50);
        img = xc.capture(w);
        typed = text_ink(img, top);
    }
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/plural-typed.png"));
    ASSERT_GT(typed, 40) << "the typed word did not reach the text window";

    // For K = 0x12 this is x = 3 + 92 + 23 = 118 and y = top + 264 + 39 + 20 = top + 323.
    xc.click(w, 3 + 46 * (K & 15) + 23, top + 264 + 39 * (K >> 4) + 20);
    int after = typed;
    // Polls for up to three seconds for clearly more ink than the typed word left.
    for (int i = 0; i < 60 && after <= typed + 20; i++) {
        e2e_sleep_ms(50);
        img = xc.capture(w);
        after = text_ink(img, top);
    }
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/plural-knives.png"));
    EXPECT_GT(after, typed + 20) << "the word did not grow";
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0);
}

}  // namespace
