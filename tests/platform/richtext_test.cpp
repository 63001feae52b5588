// The rich-text document model (on the fake), its find, its undo and its writers.

#include "platform/richtext.h"

#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/png.h"

namespace {

// Fills the picture with consecutive values from base, so that a lost or moved pixel shows. A 3 by
// 1 picture holds 0x102030, 0x102031 and 0x102032.
RtPicture picture(int w, int h, uint32_t base = 0x102030) {
    RtPicture p;
    p.w = w, p.h = h;
    for (int i = 0; i < w * h; i++) p.px.push_back(base + uint32_t(i));
    return p;
}

// Builds the expected hex data apart from the writer: two lowercase digits a byte, with CR LF
// after 128 digits, that is 64 bytes. col goes back to 0 on a full line, so data that ends exactly
// there gets no second line end.
std::string hex_lines(const std::vector<uint8_t> &bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    size_t col = 0;
    for (uint8_t b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
        if ((col += 2) == 128) out += "\r\n", col = 0;
    }
    if (col) out += "\r\n";
    return out;
}

TEST(RichTextModel, IndexesCountPicturesAndParagraphEndsAsOneCharacter) {
    FakeRichText c;
    // CR LF, a lone CR and a lone LF each become one paragraph end, so c is at 3, e at 6 and g at
    // 9. The picture then takes 11 and i follows at 12.
    c.replace_sel("ab\r\ncd\ref\ngh");
    ASSERT_TRUE(c.insert_picture(picture(2, 2)));
    c.replace_sel("ij");
    struct Case {
        long start, end;
        const char *text;
    } cases[] = {
        {0, -1, "ab\ncd\nef\ngh ij"},
        {2, 3, "\n"},
        {11, 12, " "},  // the picture
        {10, 13, "h i"},
        {12, 14, "ij"},
    };
    EXPECT_EQ(c.length(), 14);
    for (const Case &k : cases) EXPECT_EQ(c.text_range(k.start, k.end), k.text) << k.start;
    RtItems all = c.range(0, -1);
    ASSERT_EQ(all.pictures.size(), 1u);
    EXPECT_EQ(all.pictures[0].first, 11);
    EXPECT_TRUE(all.is_picture(11));
    EXPECT_FALSE(all.is_picture(10));
    long s, e;
    c.get_sel(&s, &e);
    EXPECT_EQ(s, 14);
    EXPECT_EQ(e, 14);
}

TEST(RichTextModel, PictureReplacesTheSelectionAndAFailedOneLeavesTheText) {
    FakeRichText c;
    c.replace_sel("abcdef");
    c.set_sel(1, 4);
    ASSERT_TRUE(c.insert_picture(picture(3, 1)));
    EXPECT_EQ(c.text, "a ef");
    ASSERT_EQ(c.pictures.size(), 1u);
    EXPECT_EQ(c.pictures[0].first, 1);
    EXPECT_EQ(c.pictures[0].second->px[2], 0x102032u);

    // Selects the "a", so an insert that deleted the selection before it failed would show in the
    // text.
    c.set_sel(0, 1);
    c.fail_pictures = true;
    EXPECT_FALSE(c.insert_picture(picture(3, 1)));
    EXPECT_EQ(c.text, "a ef");
    c.fail_pictures = false;
    RtPicture bad = picture(3, 1);
    // Two pixels are left for a 3 by 1 picture; the mismatch has to be refused even with
    // fail_pictures off.
    bad.px.pop_back();
    EXPECT_FALSE(c.insert_picture(bad));
    EXPECT_EQ(c.text, "a ef");
}

TEST(RichTextModel, FindWholeWordsNextToAPictureBothWays) {
    FakeRichText c;
    c.replace_sel("cat");
    c.insert_picture(picture(1, 1));
    c.replace_sel("cat Cats \xC9t\xE9");  // "cat" + picture + "cat Cats Été"
    // The words start at 0, 4, 8 and 13, with the picture at 3. Without FR_DOWN the search runs
    // back: from 7 it finds the word at 4, but from 4 it passes that one over and finds 0. "t c"
    // would match at 2 if the picture's space counted as text.
    struct Case {
        const char *what;
        long from;
        unsigned flags;
        long found;
    } cases[] = {
        {"cat", 1, FR_DOWN | FR_WHOLEWORD, 4},   // after the picture: a word of its own
        {"cat", 7, FR_WHOLEWORD, 4},             // back from past it
        {"cat", 4, FR_WHOLEWORD, 0},             // back: the one before the picture
        {"cats", 0, FR_DOWN | FR_WHOLEWORD, 8},  // the device's folding
        {"cats", 0, FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE, -1},
        {"cat", 5, FR_DOWN | FR_WHOLEWORD, -1},  // "Cats" is no whole "cat"
        {"cat", 5, FR_DOWN, 8},
        {"\xE9t\xE9", 0, FR_DOWN | FR_WHOLEWORD, 13},  // accented letters fold too
        {"t c", 0, FR_DOWN | FR_MATCHCASE, -1},  // a picture matches no character, not a space
        {"", 0, FR_DOWN, -1},
    };
    for (const Case &k : cases) EXPECT_EQ(c.find(k.what, k.from, k.flags), k.found) << k.what;
}

TEST(RichTextModel, UndoTakesBackInsertsAndDeletesWithPictures) {
    FakeRichText c;
    c.replace_sel("abc");
    c.insert_picture(picture(2, 1));
    // Covers b, c and the picture at 3, so one undo has to bring back text and picture together.
    c.set_sel(1, 4);
    c.clear();
    EXPECT_EQ(c.text, "a");
    EXPECT_TRUE(c.pictures.empty());
    c.undo();
    EXPECT_EQ(c.text, "abc ");
    ASSERT_EQ(c.pictures.size(), 1u);
    EXPECT_EQ(c.pictures[0].first, 3);
    c.undo();  // the picture
    EXPECT_EQ(c.text, "abc");
    EXPECT_TRUE(c.pictures.empty());
    c.undo();
    EXPECT_EQ(c.text, "");
    EXPECT_FALSE(c.can_undo());

    // 100 steps are kept.
    for (int i = 0; i < 120; i++) c.replace_sel("x");
    int steps = 0;
    while (c.can_undo()) c.undo(), steps++;
    // 120 inserts were made and 100 can be taken back, so the oldest 20 letters stay.
    EXPECT_EQ(steps, 100);
    EXPECT_EQ(c.text, std::string(20, 'x'));
}

TEST(RichTextWriters, GoldenRtfAndTheTextFormats) {
    FakeRichText c;
    // The CR LF counts as one character at index 11, so "end" starts at 12, where the last range
    // below begins.
    c.replace_sel("\xAB a\tb \xBB{x}\\\r\nend");
    RtPicture pic = picture(2, 2, 0xFF0000);
    c.insert_picture(pic);
    c.replace_sel("\x01.");
    std::vector<uint8_t> png;
    ASSERT_TRUE(png_encode_rgb(2, 2, pic.px.data(), png));
    const std::string head =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 DejaVu Sans;}}"
        "\\deftab720\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    const std::string body = "\\'ab a\\tab b \\'bb\\{x\\}\\\\\\par\r\nend";
    // The goal sizes are 15 twips a pixel, so 2 pixels give 30. The byte \x01 is left out of both
    // RTF forms but kept in the text forms. The picture becomes a space in RT_TEXTIZED and nothing
    // in RT_PLAIN.
    EXPECT_EQ(c.write(0, -1, RT_RTF),
              head + body + "{\\pict\\pngblip\\picw2\\pich2\\picwgoal30\\pichgoal30\r\n" +
                  hex_lines(png) + "}.}");
    EXPECT_EQ(c.write(0, -1, RT_RTF_NO_PICS), head + body + ".}");
    EXPECT_EQ(c.write(0, -1, RT_PLAIN), "\xAB a\tb \xBB{x}\\\r\nend\x01.");
    EXPECT_EQ(c.write(0, -1, RT_TEXTIZED), "\xAB a\tb \xBB{x}\\\r\nend \x01.");
    // A range from inside.
    EXPECT_EQ(c.write(12, -1, RT_TEXTIZED), "end \x01.");
}

TEST(RichTextWriters, LongPictureDataBreaksIntoLinesOf128) {
    RtItems r;
    r.text = " ";
    RtPicture pic = picture(40, 30);
    r.pictures.push_back({0, std::make_shared<RtPicture>(pic)});
    std::string rtf = rt_write(r, RT_RTF);
    size_t start = rtf.find("\\pichgoal450\r\n");
    ASSERT_NE(start, std::string::npos);
    start += 14;
    size_t line_end = rtf.find("\r\n", start);
    EXPECT_EQ(line_end - start, 128u);
    std::vector<uint8_t> png;
    png_encode_rgb(40, 30, pic.px.data(), png);
    // The last two characters are the braces that close the picture and the document.
    EXPECT_EQ(rtf.substr(start, rtf.size() - start - 2), hex_lines(png));
}

TEST(Png, InMemoryPictureDecodesToItsPixels) {
    RtPicture pic = picture(3, 2, 0xA0B0C0);
    std::vector<uint8_t> png;
    ASSERT_TRUE(png_encode_rgb(3, 2, pic.px.data(), png));
    // IHDR: width, height, 8-bit RGB.
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png[19], 3);
    EXPECT_EQ(png[23], 2);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 2);
    // IDAT inflates to filter bytes and RGB rows.
    uint32_t len = uint32_t(png[33]) << 24 | png[34] << 16 | png[35] << 8 | png[36];
    std::vector<uint8_t> raw(2 * (1 + 9));
    uLongf rawlen = raw.size();
    // Offset 41 is the chunk at 33 plus 4 length bytes and 4 type bytes. This counts on the data
    // chunk following the header at once and holding the whole image.
    ASSERT_EQ(uncompress(raw.data(), &rawlen, &png[41], len), Z_OK);
    ASSERT_EQ(rawlen, raw.size());
    EXPECT_EQ(raw[0], 0);
    EXPECT_EQ(raw[1], 0xA0);
    EXPECT_EQ(raw[3], 0xC0);
    // Second row, third pixel, blue: a row is 1 filter byte and 9 colour bytes, and the sixth
    // pixel is 0xA0B0C5.
    EXPECT_EQ(raw[10 + 1 + 2 * 3 + 2], 0xC5);
    EXPECT_FALSE(png_encode_rgb(0, 2, pic.px.data(), png));
}

}  // namespace
