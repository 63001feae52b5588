/*
 * Checks the conversion between code page 1252 and UTF-8 in both directions, and the byte folding
 * that makes capitals small.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int i = 1; i < 256; i++) all += char(i);
    // Starts at true, so the conversion itself has to clear it.
    bool lossy = true;
    EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(all), &lossy), all);
    EXPECT_FALSE(lossy);
}

TEST(Cp1252, KnownCharacters) {
    EXPECT_EQ(cp1252_to_utf8("\x80"), "\u20AC");
    EXPECT_EQ(cp1252_to_utf8("caf\xE9"), "caf\u00E9");
    EXPECT_EQ(utf8_to_cp1252("\u2019"), "\x92");
    bool lossy = false;
    EXPECT_EQ(utf8_to_cp1252("\u4E2D", &lossy), "?");
    EXPECT_TRUE(lossy);
    // A byte that is not UTF-8 is taken as the code page's own.
    EXPECT_EQ(utf8_to_cp1252("\xE9t\xE9"), "\xE9t\xE9");
}

TEST(DeviceFolding, FoldsAsciiAndLatinCapitalsOnly) {
    // Folding stops after 0xDC: 0xDD and 0xDE stay as they are, as do @ and [ beside the ASCII
    // letters.
    struct Case {
        uint8_t in, out;
    } cases[] = {{'A', 'a'}, {'Z', 'z'}, {'a', 'a'}, {0xC0, 0xE0}, {0xC9, 0xE9},
                 {0xDC, 0xFC}, {0xDD, 0xDD}, {0xDE, 0xDE}, {'@', '@'}, {'[', '['}};
    for (const Case &c : cases) EXPECT_EQ(text_fold_byte(c.in), c.out) << int(c.in);
}
