/*
 * Draws anti-aliased shapes and lettering into an in-memory RGB image. Shapes are described by a
 * signed distance, negative inside; art_shape turns the distance at each pixel centre into
 * coverage and art_blend mixes the colour in by that amount. Rounded boxes, outlines, discs, lines
 * and triangles differ only in the distance and bounding box they hand over. Text uses glyphs
 * rastered from an installed font, kept in a cache by size, or else strokes built from line
 * segments and drawn as one shape. An image must be sized with art_new before drawing, and pixels
 * outside it are skipped.
 */
#include "ui/res_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/font_raster.h"

// Packs to 0xRRGGBB. Each channel is rounded and then clamped, so an out-of-range value cannot
// spill into its neighbour: 300, -5, 127.6 becomes 255, 0, 128.
uint32_t rgb_pack(Rgb c) {
    auto ch = [](float v) {
        int i = int(std::lround(v));
        return uint32_t(std::clamp(i, 0, 255));
    };
    return ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

// Linear mix, a at t = 0 and b at t = 1. t is not clamped here, so callers keep it in 0..1.
Rgb rgb_mix(Rgb a, Rgb b, float t) {
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Drops whatever the image held and fills it afresh, row by row from the top. w and h must not be
// negative, since they are converted to size_t.
void art_new(RgbImage &img, int w, int h, uint32_t fill) {
    img.w = w;
    img.h = h;
    img.px.assign(size_t(w) * size_t(h), fill);
}

void art_set(RgbImage &img, int x, int y, uint32_t c) {
    if (x < 0 || y < 0 || x >= img.w || y >= img.h) return;
    img.px[size_t(y) * img.w + x] = c;
}

// Mixes c over the stored pixel. The result is packed back to 8 bits a channel each time, so
// overlapping translucent shapes add up in drawing order.
void art_blend(RgbImage &img, int x, int y, Rgb c, float alpha) {
    if (x < 0 || y < 0 || x >= img.w || y >= img.h || alpha <= 0) return;
    uint32_t &p = img.px[size_t(y) * img.w + x];
    if (alpha >= 1) {
        p = rgb_pack(c);
        return;
    }
    p = rgb_pack(rgb_mix(rgb_hex(p), c, alpha));
}

// x1 and y1 are one past the last pixel. The loop limits do the clipping, and an empty or reversed
// box draws nothing.
void art_rect(RgbImage &img, int x0, int y0, int x1, int y1, uint32_t c) {
    for (int y = std::max(y0, 0); y < std::min(y1, img.h); y++)
        for (int x = std::max(x0, 0); x < std::min(x1, img.w); x++)
            img.px[size_t(y) * img.w + x] = c;
}

// Folds the point into one quarter around the centre and measures to the box shrunk by r, then
// takes r off. For a 10 by 10 box with r = 2 the centre gives -3 - 2 = -5, and a point 2 to the
// right of the side gives 4 - 2 = 2. r should be at most half the shorter side.
float sd_round_rect(float px, float py, float x0, float y0, float x1, float y1, float r) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    float hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
    float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - r;
}

float sd_circle(float px, float py, float cx, float cy, float r) {
    return std::hypot(px - cx, py - cy) - r;
}

// Projects the point onto the line and clamps to the two ends, so beyond an end the distance is to
// that end point. A segment of zero length uses t = 0 and acts as a point instead of dividing by
// zero.
float sd_segment(float px, float py, float ax, float ay, float bx, float by) {
    float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    float l2 = vx * vx + vy * vy;
    float t = l2 > 0 ? std::clamp((wx * vx + wy * vy) / l2, 0.f, 1.f) : 0.f;
    return std::hypot(wx - t * vx, wy - t * vy);
}

// The box limits the work and must cover the shape and its soft edge, or the edge is cut off. x1
// and y1 are exclusive, and the box may reach outside the image because it is clipped here.
void art_shape(RgbImage &img, int x0, int y0, int x1, int y1, const ArtDist &d, const ArtColour &c,
               float alpha) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, img.w);
    y1 = std::min(y1, img.h);
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            float fx = x + 0.5f, fy = y + 0.5f;
            // Coverage falls from 1 to 0 over one pixel around the edge: d = -0.5 gives 1, d = 0
            // gives 0.5 and d = 0.5 gives 0.
            float cov = std::clamp(0.5f - d(fx, fy), 0.f, 1.f);
            if (cov > 0) art_blend(img, x, y, c(fx, fy), cov * alpha);
        }
}

void art_shape_solid(RgbImage &img, int x0, int y0, int x1, int y1, const ArtDist &d, Rgb c,
                     float alpha) {
    art_shape(
        img, x0, y0, x1, y1, d, [c](float, float) { return c; }, alpha);
}

namespace {
// lo and hi widen a box by at least one pixel for the soft edge. Edges at 10.0 and 20.0 give 9 and
// 21, so pixels 9 to 20 are visited.
int lo(float v) {
    return int(std::floor(v)) - 1;
}
int hi(float v) {
    return int(std::ceil(v)) + 1;
}
}  // namespace

void art_round_rect(RgbImage &img, float x0, float y0, float x1, float y1, float r, Rgb top,
                    Rgb bottom, float alpha) {
    // The gradient runs from top at y0 to bottom at y1. The minimum of 1 keeps the division sound
    // for a box with no height.
    float h = std::max(y1 - y0, 1.f);
    art_shape(
        img, lo(x0), lo(y0), hi(x1), hi(y1),
        [=](float px, float py) { return sd_round_rect(px, py, x0, y0, x1, y1, r); },
        [=](float, float py) { return rgb_mix(top, bottom, std::clamp((py - y0) / h, 0.f, 1.f)); },
        alpha);
}

void art_round_outline(RgbImage &img, float x0, float y0, float x1, float y1, float r, float wpx,
                       Rgb c, float alpha) {
    art_shape_solid(
        img, lo(x0), lo(y0), hi(x1), hi(y1),
        [=](float px, float py) {
            float d = sd_round_rect(px, py, x0, y0, x1, y1, r);
            // Keeps only the band from the edge to wpx inside it. With wpx = 2, d = -1 gives -1,
            // in the band, while d = -3 gives max(-3, 1) = 1, outside. The outline therefore never
            // grows past the box.
            return std::max(d, -d - wpx);
        },
        c, alpha);
}

void art_disc(RgbImage &img, float cx, float cy, float r, Rgb c, float alpha) {
    art_shape_solid(
        img, lo(cx - r), lo(cy - r), hi(cx + r), hi(cy + r),
        [=](float px, float py) { return sd_circle(px, py, cx, cy, r); }, c, alpha);
}

// Taking half the width from the distance to a segment gives a stroke with round ends, which reach
// r past both end points. The box is widened by r for that reason.
void art_line(RgbImage &img, float ax, float ay, float bx, float by, float wpx, Rgb c,
              float alpha) {
    float r = wpx / 2;
    art_shape_solid(
        img, lo(std::min(ax, bx) - r), lo(std::min(ay, by) - r), hi(std::max(ax, bx) + r),
        hi(std::max(ay, by) + r),
        [=](float px, float py) { return sd_segment(px, py, ax, ay, bx, by) - r; }, c, alpha);
}

void art_triangle(RgbImage &img, float ax, float ay, float bx, float by, float cx, float cy, Rgb c,
                  float alpha) {
    // Inside when on the same side of all three edges; distance from the nearest edge.
    float area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    // The sign of the area tells the winding of the corners, so they may come in either order.
    float s = area < 0 ? -1.f : 1.f;
    auto edge = [s](float px, float py, float x0, float y0, float x1, float y1) {
        float ex = x1 - x0, ey = y1 - y0;
        float len = std::hypot(ex, ey);
        // Signed distance to the edge's line, negative inside. For corners (0,0), (10,0), (0,10)
        // the point (2,3) is -30 / 10 = -3 from the first edge. len is a divisor, so the corners
        // must be distinct.
        return -s * (ex * (py - y0) - ey * (px - x0)) / len;
    };
    art_shape_solid(
        img, lo(std::min({ax, bx, cx})), lo(std::min({ay, by, cy})), hi(std::max({ax, bx, cx})),
        hi(std::max({ay, by, cy})),
        [=](float px, float py) {
            return std::max({edge(px, py, ax, ay, bx, by), edge(px, py, bx, by, cx, cy),
                             edge(px, py, cx, cy, ax, ay)});
        },
        c, alpha);
}

// Stroke lettering. Each glyph is a set of polylines on a grid six units high (0 at the
// top of the capitals, 6 at the baseline): "M x y" starts a line, "L x y" continues it,
// "A cx cy rx ry a0 a1" continues it along an elliptic arc (degrees, 0 = +x, 90 = down).
namespace {

struct Glyph {
    char ch;
    float width;
    const char *path;
};

// Capitals and digits only; other characters advance like a space. width counts from the centre
// lines of the strokes, which is why 'I' has 0, and the stroke thickness is added by the callers.
const Glyph kGlyphs[] = {
    {'A', 4.2f, "M 0 6 L 2.1 0 L 4.2 6 M 0.7 4.1 L 3.5 4.1"},
    {'B', 3.8f,
     "M 0 3 L 2.3 3 A 2.3 4.5 1.5 1.5 -90 90 L 0 6 L 0 0 L 2.1 0 A 2.1 1.5 1.4 1.5 -90 90"},
    {'C', 4.0f, "A 2.4 3 2.4 3 -40 -320"},
    {'D', 4.0f, "M 0 0 L 0 6 L 1.4 6 A 1.4 3 2.6 3 90 -90 L 0 0"},
    {'E', 3.4f, "M 3.4 0 L 0 0 L 0 6 L 3.4 6 M 0 3 L 2.8 3"},
    {'F', 3.3f, "M 3.3 0 L 0 0 L 0 6 M 0 3 L 2.7 3"},
    {'G', 4.3f, "A 2.4 3 2.4 3 -40 -360 L 4.8 3.4 L 2.7 3.4"},
    {'H', 4.0f, "M 0 0 L 0 6 M 4 0 L 4 6 M 0 3 L 4 3"},
    {'I', 0.0f, "M 0 0 L 0 6"},
    {'J', 3.0f, "M 3 0 L 3 4.5 A 1.5 4.5 1.5 1.5 0 180"},
    {'K', 3.9f, "M 0 0 L 0 6 M 3.8 0 L 0 3.9 M 1.4 2.5 L 3.9 6"},
    {'L', 3.3f, "M 0 0 L 0 6 L 3.3 6"},
    {'M', 5.0f, "M 0 6 L 0 0 L 2.5 4.4 L 5 0 L 5 6"},
    {'N', 4.0f, "M 0 6 L 0 0 L 4 6 L 4 0"},
    {'O', 4.8f, "A 2.4 3 2.4 3 0 360"},
    {'P', 3.8f, "M 0 6 L 0 0 L 2.2 0 A 2.2 1.6 1.6 1.6 -90 90 L 0 3.2"},
    {'Q', 4.8f, "A 2.4 3 2.4 3 0 360 M 3.0 4.4 L 4.8 6.3"},
    {'R', 3.9f, "M 0 6 L 0 0 L 2.2 0 A 2.2 1.6 1.6 1.6 -90 90 L 0 3.2 M 2.0 3.2 L 3.9 6"},
    {'S', 3.8f, "A 1.9 1.5 1.8 1.5 -25 -270 A 1.9 4.5 1.9 1.5 -90 155"},
    {'T', 4.0f, "M 0 0 L 4 0 M 2 0 L 2 6"},
    {'U', 4.0f, "M 0 0 L 0 4 A 2 4 2 2 180 0 L 4 0"},
    {'V', 4.2f, "M 0 0 L 2.1 6 L 4.2 0"},
    {'W', 5.8f, "M 0 0 L 1.45 6 L 2.9 1.4 L 4.35 6 L 5.8 0"},
    {'X', 4.0f, "M 0 0 L 4 6 M 4 0 L 0 6"},
    {'Y', 4.2f, "M 0 0 L 2.1 3.2 L 4.2 0 M 2.1 3.2 L 2.1 6"},
    {'Z', 3.8f, "M 0 0 L 3.8 0 L 0 6 L 3.8 6"},
    {'0', 3.8f, "A 1.9 3 1.9 3 0 360"},
    {'1', 3.8f, "M 0.9 1.2 L 2.3 0 L 2.3 6"},
    {'2', 3.8f, "A 1.9 1.8 1.8 1.8 -165 15 L 0 6 L 3.8 6"},
    {'3', 3.8f, "A 1.8 1.5 1.7 1.5 -160 90 A 1.9 4.5 1.9 1.5 -90 160"},
    {'4', 3.8f, "M 2.8 6 L 2.8 0 L 0 4.2 L 3.8 4.2"},
    {'5', 3.8f, "M 3.5 0 L 0.5 0 L 0.2 2.9 A 1.9 4.1 1.9 1.9 -150 155"},
    {'6', 3.8f, "A 1.9 4.1 1.9 1.9 0 360 M 0.05 3.9 L 0.5 2.0 L 1.6 0.5 L 3.0 0"},
    {'7', 3.8f, "M 0 0 L 3.8 0 L 1.3 6"},
    {'8', 3.8f, "A 1.9 1.5 1.6 1.5 0 360 A 1.9 4.5 1.9 1.5 0 360"},
    {'9', 3.8f, "A 1.9 1.9 1.9 1.9 0 360 M 3.75 2.1 L 3.3 4.0 L 2.2 5.5 L 0.8 6"},
};

constexpr float kGap = 1.5f;    // space between glyphs, in units
constexpr float kSpace = 2.6f;  // width of ' '

const Glyph *glyph_for(char c) {
    for (const Glyph &g : kGlyphs)
        if (g.ch == c) return &g;
    return nullptr;
}

// One straight piece of a letter, in grid units when glyph_segments makes it and in pixels once
// stroke_text has scaled it.
struct Seg {
    float ax, ay, bx, by;
};

// Segments of a glyph in units, offset by ox.
void glyph_segments(const Glyph &g, float ox, std::vector<Seg> &out) {
    const char *p = g.path;
    bool have = false;
    float cx = 0, cy = 0;
    // strtof skips the spaces before a number and p moves to its end, so each call reads the next
    // number. The calls stand in separate declarators because their order matters.
    auto num = [&p]() {
        char *end;
        float v = std::strtof(p, &end);
        p = end;
        return v;
    };
    // Draws from the pen to the new point and moves the pen. With no pen position yet it only sets
    // one, so a path can start without a stray line.
    auto to = [&](float x, float y) {
        if (have) out.push_back({cx + ox, cy, x + ox, y});
        cx = x;
        cy = y;
        have = true;
    };
    while (*p) {
        while (*p == ' ') p++;
        char op = *p;
        if (!op) break;
        p++;
        if (op == 'M') {
            float x = num(), y = num();
            cx = x;
            cy = y;
            have = true;
        } else if (op == 'L') {
            float x = num(), y = num();
            to(x, y);
        } else if (op == 'A') {
            float acx = num(), acy = num(), rx = num(), ry = num(), a0 = num(), a1 = num();
            // One step for every 10 degrees and at least 4: a half circle gets 18 pieces, a full
            // one 36.
            int steps = std::max(4, int(std::fabs(a1 - a0) / 10));
            for (int i = 0; i <= steps; i++) {
                float a = (a0 + (a1 - a0) * i / steps) * 3.14159265f / 180;
                float x = acx + rx * std::cos(a), y = acy + ry * std::sin(a);
                // An arc that opens a path, as in 'O', only places the pen at its first point.
                // Otherwise a line joins the pen to the arc, so an arc meant to continue smoothly
                // starts where the pen stands: 'U' goes down to (0, 4) and its arc begins there.
                if (i == 0 && !have) {
                    cx = x;
                    cy = y;
                    have = true;
                } else {
                    to(x, y);
                }
            }
        }
    }
}

// Gaps are counted only between characters: "AB" is 4.2 + 1.5 + 3.8 = 9.5 units. The advance must
// match the loop in stroke_text, or centred and right-aligned text would be off.
float text_units(const char *text) {
    float w = 0;
    int n = 0;
    for (const char *t = text; *t; t++) {
        const Glyph *g = glyph_for(*t);
        if (n++) w += kGap;
        w += g ? g->width : kSpace;
    }
    return w;
}

}  // namespace

namespace {

void stroke_text(RgbImage &img, float x, float y, const char *text, float cap, float stroke, Rgb c,
                 int align, float alpha) {
    float s = cap / 6, r = stroke / 2;
    // The strokes stick out by half their thickness on both sides, so one full stroke is added.
    // "AB" with cap 12 and stroke 2 is 9.5 * 2 + 2 = 21 pixels. For the same reason the centre
    // lines start at left + r.
    float w = text_units(text) * cap / 6 + stroke;
    float left = align == 1 ? x - w / 2 : align == 2 ? x - w : x;
    std::vector<Seg> segs;
    float ox = 0;
    int n = 0;
    for (const char *t = text; *t; t++) {
        const Glyph *g = glyph_for(*t);
        if (n++) ox += kGap;
        if (g) glyph_segments(*g, ox, segs);
        ox += g ? g->width : kSpace;
    }
    // Text with no drawable character, such as only spaces, has nothing to paint.
    if (segs.empty()) return;
    float bx = left + r, by = y;
    for (Seg &sg : segs) {
        sg.ax = bx + sg.ax * s;
        sg.bx = bx + sg.bx * s;
        sg.ay = by + sg.ay * s;
        sg.by = by + sg.by * s;
    }
    // The box goes to 1.1 times the capital height because the tail of 'Q' drops to 6.3 units,
    // 1.05 times it.
    art_shape_solid(
        img, int(std::floor(left)) - 1, int(std::floor(y - r)) - 1, int(std::ceil(left + w)) + 1,
        int(std::ceil(y + cap * 1.1f + r)) + 1,
        [&segs, r](float px, float py) {
            // The nearest segment decides, so the whole text is one shape. Strokes drawn one by
            // one would blend twice where they cross and show darker or lighter spots when alpha
            // is below 1.
            float d = 1e9f;
            for (const Seg &sg : segs)
                d = std::min(d, sd_segment(px, py, sg.ax, sg.ay, sg.bx, sg.by));
            return d - r;
        },
        c, alpha);
}

}  // namespace

// Labels are set in DejaVu Sans Condensed Bold when it is installed, else in the stroke
// lettering above. Glyph sets by pixel size; the art is drawn under the resource lock.
namespace {

constexpr float kCapPerEm = 0.729f;  // capital height of the face, in ems

// Returns the glyph set for a capital height, or null when the stroke lettering must serve. The
// pointer stays valid as more sizes are added, since a std::map does not move its elements.
const std::vector<RasterGlyph> *face_glyphs(float cap) {
    static std::map<long, std::vector<RasterGlyph>> sets;
    // Looked up once per run; when the face is not found, the empty name is kept and later calls
    // return at once.
    static std::string file = font_find_file("DejaVuSansCondensed-Bold.ttf");
    if (file.empty()) return nullptr;
    // The em size in 64ths of a pixel, which is also the cache key: cap 10 gives 10 / 0.729 * 64,
    // rounded to 878.
    long size = std::lround(cap / kCapPerEm * 64);
    auto it = sets.find(size);
    if (it == sets.end()) {
        std::vector<RasterGlyph> g(128);
        uint32_t cps[128];
        for (int c = 0; c < 128; c++) cps[c] = c >= 32 && c < 127 ? uint32_t(c) : 0;
        // A failed raster is not stored, so the next call for this size tries again.
        if (!font_raster(file, size, cps, 128, g.data())) return nullptr;
        it = sets.emplace(size, std::move(g)).first;
    }
    return &it->second;
}

// The mask keeps the index inside the set's 128 entries, whatever the byte. art_text uses the same
// mask, so the measured and drawn widths agree.
int face_text_width(const std::vector<RasterGlyph> &g, const char *text) {
    int w = 0;
    for (const char *t = text; *t; t++) w += g[uint8_t(*t) & 127].advance;
    return w;
}

}  // namespace

// Chooses between face and strokes by the same test as art_text, so a label is measured in the
// lettering it is drawn in. stroke counts only for the stroke lettering.
float art_text_width(const char *text, float cap, float stroke) {
    if (const std::vector<RasterGlyph> *g = face_glyphs(cap))
        return float(face_text_width(*g, text));
    return text_units(text) * cap / 6 + stroke;
}

void art_text(RgbImage &img, float x, float y, const char *text, float cap, float stroke, Rgb c,
              int align, float alpha) {
    if (const std::vector<RasterGlyph> *g = face_glyphs(cap)) {
        int w = face_text_width(*g, text);
        // align 1 centres on x, 2 ends at x, and any other value starts there. The start is
        // rounded once and the advances are whole pixels, so the spacing does not depend on where
        // the text stands.
        int pen = int(std::lround(align == 1 ? x - w / 2.f : align == 2 ? x - w : x));
        // y is the top of the capitals, so the baseline lies cap below it. Each glyph's bitmap
        // then starts gl.top rows above the baseline.
        int base = int(std::lround(y + cap));
        for (const char *t = text; *t; t++) {
            const RasterGlyph &gl = (*g)[uint8_t(*t) & 127];
            for (int j = 0; j < gl.h; j++)
                for (int i = 0; i < gl.w; i++)
                    art_blend(img, pen + gl.left + i, base - gl.top + j, c,
                              alpha * gl.alpha[size_t(j) * gl.w + i] / 255.f);
            pen += gl.advance;
        }
        return;
    }
    stroke_text(img, x, y, text, cap, stroke, c, align, alpha);
}
