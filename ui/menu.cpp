// The menu engine: draws a page of a row table, turns input items into row events, speaks
// the page, maps screen points to rows and saves an outer menu around nested ones.

#include "ui/menu.h"

#include <cstdio>
#include <cstring>

#include "access/scan.h"
#include "access/scan_menu.h"
#include "host/VocList.h"
#include "language/wp_list.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/spch_say.h"
#include "ui/Editor.h"
#include "ui/calculator.h"
#include "ui/phone_entry.h"
#include "ui/setup.h"
#include "vocabulary/activity_frame.h"

// Indexed by the low four bits of a row's style, so sixteen entries cover every index.
// menu_hit_test widens w by 6 and h by 4, and takes dx and dy back out to find the highlight cell.
ButtonGeometry button_geometry[16] = {
    {0, 0, 88, 68},      {0, 0, 80, 82},      {0, 0, 186, 216},    {0, 0, 148, 138},
    {0, 0, 384, 216},    {4, 16, 164, 56},    {4, 16, 74, 56},     {0, 0, 267, 68},
    {0, 0, 213, 21 + 2}, {0, 0, 213, 31 + 7}, {0, 0, 213, 42 + 2}, {0, 0, 68, 68},
    {0, 0, 80, 80},      {0, 0, 0, 0},        {0, 0, 0, 0},        {0, 0, 0, 0},
};
// Label boxes come from these two tables: width less 32 and height less 10. Style 0 gives a box 59
// wide and 62 high.
int cell_width_tab[16] = {91, 91, 198, 159, 396, 91, 91, 267, 213, 213, 213, 68, 80, 0, 0, 0};
int cell_height_tab[16] = {72,     72,     228,    149, 228, 72, 72, 68,
                           21 + 2, 31 + 7, 42 + 2, 68,  80,  0,  0,  0};

int in_menu = 0;
int menu_chosen_item = 0;
// Line heights of list rows (style 13) and text rows (style 15), where the scan frame goes.
int list_line_height = 21;
int text_line_height = 18;
const DevMenuRow *menutab = nullptr;
int menu_rows = 0;
int menu_first = 0;
char menu_title[MAX_MENU_MSG + 1] = "";
int menu_alt_dir = 0;
int menu_alt_once = 0;
int menu_last_row = -1;
// While set, menu_run gives it every letter, and every character while phone text entry is on,
// instead of looking for a row.
void (*menu_key_hook)(int letter) = nullptr;
// While set, it replaces the engine's whole function-code switch, so UP, DOWN, OK and Cancel have
// no built-in effect. A nonzero cur_char is still handled afterwards.
void (*menu_fn_hook)(int code) = nullptr;
// Set by menu_speak_all. The next redraw or the end of menu_run sees it, stops the speech and
// clears it.
int menu_speaking = 0;
const char *menu_speak_extra = nullptr;
int menu_drawing_row = -1;
int queued_fn = 0;
int menu_box_up = 0;

namespace {

constexpr unsigned MENU_BUF_CALLER = 81;
// The longer of the two pause forms spch_pause_prefix may write.
constexpr size_t PAUSE_MARKUP_LEN = sizeof("<silence msec=\"200\"/>") - 1;

void (*g_say_hook)(const char *) = nullptr;

void say(const char *text) {
    if (g_say_hook)
        g_say_hook(text);
    else
        spch_say(text);
}

// With a hook set, the engine's text went to the hook and not to spch_say, so there is none of it
// to flush.
void flush_speech() {
    if (!g_say_hook) spch_flush(1);
}

// A position packs the grid cell into one byte: 0x23 is column 3 of row 2, whose button corner is
// x = 54 + 273 = 327, y = 48 + 144 = 192.
int col_of(int position) {
    return position & 15;
}
int row_of(int position) {
    return position >> 4;
}

bool is_value_row(const DevMenuRow &r) {
    return (r.style & MS_VALUE) != 0;
}

// Copies at most MAX_MENU_MSG bytes of text into buf with '|' as a line break; an overlong
// text is a failed check.
void label_copy(char *buf, const char *text) {
    size_t n = strlen(text);
    ASSERT_TEXT(n <= MAX_MENU_MSG, "strlen(ptextp) < sizeof(buf)");
    // If the check returns, the text is cut so that the terminator lands in the last byte of a
    // MAX_MENU_MSG + 1 buffer, the size the callers pass.
    if (n > MAX_MENU_MSG) n = MAX_MENU_MSG;
    for (size_t i = 0; i < n; i++) buf[i] = text[i] == '|' ? '\n' : text[i];
    buf[n] = 0;
}

int label_font() {
    return calc_keys_shown ? 5 : 4;
}

// An engraved label is drawn twice, first in colour 255 and then in 249 one pixel up and left, so
// the first copy shows as an edge. The colour argument counts only for a plain label.
void draw_label_text(const char *buf, const Rect &rc, int font, int engraved, int accel,
                     int colour) {
    uint32_t flags = DT_TRANSPARENT | DT_WORDBREAK | DT_VCENTER | DT_CENTER;
    if (accel) flags |= DT_PREFIX;
    if (!engraved) {
        disp_text(247, colour, font, buf, rc, flags, 0);
        return;
    }
    disp_text(247, 255, font, buf, rc, flags, 0);
    Rect up{rc.left - 1, rc.top - 1, rc.right - 1, rc.bottom - 1};
    disp_text(247, 249, font, buf, up, flags, 0);
}

// The key becomes a single character, so it must be 0 to 9; both callers check for 1 to 9 first.
void draw_key_digit(int x, int y, int key, int engraved) {
    char d[2] = {char('0' + key), 0};
    Rect rc{x + 4, y + 4, x + 13, y + 4 + font_height(2)};
    uint32_t flags = DT_TRANSPARENT | DT_CENTER;
    if (!engraved) {
        disp_text(247, 0, 2, d, rc, flags, 0);
        return;
    }
    disp_text(247, 255, 2, d, rc, flags, 0);
    Rect up{rc.left - 1, rc.top - 1, rc.right - 1, rc.bottom - 1};
    disp_text(247, 249, 2, d, up, flags, 0);
}

// The text with every character of blanked turned into a blank.
void blank_chars(char *out, const char *text, const char *blanked) {
    // Replacement is one for one, so out needs exactly strlen(text) + 1 bytes and the speech
    // buffers can be sized from the input.
    size_t i = 0;
    for (; text[i]; i++) out[i] = strchr(blanked, text[i]) ? ' ' : text[i];
    out[i] = 0;
}

// Turns a chosen row into one event. Reset mode wins and also drops the backward direction.
// Otherwise a pending CTRL or DOWN gives ME_BACK, but only on value rows; other rows still get
// ME_ACTIVATE. menu_alt_once is left set here, and menu_run clears it after the character.
void run_row(int row, bool reset_mode) {
    DevMenuRow r = menutab[row];
    if (!r.handler) return;
    if (reset_mode) {
        menu_alt_dir = 0;
        r.handler(ME_DEFAULT, r.position);
    } else if ((menu_alt_once || menu_alt_dir) && is_value_row(r)) {
        r.handler(ME_BACK, r.position);
    } else {
        r.handler(ME_ACTIVATE, r.position);
    }
}

bool notebook_open() {
    // Tests bits 2 to 13 of the word: a value of 4 counts as open, while 3 does not because both
    // of its bits are shifted out.
    return ((status.u16(166) >> 2) & 0xFFF) != 0;
}

}  // namespace

// The page-end row itself is counted. With page ends at rows 4 and 9, a start of 5 gives 5; a
// start at or past menu_rows gives 0.
int menu_page_len(int first) {
    int n = 0;
    for (int i = first; i < menu_rows; i++) {
        n++;
        if (menutab[i].style & MS_PAGE_END) break;
    }
    return n;
}

// Runs one menu until a handler sets in_menu to 0. Handlers run inside this loop and may call
// menu_run again; the nested call must pass save as 1 for the outer table, page and in_menu to
// come back afterwards.
void menu_run(const DevMenuRow *table, int rows, const char *title, int save, int clear,
              int keepHidden) {
    MenuCtx ctx;
    // Must come before the globals below are overwritten, since it copies the outer menu out of
    // them.
    menu_ctx_save(&ctx, save);
    // The row last chosen by a key in this run. It is local, so a nested menu does not disturb it;
    // menu_last_row does the same job for accelerator letters.
    int last = -1;
    bool reset_mode = false;
    menu_last_row = -1;
    vl_menu_gray_device_items();
    menu_alt_dir = 0;
    if (title) menu_set_title(title);
    menu_first = 0;
    menutab = table;
    menu_rows = rows;
    in_menu = 1;

    Editor *ed = crntedit;
    bool hid = false;
    // Inside an outer menu the editor is hidden only if its hide count is still 0, so nesting does
    // not hide it twice. hid records whether this call owes a matching Show.
    if (ed && (!ctx.wasActive || ed->m_iHideCount == 0)) {
        ed->Hide();
        hid = true;
    }
    io_stop_key_repeat();
    menu_redraw(clear);
    scan_menu_changed();
    settings_page_copy();

    while (in_menu) {
        get_next(GN_MENU);
        // Measured again for each input, because a handler may have turned the page or changed the
        // table.
        int n = menu_page_len(menu_first);
        if (fn_code) {
            if (menu_fn_hook) {
                menu_fn_hook(fn_code);
            } else {
                switch (fn_code) {
                    case FN_MORE_ITEMS:
                        menu_alt_dir = 0;
                        // More items, OK and Cancel are turned into the digits 7, 8 and 9 and then
                        // looked up like typed keys, so they act only if the page has a row with
                        // that key.
                        cur_char = '7';
                        break;
                    case FN_UP:
                        menu_alt_dir = 0;
                        // UP, DOWN and CTRL skip the rest of the pass, which leaves an armed reset
                        // mode waiting for the next key.
                        continue;
                    case FN_DOWN:
                        menu_alt_dir = 1;
                        // Forgetting the last row keeps the next choice from counting as a change
                        // of row, which would clear the direction just set.
                        last = -1;
                        continue;
                    case FN_SPEAK_DISPLAY:
                        menu_speak_all();
                        break;
                    case FN_CANCEL:
                        cur_char = '9';
                        break;
                    case FN_OK:
                        cur_char = '8';
                        break;
                    case FN_CTRL:
                        menu_alt_once = 1;
                        continue;
                    default:
                        break;
                }
            }
        }
        int c = cur_char;
        if (c) {
            bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            int row = -1;
            // A character taken by the hook leaves row at -1, so no row runs for it.
            if (menu_key_hook && (letter || phone_text_entry_on())) {
                menu_key_hook(c);
            } else if (c >= '0' && c <= '9') {
                // Key number 0 means no key, so "0" selects nothing.
                for (int i = 0; i < n && c != '0'; i++)
                    if (menutab[menu_first + i].key == c - '0') {
                        row = menu_first + i;
                        break;
                    }
            } else {
                // Any other character is a row number within the page counted from 1, and handlers
                // find the index from 0 in cur_char. A value of 3 selects menu_first + 2, or beeps
                // if the page has only two rows.
                int index = c - 1;
                cur_char = index;
                if (index < n)
                    row = menu_first + index;
                else
                    io_beep();
            }
            if (row >= 0) {
                // Backward stepping lasts while the same row is chosen again; after DOWN, choosing
                // row 2 twice steps back twice, and then choosing row 3 goes forward.
                if (last != -1 && last != row) menu_alt_dir = 0;
                last = row;
                run_row(row, reset_mode);
            }
            // Any character uses up a pending CTRL, even one that selected no row.
            menu_alt_once = 0;
        }
        // The first reset code arms reset mode and keeps it for the next input, where a chosen row
        // gets ME_DEFAULT. A second reset code in a row falls through and disarms it.
        if (fn_code == FN_RESET_DEFAULT && !reset_mode) {
            reset_mode = true;
            continue;
        }
        reset_mode = false;
    }

    io_stop_key_repeat();
    io_key_highlight_off();
    if (menu_speaking) {
        spch_stop();
        menu_speaking = 0;
    }
    act_frame_drawn = 0;
    wp_list_reset(1);
    if (hid && !keepHidden) {
        // If the hidden editor is the notebook and the status word says it is no longer open, the
        // check fails and the workspace is shown in its place.
        if (ed == notebook && !notebook_open()) {
            ASSERT_TEXT(false, "crntedit != notebook");
            if (workspace) workspace->Show();
        } else {
            ed->Show();
        }
    }
    // Scanning goes on only when a saved outer menu is about to return.
    if (!save || !ctx.wasActive) scan_end_special_mode(1);
    io_stop_key_repeat();
    // Comes last because it redraws the outer menu and sets in_menu back to 1, which the cleanup
    // above must not see undone.
    menu_ctx_restore(&ctx);
}

// Draws the title, the page number and then each row of the current page. It calls every row
// handler with ME_DRAW, so handlers must be ready to draw at any redraw, not only when the menu
// opens.
void menu_redraw(int clear) {
    led_state_save();
    io_key_highlight_off();
    if (menu_speaking) {
        spch_stop();
        menu_speaking = 0;
    }
    if (clear) disp_fill_rect(50, 22, 689, 261, 247);
    menu_draw_title();
    // A page end on the table's last row adds no page. With ten rows, page ends at 4 and 9 and
    // menu_first 5, pages is 2 and page is 2; a single page shows no number.
    int pages = 1, page = 1;
    for (int i = 0; i < menu_rows; i++) {
        if (!(menutab[i].style & MS_PAGE_END)) continue;
        if (i < menu_rows - 1) pages++;
        if (i < menu_first) page++;
    }
    if (pages > 1) menu_draw_page_no(page);
    int n = menu_page_len(menu_first);
    for (int i = menu_first; i < menu_first + n; i++) {
        // The button goes first because its bitmap would cover a value the handler draws on it.
        menu_draw_button(i);
        // A handler may change the table (a nested screen); stop on a shorter one.
        if (i >= menu_rows) break;
        // Copied, so the row stays intact while its handler runs, even if that handler replaces
        // the table.
        DevMenuRow r = menutab[i];
        if (r.handler) r.handler(ME_DRAW, r.position);
    }
    led_state_restore();
    if (scan_in_menu_row())
        scan_request_start();
    else
        scan_end_special_mode(1);
}

void menu_refresh_screen() {
    led_state_save();
    menu_redraw(1);
    io_stop_key_repeat();
    scan_menu_changed();
    led_state_restore();
}

// Draws the bitmap, key digit and label of one row. A row outside the table is ignored, which
// menu_redraw relies on when a handler has shortened the table.
void menu_draw_button(int row) {
    if (!menutab || row < 0 || row >= menu_rows) return;
    const DevMenuRow &r = menutab[row];
    int style = r.style & 15;
    // Styles 11, 13 and 15 have no button here; their rows show only what their handlers draw.
    if (style > 14 || style == 11 || style == 13) return;
    int x = 54 + 91 * col_of(r.position), y = 48 + 72 * row_of(r.position);
    menu_drawing_row = r.position;
    // The value bit is tested before the style, so a value row gets the value button whatever its
    // cell style.
    if (is_value_row(r))
        draw_bitmap_res(x, y, 267, 68, 121, 0, 0, 0);
    else if (style == 0)
        draw_bitmap_res(x, y, 88, 68, 122, 0, 0, 0);
    else if (style == 7)
        draw_bitmap_res(x, y, 267, 68, 123, 0, 0, 0);
    else
        ASSERT_TEXT(false, "FALSE");
    if (r.key > 0 && r.key <= 9) draw_key_digit(x, y, r.key, 0);
    menu_draw_label(row, nullptr, 0, (r.style & MS_ACCEL) != 0);
    // The new bitmap has covered any highlight on this cell, so it is put back.
    if (key_hl.on && key_hl.pos == r.position) key_highlight_on();
    menu_drawing_row = -1;
}

void menu_draw_label(int row, const char *text, int engraved, int accel) {
    if (!menutab || row < 0 || row >= menu_rows) return;
    const DevMenuRow &r = menutab[row];
    int font = label_font();
    int fh = font_height(font);
    if (!text) {
        // Label -1 has no prompt to look up; the row's handler draws its own text.
        if (r.label == -1) return;
        if (r.label >= MAX_PROMPTS) {
            ASSERT_TEXT(false, "menutab[index].label < MAX_PROMPTS");
            return;
        }
        text = prompt_text(r.label);
    }
    int style = r.style & 15;
    Rect rc;
    // The label starts 16 pixels right of and 5 below the button corner used in menu_draw_button.
    rc.left = 70 + 91 * col_of(r.position);
    rc.top = 53 + 72 * row_of(r.position);
    rc.right = rc.left + cell_width_tab[style] - 32;
    // A value row's label gets one line of text at the top, as the lower part of the button holds
    // the value.
    rc.bottom = is_value_row(r) ? rc.top + fh + 6 : rc.top + cell_height_tab[style] - 10;
    char buf[MAX_MENU_MSG + 1];
    label_copy(buf, text);
    draw_label_text(buf, rc, font, engraved, accel, 0);
}

// Fills the value band before writing, so a shorter value leaves nothing of the old one, and a
// null text just empties the band. Position 0x10 has its corner at 54, 120 and its band from 103,
// 156 to 270, 179.
void menu_draw_value(int position, const char *text) {
    int x = 54 + 91 * col_of(position), y = 48 + 72 * row_of(position);
    // The value of a highlighted cell is drawn 2 pixels right and down.
    if (key_hl.on && key_hl.pos == position) {
        x += 2;
        y += 2;
    }
    int bg = colour_pair_back(CP_MENU_PARAM), fg = colour_pair_text(CP_MENU_PARAM);
    disp_fill_rect(x + 49, y + 36, x + 216, y + 59, bg);
    disp_text(bg, fg, 4, text ? text : "", Rect{x + 49, y + 36, x + 216, y + 59},
              DT_OWN_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_CENTER, 0);
}

// Redraws a row's digit and label in engraved form, without accelerator underlining. A null text
// takes the row's own prompt through menu_draw_label.
void menu_draw_key_label(int row, const char *text) {
    if (!menutab || row < 0 || row >= menu_rows) return;
    const DevMenuRow &r = menutab[row];
    if (r.key > 0 && r.key <= 9)
        draw_key_digit(54 + 91 * col_of(r.position), 48 + 72 * row_of(r.position), r.key, 1);
    menu_draw_label(row, text, 1, 0);
}

void menu_draw_text_xy(int x, int y, int style, const char *text, int engraved, int accel,
                       int valueRow, int blue) {
    style &= 15;
    int font = label_font();
    int fh = font_height(font);
    Rect rc{x, y, x + cell_width_tab[style] - 32, 0};
    rc.bottom = valueRow ? y + fh + 6 : y + cell_height_tab[style] - 10;
    // The background fill stays inside the display.
    int fx2 = rc.right < SCREEN_RIGHT ? rc.right : SCREEN_RIGHT - 1;
    int fy2 = rc.bottom - 5 < SCREEN_BOTTOM ? rc.bottom - 5 : SCREEN_BOTTOM - 1;
    // Skipped when the box is empty or inverted, as for styles 13 to 15, whose table width of 0
    // puts the right edge left of x.
    if (fx2 >= x && fy2 >= y) disp_fill_rect(x, y, fx2, fy2, 247);
    // A null text therefore only erases the area.
    if (!text) return;
    char buf[MAX_MENU_MSG + 1];
    label_copy(buf, text);
    draw_label_text(buf, rc, font, engraved, accel, blue ? 204 : 0);
}

// Uses the same label origin as menu_draw_label, so a handler's text lands where a prompt label
// would.
void menu_draw_text_at(int position, int style, const char *text, int engraved, int accel,
                       int valueRow, int blue) {
    menu_draw_text_xy(70 + 91 * col_of(position), 53 + 72 * row_of(position), style, text, engraved,
                      accel, valueRow, blue);
}

void menu_draw_title() {
    // While a box or notice is open the title is only stored; a later redraw shows it.
    if (menu_box_up) return;
    int bg = colour_pair_back(CP_MENU_TITLE), fg = colour_pair_text(CP_MENU_TITLE);
    disp_fill_rect(50, 22, 689, 46, bg);
    disp_text(bg, fg, 4, menu_title, Rect{53, 24, 674, 46}, DT_WORDBREAK | DT_VCENTER, 0);
}

void menu_set_title(const char *text) {
    if (!text) text = "";
    size_t n = strlen(text);
    ASSERT_TEXT(n <= MAX_MENU_MSG, "strlen(pszMsg) <= MAX_MENU_MSG");
    if (n > MAX_MENU_MSG) n = MAX_MENU_MSG;
    // memmove allows text to point into menu_title itself.
    memmove(menu_title, text, n);
    menu_title[n] = 0;
    // Outside a menu the title is only stored, and menu_redraw draws it when the menu opens.
    if (in_menu) menu_draw_title();
}

void menu_set_title_id(int prompt_id) {
    menu_set_title(prompt_text(prompt_id));
}

void menu_draw_page_no(int page) {
    char s[16];
    int digits = snprintf(s, sizeof s, "%d", page);
    // Keeps the number right-aligned at 11 pixels a digit: page 5 starts at x 675, page 12 at 664.
    disp_text_at(686 - 11 * digits, 22, colour_pair_back(CP_MENU_TITLE),
                 colour_pair_text(CP_MENU_TITLE), 4, s, 0);
}

void menu_speak_text(const char *text) {
    if (!text) return;
    size_t n = strlen(text);
    // Two buffers are needed: one for the blanked text and one for that text with the pause markup
    // in front. Nothing is spoken unless both were obtained.
    char *copy = static_cast<char *>(buf_get(MENU_BUF_CALLER, n + 1));
    char *buf = static_cast<char *>(buf_get(MENU_BUF_CALLER, n + PAUSE_MARKUP_LEN + 1));
    if (copy && buf) {
        blank_chars(copy, text, "*/-");
        spch_pause_prefix(buf, copy);
        say(buf);
    }
    buf_free(&copy);
    buf_free(&buf);
}

void menu_speak_key_text(int key, const char *text) {
    if (!text) return;
    size_t n = strlen(text);
    // Room for the "%d " of an 8-bit key number in front of the text.
    size_t room = n + 4 + 1;
    char *copy = static_cast<char *>(buf_get(MENU_BUF_CALLER, room));
    char *buf = static_cast<char *>(buf_get(MENU_BUF_CALLER, room + PAUSE_MARKUP_LEN));
    if (copy && buf) {
        // The mask limits the number to three digits, so "255 " and its terminator just fit in 5
        // bytes. The returned length is where the text goes: key 7 writes "7 " and the text starts
        // at offset 2. Key 0 adds no number.
        int at = key ? snprintf(copy, 5, "%d ", key & 0xFF) : 0;
        blank_chars(copy + at, text, "*/-");
        spch_pause_prefix(buf, copy);
        say(buf);
    }
    buf_free(&copy);
    buf_free(&buf);
}

void menu_speak_all() {
    menu_speaking = 1;
    char text[MAX_MENU_MSG + 1];
    blank_chars(text, menu_box_up ? msgbox_text : menu_title, "[]*/-");
    say(text);
    if (menu_speak_extra) say(menu_speak_extra);
    // Speaks only the shown page. A value row gives its label, then " = ", then whatever its
    // handler says for ME_SPEAK; a row with label -1 leaves all speech to its handler.
    for (int i = menu_first; menutab && i < menu_rows; i++) {
        // The copy keeps the page-end test below valid even if the handler changes the table.
        DevMenuRow r = menutab[i];
        if (r.label > 0) menu_speak_key_text(r.key, prompt_text(r.label));
        if (is_value_row(r) && r.label > 0) say(" = ");
        if ((r.label < 0 || is_value_row(r)) && r.handler) r.handler(ME_SPEAK, r.position);
        if (r.style & MS_PAGE_END) break;
    }
    flush_speech();
}

// Both edges of a box count as inside and neighbouring boxes can overlap, so the earlier row wins.
// Style 0 at column 1 covers x 141 to 235, while column 2 starts at 232.
int menu_hit_test(int x, int y, KeyHighlight *out) {
    for (int i = menu_first; menutab && i < menu_rows; i++) {
        const DevMenuRow &r = menutab[i];
        int style = r.style & 15, c = col_of(r.position), rr = row_of(r.position);
        const ButtonGeometry &g = button_geometry[style];
        int x0, x1, y0, y1, dx = g.dx, dy = g.dy;
        if (style == 11) {
            x0 = 53 + 68 * c;
            x1 = 121 + 68 * c;
            y0 = 50 + 70 * rr;
            y1 = y0 + 68;
        } else if (style == 13) {
            // List and text rows are placed by key number, not by position, so keys must count
            // from 1 down the page. With a font height of 14, L is 24 and key 2 covers y 76 to
            // 100.
            int h = font_height(3), L = h + h / 2 + 3;
            x0 = 50;
            x1 = 503;
            y0 = 52 + (r.key - 1) * L;
            y1 = y0 + L;
        } else if (style == 15) {
            int h = font_height(2);
            x0 = 55;
            x1 = 585;
            y0 = 48 + int(2.5 * (r.key - 1) * h);
            y1 = y0 + int(2.5 * h);
            dx = dy = 0;
        } else {
            x0 = 50 + 91 * c + dx;
            x1 = x0 + g.w + 6;
            y0 = 46 + 72 * rr + dy;
            y1 = y0 + g.h + 4;
        }
        if (x >= x0 && x <= x1 && y >= y0 && y <= y1) {
            if (out) {
                // Removing dx and dy gives the cell's button corner: a style 0 hit at position
                // 0x11 has x0 141 and y0 118, and reports 145, 120, the corner menu_draw_button
                // uses.
                out->x = x0 - dx + 4;
                out->y = y0 - dy + 2;
                out->style = style;
                out->pos = r.position;
            }
            return 128 + (i - menu_first);
        }
        if (r.style & MS_PAGE_END) break;
    }
    return -1;
}

// Matches the letter after '&' without regard to ASCII case, on the shown page only. Rows with a
// digit key are passed over, and the first match wins.
void menu_accel_key(int letter) {
    auto upper = [](int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    int row = -1;
    for (int i = menu_first; menutab && i < menu_rows; i++) {
        const DevMenuRow &r = menutab[i];
        if (r.key == 0 && r.label >= 0) {
            const char *amp = strchr(prompt_text(r.label), '&');
            if (amp && amp[1] && upper(uint8_t(amp[1])) == upper(letter)) {
                row = i;
                break;
            }
        }
        if (r.style & MS_PAGE_END) break;
    }
    if (row < 0) {
        io_beep();
        return;
    }
    if (menu_last_row != -1 && menu_last_row != row) menu_alt_dir = 0;
    menu_last_row = row;
    run_row(row, false);
}

// Table, page and title are stored only when a menu is running and save is set. Without save, done
// is set at once and menu_ctx_restore does nothing.
void menu_ctx_save(MenuCtx *ctx, int save) {
    ctx->wasActive = in_menu;
    ctx->table = nullptr;
    ctx->rows = ctx->first = 0;
    ctx->title[0] = 0;
    if (in_menu && save) {
        ctx->table = menutab;
        ctx->rows = menu_rows;
        ctx->first = menu_first;
        memcpy(ctx->title, menu_title, sizeof ctx->title);
    }
    ctx->done = !save;
}

// Brings the outer menu back and redraws it, or only marks the context done if no menu was
// running. A second call has no effect.
void menu_ctx_restore(MenuCtx *ctx) {
    if (ctx->done) return;
    if (ctx->wasActive) {
        menutab = ctx->table;
        menu_rows = ctx->rows;
        menu_first = ctx->first;
        // Set before the title, because menu_set_title draws only while in_menu is 1.
        in_menu = 1;
        menu_set_title(ctx->title);
        menu_redraw(1);
    }
    ctx->done = 1;
}

void menu_run_function() {
    fn_code = queued_fn;
    // Cleared before the call, so a code queued by the function itself survives for a later run.
    queued_fn = 0;
    in_menu = 1;
    do_function(1);
    // in_menu ends at 0 whatever the function left there, so a loop that called this will stop.
    in_menu = 0;
}

void menu_item_close(int event, int) {
    // Only activation closes the menu; the draw and speak events also arrive here and must not.
    // menu_run leaves its loop once the current input has been handled.
    if (event == ME_ACTIVATE) in_menu = 0;
}

void menu_noop_item(int, int) {}

void menu_more_items(int event, int) {
    if (event != ME_ACTIVATE || !menutab) return;
    int next = menu_first + menu_page_len(menu_first);
    // Past the last page it wraps to the first: with ten rows and page ends at 4 and 9, menu_first
    // goes 0, 5, 0.
    menu_first = next < menu_rows ? next : 0;
    menu_redraw(1);
}

int menu_page_has_rows(int row, int col) {
    if (!in_menu || !menutab) return 0;
    // Takes row and col as the two halves of a code from menu_hit_test and removes its 128: code
    // 0x83 is row 8, col 3, and (128 + 3 + 128) % 256 gives index 3. A page end before that index
    // means the row is not on this page.
    int n = ((row * 16) + col + 128) % 256;
    for (int i = 0; i < n; i++) {
        if (menu_first + i >= menu_rows) break;
        if (menutab[menu_first + i].style & MS_PAGE_END) return 0;
    }
    return 1;
}

// text needs maxLen + 1 bytes. With maxLen 10, a length of 12 keeps nine characters, puts
// character 133 at index 9 and ends at index 10. A maxLen of 0 or less empties the text.
void review_truncate(char *text, int maxLen, int len) {
    if (len <= maxLen && maxLen > 0) {
        text[len] = 0;
    } else if (maxLen > 0) {
        text[maxLen - 1] = char(133);
        text[maxLen] = 0;
    } else {
        text[0] = 0;
    }
}

// Items lie 34 bytes apart. Nothing here detects the start of the list, so the caller must not
// step back from the first item.
const char *review_item_prev(const char *item) {
    return item - 34;
}

void review_auto_next() {
    KeyPress(133);
}

// Passing null sends speech back to spch_say.
void menu_set_say_hook_for_test(void (*hook)(const char *text)) {
    g_say_hook = hook;
}

// Only resets variables; it neither redraws the display nor stops speech already under way.
void menu_reset_for_test() {
    in_menu = 0;
    menutab = nullptr;
    menu_rows = menu_first = 0;
    menu_title[0] = 0;
    menu_alt_dir = menu_alt_once = 0;
    menu_last_row = -1;
    menu_key_hook = nullptr;
    menu_fn_hook = nullptr;
    menu_speaking = 0;
    menu_speak_extra = nullptr;
    menu_drawing_row = -1;
    queued_fn = 0;
    menu_box_up = 0;
    notice_up = notice_cancel_up = 0;
    msgbox_text[0] = 0;
    msgbox_result = 0;
    g_say_hook = nullptr;
}
