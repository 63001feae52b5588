// The NOTEBOOK MENU, the notebook pick list, the format menu with its templates and the
// calendar, and renaming, deleting and copying notebooks to another user area.

#include <cstdio>
#include <cstring>
#include <string>

#include "access/qvt.h"
#include "platform/clock.h"
#include "platform/path.h"
#include "platform/text.h"
#include "runtime/crt.h"
#include "runtime/globals.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/audp.h"
#include "ui/Editor.h"
#include "ui/debug.h"
#include "ui/menu.h"
#include "ui/notebook_fn.h"
#include "vocabulary/store_text.h"
#include "vocabulary/user_area.h"

// Runs the notebook dialogs from tables of rows, where a row names a handler that gets an event
// (draw, speak, prompt, activate, step back, default) and a key position. Handlers take no other
// arguments, so a list's state lives in g_pick and the calendar's in cal_sel; a nested list saves
// g_pick and puts it back. A handler ends its dialog by storing a result and clearing in_menu, and
// the function that called menu_run then returns that result. Templates and calendars are typed
// into the notebook editor as untitled text. Copying marks index entries, writes them to a copy
// file, switches area, reads the file there and switches back.
const char *month_names[12];
const char *weekday_names[7];
CalSelection cal_sel = {1970, -1, -1};

namespace {

enum {
    P_ALL = 7,
    P_PLEASE_WAIT = 236,
    P_COPY_TO_AREA = 428,
    P_OK_LABEL = 559,
    P_CANCEL_LABEL = 560,
    P_MORE = 583,
    P_PREV = 651,
    P_UNLOCKED = 951,
    P_LOCKED = 952,
    P_MENU = 965,
    P_CAL_TITLE = 966,
    P_FORMAT_TITLE = 967,
    P_SELECT_OPEN = 968,
    P_SELECT_RENAME = 970,
    P_SELECT_DELETE = 971,
    P_SPELL_NEW = 972,
    P_DELETE_ASK = 976,
    P_MENU_OPEN = 978,
    P_EXISTS = 979,
    P_IS_LOCKED = 981,
    P_NONE_AVAILABLE = 983,
    P_SPELLING = 991,
    P_MONTHS = 999,
    P_WEEKDAYS = 1011,
    P_MENU_NONE = 1019,
    P_SELECT_TRANSFER = 1024,
    P_SELECT_COPY = 1027,
    P_COPY_ALL_ASK = 1028,
    P_COPY_SEL_ASK = 1029,
    P_AM = 1041,
    P_PM = 1042,
};
constexpr int FN_SAVE_NOTEBOOK = 157, FN_CLOSE_NOTEBOOK = 162, FN_OK_CODE = 129;
constexpr int LIST_ROWS = 6;
// Key 1..6 positions: the two wide columns, top to bottom.
const uint8_t kRowPos[LIST_ROWS] = {0x00, 0x10, 0x20, 0x03, 0x13, 0x23};

// Turns a key position into an index for g_pick.slots, for example 0x13 into 4. The More, OK, Prev
// and Cancel positions give -1.
int row_of_position(int position) {
    for (int i = 0; i < LIST_ROWS; i++)
        if (kRowPos[i] == position) return i;
    return -1;
}

// The table row index of a position on the shown page, -1 when none.
int table_row(int position) {
    // The search starts at menu_first because a table with several pages repeats its positions:
    // 0x00 stands three times in kNotebookMenu, and a search from 0 would find the first page's
    // row.
    for (int i = menu_first; menutab && i < menu_rows; i++)
        if (menutab[i].position == position) return i;
    return -1;
}

// Serves rows whose label is known only at run time. Events other than speak, prompt and draw do
// nothing here, so an activation has to be handled before the call.
void show_text(int event, int position, const char *text) {
    if (event == ME_SPEAK) {
        int i = table_row(position);
        menu_speak_key_text(i >= 0 ? menutab[i].key : 0, text);
    } else if (event == ME_PROMPT) {
        audp_set_item_text(text);
    } else if (event == ME_DRAW) {
        menu_draw_label(table_row(position), text, 0, 0);
    }
}

// Unlike show_text, this draws for every event but speak and prompt, and it draws the value at the
// position instead of the key's label.
void value_text(int event, int position, const char *text) {
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else
        menu_draw_value(position, text);
}

// The 0 for other events lets callers write "if (int s = step_of(event))" and skip the step when a
// row is merely drawn or spoken.
int step_of(int event) {
    return event == ME_ACTIVATE ? 1 : event == ME_BACK ? -1 : 0;
}

int current_area() {
    return globals.Area.value;
}

// ---- pick list ----

struct Pick {
    int type = 1;
    int multiple = 0;
    int format = 0;
    // Total over all pages; in the format menu it includes the nine built-in formats.
    int entries = 0;
    int pages = 1;
    int page = 1;
    // Index slot from which fill_page starts looking. Scans begin at slot 2, so slots 0 and 1 are
    // never listed.
    int start = 2;
    int rows = 0;
    // How many of the leading rows are built-in formats, which have no index slot.
    int fixed = 0;
    // Index slot behind each row; 0 marks a built-in or empty row, which works because listed
    // slots start at 2.
    int slots[LIST_ROWS] = {};
    int result = 0;
};
// One instance serves the pick list and the format menu. Whoever opens a list must copy it first
// and restore it afterwards, or the list underneath loses its page and rows.
Pick g_pick;

// The nine built-in formats take all six rows of page 1 and three rows of page 2, so forms begin
// on page 2's fourth row.
int fixed_rows(int page) {
    if (!g_pick.format) return 0;
    return page == 1 ? 6 : page == 2 ? 3 : 0;
}

// Needs page and start to be set. The slots are cleared first so that a short page keeps no
// entries from the page before, and slots of another type are passed over without using up a row.
void fill_page() {
    for (int &s : g_pick.slots) s = 0;
    g_pick.fixed = fixed_rows(g_pick.page);
    g_pick.rows = g_pick.fixed;
    if (g_pick.format && g_pick.page == 1) return;
    for (int s = g_pick.start; s <= MAX_NOTEBOOKS && g_pick.rows < LIST_ROWS; s++)
        if (nb_index[s].type == g_pick.type) g_pick.slots[g_pick.rows++] = s;
}

// The slot where page p starts.
int page_start(int p) {
    // Number of matching entries on the pages before p. A plain list skips 12 for page 3. The
    // format menu skips none for page 2, 3 for page 3 and 9 for page 4, because page 2 has room
    // for only three forms.
    int skip = g_pick.format ? (p <= 2 ? 0 : 3 + LIST_ROWS * (p - 3)) : LIST_ROWS * (p - 1);
    for (int s = 2; s <= MAX_NOTEBOOKS; s++) {
        if (nb_index[s].type != g_pick.type) continue;
        if (skip-- == 0) return s;
    }
    // A start beyond the last slot makes fill_page find nothing, so the page has no listed
    // entries.
    return MAX_NOTEBOOKS + 1;
}

void show_page(int page) {
    g_pick.page = page;
    g_pick.start = page_start(page);
    fill_page();
    // The three side keys come first in the tables, so lowering the row count cuts off just the
    // unused name rows. A last page with two names shows 5 rows.
    int n = 3 + g_pick.rows;
    menu_rows = n > 9 ? 9 : n;
    menu_first = 0;
    menu_redraw(1);
}

// Goes from the last page round to the first. The multiple-choice list depends on this, as it has
// no Prev key.
void pick_more(int event, int) {
    if (event != ME_ACTIVATE || g_pick.pages <= 1) return;
    show_page(g_pick.page < g_pick.pages ? g_pick.page + 1 : 1);
}

void pick_prev(int event, int) {
    if (event != ME_ACTIVATE || g_pick.pages <= 1) return;
    show_page(g_pick.page > 1 ? g_pick.page - 1 : g_pick.pages);
}

void pick_cancel(int event, int) {
    if (event != ME_ACTIVATE) return;
    g_pick.result = -1;
    in_menu = 0;
}

// Counts the marks over the whole index, not just the shown page. OK with nothing marked gives 0,
// which nb_copy_notebooks treats like Cancel.
void pick_ok(int event, int) {
    if (event != ME_ACTIVATE) return;
    int n = 0;
    for (int s = 2; s <= MAX_NOTEBOOKS; s++) n += nb_index[s].selected ? 1 : 0;
    g_pick.result = n;
    in_menu = 0;
}

void entry_name(int slot, char *out, int max) {
    if (nb_get_name(nb_index[slot].id, out, max) <= 0) snprintf(out, size_t(max), "UNKNOWN");
}

// Declared early because the two depend on each other: pick_row calls it, and it opens a list
// whose table contains pick_row.
void format_fixed(int event, int position, int k);

void pick_row(int event, int position) {
    int k = row_of_position(position);
    if (k < 0) return;
    if (k < g_pick.fixed) {
        format_fixed(event, position, k);
        return;
    }
    int slot = g_pick.slots[k];
    if (!slot) return;
    char name[NB_NAME_FIELD + 1];
    entry_name(slot, name, sizeof name);
    if (event == ME_ACTIVATE) {
        if (!g_pick.multiple) {
            g_pick.result = nb_index[slot].id;
            in_menu = 0;
            return;
        }
        // The mark is kept in the index, not in g_pick, so it survives page turns and is still
        // there for nb_write_copy_list after the list has closed.
        nb_index[slot].selected ^= 1;
        key_highlight_off();
        menu_draw_button(table_row(position));
        return;
    }
    show_text(event, position, name);
    if (event == ME_DRAW && g_pick.multiple) {
        // The low four bits of the position give the column and the high bits the row. Position
        // 0x13 gives x = 54 + 91 * 3 = 327 and y = 48 + 72 = 120, so the check mark is drawn at
        // 347, 164.
        int x = 54 + 91 * (position & 15), y = 48 + 72 * (position >> 4);
        draw_bitmap_res(x + 20, y + 44, 20, 16, nb_index[slot].selected ? 154 : 155, 0, 0, 0);
    }
}

// Shows the page of the first entry whose name begins with the typed letter or its capital;
// without a match the page stays as it is. The capital is 32 below the small letter in both
// ranges, and 0xF7 is left out because it is the division sign.
void letter_jump(int letter) {
    int upper = letter;
    if ((letter >= 'a' && letter <= 'z') || (letter >= 0xE0 && letter <= 0xFE && letter != 0xF7))
        upper = letter - 32;
    int before = 0;
    for (int s = 2; s <= MAX_NOTEBOOKS; s++) {
        if (nb_index[s].type != g_pick.type) continue;
        char name[NB_NAME_FIELD + 1];
        entry_name(s, name, sizeof name);
        int c = uint8_t(name[0]);
        if (c == letter || c == upper) {
            // The number of entries before the match gives the page. With 13 before it, a plain
            // list goes to 1 + 13 / 6 = 3. In the format menu the first three forms are on page 2,
            // and 13 before it gives 3 + 10 / 6 = 4.
            int page = g_pick.format ? (before < 3 ? 2 : 3 + (before - 3) / LIST_ROWS)
                                     : 1 + before / LIST_ROWS;
            show_page(page);
            return;
        }
        before++;
    }
}

// The side keys must stay ahead of the name rows, since the row count trims the table from its
// end. The name rows have -1 for a prompt because pick_row supplies their text.
const DevMenuRow kPickSingle[] = {
    {pick_more, P_MORE, 0x06, 7, 0},
    {pick_prev, P_PREV, 0x16, 8, 0},
    {pick_cancel, P_CANCEL_LABEL, 0x26, 9, 0},
    {pick_row, -1, 0x00, 1, 7},
    {pick_row, -1, 0x10, 2, 7},
    {pick_row, -1, 0x20, 3, 7},
    {pick_row, -1, 0x03, 4, 7},
    {pick_row, -1, 0x13, 5, 7},
    {pick_row, -1, 0x23, 6, 7},
};
// OK takes the place of Prev here, as choosing a name only toggles its mark and cannot end the
// list.
const DevMenuRow kPickMultiple[] = {
    {pick_more, P_MORE, 0x06, 7, 0},
    {pick_ok, P_OK_LABEL, 0x16, 8, 0},
    {pick_cancel, P_CANCEL_LABEL, 0x26, 9, 0},
    {pick_row, -1, 0x00, 1, 7},
    {pick_row, -1, 0x10, 2, 7},
    {pick_row, -1, 0x20, 3, 7},
    {pick_row, -1, 0x03, 4, 7},
    {pick_row, -1, 0x13, 5, 7},
    {pick_row, -1, 0x23, 6, 7},
};

// The caller sets type, format, multiple and pages in g_pick beforehand. The previous key hook is
// put back afterwards because lists nest: the notebook list can be opened from within the format
// menu, which needs its own hook again.
int run_pick(const DevMenuRow *table, const char *title) {
    g_pick.page = 1;
    g_pick.start = 2;
    fill_page();
    void (*hook)(int) = menu_key_hook;
    menu_key_hook = letter_jump;
    int n = 3 + g_pick.rows;
    char t[MAX_MENU_MSG + 1];
    snprintf(t, sizeof t, "%s", title ? title : "");
    menu_run(table, n > 9 ? 9 : n, t, 1, 1, 0);
    menu_key_hook = hook;
    return g_pick.result;
}

// ---- templates and calendar ----

int text_size() {
    return int(status.get(29, 1, 2));
}

void insert(const char *text) {
    if (notebook) notebook->InsertText(text, 1);
}

// Ending the buffer at its first character is not enough by itself; SetTextFromBuffer then has the
// editor take its text from the emptied buffer.
void clear_notebook() {
    if (!notebook) return;
    notebook->m_pText[0] = 0;
    notebook->SetTextFromBuffer();
}

void date_line() {
    char date[64];
    format_date_time(date, 3);
    // Field widths that push the date to the right, one for each text size; sizes above 2 use the
    // last. At most 12 characters of the date are printed, so with width 97 a full 12 follow 85
    // blanks.
    static const int width[3] = {97, 63, 45};
    int ts = text_size();
    char line[128];
    snprintf(line, sizeof line, "%*.12s\r\n", width[ts > 2 ? 2 : ts], date);
    insert(line);
}

void numbered(int n) {
    insert("\r\n\r\n");
    char line[16];
    for (int i = 1; i <= n; i++) {
        snprintf(line, sizeof line, "%2d.  \r\n", i);
        insert(line);
    }
}

void title_line() {
    static const int lead[3] = {29, 21, 15};
    int ts = text_size();
    const char *t = prompt_text(P_SPELLING);
    // The text's own length is added so that the number of leading blanks stays the same whatever
    // its length: a lead of 21 and a text of 8 characters give a width of 29.
    int w = lead[ts > 2 ? 2 : ts] + int(strlen(t));
    char line[96];
    snprintf(line, sizeof line, "%*.*s\r\n", w, int(strlen(t)), t);
    insert(line);
}

// Common start of the templates and calendars. It drops the editor's text without asking, which is
// why nb_new closes the open notebook before showing the format menu. Clearing in_menu here also
// ends the menu whose row was chosen, so those handlers need not do it.
void start_untitled_text() {
    in_menu = 0;
    nb_set_mode(nb_mode_word() & 3, NB_UNTITLED);
    nb_locked = 0;
    clear_notebook();
}

// The month stays 0 to 11, as cal_sel.month and month_names use it; only the year needs its offset
// of 1900.
void local_date(int &y, int &m, int &d) {
    struct tm t = clock_local();
    y = t.tm_year + 1900;
    m = t.tm_mon;
    d = t.tm_mday;
}

// The Day row's position: a Year or Month step that clamps the day redraws it.
constexpr int kDayPos = 0x20;

void cal_year(int event, int position) {
    // 1970 means not chosen yet, so the first event of whatever kind fills in the current year.
    if (cal_sel.year == 1970 || event == ME_DEFAULT) {
        int y, m, d;
        local_date(y, m, d);
        cal_sel.year = y;
    }
    if (int s = step_of(event)) {
        // A PC year after 2015 steps back from itself; forward it wraps into the range.
        int y = cal_sel.year + s;
        if (s > 0 && y > 2015) y = 1995;
        if (s < 0 && y < 1995) y = 2015;
        cal_sel.year = y;
        // February is the only month whose length depends on the year. Going from 29 February 2012
        // to 2013 lowers the day to 28, and the Day row is then redrawn through its own handler
        // because it is not the row being stepped.
        if (cal_sel.month == 1 && cal_sel.day >= 29) {
            int len = month_length(cal_sel.year, 1);
            if (cal_sel.day > len) cal_sel.day = len;
            int r = table_row(kDayPos);
            if (r >= 0 && menutab[r].handler) menutab[r].handler(ME_DRAW, menutab[r].position);
        }
    }
    char t[16];
    snprintf(t, sizeof t, "%d", cal_sel.year);
    value_text(event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT ? ME_DRAW : event,
               position, t);
}

void cal_month(int event, int position) {
    if (cal_sel.month < 0 || event == ME_DEFAULT) {
        int y, m, d;
        local_date(y, m, d);
        cal_sel.month = m;
    }
    if (int s = step_of(event)) {
        // Adding 12 keeps the value from going negative: back from January is (0 - 1 + 12) % 12 =
        // 11, December.
        cal_sel.month = (cal_sel.month + s + 12) % 12;
        if (cal_sel.day >= 29) {
            // While no year is chosen the leap year 2000 stands in, so 29 February remains
            // possible. Stepping from 31 January to February then gives day 29.
            int len = month_length(cal_sel.year == 1970 ? 2000 : cal_sel.year, cal_sel.month);
            if (cal_sel.day > len) cal_sel.day = len;
            int r = table_row(kDayPos);
            if (r >= 0 && menutab[r].handler) menutab[r].handler(ME_DRAW, menutab[r].position);
        }
    }
    value_text(event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT ? ME_DRAW : event,
               position, month_names[cal_sel.month]);
}

void cal_day(int event, int position) {
    if (cal_sel.day < 0 || event == ME_DEFAULT) {
        int y, m, d;
        local_date(y, m, d);
        cal_sel.day = d;
    }
    int month = cal_sel.month < 0 ? 0 : cal_sel.month;
    int len = month_length(cal_sel.year == 1970 ? 2000 : cal_sel.year, month);
    if (int s = step_of(event)) {
        int d = cal_sel.day + s;
        // Day 0 means the whole month and lies between the last day and the first. In a month of
        // 30 days, 30 steps forward to 0 and then to 1, while 0 steps back to 30.
        cal_sel.day = d > len ? 0 : d < 0 ? len : d;
    }
    char t[16];
    if (cal_sel.day == 0)
        snprintf(t, sizeof t, "%s", prompt_text(P_ALL));
    else
        snprintf(t, sizeof t, "%d", cal_sel.day);
    value_text(event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT ? ME_DRAW : event,
               position, t);
}

// Kept apart from g_pick because the calendar menu runs on top of the format menu, whose state
// must stay untouched.
int g_cal_result = 0;

void cal_year_calendar(int event, int) {
    if (event != ME_ACTIVATE) return;
    g_cal_result = 0;
    cal_insert_month(1);
}
void cal_month_calendar(int event, int) {
    if (event != ME_ACTIVATE) return;
    g_cal_result = 0;
    cal_insert_month(0);
}
void cal_schedule(int event, int) {
    if (event != ME_ACTIVATE) return;
    g_cal_result = 0;
    cal_insert_schedule();
}
void cal_cancel(int event, int) {
    if (event != ME_ACTIVATE) return;
    g_cal_result = -1;
    in_menu = 0;
}

const DevMenuRow kCalMenu[] = {
    {cal_year, 953, 0x00, 1, 0x17},
    {cal_month, 954, 0x10, 2, 0x17},
    {cal_day, 955, 0x20, 3, 0x17},
    {cal_year_calendar, 956, 0x03, 4, 7},
    {cal_month_calendar, 957, 0x13, 5, 7},
    {cal_schedule, 958, 0x23, 6, 7},
    {cal_cancel, P_CANCEL_LABEL, 0x26, 9, 0x40},
};

// ---- format menu ----

void format_fixed(int event, int position, int k) {
    static const int page1[6] = {962, 961, 984, 985, 986, 987};
    static const int page2[3] = {988, 989, 990};
    int label = g_pick.page == 1 ? page1[k] : page2[k];
    if (event != ME_ACTIVATE) {
        show_text(event, position, prompt_text(label));
        return;
    }
    if (g_pick.page == 1 && k == 0) {
        // The first format opens a list of existing notebooks to start from. That list uses g_pick
        // and the index as well, so the format menu's state is set aside; on Cancel the format
        // menu carries on.
        Pick saved = g_pick;
        g_pick = Pick();
        nb_build_index(1);
        for (int s = 2; s <= MAX_NOTEBOOKS; s++) g_pick.entries += nb_index[s].type == 1;
        int id = -1;
        if (g_pick.entries == 0) {
            nb_msg_none_available();
        } else {
            g_pick.pages = (g_pick.entries - 1) / LIST_ROWS + 1;
            id = run_pick(kPickSingle, prompt_text(P_FORMAT_TITLE));
        }
        // The format list again, on page 1.
        g_pick = saved;
        // Slots are places in the index, so the index is rebuilt before fill_page looks up the
        // forms again.
        nb_build_index(1);
        g_pick.page = 1;
        g_pick.start = 2;
        fill_page();
        if (id >= 1) {
            g_pick.result = id;
            in_menu = 0;
        }
        return;
    }
    if (g_pick.page == 1 && k == 1) {
        g_pick.result = 0;
        // The calendar clears in_menu for its own menu; this ends the format menu as well, unless
        // the user cancelled and should be back among the formats.
        if (cal_menu() != -1) in_menu = 0;
        return;
    }
    g_pick.result = 0;
    // Numbers the templates across both pages: rows 2 to 5 of page 1 give kinds 1 to 4, and rows 0
    // to 2 of page 2 give kinds 5 to 7.
    nb_insert_template(g_pick.page == 1 ? k - 1 : k + 5);
}

void format_cancel(int event, int) {
    if (event != ME_ACTIVATE) return;
    g_pick.result = -1;
    in_menu = 0;
}

const DevMenuRow kFormatMenu[] = {
    {pick_more, P_MORE, 0x06, 7, 0},
    {pick_prev, P_PREV, 0x16, 8, 0},
    {format_cancel, P_CANCEL_LABEL, 0x26, 9, 0},
    {pick_row, -1, 0x00, 1, 7},
    {pick_row, -1, 0x10, 2, 7},
    {pick_row, -1, 0x20, 3, 7},
    {pick_row, -1, 0x03, 4, 7},
    {pick_row, -1, 0x13, 5, 7},
    {pick_row, -1, 0x23, 6, 7},
};

// ---- NOTEBOOK MENU ----

void row_new_blank(int event, int) {
    if (event == ME_ACTIVATE && nb_new(1)) in_menu = 0;
}
void row_new_formatted(int event, int) {
    if (event == ME_ACTIVATE && nb_new(0)) in_menu = 0;
}
void row_open(int event, int) {
    if (event == ME_ACTIVATE && !nb_open_menu()) menu_refresh_screen();
}
// Only records the function code and leaves; nb_menu runs it once menu_run has returned, so saving
// and closing do not happen inside the menu.
void row_queue(int event, int code) {
    if (event != ME_ACTIVATE) return;
    queued_fn = code;
    in_menu = 0;
}
void row_save(int event, int) {
    row_queue(event, FN_SAVE_NOTEBOOK);
}
void row_close(int event, int) {
    row_queue(event, FN_CLOSE_NOTEBOOK);
}
void row_delete(int event, int) {
    if (event == ME_ACTIVATE && !nb_delete()) menu_refresh_screen();
}
void row_rename(int event, int) {
    if (event != ME_ACTIVATE) return;
    nb_rename();
    menu_refresh_screen();
}
void row_print(int event, int) {
    if (event != ME_ACTIVATE) return;
    nb_print();
    menu_refresh_screen();
}
// Changes only nb_locked in memory. row_ok writes the change to the record and row_cancel takes it
// back. Default unlocks rather than toggling.
void row_lock(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        if (!nb_open_id()) {
            nb_msg_not_open();
            menu_refresh_screen();
            return;
        }
        nb_locked = event == ME_DEFAULT ? 0 : !nb_locked;
        event = ME_DRAW;
    }
    value_text(event, position, prompt_text(nb_locked ? P_LOCKED : P_UNLOCKED));
}
void row_rate(int event, int position) {
    int v = int(status.get(30, 0, 3));
    if (int s = step_of(event)) {
        // Wraps within 0 to 9: up from 9 gives 0 and down from 0 gives 9. Each step goes straight
        // into the settings, and row_cancel does not undo it.
        v = v + s > 9 ? 0 : v + s < 0 ? 9 : v + s;
        status.set(30, 0, 3, unsigned(v));
        event = ME_DRAW;
    } else if (event == ME_DEFAULT) {
        v = 0;
        status.set(30, 0, 3, 0);
        event = ME_DRAW;
    }
    char t[8];
    snprintf(t, sizeof t, "%d", v);
    value_text(event, position, t);
}
void row_load_disk(int event, int) {
    if (event != ME_ACTIVATE || RandomKeysMarker) return;
    qvt_load_notebook_file();
    menu_refresh_screen();
}
void row_save_disk(int event, int) {
    if (event != ME_ACTIVATE || RandomKeysMarker) return;
    // Saves without asking, before the list appears, so that the open notebook is stored when it
    // is the one chosen for transfer.
    if (nb_open_id()) nb_save(1);
    int id = nb_select(P_SELECT_TRANSFER);
    if (id >= 2) qvt_save_notebook_text(id);
    menu_refresh_screen();
}
void row_copy_selected(int event, int) {
    if (event != ME_ACTIVATE) return;
    nb_copy_notebooks(0);
    menu_refresh_screen();
}
void row_copy_all(int event, int) {
    if (event != ME_ACTIVATE) return;
    nb_copy_notebooks(1);
    menu_refresh_screen();
}
void row_ok(int event, int) {
    if (event != ME_ACTIVATE) return;
    int id = nb_open_id();
    uint8_t rec[NB_RECORD_SIZE];
    // The record is read again and only its lock byte changed, so the other fields keep their
    // stored values. Untitled text, id 1, is left out. With a 5-character name 27 + 5 = 32 bytes
    // are stored.
    if (nb_lock_changed() && id >= 2 && nb_get_record(rec, id)) {
        rec[nbrec::LOCKED] = nb_locked ? 1 : 0;
        nb_store_record(id, rec, nb_stored_size(nbrec::name_len(rec)));
    }
    in_menu = 0;
}
void row_cancel(int event, int) {
    if (event != ME_ACTIVATE) return;
    // The lock has two states, so if it differs from the stored one, flipping it restores it.
    if (nb_lock_changed()) nb_locked = !nb_locked;
    in_menu = 0;
}

// Three pages in one table, of 9, 9 and 5 rows. Each page repeats More, OK and Cancel at the same
// positions, so a new item must go before its page's More row.
const DevMenuRow kNotebookMenu[] = {
    {row_new_blank, 945, 0x00, 1, 7},
    {row_new_formatted, 959, 0x10, 2, 7},
    {row_open, 946, 0x20, 3, 7},
    {row_save, 947, 0x03, 4, 7},
    {row_delete, 949, 0x13, 5, 7},
    {row_close, 960, 0x23, 6, 7},
    {menu_more_items, P_MORE, 0x06, 7, 0},
    {row_ok, P_OK_LABEL, 0x16, 8, 0},
    {row_cancel, P_CANCEL_LABEL, 0x26, 9, 0x40},
    {row_rename, 948, 0x00, 1, 7},
    {row_print, 950, 0x10, 2, 7},
    {row_lock, 964, 0x20, 3, 0x17},
    {row_rate, 963, 0x03, 4, 0x17},
    {row_load_disk, 1021, 0x13, 5, 7},
    {row_save_disk, 1022, 0x23, 6, 7},
    {menu_more_items, P_MORE, 0x06, 7, 0},
    {row_ok, P_OK_LABEL, 0x16, 8, 0},
    {row_cancel, P_CANCEL_LABEL, 0x26, 9, 0x40},
    {row_copy_selected, 1026, 0x00, 1, 7},
    {row_copy_all, 1025, 0x10, 2, 7},
    {menu_more_items, P_MORE, 0x06, 7, 0},
    {row_ok, P_OK_LABEL, 0x16, 8, 0},
    {row_cancel, P_CANCEL_LABEL, 0x26, 9, 0x40},
};
constexpr int kNotebookRows = sizeof kNotebookMenu / sizeof kNotebookMenu[0];

// "%s is LOCKED" in a box, after nb_check_locked's status message.
bool locked_box(int id) {
    if (!nb_check_locked(id)) return false;
    char name[NB_NAME_FIELD + 1];
    nb_get_name(id, name, sizeof name);
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, prompt_text(P_IS_LOCKED), name);
    msgbox(MSGBOX_OK, text);
    return true;
}

}  // namespace

// ---- calendar helpers ----

bool is_leap_year(int year) {
    // Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int month_length(int year, int month) {
    static const int len[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month out of range has length 0, so a loop over its days does nothing and len is not read
    // outside its bounds.
    if (month < 0 || month > 11) return 0;
    return month == 1 && is_leap_year(year) ? 29 : len[month];
}

int weekday_of(int year, int month, int day) {
    // Sakamoto's method, Gregorian.
    static const int t[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so that a leap day affects only the dates
    // after it. For 1 January 2000, y is 1999 and 1999 + 499 - 19 + 4 + 0 + 1 = 2484, which leaves
    // 6 on division by 7, a Saturday.
    int y = month < 2 ? year - 1 : year;
    return (y + y / 4 - y / 100 + y / 400 + t[month] + day) % 7;
}

// The names are consecutive prompts. Callers take a null month_names[0] as the sign that the
// tables are still empty, so both tables must be filled together.
void nb_init_name_tables() {
    for (int i = 0; i < 12; i++) month_names[i] = prompt_text(P_MONTHS + i);
    for (int i = 0; i < 7; i++) weekday_names[i] = prompt_text(P_WEEKDAYS + i);
}

// ---- pick list and format menu ----

int nb_select_menu(const char *title, int multiple) {
    Pick saved = g_pick;
    g_pick = Pick();
    g_pick.multiple = multiple ? 1 : 0;
    nb_build_index(1);
    for (int s = 2; s <= MAX_NOTEBOOKS; s++) g_pick.entries += nb_index[s].type == 1;
    int r = -1;
    if (g_pick.entries == 0) {
        nb_msg_none_available();
    } else {
        // Rounds up: 6 entries make one page and 13 make three. Zero entries never get here.
        g_pick.pages = (g_pick.entries - 1) / LIST_ROWS + 1;
        r = run_pick(multiple ? kPickMultiple : kPickSingle, title);
    }
    // Only g_pick is restored. The index stays as the list left it, including the check marks that
    // the copy needs.
    g_pick = saved;
    return r;
}

int nb_select(int prompt_id) {
    return nb_select_menu(prompt_text(prompt_id), 0);
}

int nb_format_menu(const char *title) {
    if (!month_names[0]) nb_init_name_tables();
    Pick saved = g_pick;
    g_pick = Pick();
    g_pick.type = NB_TYPE_FORM;
    g_pick.format = 1;
    nb_build_index(1);
    int forms = 0;
    for (int s = 2; s <= MAX_NOTEBOOKS; s++) forms += nb_index[s].type == NB_TYPE_FORM;
    // With 10 forms there are 19 entries on (19 - 1) / 6 + 1 = 4 pages, holding 6, 6, 6 and 1.
    g_pick.entries = 9 + forms;
    g_pick.pages = (g_pick.entries - 1) / LIST_ROWS + 1;
    int r = run_pick(kFormatMenu, title);
    g_pick = saved;
    return r;
}

// ---- new notebooks, templates, calendar ----

int nb_new(int blank) {
    if (!io_check_memory()) return 0;
    // Closing comes before the choice of format, because choosing a template or calendar replaces
    // the editor's text at once.
    if (nb_open_id()) nb_close_current();
    if (blank) {
        clear_notebook();
        nb_locked = 0;
        nb_set_mode(nb_mode_word() & 3, NB_UNTITLED);
        if (notebook) notebook->m_bBlockMark = 0;
        nb_open(NB_UNTITLED, 1, 1);
        return 1;
    }
    int r = nb_format_menu(prompt_text(P_FORMAT_TITLE));
    if (r < 0) return 0;
    if (r >= 1) {
        clear_notebook();
        nb_open(r, 2, 1);
    } else {
        // Reached when a template or calendar has already put its text in the editor. A remembered
        // value of 0 counts as changed, as nb_checksum gives no 0 for an open notebook, so the new
        // text is not mistaken for saved text.
        nb_saved_checksum = 0;
        if (notebook && workspace && crntedit != notebook) {
            swap_hide_counts();
            crntedit = notebook;
        }
    }
    // Set after both branches: text loaded from form or notebook r also becomes unlocked, untitled
    // text, so the open id is not r.
    nb_locked = 0;
    nb_set_mode(1, NB_UNTITLED);
    if (notebook) notebook->m_bBlockMark = 0;
    return 1;
}

// Kinds 4 and 5 put a title line above the date. Kinds 2 and 4 add 10 numbered lines, 3 and 5 add
// 20, and 6 and 7 add prompt texts. Kind 1 takes the default case and leaves just the date line.
void nb_insert_template(int kind) {
    start_untitled_text();
    if (kind == 4 || kind == 5) title_line();
    date_line();
    switch (kind) {
        case 2:
        case 4:
            numbered(10);
            break;
        case 3:
        case 5:
            numbered(20);
            break;
        case 6:
            for (int p = 992; p <= 995; p++) {
                insert(prompt_text(p));
                insert("\r\n");
            }
            break;
        case 7:
            insert("\r\n\r\n");
            insert(prompt_text(996));
            insert("\r\n\r\n\r\n");
            insert(prompt_text(997));
            insert("\r\n");
            break;
        default:
            break;
    }
}

void cal_insert_month(int whole_year) {
    if (!month_names[0]) nb_init_name_tables();
    start_untitled_text();
    int year = cal_sel.year, first = whole_year ? 0 : (cal_sel.month < 0 ? 0 : cal_sel.month);
    char line[64];
    for (int m = first; m < 12; m++) {
        snprintf(line, sizeof line, "%s, %d\r\n\r\n", month_names[m], year);
        insert(line);
        for (int d = 1; d <= month_length(year, m); d++) {
            snprintf(line, sizeof line, "%2d  %s  \r\n", d, weekday_names[weekday_of(year, m, d)]);
            insert(line);
        }
        // A single month stops after its first pass; a whole year starts at January and goes on
        // with a blank line between months.
        if (!whole_year) break;
        insert("\r\n");
    }
}

void cal_insert_schedule() {
    if (!month_names[0]) nb_init_name_tables();
    start_untitled_text();
    int year = cal_sel.year, month = cal_sel.month < 0 ? 0 : cal_sel.month;
    int len = month_length(year, month);
    // Day 0 and an unchosen day both start at the 1st, but only 0 sets "all" and continues to the
    // end of the month.
    int day = cal_sel.day <= 0 ? 1 : cal_sel.day;
    bool all = cal_sel.day == 0;
    bool month_first = status.bit(136, 1), h12 = status.bit(136, 0);
    char line[64];
    for (; day <= len; day++) {
        if (month_first)
            snprintf(line, sizeof line, "%s %d, %d\r\n\r\n", month_names[month], day, year);
        else
            snprintf(line, sizeof line, "%d %s, %d\r\n\r\n", day, month_names[month], year);
        insert(line);
        // Half-hour lines from 6:00 to 22:30, 34 for each day. In 12-hour form 12:00 stays 12 and
        // is marked PM, and 13:30 becomes 1:30; since hours start at 6, midnight needs no case of
        // its own.
        for (int h = 6; h <= 22; h++)
            for (int min = 0; min <= 30; min += 30) {
                if (h12)
                    snprintf(line, sizeof line, "%d:%02d%s\r\n", h > 12 ? h - 12 : h, min,
                             prompt_text(h < 12 ? P_AM : P_PM));
                else
                    snprintf(line, sizeof line, "%d:%02d\r\n", h, min);
                insert(line);
            }
        if (!all) break;
        insert("\r\n");
    }
}

int cal_menu() {
    if (!month_names[0]) nb_init_name_tables();
    cal_sel = {1970, -1, -1};
    // Starts as Cancel, so the result differs from -1 only if one of the three insert rows ran.
    g_cal_result = -1;
    void (*hook)(int) = menu_key_hook;
    // The format menu's letter_jump must not stay active here: a typed letter would call show_page
    // and change the row count of the calendar menu.
    menu_key_hook = nullptr;
    menu_run(kCalMenu, int(sizeof kCalMenu / sizeof kCalMenu[0]), prompt_text(P_CAL_TITLE), 1, 1,
             0);
    menu_key_hook = hook;
    return g_cal_result;
}

// ---- open, rename, delete ----

int nb_open_menu() {
    // The open notebook is closed before the list appears, so this happens even if the user then
    // cancels.
    if (nb_open_id()) nb_close_current();
    int id = nb_select(P_SELECT_OPEN);
    if (id < 2) return 0;
    nb_set_mode(nb_mode_word() & 3, id);
    nb_open(id, 1, 1);
    return 1;
}

void nb_rename() {
    int id = nb_select(P_SELECT_RENAME);
    uint8_t rec[NB_RECORD_SIZE];
    if (id < 2 || !nb_get_record(rec, id)) return;
    if (locked_box(id)) return;
    std::string old_name = nbrec::name(rec);
    int old_type = rec[nbrec::TYPE];
    char name[NB_NAME_TYPED + 1];
    snprintf(name, sizeof name, "%s", old_name.c_str());
    const char *prompt = prompt_text(P_SPELL_NEW);
    // Validation writes the type into this scratch record, so rec keeps its old type until a name
    // has been accepted.
    uint8_t check[NB_RECORD_SIZE] = {};
    for (;;) {
        int len = 0;
        if (!store_enter_text(NB_NAME_TYPED, name, &len, FN_OK_CODE, prompt, 0, 0, 1, 1)) return;
        if (old_name == name) return;
        if (const char *err = nb_validate_name(name, &len, check)) {
            prompt = err;
            continue;
        }
        int twin = nb_find_by_name_folded(name);
        // Finding the notebook itself is no clash. This lets a change of case alone through, since
        // the search ignores case.
        if (twin >= 2 && twin != id) {
            msgbox_id(MSGBOX_OK, P_EXISTS);
            prompt = prompt_text(P_SPELL_NEW);
            continue;
        }
        break;
    }
    int type = check[nbrec::TYPE];
    const char *p = nb_file_name(old_name.c_str(), old_type, current_area());
    // Must become a string of its own before the next call, because nb_file_name reuses one static
    // buffer.
    std::string from = p ? path_host(p) : std::string();
    p = nb_file_name(name, type, current_area());
    // The second path serves only as a check that the new name is usable; the target is put
    // together below.
    if (!p) return;
    // The new name's own spelling, also when only its case changes.
    std::string folder = path_host(("Notebooks\\" + std::to_string(current_area())).c_str());
    std::string to =
        folder + "/" +
        cp1252_to_utf8(std::string(name) + (type == NB_TYPE_FORM ? ".frm.txt" : ".nbk.txt"));
    // The type is part of the file's suffix, so turning a notebook into a form renames the file
    // too. The record is stored even if there was no old path to rename.
    if (!from.empty() && from != to) std::rename(from.c_str(), to.c_str());
    nbrec::set_name(rec, name);
    rec[nbrec::TYPE] = uint8_t(type);
    // The stored size follows the new name's length, so it has to be computed after set_name.
    nb_store_record(id, rec, nb_stored_size(nbrec::name_len(rec)));
}

int nb_delete() {
    int id = nb_select(P_SELECT_DELETE);
    if (id < 2) return 0;
    if (locked_box(id)) return 0;
    char name[NB_NAME_FIELD + 1];
    nb_get_name(id, name, sizeof name);
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, prompt_text(P_DELETE_ASK), name);
    if (msgbox(MSGBOX_YESNO, text) != 6) return 0;
    nb_delete_notebook(id);
    return 1;
}

// ---- copy to another user area ----

void nb_copy_notebooks(int all) {
    int src = current_area();
    int dest = area_select(P_COPY_TO_AREA);
    if (dest <= 0) return;
    if (dest == src) {
        io_beep();
        return;
    }
    // May ask the user, and comes before the notebooks are chosen so that a save is done before
    // the text files are copied.
    if (nb_open_id()) nb_save(0);
    if (all) {
        // Takes the place of the list: every entry of type notebook is marked, forms are not, and
        // nb_write_copy_list then works the same for both ways.
        nb_build_index(0);
        int n = 0;
        for (int s = 2; s <= MAX_NOTEBOOKS; s++)
            if (nb_index[s].type == NB_TYPE_NOTEBOOK) nb_index[s].selected = 1, n++;
        if (!n) {
            msgbox_id(MSGBOX_OK, P_NONE_AVAILABLE);
            return;
        }
    } else if (nb_select_menu(prompt_text(P_SELECT_COPY), 1) <= 0) {
        return;
    }
    char from_name[AREA_NAME_LEN + 1], to_name[AREA_NAME_LEN + 1], text[MAX_MSGBOX_LEN + 1];
    area_get_name(src, from_name);
    area_get_name(dest, to_name);
    snprintf(text, sizeof text, prompt_text(all ? P_COPY_ALL_ASK : P_COPY_SEL_ASK), from_name,
             to_name);
    if (msgbox(MSGBOX_YESNO, text) != 6) return;
    Notice wait;
    wait.Open(prompt_text(P_PLEASE_WAIT), 0);
    // Must run before the switch, while the index with its marks still describes the source area.
    // The copy file carries the selection over to the other area.
    nb_write_copy_list(dest);
    if (!area_switch(dest, 0, 0)) {
        char path[40];
        snprintf(path, sizeof path, "Notebooks\\NoteCopy.%d", dest);
        // The copy file was written for an area that could not be entered, so it is removed and
        // the current area stays as it was.
        crt_remove(path);
    } else {
        nb_read_copy_list(src, dest, all);
        area_switch(src, 0, 0);
    }
    wait.Close();
}

// ---- the NOTEBOOK MENU ----

void nb_menu() {
    // Clears a code left from earlier, so that the check after menu_run sees only what a row of
    // this menu queued.
    queued_fn = 0;
    int id = nb_open_id();
    char title[MAX_MENU_MSG + 1];
    char name[NB_NAME_FIELD + 1];
    if (id == 0)
        snprintf(title, sizeof title, "%s", prompt_text(P_MENU_NONE));
    else if (nb_get_name(id, name, sizeof name) > 0)
        snprintf(title, sizeof title, prompt_text(P_MENU_OPEN), name);
    else
        snprintf(title, sizeof title, "%s", prompt_text(P_MENU));
    menu_run(kNotebookMenu, kNotebookRows, title, 1, 1, 1);
    if (queued_fn) menu_run_function();
    // A queued close can leave no notebook open while its editor is still current; the workspace
    // then takes over before the text is shown.
    if (crntedit == notebook && !nb_open_id() && workspace) crntedit = workspace;
    if (crntedit) crntedit->Show();
}
