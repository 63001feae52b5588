// Draws the pictures of the mouse pickers' cells, one icon per mouse function and button
// name (arrows for the movements, a screen with a target for the positions, menu signs,
// nudges and mouse buttons), and writes them into the factory icon library of DATA_FOLDER
// under the icon path rule. The output is the same on every run.
//
// Usage: gen_mouse_icons DATA_FOLDER

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "access/mouse.h"
#include "language/imprtico.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runtime/prompts.h"
#include "ui/iconpic.h"
#include "ui/resources.h"

namespace {

// Paints each picture as palette indices on a fresh Canvas, whose shapes all end in dot. The main
// function sets the data folder and the four colours first, since the drawing functions read those
// as shared globals. It then walks the table of mouse functions, choosing a drawing by row number,
// and after it the table of buttons. Each canvas goes to write_icon under the name from its table,
// and the first failure ends the run with 1.
constexpr uint8_t BG = 255;  // the icon's see-through background
// Palette indices, looked up in main; they are 0 until then, so nothing may be drawn earlier.
uint8_t ink, blue, red, grey;

// Coordinates count from the top left with y growing downwards. Later shapes cover earlier ones,
// so the order of calls matters.
struct Canvas {
    std::vector<uint8_t> px = std::vector<uint8_t>(ICON_PIXELS_SIZE, BG);
    void dot(int x, int y, uint8_t c) {
        // Points outside the picture are dropped, so shapes may run over the edge without harm.
        if (x >= 0 && x < ICON_WIDTH && y >= 0 && y < ICON_HEIGHT) px[size_t(y) * ICON_STRIDE + x] = c;
    }
    void disc(double cx, double cy, double r, uint8_t c) {
        // The extra pixel on each side makes up for int() cutting off fractions; the distance test
        // decides what is painted.
        for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; y++)
            for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; x++)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) dot(x, y, c);
    }
    void line(double x0, double y0, double x1, double y1, double width, uint8_t c) {
        double len = std::hypot(x1 - x0, y1 - y0);
        // Discs about half a pixel apart leave no gaps: a length of 30 takes 60 steps. The minimum
        // of 1 keeps the division valid for a line of no length.
        int steps = std::max(1, int(len * 2));
        for (int i = 0; i <= steps; i++)
            disc(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, width / 2, c);
    }
    // Both corners are included, so a rectangle from 9 to 35 is 27 pixels wide.
    void rect(int x0, int y0, int x1, int y1, uint8_t c) {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) dot(x, y, c);
    }
    // The border of w pixels grows inwards from the given corners.
    void frame(int x0, int y0, int x1, int y1, int w, uint8_t c) {
        rect(x0, y0, x1, y0 + w - 1, c), rect(x0, y1 - w + 1, x1, y1, c);
        rect(x0, y0, x0 + w - 1, y1, c), rect(x1 - w + 1, y0, x1, y1, c);
    }
    void triangle(double ax, double ay, double bx, double by, double cx, double cy, uint8_t c) {
        for (int y = 0; y < ICON_HEIGHT; y++)
            for (int x = 0; x < ICON_WIDTH; x++) {
                // Tells by its sign on which side of an edge the pixel's centre lies. A pixel is
                // inside when the three signs do not conflict, so the corners may be given in
                // either turning direction, and a centre on an edge counts as inside.
                auto side = [&](double x1, double y1, double x2, double y2) {
                    return (x2 - x1) * (y + 0.5 - y1) - (y2 - y1) * (x + 0.5 - x1);
                };
                double d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy), d3 = side(cx, cy, ax, ay);
                bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
                if (!(neg && pos)) dot(x, y, c);
            }
    }
    // An arrow from (x0, y0) to its head at (x1, y1).
    void arrow(double x0, double y0, double x1, double y1, double width, double head, uint8_t c) {
        // The two ends must differ, or the division by len has no meaning.
        double len = std::hypot(x1 - x0, y1 - y0), ux = (x1 - x0) / len, uy = (y1 - y0) / len;
        // The shaft stops at the base of the head so that its round end does not blunt the tip.
        // The base reaches 0.6 of the head length to each side: a head of 10 is 12 wide.
        double bx = x1 - ux * head, by = y1 - uy * head;
        line(x0, y0, bx, by, width, c);
        triangle(x1, y1, bx - uy * head * 0.6, by + ux * head * 0.6, bx + uy * head * 0.6,
                 by - ux * head * 0.6, c);
    }
};

void movement(Canvas &c, int row) {
    int dx, dy;
    // The IBM column's vector gives the direction.
    static const int v[24][2] = {{0, -81}, {31, -74}, {57, -57}, {74, -31}, {81, 0},  {74, 31},
                                 {57, 57}, {31, 74},  {0, 81},   {-31, 74}, {-57, 57}, {-74, 31},
                                 {-81, 0}, {-74, -31}, {-57, -57}, {-31, -74}, {0, -11}, {8, -8},
                                 {11, 0},  {8, 8},    {0, 11},   {-8, 8},   {-11, 0},  {-8, -8}};
    dx = v[row][0], dy = v[row][1];
    // Only the direction of the vector is used; its length is replaced by one of two fixed sizes.
    // Row 2, {57, -57}, points up and right, and its tip lands near (56, 12).
    bool large = row < 16;
    double len = std::hypot(dx, dy), r = large ? 27 : 16;
    double ux = dx / len, uy = dy / len, cx = 37, cy = 31;
    c.disc(cx, cy, 3, grey);
    c.arrow(cx - ux * (large ? 4 : 2), cy - uy * (large ? 4 : 2), cx + ux * r, cy + uy * r,
            large ? 6 : 4, large ? 13 : 9, ink);
}

// Both x and y run from 0 to 2, left to right and top to bottom; 1, 1 is the middle of the screen.
void position(Canvas &c, int x, int y) {
    c.frame(6, 5, 67, 56, 3, ink);
    int px = x == 0 ? 15 : x == 1 ? 37 : 58, py = y == 0 ? 14 : y == 1 ? 31 : 47;
    c.disc(px, py, 6, red);
    // Must follow the red disc, as it cuts the hole that turns it into a ring.
    c.disc(px, py, 2.5, BG);
}

void menu_sign(Canvas &c, int dx, int dy, int times) {
    c.frame(6, 6, 38, 55, 2, ink);
    for (int i = 0; i < 4; i++) c.rect(11, 12 + 11 * i, 33, 15 + 11 * i, grey);
    // The blue bar covers the second of the four grey lines, at rows 23 to 26, and shows it as the
    // chosen entry.
    c.rect(9, 21, 35, 28, blue);
    // A sideways direction wins: it draws one arrow and ignores dy and times.
    if (dx) {
        c.arrow(dx < 0 ? 68 : 44, 31, dx < 0 ? 44 : 68, 31, 5, 11, ink);
        return;
    }
    // Down or up, one arrow or three in a column.
    for (int i = 0; i < times; i++) {
        // Three arrows span 6 to 21, 23 to 38 and 40 to 55; a single one spans 12 to 50. Swapping
        // the ends turns them upwards.
        double y0 = times > 1 ? 6 + 17 * i : 12, y1 = times > 1 ? y0 + 15 : 50;
        if (dy < 0) std::swap(y0, y1);
        c.arrow(56, y0, 56, y1, 5, times > 1 ? 8 : 11, ink);
    }
}

void comp_menu(Canvas &c) {
    c.rect(4, 6, 69, 15, ink);
    // The gaps in the dark bar are background, so they show as see-through titles above the open
    // menu.
    for (int i = 0; i < 3; i++) c.rect(8 + 21 * i, 9, 20 + 21 * i, 12, BG);
    c.frame(4, 16, 32, 55, 2, ink);
    for (int i = 0; i < 3; i++) c.rect(9, 23 + 10 * i, 27, 26 + 10 * i, grey);
}

void nudge(Canvas &c, int dir) {
    // The path goes up at x0, across, and down at x1 to the grey ground line, so a negative dir
    // moves from right to left.
    double x0 = dir < 0 ? 52 : 22, x1 = dir < 0 ? 22 : 52;
    c.line(x0, 46, x0, 16, 4, ink);
    c.line(x0, 16, x1, 16, 4, ink);
    c.arrow(x1, 16, x1, 48, 4, 10, ink);
    c.rect(8, 52, 66, 54, grey);
}

void button(Canvas &c, int action) {
    // Bit 2 of action picks the right button and the low two bits the kind: 6 is a click of the
    // right button, 1 a release of the left.
    bool right = action & 4;
    int kind = action & 3;
    c.frame(22, 8, 52, 56, 3, ink);
    c.rect(36, 8, 38, 28, ink);
    c.rect(22, 28, 52, 30, ink);
    if (right)
        c.rect(39, 11, 49, 27, blue);
    else
        c.rect(25, 11, 35, 27, blue);
    // The sign stands beside the mouse body, on the side of the button it belongs to.
    double mx = right ? 62 : 11;
    if (kind == 0) c.arrow(mx, 32, mx, 52, 4, 9, red);             // press and hold
    if (kind == 1) c.arrow(mx, 52, mx, 32, 4, 9, red);             // release
    // A click is a ring, a double click two.
    for (int i = 0; i < (kind == 2 ? 1 : kind == 3 ? 2 : 0); i++) {
        c.disc(mx, 38 + 13 * i, 5, red);
        c.disc(mx, 38 + 13 * i, 2, BG);
    }
}

bool write_icon(const std::string &name, const Canvas &c) {
    std::vector<uint8_t> out = res_icon_encode(c.px.data());
    std::string dev = icon_file_path(name.c_str());
    // A name that yields no path counts as a failure, which stops the run.
    if (dev.empty()) return false;
    path_make_dirs(dev.substr(0, dev.rfind('\\')).c_str());
    return file_write_atomic(path_host(dev.c_str()), out.data(), out.size());
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    path_set_data_folder(argv[1]);
    ink = uint8_t(import_nearest_index(0, 0, 0));
    blue = uint8_t(import_nearest_index(40, 90, 210));
    red = uint8_t(import_nearest_index(210, 40, 40));
    grey = uint8_t(import_nearest_index(150, 150, 150));
    int written = 0;
    for (int row = 0; row < NUM_MOUSE_MOVES + NUM_MOUSE_SETS; row++) {
        if (row > 38 && row < 46) continue;  // COMPMENU serves eight cells
        Canvas c;
        // Rows 24 to 32 fill a 3 x 3 grid: row 26 gives 2, 0, the top right, and row 28 gives 1,
        // 1, the centre. These ranges must stay in step with the order of mouse_func_tab, because
        // the name comes from the same row.
        if (row < 24)
            movement(c, row);
        else if (row < 33)
            position(c, (row - 24) % 3, (row - 24) / 3);
        else if (row == 33)
            menu_sign(c, 0, 1, 1);
        else if (row == 34)
            menu_sign(c, 0, 1, 3);
        else if (row == 35)
            menu_sign(c, -1, 0, 1);
        else if (row == 36)
            menu_sign(c, 1, 0, 1);
        else if (row == 37)
            menu_sign(c, 0, -1, 1);
        else if (row == 38)
            comp_menu(c);
        else
            nudge(c, row == 46 ? -1 : 1);
        if (!write_icon(mouse_func_tab[row].name, c)) return 1;
        written++;
    }
    for (int a = 0; a < MOUSE_BUTTON_CMDS; a++) {
        Canvas c;
        button(c, a);
        // The button table's names go through prompt_text first, while the function names above
        // are used directly.
        if (!write_icon(prompt_text(mouse_button_tab[a].name), c)) return 1;
        written++;
    }
    fprintf(stderr, "%d pictures\n", written);
    return 0;
}
