// The predicted-word window: its cells, drawing and fitting, the predictor-key masks and
// their flash, the hit test, choosing a word, and the per-turn prediction step.

#include <cstdio>
#include <cstring>

#include "access/scan.h"
#include "access/serial_text.h"
#include "language/language.h"
#include "language/word_forms.h"
#include "language/wordpred.h"
#include "language/wp_input.h"
#include "language/wp_list.h"
#include "language/wpdbase.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "vocabulary/smblx.h"

// Keeps the six-cell window of predicted words on screen and turns a chosen cell into text. On
// each turn wp_update_prediction fills the list, either by looking up the word at the caret or by
// building forms of the last chosen word, picks the page start and draws. Drawing, key masks, hit
// test and wp_select_word share wp_list and wp_page_start, so the page start has to be set before
// they run. A choice deletes the typed word, returns the replacement in a work buffer and leaves
// behind the forms state that the next update reads.
int wp_enabled = 0;
int wp_active = 0;
int wp_word_chosen = 0;
uint8_t wp_flash_mask[16];
uint8_t wp_key_mask[16];

namespace {

// Indexed by the word-size setting, like the cell styles 8 to 10. A size of 3 or more has no
// entry, and font, width and height then come out as 0.
constexpr int kFonts[3] = {3, 5, 6};
// Left edges of the three columns, 214 pixels apart. wp_draw_word_window computes the same
// positions as 53 + 214 * col, three pixels further in, so the two must change together.
constexpr int kColumns[3] = {50, 264, 478};
// The back and more marks are one-character texts. wp_draw_words recognises them by the missing
// second character and draws them in a fixed font.
constexpr char kBackMark = 27;
constexpr char kMoreMark = char(129);
constexpr char kEllipsis = char(133);
// Touches this far above the first row still hit it while the status line is shown.
constexpr int kStatusReach = 28;

Rect wp_rect;
int page_changed = 0;
// Set by the back cell outside German and French and used up by the next wp_update_prediction,
// which then starts at slot 0 whatever wp_forms_page holds.
int back_to_first = 0;
// Stays -1 until wp_flash_start gets a timer. After that the timer is kept, and stopping the flash
// does not give it back.
int flash_timer = -1;
int flash_phase = 0;

bool german_french() {
    unsigned l = status.language();
    return l == LA_GERMAN || l == LA_FRENCH;
}
int size_index() {
    return int(status.get(137, 5, 6));
}
int word_font() {
    int i = size_index();
    return i < 3 ? kFonts[i] : 0;
}
// Index into cell_height_tab and cell_width_tab. 0 doubles as "no style", which the size functions
// turn into a size of 0.
int cell_style() {
    int i = size_index();
    return i < 3 ? 8 + i : 0;
}
bool semblex_mode() {
    return status.get(10, 1, 2) == 2;
}
bool toolbox_shown() {
    return status.bit(10, 3);
}
// The low four bits of byte 139 can hold 0 to 15 but the colour choices end at 10, so 11 to 15
// fall back to entry 6. text_colour does the same with the high bits and entry 0.
int back_colour() {
    int i = status.b[139] & 15;
    return back_colours[i <= 10 ? i : 6];
}
int text_colour() {
    int i = status.b[139] >> 4;
    return text_colours[i <= 10 ? i : 0];
}
// Covers ASCII and the accented Latin-1 letters, whose cases lie 32 apart: 0xE9 becomes 0xC9. 0xF7
// is the division sign, not a letter, and stays as it is; lower leaves out 0xD7 for the same
// reason.
char upper(char c) {
    uint8_t u = uint8_t(c);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) return char(u - 32);
    return c;
}
char lower(char c) {
    uint8_t u = uint8_t(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) return char(u + 32);
    return c;
}
bool is_cap(char c) {
    return lower(c) != c;
}
void str_upper(char *s) {
    for (; *s; s++) *s = upper(*s);
}
void str_lower(char *s) {
    for (; *s; s++) *s = lower(*s);
}
// The width a cell of column x gives its text (one pixel less at the display's edge).
int cell_w(int x) {
    int w = wp_cell_width();
    return x + w + 1 >= SCREEN_RIGHT ? w - 1 : w;
}
// The slot a cell shows on the current page, -1 for the back cell.
int cell_slot(int cell) {
    // On a later page cell 0 is the back cell, so the words move up by one cell. With a page start
    // of 5, cell 1 shows slot 5 and cell 5 shows slot 9. The result can reach past the list, so
    // callers check it against WP_LIST_SLOTS.
    int P = wp_page_start;
    if (P > 0) return cell == 0 ? -1 : P + cell - 1;
    return cell;
}
bool to_computer() {
    return status.bit(133, 4) && !status.bit(133, 5) && status.b[140] != 0;
}
void send_backspaces(int times) {
    if (!to_computer()) return;
    char cmd[21];
    // The setting may fill all 20 bytes without a terminator, so the copy gets its own before
    // strlen runs.
    memcpy(cmd, &status.b[140], 20);
    cmd[20] = 0;
    int n = int(strlen(cmd));
    for (int i = 0; i < times; i++) {
        uint8_t *b = static_cast<uint8_t *>(buf_get(101, BUF64));
        if (!b) return;
        memcpy(b, cmd, size_t(n));
        // A failed send stops here; the text window is changed all the same.
        if (serial_send_buffer(b, n, 1) != 1) return;
    }
}

}  // namespace

// ---- geometry

int wp_cell_height() {
    int s = cell_style();
    return s ? cell_height_tab[s] : 0;
}
int wp_cell_width() {
    int s = cell_style();
    return s ? cell_width_tab[s] : 0;
}
void wp_set_rect(int left, int top, int right, int bottom) {
    wp_rect = Rect{left, top, right, bottom};
}
int wp_rect_is_empty() {
    return !wp_rect.left && !wp_rect.top && !wp_rect.right && !wp_rect.bottom;
}
void wp_get_rect(Rect *out) {
    *out = wp_rect;
}
int wp_set_active(int on) {
    // While smblx_selecting is set neither flag changes, and the caller gets that value back
    // instead of the one it asked for.
    if (smblx_selecting) return smblx_selecting;
    wp_active = on;
    wp_typed = on;
    return on;
}

// ---- drawing

namespace {

bool window_shown() {
    // Without a rectangle or with the window inactive nothing is drawn. This comes before the
    // position check below, which an empty rectangle would not pass.
    if (wp_rect_is_empty() || !wp_active) return false;
    if (semblex_mode() && !toolbox_shown() && (!status.bit(137, 4) || status.bit(31, 7)))
        return false;
    if (in_menu || menu_box_up) return false;
    int bar = status.status_bar() ? 28 : 0;
    // The window must start low enough that no more than two rows of the largest cells, style 10
    // with 4 pixels extra each, lie above the status bar.
    bool ok =
        wp_rect.top >= SCREEN_BOTTOM - bar - (cell_height_tab[10] + 4) * 2 && wp_rect.bottom > 0;
    ASSERT_TEXT(ok,
                "(wp_rect.top >= SCREEN_BOTTOM - (status.status_bar ? STATUS_BAR_HEIGHT : 0) - "
                "(WP_LGKEY_HEIGHT+4) * 2) && (wp_rect.bottom > 0)");
    return true;
}

}  // namespace

int wp_draw_window_frame() {
    if (!window_shown()) return 0;
    io_key_highlight_off();
    led_state_save();
    int h = wp_cell_height(), w0 = wp_cell_width();
    int bg = back_colour();
    bool rehighlight = false;
    for (int col = 0; col < 3; col++) {
        int x = kColumns[col] - 1;
        if (x >= 691) break;
        int w = x + w0 + 1 >= SCREEN_RIGHT ? w0 - 1 : w0;
        for (int r = 0; r < 2; r++) {
            // Rows are h + 1 apart, which leaves one pixel for the separating line. With top = 100
            // and h = 40 the first row covers 101 to 140, the line lies at 141 and the second row
            // starts at 142.
            int T = wp_rect.top + r * (h + 1) + 1, B = T + h;
            // Fills just the inside: two lines at the left and top and three at the right and
            // bottom are drawn around it next.
            disp_fill_rect(x + 3, T + 2, x + w - 3, B - 4, bg);
            ScreenDC dc;
            disp_line(dc, x + 1, T, x + 1, B - 1, 245);
            disp_line(dc, x + 2, T + 1, x + 2, B - 2, 245);
            disp_line(dc, x + 1, T, x + w, T, 245);
            disp_line(dc, x + 2, T + 1, x + w - 1, T + 1, 245);
            disp_line(dc, x + w, T, x + w, B - 1, 252);
            disp_line(dc, x + 1, B - 1, x + w, B - 1, 252);
            disp_line(dc, x + w - 1, T + 1, x + w - 1, B - 2, 250);
            disp_line(dc, x + 2, B - 2, x + w - 1, B - 2, 250);
            disp_line(dc, x + w - 2, T + 2, x + w - 2, B - 3, 248);
            disp_line(dc, x + 3, B - 3, x + w - 2, B - 3, 248);
            if (key_hl.on && key_hl.pos == 224 + 3 * r + col) rehighlight = true;
        }
        if (col < 2) {
            ScreenDC dc;
            disp_line(dc, x + w + 1, wp_rect.top, x + w + 1, wp_rect.top + 2 * (h + 1), 247);
        }
    }
    {
        ScreenDC dc;
        disp_line(dc, wp_rect.left, wp_rect.top, wp_rect.right, wp_rect.top, 247);
        disp_line(dc, wp_rect.left, wp_rect.top + h + 1, wp_rect.right, wp_rect.top + h + 1, 247);
    }
    // Small cells do not fill the rectangle. What remains below the second row gets the colour of
    // the separating lines.
    int bottom2 = wp_rect.top + 2 * (h + 1) + 1;
    if (bottom2 <= wp_rect.bottom)
        disp_fill_rect(wp_rect.left, bottom2, wp_rect.right, wp_rect.bottom, 247);
    disp_invalidate(wp_rect.left, wp_rect.top, wp_rect.right - wp_rect.left + 1,
                    wp_rect.bottom - wp_rect.top + 1);
    if (rehighlight) key_highlight_on();
    led_state_restore();
    return 1;
}

// Works in two passes. The first finds a font, a letter case and, if needed, a shortened text that
// fit; the second settles the capitals, because the case for the whole page is known only when all
// cells are measured. The caller must draw with the font left in *font.
int wp_draw_word_window(int *font, char (*out)[42]) {
    bool U = status.bit(138, 1);
    for (int i = 0; i < 6; i++) out[i][0] = 0;
    // The texts are emptied before this return, so an empty page leaves no stale cells in out.
    if (!wp_list[wp_page_start].text[0]) return 0;
    bool gf = german_french();
    for (int col = 0; col < 3; col++) {
        int x = 53 + 214 * col, w = cell_w(x - 3);
        for (int r = 0; r < 2; r++) {
            int cell = 3 * r + col, s = cell_slot(cell);
            char *t = out[cell];
            if (s >= 0 && s < WP_LIST_SLOTS) {
                wp_list[s].left = x;
                wp_list[s].right = x + w - 6;
            }
            if (s < 0) {
                t[0] = kBackMark, t[1] = 0;
                continue;
            }
            if (s >= WP_LIST_SLOTS || !wp_list[s].text[0]) continue;
            if (wp_list[s].more) {
                t[0] = kMoreMark, t[1] = 0;
                continue;
            }
            snprintf(t, 42, "%s", wp_list[s].text);
            // The inner '~' marks are for the engine and are not displayed. One at the end is put
            // back, as it shows that the cell holds a stem piece to which more can be joined.
            if (gf) {
                int n = int(strlen(t));
                bool end_mark = n && t[n - 1] == '~';
                wp_strip_tildes(t, n);
                if (end_mark) strcat(t, "~");
                if (status.language() == LA_FRENCH) underscore_to_hard_space(t);
            }
            if (!U) str_upper(t);
            int width = text_width(t, *font);
            while (width > w - 5 && *font > 3) width = text_width(t, --*font);
            // The loop above gives up only at font 3 or below, so lower case is the next resort.
            // Setting U switches the whole page: later cells are no longer raised, and the second
            // pass lowers the earlier ones.
            if (width > w - 5 && !U) {
                str_lower(t);
                width = text_width(t, *font);
                U = true;
            }
            // Last resort: cut k characters from the middle, raising k until the text fits. With L
            // = 20 and k = 3, rest is 17 and keep is 8, so 8 characters, the ellipsis and the last
            // 9 remain. The copy in full is needed because t is rebuilt on each try.
            if (width > w - 5) {
                char full[42];
                snprintf(full, sizeof full, "%s", t);
                int L = int(strlen(full));
                int k = (width - w) / 11;
                if (k < 1) k = 1;
                for (; k < L; k++) {
                    int rest = L - k, keep = (rest - 1) / 2;
                    if (keep < 0) keep = 0;
                    int n = 0;
                    for (int i = 0; i < keep; i++) t[n++] = full[i];
                    t[n++] = kEllipsis;
                    for (int i = keep + k; i < L; i++) t[n++] = full[i];
                    t[n] = 0;
                    if (text_width(t, *font) <= w - 5) break;
                }
            }
        }
    }
    bool forms = wp_forms_word > 0;
    for (int cell = 0; cell < 6; cell++) {
        int s = cell_slot(cell);
        char *t = out[cell];
        if (s < 0 || s >= WP_LIST_SLOTS || !t[0] || wp_list[s].more) continue;
        const WpSlot &sl = wp_list[s];
        if (U) {
            // This also removes capitals that the list text had, so they are worked out again
            // below from the word's code or from the list text.
            str_lower(t);
            if (status.language() == LA_GERMAN && wp_code_class(sl.code) == 1 && strchr(t, '-'))
                wp_caps_after_hyphen(t);
        }
        // Tells a capitalised word from one all in capitals: "Haus" passes, "HAUS" does not. It
        // reads the list text, as the cell text has already changed case.
        bool by_letters = is_cap(sl.text[0]) && !is_cap(sl.text[1]);
        bool cap = false;
        int n = int(strlen(sl.text));
        // In forms mode the list text decides. Otherwise German capitalises words of code class 1,
        // but no stem pieces, and English goes by the capital flag in the code. Other languages
        // get no capital here. When the page is in upper case this changes nothing.
        if (status.language() == LA_GERMAN) {
            bool noun = wp_code_class(sl.code) == 1;
            if (sl.number != -1 && !(n && sl.text[n - 1] == '~'))
                cap = forms ? by_letters : noun;
            else if (sl.number == -1)
                cap = forms && by_letters;
        } else if (status.language() == LA_ENGLISH) {
            cap = forms ? by_letters : wp_code_capital(sl.code) != 0;
        }
        if (cap) t[0] = upper(t[0]);
    }
    return 1;
}

void wp_draw_words() {
    int font = word_font();
    uint32_t style = 0x25;
    // The frame goes first, since it clears the cells and reports whether the window may be shown
    // at all. An empty page then ends with the bare frame.
    if (!wp_draw_window_frame()) return;
    char texts[6][42];
    int start_font = font;
    if (!wp_draw_word_window(&font, texts)) return;
    led_state_save();
    int h = wp_cell_height(), bg = back_colour(), fg = text_colour();
    for (int col = 0; col < 3; col++) {
        int x = kColumns[col], w = cell_w(x - 1);
        for (int r = 0; r < 2; r++) {
            const char *t = texts[3 * r + col];
            if (!t[0]) continue;
            int T = wp_rect.top + r * (h + 1) + 1;
            Rect rc{x + 3, T + 2, x + w - 3, T + h - 3};
            // Words keep style 0x29 only if fitting left the font alone; shrunken ones are drawn
            // with 0x25.
            if (font == start_font) style = 0x29;
            // One-character texts are drawn twice, first in colour 255, then two pixels up and
            // left in the text colour. The second is transparent so that the first stays visible.
            // The font depends on the configured size, not on the fitted one.
            if (!t[1]) {
                if (start_font > 3) {
                    Rect a = rc;
                    a.bottom -= 5;
                    disp_text(bg, 255, 6, t, a, 0x25);
                    Rect b{a.left - 2, a.top - 2, a.right - 2, a.bottom - 2};
                    disp_text(bg, fg, 6, t, b, 0x25 | DT_TRANSPARENT);
                } else {
                    disp_text(bg, 255, 5, t, rc, 0x29 | DT_TRANSPARENT);
                    Rect b{rc.left - 2, rc.top - 2, rc.right - 2, rc.bottom - 2};
                    disp_text(bg, fg, 5, t, b, 0x29 | DT_TRANSPARENT);
                }
            } else {
                disp_text(bg, fg, font, t, rc, style);
            }
        }
    }
    led_state_restore();
    // Rebuilds the key masks from the page just drawn, and moves the flash on by one phase when
    // flashing is set.
    wp_flash_tick();
}

void wp_caps_after_hyphen(char *word) {
    for (int i = 0; word[i] && i < 32; i++)
        if (word[i] == '-' && word[i + 1]) word[i + 1] = upper(word[i + 1]);
}

void wp_fix_colours() {
    // Compares the two colour numbers. 0x33, for example, becomes 0x06: background entry 6 and
    // text entry 0, the same entries that out-of-range numbers fall back to.
    if ((status.b[139] & 15) == (status.b[139] >> 4)) status.b[139] = 6;
}

// ---- key masks and flashing

namespace {
void fill_mask(uint8_t *mask, int on) {
    memset(mask, 0, 16);
    if (!on) return;
    // On a later page the first key belongs to the back cell. Starting one slot early gives that
    // key the last slot of the words before it, so it lights too, and keeps the other five keys in
    // step with their cells.
    int base = wp_page_start > 0 ? wp_page_start - 1 : 0;
    for (int i = 0; i < 6; i++) {
        int key = status.b[160 + i];
        // The row, key >> 4, must fit one of the eight bits of a mask byte, hence the limit of
        // 127. Key 37 sets bit 2 of byte 5.
        if (key == 0xFF || key > 127) continue;
        int s = base + i;
        if (s < WP_LIST_SLOTS && wp_list[s].text[0]) mask[key & 15] |= uint8_t(1u << (key >> 4));
    }
}
}  // namespace

void wp_mark_keys_a(int on) {
    fill_mask(wp_flash_mask, on);
    if (!(toolbox_shown() && on)) kbd_leds_refresh(nullptr);
}
void wp_mark_keys_b(int on) {
    fill_mask(wp_key_mask, on);
    if (!status.bit(138, 0)) kbd_leds_refresh(nullptr);
}

void wp_flash_start() {
    if (flash_timer < 0) {
        flash_timer = timer_alloc();
        // With no timer free the flash does not start; flash_timer stays -1, so the next call
        // tries again.
        if (flash_timer < 0) return;
        timer_set(flash_timer, 25, [] { wp_flash_tick(); });
    }
    timer_restart(flash_timer);
}

void wp_flash_tick() {
    // Returning here also leaves the timer unstarted, so the flash rests until wp_flash_start or a
    // later tick that passes this test.
    if (toolbox_shown() || !status.bit(137, 0) || !status.bit(137, 7)) return;
    if (status.bit(138, 0)) {
        flash_phase = !flash_phase;
        wp_mark_keys_a(flash_phase);
        if (flash_timer >= 0) timer_restart(flash_timer);
    }
    wp_mark_keys_b(1);
}

void wp_flash_stop() {
    if (flash_timer >= 0 && status.bit(138, 0)) {
        timer_stop(flash_timer);
        // The tick flips the phase before using it, so starting from 0 makes the next flash begin
        // with the keys lit.
        flash_phase = 0;
        wp_mark_keys_a(0);
    }
    wp_mark_keys_b(0);
}

// ---- hit test, predictor keys, choosing

int wp_hit_test(int x, int y, KeyHighlight *cell) {
    int font = word_font();
    int style = font == 3 ? 8 : font == 5 ? 9 : font == 6 ? 10 : 0;
    // Stored before the search, so the caller's style is set even when no cell is hit. Position
    // and box are filled in on a hit only.
    if (cell) cell->style = style;
    int h = wp_cell_height(), w0 = wp_cell_width();
    for (int col = 0; col < 3; col++) {
        int x0 = kColumns[col];
        if (x0 >= 692) break;
        int w = x0 + w0 + 1 >= SCREEN_RIGHT ? w0 - 1 : w0;
        for (int r = 0; r < 2; r++) {
            int top, height;
            if (r == 0) {
                top = wp_rect.top + 1;
                height = h;
                if (status.bit(30, 7)) top -= kStatusReach, height += kStatusReach;
            } else {
                top = wp_rect.top + h + 1;
                // The lower row takes touches down to the bottom of the screen, however small its
                // cells are.
                height = SCREEN_BOTTOM - top;
            }
            if (!(x0 <= x && x <= x0 + w && top <= y && y <= top + height - 3)) continue;
            int c = 3 * r + col, s = cell_slot(c);
            // An empty cell is no hit, and the back cell counts only while the page holds a word.
            if (s >= 0 && (s >= WP_LIST_SLOTS || !wp_list[s].text[0])) return -1;
            if (s < 0 && !wp_list[wp_page_start].text[0]) return -1;
            if (cell) {
                cell->x = x0;
                // The box follows the drawn cell, not the enlarged touch area.
                cell->y = wp_rect.top + 2 + r * (style ? cell_height_tab[style] : 0);
                cell->style = style;
                cell->pos = 224 + c;
            }
            return 224 + c;
        }
    }
    return -1;
}

int wp_predictor_key_slot(int key) {
    // Unlike the hit test this does not look at the slot, so a key over an empty cell still gives
    // its number; wp_select_word then returns nullptr for it.
    if (toolbox_shown() || !wp_shown_count || !wp_active || !status.bit(137, 7)) return -1;
    if (semblex_mode() && !status.bit(137, 4)) return -1;
    for (int i = 0; i < 6; i++)
        if (status.b[160 + i] == key) return 224 + i;
    return -1;
}

void wp_delete_typed_prefix() {
    Editor *e = crntedit;
    char *word = static_cast<char *>(buf_get(102, BUF64));
    if (!word) return;
    int end = 0, last = 0;
    int n = wp_current_word(word, WP_TEXT_MAX, &end, &last, 1);
    if (!n || !e) {
        buf_free(&word);
        return;
    }
    bool mark = word[n - 1] == '~';
    // The length typed so far becomes the filter for the forms offered next. A word ending in a
    // stem mark leaves the old value.
    if (!mark) wp_typed_len = n;
    uint8_t after = end < e->m_iTextLen ? uint8_t(e->m_pText[end]) : 0;
    int backspaces = n + ((after == ' ' || mark) ? 1 : 0);
    // The character after the word goes too outside forms mode, but only when it is the
    // blank that ended the word, so that device and computer stay alike.
    int extra = (wp_forms_word == 0 && !mark && after == ' ') ? 1 : 0;
    send_backspaces(backspaces);
    // The hold keeps the selection and the deletion from being redrawn separately. It is a
    // counter, so inside an outer hold the redraw is left to that one.
    edit_redraw_hold++;
    e->SetSel(end - n, end + extra);
    e->DeleteSel();
    if (--edit_redraw_hold == 0) redraw_crntedit();
    buf_free(&word);
}

uint8_t *wp_select_word(int index) {
    ASSERT_TEXT(index >= 0 && index < MAX_WP_WORDS, "idx >= 0 && idx < MAX_WP_WORDS");
    if (index < 0 || index >= MAX_WP_WORDS) return nullptr;
    int P = wp_page_start;
    int s = P > 0 ? P + index - 1 : index;
    bool gf = german_french();
    // Turning a page returns nullptr just as a failure does; the new page appears with the next
    // wp_update_prediction.
    if (P > 0 && index == 0) {
        page_changed = 1;
        if (gf)
            wp_forms_page = P < 7 ? 0 : P - 4;
        else
            back_to_first = 1;
        return nullptr;
    }
    if (s < 0 || s >= WP_LIST_SLOTS || !wp_list[s].text[0]) return nullptr;
    if (gf) {
        if (index == 5 && wp_list[s].more) {
            wp_forms_page = P == 0 ? 5 : P + 4;
            page_changed = 1;
            return nullptr;
        }
    } else {
        for (int i = 0; i < WP_LIST_SLOTS; i++)
            if (wp_list[i].more) {
                wp_forms_page = i;
                if (i == s) {
                    page_changed = 1;
                    return nullptr;
                }
                break;
            }
    }
    // A copy, because the text and code are still needed after the calls below, which may change
    // the list.
    WpSlot slot = wp_list[s];
    int tl = int(strlen(slot.text));
    bool stem_piece = gf && tl && slot.text[tl - 1] == '~';
    bool pending = false;
    if (status.language() == LA_GERMAN && !stem_piece) pending = wp_note_participle(slot);
    // In forms mode the chosen form counts as a use of its base word and ends the mode, unless a
    // German participle is pending. Otherwise a word with a positive number starts forms mode,
    // while a stem piece or derived form does not.
    if (wp_forms_word > 0) {
        wp_word_used(wp_forms_word);
        if (!pending) wp_forms_word = 0;
        wp_forms_page = -1;
    } else {
        wp_forms_word = slot.number;
        if (slot.number > 0) wp_word_used(slot.number);
        if (slot.number < 0) wp_forms_word = 0;
        wp_forms_page = -1;
    }
    wp_new_turn = 0;
    char *out = static_cast<char *>(buf_get(103, BUF64));
    // The typed word is deleted only after this check, so it stays in the text when there is no
    // buffer for its replacement.
    if (!out) return nullptr;
    snprintf(out, BUF64, "%s ", tl < 33 ? slot.text : "");
    wp_delete_typed_prefix();
    if (status.language() == LA_ENGLISH || !gf) {
        if (wp_code_capital(slot.code)) out[0] = upper(out[0]);
    } else {
        int n = int(strlen(out));
        // A stem piece loses its mark and the blank, so that the next piece joins on: "auto~ " has
        // n = 6 and is cut at 4, leaving "auto". The flag makes the next reading of the current
        // word add the mark again.
        if (stem_piece && n >= 2) {
            out[n - 2] = 0;
            wp_append_tilde = 1;
        }
        if (status.language() == LA_GERMAN && wp_code_class(slot.code) == 1) {
            out[0] = upper(out[0]);
            wp_caps_after_hyphen(out);
        }
    }
    wp_apply_caps(out);
    // In forms mode the typed capitals are kept, because the forms built next turn are given them
    // too.
    if (wp_forms_word == 0) wp_caps = 0;
    wp_list_reset(0);
    return reinterpret_cast<uint8_t *>(out);
}

// ---- the per-turn step

namespace {

void build_english_forms() {
    uint8_t code[4];
    char text[WP_MAX_WORD + 2];
    if (!wp_get_word(wp_forms_word, code, text)) return;
    char replacement[8] = "";
    // A '{' in the stored text separates the word from its replacement string; both go separately
    // to wp_expand_suffixes.
    if (char *b = strchr(text, '{')) {
        snprintf(replacement, sizeof replacement, "%s", b + 1);
        *b = 0;
    }
    int combo = wp_code_combo(code);
    if (combo < 1 || combo > 963 || !wp_suffix_combos[combo]) return;
    const char *p = wp_suffix_combos[combo];
    int slot = 0;
    while (*p && slot < WP_LIST_SLOTS) {
        char form[WP_TEXT_MAX + 1];
        int len = 0;
        p = wp_expand_suffixes(p, wp_code_stem_mode(code), text, replacement, form, &len);
        // A length of 0 means that the item gave no form. It takes up no slot, so the list stays
        // without gaps, which matters because an empty text ends it.
        if (len) {
            WpSlot &s = wp_list[slot++];
            s = WpSlot{};
            s.number = 0;
            memcpy(s.code, code, 4);
            snprintf(s.text, sizeof s.text, "%s", form);
            wp_apply_caps(s.text);
        }
        if (*p == ',') continue;
        if (!*p) break;
    }
}

}  // namespace

void wp_update_prediction() {
    page_changed = 0;
    if (crntedit) crntedit->Layout(1);
    // In a locked notebook nothing is predicted: the full reset also ends forms mode and just the
    // empty frame is drawn.
    if (crntedit && crntedit == notebook && nb_locked) {
        wp_draw_window_frame();
        wp_list_reset(1);
        return;
    }
    wp_list_reset(0);
    // A page number of 0 or more means the user turned a page; the list is then kept and only the
    // start changes.
    if (wp_forms_page < 0) {
        if (wp_forms_word == 0 && !wp_german_pending()) {
            wp_lookup_current_word();
            if (wp_word_ended) {
                wp_draw_window_frame();
                return;
            }
        } else if (status.language() == LA_ENGLISH || !german_french()) {
            build_english_forms();
        } else {
            wp_build_language_forms();
        }
    }
    int start;
    if (german_french())
        start = wp_forms_page >= 0 ? wp_forms_page : 0;
    else
        start = wp_forms_page >= 0 && !back_to_first ? wp_forms_page : 0;
    back_to_first = 0;
    if (start >= WP_LIST_SLOTS) start = 0;
    wp_page_start = start;
    // Both calls draw just the frame here, as wp_draw_words stops at an empty page.
    if (!wp_list[start].text[0]) {
        if (wp_drawn) return;
        if (wp_shown_count)
            wp_draw_words();
        else
            wp_draw_window_frame();
        return;
    }
    bool forms = wp_forms_word > 0;
    bool gf = german_french();
    for (int i = start; i < WP_LIST_SLOTS; i++) wp_list[i].more = 0;
    int shown = 0;
    for (int i = start; i < WP_LIST_SLOTS && wp_list[i].text[0] && i - start < 6; i++) {
        shown++;
        if (!forms) continue;
        bool next_has = i + 1 < WP_LIST_SLOTS && wp_list[i + 1].text[0];
        // In German and French slot 5 of the first page always becomes the more cell, as the page
        // starting at 5 shows its word. On a later page the fifth slot does so only if another
        // word follows: from 5, slot 9 is marked when slot 10 has text, else it is shown itself.
        if (gf ? (start == 0 ? i == 5 : i - start == 4 && next_has) : i - start == 5 && next_has)
            wp_list[i].more = 1;
    }
    // Used as a yes or no here: any value but 0 lets wp_predictor_key_slot accept the keys.
    if (shown) wp_shown_count = 1;
    if (!wp_drawn) wp_draw_words();
}
