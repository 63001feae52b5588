// Storing messages under icon sequences: the STORE menu with its information boxes, the
// recording menu, and erasing a sequence.

#include <cstdio>
#include <cstring>
#include <memory>

#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/exec.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/status.h"
#include "speech/Speech.h"
#include "speech/audp.h"
#include "speech/digspch.h"
#include "speech/spch_say.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/activity_frame.h"
#include "vocabulary/dbase.h"
#include "vocabulary/smblx.h"
#include "vocabulary/smblx_modes.h"
#include "vocabulary/store_menu.h"
#include "vocabulary/store_text.h"

StoreRecInfo store_rec_info = {};

namespace {

constexpr int STORE_BUF_SIZE = 30001;
constexpr int STORE_TEXT_MAX = 8149;
constexpr int MAX_STAT_MSG = 256;
constexpr int INFO_TEXT_MAX = 199;
constexpr int ERASE_NAMES_MAX = 64;

enum {
    P_ERASE_SELECT = 237,
    P_ERASE_ASK = 238,
    P_UNCHANGED = 241,
    P_ERASED = 242,
    P_SEQUENCE = 253,
    P_MESSAGE = 254,
    P_ENTER_MESSAGE = 475,
    P_SELECT_SEQUENCE = 476,
    P_HIDE_ASK = 478,
    P_NO_ROOM = 480,
    P_STORE_TITLE = 483,
    P_SPELL_MESSAGE = 561,
    P_SYNTHESIZED = 562,
    P_RECORDED = 563,
    P_SPELL_DISPLAY = 565,
    P_REC_TITLE = 662,
};

// The running STORE dialog's state; it lives on store_menu's stack.
struct StoreState {
    uint8_t seq[6];
    int seq_len;
    std::unique_ptr<uint8_t[]> msg;  // zero-terminated
    int msg_len;
    int found;  // db_find bits of the sequence
    InputModeRec mode;
};
StoreState *g_st = nullptr;
StoreRecInfo *g_rec = nullptr;  // the recording menu's state

// Row indexes of the STORE menu.
enum { ROW_INFO, ROW_TYPE, ROW_TEXT, ROW_RECORD, ROW_OK, ROW_CANCEL };
// Row indexes of the recording menu.
enum { REC_RECORD, REC_LISTEN, REC_MIC, REC_IMPORT };

// The icon names of a sequence joined by single blanks, within size bytes.
void seq_names(char *out, int size, const uint8_t *seq, int len) {
    out[0] = 0;
    char *p = out;
    for (int i = 0; i < len; i++) p = key_icon_name(p, out, size, seq[i]);
    size_t n = strlen(out);
    while (n > 0 && out[n - 1] == ' ') out[--n] = 0;
}

// Draws a row of a single-page menu as a button, or without one as unavailable.
void draw_row(int row, bool available) {
    const DevMenuRow &r = menutab[row];
    int style = r.style & 15;
    int x = 54 + 91 * (r.position & 15), y = 48 + 72 * (r.position >> 4);
    disp_fill_rect(x, y, x + cell_width_tab[style] - 1, y + cell_height_tab[style] - 1, 247);
    if (available)
        menu_draw_button(row);
    else
        menu_draw_key_label(row, nullptr);
}

void value_event(int event, int position, const char *text) {
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else if (event == ME_DRAW)
        menu_draw_value(position, text);
}

// ---- the STORE menu ----

DevMenuRow g_store_rows[6];

int text_label() {
    return store_rec_info.recorded ? P_SPELL_DISPLAY : P_SPELL_MESSAGE;
}

// One framed box of the information row: the label in its column, the text beside it.
void info_box(int top, int label_w, const char *label, const char *text) {
    constexpr int left = 54, right = 682, height = 34, font = 3;
    disp_fill_rect(left, top, right - 1, top + height - 1, 255);
    draw_bevel_box2(left, top, right, top + height);
    disp_text(255, 0, font, label, Rect{left + 8, top + 4, left + label_w, top + height - 4},
              DT_SINGLELINE | DT_VCENTER | DT_OWN_ELLIPSIS, font);
    disp_text(255, 0, font, text, Rect{left + label_w + 8, top + 4, right - 8, top + height - 4},
              DT_SINGLELINE | DT_VCENTER | DT_OWN_ELLIPSIS, font);
}

void row_info(int event, int) {
    if (event != ME_DRAW && event != ME_SPEAK) return;
    char text[INFO_TEXT_MAX + 1];
    msg_to_text(g_st->msg.get(), sizeof text, text, 2);
    char names[100];
    seq_names(names, sizeof names, g_st->seq, g_st->seq_len);
    const char *message = prompt_text(P_MESSAGE), *sequence = prompt_text(P_SEQUENCE);
    if (event == ME_SPEAK) {
        menu_speak_text(message);
        menu_speak_text(text);
        menu_speak_text(sequence);
        menu_speak_text(names);
        return;
    }
    int w = text_width(message, 3);
    if (text_width(sequence, 3) > w) w = text_width(sequence, 3);
    w += 16;
    if (w > 250) w = 250;
    info_box(48, w, message, text);
    info_box(84, w, sequence, names);
}

void row_type(int event, int position) {
    StoreRecInfo &ri = store_rec_info;
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        uint32_t was = ri.recorded;
        ri.recorded = event == ME_DEFAULT ? 0 : !ri.recorded;
        event = ME_DRAW;
        if (ri.recorded != was) {
            g_store_rows[ROW_TEXT].label = text_label();
            draw_row(ROW_TEXT, true);
            draw_row(ROW_RECORD, ri.recorded != 0);
        }
    }
    value_event(event, position, prompt_text(ri.recorded ? P_RECORDED : P_SYNTHESIZED));
}

void row_text(int event, int) {
    if (event != ME_ACTIVATE) return;
    char *buf = reinterpret_cast<char *>(g_st->msg.get());
    int len = 0;
    if (store_enter_text(STORE_TEXT_MAX, buf, &len, FN_OK, prompt_text(P_ENTER_MESSAGE), 0, 1, 0,
                         0))
        g_st->msg_len = len;
    else
        g_st->msg_len = int(strnlen(buf, STORE_BUF_SIZE - 1));
}

void row_record(int event, int) {
    if (event == ME_DRAW && !store_rec_info.recorded) draw_row(ROW_RECORD, false);
    if (event == ME_ACTIVATE && store_rec_info.recorded) store_record_menu(&store_rec_info);
}

void no_room() {
    show_status_msg(prompt_text(P_NO_ROOM));
    io_beep();
}

// Replaces the sequence's record by the edited message. The old record and its recording go
// only once the new record is sure to fit.
void store_ok() {
    spch_stop();
    in_menu = 0;
    StoreState &st = *g_st;
    StoreRecInfo &ri = store_rec_info;
    // A Recorded type without a recording is stored as a plain message.
    int flag = ri.recorded ? (ri.rec_exists ? 1 : 0) : 0;
    const uint8_t *msg = st.msg.get();
    int len = st.msg_len;
    // Looked up again: a sequence handed to store_sequence_menu is only taken as stored.
    int found = db_find(COMM_AREA, st.seq, st.seq_len);
    bool stored = found > 0 && (found & 2);
    bool drop_rec = stored && ri.had_rec && !ri.recorded;
    if (len == 0 && flag == 0) {
        if (stored) {
            int result = db_delete(COMM_AREA, st.seq, st.seq_len);
            ASSERT(result == DB_OK);
            if (ri.had_rec) rsp_delete(st.seq, st.seq_len, 'M');
        }
        return;
    }
    if (stored) {
        // The size db_store gives the new record: no label, no icon name, a trailing blank
        // dropped. Deleting the old record frees its size, and its group header when it
        // was the group's only record, which the new record then needs again.
        int dlen = len < DB_MAX_MESSAGE ? len : DB_MAX_MESSAGE;
        if (dlen > 0 && msg[dlen - 1] == ' ') dlen--;
        long size = 4 + st.seq_len - 1 + dlen;
        if (size - FoundSecondaryLink.iTotalSize() > db_block_room(COMM_AREA)) {
            no_room();
            return;
        }
    }
    // A copy of the old record: should the new one still not go in, the old one goes back.
    uint8_t *old = nullptr;
    char old_label[33] = "", old_icon[9] = "";
    int old_flag = 0, old_len = -1;
    if (stored) {
        old_len = db_read_raw(COMM_AREA, st.seq, st.seq_len, &old, old_label, old_icon, &old_flag);
        int result = db_delete(COMM_AREA, st.seq, st.seq_len);
        ASSERT(result == DB_OK);
    }
    int result = db_store(COMM_AREA, st.seq, st.seq_len, msg, len, nullptr, nullptr, flag);
    if (result != DB_OK && old && old_len >= 0)
        db_store(COMM_AREA, st.seq, st.seq_len, old, old_len, old_label, old_icon, old_flag);
    if (old) buf_free(&old);
    if (result == DB_NO_MEMORY) {
        no_room();
        return;
    }
    if (result != DB_OK) return;
    if (drop_rec) rsp_delete(st.seq, st.seq_len, 'M');
    if (ri.recorded && ri.new_rec) rsp_take_temp(ri.temp_no, ri.key, int(ri.key_len), ri.letter);
}

void row_ok(int event, int) {
    if (event == ME_ACTIVATE) store_ok();
}

void row_cancel(int event, int) {
    if (event != ME_ACTIVATE) return;
    spch_stop();
    in_menu = 0;
}

const DevMenuRow kStoreRows[6] = {
    {row_info, -1, 0x00, 0, 15},
    {row_type, 564, 0x10, 2, 7 | MS_VALUE},
    {row_text, P_SPELL_MESSAGE, 0x20, 3, 7},
    {row_record, 659, 0x13, 5, 7},
    {row_ok, P_OK, 0x16, 8, 0},
    {row_cancel, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// Reads the sequence's record into the buffer and the recording state.
void load_record(StoreState &st) {
    uint8_t *rec = nullptr;
    int flag = 0;
    int n = db_read(COMM_AREA, st.seq, st.seq_len, &rec, nullptr, nullptr, &flag);
    if (n < 0) n = 0;
    if (n > STORE_BUF_SIZE - 1) n = STORE_BUF_SIZE - 1;
    if (rec && n > 0) memcpy(st.msg.get(), rec, size_t(n));
    st.msg[n] = 0;
    st.msg_len = n;
    if (rec) buf_free(&rec);
    StoreRecInfo &ri = store_rec_info;
    ri = StoreRecInfo{};
    ri.had_rec = ri.rec_exists = ri.recorded = flag & 1;
}

void new_record() {
    store_rec_info = StoreRecInfo{};
}

// The menu itself, from spelling mode on, for a sequence whose record is loaded.
void run_store_menu(StoreState &st) {
    StoreRecInfo &ri = store_rec_info;
    memcpy(ri.key, st.seq, size_t(st.seq_len));
    ri.key_len = uint32_t(st.seq_len);
    ri.letter = 'M';
    smblx_mode_spell(1);
    memcpy(g_store_rows, kStoreRows, sizeof g_store_rows);
    g_store_rows[ROW_TEXT].label = text_label();
    menu_run(g_store_rows, 6, prompt_text(P_STORE_TITLE), 0, 1, 0);
}

// A dialog's lifetime: the buffer taken and the input mode saved at the start; at the end
// the buffer goes back, the input mode comes back and the activity keys are redrawn.
struct StoreSession {
    StoreState st{};
    StoreState *outer = g_st;

    StoreSession() {
        st.msg.reset(new uint8_t[STORE_BUF_SIZE]());
        g_st = &st;
        input_mode_save(&st.mode);
    }
    ~StoreSession() {
        input_mode_restore(&st.mode);
        act_frame_drawn = 0;
        g_st = outer;
    }
    StoreSession(const StoreSession &) = delete;
    StoreSession &operator=(const StoreSession &) = delete;
};

// True when a shorter beginning of the sequence is stored as a sequence of its own.
bool beginning_stored(const uint8_t *seq, int len) {
    for (int n = 1; n < len; n++) {
        int f = db_find(COMM_AREA, seq, n);
        if (f > 0 && (f & 2)) return true;
    }
    return false;
}

// ---- the recording menu ----

void rec_took() {
    g_rec->rec_exists = g_rec->new_rec = 1;
    draw_row(REC_LISTEN, true);
}

void rec_record(int event, int) {
    if (event == ME_ACTIVATE && rsp_record(int(g_rec->temp_no))) rec_took();
}

void rec_import(int event, int) {
    if (event == ME_ACTIVATE && rsp_import(int(g_rec->temp_no))) rec_took();
}

void rec_listen(int event, int) {
    if (event == ME_DRAW && !g_rec->rec_exists) draw_row(REC_LISTEN, false);
    if (event != ME_ACTIVATE || !g_rec->rec_exists) return;
    if (g_rec->new_rec)
        rsp_queue_temp(int(g_rec->temp_no));
    else
        spch_queue_recording(g_rec->key, int(g_rec->key_len), g_rec->letter);
}

void rec_mic(int event, int position) {
    MicGainSetting &gain = globals.MicGain;
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        int v = gain.value + (event == ME_ACTIVATE ? 1 : -1);
        if (v > gain.Max()) v = gain.Min();
        if (v < gain.Min()) v = gain.Max();
        gain.Set(event == ME_DEFAULT ? gain.Default() : v, 1);
        event = ME_DRAW;
    }
    char t[8];
    snprintf(t, sizeof t, "%d", gain.value);
    value_event(event, position, t);
}

void rec_close(int event, int) {
    if (event != ME_ACTIVATE) return;
    spch_stop();
    in_menu = 0;
}

const DevMenuRow kRecRows[6] = {
    {rec_record, 566, 0x00, 1, 7},         {rec_listen, 567, 0x03, 4, 7},
    {rec_mic, 635, 0x20, 3, 7 | MS_VALUE}, {rec_import, 658, 0x10, 2, 7},
    {rec_close, P_OK, 0x16, 8, 0},         {rec_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

}  // namespace

void store_record_menu(StoreRecInfo *rec) {
    if (!rec) return;
    StoreRecInfo *outer = g_rec;
    g_rec = rec;
    menu_run(kRecRows, 6, prompt_text(P_REC_TITLE), 1, 1, 0);
    g_rec = outer;
}

void store_menu(int, const uint8_t *seq, int len) {
    StoreSession session;
    StoreState &st = session.st;
    if (!io_check_memory()) return;
    if (seq && len > 0) {
        if (len > DB_MAX_ICONS) {
            io_beep();
            return;
        }
        memcpy(smblx_seq, seq, size_t(len));
        smblx_seq_len = len;
        smblx_seq[len] = 255;
        smblx_show(1);
    } else if (!smblx_select(prompt_text(P_SELECT_SEQUENCE), FN_OK, 1, 1)) {
        smblx_clear(1, 1);
        return;
    }
    st.seq_len = smblx_seq_len < DB_MAX_ICONS ? smblx_seq_len : DB_MAX_ICONS;
    if (st.seq_len <= 0) return;
    memcpy(st.seq, smblx_seq, size_t(st.seq_len));
    st.found = db_find(COMM_AREA, st.seq, st.seq_len);
    if (st.found < 0) st.found = 0;
    if (st.found & 2) {
        load_record(st);
    } else {
        if ((st.found & 1) || beginning_stored(st.seq, st.seq_len)) {
            io_beep();
            if (msgbox_id(MSGBOX_YESNO, P_HIDE_ASK) != 6) {
                smblx_clear(1, 1);
                return;
            }
        }
        new_record();
    }
    run_store_menu(st);
}

void store_sequence_menu(const uint8_t *seq, int len) {
    if (!seq || len <= 0 || len > DB_MAX_ICONS) return;
    StoreSession session;
    StoreState &st = session.st;
    memcpy(st.seq, seq, size_t(len));
    st.seq_len = len;
    st.found = 2;
    load_record(st);
    run_store_menu(st);
}

void store_erase(int preselected) {
    InputModeRec mode;
    if (!preselected) {
        input_mode_save(&mode);
        if (!smblx_select(prompt_text(P_ERASE_SELECT), FN_OK, 1, 0)) {
            smblx_clear(1, 1);
            act_frame_drawn = 0;
            input_mode_restore(&mode);
            return;
        }
    }
    uint8_t seq[6];
    int len = smblx_seq_len < DB_MAX_ICONS ? smblx_seq_len : DB_MAX_ICONS;
    if (len < 0) len = 0;
    memcpy(seq, smblx_seq, size_t(len));
    int found = len ? db_find(COMM_AREA, seq, len) : 0;
    if (found <= 0 || !(found & 2)) {
        io_beep();
    } else {
        char names[ERASE_NAMES_MAX + 1];
        seq_names(names, sizeof names, seq, len);
        ASSERT_TEXT(strlen(names) < 65, "strlen(buf) < 65");
        bool yes = true;
        if (!preselected) {
            char ask[MAX_MSGBOX_LEN + 1];
            snprintf(ask, sizeof ask, prompt_text(P_ERASE_ASK), names);
            ASSERT_TEXT(strlen(ask) <= MAX_MSGBOX_LEN, "strlen(msgbuf) <= MAX_MSGBOX_LEN");
            yes = msgbox(MSGBOX_YESNO, ask) == 6;
        }
        if (yes) {
            db_delete(COMM_AREA, seq, len);
            rsp_delete(seq, len, 'M');
        }
        char msg[MAX_STAT_MSG + 1];
        snprintf(msg, sizeof msg, prompt_text(yes ? P_ERASED : P_UNCHANGED), names);
        ASSERT_TEXT(strlen(msg) <= MAX_STAT_MSG, "strlen(msgbuf) <= MAX_STAT_MSG");
        show_status_msg(msg);
    }
    if (!preselected) {
        smblx_clear(1, 1);
        act_frame_drawn = 0;
        input_mode_restore(&mode);
    }
}
