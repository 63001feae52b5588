#include "ui/fonts.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/text.h"
#include "ui/display.h"

const int font_nominal_height[7] = {12, 16, 18, 21, 23, 31, 42};

namespace {

DeviceFont g_fonts[7];
bool g_loaded = false;
std::once_flag g_once;

// The code point a byte is drawn with. Control bytes draw nothing, except 27, which marks
// a shortened text and is drawn as an ellipsis; the hard space is a blank.
uint32_t glyph_code_point(int b) {
    if (b == 27) return 0x2026;
    b = disp_drawn_byte(uint8_t(b));
    uint32_t cp = cp1252_code_point(uint8_t(b));
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
    return cp;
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
