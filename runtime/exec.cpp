// Turning a key into a message and executing stored messages: the item walker, the
// per-message output flags, the text, host and log chunks, and the small helpers of the
// icon-sequence engine and the dispatcher.

#include "runtime/exec.h"

#include <cctype>
#include <cstring>

#include "access/review.h"
#include "access/scan.h"
#include "host/VocList.h"
#include "host/quorvel.h"
#include "language/ger_language.h"
#include "language/language.h"
#include "language/wordpred.h"
#include "language/wp_input.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/thread.h"
#include "runtime/Datalog.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/toolbox_keys.h"
#include "speech/Speech.h"
#include "speech/spch_euro.h"
#include "ui/Editor.h"
#include "ui/Editor_speech.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/activity_frame.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/smblx.h"
#include "vocabulary/smblx_modes.h"
#include "vocabulary/store_text.h"

// Left by msg_next_item: the code of a function item, or 0 after a character. At the end of a
// message, 43 or 44 here holds a pending continuation back.
int msg_last_item_code = 0;
// How the current key was taken: 1 toolbox layer, 2 and 3 the non-icon key modes, 4 a chosen word,
// 5 icon mode, 6 an activity cell. ProcessInput sets 0 first, and PC keys leave it so.
int input_method = 0;
// A nonzero letter is what makes the codes and count below meaningful: msg_clear_pending zeroes
// the letter and leaves the other two as they were.
int rec_pending_letter = 0;
uint8_t rec_pending_codes[6];
int rec_pending_count = 0;
// Together these three tell delete_last_selection what to undo. Kind 0 with status 2 means text
// typed since the mark; kind 2 means an icon key, judged by last_sel_icon_status.
int last_sel_kind = 0;
int last_sel_status = 0;
int last_sel_icon_status = 0;
int act_link_flag = 0;

namespace {

uint8_t *g_msg = nullptr;  // the message being executed (a work buffer)
uint8_t *g_pos = nullptr;  // where its next item starts
// A second message that takes over when the current one runs out. The pending flag, the owned
// buffer g_cont_msg and the read position inside it are set together by msg_set_continuation.
bool g_cont_pending = false;
uint8_t *g_cont_msg = nullptr;
uint8_t *g_cont_pos = nullptr;
bool g_speak_so_far = false;  // a continued word is spoken when the message ends
// The input_method of the last executed message that held characters. flush_text looks for 4 here
// to adjust a chosen word once something follows it, then zeroes it.
int g_prev_input_method = 0;
unsigned g_lock_wait_ms = 5000;
void (*g_fn_hook)(int) = nullptr;

void run_function(int interactive) {
    if (g_fn_hook)
        g_fn_hook(interactive);
    else
        do_function(interactive);
}

// The two-bit field read here is the entry mode that device_layer and key_function_code branch on;
// 2 selects the icon path there.
bool icon_entry() {
    return status.get(10, 1, 2) == 2;
}
bool toolbox_open() {
    return status.bit(10, 3);
}
bool german_or_french() {
    unsigned l = status.language();
    return l == 1 || l == 2;
}
bool speech_on() {
    return status.bit(9, 6);
}
bool tutor_on() {
    return status.get(4, 0, 3) != 0;
}

bool is_separator(int c) {
    return (char_class[c & 0xFF] & CC_SEPARATOR) != 0;
}
bool is_punct(int c) {
    // The range test comes first because ispunct is defined just for unsigned char values and EOF,
    // so a negative or accented code must not reach it.
    return c > 0 && c < 128 && ispunct(c);
}
bool ends_word(int c) {
    return is_punct(c) || is_separator(c);
}

// A function item or a character as a 64-byte work buffer.
uint8_t *make_function(int code) {
    // 0xA4 has its low two bits clear, so the item walkers expect no parameter bytes after the
    // code. Just the item itself is written, so the 0 that ends the message must already be in the
    // buffer.
    uint8_t *m = static_cast<uint8_t *>(buf_get(100, BUF64));
    if (m) m[0] = 0xA4, m[1] = uint8_t(code);
    return m;
}
uint8_t *make_char(int ch) {
    uint8_t *m = static_cast<uint8_t *>(buf_get(100, BUF64));
    if (m) m[0] = uint8_t(ch);
    return m;
}

// The long assignment of a key: the area-2 record {layer, key}, or null.
uint8_t *long_assignment(int layer, int key) {
    // The layer byte separates the assignments of one key: device_layer passes 0 for icon mode, 8
    // for mode 3 and 4 for the remaining modes. The caller owns the returned buffer; one filled in
    // on a failed read is freed here.
    uint8_t k[2] = {uint8_t(layer), uint8_t(key)};
    uint8_t *buf = nullptr;
    int n = db_read(SPELL_AREA, k, 2, &buf, nullptr, nullptr, nullptr);
    if (n > 0) return buf;
    if (buf) buf_free(&buf);
    return nullptr;
}

// True when a message holds a function item of one of the codes (0-terminated).
bool message_has_function(const uint8_t *m, const int *codes) {
    // Walks whole items rather than searching bytes, so a parameter that happens to equal a wanted
    // code is not taken for a function. The low two bits of the lead byte give the parameter
    // count, and the inner loop stops at the terminator if the item is cut short.
    for (const uint8_t *p = m; *p;) {
        if (char_class[*p] & CC_LEAD) {
            if (!p[1]) break;
            for (const int *c = codes; *c; c++)
                if (p[1] == *c) return true;
            int n = *p & 3;
            p += 2;
            for (int i = 0; i < n && *p; i++) p++;
        } else {
            p++;
        }
    }
    return false;
}

// A message holding CR and LF keeps only the CR of each line end.
void drop_lf(uint8_t *m) {
    // A message with LF but no CR is left alone, since there the LF is the sole line end. The copy
    // runs in place, which works because out never gets ahead of p.
    if (!m || !strchr(reinterpret_cast<char *>(m), 13) || !strchr(reinterpret_cast<char *>(m), 10))
        return;
    uint8_t *out = m;
    for (uint8_t *p = m; *p; p++)
        if (*p != 10) *out++ = *p;
    *out = 0;
}

// The system-lock notice: shown for 5 s, kept up while the keyboard link reports the
// toolbox key held. Window messages are not pumped meanwhile; the notice is painted first.
// Returns false when the key is to give nothing.
bool lock_notice(int prompt, bool is_toolbox, bool has_function) {
    io_beep();
    Notice notice;
    notice.Open(prompt_text(prompt), 0);
    disp_update_window();
    // Tracks the key through changes, not levels. A release does not end the wait, but a new press
    // restarts it: with 5000 ms, a release at 2 s and a press at 4 s keep the notice up until 9 s.
    bool held = is_toolbox;
    uint64_t end = plat_ticks_ms() + g_lock_wait_ms;
    while (plat_ticks_ms() < end) {
        // Sleeps in slices of at most 50 ms so that a press or release is noticed during the wait.
        // A wait of 0 skips the loop and leaves held equal to is_toolbox.
        plat_sleep_ms(g_lock_wait_ms < 50 ? g_lock_wait_ms : 50);
        bool link_held = kbd_toolbox_key_held.load() != 0;
        if (held && !link_held) {
            held = false;
        } else if (!held && link_held) {
            held = true;
            end = plat_ticks_ms() + g_lock_wait_ms;
        }
    }
    // A caller without a function gets false on either path; holding the key merely lets it go on
    // to the password step below.
    if (!has_function && !held) {
        notice.Close();
        return false;
    }
    notice.Close();
    // The password is asked for when the lock value is 2, a non-empty password is set and the
    // toolbox is still closed. Other lock values are satisfied by the notice alone.
    if (globals.SystemLock.value == 2 && globals.SysLockPassword.text &&
        globals.SysLockPassword.text[0] && !toolbox_open()) {
        InputModeRec saved;
        input_mode_save(&saved);
        // The flag file exists just while the entry is open. If the program ends during the entry,
        // the removal below does not run and the file stays behind.
        file_write_atomic(path_host("slp.flg"), "", 0);
        char entry[16] = "";
        int len = 0;
        int ok = store_enter_text(15, entry, &len, 129, prompt_text(712), 0, 0, 1, 0);
        crt_remove("slp.flg");
        entry[15] = 0;
        // Cancelling, an empty entry and a mismatch are refused alike. The comparison ignores
        // case, and the input mode saved before the entry is put back on refusal.
        if (!ok || !entry[0] || crt_stricmp(entry, globals.SysLockPassword.text) != 0) {
            io_beep();
            show_status_msg(prompt_text(689));
            input_mode_restore(&saved);
            return false;
        }
    }
    return has_function;
}

// Keys 208 and above, and every key while the toolbox is open.
uint8_t *toolbox_layer(int key) {
    input_method = 1;
    bool locked = globals.SystemLock.value != 0;
    int fn = 0, ch = 0;
    if (key == 208) {
        fn = 149;
        // The notice guards opening alone: with the toolbox already open, key 208 passes without
        // it even under the lock.
        if (locked && !toolbox_open() && !lock_notice(194, true, true)) return nullptr;
    } else if (key == 209) {
        if (locked) {
            lock_notice(165, false, false);
            return nullptr;
        }
        fn = 76;
    } else if (key == 210) {
        // The message for this key is stored in the status bytes themselves; a zero first byte
        // means none is set. It is copied because the executor frees what it is given.
        if (!status.b[174]) return nullptr;
        uint8_t *m = static_cast<uint8_t *>(buf_get(50, BUF64));
        if (m) memcpy(m, status.b + 174, 5);
        return m;
    } else if (key >= 0 && key < 128) {
        uint8_t e[4];
        toolbox_key_entry(key, e);
        fn = e[0];
        // The entry holds a function, a plain character and a shifted one. A zero shifted
        // character falls back to the plain one, and a nonzero function wins over both below.
        ch = (shift_pending && e[2]) ? e[2] : e[1];
        if (fn && locked && fn_is_locked(fn)) {
            lock_notice(165, false, false);
            return nullptr;
        }
    } else {
        return nullptr;  // outside the toolbox key table
    }
    if (fn) return make_function(fn);
    if (ch) return make_char(ch);
    return nullptr;
}

// Keys 0..127 with the toolbox closed, by entry mode.
uint8_t *device_layer(int key) {
    // The key record has separate fields for each entry mode. Each branch sets input_method before
    // doing anything else, as logging and feedback later depend on it. The caller must pass
    // 0..127, because the key indexes keytab unchecked.
    uint8_t *rec = keytab[key];
    unsigned mode = status.get(10, 1, 2);
    uint8_t *msg = nullptr;
    if (mode == 2) {
        input_method = 5;
        int icon = rec[KEYREC_ICON];
        int code = rec[KEYREC_SEMBLEX];
        // The hit key is stored as a function code but handled as an icon, so the code is cleared
        // to reach the smblx_key branch.
        if (code == HIT_KEY_CODE) icon = ICON_HIT, code = 0;
        if (code == LONG_FUNC) {
            msg = long_assignment(0, key);
            if (!msg) {
                // The key points to a long assignment that has no record. Clearing the code makes
                // the next press act as a plain icon key, and the dirty flag marks the tables as
                // changed.
                rec[KEYREC_SEMBLEX] = 0;
                db_tables_dirty = 1;
                io_beep();
                return nullptr;
            }
        } else if (code) {
            msg = make_function(code);
        } else {
            // The result of smblx_key is kept as the selection status, with kind 2. The early
            // return keeps line-end bookkeeping for ordinary messages from overwriting it; msg may
            // still be null if the sequence gave no message.
            int st = smblx_key(icon, key, &msg, 0, 1);
            last_sel_status = last_sel_icon_status = st;
            last_sel_kind = 2;
            return msg;
        }
    } else if (mode == 3) {
        input_method = 3;
        int b = rec[KEYREC_COMP];
        if (rec[KEYREC_FLAGS] & KEYF_COMPFUN)
            msg = b == LONG_FUNC ? long_assignment(8, key) : make_function(b);
        else if (b)
            msg = make_char(b);
        if (!msg) return nullptr;
    } else {
        input_method = 2;
        int b = rec[KEYREC_SPELL];
        if (rec[KEYREC_FLAGS] & KEYF_SPELLFUN) {
            if (b == LONG_FUNC) {
                msg = long_assignment(4, key);
                if (!msg) {
                    // The flag and the byte are cleared together. With the flag alone gone, the
                    // leftover LONG_FUNC value would be typed as a character at the next press.
                    rec[KEYREC_FLAGS] &= uint8_t(~KEYF_SPELLFUN);
                    rec[KEYREC_SPELL] = 0;
                    db_tables_dirty = 1;
                    io_beep();
                    return nullptr;
                }
            } else {
                msg = make_function(b);
            }
        } else if (b) {
            msg = make_char(b);
        }
        if (!msg) return nullptr;
    }
    // Marks the message as plain text typed after a mark, so that delete_last_selection removes it
    // in one step.
    last_sel_kind = 0, last_sel_status = 2;
    return msg;
}

// Commands that act at once, such as the menu ones, return null so that nothing is executed
// afterwards; the rest come back as a one-item message owned by the caller. input_method stays 0
// for these keys.
uint8_t *pc_key(unsigned w) {
    switch (w) {
        case 8:
            return make_function(55);
        case 9:
        case 13:
        case 27:
            return make_char(int(w));
        case 0x3B00:
            app_menu_command(32739);
            return nullptr;
        case 0x3E00:
            main_toggle_menu_bar();
            return nullptr;
        case 0x4300:
            return make_function(149);
        case 0x4500:
            app_menu_command(32727);
            return nullptr;
        case 0x4600:
            return make_function(119);
        case 0x4601:
            if (vl_is_up()) vl_toggle();
            return make_function(14);
        case 0x4602:
            if (vl_is_up()) vl_toggle();
            return make_function(15);
        case 0x4603:
            app_menu_command(32725);
            return nullptr;
        case 0x4604:
            app_menu_command(32724);
            return nullptr;
        case 0x4700:
            return make_function(103);
        case 0x4F00:
            return make_function(104);
        case 0x4800:
            return make_function(51);
        case 0x5000:
            return make_function(54);
        case 0x4B00:
            return make_function(52);
        case 0x4D00:
            return make_function(53);
        case 0x4900:
            return make_function(101);
        case 0x5100:
            return make_function(102);
        default:
            break;
    }
    // Plain character codes are typed as they are. Control codes not handled above, and unlisted
    // codes over 255, give nothing.
    if (w >= 32 && w <= 255) return make_char(int(w));
    return nullptr;
}

// Keys 160..207 map to cells 0..47 of the current activity frame. A dynamic activity, when
// act_dynamic is not negative, takes precedence over the one held in status. Outside icon entry
// these keys do nothing.
uint8_t *activity_key(int key) {
    if (!icon_entry()) return nullptr;
    input_method = 6;
    int cell = key - 160;
    if (act_dynamic < 0 && status.get_activity()) {
        act_choose_from_list(cell);
        return nullptr;
    }
    int number, frame;
    if (act_dynamic >= 0) {
        number = act_dynamic, frame = act_dynamic_frame;
    } else {
        number = status.u16(168);
        // 255 in the status byte is read as frame 0.
        frame = status.b[170] == 255 ? 0 : status.b[170];
    }
    uint8_t *msg = nullptr;
    uint32_t recorded = 0;
    if (act_read_key(number, frame, cell, &msg, nullptr, nullptr, &recorded) < 0 || !msg) {
        if (msg) buf_free(&msg);
        return nullptr;
    }
    if (recorded) {
        // Speech is muted for this message; msg_reset_flags turns it back to its setting at the
        // end. The codes store the activity number high byte first, so number 300 in frame 2, cell
        // 5 gives 1, 44, 2, 5.
        msg_speak = 0;
        rec_pending_letter = 'A';
        rec_pending_codes[0] = uint8_t(number >> 8);
        rec_pending_codes[1] = uint8_t(number);
        rec_pending_codes[2] = uint8_t(frame);
        rec_pending_codes[3] = uint8_t(cell);
        rec_pending_count = 4;
    }
    // A message that is function 57 and nothing else is run here instead of being returned.
    // ExecuteMessage is therefore never entered for it, so the flags are reset and the buffer
    // freed on the spot.
    if (msg[0] == 0xA4 && msg[1] == 57 && msg[2] == 0) {
        last_sel_icon_status = last_sel_status;
        fn_code = 57;
        run_function(1);
        msg_reset_flags();
        buf_free(&msg);
        return nullptr;
    }
    // With a dynamic activity, a message holding function 44 or 78 sets the link flag and leaves
    // the icon sequence uncleared. The 0 ends the list for message_has_function.
    static const int link_codes[] = {44, 78, 0};
    if (act_dynamic >= 0 && message_has_function(msg, link_codes))
        act_link_flag = 1;
    else
        smblx_clear(1, 1);
    last_sel_kind = 0, last_sel_status = 2;
    return msg;
}

// ---- message execution

struct Chunk {
    // add does not check bounds. ExecuteMessage keeps the chunks in range by flushing text at 252
    // characters in its BUF256 buffer and host at 60 in its 64-byte one, which leaves room for the
    // terminating 0.
    char *p = nullptr;
    int len = 0;
    void add(int c) { p[len++] = char(c); }
};

// The text window's deletions: from the mark to the caret, and one character.
void delete_from_mark() {
    if (crntedit) crntedit->DeleteFromMark();
}
void delete_char() {
    if (crntedit) crntedit->DeleteChar();
}

// Set at the first flush of a message and cleared when the next one starts, so several flushes
// share one mark and a later deletion covers the text of the whole message.
bool g_mark_set = false;

// Types the text chunk into the current text window.
void flush_text(Chunk &c, Chunk &host) {
    // The mark is set even for an empty chunk, since a message may begin with a function and type
    // its text afterwards.
    if (!g_mark_set) {
        if (crntedit) crntedit->SetMark();
        g_mark_set = true;
    }
    c.p[c.len] = 0;
    if (german_or_french()) {
        if (input_method == 4) wp_strip_tildes(c.p, c.len);
        // Text after a chosen German or French word can change that word: if its class is one of
        // those listed, it is typed again with a capital. The word is copied out of the window
        // before the old one is deleted.
        if (g_prev_input_method == 4 && crntedit && wp_forms_word > 0) {
            uint8_t code[4] = {};
            char word[64] = "";
            if (wp_get_word(wp_forms_word, code, nullptr)) {
                int cls = code[3] & 0x1E;
                int n = TextBuf::LastWordStart(word, 62);
                if (n > 0 && (cls == 2 || cls == 18 || cls == 22 || cls == 24 || cls == 26)) {
                    uint8_t f = uint8_t(word[0]);
                    // Lower case and upper case lie 32 apart in both ranges: 0xE4 becomes 0xC4.
                    // 0xF7 is the division sign, not a letter, and is left out.
                    if ((f >= 'a' && f <= 'z') || (f >= 0xE0 && f <= 0xFE && f != 0xF7))
                        word[0] = char(f - 32);
                    wp_strip_tildes(word, n);
                    wp_delete_typed_prefix();
                    crntedit->TypeText(word);
                    // The capitalised word also goes to the host. Stopping at 62 keeps one byte of
                    // the 64 free for the terminator.
                    if (msg_host_output && host.p)
                        for (const char *q = word; *q && host.len < 62; q++) host.add(*q);
                }
            }
            g_prev_input_method = 0;
        }
        // Measured again because removing tildes may have shortened the chunk.
        c.len = int(strlen(c.p));
    }
    if (c.len && crntedit) crntedit->TypeText(c.p);
    c.len = 0;
}

void flush_host(Chunk &h) {
    if (!h.p || !h.len) return;
    h.p[h.len] = 0;
    // A failed write turns host output off until msg_reset_flags, so the rest of the message is
    // not tried. The chunk is emptied either way.
    if (review_file_append(h.p) < 0) msg_host_output = 0;
    h.len = 0;
}

const char *log_kind() {
    switch (input_method) {
        case 1:
        case 2:
        case 3:
            return "SPE";
        case 4:
            return wp_forms_word > 0 ? "WPR" : "DWP";
        case 5:
            return "SEM";
        case 6:
            return "ACT";
        default:
            return "???";
    }
}

// The first function with a code from 50 to 54 decides: 50 gives false and 51 to 54 give true.
// ExecuteMessage uses the answer to preserve edit_mode across cursor movements.
bool cursor_message(const uint8_t *m) {
    for (const uint8_t *p = m; *p;) {
        if (char_class[*p] & CC_LEAD) {
            if (!p[1]) break;
            if (*p == 0xA4) {
                if (p[1] == 50) return false;
                if (p[1] >= 51 && p[1] <= 54) return true;
            }
            int n = *p & 3;
            p += 2;
            for (int i = 0; i < n && *p; i++) p++;
        } else {
            p++;
        }
    }
    return false;
}

void speak_word_so_far() {
    if (!crntedit) return;
    // A caret just after punctuation or a separator means the last word is complete, so there is
    // nothing left over to say.
    int c = crntedit->CharBeforeCaret();
    if (is_punct(c) || is_separator(c)) return;
    char word[64];
    int n = TextBuf::LastWordStart(word, 62);
    for (int i = 0; i < n; i++)
        if (spch_putc(uint8_t(word[i])) < 0) break;
}

}  // namespace

uint8_t *msg_current() {
    return g_msg;
}
uint8_t *msg_read_pos() {
    return g_pos;
}
void msg_set_read_pos(uint8_t *p) {
    g_pos = p;
}
void msg_set_current(uint8_t *msg, uint8_t *read_pos) {
    g_msg = msg;
    g_pos = read_pos;
}

// Takes ownership of msg and frees a different one still waiting. A null pos means from the start
// of msg; a null msg cancels the continuation.
void msg_set_continuation(uint8_t *msg, uint8_t *pos) {
    if (g_cont_msg && g_cont_msg != msg) buf_free(&g_cont_msg);
    g_cont_msg = msg;
    g_cont_pos = pos ? pos : msg;
    g_cont_pending = msg != nullptr;
}

bool msg_continuation_pending() {
    return g_cont_pending;
}

// Besides the continuation, this drops the keys kept for replay and the pending record, so a later
// smblx_replay_as_spelling finds nothing.
void msg_clear_pending() {
    if (g_cont_msg) buf_free(&g_cont_msg);
    g_cont_pos = nullptr;
    g_cont_pending = false;
    smblx_kept_count = 0;
    rec_pending_letter = 0;
}

void msg_reset_flags() {
    msg_display = 1;
    msg_speak = speech_on();
    msg_host_output = status.bit(133, 4);
}

// Reads one item at p and returns the position after it. The result is passed in globals: a
// function sets fn_code, a character sets cur_char, and both being 0 means the end. fn_p1 and
// fn_p2 keep their earlier values when the item carries fewer parameters.
uint8_t *msg_next_item(uint8_t *p, int *continued) {
    int dummy = 0;
    if (!continued) continued = &dummy;
    *continued = 0;
    ASSERT(p);
    if (!p) return p;
    fn_code = 0;
    cur_char = *p;
    if (*p && (char_class[*p] & CC_LEAD)) {
        int code = p[1];
        cur_char = 0;
        if (!code) {
            ASSERT_TEXT(false, "FALSE");
            // The returned position is the terminator, and with fn_code and cur_char both 0 the
            // executor stops there.
            return p + 1;
        }
        fn_code = code;
        msg_last_item_code = code;
        int n = *p & 3;
        uint8_t *q = p + 2;
        // A parameter byte is never 0: an item cut short keeps the terminator.
        if (n >= 1 && *q) fn_p1 = *q++;
        if (n >= 2 && *q) fn_p2 = *q++;
        return q;
    }
    if (*p) {
        msg_last_item_code = 0;
        return p + 1;
    }
    // At the terminator, the waiting message replaces the current one. After function 43 or 44, or
    // outside icon entry, it stays pending and the end is reported instead.
    if (g_cont_pending && icon_entry() && msg_last_item_code != 44 && msg_last_item_code != 43) {
        if (g_speak_so_far) speak_word_so_far();
        // Cleared before the recursive call, so an empty continuation ends the walk instead of
        // swapping again. The old g_msg is freed here, so pointers into it are dead afterwards;
        // callers must carry on from the returned position.
        g_cont_pending = false;
        if (g_msg) buf_free(&g_msg);
        g_msg = g_cont_msg;
        g_pos = g_cont_pos;
        g_cont_msg = g_cont_pos = nullptr;
        uint8_t *r = msg_next_item(g_pos, nullptr);
        *continued = 1;
        return r;
    }
    return p;
}

// Turns a key into a message that the caller then owns, or null when there is nothing to execute.
// Word keys 224..229 and activity keys 160..207 are matched before the toolbox test, so an open
// toolbox does not take them over.
uint8_t *ProcessInput(int key) {
    input_method = 0;
    // Key 0 stands for a PC key when last_pc_key is set; otherwise 0 is an ordinary device key.
    if (key == 0 && last_pc_key) return pc_key(last_pc_key);
    uint8_t *msg = nullptr;
    if (key >= 224 && key <= 229) {
        if (!wp_shown_count) return nullptr;
        input_method = 4;
        msg = wp_select_word(key - 224);
        last_sel_kind = 0, last_sel_status = 2;
        wp_word_chosen = 1;
    } else if (key >= 128 && key <= 159) {
        return nullptr;
    } else if (key >= 160 && key <= 207) {
        msg = activity_key(key);
    } else if (key >= 0 && key < 128 && !toolbox_open()) {
        msg = device_layer(key);
    } else if (key >= 0) {
        msg = toolbox_layer(key);
    }
    drop_lf(msg);
    return msg;
}

// Takes ownership of msg, even when a work buffer is missing and nothing runs. Characters gather
// in chunks and functions run between them, with g_msg and g_pos kept global so that a function
// can move or replace the message being executed.
void ExecuteMessage(uint8_t *msg, int final) {
    if (!msg) return;
    char *logbuf = static_cast<char *>(buf_get(24, BUF8K));
    Chunk text, host;
    text.p = static_cast<char *>(buf_get(4, BUF256));
    host.p = static_cast<char *>(buf_get(5, BUF64));
    if (!logbuf || !text.p || !host.p) {
        if (logbuf) buf_free(&logbuf);
        if (text.p) buf_free(&text.p);
        if (host.p) buf_free(&host.p);
        buf_free(&msg);
        return;
    }
    int log_len = 0;
    const char *kind = nullptr;
    bool log_full_reported = false;
    bool text_seen = false;
    g_mark_set = false;
    int saved_edit_mode = edit_mode;
    if (g_msg && g_msg != msg) buf_free(&g_msg);
    g_msg = g_pos = msg;
    // Worked out before the loop, because running the items can replace or free the message.
    bool cursor = cursor_message(msg);
    bool one_byte = msg[0] && !msg[1];

    while (g_msg && g_pos) {
        // A terminator with a continuation pending is still passed to msg_next_item, which is
        // where the switch to the second message happens.
        if (*g_pos == 0 && !g_cont_pending) break;
        int continued = 0;
        g_pos = msg_next_item(g_pos, &continued);
        if (!fn_code && !cur_char) break;
        if (fn_code) {
            ASSERT(fn_code);
            // Gathered output goes out before the function runs, so the function acts on a window
            // that already holds the preceding text, and the host receives things in message
            // order.
            flush_text(text, host);
            flush_host(host);
            ASSERT(fn_code);
            run_function(1);
            if (cursor) edit_mode = saved_edit_mode;
        } else {
            text_seen = true;
            if (!cursor) edit_mode = 0;
            int ch = apply_modifiers(cur_char) & 0xFF;
            cur_char = ch;
            if (msg_display) {
                text.add(ch);
                if (status.get(10, 1, 2) == 1 && (ch == ' ' || ch == 13)) {
                    // The character just added is the last in the chunk, so the one before it is
                    // at len - 2: in "ab " that is the b. With a chunk of one, the window supplies
                    // it. A German or French tilde there stops the mode change.
                    int before = text.len >= 2 ? uint8_t(text.p[text.len - 2])
                                               : (crntedit ? crntedit->CharBeforeCaret() : 0);
                    if (!(german_or_french() && before == '~') && input_method != 4) {
                        text.p[text.len] = 0;
                        typed_char_feedback(ch, text.p);
                        flush_text(text, host);
                        smblx_mode_semblex(0);
                    }
                }
            }
            // Characters spelled by hand get key and word feedback; those from stored messages go
            // straight to speech below. A one-byte message from the open toolbox counts as spelled
            // even in icon entry.
            if ((!icon_entry() || (toolbox_open() && one_byte)) && input_method != 4) {
                if (g_cont_pending) g_speak_so_far = true;
                text.p[text.len] = 0;
                typed_char_feedback(ch, text.p);
                if (ends_word(ch)) flush_text(text, host);
            } else {
                if (msg_speak && ch != '~' && spch_putc(ch) < 0) msg_speak = 0;
                if (crntedit && crntedit->CharBeforeCaret() == 0x80) spch_euro_flag = 1;
            }
            if (msg_host_output && status.bit(133, 4) && !status.bit(133, 5)) host.add(ch);
            if (globals.DataLogging.value && msg_display) {
                // Fixed at the first logged character, so a function later in the message that
                // changes input_method does not relabel the entry.
                if (!kind) kind = log_kind();
                // One byte is held back for the terminator. Further characters are dropped from
                // the log alone, and the overflow is reported once per message.
                if (log_len < int(BUF8K) - 1) {
                    logbuf[log_len++] = char(ch);
                } else if (!log_full_reported) {
                    log_full_reported = true;
                    ASSERT_TEXT(false, "log - logbuf < BUF8K");
                }
            }
        }
        if (text.len >= 252) flush_text(text, host);
        if (host.len >= 60) flush_host(host);
    }

    if (final && !g_cont_pending) {
        spch_flush(1);
        if (spch_synth_type == 1 && text_seen && input_method >= 4 && input_method <= 6)
            plat_sleep_ms(300);
    }
    flush_text(text, host);

    if (input_method == 4) {
        bool back = status.bit(29, 7) && status.bit(29, 0);
        if (tutor_on() && g_msg) {
            char word[BUF256];
            // Works on a copy, since the message itself is still needed below, and cuts one
            // trailing space so that the search gets the bare word.
            snprintf(word, sizeof word, "%s", reinterpret_cast<char *>(g_msg));
            size_t n = strlen(word);
            if (n && word[n - 1] == ' ') word[n - 1] = 0;
            // The search may build German forms: the last participle stays as it was.
            char participle[GER_PARTICIPLE_SIZE + 1];
            memcpy(participle, ger_participle_text, sizeof participle);
            int participle_flag = ger_participle_flag;
            db_word_search(word);
            if (status.language() == LA_GERMAN) {
                memcpy(ger_participle_text, participle, sizeof participle);
                ger_participle_flag = participle_flag;
            }
        }
        if (back) smblx_mode_semblex(1);
    }
    buf_free(&text.p);
    flush_host(host);
    buf_free(&host.p);

    if (g_msg && input_method != 4 && icon_entry() && !status.bit(31, 7) && status.bit(137, 0) &&
        status.bit(137, 4)) {
        char word[DB_MAX_MESSAGE + 1];
        snprintf(word, sizeof word, "%s", reinterpret_cast<char *>(g_msg));
        size_t n = strlen(word);
        if (n && word[n - 1] == ' ') word[--n] = 0;
        bool letters = n > 0;
        // One character that get_wfc rejects rules out the lookup, and wp_forms_word then keeps
        // its value. For "house " the space is cut first and five letters are tested.
        for (size_t i = 0; i < n && letters; i++) letters = get_wfc(uint8_t(word[i])) >= 0;
        if (letters)
            wp_forms_word = german_or_french() ? wp_find_word_or_stem(word) : wp_find_word(word);
    }
    if (g_msg) buf_free(&g_msg);
    g_pos = nullptr;
    // While a continuation is pending the flags are kept, so a message muted for recording stays
    // muted when its second part runs.
    if (final && !g_cont_pending) {
        msg_reset_flags();
        spch_euro_flag = 0;
        g_speak_so_far = false;
    }
    if (log_len) {
        logbuf[log_len] = 0;
        // Line ends become spaces so that one message makes one line of log text.
        for (int i = 0; i < log_len; i++)
            if (logbuf[i] == 13 || logbuf[i] == 10) logbuf[i] = ' ';
        datalog.Add(logbuf, kind ? kind : log_kind());
    }
    // A message made of functions alone does not overwrite the method of the last typed text.
    if (text_seen) g_prev_input_method = input_method;
    buf_free(&logbuf);
    int c = crntedit ? crntedit->CharBeforeCaret() : 0;
    // An apostrophe or hyphen does not end a word as punctuation, so "don't" is still in progress
    // after its apostrophe unless char_class marks that as a separator.
    wp_word_ended = is_separator(c) || (is_punct(c) && c != '\'' && c != '-');
}

// ---- helpers of the engine and the dispatcher

int key_function_code(int key) {
    // Classifies a key without running it or building a message. An icon key returns its icon
    // number with fn_code 0; otherwise the result is 255 and fn_code holds the function, or 0 if
    // there is none. LONG_FUNC is passed on without looking up its record.
    fn_code = 0;
    if (key >= 160 && key <= 207) {
        io_beep();
        return 255;
    }
    if (key < 0 || key >= 128) {
        if (key == 208) fn_code = 149;
        if (key == 209) fn_code = 76;
        return 255;
    }
    if (toolbox_open()) {
        uint8_t e[4];
        toolbox_key_entry(key, e);
        fn_code = e[0];
        return 255;
    }
    const uint8_t *rec = keytab[key];
    unsigned mode = status.get(10, 1, 2);
    if (mode == 2) {
        int code = rec[KEYREC_SEMBLEX];
        if (code == 0) return rec[KEYREC_ICON];
        if (code == HIT_KEY_CODE) return ICON_HIT;
        fn_code = code;
        ASSERT((fn_code < 168) || (fn_code == LONG_FUNC));
        return 255;
    }
    if (mode == 3) {
        if (rec[KEYREC_FLAGS] & KEYF_COMPFUN) fn_code = rec[KEYREC_COMP];
        return 255;
    }
    if (rec[KEYREC_FLAGS] & KEYF_SPELLFUN) fn_code = rec[KEYREC_SPELL];
    return 255;
}

char *key_icon_name(char *dst, char *base, int size, int icon) {
    // One byte is reserved for the terminator. With size 20 and dst at base + 15, room is 4: a
    // six-character name is cut to four and the 0 goes to base[19]. The returned end can be passed
    // as dst to append the next name.
    long room = long(base + size - dst - 1);
    if (room < 0) room = 0;
    char name[16] = "";
    if (icon >= 0 && icon < N_ICONS) {
        memcpy(name, icontab[icon] + ICONREC_NAME, ICON_NAME_SIZE);
        name[ICON_NAME_SIZE] = 0;
        strcat(name, " ");
    } else if (icon == ICON_EMPTY) {
        snprintf(name, sizeof name, "%s", prompt_text(243));
    }
    long n = long(strlen(name));
    if (n > room) n = room;
    memcpy(dst, name, size_t(n));
    if (room >= 0 && dst + n < base + size) dst[n] = 0;
    return dst + n;
}

int key_icon_name_len(int icon) {
    if (icon >= 0 && icon < N_ICONS) {
        // Counts up to the padding or the full field size. The space that key_icon_name appends is
        // not included.
        int n = 0;
        while (n < ICON_NAME_SIZE && icontab[icon][ICONREC_NAME + n]) n++;
        return n;
    }
    return icon == ICON_EMPTY ? 7 : 0;
}

int msg_is_cursor_code(int x) {
    // Tests the global fn_code, not the argument; x is merely the value handed back on a match.
    return (fn_code >= 50 && fn_code <= 54) ? x : 0;
}

int is_space_or_lead(int c) {
    return c == ' ' || (char_class[c & 0xFF] & CC_LEAD) != 0;
}

int smblx_replay_as_spelling() {
    int n = smblx_kept_count;
    if (n <= 0) return 0;
    if (n > 16) n = 16;
    // The mode changes before the keys go back into the ring, so that they are read again as
    // spelling rather than icons. At most 16 are replayed.
    smblx_mode_spell_word(0);
    smblx_kept_count = 0;
    key_ring_unget(smblx_kept_keys, n);
    return 1;
}

void delete_last_selection() {
    if (last_sel_kind == 0 && last_sel_status == 2) {
        delete_from_mark();
        // Cleared so that a repeated delete does not remove back to the same mark, but falls
        // through to the character or icon branches.
        last_sel_status = 0;
    } else if (last_sel_kind == 2 && last_sel_icon_status == 2) {
        // Read before the deletion, which may end the block. When a block was marked, its removal
        // is the whole action and the icon sequence is not stepped back.
        bool block = crntedit && crntedit->m_bBlockMark;
        delete_from_mark();
        if (!block && last_sel_kind == 2) smblx_backspace(0);
    } else if (!icon_entry() || toolbox_open()) {
        delete_char();
    } else {
        smblx_backspace(0);
    }
}

// pending is text not yet in the window, because this runs before the flush. The character may be
// spoken at once; the word steps below run just when ch ends a word.
void typed_char_feedback(int ch, const char *pending) {
    if (speech_on() && status.bit(31, 3)) {
        if (msg_display && input_method != 4)
            spch_say_key_char(ch);
        else if (!msg_display && spch_putc(ch) < 0)
            msg_speak = 0;
    }
    if (!ends_word(ch)) return;
    char *buf = static_cast<char *>(buf_get(62, BUF256));
    if (!buf) return;
    int n = TextBuf::LastWordStart(buf, 62);
    if (!n && !(pending && *pending)) {
        buf_free(&buf);
        return;
    }
    if (german_or_french()) wp_strip_tildes(buf, n);
    bool lowered = false, abbreviation = false;
    auto lower = [&]() {
        strcat(buf, " ");
        for (char *q = buf; *q; q++)
            if (*q >= 'A' && *q <= 'Z') *q = char(*q + 32);
        lowered = true;
    };
    if (n && speech_on() && status.bit(31, 4) && !g_cont_pending) {
        char probe[BUF256];
        // With "Dr" in the window and ch '.', the probe is "Dr."; on a match the word is spoken as
        // "Dr. " with its capitals kept. Otherwise it is lowered and spoken without the dot.
        snprintf(probe, sizeof probe, "%s.", buf);
        if (ch == '.' && match_word_list(probe, int(strlen(probe)), 0) == 1) {
            strcat(buf, ". ");
            abbreviation = true;
        } else {
            lower();
        }
        spch_say(buf);
    }
    // With a continuation waiting, the word is fed character by character into the speech output
    // instead of being spoken by spch_say, so the rest of the message can follow it. A failure
    // mutes the rest.
    if (g_cont_pending && msg_speak) {
        if (!lowered) lower();
        for (const char *q = buf; *q; q++)
            if (spch_putc(uint8_t(*q)) < 0) {
                msg_speak = 0;
                break;
            }
    }
    if (tutor_on() && !abbreviation) {
        char text[BUF256];
        snprintf(text, sizeof text, "%s", pending ? pending : "");
        if (german_or_french()) wp_strip_tildes(text, int(strlen(text)));
        // The strict comparison leaves room for the terminating 0 after both strings are joined.
        bool fits = strlen(buf) + strlen(text) < BUF256;
        ASSERT_TEXT(fits, "strlen((char*)buf) + strlen(pstext) < BUF256");
        if (fits) strcat(buf, text);
        db_word_search(buf);
    }
    buf_free(&buf);
}

// Chooses what the prediction area shows: the activity frame, the predicted words, or nothing. An
// activity frame that status calls for is tested first and wins even when prediction is enabled.
void main_turn_refresh() {
    bool icon = icon_entry();
    bool current = act_dynamic >= 0;
    auto clear_area = []() {
        io_key_highlight_off();
        led_state_save();
        if (crntedit) crntedit->Layout(0);
        if (!wp_rect_is_empty()) {
            Rect r;
            wp_get_rect(&r);
            disp_fill_rect(r.left, r.top, r.right, r.bottom, 247);
        }
        led_state_restore();
    };
    if (icon && (status.bit(31, 7) || (status.bit(31, 6) && current))) {
        if (!act_frame_drawn) act_show_frame();
    } else if (wp_enabled) {
        if (icon && !toolbox_open()) {
            if (status.bit(31, 6) && current) act_show_frame();
            if (!status.bit(137, 4))
                clear_area();
            else
                wp_update_prediction();
        } else {
            wp_update_prediction();
        }
    } else {
        clear_area();
    }
}

void exec_set_lock_wait_for_test(unsigned ms) {
    g_lock_wait_ms = ms;
}
// Replaces do_function for functions run from this code; null restores it.
void exec_set_function_hook_for_test(void (*hook)(int interactive)) {
    g_fn_hook = hook;
}

void exec_reset_for_test() {
    if (g_msg) buf_free(&g_msg);
    msg_clear_pending();
    g_pos = nullptr;
    g_speak_so_far = false;
    g_prev_input_method = 0;
    g_lock_wait_ms = 5000;
    g_fn_hook = nullptr;
    input_method = 0;
    msg_last_item_code = 0;
    last_sel_kind = last_sel_status = last_sel_icon_status = 0;
    act_link_flag = 0;
    // Speech and host output are derived from the current status bits, so a test should set its
    // status before calling this.
    msg_reset_flags();
}
