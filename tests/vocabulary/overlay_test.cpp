/*
 * Checks how the key and icon tables are rebuilt for a key size, how the hit key is found, and how
 * picture names are dropped. The tests write the shared global tables directly, call one overlay
 * function, then read the tables back. Within the first test, each reset starts from the tables
 * the previous one left.
 */
#include "vocabulary/overlay.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Kbd_Olay.h"
#include "tests/vocabulary/db_fixture.h"
#include "vocabulary/keytab.h"

namespace {

struct Overlay : DbFixture {
    static std::string icon_name(int i) {
        return reinterpret_cast<char *>(&icontab[i][ICONREC_NAME]);
    }
};

TEST_F(Overlay, BlankTablesPlaceOneIconPerKeyOfTheSize) {
    // The nonzero fill makes stale bytes visible: an unused cell that the reset skipped would
    // still count as a named icon below.
    memset(keytab, 0x55, sizeof keytab);
    memset(icontab, 0x55, sizeof icontab);
    status.set(9, 0, 2, 3);
    ovl_reset();
    std::vector<int> positions;
    for (int p = 0; p < N_KEYS; p++)
        if (icontab[p][ICONREC_NAME]) positions.push_back(p);
    ASSERT_EQ(positions.size(), 32u);
    for (size_t i = 0; i < positions.size(); i++) {
        int p = positions[i];
        // Each key is named by its top-left cell, two rows by two columns: i = 9 gives 0x20 + 2 =
        // 0x22.
        EXPECT_EQ(p, int((i / 8) * 0x20 + (i % 8) * 2)) << i;
        EXPECT_EQ(keytab[p][KEYREC_ICON], p);
        EXPECT_EQ(icontab[p][ICONREC_KEY], p);
        for (int b = 1; b < KEY_REC_SIZE; b++) EXPECT_EQ(keytab[p][b], 0);
    }
    EXPECT_EQ(icon_name(0x00), "ICON_A1");
    EXPECT_EQ(icon_name(0x02), "ICON_C1");
    EXPECT_EQ(icon_name(0x6E), "ICON_O7");
    EXPECT_EQ(keytab[1][KEYREC_ICON], 0);
    EXPECT_EQ(icontab[1][ICONREC_KEY], 0);

    status.set(9, 0, 2, 1);
    ovl_reset();
    EXPECT_EQ(icon_name(127), "ICON_P8");
    EXPECT_EQ(keytab[127][KEYREC_ICON], 127);
    // A size without keys leaves the tables alone.
    status.set(9, 0, 2, 0);
    ovl_reset();
    EXPECT_EQ(icon_name(127), "ICON_P8");
}

TEST_F(Overlay, HitKeyIsTheFirstKeyWithTheHitCode) {
    ovl_find_hit_key();
    EXPECT_EQ(ovl_hit_key, 255);
    keytab[40][KEYREC_SEMBLEX] = HIT_KEY_CODE;
    // Written after key 40, so 12 can win only by its lower index.
    keytab[12][KEYREC_SEMBLEX] = HIT_KEY_CODE;
    ovl_find_hit_key();
    EXPECT_EQ(ovl_hit_key, 12);
}

TEST_F(Overlay, KeyCarriedIconsLosePictureNames) {
    for (int i = 0; i < N_ICONS; i++) memcpy(&icontab[i][ICONREC_FILE], "PIC", 4);
    // Keys 10 and 11 both carry icon 5, so shared icons are covered too.
    for (int k = 0; k < N_KEYS; k++) keytab[k][KEYREC_ICON] = uint8_t(k / 2);  // icons 0..63
    olay_clear_key_icon_names(icontab);
    for (int i = 0; i < N_ICONS; i++) {
        std::string file(reinterpret_cast<char *>(&icontab[i][ICONREC_FILE]));
        EXPECT_EQ(file, i < 64 ? "" : "PIC") << i;
        for (int b = 0; b < ICON_NAME_SIZE; b++)
            if (i < 64) { EXPECT_EQ(icontab[i][ICONREC_FILE + b], 0); }
    }
}

}  // namespace
