#pragma once
// Glyph rasterising with FreeType: anti-aliased coverage bitmaps and hinted integer
// advances of code points from a TrueType file. The device fonts are built on it.

#include <cstdint>
#include <string>
#include <vector>

struct RasterGlyph {
    int advance = 0;        // pixels, rounded
    int left = 0, top = 0;  // bitmap offset from the pen position and the baseline
    int w = 0, h = 0;
    std::vector<uint8_t> alpha;  // w x h coverage, 0..255
    bool present = false;        // the face has a glyph for the code point
};

// Rasterises code points cps[0..n-1] of the face in file at a size of size_26_6 / 64
// pixels per em into out[0..n-1]; a code point 0 is left empty. False when the file
// cannot be loaded (out is then untouched).
bool font_raster(const std::string &file, long size_26_6, const uint32_t *cps, int n,
                 RasterGlyph *out);

// Host path of a font file by its file name: $KV_FONT_DIR, then the system font folders.
// Empty when not found.
std::string font_find_file(const char *file_name);
