#pragma once
// Word prediction: what the device screen uses of it.

// Two 1-pixel rectangle outlines in a palette colour around a box: the inner one from
// (x - 1, y - 1) to (x + width + 1, y + height + gap - 2), the outer one from
// (x - gap - 1, y - gap - 1) to (x + width + gap + 1, y + height + 2 gap - 2).
void draw_double_frame(int x, int y, int width, int height, int gap, int colour);

// Word prediction on (settings byte 137, bit 0, at start-up).
extern int wp_enabled;
// Starts the flash of the predictor keys.
void wp_flash_start();
