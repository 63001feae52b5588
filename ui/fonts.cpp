#include "ui/fonts.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/text.h"
#include "platform/thread.h"
#include "ui/display.h"

const int font_nominal_height[7] = {12, 16, 18, 21, 23, 31, 42};

namespace {

DeviceFont g_fonts[7];
bool g_loaded = false;
std::once_flag g_once;

// The code point a byte is drawn with. Control bytes draw nothing (27 and 129 get glyphs of
// their own below); the hard space is a blank.
uint32_t glyph_code_point(int b) {
    b = disp_drawn_byte(uint8_t(b));
    uint32_t cp = cp1252_code_point(uint8_t(b));
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
    return cp;
}

// The back mark (27: in front of a shortened text, and the predicted-word window's back
// cell) and the more mark (129) are filled triangles pointing left and right, as wide as
// '>' and standing on the baseline up to the height of the small letters.
void make_triangle(DeviceFont &f, int code, bool right) {
    RasterGlyph &g = f.glyph[code];
    int adv = f.glyph['>'].advance;
    if (adv < 3) adv = f.height / 2 > 2 ? f.height / 2 : 3;
    int h = f.ascent * 5 / 8;
    if (h < 3) h = 3;
    if (!(h & 1)) h++;
    int w = adv - 2 > 2 ? adv - 2 : 2;
    g.advance = adv;
    g.left = (adv - w) / 2;
    g.top = h;
    g.w = w;
    g.h = h;
    g.alpha.assign(size_t(w) * size_t(h), 0);
    int mid = h / 2;
    for (int r = 0; r < h; r++) {
        int d = r < mid ? r : h - 1 - r;  // distance from the tip row's far edge
        int len = (d * 2 + 1) * w / h + 1;
        if (len > w) len = w;
        for (int c = 0; c < len; c++)
            g.alpha[size_t(r) * size_t(w) + size_t(right ? c : w - 1 - c)] = 255;
    }
    g.present = true;
}

void build_all() {
    std::string regular = font_find_file("DejaVuSansCondensed.ttf");
    std::string bold = font_find_file("DejaVuSansCondensed-Bold.ttf");
    uint32_t cps[256];
    for (int c = 0; c < 256; c++) cps[c] = glyph_code_point(c);
    bool ok = true;
    for (int i = 0; i < 7; i++) {
        DeviceFont &f = g_fonts[i];
        int h = font_nominal_height[i];
        // The face's line is 1901 units above the baseline and 483 below, of 2384.
        f.ascent = int(1901.0 * h / 2384.0 + 0.5);
        f.height = f.ascent + int(483.0 * h / 2384.0 + 0.5);
        long size = long(int64_t(h) * 2048 * 64 / 2384);
        if (!font_raster(i <= 2 ? bold : regular, size, cps, 256, f.glyph)) {
            ok = false;
            for (int c = 0; c < 256; c++) f.glyph[c].advance = cps[c] ? h / 2 : 0;
        }
    }
    for (DeviceFont &f : g_fonts) {
        make_triangle(f, 27, false);
        make_triangle(f, 129, true);
    }
    g_loaded = ok;
    if (!ok) fprintf(stderr, "kelvador: DejaVu Sans Condensed not found; text will not show\n");
}

}  // namespace

const DeviceFont &fonts_get(int index) {
    std::call_once(g_once, build_all);
    if (index < 0 || index > 6) index = 3;
    return g_fonts[index];
}

bool fonts_loaded() {
    std::call_once(g_once, build_all);
    return g_loaded;
}

void fonts_build_early() {
    static PlatThread builder;
    // An early exit waits for the builder before the fonts are destroyed.
    if (builder.start([](void *) { fonts_loaded(); }, nullptr)) atexit([] { builder.wait(-1); });
}
