/*
 * Builds pictures in memory and encodes them as BMP files, so that a decoder can be tested against
 * the exact pixels that went in. test_picture picks only colours its BmpForm can hold, and
 * make_bmp called with the same form then loses nothing. Both sides draw on test_palette_colour
 * and test_expand, so a change to either function changes pictures and files together.
 * read_source_file fetches files of the source tree for comparison.
 */
#pragma once
// Test pictures for the overlay tests and BMP files of every form the reader takes.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ui/resources.h"

// How a test BMP is written: bits per pixel; compression 0 plain, 3 bit-fields (5-6-5 for
// 16 bits, the bytes reversed for 32); a V5 header; rows top first.
struct BmpForm {
    int bpp = 24;
    int comp = 0;
    bool v5 = false;
    bool top_down = false;
};

// Since 37 is odd, the red part differs for each i from 0 to 255, so a colour leads back to one
// index. Entry 1 is red 48, green 96, blue 253.
inline uint32_t test_palette_colour(int i) {
    return uint32_t((i * 37 + 11) & 0xFF) << 16 | uint32_t((i * 91 + 5) & 0xFF) << 8 |
           uint32_t((i * 53 + 200) & 0xFF);
}

// Scales so that the largest value gives 255, rounding down: 16 of 5 bits gives 16 * 255 / 31 =
// 131.
inline uint32_t test_expand(uint32_t v, int bits) {
    return v * 255 / ((1u << bits) - 1);
}

// A picture whose colours the given form holds exactly.
inline RgbImage test_picture(int w, int h, const BmpForm &form, int seed = 0) {
    RgbImage img;
    img.w = w, img.h = h;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int n = x * 3 + y * 7 + seed * 13;
            uint32_t c;
            if (form.bpp <= 8) {
                c = test_palette_colour(n % (1 << form.bpp));
            } else if (form.bpp == 16) {
                int gbits = form.comp == 3 ? 6 : 5;
                c = test_expand(uint32_t(n) % 32, 5) << 16 |
                    test_expand(uint32_t(n / 3) % (1u << gbits), gbits) << 8 |
                    test_expand(uint32_t(n / 5 + 7) % 32, 5);
            } else {
                // The unsigned multiplication wraps, which spreads neighbouring n over quite
                // different colours.
                c = uint32_t(n * 2654435761u) & 0xFFFFFF;
            }
            img.px.push_back(c);
        }
    return img;
}
inline RgbImage test_picture(int w, int h, int bpp, int seed = 0) {
    BmpForm s;
    s.bpp = bpp;
    return test_picture(w, h, s, seed);
}

inline void test_put32(std::vector<uint8_t> &f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) f[at + i] = uint8_t(v >> (8 * i));
}

// The component value of bits that expands to c.
inline uint32_t test_shrink(uint32_t c, int bits) {
    for (uint32_t v = 0; v < (1u << bits); v++)
        if (test_expand(v, bits) == c) return v;
    return 0;
}

inline std::vector<uint8_t> make_bmp(const RgbImage &img, const BmpForm &form) {
    const int hsize = form.v5 ? 124 : 40;
    // A V5 header holds the masks itself; after a 40-byte header they take 12 bytes more, which
    // moves the palette and the pixels.
    const bool masks_after = form.comp == 3 && !form.v5;
    const int colours = form.bpp <= 8 ? 1 << form.bpp : 0;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 * 4 = 16
    // bytes.
    const size_t row = (size_t(img.w) * size_t(form.bpp) + 31) / 32 * 4;
    const size_t off = 14 + size_t(hsize) + (masks_after ? 12 : 0) + size_t(colours) * 4;
    std::vector<uint8_t> f(off + row * size_t(img.h), 0);
    f[0] = 'B', f[1] = 'M';
    test_put32(f, 2, uint32_t(f.size()));
    test_put32(f, 10, uint32_t(off));
    test_put32(f, 14, uint32_t(hsize));
    test_put32(f, 18, uint32_t(img.w));
    test_put32(f, 22, form.top_down ? uint32_t(-img.h) : uint32_t(img.h));
    f[26] = 1;
    f[28] = uint8_t(form.bpp);
    test_put32(f, 30, uint32_t(form.comp));
    test_put32(f, 34, uint32_t(row * size_t(img.h)));
    test_put32(f, 38, 2573);
    test_put32(f, 42, 2183);
    uint32_t rm = 0, gm = 0, bm = 0;
    if (form.comp == 3) {
        if (form.bpp == 16)
            rm = 0xF800, gm = 0x07E0, bm = 0x001F;
        else
            rm = 0x0000FF00, gm = 0x00FF0000, bm = 0xFF000000;
        size_t at = masks_after ? 14 + 40 : 14 + 40;
        test_put32(f, at, rm);
        test_put32(f, at + 4, gm);
        test_put32(f, at + 8, bm);
    }
    size_t pal = 14 + size_t(hsize) + (masks_after ? 12 : 0);
    for (int i = 0; i < colours; i++) {
        uint32_t c = test_palette_colour(i);
        f[pal + 4 * i] = uint8_t(c), f[pal + 4 * i + 1] = uint8_t(c >> 8);
        f[pal + 4 * i + 2] = uint8_t(c >> 16);
    }
    for (int y = 0; y < img.h; y++) {
        // Bottom-up files store the last picture row first, so y = 0 lands in the last file row.
        uint8_t *out = &f[off + row * size_t(form.top_down ? y : img.h - 1 - y)];
        for (int x = 0; x < img.w; x++) {
            uint32_t c = img.px[size_t(y) * img.w + x];
            uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
            if (form.bpp <= 8) {
                int idx = 0;
                while (idx < colours && test_palette_colour(idx) != c) idx++;
                size_t bit = size_t(x) * size_t(form.bpp);
                // The leftmost pixel takes the high bits: at 4 bits, x = 0 shifts by 4 and x = 1
                // by 0. The OR relies on the buffer starting as zeros.
                out[bit / 8] |= uint8_t(idx << (8 - form.bpp - bit % 8));
            } else if (form.bpp == 16) {
                uint32_t v =
                    form.comp == 3
                        ? test_shrink(r, 5) << 11 | test_shrink(g, 6) << 5 | test_shrink(b, 5)
                        : test_shrink(r, 5) << 10 | test_shrink(g, 5) << 5 | test_shrink(b, 5);
                out[2 * x] = uint8_t(v), out[2 * x + 1] = uint8_t(v >> 8);
            } else if (form.bpp == 24) {
                out[3 * x] = uint8_t(b), out[3 * x + 1] = uint8_t(g), out[3 * x + 2] = uint8_t(r);
            } else {
                // Must agree with the masks written above: red in the second byte, green in the
                // third, blue in the fourth.
                uint32_t v = form.comp == 3 ? r << 8 | g << 16 | b << 24 : c;
                test_put32(f, size_t(out - f.data()) + 4 * size_t(x), v);
            }
        }
    }
    return f;
}

// The bytes the program's BMP writer gives for a picture.
inline std::string bmp_file_of(const RgbImage &img) {
    std::vector<uint8_t> f = make_bmp(img, BmpForm{});
    return std::string(f.begin(), f.end());
}

inline std::string read_source_file(const std::string &rel) {
    // Binary mode keeps CR LF pairs, which the tests compare. A file that cannot be opened gives
    // an empty string.
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/" + rel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
