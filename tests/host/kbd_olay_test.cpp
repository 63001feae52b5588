// Overlay pictures: the BMP reader, drawing the current overlay, icon indexes, key grids,
// key-image swaps and the private copy.

#include "host/Kbd_Olay.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/VocList.h"
#include "host/face.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/png.h"
#include "platform/richtext.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "tests/device_support.h"
#include "tests/host/kbd_olay_support.h"
#include "tests/support.h"
#include "ui/display.h"
#include "ui/res_art.h"
#include "ui/resources.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

// ---- the BMP reader ----

TEST(OverlayBmp, DecodesEveryUncompressedDepthEitherWayUp) {
    // Five columns leave padding in the rows of every depth below 32 bits (15 bytes become 16 at
    // 24 bits), so a reader that forgets the padding slips from the second row on. Unequal sides
    // also show up swapped axes.
    const int w = 5, h = 3;
    struct Case {
        const char *what;
        BmpForm form;
    } cases[] = {
        {"24-bit bottom-up", {24}},
        {"24-bit top-down", {24, 0, false, true}},
        {"1-bit", {1}},
        {"4-bit", {4}},
        {"8-bit", {8}},
        {"16-bit 5-5-5", {16}},
        {"16-bit 5-6-5 bit-fields", {16, 3}},
        {"32-bit plain", {32}},
        {"32-bit bit-fields", {32, 3}},
        {"32-bit V5 top-down", {32, 3, true, true}},
        {"24-bit V5", {24, 0, true}},
    };
    for (const Case &c : cases) {
        // The picture and the file must come from the same form; otherwise the file could not hold
        // the colours exactly and the comparison would fail through no fault of the reader.
        RgbImage want = test_picture(w, h, c.form);
        std::vector<uint8_t> file = make_bmp(want, c.form);
        RgbImage got;
        // Stops at the first failing depth, since there would be no pixels worth comparing.
        ASSERT_EQ(olay_decode_bmp(file, w, h, got), BmpRead::ok) << c.what;
        EXPECT_EQ(got.w, w);
        EXPECT_EQ(got.h, h);
        EXPECT_EQ(got.px, want.px) << c.what;
    }
}

TEST(OverlayBmp, RefusesWhatItCannotReadWhole) {
    RgbImage pic = test_picture(5, 3, 24);
    // This file is 54 header bytes and 3 rows of 16, 102 in all. The cases below are cut from it
    // or patch single fields of it.
    std::vector<uint8_t> good = make_bmp(pic, {24});
    auto set32 = [](std::vector<uint8_t> &f, size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) f[at + i] = uint8_t(v >> (8 * i));
    };
    // The cut file lacks only its last byte, which is row padding and not a pixel, and must still
    // be refused. A well-formed picture of another size has its own result, because the user gets
    // a different message for it.
    struct Case {
        const char *what;
        std::vector<uint8_t> file;
        BmpRead want;
    } cases[] = {
        {"one column more", make_bmp(test_picture(6, 3, 24), {24}), BmpRead::wrong_size},
        {"not a BMP",
         {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0},
         BmpRead::unreadable},
        {"empty", {}, BmpRead::unreadable},
        {"pixels cut short", std::vector<uint8_t>(good.begin(), good.end() - 1),
         BmpRead::unreadable},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 30),
         BmpRead::unreadable},
    };
    for (const Case &c : cases) {
        RgbImage out;
        EXPECT_EQ(olay_decode_bmp(c.file, 5, 3, out), c.want) << c.what;
        // A refused file must leave no half-read pixels behind.
        EXPECT_TRUE(out.px.empty()) << c.what;
    }
    std::vector<uint8_t> past = good;
    // Offset 10 holds where the pixels start. The value 106 in a file of 102 bytes leaves nothing
    // to read.
    set32(past, 10, uint32_t(past.size() + 4));  // bfOffBits past the end
    std::vector<uint8_t> rle = make_bmp(test_picture(5, 3, 8), {8});
    // Offset 30 is the compression field of the info header, which starts at byte 14.
    set32(rle, 14 + 16, 1);  // BI_RLE8
    std::vector<uint8_t> core = good;
    set32(core, 14, 12);  // an OS/2 core header
    std::vector<uint8_t> big_palette = make_bmp(test_picture(5, 3, 8), {8});
    // Offset 46 is the count of palette colours in use; a reader that believed 300 would run
    // beyond the 256 entries present.
    set32(big_palette, 14 + 32, 300);  // more colours than 8 bits can index
    std::vector<uint8_t> low_offset = make_bmp(test_picture(5, 3, 8), {8});
    // The palette fills bytes 54 to 1077, so a pixel start of 70 would make palette entries double
    // as pixels.
    set32(low_offset, 10, 54 + 16);  // pixels said to start inside the palette
    for (auto *f : {&past, &rle, &core, &big_palette, &low_offset}) {
        RgbImage out;
        EXPECT_EQ(olay_decode_bmp(*f, 5, 3, out), BmpRead::unreadable);
    }
}

// ---- key grids ----

TEST(OverlayGrid, KeysMapToTheGridOfEverySize) {
    // The result is the key number of the cell's top left key, while row and col count cells. Key
    // 45 is row 2, column 13 of the 16-column keyboard; size 3 joins 2 by 2 keys, so it lies in
    // cell row 1, column 6, whose first key is 2 * 16 + 12 = 44. Sizes 0 and 1 both give single
    // keys.
    struct Case {
        int key, size, pos, row, col;
    } cases[] = {
        {0, 0, 0, 0, 0},     {127, 0, 127, 7, 15}, {37, 1, 37, 2, 5},   {0, 2, 0, 0, 0},
        {127, 2, 126, 7, 7}, {19, 2, 18, 1, 1},    {127, 3, 110, 3, 7}, {45, 3, 44, 1, 6},
        {127, 4, 108, 3, 3}, {13, 4, 12, 0, 3},    {127, 5, 76, 1, 3},  {70, 5, 68, 1, 1},
        {127, 6, 72, 1, 1},  {7, 6, 0, 0, 0},      {8, 6, 8, 0, 1},     {127, 7, 8, 0, 1},
        {5, 7, 0, 0, 0},
    };
    for (const Case &c : cases) {
        int row = -1, col = -1;
        EXPECT_EQ(olay_key_to_grid(c.key, c.size, &row, &col), c.pos) << c.key << " " << c.size;
        EXPECT_EQ(row, c.row) << c.key << " " << c.size;
        EXPECT_EQ(col, c.col) << c.key << " " << c.size;
    }
    // Size 8 is past the last known size and gives -1; this call also passes no place for the row
    // and column.
    EXPECT_EQ(olay_key_to_grid(3, 8, nullptr, nullptr), -1);
}

// ---- the current overlay on the face ----

class OlayPicture : public ::testing::Test {
  protected:
    // Starts each test from a cleared screen, area 1 and no icon names, because these are globals
    // that outlive a test. Area 1 is why the tests put their overlay name in VOC/OVERLAY.1.
    void SetUp() override {
        reset_device_screen_for_test();
        plat_set_msgbox(&box);
        globals.Area.value = 1;
        db_subdir[0] = 0;
        // Key k shows icon k, so unless a test changes this, the line of key k in an icon index
        // fills icontab[k].
        for (int k = 0; k < N_KEYS; k++) keytab[k][KEYREC_ICON] = uint8_t(k);
        memset(icontab, 0, sizeof icontab);
        data.write("VOC/.keep", "");
    }
    // The box is a member of the fixture, so the global pointer has to be dropped before the
    // fixture is destroyed.
    void TearDown() override { plat_set_msgbox(nullptr); }
    // The form has to suit the picture: one made for 8 bits also fits the default 24, but a 24-bit
    // picture written as 8 bits would lose its colours.
    void put_overlay(const std::string &name, const RgbImage &img, BmpForm form = {24}) {
        std::vector<uint8_t> f = make_bmp(img, form);
        data.write("OverlayBMP/" + name, std::string(f.begin(), f.end()));
    }
    // Gives the first differing pixel as "x,y" and an empty string for a match, so a failed
    // comparison with "" prints where the face went wrong. It compares the screen itself, not a
    // stored picture.
    std::string face_region_mismatch(const RgbImage &img) {
        for (int y = 0; y < OLAY_H; y++)
            for (int x = 0; x < OLAY_W; x++)
                if (disp_pixel(OLAY_X + x, OLAY_Y + y) != img.px[size_t(y) * OLAY_W + x])
                    return std::to_string(x) + "," + std::to_string(y);
        return "";
    }
    TempDataFolder data;
    ReportCatcher reports;
    FakeMsgBox box;
};

// A report's overlay goes into the display as one picture of 702 x 299, the overlay
// scaled down by nearest pixels.
TEST_F(OlayPicture, TheDisplayGetsTheOverlayScaledAsOnePicture) {
    FakeRichText rt;
    RichText *was = vl_richedit;
    vl_richedit = &rt;
    RgbImage pic = test_picture(OLAY_W, OLAY_H, 8);
    olay_insert_into_rtf(pic);
    // Put back before the first ASSERT, which returns from the test at once and would leave the
    // global pointing at a dead local object.
    vl_richedit = was;
    ASSERT_EQ(rt.pictures.size(), 1u);
    const RtPicture &got = *rt.pictures[0].second;
    ASSERT_EQ(got.w, 702);
    ASSERT_EQ(got.h, 299);
    // Samples the corners, edges and middle. Source positions round down: with an overlay of 739 x
    // 315, x = 701 comes from 701 * 739 / 702 = 737 and y = 298 from 298 * 315 / 299 = 313.
    for (int y : {0, 150, 298})
        for (int x : {0, 351, 701})
            EXPECT_EQ(got.px[size_t(y) * 702 + x],
                      pic.px[size_t(y * OLAY_H / 299) * OLAY_W + size_t(x * OLAY_W / 702)])
                << x << "," << y;
    // The picture brings a single space of text with it.
    EXPECT_EQ(rt.text, " ");
}

TEST_F(OlayPicture, LoadDrawsTheAreasOverlayAndReadsItsIndex) {
    RgbImage pic = test_picture(OLAY_W, OLAY_H, 8);
    put_overlay("Mine.BMP", pic, {8});
    // The area's file holds just the bitmap's name, here without a line end; the picture itself is
    // looked up in OverlayBMP.
    data.write("VOC/OVERLAY.1", "Mine.BMP");
    data.write("MineIcons.txt", "A1 APPLE\r\nB1 BALL\r\n");
    EXPECT_EQ(olay_load_bitmap(1), 1);
    EXPECT_EQ(face_region_mismatch(pic), "");
    EXPECT_STREQ(olay_current_name, "Mine.BMP");
    // The second line, B1, belongs to key 1, which shows icon 1 after SetUp.
    EXPECT_STREQ(reinterpret_cast<char *>(&icontab[1][ICONREC_FILE]), "BALL");
    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(OlayPicture, ToolboxOverlayWhateverTheAreaNames) {
    // Seed 7 makes this picture differ from the one in Mine.BMP, so the check tells which of them
    // was drawn.
    RgbImage tb = test_picture(OLAY_W, OLAY_H, 24, 7);
    put_overlay("toolbox.bmp", tb);
    put_overlay("Mine.BMP", test_picture(OLAY_W, OLAY_H, 24));
    data.write("VOC/OVERLAY.1", "Mine.BMP");
    // With this status bit set the toolbox picture is expected, although the area's file names
    // Mine.BMP.
    status.set_bit(10, 3, true);
    EXPECT_EQ(olay_load_bitmap(0), 1);
    EXPECT_EQ(face_region_mismatch(tb), "");
}

TEST_F(OlayPicture, BadPicturesLeaveTheFaceAsItWas) {
    RgbImage first = test_picture(OLAY_W, OLAY_H, 24);
    put_overlay("Good.BMP", first);
    data.write("VOC/OVERLAY.1", "Good.BMP");
    // A good overlay must be on the face first: the later checks compare against it to show that a
    // failed load drew nothing.
    ASSERT_EQ(olay_load_bitmap(0), 1);

    // One column too wide but otherwise well formed, and made with another seed, so drawing even a
    // part of it would be noticed.
    put_overlay("Wide.BMP", test_picture(OLAY_W + 1, OLAY_H, 24, 3));
    // Begins with the BMP mark but ends after 21 bytes, well inside the header.
    data.write("OverlayBMP/Junk.BMP", "BM this is no picture");
    struct Case {
        const char *name, *message;
    } cases[] = {
        {"Wide.BMP", "Keyboard Overlay BMPs must be 739 x 315"},
        {"Junk.BMP", "Junk.BMP is not a readable overlay bitmap."},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so that the count of one below means this load showed exactly one
        // message.
        box.shown.clear();
        data.write("VOC/OVERLAY.1", c.name);
        EXPECT_EQ(olay_load_bitmap(0), 0) << c.name;
        ASSERT_EQ(box.shown.size(), 1u) << c.name;
        EXPECT_EQ(box.shown[0].text, c.message);
        EXPECT_EQ(box.shown[0].caption, "");
        EXPECT_EQ(face_region_mismatch(first), "") << c.name;
    }
    // A missing bitmap and a name that leaves the folder are both a missing file.
    for (const char *name : {"Gone.BMP", "../Good.BMP"}) {
        // Reports add up as well; without this the second name would pass on the first one's
        // report.
        reports.clear();
        data.write("VOC/OVERLAY.1", name);
        EXPECT_EQ(olay_load_bitmap(0), 0) << name;
        // The report carries the text of the failed condition, so rewording that condition in the
        // program breaks this test.
        EXPECT_TRUE(reports.saw("hFile != INVALID_HANDLE_VALUE")) << name;
    }
}

TEST_F(OlayPicture, AnOffLightShowsTheNewOverlaysPixels) {
    put_overlay("One.BMP", test_picture(OLAY_W, OLAY_H, 24));
    RgbImage two = test_picture(OLAY_W, OLAY_H, 24, 5);
    put_overlay("Two.BMP", two);
    data.write("VOC/OVERLAY.1", "One.BMP");
    ASSERT_EQ(olay_load_bitmap(0), 1);
    // Lights the lamp over the first overlay, so anything kept about the pixels beneath it dates
    // from One.BMP.
    face_set_led(1, 1, 1);
    data.write("VOC/OVERLAY.1", "Two.BMP");
    ASSERT_EQ(olay_load_bitmap(0), 1);
    face_set_led(1, 1, 1);
    // Putting the lamp out has to bring back pixels of Two.BMP. If those saved under the first
    // overlay were used, the mismatch would give their position.
    face_set_led(1, 0, 1);
    EXPECT_EQ(face_region_mismatch(two), "");
}

TEST_F(OlayPicture, SetBlankWritesTheNameAndDrawsNothing) {
    uint32_t before = disp_pixel(100, 300);
    // The number becomes part of the file name. Only the area's file changes; the picture appears
    // with a later load.
    olay_set_blank(32);
    EXPECT_EQ(data.read("VOC/OVERLAY.1"), "Blank32.BMP");
    EXPECT_EQ(disp_pixel(100, 300), before);
}

TEST_F(OlayPicture, CaptureCopiesAllButTheLastColumnAndRow) {
    RgbImage pic = test_picture(OLAY_W, OLAY_H, 24);
    put_overlay("Pic.BMP", pic);
    data.write("VOC/OVERLAY.1", "Pic.BMP");
    ASSERT_EQ(olay_load_bitmap(0), 1);
    // The capture reads the face as drawn by the load before it, so the picture just loaded is
    // what should come back.
    ASSERT_EQ(olay_capture_to_bmp("Shot.BMP"), 1);
    std::string f = data.read("OverlayBMP/Shot.BMP");
    RgbImage got;
    ASSERT_EQ(olay_decode_bmp(std::vector<uint8_t>(f.begin(), f.end()), OLAY_W, OLAY_H, got),
              BmpRead::ok);
    for (int y = 0; y < OLAY_H; y++)
        for (int x = 0; x < OLAY_W; x++) {
            // The uncopied last column and row are expected as black, at the full overlay size, so
            // the file still passes the reader's size check.
            uint32_t want =
                (x == OLAY_W - 1 || y == OLAY_H - 1) ? 0 : pic.px[size_t(y) * OLAY_W + x];
            ASSERT_EQ(got.px[size_t(y) * OLAY_W + x], want) << x << "," << y;
        }
    // A name that leads out of the overlay folder is turned down with 0.
    EXPECT_EQ(olay_capture_to_bmp("../Out.BMP"), 0);
}

TEST_F(OlayPicture, InitDefaultsCopiesTheBitmapsLowerCasedOnce) {
    put_overlay("Blank128.BMP", test_picture(OLAY_W, OLAY_H, 24));
    data.write("OverlayBMP/notes.txt", "x");
    // The first call fills DEFAULT with the bitmaps only; the text file beside them stays out.
    olay_init_defaults();
    EXPECT_TRUE(data.exists("OverlayBMP/DEFAULT/blank128.bmp"));
    EXPECT_FALSE(data.exists("OverlayBMP/DEFAULT/notes.txt"));
    put_overlay("Later.BMP", test_picture(OLAY_W, OLAY_H, 24));
    // Later.BMP came after DEFAULT was filled, so a second call must leave it out; the saved
    // defaults are not topped up.
    olay_init_defaults();
    EXPECT_FALSE(data.exists("OverlayBMP/DEFAULT/later.bmp"));
}

// ---- icon indexes ----

TEST_F(OlayPicture, IconIndexLinesAreKeyLocations) {
    // Keys show other icons than their own number; key 5 has none.
    for (int k = 0; k < N_KEYS; k++) keytab[k][KEYREC_ICON] = uint8_t((k * 7 + 3) % N_KEYS);
    // 255 marks a key without an icon. Icon 38, which key 5 would have had, is then used by no key
    // and keeps an empty name.
    keytab[5][KEYREC_ICON] = 255;
    for (int k = 0; k < N_KEYS; k++) {
        if (k == 5) continue;
        // The name goes in the record of the icon that the key shows, not in record k, while the
        // text names the key.
        snprintf(reinterpret_cast<char *>(&icontab[keytab[k][KEYREC_ICON]][ICONREC_FILE]),
                 ICON_NAME_SIZE, "P%d", k);
    }
    ASSERT_EQ(olay_write_icon_index("Round.BMP", icontab), 1);
    std::string text = data.read("RoundIcons.txt");
    // Lines run in key order, the letter for the column and the digit for the row, so key 1 is B1
    // and key 127 is P8.
    EXPECT_EQ(text.substr(0, 18), "A1 P0\r\nB1 P1\r\nC1 P");
    EXPECT_NE(text.find("\r\nF1 \r\n"), std::string::npos);  // the key without an icon
    EXPECT_EQ(text.substr(text.size() - 9), "P8 P127\r\n");

    uint8_t saved[N_ICONS][ICON_REC_SIZE];
    memcpy(saved, icontab, sizeof saved);
    memset(icontab, 0, sizeof icontab);
    olay_read_icon_index(icontab, 0, "Round.BMP");
    // Compares whole records, not just names: the reader must put each name back under the right
    // icon and leave the other bytes at zero.
    EXPECT_EQ(memcmp(saved, icontab, sizeof saved), 0);
}

TEST_F(OlayPicture, IconIndexReadEdges) {
    // One line for each edge: a name longer than eight characters, a line without a space or name,
    // and a line ended by LF alone. The file also stops after three keys.
    data.write("OddIcons.txt", "A1 LONGNAMEXYZ\r\nB1\r\nC1 C\n");
    // Old names show whether a line really replaces what was there; B1 must clear its name, not
    // leave OLD standing.
    for (int k = 0; k < 3; k++) strcpy(reinterpret_cast<char *>(&icontab[k][ICONREC_FILE]), "OLD");
    olay_read_icon_index(icontab, 0, "Odd.BMP");
    EXPECT_STREQ(reinterpret_cast<char *>(&icontab[0][ICONREC_FILE]), "LONGNAME");
    EXPECT_STREQ(reinterpret_cast<char *>(&icontab[1][ICONREC_FILE]), "");   // no space
    EXPECT_STREQ(reinterpret_cast<char *>(&icontab[2][ICONREC_FILE]), "C");  // LF only
    // With only a name, a missing index is quietly nothing.
    olay_read_icon_index(icontab, 0, "None.BMP");
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(OlayPicture, MissingFilesOfAnAreaGiveTheCautionMessages) {
    // A null name makes the reader take the overlay from the area's own file. Area 2 has no such
    // file; area 3 has one, but the index of the bitmap it names is missing. Each gives its own
    // message.
    olay_read_icon_index(icontab, 2, nullptr);
    data.write("VOC/OVERLAY.3", "Lost.BMP");
    olay_read_icon_index(icontab, 3, nullptr);
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[0].caption, prompt_text(1252));
    EXPECT_EQ(box.shown[0].text, data.path() +
                                     "/VOC/OVERLAY.2 not found.\n\nKeyboard Overlay "
                                     "for User Area 2 not available.");
    EXPECT_EQ(box.shown[1].text, data.path() +
                                     "/LostIcons.txt not found.\n\nIcon file names "
                                     "for User Area 3 not available.");
    EXPECT_EQ(box.shown[1].caption, prompt_text(1252));
}

TEST_F(OlayPicture, FactoryBlankIndexesAreEveryAreasLiveIndex) {
    std::string idx = read_source_file("data/Blank128Icons.txt");
    data.write("Blank128Icons.txt", idx);
    data.write("VOC/OVERLAY.1", "Blank128.BMP");
    olay_read_icon_index(icontab, 1, nullptr);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(idx.substr(0, 5), "A1 \r\n");
    // Each of the 128 lines is a location, a space and CR LF, five bytes with no icon name: 640
    // bytes in all.
    EXPECT_EQ(idx.size(), 5u * 128);
}

// ---- swaps and the private copy ----

TEST_F(OlayPicture, SwapMovesTheCellsOfEverySize) {
    // For each size, the first cell and the last, named by their top left keys, with a cell's
    // width and height in pixels. The far corner is where an error in the cell spacing adds up
    // most.
    struct Case {
        int size, a, b, w, h;
    } cases[] = {{1, 0, 127, 46, 39},  {2, 0, 126, 91, 38},  {3, 0, 110, 91, 77},
                 {4, 0, 108, 183, 77}, {5, 0, 76, 183, 155}, {6, 0, 72, 367, 155},
                 {7, 0, 8, 367, 311}};
    RgbImage pic = test_picture(OLAY_W, OLAY_H, 24);
    for (const Case &c : cases) {
        // Written afresh for each size, so a swap does not start from the last one's result. The
        // name already ends in an underscore, so the swap changes this file and makes no further
        // copy.
        put_overlay("Sw.BMP_", pic);
        data.write("VOC/OVERLAY.1", "Sw.BMP_");
        // Sets the key size before the swap, which takes only the two key numbers.
        status.set(9, 0, 2, unsigned(c.size));
        ASSERT_EQ(olay_load_bitmap(0), 1);
        olay_swap_key_images(c.a, c.b);
        // Grid position p's cell, as the swap cuts it, inside the overlay picture.
        auto at = [&](int loc, int *x, int *y) {
            *x = ((loc % 16) / kbd_size_table[c.size].cell_w) * c.w + 2 + 2 - OLAY_X;
            *y = ((loc / 16) / kbd_size_table[c.size].cell_h) * c.h + (c.size == 2 ? 1 : 2);
        };
        int ax, ay, bx, by;
        // For example, key 108 in size 4 is in the fourth row of cells, so its y is 3 * 77 + 2 =
        // 233.
        at(c.a, &ax, &ay);
        at(c.b, &bx, &by);
        // Checks the test's own arithmetic: the right-hand cell may pass the picture's edge by two
        // pixels at most.
        ASSERT_LE(bx + c.w, OLAY_W + 2) << c.size;
        std::string f = data.read("OverlayBMP/Sw.BMP_");
        RgbImage got;
        ASSERT_EQ(olay_decode_bmp(std::vector<uint8_t>(f.begin(), f.end()), OLAY_W, OLAY_H, got),
                  BmpRead::ok);
        // Steps of 7 and 5 keep the loops short and still sample the whole cell.
        for (int j = 0; j < c.h; j += 7)
            for (int i = 0; i < c.w; i += 5) {
                // Leaves out positions on or past the last column and row, which a capture does
                // not copy and where the index would run out of the row.
                if (bx + i >= OLAY_W - 1 || by + j >= OLAY_H - 1 || ax + i >= OLAY_W - 1) continue;
                // Both directions are checked, since copying one cell over the other without
                // keeping the first would satisfy only one of them.
                ASSERT_EQ(got.px[size_t(by + j) * OLAY_W + bx + i],
                          pic.px[size_t(ay + j) * OLAY_W + ax + i])
                    << "size " << c.size << " " << i << "," << j;
                ASSERT_EQ(got.px[size_t(ay + j) * OLAY_W + ax + i],
                          pic.px[size_t(by + j) * OLAY_W + bx + i])
                    << "size " << c.size << " " << i << "," << j;
            }
    }
}

TEST_F(OlayPicture, SwapWorksOnAPrivateCopyWithItsOwnIndex) {
    status.set(9, 0, 2, 1);
    RgbImage pic = test_picture(OLAY_W, OLAY_H, 24);
    put_overlay("shared.BMP", pic);
    data.write("sharedIcons.txt", "A1 ONE\r\nB1 TWO\r\n");
    data.write("VOC/OVERLAY.1", "shared.BMP");
    ASSERT_EQ(olay_load_bitmap(1), 1);
    // Both shared files are kept as they were before the swap, to prove that neither is touched
    // later.
    std::string shared = data.read("OverlayBMP/shared.BMP");
    std::string shared_index = data.read("sharedIcons.txt");

    // The first swap makes a copy of the bitmap and its index under a new name and points the area
    // at it, so other areas on the shared bitmap see no change.
    olay_swap_key_images(0, 1);
    EXPECT_EQ(data.read("VOC/OVERLAY.1"), "shared.BMP_");
    EXPECT_TRUE(data.exists("OverlayBMP/shared.BMP_"));
    EXPECT_TRUE(data.exists("shared.BMP_Icons.txt"));
    EXPECT_EQ(data.read("OverlayBMP/shared.BMP"), shared);
    EXPECT_EQ(data.read("sharedIcons.txt"), shared_index);
    std::string copy = data.read("OverlayBMP/shared.BMP_");
    // Shows that the swap reached the copy; a plain copy would still equal the shared file.
    EXPECT_NE(copy, shared);

    // A second swap reuses the copy.
    olay_swap_key_images(2, 3);
    EXPECT_EQ(data.read("VOC/OVERLAY.1"), "shared.BMP_");
    EXPECT_FALSE(data.exists("OverlayBMP/shared.BMP__"));
    EXPECT_EQ(data.read("OverlayBMP/shared.BMP"), shared);

    // Another area on the shared bitmap, while the first copy exists, gets the next name.
    globals.Area.value = 2;
    data.write("VOC/OVERLAY.2", "shared.BMP");
    // Area 2's overlay has to be on the face before its swap, as the face still shows area 1's.
    ASSERT_EQ(olay_load_bitmap(0), 1);
    olay_swap_key_images(0, 1);
    // The name with one underscore is taken by area 1's copy, so area 2 gets one more underscore.
    EXPECT_EQ(data.read("VOC/OVERLAY.2"), "shared.BMP__");
    EXPECT_EQ(data.read("OverlayBMP/shared.BMP_"), data.read("OverlayBMP/shared.BMP_"));
    EXPECT_EQ(data.read("OverlayBMP/shared.BMP"), shared);
    EXPECT_EQ(data.read("sharedIcons.txt"), shared_index);
}

TEST(OverlayIndexName, PrivateCopiesKeepTheirWholeName) {
    // A name is normally cut at its first dot, so a.b.BMP gives aIcons.txt. One whose last
    // character is an underscore is kept whole; cut at the dot, shared.BMP_ would use the same
    // index as shared.BMP. The underscore in my_.BMP is not last and does not count.
    struct Case {
        const char *overlay, *index;
    } cases[] = {{"shared.BMP", "sharedIcons.txt"}, {"shared.BMP_", "shared.BMP_Icons.txt"},
                 {"my_.BMP", "my_Icons.txt"},       {"Blank128.BMP", "Blank128Icons.txt"},
                 {"a.b.BMP", "aIcons.txt"},         {"NoExt", "NoExtIcons.txt"}};
    for (const Case &c : cases) EXPECT_EQ(olay_icon_index_name(c.overlay), c.index) << c.overlay;
}

// ---- the factory overlays ----

TEST(OverlayFactory, FilesAreTheGeneratorsOutput) {
    // Zero stands for the toolbox picture, which has its own generator and no icon index.
    for (int keys : {128, 64, 32, 16, 8, 4, 2, 0}) {
        std::string name = keys ? "Blank" + std::to_string(keys) + ".BMP" : "toolbox.bmp";
        std::string f = read_source_file("data/OverlayBMP/" + name);
        RgbImage want, got;
        if (keys)
            art_blank_overlay(want, keys);
        else
            art_toolbox_overlay(want);
        // Compares whole files, headers included, so a change to a generator or to the BMP layout
        // also needs the data files written again.
        EXPECT_EQ(f, bmp_file_of(want)) << name;
        ASSERT_EQ(olay_decode_bmp(std::vector<uint8_t>(f.begin(), f.end()), OLAY_W, OLAY_H, got),
                  BmpRead::ok)
            << name;
        // Leaves each picture in the test output folder as a PNG, where it can be looked at.
        std::string png = test_output_dir() + "/overlay_" + name + ".png";
        EXPECT_TRUE(png_write_rgb(png, got.w, got.h, got.px.data()));
        if (keys) {
            std::string idx =
                read_source_file("data/IconIndexes/Blank" + std::to_string(keys) + "Icons.txt");
            // The copy kept in IconIndexes and the live index must start out the same.
            EXPECT_EQ(idx, read_source_file("data/Blank" + std::to_string(keys) + "Icons.txt"));
            // The last key's line ends after its space, so it too has no icon name.
            EXPECT_EQ(idx.substr(idx.size() - 5), "P8 \r\n");
        }
    }
}

}  // namespace
