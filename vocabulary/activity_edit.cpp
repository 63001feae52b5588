// The activity key editor (three pages over the eight keys of one frame) and the MODIFY
// ACTIVITY MENU of an activity's name, icon and shown flag.

#include "vocabulary/activity_edit.h"

#include <cstdio>
#include <cstring>

#include "language/Icon.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/audp.h"
#include "speech/digspch.h"
#include "speech/spch_say.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/setup_cancel.h"
#include "vocabulary/activity.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/activity_list.h"
#include "vocabulary/dbase.h"
#include "vocabulary/store_menu.h"
#include "vocabulary/store_text.h"

namespace {

// Runs two menus over one shared edit state. act_edit opens the key editor, where select_key loads
// one key's record into the s_ variables, the rows change that copy, and save_key writes it back
// when another key is picked or OK is pressed. act_modify_menu works on the activity itself with
// s_frame at -1, and its changes go straight into the header. The icon and label rows serve both
// menus and tell them apart by the sign of s_frame, so s_act and s_frame must be set before either
// menu runs.
enum {
    P_NO_FIRST_ROW = 177,
    P_ENTER_MESSAGE = 475,
    P_SPELL_LABEL = 482,
    P_SPELL_MESSAGE = 561,
    P_SYNTHESIZED = 562,
    P_RECORDED = 563,
    P_TYPE = 564,
    P_SPELL_DISPLAY = 565,
    P_CHANGE_LABEL = 569,
    P_MORE_ITEMS = 583,
    P_CHANGE_ICON = 584,
    P_HIDE = 599,
    P_SHOW = 600,
    P_RECORD = 659,
    P_CLEAR_KEY = 179,
    P_PREV_ROW = 1051,
    P_NEXT_ROW = 1052,
    P_MOVE_LEFT = 1053,
    P_MOVE_RIGHT = 1054,
    P_EDIT_TITLE = 1055,
    P_DELETE_ROW_ASK = 1064,
    P_MAX_ROWS = 1069,
    P_ADD_ROW = 1074,
    P_DELETE_ROW = 1075,
    P_NO_ACTIVITIES = 1077,
    P_MODIFY_ITEM = 1083,
    P_HIDE_SHOW = 1086,
    P_SELECT_MODIFY = 1094,
    P_MODIFY_TITLE = 1096,
};
constexpr unsigned EDIT_BUF_CALLER = 61;
constexpr int EDIT_MSG_MAX = 8149;
constexpr int ROWS_PER_PAGE = 15;
constexpr int EDIT_ROWS = 3 * ROWS_PER_PAGE;
// Both indexes point into the third page: 2 * 15 rows before it and its 8 key cells make 38, so
// the Type row, third of the actions, is 40 and the Record row 41. Reordering make_edit_table
// moves them.
constexpr int ACTCHANGE_REC_IDX = 41;
constexpr int TYPE_ROW = 40;

// The edit state: -1 while no editor runs.
int s_act = -1, s_frame = -1, s_key = -1;
// Belongs to the innermost act_edit, which gets it on entry and frees it on return.
uint8_t *s_msg = nullptr;
// -1 for a key without a record, 0 for an empty message. save_key writes nothing while it is
// negative.
int s_len = -1;
char s_label[DB_MAX_LABEL + 1], s_icon[DB_MAX_ICON_NAME + 1];
char s_act_label[DB_MAX_LABEL + 1], s_act_icon[DB_MAX_ICON_NAME + 1];
int s_first_icon = 1;
// The recording side of the edited key, also handed to store_record_menu. recorded is the type
// chosen, rec_exists says that a recording is available, had_rec that the stored key owns one, and
// new_rec that one still has to be taken from its temporary place.
StoreRecInfo s_rec;

// Only the shown page is searched, since the pages repeat positions: key 3 at 0x23 is row 3, 18
// and 33 of the key editor. -1 means that the position is not on this page.
int row_index(int position) {
    int n = menu_page_len(menu_first);
    for (int i = menu_first; i < menu_first + n; i++)
        if (menutab[i].position == position) return i;
    return -1;
}

const DevMenuRow *s_table = nullptr;  // the key editor's table while it runs

// The tables are compared first because a row number means something only within one table, and
// another menu may be on screen while the edit state lives on.
bool edit_page_shown(int row) {
    return menutab && menutab == s_table && row >= menu_first &&
           row < menu_first + menu_page_len(menu_first);
}

// The label a key cell shows: its label, else the first 32 bytes of its message.
void cell_text(char *out, const char *label, const uint8_t *msg, int len) {
    if (label[0]) {
        snprintf(out, DB_MAX_LABEL + 1, "%s", label);
        return;
    }
    int i = 0;
    while (msg && i < len && i < DB_MAX_LABEL && msg[i]) {
        // Bytes A4 to A6 start an item of 2, 3 or 4 bytes, which must not be cut in half. An A5
        // item at offset 30 would reach 33, past the limit of 32, so the text ends before it.
        int item = (msg[i] >= 0xA4 && msg[i] <= 0xA6) ? 2 + (msg[i] & 3) : 1;
        if (i + item > DB_MAX_LABEL || i + item > len) break;
        i += item;
    }
    if (i > 0) memcpy(out, msg, size_t(i));
    out[i] = 0;
}

// What a key says: its label, else its message as text, else its first function's name.
void spoken_text(char *out, int size, const char *label, const uint8_t *msg, int len) {
    out[0] = 0;
    if (label[0]) {
        snprintf(out, size_t(size), "%s", label);
    } else if (msg && len > 0 && msg[0] >= 0xA4 && msg[0] <= 0xA6 && len > 1) {
        snprintf(out, size_t(size), "%s", fn_names[msg[1]] ? fn_names[msg[1]] : "");
    } else if (msg && len > 0) {
        msg_to_text(msg, size, out, 1);
    }
}

// Replaces the edit copy without saving it, so callers that want to keep the edits run save_key
// first; row_delete_row does not, as its key is gone.
void select_key(int frame, int key) {
    ASSERT_TEXT(frame >= 0 && frame < MAX_FRAMES, "frame >= 0 && frame < MAX_FRAMES");
    ASSERT_TEXT(key >= 0 && key < KEYS_PER_FRAME, "key >= 0 && key < KEYS_PER_FRAME");
    uint32_t was = s_rec.recorded;
    s_frame = frame;
    s_key = key;
    act_grid_cursor = key;
    uint32_t recorded = 0;
    s_len = act_read_key(s_act, frame, key, &s_msg, s_label, s_icon, &recorded);
    if (s_len < 0 && s_msg) s_msg[0] = 0;
    s_rec = StoreRecInfo{};
    s_rec.had_rec = s_rec.rec_exists = s_rec.recorded = recorded;
    s_rec.key[0] = uint8_t(s_act >> 8);
    s_rec.key[1] = uint8_t(s_act & 0xFF);
    s_rec.key[2] = uint8_t(frame);
    s_rec.key[3] = uint8_t(key);
    s_rec.key_len = 4;
    s_rec.letter = 'A';
    if (was != s_rec.recorded && edit_page_shown(ACTCHANGE_REC_IDX)) {
        menu_redraw(1);
    }
}

void save_key() {
    ASSERT_TEXT(s_frame >= 0 && s_frame < MAX_FRAMES, "cur_frame >= 0 && cur_frame < MAX_FRAMES");
    ASSERT_TEXT(s_key >= 0 && s_key < KEYS_PER_FRAME, "framekey >= 0 && framekey < KEYS_PER_FRAME");
    if (s_len < 0 || s_act < 0) return;
    // A key set to Recorded without a recording is stored with flag 0. With flag 0, a recording
    // the key owned before is deleted, which is how a change to Synthesized takes effect.
    int flag = s_rec.recorded ? int(s_rec.rec_exists) : 0;
    uint8_t key[4] = {uint8_t(s_act >> 8), uint8_t(s_act & 0xFF), uint8_t(s_frame), uint8_t(s_key)};
    if (s_rec.had_rec && !flag) {
        rsp_delete(key, 4, 'A');
        s_rec.had_rec = 0;
    }
    // A key with nothing in it keeps no record, so it reads as absent afterwards.
    if (s_len == 0 && !s_label[0] && !s_icon[0] && !flag) {
        db_delete(ACT_AREA, key, 4);
        return;
    }
    if (act_replace_record(ACT_AREA, key, 4, s_msg, s_len, s_label, s_icon, flag) != DB_OK) {
        io_beep();
        return;
    }
    // The temporary recording is taken only once the record is stored. Clearing new_rec stops a
    // second save from taking it again, and had_rec lets a later save delete it.
    if (flag && s_rec.new_rec) {
        rsp_take_temp(int(s_rec.temp_no), key, 4, 'A');
        s_rec.new_rec = 0;
        s_rec.had_rec = 1;
    }
}

void draw_cell(int k) {
    if (!menutab) return;
    int row = row_index(0x20 | k);
    if (row >= 0 && menutab[row].handler) menutab[row].handler(ME_DRAW, 0x20 | k);
}

void draw_frame_cells() {
    for (int k = 0; k < KEYS_PER_FRAME; k++) draw_cell(k);
}

// A key of the edited frame as stored: empty and unrecorded keys are marked.
void act_draw_edit_key(int k) {
    uint8_t *buf = nullptr;
    char label[DB_MAX_LABEL + 1], icon[DB_MAX_ICON_NAME + 1], text[DB_MAX_LABEL + 1];
    uint32_t recorded = 0;
    int n = act_read_key(s_act, s_frame, k, &buf, label, icon, &recorded);
    cell_text(text, label, buf, n);
    act_draw_key(2, k, text, icon);
    if (n <= 0 && !recorded) draw_cell_selection(2, k, 11, 0);
    if (buf) buf_free(&buf);
}

// The edited key is drawn and spoken from the edit copy, which may hold unsaved changes, and the
// other seven from their records.
void key_cell(int event, int position) {
    int k = position & 15;
    char text[DB_MAX_LABEL + 1];
    switch (event) {
        case ME_DRAW:
            if (k == s_key) {
                cell_text(text, s_label, s_msg, s_len);
                act_draw_key(2, k, text, s_icon);
                act_draw_cell_frame(position, 0);
                // Picking a key can change the type shown, so the Type row is redrawn along with
                // the cell when its page is up.
                if (edit_page_shown(TYPE_ROW) && menutab[TYPE_ROW].handler)
                    menutab[TYPE_ROW].handler(ME_DRAW, menutab[TYPE_ROW].position);
            } else {
                act_draw_edit_key(k);
            }
            break;
        case ME_ACTIVATE: {
            int old = s_key;
            // The order counts: save the old key, load the new one, then draw. By then s_key has
            // moved, so the old cell is drawn from its fresh record and without the selection
            // frame.
            save_key();
            select_key(s_frame, k);
            draw_cell(old);
            draw_cell(k);
            break;
        }
        case ME_SPEAK:
        case ME_PROMPT: {
            char said[MAX_MENU_MSG + 1];
            if (k == s_key) {
                spoken_text(said, sizeof said, s_label, s_msg, s_len);
            } else {
                uint8_t *buf = nullptr;
                char label[DB_MAX_LABEL + 1];
                int n = act_read_key(s_act, s_frame, k, &buf, label, nullptr, nullptr);
                spoken_text(said, sizeof said, label, buf, n);
                if (buf) buf_free(&buf);
            }
            if (event == ME_SPEAK)
                menu_speak_text(said);
            else
                audp_set_item_text(said);
            break;
        }
        default:
            break;
    }
}

void row_message(int event, int position) {
    const char *label = prompt_text(s_rec.recorded ? P_SPELL_DISPLAY : P_SPELL_MESSAGE);
    if (event == ME_DRAW) {
        int row = row_index(position);
        if (row >= 0) menu_draw_label(row, label, 0, 0);
    } else if (event == ME_SPEAK) {
        menu_speak_key_text(1, label);
    } else if (event == ME_PROMPT) {
        audp_set_item_text(label);
    } else if (event == ME_ACTIVATE && s_msg) {
        // The text must be terminated before strlen, and s_len may be -1. An absent key has length
        // 0 from here on, even if the entry is cancelled; save_key treats that as an empty key.
        s_msg[s_len > 0 ? s_len : 0] = 0;
        s_len = int(strlen(reinterpret_cast<char *>(s_msg)));
        int len = 0;
        if (store_enter_text(EDIT_MSG_MAX, reinterpret_cast<char *>(s_msg), &len, FN_OK,
                             prompt_text(P_ENTER_MESSAGE), 0, 1, 0, 0))
            s_len = len;
        menu_refresh_screen();
    }
}

// Rewrites the activity's header with a new name or icon, its shown flag and count kept.
void rewrite_header(const char *label, const char *icon) {
    uint8_t *buf = nullptr;
    uint8_t key[3] = {'H', uint8_t(s_act >> 8), uint8_t(s_act & 0xFF)};
    int n = db_read_raw(ACT_AREA, key, 3, &buf, nullptr, nullptr, nullptr);
    // If the header cannot be read as two bytes, 0x0101 takes its place: shown, with one frame.
    uint16_t header = n == 2 && buf ? uint16_t(buf[0] | buf[1] << 8) : uint16_t(1 | 1 << 8);
    if (buf) buf_free(&buf);
    act_write_header(s_act, header, label, icon);
}

void row_change_icon(int event, int) {
    if (event != ME_ACTIVATE) return;
    char icon[DB_MAX_ICON_NAME + 1] = "", label[DB_MAX_LABEL + 1] = "";
    int chosen = icon_choose(s_first_icon ? -1 : -2, icon, label);
    s_first_icon = 0;
    if (chosen) {
        if (s_frame >= 0) {
            snprintf(s_icon, sizeof s_icon, "%s", icon);
            // A key with no message gets the icon's label and a space, so a label of dog gives a
            // message of 4 bytes. An existing message stays.
            if (s_len <= 0 && s_msg) {
                s_len = snprintf(reinterpret_cast<char *>(s_msg), BUF8K, "%s ", label);
            }
        } else {
            snprintf(s_act_icon, sizeof s_act_icon, "%s", icon);
            rewrite_header(s_act_label, s_act_icon);
        }
    }
    menu_refresh_screen();
}

void row_change_label(int event, int) {
    if (event != ME_ACTIVATE) return;
    char *target = s_frame >= 0 ? s_label : s_act_label;
    char text[DB_MAX_LABEL + 1];
    snprintf(text, sizeof text, "%s", target);
    if (store_enter_text(DB_MAX_LABEL, text, nullptr, FN_OK, prompt_text(P_SPELL_LABEL), 0, 0, 1,
                         0)) {
        snprintf(target, DB_MAX_LABEL + 1, "%s", text);
        // A label given to an absent key makes the key: it is saved like any edit.
        if (s_frame >= 0 && s_len < 0) s_len = 0;
        if (s_frame < 0) rewrite_header(s_act_label, s_act_icon);
    }
    menu_refresh_screen();
}

void row_clear_key(int event, int) {
    if (event != ME_ACTIVATE || s_frame < 0) return;
    if (s_msg) s_msg[0] = 0;
    s_len = 0;
    s_label[0] = s_icon[0] = 0;
    // had_rec stays set, and that makes save_key delete the stored recording. s_len is 0 and not
    // -1, because save_key returns at once on a negative length.
    s_rec.recorded = s_rec.rec_exists = s_rec.new_rec = 0;
    save_key();
    draw_cell(s_key);
}

void row_add_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (!io_check_memory()) return;
    save_key();
    int count = act_frame_count(s_act);
    if (count >= MAX_FRAMES) {
        io_beep();
        msgbox_id(MSGBOX_OK, P_MAX_ROWS);
        return;
    }
    // Frames count from 0, so the old count is the index of the new one: with 3 rows, the added
    // row is frame 3. If adding fails, the current key stays selected.
    if (act_add_frame(s_act) >= 1) select_key(count, 0);
    menu_refresh_screen();
}

void row_delete_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    int count = act_frame_count(s_act);
    if (count < 2) {
        io_beep();
        msgbox_id(MSGBOX_OK, P_NO_FIRST_ROW);
        return;
    }
    if (msgbox_id(MSGBOX_YESNO, P_DELETE_ROW_ASK) != 6) return;
    act_delete_frame(s_act, s_frame);
    // Deleting the last row moves to the one before; otherwise the index stays and is taken to
    // mean the row that followed. Of 4 rows, deleting frame 3 leads to frame 2, while deleting
    // frame 1 stays at 1.
    int frame = s_frame == count - 1 ? s_frame - 1 : s_frame;
    select_key(frame, 0);
    menu_refresh_screen();
}

void step_row(int step) {
    save_key();
    int count = act_frame_count(s_act);
    if (count < 1) count = 1;
    // Adding count keeps the sum from going negative: stepping back from frame 0 of 3 gives (0 - 1
    // + 3) % 3 = 2. With a single row the result is the same frame, and only the save takes place.
    int frame = (s_frame + step + count) % count;
    if (frame == s_frame) return;
    select_key(frame, 0);
    menu_refresh_screen();
}

void row_prev_row(int event, int) {
    if (event == ME_ACTIVATE) step_row(-1);
}

void row_next_row(int event, int) {
    if (event == ME_ACTIVATE) step_row(1);
}

// Swaps the edited key with another; each record takes its recording with it.
void act_edit_swap_key(int frame, int key) {
    int old_frame = s_frame, old_key = s_key;
    uint8_t from[4] = {uint8_t(s_act >> 8), uint8_t(s_act & 0xFF), uint8_t(old_frame),
                       uint8_t(old_key)};
    uint8_t to[4] = {from[0], from[1], uint8_t(frame), uint8_t(key)};
    uint8_t *buf = nullptr;
    char label[DB_MAX_LABEL + 1] = "", icon[DB_MAX_ICON_NAME + 1] = "";
    int flag = 0;
    bool target = (db_find(ACT_AREA, to, 4) & 2) != 0;
    int n = target ? db_read_raw(ACT_AREA, to, 4, &buf, label, icon, &flag) : -1;
    db_delete(ACT_AREA, from, 4);
    if (target && n >= 0) {
        db_store(ACT_AREA, from, 4, buf, n, label, icon, flag);
        db_delete(ACT_AREA, to, 4);
    }
    if (buf) buf_free(&buf);
    // The recordings change places before save_key runs, because save_key deletes or takes over a
    // recording under the new frame and key.
    act_swap_recordings(s_act, old_frame, old_key, frame, key);
    s_frame = frame;
    s_key = key;
    act_grid_cursor = key;
    s_rec.key[2] = uint8_t(frame);
    s_rec.key[3] = uint8_t(key);
    save_key();
    if (frame == old_frame) {
        draw_cell(old_key);
        draw_cell(key);
    } else {
        draw_frame_cells();
    }
}

void row_move_left(int event, int) {
    if (event != ME_ACTIVATE) return;
    // From key 0 the move goes on to key 7 of the previous row; key 0 of frame 0 has nowhere to
    // go.
    if (s_key > 0)
        act_edit_swap_key(s_frame, s_key - 1);
    else if (s_frame > 0)
        act_edit_swap_key(s_frame - 1, KEYS_PER_FRAME - 1);
    else
        io_beep();
}

void row_move_right(int event, int) {
    if (event != ME_ACTIVATE) return;
    // From key 7 the move goes on to key 0 of the next row, and the last key of the last row stays
    // put.
    if (s_key < KEYS_PER_FRAME - 1)
        act_edit_swap_key(s_frame, s_key + 1);
    else if (s_frame < act_frame_count(s_act) - 1)
        act_edit_swap_key(s_frame + 1, 0);
    else
        io_beep();
}

void row_record(int event, int position);

// The record row, a button for a Recorded message, else greyed.
void draw_record_row() {
    if (!edit_page_shown(ACTCHANGE_REC_IDX)) return;
    const DevMenuRow &r = menutab[ACTCHANGE_REC_IDX];
    int style = r.style & 15;
    // The position's low four bits are the column and the high bits the row: 0x13 gives x = 54 +
    // 91 * 3 = 327 and y = 48 + 72 = 120. The cell is wiped first because button and greyed label
    // share the spot.
    int x = 54 + 91 * (r.position & 15), y = 48 + 72 * (r.position >> 4);
    disp_fill_rect(x, y, x + cell_width_tab[style] - 1, y + cell_height_tab[style] - 1, 247);
    if (s_rec.recorded)
        menu_draw_button(ACTCHANGE_REC_IDX);
    else
        menu_draw_key_label(ACTCHANGE_REC_IDX, nullptr);
}

void row_type(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        uint32_t was = s_rec.recorded;
        // With just two types, ME_ACTIVATE and ME_BACK both toggle, and ME_DEFAULT sets
        // Synthesized. This changes the edit copy only; the record follows in save_key.
        s_rec.recorded = event == ME_DEFAULT ? 0 : !s_rec.recorded;
        if (was != s_rec.recorded) draw_record_row();
        event = ME_DRAW;
    }
    const char *text = prompt_text(s_rec.recorded ? P_RECORDED : P_SYNTHESIZED);
    if (event == ME_DRAW)
        menu_draw_value(position, text);
    else if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
}

void row_record(int event, int) {
    if (event == ME_DRAW && !s_rec.recorded) draw_record_row();
    if (event != ME_ACTIVATE) return;
    if (!s_rec.recorded) {
        io_beep();
        return;
    }
    store_record_menu(&s_rec);
    menu_refresh_screen();
}

void row_ok(int event, int) {
    if (event != ME_ACTIVATE) return;
    spch_stop();
    if (s_frame >= 0) save_key();
    in_menu = 0;
}

// Drops only the unsaved edits of the current key; keys saved on the way, and rows added or
// deleted, stay as they are.
void row_cancel(int event, int) {
    if (event != ME_ACTIVATE) return;
    spch_stop();
    in_menu = 0;
}

struct EditTable {
    DevMenuRow rows[EDIT_ROWS];
};
// Each page has 8 key cells, 4 actions and 3 closing rows, 15 in all, so row i of page p is rows[p
// * 15 + i]. The fourth value of the closing rows, 7, 8 and 9, matches the digits that
// act_edit_keys puts in cur_char.
constexpr EditTable make_edit_table() {
    EditTable t{};
    const DevMenuRow actions[3][4] = {
        {{row_message, -1, 0x00, 1, 7},
         {row_change_icon, P_CHANGE_ICON, 0x10, 2, 7},
         {row_change_label, P_CHANGE_LABEL, 0x03, 4, 7},
         {row_clear_key, P_CLEAR_KEY, 0x13, 5, 7}},
        {{row_add_row, P_ADD_ROW, 0x00, 1, 7},
         {row_delete_row, P_DELETE_ROW, 0x10, 2, 7},
         {row_prev_row, P_PREV_ROW, 0x03, 4, 7},
         {row_next_row, P_NEXT_ROW, 0x13, 5, 7}},
        {{row_move_left, P_MOVE_LEFT, 0x00, 1, 7},
         {row_move_right, P_MOVE_RIGHT, 0x10, 2, 7},
         {row_type, P_TYPE, 0x03, 4, 7 | MS_VALUE},
         {row_record, P_RECORD, 0x13, 5, 7}},
    };
    for (int p = 0; p < 3; p++) {
        DevMenuRow *page = t.rows + p * ROWS_PER_PAGE;
        for (int k = 0; k < KEYS_PER_FRAME; k++) page[k] = {key_cell, -1, uint8_t(0x20 | k), 0, 11};
        for (int i = 0; i < 4; i++) page[KEYS_PER_FRAME + i] = actions[p][i];
        page[12] = {menu_more_items, P_MORE_ITEMS, 0x06, 7, 0};
        page[13] = {row_ok, P_OK, 0x16, 8, 0};
        page[14] = {row_cancel, P_CANCEL, 0x26, 9, uint8_t(p < 2 ? MS_PAGE_END : 0)};
    }
    return t;
}
constexpr EditTable act_mod_menu = make_edit_table();

// ---- MODIFY ACTIVITY MENU ----

void mod_cell(int event, int position) {
    switch (event) {
        case ME_DRAW: {
            act_draw_key(2, 0, s_act_label, s_act_icon);
            uint32_t shown = 0;
            if (act_read_header(s_act, &shown, nullptr, nullptr) >= 0) {
                draw_cell_selection(2, 0, 11, 0);
                draw_icon_cell_plain(2, 0, s_act_label[0] ? s_act_label : nullptr,
                                     s_act_icon[0] ? s_act_icon : nullptr);
                if (row_index(0x03) >= 0)
                    menu_draw_value(0x03, prompt_text(shown ? P_SHOW : P_HIDE));
            }
            break;
        }
        case ME_SPEAK:
            menu_speak_text(s_act_label);
            break;
        case ME_PROMPT:
            audp_set_item_text(s_act_label);
            break;
        default:
            break;
    }
    (void)position;
}

void row_hide_show(int event, int position) {
    uint32_t shown = 0;
    act_read_header(s_act, &shown, nullptr, nullptr);
    if (event == ME_ACTIVATE || event == ME_BACK) {
        shown = !shown;
        uint8_t *buf = nullptr;
        uint8_t key[3] = {'H', uint8_t(s_act >> 8), uint8_t(s_act & 0xFF)};
        int n = db_read_raw(ACT_AREA, key, 3, &buf, nullptr, nullptr, nullptr);
        int count = n == 2 && buf ? buf[1] : act_frame_count(s_act);
        if (buf) buf_free(&buf);
        // The flag is the low byte and the frame count the high one: 3 frames give 0x0301 when
        // shown and 0x0300 when hidden. The name and icon are written back unchanged.
        act_write_header(s_act, uint16_t(shown | count << 8), s_act_label, s_act_icon);
        int pos = act_position_of(s_act);
        // Keeps the list in step without a rebuild: the entry at the activity's directory position
        // is its number or -1.
        if (pos >= 0 && pos <= MAX_ACTIVITIES) act_list_table[pos] = shown ? s_act : -1;
        act_first_shown = -1;
        menu_redraw(1);
        return;
    }
    const char *text = prompt_text(shown ? P_SHOW : P_HIDE);
    if (event == ME_DRAW)
        menu_draw_value(position, text);
    else if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
}

void row_modify_items(int event, int) {
    if (event != ME_ACTIVATE) return;
    // act_edit takes the activity from s_act when frame is negative and sets s_act to -1 when it
    // ends, so the number is kept here and put back for the rest of this menu.
    int a = s_act;
    act_edit(0, a, -1, 0);
    s_act = a;
    menu_refresh_screen();
}

const DevMenuRow kModifyMenu[] = {
    {mod_cell, -1, 0x20, 0, 11},
    {row_change_icon, P_CHANGE_ICON, 0x00, 1, 7},
    {row_change_label, P_CHANGE_LABEL, 0x10, 2, 7},
    {row_hide_show, P_HIDE_SHOW, 0x03, 4, 7 | MS_VALUE},
    {row_modify_items, P_MODIFY_ITEM, 0x13, 5, 7},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {menu_cancel_a, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

}  // namespace

void act_edit_clear() {
    s_act = s_frame = s_key = -1;
    s_len = -1;
    s_label[0] = s_icon[0] = 0;
    s_act_label[0] = s_act_icon[0] = 0;
    s_rec = StoreRecInfo{};
    if (s_msg) buf_free(&s_msg);
}

// Returns 0 when another menu is up and 1 when the key was dealt with, even if only by a beep.
// Left and right wrap within the row, so left from key 0 gives (0 + 8 - 1) % 8 = 7. They go
// through key_cell, which saves the old key before loading the new one.
int act_edit_keys(int code) {
    if (menutab != act_mod_menu.rows) return 0;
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
        case FN_LEFT:
        case FN_RIGHT: {
            int k = code == FN_LEFT ? (s_key + KEYS_PER_FRAME - 1) % KEYS_PER_FRAME
                                    : (s_key + 1) % KEYS_PER_FRAME;
            key_cell(ME_ACTIVATE, 0x20 | k);
            break;
        }
        default:
            io_beep();
            break;
    }
    return 1;
}

void act_edit(int is_new, int activity, int frame, int key) {
    // A negative frame asks for the activity already in s_act, starting at its first key.
    if (frame < 0) {
        activity = s_act;
        frame = 0;
        key = 0;
    }
    // A stored current frame of 255 stands for frame 0.
    if (frame == 255) frame = 0;
    s_act = activity;
    if (s_act < 0 && !is_new) {
        io_beep();
        msgbox_id(MSGBOX_OK, P_NO_ACTIVITIES);
        return;
    }
    ASSERT_TEXT(act_mod_menu.rows[ACTCHANGE_REC_IDX].handler == &row_record,
                "act_mod_menu[ACTCHANGE_REC_IDX].opt_fn == &actchange_rec");
    // An editor opened while another holds a buffer must not lose it: the outer pointer is kept
    // here and put back both when no new buffer is available and at the end.
    uint8_t *outer = s_msg;
    s_msg = static_cast<uint8_t *>(buf_get(EDIT_BUF_CALLER, BUF8K));
    if (!s_msg) {
        s_msg = outer;
        return;
    }
    s_first_icon = 1;
    select_key(frame, key);
    void (*old_hook)(int) = menu_fn_hook;
    int old_cursor = act_grid_cursor;
    menu_fn_hook = act_menu_keys;
    act_grid_cursor = key;
    const DevMenuRow *outer_table = s_table;
    s_table = act_mod_menu.rows;
    menu_run(act_mod_menu.rows, EDIT_ROWS, prompt_text(P_EDIT_TITLE), 1, 1, 0);
    s_table = outer_table;
    menu_fn_hook = old_hook;
    act_grid_cursor = old_cursor;
    buf_free(&s_msg);
    s_msg = outer;
    // Rows may have been deleted. If the edited activity is the one in status word 168 and the
    // frame kept in byte 170 no longer exists, such as frame 2 with 2 rows left, the status bit is
    // set.
    int current_frame = status.b[170] == 255 ? 0 : status.b[170];
    if (s_act == status.u16(168) && act_frame_count(s_act) <= current_frame)
        status.set_bit(31, 0, true);
    s_act = s_frame = s_key = -1;
    s_len = -1;
}

void act_modify_menu(int activity) {
    if (activity < 0) activity = act_select_title(prompt_text(P_SELECT_MODIFY), 1);
    if (activity < 0) return;
    s_act = activity;
    // A negative s_frame is what makes the icon and label rows change the activity's header
    // instead of a key.
    s_frame = s_key = -1;
    act_read_header(activity, nullptr, s_act_label, s_act_icon);
    menu_run(kModifyMenu, int(sizeof kModifyMenu / sizeof kModifyMenu[0]),
             prompt_text(P_MODIFY_TITLE), 1, 1, 0);
    s_act = -1;
}
