/*
 * Checks the drawing layer by drawing on the device screen and reading pixels back: palette,
 * fonts, text layout, fills, highlights, the status line and the error report. The fixture starts
 * each test from a white screen with no dirty region pending. Its ReportCatcher collects the error
 * reports raised on the way, and tests look them up by the text of the failed expression. Glyph
 * shapes are not compared with stored pictures: expected positions come from font metrics with a
 * few pixels of tolerance. The PNG files some tests write are for looking at, and only the writing
 * is checked.
 */
#include "ui/display.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "access/scan.h"
#include "platform/clock.h"
#include "platform/png.h"
#include "platform/thread.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "tests/support.h"
#include "ui/fonts.h"
#include "ui/menu.h"
#include "ui/resources.h"
#include "tests/device_support.h"

namespace {

class Display : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_device_screen_for_test();
        clear(0, 0, SCREEN_W, SCREEN_H, 0xFFFFFF);
        Rect r;
        // Taking the region throws away whatever the set-up marked, so a test that reads it sees
        // just its own drawing.
        disp_take_dirty(&r);
    }
    void TearDown() override {
        free_screen_objects();
        disp_reset_for_test();
        clock_clear_for_test();
    }

    // Takes a width and height, unlike disp_fill_rect, which takes the last column and row. It
    // holds the screen guard while it writes, so it must not be called with another ScreenDC alive
    // on the same thread.
    static void clear(int x, int y, int w, int h, uint32_t rgb) {
        ScreenDC dc;
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++) dc.px()[j * SCREEN_W + i] = rgb;
    }

    // Bounding box of the pixels in (x, y, w, h) that differ from rgb; left > right when none.
    static Rect ink(int x, int y, int w, int h, uint32_t rgb = 0xFFFFFF) {
        // Starts inside out, with left and top at 1048576 and right and bottom at -1, so the first
        // differing pixel sets all four. Right and bottom are the last inked column and row, not
        // one past them.
        Rect b{1 << 20, 1 << 20, -1, -1};
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++)
                if (disp_pixel(i, j) != rgb) {
                    b.left = std::min(b.left, i);
                    b.top = std::min(b.top, j);
                    b.right = std::max(b.right, i);
                    b.bottom = std::max(b.bottom, j);
                }
        return b;
    }
    static std::vector<uint32_t> grab(int x, int y, int w, int h) {
        std::vector<uint32_t> v;
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++) v.push_back(disp_pixel(i, j));
        return v;
    }
    // Saves whatever is on the screen at the moment of the call, so the order relative to the
    // drawing calls matters.
    static void save_png(const std::string &name) {
        std::string path = test_output_dir() + "/" + name;
        ScreenDC dc;
        EXPECT_TRUE(png_write_rgb(path, SCREEN_W, SCREEN_H, dc.px())) << path;
    }
    ReportCatcher reports_;
};

TEST_F(Display, PaletteFollowsItsRule) {
    // Indexes 1 to 214 count down from white in steps of 0x33, blue fastest. Index 29 is 0 * 36 +
    // 4 * 6 + 5: red FF, green FF - 4 * 33 = 33 and blue 00, all in hex. The ramps of red, green,
    // blue and grey follow from 215 on, while 0 and 255 are plain black and white.
    struct Case {
        int index;
        uint32_t rgb;
    } cases[] = {
        {0, 0x000000},   {1, 0xFFFFCC},   {6, 0xFFCCFF},   {29, 0xFF3300},  {37, 0xCCFFCC},
        {202, 0x006633}, {214, 0x000033}, {215, 0xEE0000}, {224, 0x110000}, {225, 0x00EE00},
        {235, 0x0000EE}, {244, 0x000011}, {245, 0xFFFFFF}, {246, 0xDDDDDD}, {247, 0xBBBBBB},
        {250, 0x777777}, {254, 0x111111}, {255, 0xFFFFFF},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(palette_rgb(c.index), c.rgb) << c.index;
        // Swaps red and blue, because display_color puts red in the low byte: 0xFF3300 becomes
        // 0x0033FF.
        uint32_t win = (c.rgb >> 16) | (c.rgb & 0xFF00) | ((c.rgb & 0xFF) << 16);
        EXPECT_EQ(display_color(c.index), win) << c.index;
        EXPECT_EQ(device_palette[c.index][0], c.rgb >> 16) << c.index;
    }
}

TEST_F(Display, ColourPairsDefaultsAndRepair) {
    EXPECT_EQ(colour_pair_text(CP_MENU_TITLE), 245);  // white on dark green
    EXPECT_EQ(colour_pair_back(CP_MENU_TITLE), 202);
    EXPECT_EQ(colour_pair_back(CP_MARKED), 5);
    // Equal choices are repaired at start-up; the other pairs keep their values.
    status.b[33] = 0x33;
    // The two halves of a byte are the pair's two choices. 0x33 has equal halves, which would make
    // text invisible, and is replaced; 0x12 has different ones and must survive.
    status.b[35] = 0x12;
    check_colour_settings();
    EXPECT_EQ(status.b[33], 0x04);
    EXPECT_EQ(status.b[35], 0x12);
    // A choice above 10 reads as the pair's default.
    status.b[34] = 0xF2;
    // The high half of 0xF2 is 15, beyond the limit of 10, so the pair reads as it would with its
    // default byte 0x02.
    EXPECT_EQ(colour_pair_text(CP_NB_STATUS), 0);
    EXPECT_EQ(colour_pair_back(CP_NB_STATUS), 6);
    // One call with 99 resets the bytes of more than one pair, as the two checks below show.
    colour_setting_default(status, 99);
    EXPECT_EQ(status.b[34], 0x02);
    EXPECT_EQ(status.b[188], 0x05);
}

TEST_F(Display, SevenFontsHaveTheirHeights) {
    ASSERT_TRUE(fonts_loaded());
    const int h[7] = {12, 16, 18, 21, 23, 31, 42};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(font_height(i), h[i]) << i;
        EXPECT_GT(font_char_width(i, 'W'), font_char_width(i, 'i')) << i;
    }
    EXPECT_EQ(font_height(9), 21);  // any other index is font 3
    EXPECT_EQ(font_handle(-1), 3);
    // Bold fonts are wider than the regular ones of about the same size.
    EXPECT_GT(font_char_width(2, 'm') * 21, font_char_width(3, 'm') * 18);
    const int *w = FontCity::WidthTable(5);
    ASSERT_NE(w, nullptr);
    // Byte 128 is the hard space and must advance exactly as far as a normal space.
    EXPECT_EQ(w[128], w[' ']);
    EXPECT_EQ(w['A'], font_char_width(5, 'A'));
    // Font 4 has no table here: the caller gets null as well as a report, so the result has to be
    // checked before use.
    EXPECT_EQ(FontCity::WidthTable(4), nullptr);
    EXPECT_TRUE(reports_.saw("\"Font City\" && FALSE"));
    EXPECT_EQ(text_width("AB", 4), font_char_width(4, 'A') + font_char_width(4, 'B'));
}

TEST_F(Display, HorizontalAndVerticalAlignment) {
    const Rect box{100, 50, 400, 110};
    struct Case {
        uint32_t flags;
        int expect_x;  // where the ink should be: 0 left, 1 centre, 2 right
        int expect_y;  // 0 top, 1 centre, 2 bottom
    } cases[] = {
        {DT_SINGLELINE, 0, 0},
        {DT_SINGLELINE | DT_CENTER, 1, 0},
        {DT_SINGLELINE | DT_RIGHT, 2, 0},
        {DT_SINGLELINE | DT_VCENTER | DT_CENTER, 1, 1},
        {DT_SINGLELINE | DT_BOTTOM, 0, 2},
    };
    // H reaches up and y hangs below the baseline, so the ink fills enough of the line to show
    // where the line sits.
    int w = text_width("Hxy", 4), fh = font_height(4);
    for (const Case &c : cases) {
        // Ink left from the case before would widen the bounding box.
        clear(0, 0, 690, 262, 0xFFFFFF);
        disp_text(245, 0, 4, "Hxy", box, c.flags | DT_TRANSPARENT);
        Rect b = ink(0, 0, 690, 262);
        ASSERT_LE(b.left, b.right) << c.flags;
        // The box is 300 wide and 60 high. A text 40 wide would start at 100 + 260 / 2 = 230 when
        // centred and at 360 when set to the right.
        int x0 = c.expect_x == 0 ? 100 : c.expect_x == 1 ? 100 + (300 - w) / 2 : 400 - w;
        EXPECT_NEAR(b.left, x0, 3) << c.flags;
        EXPECT_LE(b.right, x0 + w) << c.flags;
        int y0 = c.expect_y == 0 ? 50 : c.expect_y == 1 ? 50 + (60 - fh) / 2 : 110 - fh;
        EXPECT_GE(b.top, y0) << c.flags;
        EXPECT_LE(b.bottom, y0 + fh) << c.flags;
        // The ink must begin in the top third of the line; the two bounds above alone would also
        // accept text that sits too low.
        EXPECT_LE(b.top, y0 + fh / 3) << c.flags;
    }
}

TEST_F(Display, WordBreakCalcRectAndMultiLineCentring) {
    int fh = font_height(4);
    int word = text_width("alpha", 4);
    // Eight pixels more than the longest word: "alpha" fits but "alpha beta" does not, so each
    // word gets its own line.
    Rect r{60, 30, 60 + word + 8, 200};
    std::vector<uint32_t> before = grab(0, 0, 690, 262);
    {
        ScreenDC dc;
        int h = disp_draw_text(dc, 4, "alpha beta gamma", -1, &r,
                               DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX, 0, 245, false);
        EXPECT_EQ(h, 3 * fh);
    }
    EXPECT_EQ(r.bottom, 30 + 3 * fh);
    // Measuring rewrites the right edge too, pulling it in from the given width to that of the
    // widest line.
    EXPECT_EQ(r.right, 60 + std::max({word, text_width("beta", 4), text_width("gamma", 4)}));
    EXPECT_EQ(grab(0, 0, 690, 262), before) << "calc rect draws nothing";

    // One line per word, each starting at the left edge.
    disp_text(245, 0, 4, "alpha beta gamma", Rect{60, 30, 60 + word + 8, 200},
              DT_WORDBREAK | DT_TRANSPARENT);
    for (int line = 0; line < 3; line++) {
        Rect b = ink(40, 30 + line * fh, 200, fh);
        EXPECT_LE(b.left, b.right) << line;
        EXPECT_NEAR(b.left, 60, 3) << line;
    }
    // With no ink the left edge keeps its huge start value, so anything above 1000 means an empty
    // area.
    EXPECT_GT(ink(40, 30 + 3 * fh, 200, 60).left, 1000) << "nothing below the third line";

    // Vertical centring of several lines (done by disp_text itself).
    clear(0, 0, 690, 262, 0xFFFFFF);
    disp_text(245, 0, 4, "one\ntwo", Rect{300, 40, 500, 240}, DT_VCENTER | DT_TRANSPARENT);
    Rect b = ink(290, 30, 220, 220);
    // Both lines are centred as one block. With a line height of 23 the block is 46 high and
    // starts at 40 + 154 / 2 = 117.
    int top = 40 + (200 - 2 * fh) / 2;
    EXPECT_GE(b.top, top);
    EXPECT_LE(b.bottom, top + 2 * fh);
    // Ink taller than one line proves that the second line was not drawn over the first.
    EXPECT_GT(b.bottom - b.top, fh);
}

TEST_F(Display, PrefixUnderlineAndHardSpace) {
    // Without the keep-prefix flag '&' shows as itself.
    EXPECT_GT(text_width("&File", 4), text_width("File", 4));
    disp_text(245, 0, 4, "&File", Rect{100, 100, 300, 130}, DT_SINGLELINE | DT_TRANSPARENT);
    Rect plain = ink(90, 90, 250, 50);
    EXPECT_NEAR(plain.right - plain.left, text_width("&File", 4), 4);

    clear(0, 0, 690, 262, 0xFFFFFF);
    disp_text(245, 0, 4, "&File", Rect{100, 100, 300, 130},
              DT_SINGLELINE | DT_TRANSPARENT | DT_PREFIX);
    Rect pre = ink(90, 90, 250, 50);
    EXPECT_NEAR(pre.right - pre.left, text_width("File", 4), 4);
    // The underline: a solid run under the F, below the baseline.
    const DeviceFont &f = fonts_get(4);
    // The underline row lies one pixel under the ascent, plus one more for each full 24 pixels of
    // font height.
    int uy = 100 + f.ascent + 1 + f.height / 24;
    int run = 0;
    // Each comparison adds 1 for a black pixel, so the sum equals the width of the F only if the
    // run has no gap.
    for (int x = 100; x < 100 + font_char_width(4, 'F'); x++) run += disp_pixel(x, uy) == 0;
    EXPECT_EQ(run, font_char_width(4, 'F'));
    EXPECT_NE(disp_pixel(100 + font_char_width(4, 'F') + 2, uy), 0u) << "only the F";

    // Byte 0x80 draws as a space.
    clear(0, 0, 690, 262, 0xFFFFFF);
    // The hex escape ends at z, which is not a hex digit, so the string is three bytes long.
    disp_text(245, 0, 4, "a\x80z", Rect{100, 100, 300, 130}, DT_SINGLELINE);
    std::vector<uint32_t> hard = grab(90, 90, 250, 50);
    clear(0, 0, 690, 262, 0xFFFFFF);
    disp_text(245, 0, 4, "a z", Rect{100, 100, 300, 130}, DT_SINGLELINE);
    EXPECT_EQ(grab(90, 90, 250, 50), hard);
}

TEST_F(Display, ClippingBackgroundAndUnknownFlags) {
    const char *text = "A rather long line of text";
    Rect box{100, 100, 160, 130};
    clear(0, 0, 690, 262, 0xFFFFFF);
    disp_text(245, 0, 4, text, box, DT_SINGLELINE | DT_TRANSPARENT, 4);
    Rect b = ink(0, 0, 690, 262);
    EXPECT_GE(b.left, 100);
    // The right edge of the rectangle is exclusive: column 159 may carry ink, column 160 may not.
    EXPECT_LT(b.right, 160);

    clear(0, 0, 690, 262, 0xFFFFFF);
    disp_text(245, 0, 4, text, box, DT_SINGLELINE | DT_TRANSPARENT | DT_NOCLIP, 4);
    EXPECT_GT(ink(0, 0, 690, 262).right, 200);

    // Opaque: the line's box takes the background, the rest of the rectangle does not.
    clear(0, 0, 690, 262, 0xFFFFFF);
    // With flags 0 the text is opaque. Pixel (101, 101) lies in the line's box, while (300, 150)
    // is right of the text and below the line, though still inside the rectangle.
    disp_text(29, 0, 4, "ab", Rect{100, 100, 400, 200}, 0);
    EXPECT_EQ(disp_pixel(101, 101), palette_rgb(29));
    EXPECT_EQ(disp_pixel(300, 150), 0xFFFFFFu);

    // 0x40 is outside the set of known flags, which is reported instead of being silently ignored.
    disp_text(245, 0, 4, "x", Rect{100, 100, 200, 130}, 0x40);
    EXPECT_TRUE(reports_.saw("(flags & ~DT_KNOWN) == 0"));
}

TEST_F(Display, FitTextFontAndEllipsis) {
    const char *text = "A text that needs a smaller font";
    int font = 6;
    // The width is measured with font 4 plus 2 pixels, so the search from font 6 must step past 5
    // and stop at 4.
    Rect r{0, 0, text_width(text, 4) + 2, 30};
    EXPECT_EQ(fit_text_font(&font, text, r, 0, DT_SINGLELINE), 1);
    EXPECT_EQ(font, 4);
    font = 6;
    // Nothing down to the lowest allowed font fits into 40 pixels: the result is 0 and font is
    // left at that limit, 3.
    EXPECT_EQ(fit_text_font(&font, text, Rect{0, 0, 40, 30}, 3, DT_SINGLELINE), 0);
    EXPECT_EQ(font, 3);
    // Font 2 is never shrunk by disp_text: the text stays as wide as font 2 draws it.
    disp_text(245, 0, 2, "Wide wide wide", Rect{100, 100, 140, 130},
              DT_SINGLELINE | DT_TRANSPARENT | DT_NOCLIP, 0);
    Rect b = ink(0, 0, 690, 262);
    EXPECT_NEAR(b.right - b.left, text_width("Wide wide wide", 2), 4);

    char fits[32] = "Short";
    text_fit_ellipsis(4, fits, 200);
    EXPECT_STREQ(fits, "Short");
    char longer[64] = "Something far too long for the box";
    text_fit_ellipsis(4, longer, 100);
    size_t n = strlen(longer);
    ASSERT_GT(n, 1u);
    // The shortened text ends in the single-byte ellipsis, code 133, and its width still counts
    // against the limit.
    EXPECT_EQ(uint8_t(longer[n - 1]), 133);
    EXPECT_LT(text_width(longer, 4), 100);
    char tiny[16] = "Wonderful";
    // Five pixels do not even hold the ellipsis, so the string ends up empty instead of
    // overflowing.
    text_fit_ellipsis(4, tiny, 5);
    EXPECT_STREQ(tiny, "");

    // The own-ellipsis flag shortens what is drawn to the rectangle.
    clear(0, 0, 690, 262, 0xFFFFFF);
    disp_text(245, 0, 4, "Something far too long for the box", Rect{100, 100, 200, 130},
              DT_SINGLELINE | DT_TRANSPARENT | DT_NOCLIP | DT_OWN_ELLIPSIS, 4);
    EXPECT_LT(ink(0, 0, 690, 262).right, 200);
}

TEST_F(Display, LongTextIsCutAndChecked) {
    // 1500 characters are more than the text buffer takes. The call must report that and still
    // return.
    std::string big(1500, 'x');
    disp_text(245, 0, 4, big.c_str(), Rect{50, 22, 689, 261}, DT_WORDBREAK, 0);
    EXPECT_TRUE(reports_.saw("strlen(text_string) < BUF1K"));
}

TEST_F(Display, NestedGuardOnOneThreadIsReported) {
    {
        ScreenDC outer;
        ScreenDC inner;
        EXPECT_TRUE(reports_.saw("idThread != s_idThread"));
    }
    // The report of the nested guard is dropped first, or the check below would find it again.
    reports_.clear();
    ScreenDC again;  // the guard is free after both ended
    EXPECT_FALSE(reports_.saw("idThread != s_idThread"));
}

TEST_F(Display, GuardsOnTwoThreadsDoNotReport) {
    // A guard on another thread has to make this one wait, not count as nesting. The join comes
    // before the reports are read, so both loops have finished by then.
    std::thread t([] {
        for (int i = 0; i < 200; i++) disp_fill_rect(0, 0, 10, 10, 29);
    });
    for (int i = 0; i < 200; i++) disp_fill_rect(20, 0, 30, 10, 37);
    t.join();
    EXPECT_TRUE(reports_.reports().empty());
}

TEST_F(Display, FillBevelAndDirtyRegion) {
    // Corners are inclusive here, but the dirty rectangle is exclusive at the right and bottom: a
    // fill up to (19, 29) gives 20 and 30.
    disp_fill_rect(10, 20, 19, 29, 29);
    Rect d;
    ASSERT_TRUE(disp_take_dirty(&d));
    EXPECT_EQ(d.left, 10);
    EXPECT_EQ(d.top, 20);
    EXPECT_EQ(d.right, 20);
    EXPECT_EQ(d.bottom, 30);
    // Taking the region empties it, so a second take finds nothing.
    EXPECT_FALSE(disp_take_dirty(&d));
    EXPECT_EQ(disp_pixel(19, 29), palette_rgb(29));
    EXPECT_EQ(disp_pixel(20, 29), 0xFFFFFFu);

    // Beyond the drawing limits: reported, still filled.
    disp_fill_rect(680, 250, 700, 265, 37);
    // The drawing limits are narrower than the screen, so the pixels past them exist and can still
    // be read back.
    EXPECT_TRUE(reports_.saw("x2 < SCREEN_RIGHT"));
    EXPECT_TRUE(reports_.saw("y2 < SCREEN_BOTTOM"));
    EXPECT_EQ(disp_pixel(700, 265), palette_rgb(37));

    // Takes a size, so the box covers columns 100 to 139 and rows 100 to 129. The edge is drawn in
    // nested lines, and the pixels below sample them from the outside in.
    draw_bevel_box(100, 100, 40, 30);
    EXPECT_EQ(disp_pixel(100, 100), palette_rgb(252));
    EXPECT_EQ(disp_pixel(101, 101), palette_rgb(246));
    EXPECT_EQ(disp_pixel(103, 110), palette_rgb(250));
    EXPECT_EQ(disp_pixel(139, 129), palette_rgb(250));
    EXPECT_EQ(disp_pixel(136, 126), palette_rgb(247));
    EXPECT_EQ(disp_pixel(120, 115), 0xFFFFFFu) << "the inside is left alone";
    // A width of 7 is below the smallest box the edge lines need, 8 by 8.
    draw_bevel_box(10, 10, 7, 20);
    EXPECT_TRUE(reports_.saw("width >= 8 && height >= 8"));
}

TEST_F(Display, SaveUnderRestoresExactly) {
    disp_text(245, 0, 4, "Behind", Rect{100, 100, 300, 140}, DT_SINGLELINE);
    disp_fill_rect(150, 120, 170, 150, 204);
    std::vector<uint32_t> before = grab(90, 90, 230, 80);
    SaveUnder s;
    s.Save(90, 90, 230, 80);
    // Paints over more than the saved area, so each pixel compared below must have come from the
    // saved copy.
    disp_fill_rect(80, 80, 400, 200, 29);
    s.Restore(90, 90);
    EXPECT_EQ(grab(90, 90, 230, 80), before);
    // Restoring again still works: the object keeps its pixels.
    disp_fill_rect(80, 80, 400, 200, 37);
    {
        ScreenDC dc;
        // The guard is already held here, so it is handed over; opening a second one on this
        // thread would be reported as nesting.
        s.Restore(90, 90, &dc, 0);
    }
    EXPECT_EQ(grab(90, 90, 230, 80), before);
}

TEST_F(Display, MoveRegionAndTransparentCopy) {
    disp_fill_rect(10, 10, 19, 19, 29);
    // The target, 15 to 24, overlaps the source, 10 to 19. The source is not erased, so (14, 14)
    // keeps its colour, and (24, 24) is the last pixel copied.
    disp_move_region(10, 10, 10, 10, 5, 5);
    EXPECT_EQ(disp_pixel(14, 14), palette_rgb(29));
    EXPECT_EQ(disp_pixel(24, 24), palette_rgb(29));
    EXPECT_EQ(disp_pixel(25, 25), 0xFFFFFFu);

    RgbImage img;
    img.w = 4;
    img.h = 1;
    img.px = {0xFF0000, 0xFFFFFF, 0x00FF00, 0xFFFFFF};
    disp_fill_rect(100, 100, 110, 101, 204);
    {
        ScreenDC dc;
        // White is the key colour: where the image is white, the fill of colour 204 stays visible.
        transparent_blt(dc, 100, 100, 4, 1, img, 0, 0, 4, 1, 0xFFFFFF);
        // Stretched to twice the size, each source pixel covers two.
        transparent_blt(dc, 100, 101, 8, 1, img, 0, 0, 4, 1, 0xFFFFFF);
    }
    EXPECT_EQ(disp_pixel(100, 100), 0xFF0000u);
    EXPECT_EQ(disp_pixel(101, 100), palette_rgb(204));
    EXPECT_EQ(disp_pixel(102, 100), 0x00FF00u);
    // At double width column x reads source pixel (x - 100) / 2: 101 reads 0, which is red, 102
    // reads 1, which is transparent, and 105 reads 2, which is green.
    EXPECT_EQ(disp_pixel(101, 101), 0xFF0000u);
    EXPECT_EQ(disp_pixel(102, 101), palette_rgb(204));
    EXPECT_EQ(disp_pixel(105, 101), 0x00FF00u);
}

TEST_F(Display, CellSelectionDarkensEveryOtherPixel) {
    status.set_bit(30, 7, true);
    disp_fill_rect(50, 22, 689, 261, 247);
    draw_cell_selection(0, 0, 11, 0);  // box (52, 52) 63 x 63
    // Darkening is a bitwise AND of the two colours: 0xBBBBBB & 0x777777 = 0x333333.
    uint32_t grey = palette_rgb(247), dark = palette_rgb(247) & palette_rgb(250);
    EXPECT_EQ(disp_pixel(52, 52), dark);
    EXPECT_EQ(disp_pixel(53, 52), grey);
    EXPECT_EQ(disp_pixel(53, 53), dark);
    EXPECT_EQ(disp_pixel(51, 52), grey) << "outside the box";
    // The last argument 1 takes the marking away again, so the darkened pixels return to plain
    // grey.
    draw_cell_selection(0, 0, 11, 1);
    EXPECT_EQ(disp_pixel(52, 52), grey);
    // Style 12 cells sit 28 pixels lower without the status bar.
    status.set_bit(30, 7, false);
    draw_cell_selection(1, 0, 12, 0);  // y = 80 - 4 + 28
    EXPECT_EQ(disp_pixel(52, 104), dark);
    // Row 102 falls on the same step of the pattern as row 104, so grey here means the box has not
    // started yet.
    EXPECT_EQ(disp_pixel(52, 102), grey);
}

TEST_F(Display, KeyHighlightFrameAndItsNarrowEdge) {
    disp_fill_rect(50, 22, 689, 261, 247);
    key_hl = KeyHighlight{54, 48, 0, 0, 0};
    key_highlight_on();
    EXPECT_EQ(key_hl.on, 1);
    EXPECT_EQ(disp_pixel(54, 60), palette_rgb(252));
    // The button is 88 wide, so its last column is at offset 87. Turning the highlight off swaps
    // the colours of the left and right edges, as the checks further down show.
    EXPECT_EQ(disp_pixel(54 + 87, 60), palette_rgb(245));
    // The draw must leave the LED save count balanced.
    EXPECT_EQ(led_state_saved, 0);
    key_highlight_off();
    EXPECT_EQ(key_hl.on, 0);
    EXPECT_EQ(disp_pixel(54 + 87, 60), palette_rgb(252));
    EXPECT_EQ(disp_pixel(54, 60), palette_rgb(245));

    // A wide button whose right edge reaches x 690 is one pixel narrower.
    key_hl = KeyHighlight{423, 48, 7, 3, 0};  // 423 + 267 = 690
    key_highlight_on();
    // The last column is 688 here instead of 689, which keeps the edge inside the drawing area.
    EXPECT_EQ(disp_pixel(423 + 265, 60), palette_rgb(245));
    EXPECT_NE(disp_pixel(423 + 266, 60), palette_rgb(245));
    key_highlight_off();
    EXPECT_TRUE(reports_.reports().empty());
}

TEST_F(Display, LedStateRestoreAtZeroIsReported) {
    led_state_save();
    led_state_save();
    led_state_restore();
    led_state_restore();
    EXPECT_FALSE(reports_.saw("led_state_saved > 0"));
    // One restore more than there were saves: it is reported, and the count stays at 0 instead of
    // going negative.
    led_state_restore();
    EXPECT_TRUE(reports_.saw("led_state_saved > 0"));
    EXPECT_EQ(led_state_saved, 0);
}

// Builds the time from local calendar fields, so the expected strings hold in any time zone. The
// -1 lets mktime decide whether daylight saving applies.
time_t local_time(int y, int mo, int d, int h, int mi) {
    struct tm t = {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_isdst = -1;
    return mktime(&t);
}

TEST_F(Display, FormatDateTime) {
    struct Case {
        int y, mo, d, h, mi;
        uint8_t byte136;  // bit 0 12 hour, bit 1 month first
        int mode;
        const char *want;
    } cases[] = {
        {2024, 3, 7, 0, 5, 0x01, 2, "12:05A"},          {2024, 3, 7, 13, 45, 0x01, 2, "1:45P"},
        {2024, 3, 7, 12, 0, 0x01, 2, "12:00P"},         {2024, 3, 7, 0, 5, 0x00, 2, "0:05"},
        {2024, 3, 7, 9, 5, 0x02, 3, "3/7/24"},          {1999, 12, 31, 23, 59, 0x00, 3, "31/12/99"},
        {2005, 1, 2, 23, 59, 0x03, 1, "1/2/05 11:59P"},
    };
    // Mode 1 gives date and time, 2 the time and 3 the date. Hour, day and month are not padded
    // but minutes are, and midnight shows as 12 on the 12-hour clock and as 0 on the other.
    for (const Case &c : cases) {
        clock_set_for_test(local_time(c.y, c.mo, c.d, c.h, c.mi));
        status.b[136] = c.byte136;
        char buf[64];
        int n = format_date_time(buf, c.mode);
        EXPECT_STREQ(buf, c.want);
        EXPECT_EQ(n, int(strlen(c.want)));
    }
}

TEST_F(Display, VolumeStaysWithinItsRange) {
    // Both ends of the range are tried: a step up at 20 and a step down at 0 must change nothing.
    status.b[7] = 20;
    speaker_volume_up();
    EXPECT_EQ(status.b[7], 20);
    status.b[6] = 0;
    ear_volume_down();
    EXPECT_EQ(status.b[6], 0);
    ear_volume_up();
    EXPECT_EQ(status.b[6], 1);
    speaker_volume_down();
    EXPECT_EQ(status.b[7], 19);
}

TEST_F(Display, StatusLineWithClockAndBattery) {
    draw_bitmap_res(0, 0, SCREEN_W, SCREEN_H, 134, 0, 0, 0);
    disp_fill_rect(50, 22, 689, 232, 245);
    clock_set_for_test(local_time(2024, 3, 7, 0, 5));
    status.set_bit(30, 7, true);      // status bar
    status.set_bit(9, 7, true);       // battery
    // Bit 0 picks the 12-hour clock, and the mode sits from bit 2 up: 1 | 2 << 2 = 9.
    status.b[136] = 0x01 | (2 << 2);  // time, 12 hour
    set_menu_msg("Hello from the status line");
    EXPECT_EQ(status_dirty.load(), 1);
    draw_status_line();
    EXPECT_EQ(status_dirty.load(), 0);
    EXPECT_EQ(led_state_saved, 0);
    // Frame, background and the separators of the battery box and the clock.
    EXPECT_EQ(disp_pixel(300, 233), palette_rgb(252));
    EXPECT_EQ(disp_pixel(689, 240), palette_rgb(255));
    EXPECT_EQ(disp_pixel(620, 240), palette_rgb(248));
    // The clock starts left of the battery box: 685 - 72 - 70 = 543.
    int dateX = 685 - 12 * 6 - 70;
    EXPECT_EQ(disp_pixel(dateX, 240), palette_rgb(248));
    // The message text lies between the left edge and the clock.
    Rect msg = ink(54, 236, dateX - 16 - 54, 24, palette_rgb(colour_pair_back(CP_WS_STATUS)));
    EXPECT_LE(msg.left, msg.right);
    EXPECT_NEAR(msg.left, 54, 3);
    // The battery box shows "?? %" without battery information.
    Rect bat = ink(624, 237, 58, 21, palette_rgb(colour_pair_back(CP_WS_STATUS)));
    EXPECT_LE(bat.left, bat.right);
    EXPECT_TRUE(reports_.reports().empty());
    save_png("display_status_line.png");

    // Not dirty: nothing drawn. Status bar off: nothing drawn.
    disp_fill_rect(50, 234, 689, 261, 29);
    draw_status_line();
    EXPECT_EQ(disp_pixel(300, 240), palette_rgb(29));
    status.set_bit(30, 7, false);
    // A new message marks the line dirty again, so the status bar bit is the one thing that can
    // hold back this draw.
    set_menu_msg("x");
    draw_status_line();
    EXPECT_EQ(disp_pixel(300, 240), palette_rgb(29));
}

TEST_F(Display, AClockTickDuringADrawIsDrawnByTheNextOne) {
    status.set_bit(30, 7, true);
    set_menu_msg("Hello");
    // The timer thread holds the face while the main thread's draw has begun; its clock
    // tick comes then.
    std::atomic<bool> holding{false};
    std::thread timer([&] {
        // Held until the thread ends, after the flag is set, so the main thread's draw cannot
        // finish in between.
        LockHold face(screen_lock());
        // Set only once the lock is taken; the main thread waits for it, so its draw cannot slip
        // through first.
        holding = true;
        // The device lock is released on each round, which lets the main thread take it and raise
        // the LED count that ends the loop.
        for (;;) {
            LockHold device(device_lock());
            if (led_state_saved > 0) break;  // the draw is under way
        }
        // A draw that cleared the flag at its end would wipe out this tick. Clearing it before
        // drawing keeps the 1 for the next draw.
        status_dirty = 1;
    });
    while (!holding) std::this_thread::yield();
    draw_status_line();
    timer.join();
    EXPECT_EQ(status_dirty.load(), 1);
    draw_status_line();
    EXPECT_EQ(status_dirty.load(), 0);
    EXPECT_EQ(led_state_saved, 0);
}

TEST_F(Display, MenuMessageIsCut) {
    std::string s(300, 'm');
    set_menu_msg(s.c_str());
    EXPECT_TRUE(reports_.saw("len < MAX_MENU_MSG"));
    // The cut leaves 255 characters of the 300, while a cleared line is 256 spaces, one more than
    // a message can have.
    EXPECT_EQ(strlen(menu_msg), 255u);
    clear_menu_msg(0);
    EXPECT_EQ(strlen(menu_msg), 256u);
    EXPECT_EQ(menu_msg[0], ' ');
    // A cleared line draws without a report, whatever the message area's width.
    status.set_bit(30, 7, true);
    // The battery box takes room from the message, so the cleared line is drawn at both widths.
    for (bool battery : {false, true}) {
        status.set_bit(9, 7, battery);
        clear_menu_msg(1);
        draw_status_line();
    }
    EXPECT_FALSE(reports_.saw("strlen(text) < BUF256"));
}

// The face as screen start-up leaves it.
TEST_F(Display, FacePicture) {
    init_screen();
    // The fixture left the screen white, so another colour in the corner shows that the face was
    // drawn.
    EXPECT_NE(disp_pixel(5, 5), 0xFFFFFFu);
    save_png("display_face.png");
}

// The window shows before the screen is set up: it paints the face picture then, and the
// screen itself once start-up drew it, with whatever is drawn on it since.
TEST_F(Display, WindowPaintsTheFacePictureUntilTheScreenIsSetUp) {
    disp_reset_for_test();
    const RgbImage &face = res_bitmap(RES_FACE);
    // std::equal below reads as many pixels from the paint source as the face has, so the size
    // must be right before it runs.
    ASSERT_EQ(face.px.size(), size_t(SCREEN_W) * SCREEN_H);
    EXPECT_TRUE(std::equal(face.px.begin(), face.px.end(), disp_paint_source()));
    init_screen();
    disp_fill_rect(50, 22, 689, 261, 255);
    const uint32_t *shown = disp_paint_source();
    // The same pointer, not just equal pixels: later drawing shows up without a copy being made.
    EXPECT_EQ(shown, disp_face_pixels());
    EXPECT_EQ(shown[30 * SCREEN_W + 60], disp_pixel(60, 30));
    // This corner lies outside the filled area and still shows the face.
    EXPECT_EQ(shown[5 * SCREEN_W + 5], face.px[5 * SCREEN_W + 5]);
}

// A menu-like page: title, value rows, buttons, a pressed key and a marked cell.
TEST_F(Display, MenuLikeScreenPicture) {
    init_screen();
    status.set_bit(30, 7, true);
    disp_fill_rect(50, 22, 689, 261, 247);
    disp_fill_rect(50, 22, 689, 46, colour_pair_back(CP_MENU_TITLE));
    disp_text(colour_pair_back(CP_MENU_TITLE), colour_pair_text(CP_MENU_TITLE), 4, "SETUP MENU",
              Rect{50, 22, 690, 47}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const char *labels[] = {"Speech", "Output", "Feedback"};
    // Rows are 72 apart and 68 high, leaving a gap of 4: they start at 48, 120 and 192.
    for (int r = 0; r < 3; r++) {
        int y = 48 + 72 * r;
        draw_bitmap_res(54, y, 267, 68, 121, 0, 0, 1);
        disp_text(0, 0, 4, labels[r], Rect{70, y + 5, 310, y + 32},
                  DT_CENTER | DT_SINGLELINE | DT_TRANSPARENT);
        disp_text(colour_pair_back(CP_MENU_PARAM), colour_pair_text(CP_MENU_PARAM), 4, "ON",
                  Rect{103, y + 36, 270, y + 59}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    const char *buttons[] = {"More|Items", "OK", "Cancel"};
    for (int r = 0; r < 3; r++) {
        // Columns are 91 apart, so the seventh starts at 54 + 546 = 600 and its 88-pixel button
        // ends at 687.
        int x = 54 + 91 * 6, y = 48 + 72 * r;
        draw_bitmap_res(x, y, 88, 68, 122, 0, 0, 1);
        disp_text(0, 0, 4, buttons[r], Rect{x + 4, y + 4, x + 84, y + 64},
                  DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_TRANSPARENT, 0);
    }
    draw_bevel_box(54 + 91 * 3, 48, 267, 140);
    disp_text(247, 204, 3, "A &bevelled box with wrapped text that shows the word break.",
              Rect{54 + 91 * 3 + 8, 56, 54 + 91 * 3 + 259, 180},
              DT_WORDBREAK | DT_PREFIX | DT_TRANSPARENT, 0);
    // Same position as the second button, row 120, so that one appears pressed in the saved
    // picture.
    key_hl = KeyHighlight{54 + 91 * 6, 48 + 72, 0, 0x16, 0};
    key_highlight_on();
    set_menu_msg("A menu-like screen");
    // The status line belongs to the menu while one runs; show it as the text window would.
    draw_status_line();
    save_png("display_menu.png");
    key_highlight_off();
}

TEST_F(Display, ErrorReportDrawToggleAndClose) {
    init_screen();
    disp_fill_rect(50, 22, 689, 261, 245);
    disp_text(245, 0, 4, "Text behind the report", Rect{60, 40, 600, 70}, DT_SINGLELINE);
    // The whole screen is kept, so the later comparisons also catch changes outside the report's
    // frame.
    std::vector<uint32_t> behind = grab(0, 0, SCREEN_W, SCREEN_H);
    disp_error_report_show(
        "If possible, report the error information below to TVN service.\n"
        "Describe what led up to the error, then do one of the following...\n"
        "  * Press F1 to Continue.\n"
        "  * Press F3 to reset. (All unsaved data and settings will be lost.)\n"
        "  * Press F4 to see what is behind this message; F4 to show it again.\n\n"
        "File: display_test.cpp\nLine: 42\nExpr: x2 < SCREEN_RIGHT");
    EXPECT_EQ(disp_pixel(61, 28), palette_rgb(29));
    EXPECT_EQ(disp_pixel(60, 27), palette_rgb(255)) << "the outer frame";
    EXPECT_EQ(disp_pixel(62, 100), palette_rgb(255)) << "the inner frame";
    // An empty area would give 1048576 here, so this also fails when no text was drawn.
    EXPECT_LE(ink(67, 32, 608, 220, palette_rgb(29)).left, 80) << "the text";
    save_png("display_error_report.png");
    std::vector<uint32_t> report = grab(0, 0, SCREEN_W, SCREEN_H);

    disp_error_report_toggle();
    EXPECT_EQ(grab(0, 0, SCREEN_W, SCREEN_H), behind);
    disp_error_report_toggle();
    // Showing the report again must bring back the very same pixels, not a redrawn variant without
    // its frame.
    EXPECT_EQ(grab(0, 0, SCREEN_W, SCREEN_H), report) << "the report, frame and all";
    disp_error_report_close();
    EXPECT_EQ(grab(0, 0, SCREEN_W, SCREEN_H), behind);
    EXPECT_TRUE(reports_.reports().empty());
}

}  // namespace
