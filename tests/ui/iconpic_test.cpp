/*
 * Checks how an icon name becomes a path, how the file is decoded into palette pixels, and how the
 * picture is drawn at a scale. Files go into a temporary data folder, made by res_icon_encode() or
 * byte by byte by icon_file(), and are read with read_icon_file(), which gives 1 for a decoded
 * picture and 0 for a missing or damaged one. Pixels are kept top row first, ICON_STRIDE bytes to
 * a row, while the file codes the bottom row first. The drawing tests paint the face in a marker
 * colour and measure what draw_icon() has covered.
 */
#include "ui/iconpic.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/buffer.h"
#include "tests/support.h"
#include "ui/display.h"
#include "ui/resources.h"

namespace {

std::string bytes(const std::vector<uint8_t> &v) {
    return std::string(v.begin(), v.end());
}

// A picture with long runs, odd and even literal stretches and single pixels.
std::vector<uint8_t> pattern_picture() {
    // Anything in a row past ICON_WIDTH stays 0; it is not part of the picture and is not compared
    // later.
    std::vector<uint8_t> px(ICON_PIXELS_SIZE, 0);
    for (int y = 0; y < ICON_HEIGHT; y++)
        for (int x = 0; x < ICON_WIDTH; x++) {
            // Row 1, for example, has twenty pixels of 1, six changing values from 141 to 176,
            // then 201 up to x = 59, and from there values that change at every pixel. The first
            // changing stretch is 5 + y % 4 long, so both odd and even lengths occur.
            uint8_t v;
            if (x < 20)
                v = uint8_t(y);  // a run
            else if (x < 25 + y % 4)
                v = uint8_t(x * 7 + y);  // a literal stretch of varying length
            else if (x < 60)
                v = uint8_t(200 + y % 3);
            else
                v = uint8_t((x * 13 + y * 5) & 255);
            px[size_t(y) * ICON_STRIDE + x] = v;
        }
    return px;
}

// Header with the given size fields and data.
std::string icon_file(uint32_t w, uint32_t h, const std::vector<uint8_t> &data,
                      long len_field = -1) {
    std::vector<uint8_t> f(ICON_HEADER_SIZE, 0);
    f[0] = 'T';
    f[1] = 'V';
    // Writes four bytes, lowest first: 74 becomes 74, 0, 0, 0.
    auto le = [&f](int at, uint32_t v) {
        for (int i = 0; i < 4; i++) f[at + i] = uint8_t(v >> (8 * i));
    };
    le(2, 18);
    le(6, w);
    le(10, h);
    // A negative len_field stands for the true data size; a test passes another number to make the
    // header disagree with the data.
    le(14, len_field < 0 ? uint32_t(data.size()) : uint32_t(len_field));
    f.insert(f.end(), data.begin(), data.end());
    return bytes(f);
}

// Pixel data of a one-colour picture, each row (74, v), (0, 0), then (0, 1).
std::vector<uint8_t> plain_rows(uint8_t v) {
    std::vector<uint8_t> d;
    // Four bytes for each of the 62 rows and two for the end code make 250 bytes.
    for (int r = 0; r < ICON_HEIGHT; r++) d.insert(d.end(), {74, v, 0, 0});
    d.insert(d.end(), {0, 1});
    return d;
}

class IconPicTest : public ::testing::Test {
  protected:
    TempDataFolder data;
    ReportCatcher reports;

    int read(const std::string &rel, const std::string &contents, std::vector<uint8_t> &px) {
        data.write(rel, contents);
        // Filled with a value other than 0, so that pixels the decoder leaves out don't pass for
        // black ones.
        px.assign(ICON_PIXELS_SIZE, 0xEE);
        // The file is written with '/' in its path, but the reader is given the form with '\\'
        // that icon_file_path() makes.
        std::string dev = rel;
        for (char &c : dev)
            if (c == '/') c = '\\';
        return read_icon_file(dev.c_str(), px.data());
    }
};

// The second character picks the group folder, whatever its case: "BE" goes to EH, "KI" to IN,
// "ST" to TZ. Characters sorting below 'E', such as '1', go to AD and those above 'T', such as
// '_', to TZ. A final '!' puts PCS in front, and names with a slash or made only of dots give no
// path.
TEST(IconPicPath, NameToPath) {
    struct Case {
        const char *name, *path;
    } cases[] = {
        {"APPLE", "Icons\\A\\OS\\APPLE.TVN"},
        {"apple", "Icons\\a\\OS\\apple.TVN"},
        {"DOG!", "Icons\\PCS\\D\\OS\\DOG!.TVN"},
        {"A", "Icons\\A\\AD\\A.TVN"},  // no second character: below "E"
        {"ADD", "Icons\\A\\AD\\ADD.TVN"},
        {"BE", "Icons\\B\\EH\\BE.TVN"},
        {"ch", "Icons\\c\\EH\\ch.TVN"},
        {"KI", "Icons\\K\\IN\\KI.TVN"},
        {"Kn", "Icons\\K\\IN\\Kn.TVN"},
        {"SO", "Icons\\S\\OS\\SO.TVN"},
        {"ST", "Icons\\S\\TZ\\ST.TVN"},
        {"sz", "Icons\\s\\TZ\\sz.TVN"},
        {"B1", "Icons\\B\\AD\\B1.TVN"},
        {"B_", "Icons\\B\\TZ\\B_.TVN"},
        {"B\xE9", "Icons\\B\\TZ\\B\xE9.TVN"},  // bytes above 0x7F sort after "T"
        {"\xF1U", "Icons\\~\\TZ\\\xF1U.TVN"},  // only the first 0xF1 becomes '~'
        {"", ""},
        {"A/B", ""},
        {"A\\B", ""},
        {"..", ""},
        {".", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(std::string(icon_file_path(c.name)), c.path) << c.name;
    EXPECT_EQ(std::string(icon_file_path(nullptr)), "");
}

TEST(IconPicPath, LongPathIsCutTo59AndReported) {
    ReportCatcher reports;
    std::string name44(44, 'M');  // 15 + 44 = 59 characters: fits
    EXPECT_EQ(strlen(icon_file_path(name44.c_str())), 59u);
    EXPECT_TRUE(reports.reports().empty());

    std::string name50(50, 'M');
    // This is 11 + 50 + 4 = 65 characters. Cut to 59, it loses ".TVN" and the last two letters of
    // the name, so the result is no longer the path of an icon file.
    std::string full = "Icons\\M\\IN\\" + name50 + ".TVN";
    const char *p = icon_file_path(name50.c_str());
    EXPECT_EQ(std::string(p), full.substr(0, 59));
    EXPECT_TRUE(reports.saw("strlen(fname) < sizeof(fname)"));
}

TEST_F(IconPicTest, DecodesEncodedPicture) {
    std::vector<uint8_t> pic = pattern_picture();
    std::vector<uint8_t> px;
    ASSERT_EQ(read("Icons/P/AD/PAT.TVN", bytes(res_icon_encode(pic.data())), px), 1);
    for (int y = 0; y < ICON_HEIGHT; y++)
        for (int x = 0; x < ICON_WIDTH; x++)
            ASSERT_EQ(px[size_t(y) * ICON_STRIDE + x], pic[size_t(y) * ICON_STRIDE + x])
                << x << "," << y;
    // The reader must have given back its work buffer by the time it returns.
    EXPECT_EQ(buf_used_count(BUF8K), 0);
}

TEST_F(IconPicTest, BottomRowComesFirstAndPathIsFoundWhateverItsCase) {
    // Row 61 (the first coded row) is 1, the rest 2.
    std::vector<uint8_t> d = {74, 1, 0, 0};
    for (int r = 1; r < ICON_HEIGHT; r++) d.insert(d.end(), {74, 2, 0, 0});
    d.insert(d.end(), {0, 1});
    std::vector<uint8_t> px;
    // Folders and extension are in small letters here, while icon_file_path() asks for
    // Icons\\K\\IN\\KIWI.TVN.
    data.write("icons/k/in/KIWI.tvn", icon_file(74, 62, d));
    px.assign(ICON_PIXELS_SIZE, 0);
    ASSERT_EQ(read_icon_file(icon_file_path("KIWI"), px.data()), 1);
    // The last pixel of the bottom row, filled by the first pair in the file.
    EXPECT_EQ(px[61 * ICON_STRIDE + 73], 1);
    EXPECT_EQ(px[60 * ICON_STRIDE + 0], 2);
    EXPECT_EQ(px[0], 2);
}

TEST_F(IconPicTest, RefusesDamagedFiles) {
    std::vector<uint8_t> good = plain_rows(9);
    // Drops the two bytes of the end code and keeps every row.
    std::vector<uint8_t> no_end(good.begin(), good.end() - 2);
    std::vector<uint8_t> jump = {0, 2, 3, 4};
    // A complete good picture follows the jump, so the jump alone must be the reason for the
    // refusal.
    jump.insert(jump.end(), good.begin(), good.end());
    std::vector<uint8_t> huge_run = {200, 7, 0, 0, 0, 1};
    std::vector<uint8_t> run_past_row = {70, 7, 10, 7, 0, 0, 0, 1};  // 80 pixels in one row
    // 70 pixels and 7 literal ones make 77, more than the 74 of a row. The 0 after the seventh
    // literal byte fills the odd stretch up to an even length.
    std::vector<uint8_t> literal_past_row = {70, 7, 0, 7, 1, 2, 3, 4, 5, 6, 7, 0, 0, 1};
    std::vector<uint8_t> literal_cut = {0, 9, 1, 2, 3};  // says 9 literal bytes, has 3
    std::vector<uint8_t> above_top;                      // a 63rd row
    for (int r = 0; r < 63; r++) above_top.insert(above_top.end(), {74, 1, 0, 0});
    above_top.insert(above_top.end(), {0, 1});
    // Two bytes above the limit, with the end code in the last two, so the data does not lack its
    // end.
    std::vector<uint8_t> big(ICON_DATA_MAX + 2, 0);
    big[ICON_DATA_MAX] = 0;
    big[ICON_DATA_MAX + 1] = 1;

    struct Case {
        const char *what;
        std::string file;
    } cases[] = {
        {"74 x 60", icon_file(74, 60, good)},
        {"75 x 62", icon_file(75, 62, good)},
        {"truncated data", icon_file(74, 62, good, long(good.size()) + 10)},
        {"short header", icon_file(74, 62, good).substr(0, 12)},
        {"empty file", ""},
        {"no end code", icon_file(74, 62, no_end)},
        {"position jump", icon_file(74, 62, jump)},
        {"run of 200", icon_file(74, 62, huge_run)},
        {"run past its row", icon_file(74, 62, run_past_row)},
        {"literal past its row", icon_file(74, 62, literal_past_row)},
        {"literal past the data", icon_file(74, 62, literal_cut)},
        {"row above the top", icon_file(74, 62, above_top)},
        {"data above 8192", icon_file(74, 62, big)},
        {"zero data", icon_file(74, 62, {})},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> px;
        EXPECT_EQ(read("Icons/B/AD/BAD.TVN", c.file, px), 0) << c.what;
        // Checked after each case, because every way of refusing a file has to release the buffer
        // as well.
        EXPECT_EQ(buf_used_count(BUF8K), 0) << c.what;
    }
    // A damaged file is an expected input: it gives 0 without raising a report.
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(IconPicTest, MissingFileAndNoPathGiveZero) {
    std::vector<uint8_t> px(ICON_PIXELS_SIZE, 0);
    EXPECT_EQ(read_icon_file(icon_file_path("NOSUCH"), px.data()), 0);
    // The name gives an empty path, so this and the next call both reach the reader with "".
    EXPECT_EQ(read_icon_file(icon_file_path("A/B"), px.data()), 0);
    EXPECT_EQ(read_icon_file("", px.data()), 0);
}

TEST_F(IconPicTest, OneColourPictureFile) {
    // The smallest coding of a one-colour picture: each row (74, v), (0, 0), then (0, 1).
    std::vector<uint8_t> pic(ICON_PIXELS_SIZE, 33);
    std::vector<uint8_t> enc = res_icon_encode(pic.data());
    // The 250 bytes of 62 coded rows and the end code, with 18 bytes of header before them.
    EXPECT_EQ(enc.size(), 268u);
    std::vector<uint8_t> px;
    EXPECT_EQ(read("Icons/O/IN/ONE.TVN", bytes(enc), px), 1);
    EXPECT_EQ(px[30 * ICON_STRIDE + 40], 33);
}

// Drawing into the face.
class IconPicDrawTest : public IconPicTest {
  protected:
    void SetUp() override {
        // Each drawing test starts from a fresh face, and TearDown() resets it again so that
        // nothing drawn here stays for later tests.
        disp_reset_for_test();
        init_screen();
    }
    void TearDown() override { disp_reset_for_test(); }

    // Size of the area that differs from the marker colour, from (x, y).
    void drawn_box(int x, int y, uint32_t marker, int *w, int *h) {
        *w = 0;
        *h = 0;
        while (*w < 200 && disp_pixel(x + *w, y) != marker) (*w)++;
        while (*h < 200 && disp_pixel(x, y + *h) != marker) (*h)++;
    }
    void paint(uint32_t marker) {
        ScreenDC dc;
        uint32_t *f = dc.px();
        for (int i = 0; i < SCREEN_W * SCREEN_H; i++) f[i] = marker;
    }
};

TEST_F(IconPicDrawTest, MissingPictureDrawsWhiteBoxOfScaledSize) {
    // Must differ from the colours that are drawn: drawn_box() walks right and down from the
    // corner until it meets the marker, and would stop too early on an equal pixel.
    const uint32_t marker = 0x123456;
    struct Case {
        const char *name;
        double scale;
        int w, h;
    } cases[] = {{"NOSUCH", 0.75, 55, 46}, {"NOSUCH", 1.0, 74, 62}, {"A/B", 0.5, 37, 31}};
    for (const Case &c : cases) {
        paint(marker);
        // The scaled size is cut down, not rounded: 74 * 0.75 = 55.5 gives 55 and 62 * 0.75 = 46.5
        // gives 46. A name without a path gets the same white box as a missing file.
        draw_icon(60, 30, c.name, c.scale);
        int w, h;
        drawn_box(60, 30, marker, &w, &h);
        EXPECT_EQ(w, c.w) << c.scale;
        EXPECT_EQ(h, c.h) << c.scale;
        EXPECT_EQ(disp_pixel(60 + c.w - 1, 30 + c.h - 1), palette_rgb(255));
        // The pixel just left of the box is untouched.
        EXPECT_EQ(disp_pixel(59, 30), marker);
    }
}

TEST_F(IconPicDrawTest, PictureIsStretchedToScale) {
    std::vector<uint8_t> pic(ICON_PIXELS_SIZE, 0);  // palette 0, black
    // A single pixel of another colour in the corner shows that the picture is not drawn upside
    // down or mirrored, at each of the scales.
    pic[0] = 204;                                   // top-left pixel blue
    data.write("Icons/K/IN/KIWI.TVN", bytes(res_icon_encode(pic.data())));
    const uint32_t marker = 0x123456;
    struct Case {
        double scale;
        int w, h;
    } cases[] = {{0.5, 37, 31}, {1.0, 74, 62}, {1.15, 85, 71}};
    for (const Case &c : cases) {
        paint(marker);
        // At 1.15 the size is 85.1 by 71.3, cut to 85 by 71.
        draw_icon(100, 40, "KIWI", c.scale);
        int w, h;
        drawn_box(100, 40, marker, &w, &h);
        EXPECT_EQ(w, c.w) << c.scale;
        EXPECT_EQ(h, c.h) << c.scale;
        EXPECT_EQ(disp_pixel(100, 40), palette_rgb(204));
        EXPECT_EQ(disp_pixel(100 + c.w - 1, 40 + c.h - 1), palette_rgb(0));
    }
    // A white box on a key below the display is drawn too, with no report.
    paint(marker);
    // The point is (146, 346), placed by the key spacing of 46 across and 39 down.
    draw_icon(46 * 3 + 8, 39 * 2 + 268, "NOSUCH", 0.5);
    EXPECT_EQ(disp_pixel(46 * 3 + 8, 39 * 2 + 268), palette_rgb(255));
    EXPECT_TRUE(reports.reports().empty());
}

}  // namespace
