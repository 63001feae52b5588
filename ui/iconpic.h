#pragma once
// Icon pictures: every icon has a 74 x 62 picture of palette indexes in a file of its own
// under the data folder, run-length coded (RLE8, bottom row first) after an 18-byte header.
// This module finds the file for an icon name, decodes it and draws it into the face.

#include <cstddef>
#include <cstdint>

constexpr int ICON_WIDTH = 74;
constexpr int ICON_HEIGHT = 62;
constexpr int ICON_STRIDE = 76;  // 74 pixels and 2 fill bytes per decoded row
constexpr size_t ICON_PIXELS_SIZE = size_t(ICON_STRIDE) * ICON_HEIGHT;  // 4712
constexpr size_t ICON_HEADER_SIZE = 18;
constexpr size_t ICON_DATA_MAX = 8192;  // the reader's work buffer
constexpr size_t ICON_PATH_MAX = 60;    // the path buffer, terminator included

// Device path of the picture file of an icon, in a static buffer that the next call
// overwrites: "Icons\" ["PCS\" for a name ending in '!'] + first character + "\" + group
// folder of the second character + name + ".TVN". A name that is not a plain name (empty,
// a separator, "." or "..") has no path: the result is the empty text.
const char *icon_file_path(const char *name);

// Decodes the picture file at a device path into pixels (ICON_PIXELS_SIZE bytes, top row
// first, ICON_STRIDE bytes a row). 1 on success; 0 when the file is missing or damaged.
int read_icon_file(const char *path, uint8_t *pixels);

// Draws the named icon with its top-left corner at (x, y), stretched by scale (> 0):
// trunc(74 x scale) by trunc(62 x scale). A missing or damaged picture draws a white box
// of that size instead.
void draw_icon(int x, int y, const char *name, double scale);
