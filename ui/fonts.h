#pragma once
// The seven device fonts: DejaVu Sans Condensed, Bold for fonts 0-2 and Regular for 3-6,
// at the pixel size that gives each font exactly its nominal height. One glyph per byte
// value (Windows-1252), integer advances, no kerning.

#include <cstdint>

#include "platform/font_raster.h"

struct DeviceFont {
    int height = 0;  // line height
    int ascent = 0;  // baseline below the line top
    RasterGlyph glyph[256];
};

// The font of an index (0..6, any other index is font 3); built on first use, thread-safe.
const DeviceFont &fonts_get(int index);
// True when the font files were found and loaded.
bool fonts_loaded();
// Builds the fonts on a thread of their own, for the program's start-up to go on meanwhile;
// their first use waits for them.
void fonts_build_early();
// Nominal heights of fonts 0..6.
extern const int font_nominal_height[7];
