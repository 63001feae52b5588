/*
 * Keeps the 743 x 578 picture in memory, turns palette indexes into its pixels and renders text
 * into it. Drawing happens under a ScreenDC guard; changed areas are joined into one dirty
 * rectangle, which the main thread takes and repaints through the installed hooks. Text passes
 * from disp_text, which copies the string, looks for a font that fits and shortens it on request,
 * to disp_draw_text, which breaks lines and blends glyphs. init_screen has to run before
 * disp_paint hands anything to the window. A thread may hold one guard at a time, so helpers that
 * open their own must be called without one.
 */
#include "ui/display.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/pump.h"
#include "platform/thread.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/timers.h"
#include "ui/fonts.h"
#include "ui/res_art.h"
#include "ui/resources.h"

namespace {

// The face; written only under the screen lock.
uint32_t g_face[SCREEN_W * SCREEN_H];

// Id of the thread that holds a ScreenDC. Code that enters the screen lock directly, such as
// disp_paint, does not record itself here.
std::atomic<uint32_t> s_idThread{0};
bool g_screen_ready = false;  // the screen's start-up ran (the paint source exists)

// Guards the dirty flag and rectangle apart from the screen lock, so an area can be reported with
// or without a guard held.
std::mutex g_dirty_mu;
bool g_dirty = false;
Rect g_dirty_rect;

DispPaintHooks g_hooks;
std::mutex g_hooks_mu;

constexpr unsigned TEXT_BUF_CALLER = 141;
constexpr size_t BUF1K = 1024;

// Indexes 1 to 214 form a colour cube with six levels per channel, from 255 down in steps of 51,
// red changing slowest. Index 37 gives 37 / 36 = 1, (37 / 6) % 6 = 0 and 37 % 6 = 1, hence (204,
// 255, 204). Cube position 0 would be white, but index 0 stays black; white sits at 245 and 255.
struct Palette {
    uint8_t v[256][3];
    Palette() {
        static const uint8_t ramp[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88,
                                         0x77, 0x55, 0x44, 0x22, 0x11};
        static const uint8_t greys[9] = {0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
        memset(v, 0, sizeof v);  // index 0 is black
        for (int i = 1; i <= 214; i++) {
            v[i][0] = uint8_t(255 - 51 * (i / 36));
            v[i][1] = uint8_t(255 - 51 * ((i / 6) % 6));
            v[i][2] = uint8_t(255 - 51 * (i % 6));
        }
        // Ten shades each of pure red from 215, green from 225 and blue from 235; the memset has
        // left the other two channels at 0.
        for (int k = 0; k < 10; k++) {
            v[215 + k][0] = ramp[k];
            v[225 + k][1] = ramp[k];
            v[235 + k][2] = ramp[k];
        }
        for (int c = 0; c < 3; c++) v[245][c] = v[255][c] = 255;
        // Greys from light to dark at 246 to 254, so that 247 is 0xBBBBBB and 250 is 0x777777.
        for (int k = 0; k < 9; k++)
            for (int c = 0; c < 3; c++) v[246 + k][c] = greys[k];
    }
};
const Palette g_palette;

// Settings byte and default of each colour pair.
const int kPairByte[6] = {32, 33, 34, 35, 36, 188};
// 0xA9 means text choice 10 (palette index 245) on background choice 9 (index 202).
const uint8_t kPairDefault[6] = {0xA9, 0x04, 0x02, 0x01, 0x05, 0x05};

// A rectangle wholly off the face comes back with crossed edges, not as zeros; disp_invalidate
// tests for that before it uses the result.
Rect clip_to_face(Rect r) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, SCREEN_W);
    r.bottom = std::min(r.bottom, SCREEN_H);
    return r;
}

// Weighs each channel by a and 255 - a; the 127 rounds the division to the nearest value. White
// over black at a = 128 gives (32640 + 127) / 255 = 128.
inline uint32_t blend(uint32_t dst, uint32_t src, unsigned a) {
    if (a >= 255) return src;
    if (a == 0) return dst;
    unsigned na = 255 - a;
    unsigned r = (((src >> 16) & 255) * a + ((dst >> 16) & 255) * na + 127) / 255;
    unsigned g = (((src >> 8) & 255) * a + ((dst >> 8) & 255) * na + 127) / 255;
    unsigned b = ((src & 255) * a + (dst & 255) * na + 127) / 255;
    return (r << 16) | (g << 8) | b;
}

void fill_px(uint32_t *px, Rect r, uint32_t rgb) {
    r = clip_to_face(r);
    for (int y = r.top; y < r.bottom; y++)
        std::fill(px + y * SCREEN_W + r.left, px + y * SCREEN_W + r.right, rgb);
}

}  // namespace

const uint8_t (&device_palette)[256][3] = g_palette.v;

// ---- palette ----

uint32_t palette_rgb(int index) {
    const uint8_t *c = g_palette.v[index & 255];
    return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
}

uint32_t display_color(int index) {
    const uint8_t *c = g_palette.v[index & 255];
    return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16;
}

const uint8_t text_colours[11] = {0, 1, 6, 29, 37, 5, 72, 104, 133, 202, 245};
const uint8_t back_colours[11] = {0, 1, 6, 29, 37, 5, 72, 104, 133, 202, 245};

int colour_pair_byte(int pair) {
    return kPairByte[pair >= 0 && pair < 6 ? pair : 0];
}

int colour_pair_text(int pair) {
    if (pair < 0 || pair > 5) pair = 0;
    unsigned c = status.get(kPairByte[pair], 4, 7);
    // The nibble can hold up to 15 but the table ends at 10, so the replacement must come before
    // the lookup. Pair 0 then takes 0xA9 >> 4 = 10, which is index 245.
    if (c > 10) c = kPairDefault[pair] >> 4;
    return text_colours[c];
}

int colour_pair_back(int pair) {
    if (pair < 0 || pair > 5) pair = 0;
    unsigned c = status.get(kPairByte[pair], 0, 3);
    if (c > 10) c = kPairDefault[pair] & 15;
    return back_colours[c];
}

// An index outside 0 to 5 resets all six pairs.
void colour_setting_default(DeviceSettings &record, int i) {
    if (i >= 0 && i < 6) {
        record.b[kPairByte[i]] = kPairDefault[i];
        return;
    }
    for (int k = 0; k < 6; k++) record.b[kPairByte[k]] = kPairDefault[k];
}

// Equal nibbles pick the same colour for text and background, because both tables hold the same
// values, and the text would vanish. A byte of 0x44 for pair 0 therefore becomes 0xA9. The
// defaults all have two different nibbles.
void check_colour_settings() {
    for (int i = 0; i < 6; i++) {
        uint8_t v = status.b[kPairByte[i]];
        if ((v >> 4) == (v & 15)) colour_setting_default(status, i);
    }
}

// ---- the face and its lock ----

ScreenDC::ScreenDC() {
    // The lock is taken before the id is read or written, so the id changes only in the hands of
    // the lock's holder.
    screen_lock().enter();
    uint32_t me = plat_thread_id();
    prev_ = s_idThread.load();
    // A thread must not nest two guards: nested drawing hands the guard down.
    ASSERT_TEXT(prev_ != me, "idThread != s_idThread");
    s_idThread = me;
}

ScreenDC::~ScreenDC() {
    // The id goes back before the lock is let go; the other way round it could overwrite the id of
    // the next holder.
    s_idThread = prev_;
    screen_lock().leave();
}

uint32_t *ScreenDC::px() const {
    return g_face;
}

const uint32_t *disp_face_pixels() {
    return g_face;
}

const uint32_t *disp_paint_source() {
    if (g_screen_ready) return g_face;
    // The window shows before the screen is set up: it starts with the face picture that
    // the screen's start-up draws first, rather than black.
    size_t n = 0;
    // The picture serves only if it has exactly 743 * 578 = 429454 pixels, since a reader that
    // steps by the face's size would run past the end of a smaller one.
    const uint32_t *px = res_face_pixels(&n);
    return n == size_t(SCREEN_W) * SCREEN_H ? px : g_face;
}

// Takes no lock. A point off the face gives 0, which cannot be told from a black pixel.
uint32_t disp_pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= SCREEN_W || y >= SCREEN_H) return 0;
    return g_face[y * SCREEN_W + x];
}

// Keeps one covering rectangle, not a list: 10 x 10 areas at (0, 0) and (100, 50) become one of
// 110 x 60, so unchanged pixels between them are repainted too. An area that is empty after
// clipping leaves the region alone and wakes nobody.
void disp_invalidate(int x, int y, int w, int h) {
    Rect r = clip_to_face(Rect{x, y, x + w, y + h});
    if (r.left >= r.right || r.top >= r.bottom) return;
    {
        std::lock_guard<std::mutex> g(g_dirty_mu);
        if (!g_dirty) {
            g_dirty_rect = r;
            g_dirty = true;
        } else {
            g_dirty_rect.left = std::min(g_dirty_rect.left, r.left);
            g_dirty_rect.top = std::min(g_dirty_rect.top, r.top);
            g_dirty_rect.right = std::max(g_dirty_rect.right, r.right);
            g_dirty_rect.bottom = std::max(g_dirty_rect.bottom, r.bottom);
        }
    }
    // Drawing of other threads (the caret, lights, the status message's end) reaches the
    // window when the main thread's pump turns the region into a repaint.
    if (!plat_on_main_thread()) plat_wake();
}

void disp_invalidate_rect(const Rect &r) {
    disp_invalidate(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Reading and clearing share one hold of the mutex, so an area reported meanwhile is either in
// this result or kept for the next call. A null out discards the region.
bool disp_take_dirty(Rect *out) {
    std::lock_guard<std::mutex> g(g_dirty_mu);
    if (!g_dirty) return false;
    if (out) *out = g_dirty_rect;
    g_dirty = false;
    return true;
}

bool disp_take_dirty_xywh(int *x, int *y, int *w, int *h) {
    Rect r;
    if (!disp_take_dirty(&r)) return false;
    *x = r.left;
    *y = r.top;
    *w = r.right - r.left;
    *h = r.bottom - r.top;
    return true;
}

// Each call must be matched by disp_unlock_face, and the pointer used for copying only between the
// two.
const uint32_t *disp_lock_face() {
    screen_lock().enter();
    return g_face;
}

void disp_unlock_face() {
    screen_lock().leave();
}

void disp_set_paint_hooks(const DispPaintHooks &h) {
    std::lock_guard<std::mutex> g(g_hooks_mu);
    g_hooks = h;
}

void disp_paint() {
    if (!g_screen_ready) return;
    void (*paint)(const uint32_t *, int, int);
    {
        std::lock_guard<std::mutex> g(g_hooks_mu);
        // The pointer is copied out and the mutex released before the call, so the hook runs
        // without g_hooks_mu and could itself install hooks.
        paint = g_hooks.paint;
    }
    if (!paint) return;
    // Entered directly: the pump may run inside device code that holds no guard now.
    LockHold hold(screen_lock());
    // The size passed is 742 x 577, one less than the face each way, so a hook has to step rows by
    // SCREEN_W and not by w.
    paint(g_face, SCREEN_W - 1, SCREEN_H - 1);
}

void disp_update_window() {
    void (*update)();
    {
        std::lock_guard<std::mutex> g(g_hooks_mu);
        update = g_hooks.update_now;
    }
    if (update) update();
}

int status_msg_timer = -1;

void init_screen() {
    status_msg_timer = timer_alloc();
    // The flag must be set before the picture is drawn, because draw_bitmap_res returns at once
    // while the screen is not ready.
    g_screen_ready = true;
    draw_bitmap_res(0, 0, SCREEN_W, SCREEN_H, 134, 0, 0, 0);
}

bool disp_screen_ready() {
    return g_screen_ready;
}

void disp_reset_for_test() {
    {
        LockHold hold(screen_lock());
        std::fill(std::begin(g_face), std::end(g_face), 0u);
    }
    g_screen_ready = false;
    status_msg_timer = -1;
    key_hl = KeyHighlight();
    Rect r;
    disp_take_dirty(&r);
}

// ---- fonts ----

int font_heights[NUM_FONTS] = {12, 16, 18, 21, 23, 31, 42};

int font_handle(int index) {
    return (index >= 0 && index <= 6) ? index : 3;
}

int font_height(int index) {
    return fonts_get(font_handle(index)).height;
}

int font_ellipsis_width(int index) {
    // Pixel widths by font index; an index out of range gets 11, the width of font 3, in line with
    // font_handle.
    static const int w[7] = {6, 8, 9, 11, 11, 15, 21};
    return (index >= 0 && index <= 6) ? w[index] : 11;
}

int font_char_width(int index, uint8_t c) {
    const DeviceFont &f = fonts_get(font_handle(index));
    return f.glyph[disp_drawn_byte(c)].advance;
}

// The first valid call fills all three tables, and call_once makes threads that arrive meanwhile
// wait for it. The tables are static, so the returned pointer stays usable and must not be freed.
const int *FontCity::WidthTable(int index) {
    static int tables[7][256];
    static std::once_flag once;
    if (index != 3 && index != 5 && index != 6) {
        ASSERT_TEXT(false, "\"Font City\" && FALSE");
        return nullptr;
    }
    std::call_once(once, [] {
        for (int f : {3, 5, 6})
            for (int c = 0; c < 256; c++) tables[f][c] = font_char_width(f, uint8_t(c));
    });
    return tables[index];
}

// ---- text ----

namespace {

// One byte to draw once the '&' marks are resolved; underline is set for an accelerator letter.
struct Cell {
    uint8_t c;
    bool underline;
};

constexpr uint32_t kKnownFlags = DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK |
                                 DT_SINGLELINE | DT_NOCLIP | DT_CALCRECT | DT_NOPREFIX;

int cells_width(const DeviceFont &f, const std::vector<Cell> &v, size_t a, size_t b) {
    int w = 0;
    for (size_t i = a; i < b; i++) w += f.glyph[v[i].c].advance;
    return w;
}

struct Line {
    size_t a, b;  // cells [a, b)
    int width;
};

// Breaks one paragraph (no line ends inside) at blanks so that each line fits width; a
// word wider than the line stands alone on its line. Blanks at a break are dropped.
void wrap_paragraph(const DeviceFont &f, const std::vector<Cell> &v, size_t a, size_t b, int width,
                    std::vector<Line> &out) {
    size_t start = a;
    while (true) {
        if (start >= b) {
            // An empty paragraph still gives one line of width 0, so two line ends in a row leave
            // a blank line.
            if (out.empty() || start == a) out.push_back({start, start, 0});
            return;
        }
        int w = 0;
        // At 10 pixels a byte and a width of 50, "abc def" stops at 'e' (50 + 10 > 50) with
        // last_break at 3. "abc" goes out with width 30, the blank is skipped and the next line
        // starts at 'd'.
        size_t i = start, last_break = SIZE_MAX;
        for (; i < b; i++) {
            if (v[i].c == ' ') last_break = i;
            int adv = f.glyph[v[i].c].advance;
            // The first byte of a line is accepted whatever its width, so each pass moves forward
            // even in a very narrow box. Blanks may hang over the edge, as they are dropped if a
            // break follows.
            if (w + adv > width && i > start && v[i].c != ' ') {
                break;
            }
            w += adv;
        }
        if (i >= b) {
            out.push_back({start, b, cells_width(f, v, start, b)});
            return;
        }
        size_t end;
        if (last_break != SIZE_MAX && last_break > start) {
            end = last_break;
        } else {
            // No blank to break at: the whole word overflows, break after it.
            end = i;
            while (end < b && v[end].c != ' ') end++;
        }
        size_t trimmed = end;
        while (trimmed > start && v[trimmed - 1].c == ' ') trimmed--;
        out.push_back({start, trimmed, cells_width(f, v, start, trimmed)});
        start = end;
        while (start < b && v[start].c == ' ') start++;
        // Blanks at the end of the paragraph add no empty line of their own.
        if (start >= b) return;
    }
}

}  // namespace

// Turns bytes into cells, cells into lines, and then either measures the lines or draws them. The
// returned height is the line count times the font height, even where clipping hides part of the
// text. A negative len means the text is zero-terminated.
int disp_draw_text(ScreenDC &dc, int font, const char *text, int len, Rect *rect, uint32_t flags,
                   int fg, int bg, bool transparent) {
    const DeviceFont &f = fonts_get(font_handle(font));
    if (len < 0) len = int(strlen(text));
    // Cells: the bytes to show, '&' prefixes resolved.
    std::vector<Cell> cells;
    cells.reserve(size_t(len));
    bool prefix = !(flags & DT_NOPREFIX);
    for (int i = 0; i < len; i++) {
        uint8_t c = uint8_t(text[i]);
        if (prefix && c == '&') {
            // "&x" gives an underlined x, "&&" a plain '&', and a lone '&' at the end is dropped.
            if (i + 1 >= len) break;
            uint8_t n = uint8_t(text[++i]);
            cells.push_back({n, n != '&'});
            continue;
        }
        cells.push_back({c, false});
    }
    bool single = flags & DT_SINGLELINE;
    int box_w = rect->right - rect->left;
    std::vector<Line> lines;
    size_t a = 0;
    // The index runs one past the last cell so that the final paragraph is closed too. "a\r\n\nb"
    // gives three lines, the middle one empty. With DT_SINGLELINE the line-end bytes stay in the
    // line as ordinary cells.
    for (size_t i = 0; i <= cells.size(); i++) {
        bool end = i == cells.size();
        uint8_t c = end ? 0 : cells[i].c;
        bool brk = !single && (c == '\n' || c == '\r');
        if (!end && !brk) continue;
        if (flags & DT_WORDBREAK)
            wrap_paragraph(f, cells, a, i, box_w, lines);
        else
            lines.push_back({a, i, cells_width(f, cells, a, i)});
        if (end) break;
        if (c == '\r' && i + 1 < cells.size() && cells[i + 1].c == '\n') i++;
        a = i + 1;
    }
    int height = int(lines.size()) * f.height;
    // Only right and bottom are replaced and nothing is drawn. Wrapping has already used the
    // incoming width, so a caller measuring wrapped text must set the right edge first.
    if (flags & DT_CALCRECT) {
        int maxw = 0;
        for (const Line &l : lines) maxw = std::max(maxw, l.width);
        rect->right = rect->left + maxw;
        rect->bottom = rect->top + height;
        return height;
    }
    Rect clip = (flags & DT_NOCLIP) ? Rect{0, 0, SCREEN_W, SCREEN_H} : *rect;
    // DT_NOCLIP lifts the caller's rectangle but not the face's edges: the pixel writes below have
    // no other bounds check.
    clip = clip_to_face(clip);
    int y = rect->top;
    if (single) {
        if (flags & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - f.height) / 2;
        else if (flags & DT_BOTTOM)
            y = rect->bottom - f.height;
    }
    uint32_t fgc = palette_rgb(fg), bgc = palette_rgb(bg);
    uint32_t *px = dc.px();
    for (const Line &l : lines) {
        int x = rect->left;
        if (flags & DT_CENTER)
            x = rect->left + (box_w - l.width) / 2;
        else if (flags & DT_RIGHT)
            x = rect->right - l.width;
        // The background covers just the line's own text width, not the whole rectangle, and has
        // to go down before the glyphs that blend with it.
        if (!transparent) {
            Rect box{std::max(x, clip.left), std::max(y, clip.top),
                     std::min(x + l.width, clip.right), std::min(y + f.height, clip.bottom)};
            if (box.left < box.right && box.top < box.bottom) fill_px(px, box, bgc);
        }
        int base = y + f.ascent;
        for (size_t i = l.a; i < l.b; i++) {
            const RasterGlyph &g = f.glyph[cells[i].c];
            // left counts from the pen position x, and top upwards from the baseline.
            int gx = x + g.left, gy = base - g.top;
            for (int r = 0; r < g.h; r++) {
                int yy = gy + r;
                if (yy < clip.top || yy >= clip.bottom) continue;
                const uint8_t *al = g.alpha.data() + size_t(r) * size_t(g.w);
                uint32_t *row = px + yy * SCREEN_W;
                for (int c = 0; c < g.w; c++) {
                    int xx = gx + c;
                    if (xx < clip.left || xx >= clip.right || !al[c]) continue;
                    row[xx] = blend(row[xx], fgc, al[c]);
                }
            }
            if (cells[i].underline) {
                // A font height of 21 gives one row, one pixel below the baseline; 31 gives 31 /
                // 24 = 1 more pixel of distance and two rows.
                int uy = base + 1 + f.height / 24;
                int thick = f.height >= 31 ? 2 : 1;
                for (int t = 0; t < thick; t++) {
                    int yy = uy + t;
                    if (yy < clip.top || yy >= clip.bottom) continue;
                    for (int xx = std::max(x, clip.left); xx < std::min(x + g.advance, clip.right);
                         xx++)
                        px[yy * SCREEN_W + xx] = fgc;
                }
            }
            x += g.advance;
        }
        y += f.height;
    }
    return height;
}

// Measures from left edge 0, so the resulting right edge is the width. '&' counts as an ordinary
// character. It opens its own guard, so the caller must not hold one.
int text_width(const char *text, int font) {
    ScreenDC dc;
    Rect r{0, 0, 10, font_height(4)};
    disp_draw_text(dc, font, text, -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE, 0, 0, true);
    return r.right;
}

// Shortens text in place. With 10 pixels a byte, font 3 and maxWidth 50, six bytes are too wide; n
// falls to 3 (30 + 11 < 50), and two bytes plus the ellipsis remain.
void text_fit_ellipsis(int font, char *text, int maxWidth, ScreenDC *dc) {
    (void)dc;  // measuring needs no surface
    const DeviceFont &f = fonts_get(font_handle(font));
    auto width = [&](size_t n) {
        int w = 0;
        for (size_t i = 0; i < n; i++) w += f.glyph[uint8_t(text[i])].advance;
        return w;
    };
    size_t n = strlen(text);
    if (width(n) <= maxWidth) return;
    ASSERT_TEXT(n < BUF256, "strlen(text) < BUF256");
    while (n > 0 && width(n) + font_ellipsis_width(font) >= maxWidth) n--;
    // Not even one character fits beside the ellipsis: the text becomes empty.
    if (n == 0) {
        text[0] = 0;
        return;
    }
    // The ellipsis replaces the last byte counted, so the result is never longer than the input
    // and needs no extra room in the buffer.
    text[n - 1] = char(133);
    text[n] = 0;
}

// Lowers *font until the text fits rect; 0 means that it overflows even in minFont, which is then
// left in *font. A font already below minFont returns 1 unmeasured. Each try opens its own guard,
// so the caller must hold none.
int fit_text_font(int *font, const char *text, const Rect &rect, int minFont, uint32_t flags) {
    uint32_t mflags = flags & ~(DT_VCENTER | DT_OWN_ELLIPSIS | DT_TRANSPARENT);
    if (!(flags & DT_PREFIX)) mflags |= DT_NOPREFIX;
    mflags = (mflags & ~DT_PREFIX) | DT_CALCRECT;
    auto overflows = [&](int fnt) {
        // Measures on a copy, since DT_CALCRECT overwrites the right and bottom edges that the
        // result is compared with.
        ScreenDC dc;
        Rect m = rect;
        disp_draw_text(dc, fnt, text, -1, &m, mflags, 0, 0, true);
        return m.bottom > rect.bottom || m.right > rect.right;
    };
    while (*font > minFont) {
        if (!overflows(*font)) return 1;
        *font -= 1;
    }
    if (*font == minFont) return overflows(*font) ? 0 : 1;
    return 1;
}

void disp_text(int bg, int fg, int font, const char *text, const Rect &rect, uint32_t flags,
               int minFont) {
    // Font 2 is never made smaller.
    if (font == 2) minFont = 2;
    ASSERT_TEXT((flags & ~(kKnownFlags | DT_OWN_ELLIPSIS | DT_TRANSPARENT | DT_PREFIX)) == 0,
                "(flags & ~DT_KNOWN) == 0");
    flags &= kKnownFlags | DT_OWN_ELLIPSIS | DT_TRANSPARENT | DT_PREFIX;
    char *buf = static_cast<char *>(buf_get(TEXT_BUF_CALLER, BUF1K));
    if (!buf) return;
    Rect r = rect;
    size_t n = text ? strlen(text) : 0;
    ASSERT_TEXT(n < BUF1K, "strlen(text_string) < BUF1K");
    n = std::min(n, BUF1K - 1);
    if (flags & DT_PREFIX)
        flags &= ~DT_NOPREFIX;
    else
        flags |= DT_NOPREFIX;
    // Hard spaces become blanks in the copy, so measuring, wrapping and drawing below see the same
    // bytes.
    for (size_t i = 0; i < n; i++) buf[i] = char(disp_drawn_byte(uint8_t(text[i])));
    buf[n] = 0;
    // Fitting comes before the guard is taken, because it opens guards itself, and before the
    // ellipsis, which then cuts only what the smaller font could not fit. A single character keeps
    // its font.
    if (n > 1) fit_text_font(&font, buf, r, minFont, flags);
    {
        ScreenDC dc;
        if (flags & DT_OWN_ELLIPSIS) {
            text_fit_ellipsis(font, buf, r.right - r.left, &dc);
            flags &= ~DT_OWN_ELLIPSIS;
        }
        bool transparent = flags & DT_TRANSPARENT;
        flags &= ~DT_TRANSPARENT;
        flags &= ~DT_PREFIX;
        // disp_draw_text centres vertically only for single lines, so wrapped text is measured
        // first and the top moved by half the spare height: 42 pixels of text in 100 start 29
        // lower.
        if ((flags & DT_VCENTER) && !(flags & DT_SINGLELINE)) {
            flags &= ~DT_VCENTER;
            Rect m = r;
            disp_draw_text(dc, font, buf, -1, &m, flags | DT_CALCRECT, fg, bg, transparent);
            if (m.bottom < r.bottom) r.top += (r.bottom - m.bottom) / 2;
        }
        disp_draw_text(dc, font, buf, -1, &r, flags, fg, bg, transparent);
    }
    disp_invalidate_rect(r);
    buf_free(&buf);
}

// With centre set, x is the middle of the text: a width of 40 at x = 100 starts at 80. It marks
// nothing dirty, so the changed area has to be reported separately.
void disp_text_at(int x, int y, int bg, int fg, int font, const char *text, int centre) {
    if (!text) return;
    ScreenDC dc;
    if (centre) {
        Rect m{0, 0, 10, 10};
        disp_draw_text(dc, font, text, -1, &m, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX, fg, bg,
                       true);
        x -= m.right / 2;
    }
    Rect r{x, y, SCREEN_W, SCREEN_H};
    disp_draw_text(dc, font, text, -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP, fg, bg, false);
}
