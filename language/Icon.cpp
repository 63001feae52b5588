// Icon cells: the cell's background picture, the icon and its label.

#include "language/Icon.h"

#include <cstdio>
#include <cstring>

#include "runtime/assert.h"
#include "runtime/function.h"
#include "runtime/settings.h"
#include "ui/display.h"
#include "ui/iconpic.h"
#include "ui/menu.h"
#include "ui/resources.h"

// Paints one grid cell in layers: background picture, icon, then label, with icon and label
// skipped when null or empty. The label first goes through cell_label, which turns function items
// into names, so font and placement are decided on the text as shown. in_menu picks between two
// layouts, and a set icon_cell_font6 overrides the font the caller asked for.
int icon_cell_font6 = 0;

namespace {

constexpr int LABEL_MAX = 63;

// The label as it is shown: function items by name ("%s ", '-' as a blank), '|' as a line
// break; an item that would not fit is left out.
void cell_label(const char *label, char *out) {
    size_t n = 0;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(label);
    while (*p && n < LABEL_MAX) {
        if (*p >= 0xA4 && *p <= 0xA6) {
            // The low two bits count the parameter bytes: 0xA4 has none and 0xA6 has two, so an
            // item takes two to four bytes.
            int params = *p & 3;
            uint8_t code = p[1];
            const char *name = fn_names[code] ? fn_names[code] : "UNKNOWN";
            char item[64];
            snprintf(item, sizeof item, "%s ", name);
            for (char *c = item; *c; c++)
                if (*c == '-') *c = ' ';
            size_t len = strlen(item);
            // n never passes 63, so the closing zero still fits the caller's 64 bytes.
            if (n + len <= LABEL_MAX) {
                memcpy(out + n, item, len);
                n += len;
            }
            // The item's bytes, never past the text's end.
            int step = 0;
            while (step < 2 + params && p[step]) step++;
            p += step;
            continue;
        }
        out[n++] = *p == '|' ? '\n' : char(*p);
        p++;
    }
    out[n] = 0;
}

}  // namespace

void draw_icon_cell(int row, int col, const char *label, const char *icon, int font,
                    int no_background, int selected) {
    bool menu = in_menu != 0;
    int width = menu ? 68 : 80;
    int x = 50 + width * col, top;
    if (menu) {
        top = 50 + 70 * row;
    } else {
        ASSERT(row == 2);
        top = status.bit(30, 7) ? 154 : 182;
    }
    if (!no_background) {
        int res = selected ? RES_CELL_SELECTED : menu ? RES_CELL_MENU : RES_CELL_OUTSIDE;
        draw_bitmap_res(x, top, width + 1, width, res, 0, 0, 0);
    }
    if (icon && *icon) draw_icon(x + 3, top + 2, icon, menu ? 0.75 : 1.0);
    if (!label || !*label) return;
    char text[LABEL_MAX + 1];
    cell_label(label, text);
    if (font < 0) font = menu ? 0 : 1;
    if (icon_cell_font6) font = 6;
    uint32_t flags = DT_TRANSPARENT | DT_CENTER | DT_NOPREFIX;
    if (icon && *icon) {
        int lines = 0;
        for (const char *c = text; *c; c++) lines += *c == '\n';
        // Each line break lifts the text by one font height, which keeps the last line at the same
        // place under the icon. In menu row 0, top is 50 and icon_bottom 98, so a label with one
        // break starts one font height above 98.
        int icon_bottom = top + (menu ? 48 : 62);
        Rect rc{x + 3, icon_bottom - lines * font_height(font), x + width - 6, top + width};
        disp_text(246, 0, font, text, rc, flags);
    } else {
        // Without an icon, a text of one character takes font 6 whatever font was passed.
        if (strlen(text) == 1) font = 6;
        Rect rc{x + 3, top + 2, x + width - 3, top + width - 3};
        disp_text(246, 0, font, text, rc, flags | DT_WORDBREAK);
    }
}

void draw_icon_cell_plain(int row, int col, const char *label, const char *icon) {
    draw_icon_cell(row, col, label, icon, 0, 1, 0);
}
