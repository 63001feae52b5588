// Keyboard overlays on the real window: an area's own overlay on the face, Tools > Keyboard
// Overlay > Set... with a blank overlay, and a bitmap of the wrong size refused.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/png.h"
#include "tests/e2e/app_fixture.h"

namespace {

// Each test runs the program once so that its data folder exists, plants bitmaps and overlay names
// there as files, then starts it again and compares the window's pixels with the picture expected.
// bmp_of and bmp_pixels are inverses: one writes generated pixels to disk, the other turns a
// bitmap from the data folder back into comparable pixels. The files must be in place before the
// second start. W and H are the overlay's size, X0 and Y0 its corner inside the 578-row face.
constexpr int W = 739, H = 315, X0 = 2, Y0 = 263;

// A 24-bit bottom-up BMP of a picture (0xRRGGBB rows, top first).
std::string bmp_of(const std::vector<uint32_t> &px, int w, int h) {
    // BMP rows are padded to a multiple of four bytes: 739 pixels take 2217 bytes, so row is 2220.
    // A width of 740 fills 2220 exactly, so the two sizes used here give files of equal length
    // that differ in the width field.
    size_t row = size_t(3 * w + 3) / 4 * 4;
    std::string f(54 + row * size_t(h), '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) f[at + i] = char(uint8_t(v >> (8 * i)));
    };
    f[0] = 'B', f[1] = 'M';
    put32(2, uint32_t(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    f[26] = 1, f[28] = 24;
    put32(34, uint32_t(row * size_t(h)));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t c = px[size_t(y) * size_t(w) + size_t(x)];
            // The top picture row goes last in the file: for y = 0 at 739 by 315 the offset is 54
            // + 314 * 2220 = 697134. Bytes go blue, green, red.
            size_t at = 54 + size_t(h - 1 - y) * row + size_t(3 * x);
            f[at] = char(uint8_t(c)), f[at + 1] = char(uint8_t(c >> 8)),
            f[at + 2] = char(uint8_t(c >> 16));
        }
    return f;
}

// Reads with the same stride and row flip as bmp_of and ignores the header, so b must be a 24-bit
// bottom-up bitmap of exactly w by h with its pixels at byte 54.
std::vector<uint32_t> bmp_pixels(const std::string &b, int w, int h) {
    std::vector<uint32_t> px;
    size_t row = size_t(3 * w + 3) / 4 * 4;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            size_t at = 54 + size_t(h - 1 - y) * row + size_t(3 * x);
            px.push_back(uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 1])) << 8 |
                         uint8_t(b[at]));
        }
    return px;
}

// Bands of colour that no factory picture has.
std::vector<uint32_t> test_overlay(int w, int h) {
    // Columns alternate every 40 pixels and each 40-row band adds 8 to green. Pixel (45, 85) is
    // 0xC03060 + 2 * 0x800 = 0xC04060. With 315 rows the largest step is 7, so green never carries
    // into red.
    std::vector<uint32_t> px;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            px.push_back(((x / 40) % 2 ? 0xC03060u : 0x2070D0u) + uint32_t(y / 40) * 0x000800u);
    return px;
}

struct Overlay : AppTest {
    // Gives every user area the overlay name, with an empty icon index beside the bitmap.
    void name_overlay(const std::string &file) {
        // All six areas get the name, so the test need not know which one the program opens.
        for (int n = 1; n <= 6; n++)
            std::ofstream(sb.app_data() + "/VOC/OVERLAY." + std::to_string(n)) << file;
        // The index name is the part before the first dot plus Icons.txt: TestOv.BMP gives
        // TestOvIcons.txt.
        std::string base = file.substr(0, file.find('.'));
        std::ofstream(sb.app_data() + "/" + base + "Icons.txt") << "";
    }
    void put_bitmap(const std::string &file, const std::string &bytes) {
        std::ofstream(sb.app_data() + "/OverlayBMP/" + file, std::ios::binary) << bytes;
    }
    // Pixels of the overlay region that differ from want (lights may lie over a few).
    int region_mismatches(unsigned long w, const std::vector<uint32_t> &want) {
        XImageRgb img = xc.capture(w);
        // The face is the bottom 578 rows of the capture, so whatever lies above it shifts top and
        // not the overlay's place. The last row and column are left out of the comparison.
        int top = img.h - 578, n = 0;
        for (int y = 0; y < H - 1; y++)
            for (int x = 0; x < W - 1; x++)
                if (img.at(X0 + x, top + Y0 + y) != want[size_t(y) * W + size_t(x)]) n++;
        return n;
    }
    // Redrawing takes time, so this captures up to 30 times, 100 ms apart, and keeps the lowest
    // count. It stops early below one percent, 232785 / 100 = 2327 pixels, the same limit that the
    // callers check.
    int settle_mismatches(unsigned long w, const std::vector<uint32_t> &want) {
        int best = -1;
        for (int i = 0; i < 30; i++) {
            int n = region_mismatches(w, want);
            if (best < 0 || n < best) best = n;
            if (best < W * H / 100) break;
            e2e_sleep_ms(100);
        }
        return best;
    }
    // The untitled message box that the program shows over its window.
    unsigned long wait_untitled_box(unsigned long main, int ms) {
        for (int i = 0; i < ms / 100; i++) {
            for (unsigned long c : xc.find_windows(""))
                if (c != main && xc.title(c).empty()) {
                    // The width limits pass over tiny windows and any of 700 pixels or more. Zero
                    // is returned when the time runs out.
                    int x, y, ww, hh;
                    if (xc.geometry(c, &x, &y, &ww, &hh) && ww > 50 && ww < 700) return c;
                }
            e2e_sleep_ms(100);
        }
        return 0;
    }
    // The current user area's digit, from the window title "..., User Area: N - ...".
    std::string area_of(unsigned long w) {
        std::string t = xc.title(w);
        size_t at = t.find("User Area: ");
        // The label is 11 characters long, so the digit starts at at + 11. A title without it
        // gives "?".
        return at == std::string::npos ? "?" : t.substr(at + 11, 1);
    }
    // The factory sets' pictures out of the chooser's list, so that it begins with the test's.
    void drop_set_pictures() {
        for (const char *n : {"32Loc1", "32Loc2", "Coralis1", "Coralis2", "Starter"})
            std::remove((sb.app_data() + "/OverlayBMP/" + n + ".BMP").c_str());
    }
    // Opens the menus by keyboard; the pauses let each menu appear before the next letter is sent
    // to it.
    void menu_set(unsigned long w) {
        xc.key(w, "t", {"Alt_L"});
        e2e_sleep_ms(300);
        xc.key(w, "k");
        e2e_sleep_ms(300);
        xc.key(w, "t");
    }
};

TEST_F(Overlay, AnAreasOwnOverlayShowsOnTheFace) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    std::vector<uint32_t> px = test_overlay(W, H);
    put_bitmap("TestOv.BMP", bmp_of(px, W, H));
    name_overlay("TestOv.BMP");

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    // A small share of mismatches is allowed because lights drawn over the overlay hide some of
    // its pixels.
    EXPECT_LT(settle_mismatches(w, px), W * H / 100);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/overlay-own.png"));
    xc.close(w);
    ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
}

TEST_F(Overlay, SetWithBlank128ShowsItAndNamesIt) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    put_bitmap("TestOv.BMP", bmp_of(test_overlay(W, H), W, H));
    name_overlay("TestOv.BMP");
    drop_set_pictures();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    // The choice is saved under the current area's number, so it is read from the title before the
    // chooser opens.
    std::string area = area_of(w);
    e2e_sleep_ms(800);

    menu_set(w);
    unsigned long d = xc.find_window("Keyboard Overlay Bitmaps", 5000);
    ASSERT_NE(d, 0u) << sb.read(sb.root() + "/2.log");
    e2e_sleep_ms(600);
    EXPECT_TRUE(xc.save_png(xc.root(), e2e_output_dir() + "/overlay-set-dialog.png"));
    xc.key(d, "Return");  // the first row, Blank128
    std::string overlay_file = sb.app_data() + "/VOC/OVERLAY." + area;
    // The program writes the file some time after Return, so it is polled for up to five seconds;
    // the check below then reports what it holds.
    for (int i = 0; i < 50 && sb.read(overlay_file) != "Blank128.BMP"; i++) e2e_sleep_ms(100);
    EXPECT_EQ(sb.read(overlay_file), "Blank128.BMP");

    // The expected picture comes from the program's own bitmap, so the face is compared with the
    // file that was chosen.
    std::vector<uint32_t> blank =
        bmp_pixels(sb.read(sb.app_data() + "/OverlayBMP/Blank128.BMP"), W, H);
    EXPECT_LT(settle_mismatches(w, blank), W * H / 100);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/overlay-set-blank128.png"));
    xc.close(w);
    ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
}

TEST_F(Overlay, AWrongSizedBitmapIsRefusedAndTheOverlayStays) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    std::vector<uint32_t> px = test_overlay(W, H);
    put_bitmap("TestOv.BMP", bmp_of(px, W, H));
    // One pixel too wide is enough to be refused. The name sorts before Blank128, which puts it on
    // the chooser's first row once the set pictures are gone.
    put_bitmap("AWide.BMP", bmp_of(test_overlay(W + 1, H), W + 1, H));
    name_overlay("TestOv.BMP");
    std::ofstream(sb.app_data() + "/AWideIcons.txt") << "";
    drop_set_pictures();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    std::string area = area_of(w);
    e2e_sleep_ms(800);

    menu_set(w);
    unsigned long d = xc.find_window("Keyboard Overlay Bitmaps", 5000);
    ASSERT_NE(d, 0u);
    e2e_sleep_ms(400);
    xc.key(d, "Return");  // the first row, AWide
    unsigned long box = wait_untitled_box(w, 5000);
    ASSERT_NE(box, 0u) << sb.read(sb.root() + "/2.log");
    e2e_sleep_ms(400);
    EXPECT_TRUE(xc.save_png(xc.root(), e2e_output_dir() + "/overlay-wrong-size.png"));
    xc.key(box, "Return");
    e2e_sleep_ms(600);
    // The refusal must leave both the saved name and the picture on the face as they were.
    EXPECT_EQ(sb.read(sb.app_data() + "/VOC/OVERLAY." + area), "TestOv.BMP");
    EXPECT_LT(settle_mismatches(w, px), W * H / 100);
    xc.close(w);
    ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
}

}  // namespace
