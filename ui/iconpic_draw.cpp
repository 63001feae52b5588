/*
 * Puts a decoded picture, or the white box that stands in for one, on the face. Pixels written
 * directly go through a ScreenDC held in an inner block, so it is gone before disp_invalidate asks
 * for the repaint. Colours come from palette_rgb before that block opens.
 */
#include "ui/iconpic_draw.h"

#include <algorithm>

#include "ui/display.h"
#include "ui/iconpic.h"

void iconpic_fill_white(int x1, int y1, int x2, int y2) {
    if (x2 < SCREEN_RIGHT && y2 < SCREEN_BOTTOM) {
        disp_fill_rect(x1, y1, x2, y2, 255);
        return;
    }
    // Pictures on the keys (the overlay editor) lie below the display, where a missing
    // picture is no fault of the drawing: fill the face directly, clipped to it.
    int l = std::max(x1, 0), t = std::max(y1, 0);
    int r = std::min(x2, SCREEN_W - 1), b = std::min(y2, SCREEN_H - 1);
    if (l > r || t > b) return;
    uint32_t white = palette_rgb(255);
    {
        ScreenDC dc;
        uint32_t *face = dc.px();
        for (int y = t; y <= b; y++)
            std::fill(face + y * SCREEN_W + l, face + y * SCREEN_W + r + 1, white);
    }
    disp_invalidate(l, t, r - l + 1, b - t + 1);
}

void iconpic_blit(int x, int y, int w, int h, const uint8_t *pixels) {
    if (w <= 0 || h <= 0) return;
    uint32_t pal[256];
    for (int i = 0; i < 256; i++) pal[i] = palette_rgb(i);
    {
        ScreenDC dc;
        uint32_t *face = dc.px();
        for (int dy = 0; dy < h; dy++) {
            int fy = y + dy;
            if (fy < 0 || fy >= SCREEN_H) continue;
            // Nearest sample by integer division: at h = 31, dy = 30 takes source row 60. Since dy
            // stays below h, the row stays below ICON_HEIGHT.
            const uint8_t *src = pixels + size_t(dy * ICON_HEIGHT / h) * ICON_STRIDE;
            for (int dx = 0; dx < w; dx++) {
                int fx = x + dx;
                if (fx < 0 || fx >= SCREEN_W) continue;
                face[fy * SCREEN_W + fx] = pal[src[dx * ICON_WIDTH / w]];
            }
        }
    }
    disp_invalidate(x, y, w, h);
}
