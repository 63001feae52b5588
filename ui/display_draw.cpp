// Drawing primitives: filled rectangles, bevels, bitmap resources, moved and saved
// regions, grid-cell marking and the pressed-key frame.

#include <algorithm>
#include <vector>

#include "access/scan.h"
#include "runtime/assert.h"
#include "runtime/settings.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/resources.h"

// key_highlight_on and key_highlight_off both work out the box from x, y and style, so these must
// stay the same between the two calls.
KeyHighlight key_hl;

namespace {

// The two strips of the key's picture that the pressed look paints over; key_highlight_on saves
// them and key_highlight_off puts them back.
SaveUnder hl_edge_bottom, hl_edge_right;
bool sel_brush = false;  // the checkerboard pattern of marked grid cells is in use

inline bool in_face(int x, int y) {
    return x >= 0 && y >= 0 && x < SCREEN_W && y < SCREEN_H;
}

// Both corners are inclusive and clamped to the face; crossed corners draw nothing.
void fill(ScreenDC &dc, int x1, int y1, int x2, int y2, uint32_t rgb) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, SCREEN_W - 1);
    y2 = std::min(y2, SCREEN_H - 1);
    uint32_t *px = dc.px();
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) px[y * SCREEN_W + x] = rgb;
}

}  // namespace

// Accepts its ends in either order. Ends that differ in both x and y fill the whole box between
// them.
void disp_line(ScreenDC &dc, int x1, int y1, int x2, int y2, int colour) {
    fill(dc, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2),
         palette_rgb(colour));
}

// Corners are inclusive, hence the + 1 when they become a size: x from 10 to 19 is 10 pixels wide.
// The far corner may reach 689 and 261 at most.
void disp_fill_rect(int x1, int y1, int x2, int y2, int colour) {
    ASSERT(x2 < SCREEN_RIGHT);
    ASSERT(y2 < SCREEN_BOTTOM);
    {
        ScreenDC dc;
        fill(dc, x1, y1, x2, y2, palette_rgb(colour));
    }
    disp_invalidate(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
}

void disp_fill_rect2(int x1, int y1, int x2, int y2, int colour) {
    disp_fill_rect(x1, y1, x2, y2, colour);
}

void draw_bevel_box(int x, int y, int w, int h) {
    int width = w, height = h;
    // Four rings on each side need at least 8 pixels each way, or opposite edges would overlap.
    ASSERT(width >= 8 && height >= 8);
    int R = x + w - 1, B = y + h - 1;
    {
        ScreenDC dc;
        static const int tl[4] = {252, 246, 255, 250};
        for (int i = 0; i < 4; i++) {
            disp_line(dc, x + i, y + i, R - i, y + i, tl[i]);
            // The left line stops one pixel above the bottom line of the same ring, and the right
            // line below starts one under the top line, so the light and dark edges meet in a
            // diagonal at the corners.
            disp_line(dc, x + i, y + i, x + i, B - 1 - i, tl[i]);
        }
        static const int br[4] = {250, 248, 255, 247};
        for (int i = 0; i < 4; i++) {
            disp_line(dc, x + i, B - i, R - i, B - i, br[i]);
            disp_line(dc, R - i, y + 1 + i, R - i, B - i, br[i]);
        }
    }
    disp_invalidate(x, y, w, h);
}

// Here x2 and y2 lie just outside the box, unlike the inclusive corners of disp_fill_rect2.
void draw_bevel_box2(int x1, int y1, int x2, int y2) {
    draw_bevel_box(x1, y1, x2 - x1, y2 - y1);
}

void transparent_blt(ScreenDC &dc, int x, int y, int w, int h, const RgbImage &bitmap, int srcX,
                     int srcY, int srcW, int srcH, uint32_t colour) {
    if (w <= 0 || h <= 0 || srcW <= 0 || srcH <= 0 || bitmap.w <= 0 || bitmap.h <= 0) return;
    uint32_t *px = dc.px();
    for (int j = 0; j < h; j++) {
        // Picks the nearest source pixel at or before the scaled position: shrinking 10 rows to 5,
        // row 3 reads 3 * 10 / 5 = 6. The product is 64-bit so that it cannot overflow.
        int sy = srcY + int(int64_t(j) * srcH / h);
        if (sy < 0 || sy >= bitmap.h) continue;
        for (int i = 0; i < w; i++) {
            int sx = srcX + int(int64_t(i) * srcW / w);
            if (sx < 0 || sx >= bitmap.w || !in_face(x + i, y + j)) continue;
            uint32_t c = bitmap.px[size_t(sy) * size_t(bitmap.w) + size_t(sx)] & 0xFFFFFF;
            if (c != (colour & 0xFFFFFF)) px[(y + j) * SCREEN_W + x + i] = c;
        }
    }
}

void draw_bitmap_res(int x, int y, int w, int h, int resId, int srcX, int srcY, int transparent) {
    if (!disp_screen_ready()) return;
    const RgbImage &img = res_bitmap(resId);
    if (img.w <= 0 || img.h <= 0) return;
    {
        ScreenDC dc;
        if (transparent) {
            // White is the see-through colour here, and equal source and target sizes mean no
            // scaling.
            transparent_blt(dc, x, y, w, h, img, srcX, srcY, w, h, 0xFFFFFF);
        } else {
            uint32_t *px = dc.px();
            for (int j = 0; j < h; j++) {
                int sy = srcY + j;
                if (sy < 0 || sy >= img.h) continue;
                for (int i = 0; i < w; i++) {
                    int sx = srcX + i;
                    if (sx < 0 || sx >= img.w || !in_face(x + i, y + j)) continue;
                    px[(y + j) * SCREEN_W + x + i] =
                        img.px[size_t(sy) * size_t(img.w) + size_t(sx)] & 0xFFFFFF;
                }
            }
        }
    }
    disp_invalidate(x, y, w, h);
}

// Copies the region to its new place; pixels left uncovered at the old place keep their content.
// Only the target area is marked dirty.
void disp_move_region(int x, int y, int w, int h, int dx, int dy) {
    if (w <= 0 || h <= 0) return;
    {
        ScreenDC dc;
        uint32_t *px = dc.px();
        // The temporary copy lets source and target overlap. have marks pixels that really came
        // from the face, so parts beyond its edge do not write black into the target.
        std::vector<uint32_t> tmp(size_t(w) * size_t(h), 0);
        std::vector<bool> have(tmp.size(), false);
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++)
                if (in_face(x + i, y + j)) {
                    tmp[size_t(j) * w + i] = px[(y + j) * SCREEN_W + x + i];
                    have[size_t(j) * w + i] = true;
                }
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++)
                if (have[size_t(j) * w + i] && in_face(x + dx + i, y + dy + j))
                    px[(y + dy + j) * SCREEN_W + x + dx + i] = tmp[size_t(j) * w + i];
    }
    disp_invalidate(x + dx, y + dy, w, h);
}

// A caller that already holds a guard must pass it, since opening a second one breaks the
// one-guard rule. An empty size leaves nothing held, and pixels off the face are stored as 0.
void SaveUnder::Save(int x, int y, int w, int h, ScreenDC *dc) {
    Clear();
    if (w <= 0 || h <= 0) return;
    px_.assign(size_t(w) * size_t(h), 0);
    w_ = w;
    h_ = h;
    auto copy = [&](ScreenDC &d) {
        const uint32_t *src = d.px();
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++)
                if (in_face(x + i, y + j)) px_[size_t(j) * w + i] = src[(y + j) * SCREEN_W + x + i];
    };
    if (dc) {
        copy(*dc);
    } else {
        ScreenDC own;
        copy(own);
    }
}

// The saved pixels are kept, so the region can be put back more than once and at another position.
void SaveUnder::Restore(int x, int y, ScreenDC *dc, int invalidate) {
    if (!disp_screen_ready() || !held()) return;
    auto copy = [&](ScreenDC &d) {
        uint32_t *dst = d.px();
        for (int j = 0; j < h_; j++)
            for (int i = 0; i < w_; i++)
                if (in_face(x + i, y + j))
                    dst[(y + j) * SCREEN_W + x + i] = px_[size_t(j) * w_ + i];
    };
    if (dc) {
        copy(*dc);
    } else {
        ScreenDC own;
        copy(own);
    }
    if (invalidate) disp_invalidate(x, y, w_, h_);
}

void SaveUnder::Clear() {
    px_.clear();
    px_.shrink_to_fit();
    w_ = h_ = 0;
}

// Rows and columns are turned into pixels with a fixed pitch per style. For styles other than 11
// and 12, erase makes no difference: the cell is filled with grey 247.
void draw_cell_selection(int row, int col, int style, int erase) {
    style &= 15;
    const ButtonGeometry &g = button_geometry[style];
    if (style != 11 && style != 12) {
        int x = g.dx + 91 * col + 56, y = g.dy + 72 * row + 50;
        disp_fill_rect(x, y, x + g.w - 5, y + g.h - 6, 247);
        return;
    }
    int x, y, bw, bh;
    if (style == 12) {
        x = 80 * col + g.dx + 52;
        y = 80 * row + g.dy - 4;
        if (!status.bit(30, 7)) y += 28;  // "Show Status Bar" off
        bw = g.w - 4;
        bh = g.h - 5;
    } else {
        x = 68 * col + g.dx + 52;
        y = 70 * row + g.dy + 52;
        bw = g.w - 5;
        bh = g.h - 5;
    }
    // Erasing paints plain grey, because the AND below loses bits and cannot be undone; the cell's
    // content has to be drawn again afterwards.
    if (erase) {
        disp_fill_rect(x, y, x + bw - 1, y + bh - 1, 247);
        return;
    }
    sel_brush = true;
    {
        // Checkerboard pattern AND destination: every other pixel takes the AND with the
        // pattern's dark colour, the others (white in the pattern) stay.
        ScreenDC dc;
        uint32_t *px = dc.px();
        uint32_t dark = palette_rgb(250);
        for (int j = 0; j < bh; j++)
            for (int i = 0; i < bw; i++) {
                int xx = x + i, yy = y + j;
                // The pattern follows face coordinates, not the cell's corner, so marking the same
                // area twice changes nothing more. White becomes 0x777777 and 0xBBBBBB becomes
                // 0x333333.
                if (!in_face(xx, yy) || ((xx + yy) & 1)) continue;
                px[yy * SCREEN_W + xx] &= dark;
            }
    }
    disp_invalidate(x, y, bw, bh);
}

namespace {

// False means that the style gets no pressed frame, and both callers then leave the screen alone.
bool highlight_box(int *X, int *Y, int *W, int *H) {
    int style = key_hl.style & 15;
    if (style == 11 || style == 13 || style == 15) return false;
    const ButtonGeometry &g = button_geometry[style];
    *X = key_hl.x + g.dx;
    *Y = key_hl.y + g.dy;
    *W = g.w;
    *H = g.h;
    // A box that reaches x = 690 gives up one column: 600 + 90 becomes 89 wide.
    if (*X + *W >= SCREEN_RIGHT) *W -= 1;
    return true;
}

}  // namespace

// Moves the key's picture 2 pixels right and down and draws a frame with dark edges at top left
// and white ones at bottom right. A second call without key_highlight_off between would save and
// shift the already shifted picture.
void key_highlight_on() {
    int X, Y, W, H;
    if (!highlight_box(&X, &Y, &W, &H)) return;
    led_state_save();
    // Saved before the move, which pushes these rows and columns under the new white edges. No
    // guard may be open yet, as Save and disp_move_region take their own.
    hl_edge_bottom.Save(X + 2, Y + H - 5, W - 5, 2);
    hl_edge_right.Save(X + W - 5, Y + 2, 2, H - 5);
    disp_move_region(X + 2, Y + 2, W - 4, H - 4, 2, 2);
    {
        ScreenDC dc;
        disp_line(dc, X, Y, X, Y + H - 1, 252);
        disp_line(dc, X + 1, Y + 1, X + 1, Y + H - 2, 250);
        disp_line(dc, X + 2, Y + 2, X + 2, Y + H - 3, 248);
        disp_line(dc, X, Y, X + W - 1, Y, 252);
        disp_line(dc, X + 1, Y + 1, X + W - 2, Y + 1, 250);
        disp_line(dc, X + 2, Y + 2, X + W - 3, Y + 2, 248);
        disp_line(dc, X + W - 2, Y + 2, X + W - 2, Y + H - 2, 245);
        disp_line(dc, X + W - 1, Y + 1, X + W - 1, Y + H - 1, 245);
        disp_line(dc, X + 2, Y + H - 2, X + W - 2, Y + H - 2, 245);
        disp_line(dc, X + 1, Y + H - 1, X + W - 1, Y + H - 1, 245);
    }
    disp_invalidate(X, Y, W, H);
    led_state_restore();
    key_hl.on = 1;
}

void key_highlight_off() {
    int X, Y, W, H;
    if (!key_hl.on || !highlight_box(&X, &Y, &W, &H)) return;
    // Returning below leaves key_hl.on at 1 and the saved strips in place.
    int style = key_hl.style & 15;
    // "Spell One Word" keeps the frame on the word cells.
    if (style >= 8 && style <= 10 && status.bit(29, 7)) return;
    led_state_save();
    // The picture moves back before the strips are restored; in the other order the move would
    // pick up the restored strips and copy them to the wrong place.
    disp_move_region(X + 3, Y + 3, W - 5, H - 5, -2, -2);
    {
        ScreenDC dc;
        // The open guard is handed down because Restore would otherwise open a second one.
        hl_edge_bottom.Restore(X + 2, Y + H - 5, &dc, 1);
        hl_edge_right.Restore(X + W - 5, Y + 2, &dc, 1);
        disp_line(dc, X, Y, X, Y + H - 1, 245);
        disp_line(dc, X + 1, Y + 1, X + 1, Y + H - 2, 245);
        disp_line(dc, X, Y, X + W - 1, Y, 245);
        disp_line(dc, X + 1, Y + 1, X + W - 2, Y + 1, 245);
        disp_line(dc, X + W - 1, Y, X + W - 1, Y + H - 1, 252);
        disp_line(dc, X + W - 2, Y + 1, X + W - 2, Y + H - 2, 250);
        disp_line(dc, X + W - 3, Y + 2, X + W - 3, Y + H - 3, 248);
        disp_line(dc, X, Y + H - 1, X + W - 1, Y + H - 1, 252);
        disp_line(dc, X + 1, Y + H - 2, X + W - 2, Y + H - 2, 250);
        disp_line(dc, X + 2, Y + H - 3, X + W - 3, Y + H - 3, 248);
    }
    disp_invalidate(X, Y, W, H);
    led_state_restore();
    key_hl.on = 0;
}

// After this a pending key_highlight_off finds no strips, and its Restore calls do nothing.
void free_screen_objects() {
    hl_edge_bottom.Clear();
    hl_edge_right.Clear();
    sel_brush = false;
}
