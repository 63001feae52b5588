/*
 * Checks the tables that turn a character into USB key presses, one table per keyboard layout,
 * indexed by the character's byte value. Rows with known keys come first, then sweeps over whole
 * tables, and last the choice of the current layout and a send while no link is present. The
 * chosen layout is shared state that stays set between calls, so the last test goes back to layout
 * 0 when it is done with the others.
 */
#include "access/hid.h"

#include <gtest/gtest.h>

#include "runtime/prompts.h"
#include "tests/support.h"

namespace {

// The order is the index into hid_layouts and into the names checked at the end, so FR is the 4
// given to hid_set_layout below.
enum { US, UK, DE, CH, FR, CA, NL };

TEST(UsbLayouts, TheRowsTheDeviceFixes) {
    struct Case {
        int layout;
        uint8_t c;
        HidKey key;
    };
    const Case cases[] = {
        {UK, 0x80, {33, 0x40, 0, 0}},  // €
        {UK, 0xE9, {8, 0x40, 0, 0}},   // é
        {DE, 0xE9, {8, 0, 46, 0}},     // é: dead key 46, then e
        {DE, 0xEA, {8, 0, 53, 0}},     // ê: dead key 53, then e
        {FR, 0xE4, {20, 0, 47, 0x02}}, // ä: dead key 47 with Shift, then a
        {NL, 0xE4, {4, 0, 47, 0}},     // ä: dead key 47, then a
        {DE, 'z', {28, 0, 0, 0}},      {DE, 'y', {29, 0, 0, 0}},
        {CH, 'z', {28, 0, 0, 0}},      {CH, 'y', {29, 0, 0, 0}},
        {FR, 'a', {20, 0, 0, 0}},      {FR, 'q', {4, 0, 0, 0}},
        {FR, 'z', {26, 0, 0, 0}},      {FR, '1', {30, 0x02, 0, 0}},
        {FR, '!', {56, 0, 0, 0}},      {US, '@', {31, 0x02, 0, 0}},
        {UK, '@', {52, 0x02, 0, 0}},   {DE, '@', {20, 0x40, 0, 0}},
        {CH, '@', {31, 0x40, 0, 0}},   {CA, '@', {31, 0x40, 0, 0}},
        {FR, '@', {39, 0x40, 0, 0}},   {NL, '@', {53, 0, 0, 0}},
        {US, 'a', {4, 0, 0, 0}},       {US, 'A', {4, 0x02, 0, 0}},
    };
    for (const Case &c : cases) {
        const HidKey &k = hid_layouts[c.layout][c.c];
        // int() makes a failure show the code as a number; a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(k.usage, c.key.usage) << c.layout << " " << int(c.c);
        EXPECT_EQ(k.mods, c.key.mods) << c.layout << " " << int(c.c);
        EXPECT_EQ(k.dead_usage, c.key.dead_usage) << c.layout << " " << int(c.c);
        EXPECT_EQ(k.dead_mods, c.key.dead_mods) << c.layout << " " << int(c.c);
    }
}

TEST(UsbLayouts, EveryTableTypesTheControlKeysAndAllOfAscii) {
    for (int l = 0; l < NUM_KBD_LAYOUTS; l++) {
        const HidKey *t = hid_layouts[l];
        EXPECT_EQ(t[8].usage, 42);
        EXPECT_EQ(t[9].usage, 43);
        EXPECT_EQ(t[13].usage, 40);
        EXPECT_EQ(t[27].usage, 41);
        EXPECT_EQ(t[' '].usage, 44);
        EXPECT_EQ(t[' '].mods, 0);
        for (int c = 0x21; c < 0x7F; c++) EXPECT_NE(t[c].usage, 0) << l << " " << c;
        // Nothing else below the blank, nor DEL.
        for (int c = 0; c < 32; c++)
            if (c != 8 && c != 9 && c != 13 && c != 27) EXPECT_EQ(t[c].usage, 0) << l << " " << c;
        EXPECT_EQ(t[127].usage, 0);
        // Modifiers are only Shift and AltGr, and a dead key is a key of its own.
        for (int c = 0; c < 256; c++) {
            // 0x42 is Shift (0x02) plus AltGr (0x40). The mask clears both, so a left Ctrl bit,
            // 0x01, would remain and fail the check.
            EXPECT_EQ(t[c].mods & ~0x42, 0) << l << " " << c;
            EXPECT_EQ(t[c].dead_mods & ~0x42, 0) << l << " " << c;
            if (t[c].dead_usage) EXPECT_NE(t[c].usage, 0);
        }
    }
}

TEST(UsbLayouts, UsTypesOnlyAsciiAndUkItsThirteenCharacters) {
    const uint8_t uk[] = {0x80, 0xA3, 0xAC, 0xE1, 0xE9, 0xED, 0xF3, 0xFA,
                          0xC1, 0xC9, 0xCD, 0xD3, 0xDA};
    for (int c = 128; c < 256; c++) {
        EXPECT_EQ(hid_layouts[US][c].usage, 0) << c;
        bool listed = false;
        // The comparison binds before |=, so listed turns true once c equals one of the thirteen
        // codes. The check below then works both ways: a listed code without a key fails, and so
        // does a key for an unlisted code.
        for (uint8_t u : uk) listed |= u == c;
        EXPECT_EQ(hid_layouts[UK][c].usage != 0, listed) << c;
    }
    // The accented vowels of the other layouts come through dead keys where the key lacks
    // them: German â has the circumflex key first.
    EXPECT_EQ(hid_layouts[DE][0xE2].dead_usage, 53);
    EXPECT_EQ(hid_layouts[DE][0xE2].usage, 4);
}

TEST(UsbLayouts, SettingALayoutAndTheLinkThatNeverIs) {
    ReportCatcher reports;
    hid_set_layout(4);
    EXPECT_EQ(hid_current_layout(), hid_layouts[FR]);
    hid_set_layout(7);
    // Index 7 is one past the last layout. It is reported, and the French table set before stays
    // current.
    EXPECT_TRUE(reports.saw("index < NUM_KBD_LAYOUTS"));
    EXPECT_EQ(hid_current_layout(), hid_layouts[FR]);
    hid_set_layout(0);
    EXPECT_EQ(hid_current_layout(), hid_layouts[US]);
    EXPECT_EQ(hid_link_present(), 0);
    const uint8_t report[2] = {0x02, 4};
    // The send answers 1 although the link has just been found absent.
    EXPECT_EQ(hid_send(report, 2), 1);
    const char *names[7] = {"US", "UK", "German", "Swiss", "French", "French Canadian", "Dutch"};
    for (int l = 0; l < NUM_KBD_LAYOUTS; l++) EXPECT_STREQ(prompt_text(hid_layout_names[l]), names[l]);
}

}  // namespace
