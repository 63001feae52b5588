/*
 * Checks the pictures that res_bitmap hands out by id: their sizes, exact colours at chosen
 * pixels, and that lights painted over the face match what lies beneath them. It also compares the
 * face and the factory blank icon with fresh output of the code that draws them, so a stale copy
 * of either shows up. Tests read pixels through at() from pictures shared by reference, so a test
 * that wants to paint works on a copy. The last tests produce files rather than compare pixels.
 */
#include "ui/resources.h"

#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/png.h"
#include "tests/support.h"
#include "ui/iconpic.h"
#include "ui/res_art.h"

namespace {

// Pixels lie row by row, so in an 8 wide picture (6, 6) is px[54]. There is no range check: an x
// past the width silently reads from the next row.
uint32_t at(const RgbImage &img, int x, int y) {
    return img.px[size_t(y) * img.w + x];
}

// This is the file in the source tree itself, not a copy in a temporary data folder.
const char *kFactoryBlank = KV_SOURCE_DIR "/data/Icons/B/IN/BLANK.TVN";

TEST(Resources, EachHasItsSize) {
    struct Case {
        int id, w, h;
    } cases[] = {
        {RES_WINDOW_ICON, 48, 48},
        {RES_PADLOCK, 19, 24},
        {RES_VALUE_BUTTON, 267, 68},
        {RES_SMALL_BUTTON, 88, 68},
        {RES_WIDE_BUTTON, 267, 68},
        {RES_NOTEBOOK, 22, 24},
        {RES_CELL_OUTSIDE, 81, 80},
        {RES_CELL_MENU, 69, 68},
        {RES_CELL_SELECTED, 81, 80},
        {RES_FRAME_TOP, 631, 9},
        {RES_FRAME_RIGHT, 9, 231},
        {RES_FRAME_LEFT, 9, 231},
        {RES_FRAME_BOTTOM, 631, 9},
        {RES_FACE, 743, 578},
        {RES_LIGHT_ON, 8, 8},
        {RES_LIGHT_OFF, 8, 8},
        {RES_KEY_LIGHT_RED, 8, 8},
        {RES_KEY_LIGHT_ORANGE, 8, 8},
        {RES_KEY_LIGHT_ORANGE_GREY, 8, 8},
        {RES_KEY_LIGHT_AMBER, 8, 8},
        {RES_SCROLL_DOWN, 19, 19},
        {RES_SCROLL_UP, 19, 19},
        {RES_SCROLL_UP_OFF, 19, 19},
        {RES_SCROLL_DOWN_OFF, 19, 19},
        {RES_SCROLL_THUMB, 19, 240},
        {RES_PLAY, 23, 21},
        {RES_STOP, 23, 21},
        {RES_CHECK_ON, 20, 16},
        {RES_CHECK_OFF, 20, 16},
        {RES_BLANK_KEY_1, 45, 38},
        {RES_BLANK_KEY_2, 91, 38},
        {RES_BLANK_KEY_4, 91, 77},
    };
    // Equal counts here, together with the lookup of each id in the loop, make the table and
    // res_ids() the same set, so a new resource fails until it gets a row.
    std::set<int> listed(res_ids().begin(), res_ids().end());
    EXPECT_EQ(listed.size(), std::size(cases));
    for (const Case &c : cases) {
        const RgbImage &img = res_bitmap(c.id);
        EXPECT_EQ(img.w, c.w) << c.id;
        EXPECT_EQ(img.h, c.h) << c.id;
        EXPECT_EQ(img.px.size(), size_t(c.w) * size_t(c.h)) << c.id;
        EXPECT_TRUE(listed.count(c.id)) << c.id;
    }
    // An id with no picture yields an empty image instead of an error.
    EXPECT_EQ(res_bitmap(999).w, 0);
    EXPECT_TRUE(res_bitmap(999).px.empty());
}

TEST(Resources, FaceIsTheGeneratorsPicturePixelForPixel) {
    // The program shows the face the build drew; it must be what the art draws now.
    RgbImage drawn;
    art_face(drawn);
    const RgbImage &face = res_bitmap(RES_FACE);
    ASSERT_EQ(face.w, drawn.w);
    ASSERT_EQ(face.h, drawn.h);
    ASSERT_EQ(face.px.size(), drawn.px.size());
    size_t differ = 0, first = 0;
    // Walking backwards leaves the lowest differing index in first. The message turns it into a
    // position by the face's width: index 1500 is column 14, row 2.
    for (size_t i = drawn.px.size(); i-- > 0;)
        if (face.px[i] != drawn.px[i]) differ++, first = i;
    EXPECT_EQ(differ, 0u) << "first at " << first % 743 << "," << first / 743;
}

TEST(Resources, DrawnOnceAndSharedAcrossThreads) {
    // Sized before the threads start, so each thread writes its own element and the vector never
    // moves its storage.
    std::vector<const RgbImage *> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; i++)
        threads.emplace_back([&seen, i] { seen[i] = &res_bitmap(RES_FACE); });
    for (std::thread &t : threads) t.join();
    // Equal addresses, not just equal pixels, show that the threads share one picture.
    for (const RgbImage *p : seen) EXPECT_EQ(p, &res_bitmap(RES_FACE));
}

TEST(Resources, FaceShowsEveryIndicatorLightOff) {
    // The lights are drawn over the face with 135 and 136: where they stand, the face
    // must already show 136 exactly, and the two pictures share their surround.
    const RgbImage &face = res_bitmap(RES_FACE);
    const RgbImage &off = res_bitmap(RES_LIGHT_OFF);
    const RgbImage &on = res_bitmap(RES_LIGHT_ON);
    struct Pt {
        int x, y;
    } points[] = {{702, 48},  {702, 63},  {702, 78}, {702, 93},  {702, 108}, {702, 123},
                  {726, 197}, {726, 171}, {6, 44},   {726, 233}, {726, 145}, {6, 102}};
    // Each point is a light's top left corner: {702, 48} covers face pixels (702, 48) to (709,
    // 55).
    for (const Pt &p : points)
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                ASSERT_EQ(at(face, p.x + x, p.y + y), at(off, x, y)) << p.x << "," << p.y;
    // The corner belongs to the shared surround, while (4, 4) lies in the lamp, where on and off
    // must differ.
    EXPECT_EQ(at(on, 0, 0), at(off, 0, 0));
    EXPECT_NE(at(on, 4, 4), at(off, 4, 4));
}

TEST(Resources, KeyLightsAndFrameUseTheirColours) {
    struct Light {
        int id;
        uint32_t lamp, rim;
    } lights[] = {{RES_KEY_LIGHT_ORANGE, 0xFF7505, 0x000000},
                  {RES_KEY_LIGHT_ORANGE_GREY, 0xFF7505, 0x595959},
                  {RES_KEY_LIGHT_RED, 0xC60021, 0},
                  {RES_KEY_LIGHT_AMBER, 0xFAAE00, 0}};
    for (const Light &l : lights) {
        const RgbImage &img = res_bitmap(l.id);
        EXPECT_EQ(at(img, 6, 6), l.lamp) << l.id;
        // A rim of 0 in the table skips this check, so only the orange-grey light is compared
        // here.
        if (l.rim) { EXPECT_EQ(at(img, 0, 3), l.rim) << l.id; }
        if (l.id == RES_KEY_LIGHT_ORANGE) { EXPECT_EQ(at(img, 7, 7), 0u); }
    }

    // Each edge: the three outer pixels shade to the red, the rest is red.
    const uint32_t band[4] = {0xFF9999, 0xFF6666, 0xFF3333, 0xFF0000};
    // d counts inward from the outer edge. Top and left start at 0, while bottom and right run
    // back from 8: d = 1 expects 0xFF6666 in row 1 of the top strip and row 7 of the bottom one.
    for (int d = 0; d < 9; d++) {
        uint32_t want = band[d < 3 ? d : 3];
        EXPECT_EQ(at(res_bitmap(RES_FRAME_TOP), 300, d), want) << d;
        EXPECT_EQ(at(res_bitmap(RES_FRAME_BOTTOM), 300, 8 - d), want) << d;
        EXPECT_EQ(at(res_bitmap(RES_FRAME_LEFT), d, 100), want) << d;
        EXPECT_EQ(at(res_bitmap(RES_FRAME_RIGHT), 8 - d, 100), want) << d;
    }
    // Where the edges meet, darker reds mark the mitre.
    EXPECT_EQ(at(res_bitmap(RES_FRAME_TOP), 6, 6), 0xBB0000u);
    // All four points lie six pixels in from both outer sides of their corner; in the bottom strip
    // 630 - 624 and 8 - 2 are both 6.
    EXPECT_EQ(at(res_bitmap(RES_FRAME_RIGHT), 2, 6), 0xBB0000u);
    EXPECT_EQ(at(res_bitmap(RES_FRAME_BOTTOM), 624, 2), 0xBB0000u);
    EXPECT_EQ(at(res_bitmap(RES_FRAME_LEFT), 6, 224), 0xBB0000u);
}

TEST(Resources, ValueButtonHasItsRecessedField) {
    // The value is written into (49, 36)-(216, 59): the field is one flat colour there.
    const RgbImage &b = res_bitmap(RES_VALUE_BUTTON);
    uint32_t field = at(b, 49, 36);
    for (int y = 36; y <= 59; y++)
        for (int x = 49; x <= 216; x++) ASSERT_EQ(at(b, x, y), field) << x << "," << y;
    // Just left of the field and above it the colour must change, otherwise a button of one flat
    // colour would pass the loop.
    EXPECT_NE(at(b, 47, 47), field);
    EXPECT_NE(at(b, 133, 20), field);
}

TEST(Resources, FactoryBlankIconIsTheGeneratorsOutput) {
    std::vector<uint8_t> file;
    ASSERT_TRUE(file_read_all(kFactoryBlank, file)) << kFactoryBlank;
    EXPECT_EQ(file, res_blank_icon_file());

    TempDataFolder data;
    data.write("Icons/B/IN/BLANK.TVN", std::string(file.begin(), file.end()));
    // Starts at 0 so that every 255 found below must have come from the icon file.
    std::vector<uint8_t> px(ICON_PIXELS_SIZE, 0);
    ASSERT_EQ(read_icon_file(icon_file_path("BLANK"), px.data()), 1);
    // Rows are ICON_STRIDE bytes apart; bytes between the width and the stride are not compared.
    for (int y = 0; y < ICON_HEIGHT; y++)
        for (int x = 0; x < ICON_WIDTH; x++) ASSERT_EQ(px[size_t(y) * ICON_STRIDE + x], 255);
}

// Writes every resource as a PNG, so a person can look at them.
TEST(Resources, WritesPictures) {
    std::string dir = test_output_dir();
    for (int id : res_ids()) {
        const RgbImage &img = res_bitmap(id);
        std::string path = dir + "/resource_" + std::to_string(id) + ".png";
        EXPECT_TRUE(png_write_rgb(path, img.w, img.h, img.px.data())) << path;
    }
    // The face with every indicator light on and a few key lights, as it looks in use.
    RgbImage lit = res_bitmap(RES_FACE);
    // Paints into lit, a copy, so the shared face stays as it was. Nothing is clipped: the whole
    // picture must fit inside the face.
    auto put = [&lit](int id, int x0, int y0) {
        const RgbImage &p = res_bitmap(id);
        for (int y = 0; y < p.h; y++)
            for (int x = 0; x < p.w; x++) lit.px[size_t(y0 + y) * lit.w + x0 + x] = at(p, x, y);
    };
    int pts[12][2] = {{702, 48}, {726, 171}, {6, 44}, {6, 102}, {726, 233}};
    for (int i = 0; i < 5; i++) put(RES_LIGHT_ON, pts[i][0], pts[i][1]);
    int keys[][3] = {{RES_KEY_LIGHT_RED, 3, 1},
                     {RES_KEY_LIGHT_RED, 9, 4},
                     {RES_KEY_LIGHT_AMBER, 5, 2},
                     {RES_KEY_LIGHT_ORANGE, 12, 6},
                     {RES_KEY_LIGHT_ORANGE_GREY, 0, 0}};
    // The second and third numbers are column and row on a grid of 46 by 39 pixels: {12, 6} lands
    // at (559, 515).
    for (auto &k : keys) put(k[0], 46 * k[1] + 7, 39 * k[2] + 281);
    EXPECT_TRUE(png_write_rgb(dir + "/face_lit.png", lit.w, lit.h, lit.px.data()));
}

// The generator of the factory file: run by hand with --gtest_also_run_disabled_tests
// after a change to the blank picture.
TEST(Resources, DISABLED_WriteFactoryBlankIcon) {
    // Overwrites the file that FactoryBlankIconIsTheGeneratorsOutput reads; after a change to the
    // picture that test fails until this has run.
    EXPECT_TRUE(res_write_blank_icon(kFactoryBlank));
}

}  // namespace
