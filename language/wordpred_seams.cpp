// The double frame is a drawing helper of the word prediction menu; the setup pages and
// the error report use it before that menu exists.

#include "language/wordpred.h"
#include "ui/display.h"

namespace {
void outline(ScreenDC &dc, int l, int t, int r, int b, int colour) {
    disp_line(dc, l, t, r, t, colour);
    disp_line(dc, l, b, r, b, colour);
    disp_line(dc, l, t, l, b, colour);
    disp_line(dc, r, t, r, b, colour);
}
}  // namespace

void draw_double_frame(int x, int y, int width, int height, int gap, int colour) {
    {
        ScreenDC dc;
        outline(dc, x - 1, y - 1, x + width + 1, y + height + gap - 2, colour);
        outline(dc, x - gap - 1, y - gap - 1, x + width + gap + 1, y + height + 2 * gap - 2,
                colour);
    }
    disp_invalidate(x - gap - 1, y - gap - 1, width + 2 * gap + 3, height + 3 * gap);
}
