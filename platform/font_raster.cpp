/*
 * Finds a font file in a few folders and renders chosen characters of it into plain alpha bitmaps
 * with FreeType. The search gives the first file that can be read, or an empty string, which the
 * renderer answers with false. FreeType is started and shut down within each render call, so no
 * font state is carried between calls.
 */
#include "platform/font_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>

#include "platform/file.h"

namespace {

bool readable(const std::string &p) { return file_probe(p) == FileStatus::ok; }

}  // namespace

std::string font_find_file(const char *file_name) {
    if (const char *dir = getenv("KV_FONT_DIR")) {
        std::string p = std::string(dir) + "/" + file_name;
        if (readable(p)) return p;
    }
    static const char *const dirs[] = {
        "/usr/share/fonts/truetype/dejavu/",
        "/usr/share/fonts/dejavu/",
        "/usr/share/fonts/TTF/",
        "/usr/local/share/fonts/",
    };
    for (const char *dir : dirs) {
        std::string p = std::string(dir) + file_name;
        if (readable(p)) return p;
    }
    return std::string();
}

bool font_raster(const std::string &file, long size_26_6, const uint32_t *cps, int n,
                 RasterGlyph *out) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return false;
    FT_Face face = nullptr;
    if (file.empty() || FT_New_Face(lib, file.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(lib);
        return false;
    }
    // At 72 dpi one point is one pixel.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(size_26_6), 72, 72);
    for (int i = 0; i < n; i++) {
        RasterGlyph &g = out[i];
        // Reset first, so a character skipped below leaves a default glyph; the call still returns
        // true.
        g = RasterGlyph();
        if (cps[i] == 0) continue;
        FT_UInt gi = FT_Get_Char_Index(face, cps[i]);
        if (gi == 0 || FT_Load_Glyph(face, gi, FT_LOAD_DEFAULT) != 0) continue;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
        FT_GlyphSlot s = face->glyph;
        g.present = true;
        // The advance is in 1/64 pixel, and adding 32 rounds to the nearest: 600 gives 9 and 610
        // gives 10.
        g.advance = int((s->advance.x + 32) >> 6);
        g.left = s->bitmap_left;
        g.top = s->bitmap_top;
        g.w = int(s->bitmap.width);
        g.h = int(s->bitmap.rows);
        g.alpha.assign(size_t(g.w) * size_t(g.h), 0);
        for (int y = 0; y < g.h; y++) {
            // Rows in FreeType's buffer are pitch bytes apart, which may exceed the width, while
            // alpha is packed. The copy is needed because the next FT_Load_Glyph reuses the slot.
            const uint8_t *row = s->bitmap.buffer + y * s->bitmap.pitch;
            for (int x = 0; x < g.w; x++) g.alpha[size_t(y) * size_t(g.w) + size_t(x)] = row[x];
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return true;
}
