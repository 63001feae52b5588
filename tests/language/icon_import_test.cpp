// Icon import: the encoder, icon names, colour conversion, fitting, BMP files good and bad,
// the general loader and the pending list.

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "language/imprtico.h"
#include "platform/filedialog.h"
#include "platform/path.h"
#include "platform/picture.h"
#include "tests/device_support.h"
#include "tests/vocabulary/icon_keys_fixture.h"
#include "ui/Editor.h"
#include "ui/iconpic.h"

namespace {

IconDib picture(uint8_t fill) {
    IconDib d;
    d.width = ICON_WIDTH;
    d.height = ICON_HEIGHT;
    d.work.assign(ICON_PIXELS_SIZE, fill);
    return d;
}

std::vector<uint8_t> encode(const IconDib &d) {
    std::vector<uint8_t> out(10000);
    out.resize(icon_encode(&d, out.data()));
    return out;
}

// Decoded through the system's reader; top row first.
std::vector<uint8_t> decode(const std::vector<uint8_t> &file, TempDataFolder &dir) {
    dir.write("t.TVN", std::string(file.begin(), file.end()));
    std::vector<uint8_t> px(ICON_PIXELS_SIZE);
    EXPECT_EQ(read_icon_file(path_host("t.TVN").c_str(), px.data()), 1);
    return px;
}

// A BMP file of 8 bits: w x h pixels (bottom-up rows as given), a colour table of rgb
// triples (0..255).
std::vector<uint8_t> bmp(int w, int h, const std::vector<uint8_t> &rows,
                         const std::vector<std::array<uint8_t, 3>> &colours, int comp = 0,
                         int used = -1) {
    std::vector<uint8_t> f(54, 0);
    auto le = [&f](size_t at, uint32_t v, int n = 4) {
        for (int i = 0; i < n; i++) f[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    le(14, 40);
    le(18, uint32_t(w));
    le(22, uint32_t(h));
    le(26, 1, 2);
    le(28, 8, 2);
    le(30, uint32_t(comp));
    le(46, uint32_t(used < 0 ? int(colours.size()) : used));
    for (auto c : colours) f.insert(f.end(), {c[2], c[1], c[0], 0});
    f.insert(f.end(), rows.begin(), rows.end());
    return f;
}

// The host-relative file of an icon's picture.
std::string icon_path(const char *name) {
    std::string p = icon_file_path(name);
    for (char &c : p)
        if (c == '\\') c = '/';
    return p;
}

struct IconImport : IconKeysFixture {
    void SetUp() override {
        IconKeysFixture::SetUp();
        create_workspace_editor();
        crntedit = workspace;
        import_pending_count = 0;
    }
    void TearDown() override {
        plat_set_picture_loader(nullptr);
        EXPECT_EQ(getnext_script_left_for_test(), 0);
        IconKeysFixture::TearDown();
    }
};

TEST(IconEncode, ByteForByte) {
    // One colour: (74, v), (0, 0) a row; 268 bytes in all.
    std::vector<uint8_t> one = encode(picture(7));
    ASSERT_EQ(one.size(), 268u);
    EXPECT_EQ(
        std::vector<uint8_t>(one.begin(), one.begin() + 18),
        (std::vector<uint8_t>{'T', 'V', 18, 0, 0, 0, 74, 0, 0, 0, 62, 0, 0, 0, 250, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(one.begin() + 18, one.begin() + 22),
              (std::vector<uint8_t>{74, 7, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(one.end() - 2, one.end()), (std::vector<uint8_t>{0, 1}));

    // The bottom row: two lone pixels at its end; the row above: an odd literal stretch.
    IconDib d = picture(5);
    d.work[72] = 1;
    d.work[73] = 2;
    uint8_t *r1 = d.work.data() + ICON_STRIDE;
    r1[0] = 9;
    r1[1] = 8;
    r1[2] = 7;
    std::vector<uint8_t> e = encode(d);
    EXPECT_EQ(std::vector<uint8_t>(e.begin() + 18, e.begin() + 26),
              (std::vector<uint8_t>{72, 5, 1, 1, 1, 2, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(e.begin() + 26, e.begin() + 36),
              (std::vector<uint8_t>{0, 3, 9, 8, 7, 0, 71, 5, 0, 0}));
}

TEST(IconEncode, RandomPicturesReadBack) {
    TempDataFolder dir;
    std::mt19937 rng(34);
    for (int round = 0; round < 20; round++) {
        IconDib d = picture(0);
        int colours = 1 + round % 5;  // few colours give runs, many give literals
        for (uint8_t &p : d.work) p = uint8_t(rng() % (round < 10 ? colours : 256));
        std::vector<uint8_t> px = decode(encode(d), dir);
        for (int y = 0; y < ICON_HEIGHT; y++)
            for (int x = 0; x < ICON_WIDTH; x++)
                ASSERT_EQ(px[size_t(y) * ICON_STRIDE + size_t(x)],
                          d.work[size_t(ICON_HEIGHT - 1 - y) * ICON_STRIDE + size_t(x)])
                    << round << " " << x << "," << y;
    }
}

TEST(IconColours, SnappingUnmatchedColours) {
    const struct {
        uint8_t in[3], out[3];
    } cases[] = {
        {{1, 1, 0}, {0, 0, 0}},        // near grey with a zero: black
        {{3, 2, 1}, {4, 0, 0}},        // near grey, smallest 0: the largest to 4
        {{31, 30, 31}, {34, 34, 34}},  // near grey: the middle snapped; 31 - 5 / 2 >= 29
        {{30, 29, 30}, {29, 29, 29}},  // 30 - 2 < 29
        {{40, 5, 0}, {42, 0, 0}},      // a ramp (middle below 6): 40 - 2 >= 38
        {{39, 5, 0}, {38, 0, 0}},     {{0, 41, 3}, {0, 42, 0}},
        {{50, 20, 0}, {51, 25, 0}},    // middle 6 or more: cube levels
        {{45, 20, 30}, {51, 25, 25}},  // all three on the cube
        {{7, 7, 30}, {12, 12, 25}},
    };
    for (const auto &c : cases) {
        uint8_t v[3] = {c.in[0], c.in[1], c.in[2]};
        dib_snap_colour(v);
        EXPECT_EQ(std::vector<int>(v, v + 3), std::vector<int>(c.out, c.out + 3))
            << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]);
    }
    // Nearest entries: exact white is 255 (not 245), ties take the lowest index.
    EXPECT_EQ(import_nearest_index(255, 255, 255), 255);
    EXPECT_EQ(import_nearest_index(0, 0, 0), 0);
    EXPECT_EQ(import_nearest_index(240, 252, 252), 245);
}

TEST(IconColours, TableEntriesMatchWithinTwoAndFoldWhite) {
    IconDib d;
    d.width = 1;
    d.height = 1;
    d.colour_count = 4;
    d.work.assign(4, 0);
    const uint8_t cols[4][3] = {{63, 63, 63}, {61, 62, 62}, {13, 11, 1}, {0, 0, 0}};
    for (int e = 0; e < 4; e++)
        for (int k = 0; k < 3; k++) d.table[e][2 - k] = cols[e][k];
    d.fold_white = 1;
    for (int px = 0; px < 4; px++) {
        d.work[0] = uint8_t(px);
        IconDib c = d;
        dib_convert_colours(&c);
        int want[4] = {255, 245, 0, 0};
        want[2] = import_nearest_index(12 * 4, 12 * 4, 0);  // (13, 11, 1) within 1 of (12, 12, 0)
        EXPECT_EQ(c.work[0], want[px]) << px;
        // Both whites matched: the picture keeps them apart.
        EXPECT_EQ(c.fold_white, 0);
    }
}

TEST(IconFit, FittingKeepsTheAspectAndNeverLosesAnAxis) {
    const struct {
        int w, h, keep, out_w, out_h;
    } cases[] = {
        {74, 62, 1, 74, 62}, {10, 10, 1, 74, 62}, {300, 100, 1, 74, 62},
        {75, 1, 1, 74, 62},  {37, 62, 0, 74, 62}, {500, 500, 0, 74, 62},
    };
    for (const auto &c : cases) {
        IconDib d;
        d.width = c.w;
        d.height = c.h;
        d.work.assign(size_t(d.stride()) * size_t(c.h), 3);
        dib_scale(&d, c.keep);
        ASSERT_EQ(d.width, c.out_w);
        ASSERT_EQ(d.height, c.out_h);
        ASSERT_EQ(d.work.size(), size_t(76 * 62));
    }
    // 10 x 10 with aspect: 62 x 62 centred, the 6 columns either side index 255.
    IconDib d;
    d.width = d.height = 10;
    d.work.assign(size_t(d.stride()) * 10, 3);
    dib_scale(&d, 1);
    EXPECT_EQ(d.work[5], 255);
    EXPECT_EQ(d.work[6], 3);
    EXPECT_EQ(d.work[67], 3);
    EXPECT_EQ(d.work[68], 255);
    // 75 x 1: one row of 74 in the middle (rows 30 from the bottom).
    IconDib t;
    t.width = 75;
    t.height = 1;
    t.work.assign(size_t(t.stride()), 3);
    dib_scale(&t, 1);
    int rows = 0;
    for (int y = 0; y < 62; y++) rows += t.work[size_t(y) * 76 + 10] == 3;
    EXPECT_EQ(rows, 1);
    // Placement of a loaded picture.
    IconDib p;
    dib_placement(&p, 72, 40, 1);  // near the size: drawn as it is
    EXPECT_EQ(std::vector<int>({p.place_x, p.place_y, p.place_w, p.place_h}),
              (std::vector<int>{1, 11, 72, 40}));
    dib_placement(&p, 148, 62, 1);
    EXPECT_EQ(std::vector<int>({p.place_x, p.place_y, p.place_w, p.place_h}),
              (std::vector<int>{0, 15, 74, 31}));
    dib_placement(&p, 10, 10, 0);
    EXPECT_EQ(std::vector<int>({p.place_x, p.place_y, p.place_w, p.place_h}),
              (std::vector<int>{0, 0, 74, 62}));
}

TEST_F(IconImport, BmpFilesGoodAndHostile) {
    // A 2 x 2 picture of red and white.
    std::vector<uint8_t> rows = {0, 1, 0, 0, 1, 0, 0, 0};
    IconDib d;
    d.fold_white = 1;
    ASSERT_EQ(import_read_bmp(&d, bmp(2, 2, rows, {{{255, 0, 0}}, {{255, 255, 255}}}), 0), 1);
    EXPECT_EQ(d.width, 74);
    EXPECT_EQ(d.work[0], import_nearest_index(252, 0, 0));
    EXPECT_EQ(d.work[73], 255);
    // RLE8: a run, end of line, a literal with its pad, end.
    std::vector<uint8_t> rle = {2, 0, 0, 0, 0, 3, 1, 0, 1, 0, 0, 1};
    ASSERT_EQ(import_read_bmp(&d, bmp(3, 2, rle, {{{0, 0, 0}}, {{255, 255, 255}}}, 1), 0), 1);

    // Files that are no 8-bit BMP the reader takes: it reads nothing outside them.
    std::vector<std::vector<uint8_t>> bad = {
        bmp(2, 2, rows, {{{0, 0, 0}}}, 0, 300),       // colours used above 256
        bmp(0, 2, rows, {{{0, 0, 0}}}),               // width 0
        bmp(5000, 2, rows, {{{0, 0, 0}}}),            // width past 4096
        bmp(2, -2, rows, {{{0, 0, 0}}}),              // height negative
        bmp(64, 64, rows, {{{0, 0, 0}}}),             // rows past the end
        bmp(2, 2, {}, {{{0, 0, 0}}}, 0, 200),         // the table past the end
        bmp(2, 2, {200, 0, 0, 1}, {{{0, 0, 0}}}, 1),  // a run past the buffer
        bmp(2, 2, {0, 9, 1, 2}, {{{0, 0, 0}}}, 1),    // a literal past the input
        std::vector<uint8_t>(10, 'B'),
    };
    for (size_t i = 0; i < bad.size(); i++) EXPECT_EQ(import_read_bmp(&d, bad[i], 1), 0) << i;
}

TEST_F(IconImport, OtherPicturesGoThroughTheLoaderAndUnreadableOnesAreReported) {
    FakePictureLoader loader;
    FakePictureLoader::Picture pic;
    pic.w = 148;
    pic.h = 124;
    pic.rgba.assign(size_t(148 * 124 * 4), 0);
    for (size_t i = 0; i < pic.rgba.size(); i += 4) {
        pic.rgba[i] = 255;                                    // red
        pic.rgba[i + 3] = i < pic.rgba.size() / 2 ? 255 : 0;  // the lower half transparent
    }
    std::string path = dir.path() + "/p.jpg";
    dir.write("p.jpg", "not a bmp");
    loader.pictures[path] = pic;
    plat_set_picture_loader(&loader);
    ASSERT_EQ(import_open_file(&icon_dib, path.c_str(), 1), 1);
    EXPECT_EQ(loader.loads.back(), std::make_pair(74, 62));
    int red = import_nearest_index(255, 0, 0);
    EXPECT_EQ(icon_dib.work[size_t(61) * 76], red);  // top row, bottom-up
    EXPECT_EQ(icon_dib.work[0], 245);                // transparent over white, folded
    // A file no loader knows.
    dir.write("x.gif", "garbage");
    script({CH('8')});
    EXPECT_EQ(import_open_file(&icon_dib, (dir.path() + "/x.gif").c_str(), 1), 0);
    EXPECT_NE(msgbox_text, std::string());
    EXPECT_STREQ(msgbox_text, "Error opening file x.gif.");
}

TEST_F(IconImport, NamesProposedFromFiles) {
    dir.write(icon_path("CAT1"), "x");
    const struct {
        const char *file, *name;
    } cases[] = {
        {"/tmp/3dogs.bmp", "I3DOGS"},       {"/tmp/Caf\xC3\xA9.jpg", "CAF"},
        {"/tmp/cat1.gif", "CAT2"},          {"/x/__red apple.x.bmp", "REDAPPLE"},
        {"/x/\xC3\xA9t\xC3\xA9.bmp", "ET"}, {"/x/a$b(c)d~ef.bmp", "A$B(C)D~"},
    };
    for (const auto &c : cases) {
        char name[9];
        icon_name_from_file(c.file, name);
        EXPECT_STREQ(name, c.name) << c.file;
    }
}

TEST_F(IconImport, NameChecksExplainWhatIsWrong) {
    dir.write(icon_path("TAKEN"), "x");
    const struct {
        const char *name;
        int ok;
        const char *text;
    } cases[] = {
        {"", 0, "You must enter an icon name!"},
        {"1ABC", 0, "Icon names must begin with an alphabetic character."},
        {"AB.C", 0, ". is not a valid file name character."},
        {"TAKEN", 0, "An icon with the name TAKEN already exists."},
        {"NEW$ONE", 1, ""},
    };
    for (const auto &c : cases) {
        msgbox_text[0] = 0;
        if (!c.ok) script({CH('8')});
        EXPECT_EQ(icon_name_valid(c.name), c.ok) << c.name;
        EXPECT_EQ(std::string(msgbox_text).substr(0, strlen(c.text)), c.text) << c.name;
    }
}

TEST_F(IconImport, WritingGoesToThePendingListOnce) {
    IconDib d = picture(9);
    ASSERT_EQ(icon_save(&d, "NEWONE"), 1);
    EXPECT_TRUE(dir.exists(icon_path("NEWONE")));
    EXPECT_EQ(dir.read("Icons/CATS/IMPORTS.tmp"), "NEWONE\r\n");
    EXPECT_EQ(import_pending_count, 1);
    // A name already in the list: the picture is rewritten, no pending line.
    dir.write("Icons/CATS/IMPORTS", "OLD\tX.001\r\n");
    ASSERT_EQ(icon_save(&d, "OLD"), 1);
    EXPECT_EQ(dir.read("Icons/CATS/IMPORTS.tmp"), "NEWONE\r\n");
    EXPECT_EQ(import_pending_count, 1);
    // A folder that cannot be made (a file stands in its place): 0, the user told, nothing
    // pending.
    dir.write("Icons/Q", "");
    script({CH('8')});
    EXPECT_EQ(icon_save(&d, "QA"), 0);
    EXPECT_STREQ(msgbox_text, "Icon QA could not be saved.");
    EXPECT_EQ(import_pending_count, 1);
}

TEST_F(IconImport, ImportAllTakesTheRestWithTheAspectKept) {
    // Two 10 x 10 pictures of one red.
    std::vector<uint8_t> rows(10 * 12, 0);
    std::string a = dir.path() + "/red one.bmp", b = dir.path() + "/red two.bmp";
    std::vector<uint8_t> f = bmp(10, 10, rows, {{{255, 0, 0}}});
    dir.write("red one.bmp", std::string(f.begin(), f.end()));
    dir.write("red two.bmp", std::string(f.begin(), f.end()));
    FakeFileDialog dlg;
    dlg.open_files_answers = {{a, b}};
    plat_set_file_dialog(&dlg);
    // The first picture's menu: aspect off, then "Import all icons without asking".
    script({CH('2'), CH('3')});
    import_icons();
    plat_set_file_dialog(nullptr);
    ASSERT_EQ(dlg.open_files_requests.size(), 1u);
    EXPECT_EQ(dlg.open_files_requests[0].title, "Choose one or more image files to import");
    ASSERT_EQ(dlg.open_files_requests[0].filters.size(), 2u);
    EXPECT_EQ(dlg.open_files_requests[0].filters[0].name, "Image files (*.bmp;*.jpg;*.gif)");
    EXPECT_EQ(dlg.open_files_requests[0].filters[1].pattern, "*.*");
    EXPECT_EQ(dir.read("Icons/CATS/IMPORTS.tmp"), "REDONE\r\nREDTWO\r\n");
    EXPECT_EQ(import_pending_count, 2);
    uint8_t one[ICON_PIXELS_SIZE], two[ICON_PIXELS_SIZE];
    ASSERT_EQ(read_icon_file(icon_file_path("REDONE"), one), 1);
    ASSERT_EQ(read_icon_file(icon_file_path("REDTWO"), two), 1);
    int red = import_nearest_index(252, 0, 0);
    EXPECT_EQ(one[0], red);  // stretched over the whole picture
    EXPECT_EQ(two[0], 245);  // kept square: a white border
    EXPECT_EQ(two[37], red);
}

}  // namespace
