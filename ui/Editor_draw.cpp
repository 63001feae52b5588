// The editor on the device screen: text areas by kind, fonts by the text-size setting,
// line breaking, scrolling, the row cache, the scroll bar, the caret and the two text
// windows (workspace and notebook) of which exactly one is shown.

#include <algorithm>
#include <cstring>
#include <new>

#include "access/scan.h"
#include "language/wordpred.h"
#include "runtime/assert.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "ui/resources.h"
#include "vocabulary/activity_frame.h"
#include "vocabulary/store.h"

// The one caret, shared by all editors. It is drawn by inverting pixels, so shown must always tell
// whether the pixels are inverted now; active tells the blink timer whether to go on.
Caret edit_caret;

namespace {

constexpr int ROW_BYTES = 200;    // a cached row; longer rows are drawn without the cache
constexpr int PIECE_BYTES = 150;  // a drawn piece; longer pieces are drawn in parts
constexpr int CARET_TICKS = 50;

// What a screen row showed when it was last drawn. The selection bounds count from the start of
// the row, and iSelFrom -1 means no selection. Draw() skips a row that would come out the same.
struct CacheLine {
    int iSelFrom, iSelTo, iLen;
    char pText[ROW_BYTES];
};
CacheLine cache[MAX_VIS_LINES];

void cache_zero() {
    // A zeroed entry matches no row, not even an empty one, since a row without selection is
    // stored with iSelFrom -1. Zeroing therefore forces every row to be drawn.
    memset(cache, 0, sizeof cache);
}

int text_size_font() {
    switch (status.get(29, 1, 2)) {
        case 1:
            return 5;
        case 2:
            return 6;
        default:
            return 3;
    }
}

bool is_blank(uint8_t c) {
    return disp_drawn_byte(c) == ' ' || c == '\t';
}

// x2 and y2 are exclusive. After clipping, an empty or reversed rectangle draws nothing.
void fill_px(ScreenDC &dc, int x1, int y1, int x2, int y2, uint32_t rgb) {
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > SCREEN_RIGHT) x2 = SCREEN_RIGHT;
    if (y2 > SCREEN_BOTTOM) y2 = SCREEN_BOTTOM;
    uint32_t *px = dc.px();
    for (int y = y1; y < y2; y++)
        for (int x = x1; x < x2; x++) px[y * SCREEN_W + x] = rgb;
}

// Inverts the caret rectangle: (x, y) to (x + height / 7, y + height - 1), edges excluded.
void caret_invert(ScreenDC &dc) {
    const Caret &c = edit_caret;
    int x1 = c.x < 0 ? 0 : c.x, y1 = c.y < 0 ? 0 : c.y;
    // Height 14 gives a bar 2 pixels wide and 13 high. A height below 7 gives no width, and
    // nothing is drawn.
    int x2 = c.x + c.height / 7, y2 = c.y + c.height - 1;
    if (x2 > SCREEN_RIGHT) x2 = SCREEN_RIGHT;
    if (y2 > SCREEN_BOTTOM) y2 = SCREEN_BOTTOM;
    if (x1 >= x2 || y1 >= y2) return;
    uint32_t *px = dc.px();
    // Inverting twice brings the old pixels back, so no background is saved. This holds only if
    // nothing paints there in between, which is why drawing starts with caret_remove().
    for (int y = y1; y < y2; y++)
        for (int x = x1; x < x2; x++) px[y * SCREEN_W + x] ^= 0xFFFFFFu;
    disp_invalidate(x1, y1, x2 - x1, y2 - y1);
}

void caret_on() {
    {
        // The block gives the screen back before the timer calls, since the tick itself takes the
        // screen in caret_blink.
        ScreenDC dc;
        if (!edit_caret.shown) caret_invert(dc);
        edit_caret.shown = 1;
        edit_caret.active = 1;
    }
    // The timer is allocated on first use. If none is free the caret stays on without blinking,
    // and the next call tries again. Starting it each time gives a freshly drawn caret a full
    // period before it blinks.
    if (edit_caret.timer < 0) {
        edit_caret.timer = timer_alloc();
        if (edit_caret.timer >= 0) timer_set(edit_caret.timer, CARET_TICKS, caret_blink);
    }
    if (edit_caret.timer >= 0) timer_start(edit_caret.timer, CARET_TICKS);
}

void clear_display(Editor *e) {
    e->m_bBlockMark = 0;
    e->SetSel(0, -1);
    e->DeleteSel();
    e->m_iMark = -1;
    // Set back before Rewrap(), because LineOf may start its search near m_iFirstLine.
    e->m_iFirstLine = 0;
    e->Rewrap(0);
}

}  // namespace

void caret_remove() {
    {
        ScreenDC dc;
        if (edit_caret.shown) caret_invert(dc);
        edit_caret.shown = 0;
        // Cleared while the screen is held, so a tick that is already waiting for it finds the
        // caret inactive and neither draws nor restarts the timer.
        edit_caret.active = 0;
    }
    if (edit_caret.timer >= 0) timer_stop(edit_caret.timer);
}

void caret_draw() {
    caret_on();
}

// Timer thread, inside the tick: the scan highlight's save before the screen lock, as
// every drawing on the main thread takes them. Only the off-screen face is touched.
void caret_blink() {
    led_state_save();
    bool again = false;
    {
        ScreenDC dc;
        if (edit_caret.active) {
            caret_invert(dc);
            edit_caret.shown ^= 1;
            again = true;
        }
    }
    led_state_restore();
    if (again && edit_caret.timer >= 0) timer_restart(edit_caret.timer);
}

// ---- layout ----

int Editor::LineHeight() const {
    int h = font_height(m_iFont);
    // Never 0, because VisibleLines divides by it.
    return h > 0 ? h : 1;
}

// An unknown index leaves the old font in place, so font and widths always belong together. The
// line table still fits the old widths until Rewrap() is called.
void Editor::SetFont(int index) {
    const int *table = FontCity::WidthTable(index);
    if (!table) return;
    m_iFont = index;
    m_hFont = font_handle(index);
    m_piCharWidth = table;
}

// Height kept free below the text. With setting 30/6 off, both panels share the space and the
// larger need counts: cells 20 high need 44, the activity keys 80, so 80 is kept. With it on, mode
// 1 counts only the first, mode 2 only the second, and other modes nothing.
int Editor::ReservedHeight(int mode) const {
    int wp_need = status.bit(137, 0) ? 2 * wp_cell_height() + 4 : 0;
    bool acts = status.bit(31, 7) || (mode >= 0 && status.bit(31, 6));
    int act_need = acts ? 80 : 0;
    if (!status.bit(30, 6)) return wp_need > act_need ? wp_need : act_need;
    if (mode == 1) return wp_need;
    if (mode == 2) return act_need;
    return 0;
}

void Editor::LayoutArea() {
    bool bar = status.bit(30, 7);
    switch (m_iKind) {
        case EDIT_NOTEBOOK:
        case EDIT_WORKSPACE: {
            m_iLeft = 50;
            m_iTop = 22;
            m_iWidth = 621;
            // The constructor counts the activity keys, not the dynamic ones.
            int reserve = ReservedHeight(-1);
            // With the bar shown and 44 reserved, the height is 168. The panel then starts at 22 +
            // 168 = 190 and ends at 233, the last row of the full area.
            m_iHeight = (bar ? 212 : 240) - reserve;
            if (reserve > 0)
                wp_set_rect(50, m_iTop + m_iHeight, 689, bar ? 233 : 261);
            else
                wp_set_rect(0, 0, 0, 0);
            break;
        }
        case EDIT_ENTRY_BOX:
            m_iLeft = 50;
            m_iTop = 46;
            m_iWidth = 525;
            m_iHeight = bar ? 188 : 216;
            break;
        case EDIT_ENTRY_LINE: {
            int w = font_ellipsis_width(m_iFont);
            if (w < 1) w = 1;
            int indent = (640 / w) / 4;
            int width = 4 + int(1.8 * m_iMaxLen * w);
            // A field too wide for 640 drops from font 6 to font 5, and its width becomes what
            // equal margins leave. With w = 10 and 20 characters, 16 + 364 fits; with 40
            // characters 16 + 724 does not, so the width becomes (320 - 16) * 2 = 608.
            if (indent + width > 640) {
                if (m_iFont == 6) {
                    SetFont(5);
                    w = font_ellipsis_width(m_iFont);
                    if (w < 1) w = 1;
                    indent = (640 / w) / 4;
                }
                width = (320 - indent) * 2;
            }
            m_iLeft = 50 + indent;
            m_iTop = 56;
            m_iWidth = width;
            m_iHeight = font_height(m_iFont) + 12;
            break;
        }
        default:
            break;
    }
}

// Fits a text window to the panel shown below it. Entry fields have fixed places and are left
// alone. The text is drawn again only if the height changed, with a new frame and the caret
// scrolled into view.
void Editor::Layout(int mode) {
    if (m_iKind != EDIT_NOTEBOOK && m_iKind != EDIT_WORKSPACE) return;
    bool bar = status.bit(30, 7);
    int reserve = ReservedHeight(mode);
    int height = (bar ? 212 : 240) - reserve;
    if (reserve > 0)
        wp_set_rect(50, m_iTop + height, 689, bar ? 233 : 261);
    else
        wp_set_rect(0, 0, 0, 0);
    if (status.bit(31, 7) || status.bit(31, 6)) act_frame_drawn = 0;
    if (height != m_iHeight) {
        m_iHeight = height;
        m_bFrameDrawn = 0;
        ScrollToCaret(-1);
        Draw();
    }
}

void Editor::ApplyTextSize() {
    int f = text_size_font();
    if (f == m_iFont) return;
    SetFont(f);
    // The cache compares text and selection but not the font, so without this unchanged rows would
    // keep their old letters.
    cache_zero();
    Rewrap(0);
    m_iFirstLine = 0;
    ScrollToCaret(-1);
    m_bCaretPlaced = 0;
}

// ---- lines ----

bool Editor::GrowLineTable(int need) {
    if (need < m_iLineCap) return true;
    int cap = m_iLineCap * 2;
    if (cap < need + 1) cap = need + 1;
    int limit = m_iMaxLen + 2;
    if (cap > limit) cap = limit;
    if (cap <= need) return false;
    int *t = new (std::nothrow) int[size_t(cap)];
    if (!t) return false;
    memcpy(t, m_piLineStart, size_t(m_iLineCap) * sizeof(int));
    // Unused entries hold -1, which is where LineOf stops and where Rewrap's clearing ends.
    for (int i = m_iLineCap; i < cap; i++) t[i] = -1;
    delete[] m_piLineStart;
    m_piLineStart = t;
    m_iLineCap = cap;
    return true;
}

// Gives the last line that starts at or before pos, so a line start belongs to its own line. With
// starts 0, 10 and 20, pos 19 gives 1 and pos 20 gives 2. Far down in a long text the search
// begins five lines above the window instead of at the top, provided that line starts before pos.
int Editor::LineOf(int pos) const {
    int i = 0;
    if (m_iFirstLine > 1000 && m_iFirstLine - 5 < m_iLineCount) {
        int s = m_piLineStart[m_iFirstLine - 5];
        if (s >= 0 && s < pos) i = m_iFirstLine - 5;
    }
    while (i + 1 < m_iLineCount && m_piLineStart[i + 1] >= 0 && m_piLineStart[i + 1] <= pos) i++;
    return i;
}

// Breaks the text into lines from the line before the change onwards. If the last edit was
// recorded and the font and width are the same, it stops as soon as a new line start meets a moved
// old one and keeps the rest of the table. Otherwise it breaks everything up to the end.
void Editor::Rewrap(int from) {
    int avail = m_iWidth - 20;
    // A change the table can follow: lines that start past it, where an old line started
    // before the change, are the old lines moved by it.
    bool follow = m_iChgLo >= 0 && m_iWrapLen + m_iChgDelta == m_iTextLen &&
                  m_piWrapWidths == m_piCharWidth && m_iWrapAvail == avail;
    if (follow && m_iChgLo < from) from = m_iChgLo;
    int L = LineOf(from);
    // Starts one line early, because a word made shorter may now fit on the line above.
    int line = L > 0 ? L - 1 : 0;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(m_pText);
    int pos = m_piLineStart[line];
    if (pos < 0 || pos > m_iTextLen) {
        line = 0;
        pos = 0;
    }
    int oldCount = m_iLineCount;
    int old = line + 1;  // the first old line start not yet passed
    m_wrapFresh.clear();
    int start = pos, w = 0, b = 0;
    bool met = false;
    while (pos < m_iTextLen) {
        uint8_t c = t[pos];
        int next = -1;
        // A CR ends the line and takes a following LF with it. A lone LF does not break the line
        // and is measured like any character.
        if (c == '\r') {
            next = pos + 1;
            if (next < m_iTextLen && t[next] == '\n') next++;
        } else {
            w += c == '\t' ? EDIT_TAB_W - w % EDIT_TAB_W : (m_piCharWidth ? m_piCharWidth[c] : 1);
            if (w < avail) {
                if (is_blank(c)) b = pos + 1;
                pos++;
                continue;
            }
            // Breaks after the last blank, or before the current character if there is none; a
            // character alone on its line is kept, so each line advances. With room for 50 and
            // characters 10 wide, "abc defgh" breaks at 4, after the blank.
            if (b > start)
                next = b;
            else
                next = pos > start ? pos : pos + 1;
        }
        // A new line starts at next.
        if (follow) {
            // m_iChgHi is where the change ends in the new text. Beyond it only the offset
            // differs: after inserting 3 bytes, an old start at 40 is met by a new one at 43, and
            // all later breaks are the same.
            if (next >= m_iChgHi) {
                while (old < oldCount && m_piLineStart[old] + m_iChgDelta < next) old++;
                if (old < oldCount && m_piLineStart[old] + m_iChgDelta == next) {
                    met = true;
                    break;
                }
            }
            // Kept aside and not written to the table, since the old starts there are still being
            // compared.
            m_wrapFresh.push_back(next);
        } else {
            if (!GrowLineTable(line + 2)) break;
            m_piLineStart[++line] = next;
        }
        start = pos = next;
        w = 0;
        b = 0;
    }
    if (follow) {
        // The new lines of the change, then the old ones that follow it, moved.
        int fresh = int(m_wrapFresh.size());
        int tail = met ? oldCount - old : 0;
        int count = line + 1 + fresh + tail;
        if (!GrowLineTable(count)) {
            // No memory for a larger table: the lines that fit, as a full breaking keeps.
            tail = 0;
            fresh = std::max(0, std::min(fresh, m_iLineCap - 2 - line));
            count = line + 1 + fresh;
        }
        if (tail) {
            memmove(m_piLineStart + line + 1 + fresh, m_piLineStart + old,
                    size_t(tail) * sizeof(int));
            for (int i = line + 1 + fresh; i < count; i++) m_piLineStart[i] += m_iChgDelta;
        }
        for (int i = 0; i < fresh; i++) m_piLineStart[line + 1 + i] = m_wrapFresh[size_t(i)];
        line = count - 1;
    }
    m_iLineCount = line + 1;
    for (int i = m_iLineCount; i < m_iLineCap && m_piLineStart[i] != -1; i++) m_piLineStart[i] = -1;
    // The recorded change is used up here. The length, widths and room saved below let the next
    // call judge whether it can follow a change again.
    m_iChgLo = -1;
    m_iWrapLen = m_iTextLen;
    m_piWrapWidths = m_piCharWidth;
    m_iWrapAvail = avail;
}

// x0 is the distance from the tab origin to the first byte, needed to find the next tab stop. If
// stops were 40 apart, a tab reached at 50 would add 30. Without a width table each other byte
// counts as 1.
int Editor::TextWidth(const char *text, int len, int x0) const {
    int w = 0;
    for (int i = 0; i < len; i++) {
        uint8_t c = uint8_t(text[i]);
        if (c == '\t')
            w += EDIT_TAB_W - (x0 + w) % EDIT_TAB_W;
        else
            w += m_piCharWidth ? m_piCharWidth[c] : 1;
    }
    return w;
}

int Editor::VisibleLines() const {
    return (m_iHeight - 4) / LineHeight();
}

int Editor::FirstVisibleLineStart() const {
    return m_iFirstLine < m_iLineCount ? m_piLineStart[m_iFirstLine] : m_iTextLen;
}

// Gives the start of the first line below the window, so the end is exclusive and includes the
// line break of the last visible row.
int Editor::LastVisibleLineEnd() const {
    int i = m_iFirstLine + VisibleLines();
    return i < m_iLineCount ? m_piLineStart[i] : m_iTextLen;
}

// Takes first as the wished top line, or keeps the present one for -1, and then corrects it so
// that the caret is in view.
void Editor::ScrollToCaret(int first) {
    int n = VisibleLines();
    if (n < 1) n = 1;
    int c = LineOf(m_iCaretLoc);
    int old = m_iFirstLine;
    if (first != -1) m_iFirstLine = first;
    if (c < m_iFirstLine) m_iFirstLine = c;
    if (c >= m_iFirstLine + n) m_iFirstLine = c - n + 1;
    // Leaves no empty rows at the bottom while lines remain above. With 10 rows, 30 lines and a
    // top line of 25, the top becomes 20.
    if (m_iFirstLine > 0 && m_iLineCount - m_iFirstLine < n) {
        m_iFirstLine = m_iLineCount - n;
        if (m_iFirstLine < 0) m_iFirstLine = 0;
    }
    if (m_iFirstLine != old) m_bCaretPlaced = 0;
}

// ---- drawing ----

namespace {

// Draws len bytes at x (tab stops from origin) into the row [y, y + lh), filling the
// background from x to end; text is clipped at right. Returns the x after the text.
int draw_piece(ScreenDC &dc, const Editor &e, const char *text, int len, int x, int end, int right,
               int y, int lh, int fg, int bg) {
    int origin = e.m_iLeft + 5;
    fill_px(dc, x, y, end < right ? end : right, y + lh, palette_rgb(bg));
    char buf[PIECE_BYTES];
    int i = 0;
    while (i < len) {
        if (text[i] == '\t') {
            // A tab only moves x on, since its background was filled above.
            x += EDIT_TAB_W - (x - origin) % EDIT_TAB_W;
            i++;
            continue;
        }
        int n = 0;
        while (i + n < len && text[i + n] != '\t' && n < PIECE_BYTES - 1) {
            uint8_t c = uint8_t(text[i + n]);
            buf[n] = char(disp_drawn_byte(c));
            n++;
        }
        Rect r{x, y, right, y + lh};
        // Text past the right edge is not drawn, but x still advances, so the returned position is
        // that of the whole piece.
        if (r.left < r.right)
            disp_draw_text(dc, e.m_iFont, buf, n, &r, DT_SINGLELINE | DT_NOPREFIX, fg, bg, true);
        x += e.TextWidth(text + i, n, x - origin);
        i += n;
    }
    return x;
}

}  // namespace

void Editor::DrawRow(int row, const char *text, int len, int selFrom, int selTo) {
    int lh = LineHeight();
    int x0 = m_iLeft + 5, right = m_iLeft + m_iWidth - 5;
    int y = m_iTop + 5 + row * lh;
    // A row that would not fit on the screen in full is left out.
    if (y + lh > SCREEN_BOTTOM) return;
    int origin = x0;
    ScreenDC dc;
    // Without a selection one piece fills the row. Otherwise it is drawn as the text before, the
    // marked text and the text after, and only the last piece fills the background to the right
    // edge. Each starts at the x the previous one returned, which keeps the tab stops right.
    if (selFrom < 0 || selFrom >= selTo) {
        draw_piece(dc, *this, text, len, x0, right, right, y, lh, 0, 255);
    } else {
        int mfg = colour_pair_text(CP_MARKED), mbg = colour_pair_back(CP_MARKED);
        int x = x0;
        int w1 = TextWidth(text, selFrom, 0);
        x = draw_piece(dc, *this, text, selFrom, x, x + w1, right, y, lh, 0, 255);
        int w2 = TextWidth(text + selFrom, selTo - selFrom, x - origin);
        x = draw_piece(dc, *this, text + selFrom, selTo - selFrom, x, x + w2, right, y, lh, mfg,
                       mbg);
        draw_piece(dc, *this, text + selTo, len - selTo, x, right, right, y, lh, 0, 255);
    }
    disp_invalidate(x0, y, right - x0, lh);
}

// Sizes the thumb by the share of lines in view and places it by the lines below. With 10 of 40
// lines and a track of 160 it is 40 long: at the top 30 lines lie below, so it sits 120 from the
// bottom of the track; at the end it sits at 0.
void Editor::DrawScrollBar() {
    int x = m_iLeft + m_iWidth;
    int top = m_iTop, bottom = m_iTop + m_iHeight;  // exclusive
    int track = m_iHeight - 2 * EDIT_SCROLL_W;
    if (track < 0) return;
    int n = VisibleLines();
    bool scrolls = m_iLineCount > n;
    {
        // The track: alternate pixels of colour 247 on white.
        ScreenDC dc;
        uint32_t *px = dc.px();
        uint32_t a = palette_rgb(247), w = palette_rgb(255);
        for (int yy = top + EDIT_SCROLL_W; yy < bottom - EDIT_SCROLL_W && yy < SCREEN_BOTTOM; yy++)
            for (int xx = x; xx < x + EDIT_SCROLL_W && xx < SCREEN_RIGHT; xx++)
                px[yy * SCREEN_W + xx] = ((xx + yy) & 1) ? w : a;
    }
    disp_invalidate(x, top, EDIT_SCROLL_W, m_iHeight);
    draw_bitmap_res(x, top, EDIT_SCROLL_W, EDIT_SCROLL_W,
                    scrolls ? RES_SCROLL_UP : RES_SCROLL_UP_OFF, 0, 0, 0);
    draw_bitmap_res(x, bottom - EDIT_SCROLL_W, EDIT_SCROLL_W, EDIT_SCROLL_W,
                    scrolls ? RES_SCROLL_DOWN : RES_SCROLL_DOWN_OFF, 0, 0, 0);
    if (!scrolls) return;
    int thumb = (n * track) / m_iLineCount;
    if (thumb < 8) thumb = 8;
    if (thumb > track) thumb = track;
    int below = m_iLineCount - (m_iFirstLine + n);
    if (below < 0) below = 0;
    // The divisor is above 0 because the function has returned unless there are more lines than
    // rows.
    int dist = (below * (track - thumb)) / (m_iLineCount - n);
    int ty = bottom - EDIT_SCROLL_W - dist - thumb;
    draw_bitmap_res(x, ty, EDIT_SCROLL_W, thumb - 2, RES_SCROLL_THUMB, 0, 0, 0);
    draw_bitmap_res(x, ty + thumb - 2, EDIT_SCROLL_W, 2, RES_SCROLL_THUMB, 0, 238, 0);
}

// Takes the caret away, draws the frame if needed and then the scroll bar, draws only the rows
// that differ from the cache, and puts the caret back. A hidden editor draws nothing and leaves
// the shared cache and caret alone.
void Editor::Draw() {
    if (m_iHideCount > 0) return;
    led_state_save();
    // The caret goes first: the frame would otherwise paint over it while it counts as shown.
    caret_remove();
    int L = m_iLeft, T = m_iTop, R = m_iLeft + m_iWidth - 1, B = m_iTop + m_iHeight - 1;
    if (R >= SCREEN_RIGHT) R = SCREEN_RIGHT - 1;
    if (B >= SCREEN_BOTTOM) B = SCREEN_BOTTOM - 1;
    if (!m_bFrameDrawn) {
        disp_fill_rect(L, T, R, B, 255);
        {
            ScreenDC dc;
            disp_line(dc, L, T, R, T, 0);
            disp_line(dc, L, B, R, B, 0);
            disp_line(dc, L, T, L, B, 0);
            disp_line(dc, R, T, R, B, 0);
        }
        m_bFrameDrawn = 1;
        // Filling the frame wiped the rows, so the cache no longer tells what is on the screen.
        cache_zero();
    }
    if (m_iKind != EDIT_ENTRY_LINE) DrawScrollBar();
    int selA, selB;
    GetSel(selA, selB, 1);
    bool sel = m_iAnchor >= 0 && selA != selB;
    int rows = VisibleLines();
    for (int i = 0; i < rows; i++) {
        int iLine = i;
        ASSERT(iLine < MAX_VIS_LINES);
        if (iLine >= MAX_VIS_LINES) break;
        int line = m_iFirstLine + i;
        const char *text = "";
        int len = 0, start = m_iTextLen;
        if (line < m_iLineCount) {
            // Between a deletion and the line breaking that follows it the table may point
            // past the text: never read beyond it.
            start = m_piLineStart[line];
            if (start < 0 || start > m_iTextLen) start = m_iTextLen;
            int end = line + 1 < m_iLineCount ? m_piLineStart[line + 1] : m_iTextLen;
            if (end < start || end > m_iTextLen) end = end < start ? start : m_iTextLen;
            text = m_pText + start;
            len = end - start;
            // The line break belongs to the line in the table but is not drawn.
            if (len > 0 && text[len - 1] == '\n') len--;
            if (len > 0 && text[len - 1] == '\r') len--;
        }
        int from = -1, to = -1;
        // Turns the selection into offsets within the row: for a row at 20 with 10 bytes, a
        // selection from 25 to 40 gives 5 to 10. An empty line inside a selection gives an empty
        // range and counts as unselected.
        if (sel && selA < start + len && selB > start) {
            from = selA - start > 0 ? selA - start : 0;
            to = selB - start < len ? selB - start : len;
            if (from >= to) from = to = -1;
        }
        CacheLine &c = cache[i];
        bool cached = len < ROW_BYTES;
        bool same = cached && c.iLen == len && memcmp(c.pText, text, size_t(len)) == 0;
        if (from < 0) {
            if (same && c.iSelFrom == -1) continue;
        } else if (same && c.iSelFrom == from && c.iSelTo == to) {
            continue;
        }
        if (cached) {
            memcpy(c.pText, text, size_t(len));
            c.iLen = len;
        } else {
            // No length equals -1, so the next Draw() cannot take this row for unchanged.
            c.iLen = -1;  // a long row is always drawn anew
        }
        c.iSelFrom = from;
        c.iSelTo = to;
        DrawRow(i, text, len, from, to);
    }
    led_state_restore();
    PlaceCaret(0);
    caret_on();
}

void Editor::PlaceCaret(int force) {
    if (m_iHideCount > 0) {
        m_bCaretPlaced = 0;
        return;
    }
    if (m_bCaretPlaced && !force) return;
    int line = LineOf(m_iCaretLoc);
    int start = line < m_iLineCount ? m_piLineStart[line] : 0;
    if (start < 0 || start > m_iCaretLoc) start = 0;
    int lh = LineHeight();
    // Must come before the new coordinates are stored. Inverting again at the new place would
    // leave the old bar on the screen. The caret stays off until the caller turns it on.
    caret_remove();
    edit_caret.x = m_iLeft + 5 + TextWidth(m_pText + start, m_iCaretLoc - start, 0);
    edit_caret.y = (line - m_iFirstLine) * lh + m_iTop + 5;
    edit_caret.height = lh;
    edit_caret.owner = this;
    m_bCaretPlaced = 1;
}

void Editor::ShowCaret() {
    PlaceCaret(1);
    if (m_iHideCount == 0) caret_on();
}

// Calls nest: only the first Hide() takes the caret off and only the matching last Show() draws.
// The text stays on the screen until something else paints over it.
void Editor::Hide() {
    if (++m_iHideCount == 1) {
        caret_remove();
        m_bFrameDrawn = 0;
    }
}

void Editor::Show() {
    // A Show() without a Hide() is ignored, so the count does not fall below 0.
    if (m_iHideCount <= 0) return;
    if (--m_iHideCount != 0) return;
    if (!in_get_entry) {
        ApplyTextSize();
        wp_set_active(status.bit(137, 0));
    }
    // The cache is shared, so it may hold the rows of the other editor.
    cache_zero();
    Draw();
    ShowCaret();
}

// ---- the two text windows ----

void redraw_crntedit() {
    if (!crntedit) return;
    crntedit->ScrollToCaret(-1);
    crntedit->Draw();
}

int bOneVisibleOneHidden() {
    if (!workspace || !notebook) return 0;
    int w = workspace->iHideCount(), n = notebook->iHideCount();
    // True only if one window is shown and the other is hidden exactly once. While a menu hides
    // both, the result is 0.
    return (w == 0 && n == 1) || (w == 1 && n == 0);
}

namespace {

// The text-window word, settings bytes 166-167: bits 0-1 the window last shown (1
// notebook, 2 workspace), bits 2-13 the open notebook's id; bits 14-15 are kept.
void save_window_word(int window, int id) {
    uint16_t w = status.u16(166);
    // Window 1 with notebook 5 gives 5 * 4 + 1 = 21, plus the two top bits kept from before.
    w = uint16_t((w & 0xC000) | ((id & 0xFFF) << 2) | (window & 3));
    status.set_u16(166, w);
}

}  // namespace

// Changes which window will appear next while both are hidden, without drawing. If the counts are
// 1 and 2, the next Show() on the second window now brings it up. The caller must switch crntedit
// to match.
void swap_hide_counts() {
    if (!notebook || !workspace) return;
    ASSERT(notebook->iHideCount() > 0);
    ASSERT(workspace->iHideCount() > 0);
    int t = notebook->m_iHideCount;
    notebook->m_iHideCount = workspace->m_iHideCount;
    workspace->m_iHideCount = t;
}

// At startup creates both editors and hides one of them. Later it switches to the window named in
// the settings word, opening its notebook first. If the notebook cannot be opened the workspace is
// taken, and the word is saved again so that it agrees with what is shown.
void show_text_area(int startUp) {
    edit_hold_take();
    uint16_t word = status.u16(166);
    int window = word & 3, id = (word >> 2) & 0xFFF;
    if (window != 1 && window != 2) window = 2;
    if (startUp) {
        if (window == 1 && id == 0) window = 2;
        notebook = new (std::nothrow) Editor(EDIT_NOTEBOOK, NOTEBOOK_MAX_LEN, nullptr);
        create_workspace_editor();
        if (id && !nb_open(id, 1, 0)) {
            id = 0;
            window = 2;
        }
        save_window_word(window, id);
        if (window == 1 && notebook && workspace) {
            workspace->Hide();
            crntedit = notebook;
        } else if (notebook && workspace) {
            notebook->Hide();
            crntedit = workspace;
        } else {
            crntedit = workspace ? workspace : notebook;
        }
        if (crntedit) crntedit->ShowCaret();
    } else if (notebook && workspace) {
        if (id && !nb_open(id, 1, 0)) {
            id = 0;
            window = 2;
        }
        Editor *want;
        if (window == 1 && id) {
            want = notebook;
        } else {
            window = 2;
            want = workspace;
            // Returning to the workspace this way always empties it, even if it was already the
            // current window.
            clear_display(workspace);
        }
        save_window_word(window, id);
        if (want != crntedit) {
            Editor *old = crntedit;
            // Under a menu both windows are hidden, so only their counts change places. Otherwise
            // the old window is hidden before the new one draws itself over it.
            if (in_menu) {
                swap_hide_counts();
            } else {
                if (old) old->Hide();
                want->Show();
            }
            crntedit = want;
        }
    }
    if (!status.bit(30, 6)) wp_draw_window_frame();
    edit_hold_end();
}

void hide_notebook() {
    uint16_t word = status.u16(166);
    int window = word & 3;
    // Forgets the open notebook but keeps the window choice, which changes to the workspace only
    // if the notebook was current. In that case both windows must be hidden, as swap_hide_counts()
    // asserts.
    save_window_word(window, 0);
    if (crntedit == notebook && notebook && workspace) {
        swap_hide_counts();
        crntedit = workspace;
        save_window_word(2, 0);
    }
}

void editor_reset_for_test() {
    if (edit_caret.timer >= 0) timer_stop(edit_caret.timer);
    delete workspace;
    delete notebook;
    // Cleared along with the deletion, because other functions test these pointers to learn
    // whether a window exists.
    workspace = notebook = crntedit = edit_target = nullptr;
    edit_mode = 0;
    edit_redraw_hold = 0;
    edit_caret = Caret();
    cache_zero();
}
