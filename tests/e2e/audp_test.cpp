// The AUDITORY PROMPTS MENU on the real window: a key assigned the function opens it,
// "Auditory Prompts" turns prompts on, and the setting is kept after OK and a restart.

#include <string>

#include <gtest/gtest.h>

#include "runtime/settings.h"
#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"

namespace {

constexpr int KMENU = 0x31;
constexpr int FN_AUDP_MENU = 24;

int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}
int row_x(int position) {
    return 50 + 91 * (position & 15) + 30;
}
int row_y(int position) {
    return 46 + 72 * (position >> 4) + 20;
}

struct Prompts : AppTest {
    void click_face(unsigned long w, int x, int y) {
        xc.click(w, x, face_top(w) + y);
        xc.sync();
        settle(w);
    }
};

}  // namespace

TEST_F(Prompts, TheMenuTurnsPromptsOnAndTheSettingIsKept) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {0x12, 0x25, 0x26}), 1);
    keytab[KMENU][KEYREC_SEMBLEX] = FN_AUDP_MENU;
    // Two mid-sequence prompts to review.
    const uint8_t k1[] = {'0', 0x12, 0x25}, k2[] = {'0', 0x12, 0x26};
    db_delete(SPELL_AREA, k1, 3);
    db_delete(SPELL_AREA, k2, 3);
    db_store(SPELL_AREA, k1, 3, reinterpret_cast<const uint8_t *>("go on"), 5, "", "", 0);
    db_store(SPELL_AREA, k2, 3, reinterpret_cast<const uint8_t *>("stop here"), 9, "", "", 0);
    status.set_bit(135, 4, false);
    db_save_all(0, 0);
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    settle(w);
    XImageRgb before = xc.capture(w);
    click_face(w, key_x(KMENU), key_y(KMENU));
    XImageRgb menu = xc.capture(w);
    EXPECT_NE(menu.px, before.px) << "no menu opened";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/audp-menu.png"));
    // Mid-Sequence Prompts, Review, Review to Display: the page of the two prompts.
    click_face(w, row_x(0x23), row_y(0x23));
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/audp-midseq-menu.png"));
    click_face(w, row_x(0x20), row_y(0x20));
    click_face(w, row_x(0x03), row_y(0x03));
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/audp-midseq-review.png"));
    click_face(w, row_x(0x26), row_y(0x26));  // Cancel of the page
    click_face(w, row_x(0x16), row_y(0x16));  // OK of the review menu
    click_face(w, row_x(0x16), row_y(0x16));  // OK of the mid-sequence menu
    XImageRgb back = xc.capture(w);
    // Prompts on: from now on a first press of a row only speaks its prompt, the second
    // enters it.
    click_face(w, row_x(0x00), row_y(0x00));
    EXPECT_NE(xc.capture(w).px, back.px) << "the value did not change";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/audp-menu-on.png"));
    click_face(w, row_x(0x16), row_y(0x16));
    click_face(w, row_x(0x16), row_y(0x16));
    XImageRgb closed = xc.capture(w);
    EXPECT_NE(closed.px, back.px) << "the menu did not close";
    xc.close(w);
    ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");

    db_init(1);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    EXPECT_TRUE(status.bit(135, 4));
    db_free();
}
