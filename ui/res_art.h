#pragma once
// A small anti-aliased painter for the resource art: shapes are signed-distance
// functions, filled with a coverage of half a pixel on each side of their edge.
// Coordinates are continuous: pixel (i, j) covers [i, i + 1) x [j, j + 1).

#include <cstddef>
#include <cstdint>
#include <functional>

#include "ui/resources.h"

struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb rgb_hex(uint32_t c) {
    return Rgb{float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255)};
}
uint32_t rgb_pack(Rgb c);
Rgb rgb_mix(Rgb a, Rgb b, float t);  // t = 0 gives a, 1 gives b

void art_new(RgbImage &img, int w, int h, uint32_t fill);
void art_blend(RgbImage &img, int x, int y, Rgb c, float alpha);
void art_set(RgbImage &img, int x, int y, uint32_t c);
void art_rect(RgbImage &img, int x0, int y0, int x1, int y1, uint32_t c);  // [x0,x1) x [y0,y1)

// Signed distances (negative inside).
float sd_round_rect(float px, float py, float x0, float y0, float x1, float y1, float r);
float sd_circle(float px, float py, float cx, float cy, float r);
float sd_segment(float px, float py, float ax, float ay, float bx, float by);

// Fills the shape within the pixel box [x0,x1) x [y0,y1); colour by pixel centre.
using ArtDist = std::function<float(float, float)>;
using ArtColour = std::function<Rgb(float, float)>;
void art_shape(RgbImage &img, int x0, int y0, int x1, int y1, const ArtDist &d, const ArtColour &c,
               float alpha = 1);
void art_shape_solid(RgbImage &img, int x0, int y0, int x1, int y1, const ArtDist &d, Rgb c,
                     float alpha = 1);

// Rounded rectangle with a vertical gradient from top to bottom colour.
void art_round_rect(RgbImage &img, float x0, float y0, float x1, float y1, float r, Rgb top,
                    Rgb bottom, float alpha = 1);
// The outline of a rounded rectangle, width wpx, inside its edge.
void art_round_outline(RgbImage &img, float x0, float y0, float x1, float y1, float r, float wpx,
                       Rgb c, float alpha = 1);
void art_disc(RgbImage &img, float cx, float cy, float r, Rgb c, float alpha = 1);
void art_line(RgbImage &img, float ax, float ay, float bx, float by, float wpx, Rgb c,
              float alpha = 1);
// Filled triangle.
void art_triangle(RgbImage &img, float ax, float ay, float bx, float by, float cx, float cy, Rgb c,
                  float alpha = 1);

// Labels in our own stroke lettering (capitals, digits, space): cap height in pixels,
// stroke width in pixels. The text's left edge (align 0), centre (1) or right edge (2)
// is at x; y is the top of the capitals.
float art_text_width(const char *text, float cap, float stroke);
void art_text(RgbImage &img, float x, float y, const char *text, float cap, float stroke, Rgb c,
              int align = 0, float alpha = 1);

// The face and the pieces the face shares with the light pictures.
constexpr uint32_t ART_LED_WELL = 0x141619;  // flat inside of every indicator light's bezel
void art_face(RgbImage &img);
// The face as the build drew it with art_face (cmake/face_gen.cpp): count words of
// 0xRRGGBB, 743 x 578, top row first.
const uint32_t *res_face_pixels(size_t *count);
void art_indicator(RgbImage &img, bool on);  // 8 x 8, on ART_LED_WELL

// The factory overlays, 739 x 315: the blank overlay of a keyboard of keys 128, 64, 32, 16,
// 8, 4 or 2 (its key cells), and the toolbox overlay with each key's toolbox entry.
void art_blank_overlay(RgbImage &img, int keys);
void art_toolbox_overlay(RgbImage &img);
