#pragma once
// The two drawing steps of draw_icon, on the face's own surface: kept apart from the
// decoder so that the decoder and the path rule stand alone.

#include <cstdint>

// White box (palette 255) over the inclusive rectangle (x1, y1)-(x2, y2).
void iconpic_fill_white(int x1, int y1, int x2, int y2);

// Stretches a decoded 74 x 62 picture (76-byte rows, palette indexes) to w x h at (x, y)
// and repaints that rectangle.
void iconpic_blit(int x, int y, int w, int h, const uint8_t *pixels);
