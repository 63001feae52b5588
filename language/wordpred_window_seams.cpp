// Word-window seams until word prediction is built: the flags are plain state, the
// rectangle is kept, cells have no height and no frame is drawn.

#include "language/wordpred.h"

int wp_window_on = 0;
int wp_word_ended = 0;
int wp_word_chosen = 0;
int wp_forms_open = 0;
int wp_last_chosen = -1;

namespace {
int wp_rect[4] = {0, 0, 0, 0};
}

int wp_set_active(int on) {
    wp_window_on = on ? 1 : 0;
    return wp_window_on;
}

void wp_set_rect(int left, int top, int right, int bottom) {
    wp_rect[0] = left;
    wp_rect[1] = top;
    wp_rect[2] = right;
    wp_rect[3] = bottom;
}

int wp_cell_height() {
    return 0;
}

void wp_draw_window_frame() {}
