#include "platform/clipboard.h"

#include <string>

#include <gtest/gtest.h>

namespace {

class Clipboard : public ::testing::Test {
  protected:
    void SetUp() override { plat_set_clipboard(&fake); }
    void TearDown() override { plat_set_clipboard(nullptr); }
    FakeClipboard fake;
};

TEST_F(Clipboard, EveryByteKeepsItsRoundTrip) {
    // A NUL ends clipboard text and a lone LF becomes CR LF; every other byte comes back as
    // it went, 0x80 (the hard space) and the code page's unassigned bytes included.
    std::string all;
    for (int b = 1; b < 256; b++) {
        if (b == '\n') continue;
        all += char(b);
        if (b == '\r') all += '\n';
    }
    ASSERT_EQ(plat_clipboard_set(all.data(), all.size(), nullptr), 1);
    std::string back, error;
    ASSERT_EQ(plat_clipboard_get(&back, &error), 1);
    EXPECT_EQ(back, all);
    for (int b = 1; b < 256; b++) {
        std::string one(1, char(b));
        if (b == '\n') one = "\r\n";
        EXPECT_EQ(clipboard_text_in(clipboard_text_out(one)), one) << "byte " << b;
    }
    EXPECT_EQ(fake.text.substr(0, 3), "\x01\x02\x03");
    EXPECT_EQ(clipboard_text_out("\x80\xFC"), "\xE2\x82\xAC\xC3\xBC");
}

TEST_F(Clipboard, TextComingInIsMadeDeviceText) {
    struct Case {
        const char *utf8, *bytes;
    } cases[] = {
        {"a\nb", "a\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"\n\n", "\r\n\r\n"},
        {"a\rb", "a\rb"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC"
         "5",
         "Gr\xFC\xDF"
         "e \x80"
         "5"},
        // Characters with no Windows-1252 byte are dropped, not made '?'.
        {"x\xE2\x86\x92y\xF0\x9F\x98\x80z", "xyz"},
        // Bytes that are not UTF-8 are taken as the code page's own.
        {"a\xFF"
         "b",
         "a\xFF"
         "b"},
    };
    for (const Case &c : cases) EXPECT_EQ(clipboard_text_in(c.utf8), c.bytes) << c.utf8;
    EXPECT_EQ(clipboard_text_in(std::string("ab\0cd", 5)), "ab");
}

TEST_F(Clipboard, FailuresGiveTheirTextAndNoBackEndIsOne) {
    std::string back = "old", error;
    ASSERT_EQ(plat_clipboard_get(&back, &error), 1);
    EXPECT_EQ(back, "") << "an empty clipboard reads as no text";

    fake.fail_set = "Clipboard locked.";
    EXPECT_EQ(plat_clipboard_set("x", 1, &error), 0);
    EXPECT_EQ(error, "Clipboard locked.");
    EXPECT_TRUE(fake.sets.empty());
    fake.fail_get = "No owner.";
    EXPECT_EQ(plat_clipboard_get(&back, &error), 0);
    EXPECT_EQ(error, "No owner.");

    plat_set_clipboard(nullptr);
    error.clear();
    EXPECT_EQ(plat_clipboard_set("x", 1, &error), 0);
    EXPECT_FALSE(error.empty());
    error.clear();
    EXPECT_EQ(plat_clipboard_get(&back, &error), 0);
    EXPECT_FALSE(error.empty());
    plat_clipboard_store();  // nothing to store, and no crash
}

}  // namespace
