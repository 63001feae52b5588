// Activity menus: the ACTIVITY MENU and its DYNAMIC ACTIVITY MENU, the activity list that
// every part of the system picks an activity from, and the key hook that moves a
// selection frame over the cells of grid menus.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "language/Icon.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/exec.h"
#include "runtime/getnext.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "speech/audp.h"
#include "speech/spch_say.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/review.h"
#include "ui/setup_cancel.h"
#include "vocabulary/activity.h"
#include "vocabulary/activity_edit.h"
#include "vocabulary/activity_fn.h"
#include "vocabulary/activity_frame.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/activity_list.h"
#include "vocabulary/dbase.h"
#include "vocabulary/smblx.h"
#include "vocabulary/smblx_modes.h"
#include "vocabulary/store.h"
#include "vocabulary/store_text.h"

// Runs the activity menus and the activity list, and steers a selection frame over grid cells from
// key codes. A list call goes through run_list, which installs a key hook and shows one page of
// kListTable; a cell finds its activity from s_list_page plus its own index. A pick comes back in
// s_chosen, while the copy variant leaves its result in act_copy_marks. The s_list_ and s_copy_
// variables must be set before run_list, since row handlers get only an event and a position.
// Create, move and delete raise s_list_changed, and act_menu then rebuilds the list once, after it
// closes.
int act_grid_cursor = 0;
// While this is 1 the cursor's value has no meaning: no frame is drawn with the cells, and OK
// beeps instead of choosing.
int act_grid_none_selected = 1;
// Indexed by directory position, not by activity number, so a mark belongs to another activity
// once the directory order changes.
uint8_t act_copy_marks[MAX_ACTIVITIES];

namespace {

// Prompt numbers. Some of the texts serve as snprintf formats (P_DELETE_DYN_ASK, P_MOVE_TARGET,
// P_MOVE_ASK, P_DELETE_ASK, P_MAXIMUM), so their placeholders must match the arguments given where
// they are used.
enum {
    P_PLEASE_WAIT = 236,
    P_SELECT_SEQUENCE = 476,
    P_MORE_ITEMS = 583,
    P_PREV_ITEMS = 651,
    P_OFF = 497,
    P_ON = 498,
    P_DYN_TITLE = 1057,
    P_CREATE = 1058,
    P_DELETE = 1060,
    P_TEMPORARY = 1061,
    P_PERMANENT = 1062,
    P_DELETE_DYN_ASK = 1063,
    P_MOVE_PICK = 1067,
    P_MOVE_TARGET = 1068,
    P_NAME_PROMPT = 1070,
    P_MENU_TITLE = 1072,
    P_MOVE_ASK = 1076,
    P_NO_ACTIVITIES = 1077,
    P_ADD_DYN = 1078,
    P_DELETE_DYN = 1079,
    P_REVIEW_DYN = 1080,
    P_PERSISTENCE = 1081,
    P_DYNAMIC = 1082,
    P_MODIFY_ITEM = 1083,
    P_MODIFY = 1084,
    P_MOVE = 1085,
    P_DELETE_ASK = 1087,
    P_ACTIVITIES = 1088,
    P_SELECT = 1089,
    P_COPY_TITLE = 1090,
    P_DYN_REVIEW_TITLE = 1091,
    P_MAXIMUM = 1092,
    P_SELECT_MODIFY = 1094,
    P_SELECT_DELETE = 1095,
    P_DYNAMICS_ROW = 1056,
    P_REVIEW_METHOD = 171,
    P_REVIEW_DISPLAY = 536,
    P_REVIEW_SPEAKER = 537,
    P_REVIEW_OUTPUT = 538,
};
constexpr int MAX_SEQ_TEXT = 45;
constexpr int LIST_BUTTONS = 3;  // rows before the cells of the activity list

// Raised by create, move and delete; act_menu clears it before it opens and acts on it after it
// closes.
int s_list_changed = 0;
int s_list_page = 0;  // directory position of the page's first cell
// Taken when a list opens and not refreshed while it is open; paging and the test for empty cells
// rest on it.
int s_list_count = 0;
// Activity number, not a position. It stays -1 unless a filled cell is activated, which is how
// Cancel is told from a pick.
int s_chosen = -1;
// Switches the shared row handlers from picking one activity to toggling marks, and the closing
// button from Cancel to OK.
bool s_copy_variant = false;
// 1 after CTRL on a selected cell, until the next code takes it back or uses it.
int s_copy_oneshot = 0;

// The row index of a position on the shown page, -1 when none.
int row_at(int position) {
    // Only the shown page is searched, because pages reuse positions. The first match wins: in the
    // activity list cell 22 has position 0x26 just like the closing button, and the button is
    // found because its row stands before the cells.
    int n = menu_page_len(menu_first);
    for (int i = menu_first; i < menu_first + n; i++)
        if (menutab[i].position == position) return i;
    return -1;
}

int list_rows() {
    // The last page gets only as many cells as there are activities left. On the first page 10
    // activities give 13 rows, while 40 would give 43 and are held to 27, that is 3 buttons and 24
    // cells.
    return std::min(27, s_list_count - s_list_page + LIST_BUTTONS);
}

// Gives one text to whichever output the event asks for; other events do nothing, so callers may
// pass on every event unfiltered.
void value_event(int event, int position, const char *text) {
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else if (event == ME_DRAW)
        menu_draw_value(position, text);
}

// A value row over one settings bit: events 2 and 3 flip it, 4 sets the default.
void bit_row(int event, int position, int byte, int bit, int on_default, int p_on, int p_off) {
    // Both events flip the bit, as a setting with two values has the same next and previous one.
    // The event then becomes ME_DRAW so that the new value is shown at once.
    if (event == ME_ACTIVATE || event == ME_BACK) {
        status.set_bit(byte, bit, !status.bit(byte, bit));
        event = ME_DRAW;
    } else if (event == ME_DEFAULT) {
        status.set_bit(byte, bit, on_default != 0);
        event = ME_DRAW;
    }
    // The text is looked up after the change, so it always matches the stored bit.
    value_event(event, position, prompt_text(status.bit(byte, bit) ? p_on : p_off));
}

// ---- the activity list menu ----

void list_page(int start) {
    // The row count depends on the page start, so the start is set first and the redraw comes
    // last.
    s_list_page = start;
    menu_rows = list_rows();
    menu_redraw(1);
}

// Steps one page on and wraps to the first page after the last. With a single page it does
// nothing.
void list_more(int event, int) {
    if (event != ME_ACTIVATE || s_list_count <= MAX_ACT_KEYS) return;
    int start = s_list_page + MAX_ACT_KEYS;
    list_page(start >= s_list_count ? 0 : start);
}

void list_prev(int event, int) {
    if (event != ME_ACTIVATE) return;
    int start = s_list_page - MAX_ACT_KEYS;
    // From the first page it wraps to the start of the last one. With 24 cells a page, 50
    // activities give 49 / 24 * 24 = 48. The minus 1 matters for a full last page: 48 activities
    // give 24, not an empty page at 48.
    if (s_list_page == 0) start = (s_list_count - 1) / MAX_ACT_KEYS * MAX_ACT_KEYS;
    list_page(start);
}

// The closing button of the list. Its text depends on the variant, so its table row has no prompt
// and this handler supplies the text for drawing, speech and prompting.
void list_title(int event, int position) {
    const char *text = prompt_text(s_copy_variant ? P_OK : P_CANCEL);
    switch (event) {
        case ME_DRAW: {
            int row = row_at(position);
            if (row >= 0) menu_draw_label(row, text, 0, 0);
            if (s_list_count > s_list_page) menu_draw_page_no(s_list_page / MAX_ACT_KEYS + 1);
            break;
        }
        case ME_ACTIVATE:
            // Ends the list without touching s_chosen, so a pick list answers -1; in the copy
            // variant the marks set so far stay.
            in_menu = 0;
            break;
        case ME_SPEAK:
            menu_speak_key_text(9, text);
            break;
        case ME_PROMPT:
            audp_set_item_text(text);
            break;
        default:
            break;
    }
}

// Turns a position, row in the high four bits and column in the low four, into a cell number on
// the page: with eight keys a frame, 0x12 is 1 * 8 + 2 = 10.
int cell_index(int position) {
    return (position >> 4) * KEYS_PER_FRAME + (position & 15);
}

void draw_list_cell(int position) {
    int r = position >> 4, c = position & 15;
    int pos = s_list_page + cell_index(position);
    int number = pos < s_list_count ? act_at_position(pos) : -1;
    char label[DB_MAX_LABEL + 1] = "", icon[DB_MAX_ICON_NAME + 1] = "";
    // Starts at 1 so that a cell without an activity does not count as hidden below.
    uint32_t shown = 1;
    if (number >= 0 && number < MAX_ACTIVITIES) act_read_header(number, &shown, label, icon);
    draw_icon_cell(r, c, label[0] ? label : nullptr, icon[0] ? icon : nullptr, -1, 0, 0);
    // The highlight means two things: in the copy variant a marked activity, in the pick variant
    // one whose header has its shown flag at 0.
    bool marked = s_copy_variant ? pos < MAX_ACTIVITIES && act_copy_marks[pos] : !shown;
    if (number >= 0 && marked) {
        // The selection is drawn over the cell, so label and icon are drawn again on top of it.
        draw_cell_selection(r, c, 11, 0);
        draw_icon_cell_plain(r, c, label, icon);
    }
    // The frame comes after the cell's own drawing, which would otherwise cover it; a redraw of
    // the page thus keeps the frame at the cursor.
    if (!act_grid_none_selected && act_grid_cursor == cell_index(position))
        act_draw_cell_frame(position, 0);
}

void list_cell(int event, int position) {
    int pos = s_list_page + cell_index(position);
    // Positions beyond the last activity give -1, so an empty cell has an empty label and cannot
    // be chosen.
    int number = pos < s_list_count ? act_at_position(pos) : -1;
    char label[DB_MAX_LABEL + 1] = "";
    if (number >= 0 && number < MAX_ACTIVITIES) act_read_header(number, nullptr, label, nullptr);
    switch (event) {
        case ME_DRAW:
            draw_list_cell(position);
            break;
        case ME_ACTIVATE:
            if (number < 0) return;
            // Keeps the cursor on the cell just used, also when it was not reached with the arrow
            // keys.
            act_grid_cursor = cell_index(position);
            if (!s_copy_variant) {
                s_chosen = number;
                in_menu = 0;
            } else {
                // A second activation takes the mark back, and the list stays open for more.
                act_copy_marks[pos] = !act_copy_marks[pos];
                draw_list_cell(position);
            }
            break;
        case ME_SPEAK:
            menu_speak_text(label);
            break;
        case ME_PROMPT:
            audp_set_item_text(label);
            break;
        default:
            break;
    }
}

struct ListTable {
    DevMenuRow rows[LIST_BUTTONS + MAX_ACT_KEYS];
};
// Builds the full page at compile time: the buttons first, then the cells row by row, so cell 10
// gets position 0x12. Style 11 is what act_menu_keys recognises a cell by. The cells must stay
// last and without gaps, because that hook counts them from the first cell to the page's end.
constexpr ListTable make_list_table() {
    ListTable t{};
    t.rows[0] = {list_more, P_MORE_ITEMS, 0x06, 7, 0};
    t.rows[1] = {list_prev, P_PREV_ITEMS, 0x16, 8, 0};
    t.rows[2] = {list_title, -1, 0x26, 9, 0};
    for (int i = 0; i < MAX_ACT_KEYS; i++)
        t.rows[LIST_BUTTONS + i] = {list_cell, -1, uint8_t((i / 8) << 4 | (i % 8)), 0, 11};
    return t;
}
constexpr ListTable kListTable = make_list_table();

// Runs the list (pick or copy variant) with its hook; the outer hook and cursor come back.
void run_list(const char *title, void (*hook)(int)) {
    // A list can open from a row of another menu, so the hook and cursor in force are kept here
    // and put back after the list closes.
    void (*old_hook)(int) = menu_fn_hook;
    int old_cursor = act_grid_cursor, old_none = act_grid_none_selected;
    menu_fn_hook = hook;
    act_grid_none_selected = 1;
    act_grid_cursor = 0;
    menu_run(kListTable.rows, list_rows(), title, 1, 1, 0);
    menu_fn_hook = old_hook;
    act_grid_cursor = old_cursor;
    act_grid_none_selected = old_none;
}

// "No activities defined!": a box inside a menu, else a status message.
void no_activities() {
    if (in_menu && !in_get_entry)
        msgbox_id(MSGBOX_OK, P_NO_ACTIVITIES);
    else
        show_status_msg_id(P_NO_ACTIVITIES);
}

// The copy variant's hook: the grid hook, with CTRL as a one-shot that makes the next OK
// close the list.
void act_copy_menu_keys(int code) {
    if (code == FN_CTRL) {
        // CTRL counts only once a cell is selected, and a second CTRL takes it back.
        if (!act_grid_none_selected) s_copy_oneshot = !s_copy_oneshot;
        return;
    }
    // Any other code in between disarms it: CTRL then OK closes the list, but CTRL, RIGHT, OK
    // toggles the mark of the cell moved to.
    if (code != FN_OK) s_copy_oneshot = 0;
    if (code == FN_OK && !act_grid_none_selected && s_copy_oneshot) {
        s_copy_oneshot = 0;
        in_menu = 0;
        return;
    }
    act_menu_keys(code);
}

// ---- ACTIVITY MENU ----

void row_activities(int event, int position) {
    bit_row(event, position, 31, 7, 1, P_ON, P_OFF);
}

void row_create(int event, int) {
    if (event == ME_ACTIVATE) act_create_menu();
}

void row_dynamic(int event, int) {
    if (event == ME_ACTIVATE) act_dyn_menu();
}

void row_move(int event, int) {
    if (event != ME_ACTIVATE) return;
    act_move();
    s_list_changed = 1;
}

void row_modify(int event, int) {
    if (event == ME_ACTIVATE) act_modify_menu(-1);
}

void row_modify_item(int event, int) {
    if (event != ME_ACTIVATE) return;
    // Cancel and an empty directory both give -1, so the editor opens only for a real pick, on key
    // 0 of frame 0.
    int a = act_select_title(prompt_text(P_SELECT_MODIFY), 1);
    if (a >= 0) act_edit(0, a, 0, 0);
}

void row_delete(int event, int) {
    if (event == ME_ACTIVATE) act_delete_menu();
}

// Two pages: MS_PAGE_END closes the first, and the rows after it start again at position 0x00 and
// key 1. The buttons are repeated because each page needs its own.
const DevMenuRow kActivityMenu[] = {
    {row_activities, P_ACTIVITIES, 0x00, 1, 7 | MS_VALUE},
    {row_create, P_CREATE, 0x10, 2, 7},
    {row_dynamic, P_DYNAMICS_ROW, 0x20, 3, 7},
    {row_move, P_MOVE, 0x03, 4, 7},
    {row_modify, P_MODIFY, 0x13, 5, 7},
    {row_modify_item, P_MODIFY_ITEM, 0x23, 6, 7},
    {menu_more_items, P_MORE_ITEMS, 0x06, 7, 0},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {menu_cancel_a, P_CANCEL, 0x26, 9, MS_PAGE_END},
    {row_delete, P_DELETE, 0x00, 1, 7},
    {menu_more_items, P_MORE_ITEMS, 0x06, 7, 0},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {menu_cancel_a, P_CANCEL, 0x26, 9, 0},
};

// ---- DYNAMIC ACTIVITY MENU ----

void row_add_dynamic(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (smblx_select(prompt_text(P_SELECT_SEQUENCE), FN_OK, 1, 0)) {
        // The record key is 'L' followed by the sequence, so the sequence must be shorter than
        // DB_MAX_ICONS for the whole key to stay within that length.
        if (smblx_seq_len >= DB_MAX_ICONS) {
            io_beep();
        } else if (smblx_seq_len > 0) {
            int a = act_select_title(prompt_text(P_SELECT), 1);
            if (a >= 0) {
                uint8_t key[DB_MAX_ICONS + 1] = {'L'};
                memcpy(key + 1, smblx_seq, size_t(smblx_seq_len));
                // The activity number is stored high byte first: 300 becomes 0x01, 0x2C.
                uint8_t msg[2] = {uint8_t(a >> 8), uint8_t(a & 0xFF)};
                act_replace_record(ACT_AREA, key, smblx_seq_len + 1, msg, 2, nullptr, nullptr, 0);
            }
        }
    }
    // Reached on every path once the row was activated, also after Cancel or a beep, so no symbols
    // are left over from the selection.
    smblx_clear(1, 1);
    menu_refresh_screen();
}

void row_delete_dynamic(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (smblx_select(prompt_text(P_SELECT_SEQUENCE), FN_OK, 1, 0) && smblx_seq_len > 0 &&
        smblx_seq_len < DB_MAX_ICONS) {
        uint8_t key[DB_MAX_ICONS + 1] = {'L'};
        memcpy(key + 1, smblx_seq, size_t(smblx_seq_len));
        // The key is built just as in row_add_dynamic, or the record would not be found. Without
        // bit 2 in the answer there is nothing to delete, and the row beeps.
        if (db_find(ACT_AREA, key, smblx_seq_len + 1) & 2) {
            char names[MAX_SEQ_TEXT + 1] = "";
            char *p = names;
            for (int i = 0; i < smblx_seq_len; i++)
                p = key_icon_name(p, names, sizeof names, smblx_seq[i]);
            // Blanks at the end of the joined icon names are cut off, so that they do not show up
            // inside the question.
            size_t n = strlen(names);
            while (n > 0 && names[n - 1] == ' ') names[--n] = 0;
            char text[MAX_MSGBOX_LEN + 1];
            int len = snprintf(text, sizeof text, prompt_text(P_DELETE_DYN_ASK), names);
            ASSERT_TEXT(len <= MAX_MSGBOX_LEN, "strlen(buf) <= MAX_MSGBOX_LEN");
            if (msgbox(MSGBOX_YESNO, text) == 6) db_delete(ACT_AREA, key, smblx_seq_len + 1);
        } else {
            io_beep();
        }
    }
    smblx_clear(1, 1);
    menu_refresh_screen();
}

const DevMenuRow kDynReviewMenu[] = {
    {review_method_row, P_REVIEW_METHOD, 0x00, 1, 7 | MS_VALUE},
    {review_display_row, P_REVIEW_DISPLAY, 0x10, 2, 7},
    {review_speaker_row, P_REVIEW_SPEAKER, 0x20, 3, 7},
    {review_output_row, P_REVIEW_OUTPUT, 0x03, 4, 7},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

void row_review_dynamic(int event, int) {
    if (event != ME_ACTIVATE) return;
    // Set before the menu runs: the rows are general review rows that get only an event and a
    // position, so this tells them what to review.
    review_kind = REVIEW_DYNAMIC;
    menu_run(kDynReviewMenu, int(sizeof kDynReviewMenu / sizeof kDynReviewMenu[0]),
             prompt_text(P_DYN_REVIEW_TITLE), 1, 1, 0);
}

void row_dynamic_on(int event, int position) {
    bit_row(event, position, 31, 6, 1, P_ON, P_OFF);
}

void row_persistence(int event, int position) {
    // A set bit means temporary and a clear one permanent; the default is temporary.
    bit_row(event, position, 31, 5, 1, P_TEMPORARY, P_PERMANENT);
}

const DevMenuRow kDynamicMenu[] = {
    {row_add_dynamic, P_ADD_DYN, 0x00, 1, 7},
    {row_delete_dynamic, P_DELETE_DYN, 0x10, 2, 7},
    {row_review_dynamic, P_REVIEW_DYN, 0x20, 3, 7},
    {row_dynamic_on, P_DYNAMIC, 0x03, 4, 7 | MS_VALUE},
    {row_persistence, P_PERSISTENCE, 0x13, 5, 7 | MS_VALUE},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {menu_cancel_a, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// Text of a box with one or two names; an overlong text is a failed check, cut to fit.
void box_text(char *out, int prompt, const char *a, const char *b = nullptr) {
    int len = b ? snprintf(out, MAX_MSGBOX_LEN + 1, prompt_text(prompt), a, b)
                : snprintf(out, MAX_MSGBOX_LEN + 1, prompt_text(prompt), a);
    ASSERT_TEXT(len <= MAX_MSGBOX_LEN, "strlen(buf) <= MAX_MSGBOX_LEN");
}

}  // namespace

int act_select_title(const char *title, int from_first) {
    int count = NumberOfActivities();
    if (count == 0) {
        io_beep();
        no_activities();
        return -1;
    }
    s_list_count = count;
    // With from_first 0 the list opens on the page last shown, unless that page no longer exists
    // because there are now fewer activities.
    if (from_first || s_list_page >= count) s_list_page = 0;
    s_chosen = -1;
    s_copy_variant = false;
    run_list(title, act_menu_keys);
    return s_chosen;
}

int act_select(int prompt_id) {
    return act_select_title(prompt_text(prompt_id), 1);
}

// Answers 1 whenever the list was shown, even with nothing marked, and 0 when there are no
// activities or the memory check fails. The choice itself is in act_copy_marks, which is not
// cleared here: earlier marks show again.
int act_copy_select() {
    int count = NumberOfActivities();
    if (count == 0) {
        msgbox_id(MSGBOX_OK, P_NO_ACTIVITIES);
        return 0;
    }
    if (!io_check_memory()) return 0;
    s_list_count = count;
    s_list_page = 0;
    s_copy_variant = true;
    s_copy_oneshot = 0;
    run_list(prompt_text(P_COPY_TITLE), act_copy_menu_keys);
    // Back to the pick variant, which the shared handlers assume outside this call.
    s_copy_variant = false;
    return 1;
}

void act_draw_cell_frame(int cell, int) {
    int row = cell >> 4, col = cell & 15;
    // Cells are 68 wide in a menu and 80 on the main screen, where only row 2 holds activity keys.
    // In a menu, position 0x12 gives x = 50 + 68 * 2 = 186 and y = 120.
    int size = in_menu ? 68 : 80;
    int x = 50 + size * col, y;
    if (!in_menu) {
        ASSERT(row == 2);
        y = (status.bit(30, 7) ? 235 : 263) - size;
    } else {
        y = row == 0 ? 50 : row == 1 ? 120 : 258 - size;
    }
    // Four strips, 9 thick and size - 9 long, run around the cell so that each corner belongs to
    // exactly one of them and none overlap.
    draw_bitmap_res(x, y, size - 9, 9, 130, 0, 0, 0);
    draw_bitmap_res(x, y + 9, 9, size - 9, 132, 0, 240 - size, 0);
    draw_bitmap_res(x + 9, y + size - 9, size - 9, 9, 133, 640 - size, 0, 0);
    draw_bitmap_res(x + size - 9, y, 9, size - 9, 131, 0, 0, 0);
}

void act_menu_keys(int code) {
    // The key editor gets each code first; when it takes one, the grid must not act on it as well.
    if (act_edit_keys(code)) return;
    // The grid's shape from its table: the first cell row, and nine columns where a cell
    // stands in column 8 (the toolbox grid).
    int n = menu_page_len(menu_first), first = -1, columns = 8;
    for (int i = 0; i < n; i++) {
        const DevMenuRow &r = menutab[menu_first + i];
        // The low four bits of the style tell a cell (11) from a button.
        if ((r.style & 15) != 11) continue;
        if (first < 0) first = i;
        if ((r.position & 15) == 8) columns = 9;
    }
    if (first < 0) {
        // A table without cells (a message box opened over a grid) keeps the engine's
        // own meaning of the codes, so that Enter and Esc still answer it.
        switch (code) {
            case FN_MORE_ITEMS:
                cur_char = '7';
                break;
            case FN_OK:
                cur_char = '8';
                break;
            case FN_CANCEL:
                cur_char = '9';
                break;
            case FN_SPEAK_DISPLAY:
                menu_speak_all();
                break;
            case FN_UP:
                menu_alt_dir = 0;
                break;
            case FN_DOWN:
                menu_alt_dir = 1;
                break;
            case FN_CTRL:
                menu_alt_once = 1;
                break;
            default:
                break;
        }
        return;
    }
    // Counts on all rows from the first cell to the end of the page being cells.
    int cells = n - first;
    ASSERT_TEXT(act_grid_cursor <= MAX_ACT_KEYS || columns == 9,
                "last_ch <= MAX_ACT_KEYS || menutab == toolbox");
    auto position_of = [&](int cursor) { return menutab[menu_first + first + cursor].position; };
    auto move_to = [&](int cursor) {
        const DevMenuRow &old = menutab[menu_first + first + act_grid_cursor];
        if (old.handler) old.handler(ME_DRAW, old.position);
        act_grid_cursor = cursor;
        act_draw_cell_frame(position_of(cursor), 0);
    };
    int cur = act_grid_cursor;
    switch (code) {
        case FN_MORE_ITEMS:
            // Only a table with exactly the activity list's three buttons before its cells has
            // pages to turn; other grids ignore the code.
            if (first == LIST_BUTTONS) cur_char = '7';
            return;
        case FN_CANCEL:
            cur_char = '9';
            return;
        case FN_SPEAK_DISPLAY:
            menu_speak_all();
            return;
        case FN_OK:
            // The answer is the row's number on the page, counted from 1: in the activity list,
            // cell 4 gives 3 + 4 + 1 = 8. The cursor can lie beyond the cells after paging to a
            // shorter page, and then nothing is chosen.
            if (!act_grid_none_selected && cur < cells)
                cur_char = first + cur + 1;
            else if (act_grid_none_selected)
                io_beep();
            return;
        case FN_UP:
        case FN_LEFT:
        case FN_RIGHT:
        case FN_DOWN:
            if (cells == 0) return;
            // The first arrow key, whatever its direction, only brings up the frame on cell 0.
            if (act_grid_none_selected) {
                act_grid_none_selected = 0;
                act_grid_cursor = 0;
                act_draw_cell_frame(position_of(0), 0);
                return;
            }
            // Moves stop at the edges and do not wrap. With 8 columns and 12 cells, RIGHT stops at
            // cell 7, and DOWN from cell 5 does nothing because there is no cell 13.
            if (code == FN_UP && cur >= columns)
                move_to(cur - columns);
            else if (code == FN_LEFT && cur % columns != 0)
                move_to(cur - 1);
            else if (code == FN_RIGHT && cur + 1 < cells && cur % columns != columns - 1)
                move_to(cur + 1);
            else if (code == FN_DOWN && cur + columns < cells)
                move_to(cur + columns);
            return;
        default:
            io_beep();
            return;
    }
}

void act_menu() {
    act_edit_clear();
    s_list_changed = 0;
    s_list_page = 0;
    menu_run(kActivityMenu, int(sizeof kActivityMenu / sizeof kActivityMenu[0]),
             prompt_text(P_MENU_TITLE), 1, 1, 0);
    // The rebuild waits until the menu is closed, so several changes cost one rebuild, with a
    // notice on the screen meanwhile.
    if (s_list_changed) {
        Notice wait;
        wait.Open(prompt_text(P_PLEASE_WAIT), 0);
        act_build_list();
        wait.Close();
        s_list_changed = 0;
    }
}

void act_dyn_menu() {
    menu_run(kDynamicMenu, int(sizeof kDynamicMenu / sizeof kDynamicMenu[0]),
             prompt_text(P_DYN_TITLE), 1, 1, 0);
}

void act_create_menu() {
    // Both refusals come before the input mode is saved, so they can return without restoring it.
    if (NumberOfActivities() >= MAX_ACTIVITIES) {
        io_beep();
        char text[MAX_MSGBOX_LEN + 1];
        snprintf(text, sizeof text, prompt_text(P_MAXIMUM), MAX_ACTIVITIES);
        msgbox(MSGBOX_OK, text);
        return;
    }
    if (!io_check_memory()) return;
    InputModeRec mode;
    input_mode_save(&mode);
    char name[DB_MAX_LABEL + 1] = "";
    // Cancel and an empty name both create nothing but still run on to the restore below.
    if (store_enter_text(DB_MAX_LABEL, name, nullptr, FN_OK, prompt_text(P_NAME_PROMPT), 0, 0, 1,
                         0) &&
        name[0]) {
        char icon[DB_MAX_ICON_NAME + 1] = "", label[DB_MAX_LABEL + 1] = "";
        // A cancelled choice leaves the activity without an icon.
        icon_choose(-1, icon, label);
        int number = act_new_number();
        // The more-key and the editor need an existing activity, so both wait for a successful
        // create.
        if (number >= 0 && act_create(name, icon, number) == DB_OK) {
            act_store_more_key(number, 0);
            act_edit(1, number, 0, 0);
            s_list_changed = 1;
            act_first_shown = -1;
        }
    }
    input_mode_restore(&mode);
    // Creation can also be started outside a menu, where there is no menu screen to bring back.
    if (in_menu) menu_refresh_screen();
}

void act_move() {
    int a = act_select_title(prompt_text(P_MOVE_PICK), 1);
    if (a < 0) return;
    char name[DB_MAX_LABEL + 1], title[MAX_MENU_MSG + 1];
    act_read_header(a, nullptr, name, nullptr);
    snprintf(title, sizeof title, prompt_text(P_MOVE_TARGET), name);
    // Opens on the page where the first pick was made, since a target is often close by.
    int target = act_select_title(title, 0);
    // Choosing the activity itself as the target ends the move like Cancel does.
    if (target < 0 || target == a) return;
    char target_name[DB_MAX_LABEL + 1], text[MAX_MSGBOX_LEN + 1];
    act_read_header(target, nullptr, target_name, nullptr);
    box_text(text, P_MOVE_ASK, name, target_name);
    if (msgbox(MSGBOX_YESNO, text) != 6) return;
    // Both positions are read before the removal, which shifts everything behind it down by one.
    // Moving from 2 to 5, the target slides to 4, so 4 is the place to insert; moving from 5 to 2,
    // the target stays at 2.
    int from = act_position_of(a), to = act_position_of(target);
    act_dir_remove(a);
    act_dir_insert(a, from < to ? to - 1 : to);
}

void act_delete_menu() {
    int a = act_select_title(prompt_text(P_SELECT_DELETE), 1);
    if (a < 0) return;
    char name[DB_MAX_LABEL + 1], text[MAX_MSGBOX_LEN + 1];
    // The name is read for the question while the activity still exists.
    act_read_header(a, nullptr, name, nullptr);
    box_text(text, P_DELETE_ASK, name);
    if (msgbox(MSGBOX_YESNO, text) != 6) return;
    act_delete(a);
    // A settings bit records that the deleted activity was the one whose number the settings hold.
    if (a == status.u16(168)) status.set_bit(31, 0, true);
    s_list_changed = 1;
    // The first shown position may no longer exist after a deletion, so it returns to the start,
    // or to -1 when the directory is empty.
    act_first_shown = NumberOfActivities() > 0 ? 0 : -1;
}

// Puts the shared activity state and this menu's own back to their starting values, so tests do
// not depend on their order. Stored activities and the settings bits are not touched.
void act_reset_for_test() {
    act_edit_clear();
    act_dynamic = -1;
    act_dynamic_frame = 0;
    act_first_shown = -1;
    act_frame_drawn = 0;
    act_build_enabled = 1;
    for (int32_t &e : act_list_table) e = -1;
    s_list_changed = 0;
    s_list_page = 0;
    s_list_count = 0;
    s_chosen = -1;
    s_copy_variant = false;
    s_copy_oneshot = 0;
    act_grid_cursor = 0;
    act_grid_none_selected = 1;
    memset(act_copy_marks, 0, sizeof act_copy_marks);
}

// Gives a row handler so a test can call it without running the menu; row must be 0..6, as it is
// not checked, and 3 gives row_dynamic_on.
menu_handler dyn_menu_row_for_test(int row) {
    return kDynamicMenu[row].handler;
}
