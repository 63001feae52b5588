// Auditory prompts: choosing and speaking what the scan (or a first direct press) offers,
// the replies of menu rows, spoken character names and the end of a prompt.

#include "speech/audp.h"

#include <cstdio>
#include <cstring>

#include "access/scan_pump.h"
#include "language/wordpred.h"
#include "language/wp_input.h"
#include "language/wp_list.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/function.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/toolbox_keys.h"
#include "speech/Speech.h"
#include "speech/audp_scan.h"
#include "ui/menu.h"
#include "vocabulary/activity.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/smblx.h"

// Picks the text that describes the current scan position and hands it to the speech queue.
// audp_speak_scan_prompt starts the work and audp_choose_prompt sends the position to the
// on-screen, menu-row or key chooser, each of which appends to a Text cut at 255 characters. The
// key chooser tries its sources in a fixed order, so an earlier source hides a later one. When the
// utterance ends, audp_scan_done clears audp_speaking and restarts the scan timers. QAPBuf is
// shared state: it is lent to a menu row's handler for the length of one call, and
// audp_set_item_text fills it.
int audp_prompt_pending = 0;
int audp_prompt_suspended = 0;
int audp_restart_pending = 0;
uint8_t *QAPBuf = nullptr;

namespace {

constexpr size_t kPromptBytes = 256;
constexpr int kTextMarker = 116, kSpeechMarker = 117, kTextSpeechMarker = 118, kSerialMarker = 120;

enum {
    P_EMPTY = 17,
    P_MACRO = 18,
    P_MSGBOX_SCAN = 59,
    P_ACTIVITY_ROW = 70,
    P_WP_KEYS = 71,
    P_MENU_SCAN = 72,
    P_WAIT_SCAN = 88,
    P_ACTIVITY = 557,
    P_MORE_ITEMS = 583,
    P_PREV_ITEMS = 651,
};

// A text built up to 255 characters; longer text is cut.
struct Text {
    char s[kPromptBytes] = "";
    size_t n = 0;
    // A null pointer adds nothing, and text past 255 characters is dropped silently. The NUL is
    // written on each call, so s can be copied out at any point.
    void add(const char *t) {
        for (; t && *t && n < kPromptBytes - 1; t++) s[n++] = *t;
        s[n] = 0;
    }
    void add(char c) {
        char t[2] = {c, 0};
        add(t);
    }
    bool empty() const { return n == 0; }
};

// A function's name with '/', '_' and '-' spoken as blanks.
void add_function_name(Text &t, int code) {
    // Codes outside 0..255 and null names add nothing, so the caller may be left with an empty
    // prompt.
    const char *name = code >= 0 && code < 256 ? fn_names[code] : "";
    for (const char *p = name; p && *p; p++) t.add(*p == '/' || *p == '_' || *p == '-' ? ' ' : *p);
}

void add_key_name(Text &t, int ch) {
    char name[32];
    audp_key_name(ch, name);
    t.add(name);
}

bool icon_mode() {
    return entry_mode() == MODE_SEMBLEX;
}
bool prompt_type_key() {
    return status.bit(135, 5);
}
bool quarter_on() {
    return status.bit(39, 7);
}
// Gives the second key byte of stored key and group prompts. The values 0, 4 and 8 must match
// kLayers in the prompt editor, or edited prompts would not be found here.
int layer_of_mode() {
    if (icon_mode()) return 0;
    return entry_mode() == MODE_COMPUTER ? 8 : 4;
}

// A stored prompt of area 2 into t; false when there is none.
bool stored_prompt(Text &t, const uint8_t *key, int len) {
    uint8_t *msg = nullptr;
    int n = db_read(SPELL_AREA, key, len, &msg, nullptr, nullptr, nullptr);
    // A record whose text is empty counts as no prompt, so the caller goes on to its next source.
    bool found = n > 0 && msg && msg[0];
    if (found) t.add(reinterpret_cast<const char *>(msg));
    // The buffer is released on the not-found path too, because db_read may have set msg even when
    // the text is empty.
    if (msg) buf_free(&msg);
    return found;
}

bool group_prompt(Text &t, int kind, int layer, int index) {
    const uint8_t key[3] = {uint8_t(kind), uint8_t(layer), uint8_t(index)};
    return stored_prompt(t, key, 3);
}

}  // namespace

// A location is row * 16 + column, and the masks reduce it to the first location of its group. For
// 0x5B a row gives 0x50 and a column 0x0B; with the quarter setting on they give 0x58 and 0x4B,
// since bit 3 then splits rows and bit 6 splits columns. A quadrant keeps just those two bits,
// here 0x48. The editor stores under the same index, so changing a mask orphans stored prompts.
int audp_group_index(int kind, int location) {
    bool q = quarter_on();
    switch (kind) {
        case AUDP_ROW:
            return location & (q ? 0xF8 : 0xF0);
        case AUDP_COLUMN:
            return location & (q ? 0x4F : 0x0F);
        case AUDP_QUADRANT:
            return location & 0x48;
        default:
            return location;
    }
}

// Walks the message once, collecting letters and digits into word and flushing that word at the
// next function item, other character or the end. Blanks and punctuation are copied as they stand.
// Text hidden by a marker does not count towards any, so a message with nothing but functions or
// hidden text yields the macro prompt.
void audp_message_text(const uint8_t *msg, int len, char *out) {
    Text t;
    bool text_off = false, serial_skip = false, any = false;
    char word[64];
    int wl = 0;
    auto end_word = [&]() {
        if (!wl) return;
        word[wl] = 0;
        wl = 0;
        uint8_t *entry = nullptr;
        // The lookup uses the upper-case spelling collected below, so "Hello" and "HELLO" find the
        // same dictionary entry. Without an entry the word is spoken in lower case.
        int n = db_read(DICT_AREA, reinterpret_cast<const uint8_t *>(word), int(strlen(word)),
                        &entry, nullptr, nullptr, nullptr);
        if (n > 0 && entry && entry[0]) {
            t.add(reinterpret_cast<const char *>(entry));
        } else {
            for (char *p = word; *p; p++)
                if (*p >= 'A' && *p <= 'Z') *p = char(*p + 32);
            t.add(word);
        }
        if (entry) buf_free(&entry);
    };
    for (int i = 0; i < len && msg[i] && t.n < 253;) {
        uint8_t c = msg[i];
        if (char_class[c] & CC_LEAD) {
            int code = i + 1 < len ? msg[i + 1] : 0;
            // The word before a function item is flushed before the markers change state, since it
            // was collected under the old state.
            end_word();
            if (code == kTextMarker) text_off = true;
            if (code == kSpeechMarker || code == kTextSpeechMarker) text_off = false;
            if (code == kSerialMarker) serial_skip = !serial_skip;
            // The low two bits of the lead byte give the number of parameter bytes after the code.
            // A lead byte ending in binary 10 therefore skips 2 + 2 = 4 bytes, and no parameter is
            // mistaken for text.
            i += 2 + (c & 3);
            continue;
        }
        i++;
        if (text_off || serial_skip) continue;
        any = true;
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        // A word holds 63 characters plus the NUL. The next letter fails this test, flushes the
        // full word and is added by itself.
        if (letter && wl < int(sizeof word) - 1) {
            word[wl++] = char(c >= 'a' && c <= 'z' ? c - 32 : c);
            continue;
        }
        end_word();
        t.add(char(c));
    }
    end_word();
    if (!any) {
        t = Text();
        t.add(prompt_text(P_MACRO));
    }
    // The loop stops at 253, but the last dictionary entry or word can carry the text up to 255,
    // so it is cut again here.
    if (t.n > 253) t.s[t.n = 253] = 0;
    strcpy(out, t.s);
}

// ---- replies of menu rows ----

void audp_set_item_text(const char *text) {
    if (!QAPBuf || !text) return;
    size_t cap = buf_get_size(QAPBuf);
    size_t n = strlen(text);
    ASSERT_TEXT(n < cap - 1, "strlen(txt) < (unsigned int)buf_get_size(QAPBuf) - 1");
    // The clamp still applies if execution continues after the assert. A 256-byte buffer takes at
    // most 254 characters and the NUL.
    if (n >= cap - 1) n = cap - 2;
    memcpy(QAPBuf, text, n);
    QAPBuf[n] = 0;
}

// ---- spoken character names ----

void audp_key_name(int ch, char *out) {
    struct Name {
        int ch;
        const char *name;
    };
    static const Name kEngine[] = {
        {9, "TAB"},
        {13, "return "},
        {27, "computer escape "},
        {32, "space "},
        {'(', "left parenthesis "},
        {'<', "Left Angle Bracket"},
        {'[', "left square bracket "},
        {']', "right square bracket "},
        {'{', "Left Curly Bracket"},
        {'|', "Vertical Bar"},
        {0xF0, "euro"},
    };
    static const Name kOther[] = {
        {9, "TAB"},
        {13, "return "},
        {27, "computer escape "},
        {32, "space "},
        {'!', "exclamation point "},
        {'"', "quote "},
        {'#', "number sign "},
        {'(', "left parenthesis "},
        {')', "right parenthesis "},
        {',', "comma "},
        {'.', "period "},
        {':', "colon "},
        {';', "semicolon "},
        {'<', "Left Angle Bracket"},
        {'?', "question mark "},
        {'[', "left square bracket "},
        {']', "right square bracket "},
        {'{', "left brace "},
        {'|', "Vertical Bar"},
        {'}', "right brace "},
    };
    // Reduces a negative value from a signed char to its byte, so 0xF0 matches its table row
    // however it was passed.
    ch &= 0xFF;
    if (spch_synth_type == 0) {
        for (const Name &n : kEngine)
            if (n.ch == ch) {
                strcpy(out, n.name);
                return;
            }
        // strchr also finds the terminating NUL, so ch is tested as well; without that, 0 would be
        // taken for punctuation.
        if (strchr("!,.:;?", ch) && ch) {
            // The engine says these only when they stand twice.
            out[0] = out[1] = char(ch);
            out[2] = 0;
            return;
        }
    } else if (ch >= 9 && ch <= 125) {
        for (const Name &n : kOther)
            if (n.ch == ch) {
                strcpy(out, n.name);
                return;
            }
    }
    out[0] = char(ch);
    out[1] = 0;
}

// ---- the end of a prompt ----

void audp_scan_done() {
    audp_speaking = 0;
    int method = scan_cur_method_row();
    bool linear = method == 5 || method == 7;
    if (!(linear && (audp_prompt_pending || scan_type_step()))) scan_timer_restart(1);
    if (!audp_prompt_pending && scan_select_deferred) scan_timer_restart(2);
}

// ---- choosing the prompt ----

namespace {

// A. The on-screen item.
void onscreen_prompt(Text &t) {
    if (in_menu) {
        t.add(prompt_text(menu_box_up ? (notice_cancel_up ? P_WAIT_SCAN : P_MSGBOX_SCAN)
                                      : P_MENU_SCAN));
        return;
    }
    if (icon_mode() && (status.bit(31, 7) || (status.bit(31, 6) && act_dynamic >= 0))) {
        // "Activity" and the current activity's name, else that of the settings record
        // (unless the activity keys list the activities), else the activity row.
        char label[33] = "";
        if (act_dynamic >= 0) act_read_header(act_dynamic, nullptr, label, nullptr);
        if (!label[0] && !status.get_activity())
            act_read_header(status.u16(168), nullptr, label, nullptr);
        if (label[0]) {
            t.add(prompt_text(P_ACTIVITY));
            t.add(' ');
            t.add(label);
        } else {
            t.add(prompt_text(P_ACTIVITY_ROW));
        }
        return;
    }
    if (wp_active && (status.bit(10, 3) || !icon_mode() || status.bit(137, 4)))
        t.add(prompt_text(P_WP_KEYS));
}

// B. A menu row: its label, and with a value (or no label) " = " and the handler's text.
void menu_row_prompt(Text &t, int position) {
    int row = menu_first + position;
    if (!menutab || row < 0 || row >= menu_rows) return;
    const DevMenuRow &r = menutab[row];
    if (r.label >= 0) t.add(prompt_text(r.label));
    if ((r.style & MS_VALUE) || r.label < 0) {
        if (r.label >= 0) t.add(" = ");
        // The handler gets no buffer argument; it answers ME_PROMPT through audp_set_item_text,
        // which writes to QAPBuf. The buffer starts as an empty string in case the handler writes
        // nothing.
        QAPBuf = static_cast<uint8_t *>(buf_get(4, kPromptBytes));
        if (QAPBuf) {
            QAPBuf[0] = 0;
            if (r.handler) r.handler(ME_PROMPT, r.position);
            t.add(reinterpret_cast<const char *>(QAPBuf));
            buf_free(&QAPBuf);
        }
        // Null marks that no buffer is lent, which makes a later audp_set_item_text call do
        // nothing.
        QAPBuf = nullptr;
    }
    if (t.empty()) t.add(prompt_text(P_EMPTY));
}

// C7 without a stored prompt: what the key does in its layer.
void key_default_prompt(Text &t, int loc) {
    const uint8_t *k = keytab[loc];
    if (icon_mode()) {
        int code = k[KEYREC_SEMBLEX];
        if (code == 0) {
            // A key without an icon has no name to say.
            if (k[KEYREC_ICON] >= N_ICONS) return;
            char name[ICON_NAME_SIZE];
            memcpy(name, icontab[k[KEYREC_ICON]] + ICONREC_NAME, ICON_NAME_SIZE);
            // Ends the copy inside its field even if the name fills the whole record field.
            name[ICON_NAME_SIZE - 1] = 0;
            t.add(name);
        } else if (code == LONG_FUNC) {
            // Names the key by column letter and row digit: location 0x23 gives "special tool at
            // d3".
            t.add("special tool at ");
            t.add(char('a' + (loc & 15)));
            t.add(char('1' + (loc >> 4)));
        } else {
            add_function_name(t, code);
        }
        return;
    }
    bool comp = entry_mode() == MODE_COMPUTER;
    int byte = k[comp ? KEYREC_COMP : KEYREC_SPELL];
    bool fn = k[KEYREC_FLAGS] & (comp ? KEYF_COMPFUN : KEYF_SPELLFUN);
    if (fn)
        add_function_name(t, byte);
    else if (byte)
        add_key_name(t, byte);
    else
        t.add(prompt_text(P_EMPTY));
}

// Tries the sources C1 to C7 in order and returns at the first that answers. Activity keys and the
// toolbox are final, falling back to the empty-key prompt. The predictor, mid-sequence, peek and
// group steps fall through when they have nothing to say. A direct press counts as key level, so
// it is never answered with a group prompt.
void key_prompt(Text &t, int row, int col, bool direct) {
    int loc = row * 16 + col;
    int method = scan_cur_method_row();
    bool key_level = scan_key_level || direct;

    // C1. Activity keys.
    if (icon_mode() && ((loc >= 0xA0 && loc <= 0xA7) || method == 3)) {
        int key = loc >= 0xA0 && loc <= 0xA7 ? loc - 0xA0 : col;
        uint8_t *msg = nullptr;
        char label[33] = "", icon[9] = "";
        uint32_t recorded = 0;
        // The current activity and frame, or those of the settings record.
        int number = act_dynamic >= 0 ? act_dynamic : status.u16(168);
        int frame =
            act_dynamic >= 0 ? act_dynamic_frame : (status.b[170] == 255 ? 0 : status.b[170]);
        int n = act_read_key(number, frame, key, &msg, label, icon, &recorded);
        bool has_fn = false;
        for (int i = 0; msg && i < n; i++) has_fn |= (char_class[msg[i]] & CC_LEAD) != 0;
        // The label is spoken when the key's message holds a function item or the prompt type asks
        // for key names. Otherwise the message text itself is spoken, and an empty label also
        // leads there.
        if ((has_fn || prompt_type_key()) && label[0]) {
            t.add(label);
        } else if (n > 0 && msg && msg[0]) {
            char spoken[kPromptBytes];
            audp_message_text(msg, n, spoken);
            t.add(spoken);
        } else {
            t.add(prompt_text(P_EMPTY));
        }
        if (msg) buf_free(&msg);
        return;
    }
    // C2. Predictor keys while the word window may show.
    if (wp_active) {
        int slot = -1;
        if (loc >= 0xE0 && loc <= 0xE5)
            slot = loc - 0xE0;
        else if (method == 2)
            slot = col;
        else if (loc < 128 && wp_predictor_key_slot(loc) >= 224)
            slot = wp_predictor_key_slot(loc) - 224;
        if (slot >= 0 && slot < 6) {
            // On pages after the first the first slot pages back and the words move on.
            int page = wp_page_start;
            // On the first page slot 3 is word 3. With wp_page_start 5, slot 0 pages back and
            // slots 1 to 5 are words 5 to 9.
            int s = page > 0 ? page + slot - 1 : slot;
            if (page > 0 && slot == 0) {
                t.add(prompt_text(P_PREV_ITEMS));
                return;
            }
            if (s >= 0 && s < WP_LIST_SLOTS && wp_list[s].text[0]) {
                t.add(wp_list[s].more ? prompt_text(P_MORE_ITEMS) : wp_list[s].text);
                return;
            }
            // An empty slot is announced as empty only if the position is a predictor position. An
            // ordinary key that merely doubles as a predictor slot goes on to its own prompt.
            if (method == 2 || loc >= 0xE0) {
                t.add(prompt_text(P_EMPTY));
                return;
            }
        }
    }
    // The steps below use loc as a key location in keytab and the toolbox, so higher positions end
    // with an empty prompt.
    if (loc > 127) return;
    // C3. The toolbox.
    if (status.bit(10, 3)) {
        uint8_t e[4];
        toolbox_key_entry(loc, e);
        if (e[0])
            add_function_name(t, e[0]);
        else if (e[1])
            add_key_name(t, shift_pending && e[2] ? e[2] : e[1]);
        else
            t.add(prompt_text(P_EMPTY));
        return;
    }
    // C4. The mid-sequence prompt of the sequence so far plus this key's icon.
    if (icon_mode() && key_level) {
        int n = smblx_seq_len;
        bool ends_f2 = n > 0 && smblx_seq[n - 1] == 0xF2;
        if (!ends_f2 && n + 1 <= DB_MAX_ICONS) {
            // The key is the mid-sequence kind byte '0' (0x30, AUDP_MIDSEQ), the icons so far and
            // this key's icon. Two icons already entered give a key of 4 bytes. The length test
            // above keeps the last icon inside the array.
            uint8_t key[DB_MAX_ICONS + 2] = {'0'};
            memcpy(key + 1, smblx_seq, size_t(n));
            key[n + 1] = keytab[loc][KEYREC_ICON];
            if (stored_prompt(t, key, n + 2)) return;
        }
    }
    // C5. What the sequence so far plus this key would say.
    if (icon_mode() && !prompt_type_key() && key_level) {
        uint8_t *msg = smblx_peek(loc);
        if (msg) {
            char spoken[kPromptBytes];
            // strnlen is bounded by the buffer's size, so the scan cannot run past a message that
            // has no NUL.
            audp_message_text(msg, int(strnlen(reinterpret_cast<char *>(msg), buf_get_size(msg))),
                              spoken);
            buf_free(&msg);
            t.add(spoken);
            return;
        }
    }
    int layer = layer_of_mode();
    // C6. A group prompt at group level of a row/column method.
    if (!key_level && (method == 0 || method == 1 || method == 8 || method == 9)) {
        // The later tests override the earlier ones: row is the default, the status field turns it
        // into column, and phase 6 with the quarter setting on wins over both.
        int kind = AUDP_ROW;
        if (status.get(43, 5, 6) == 1) kind = AUDP_COLUMN;
        if (quarter_on() && scan_phase == 6) kind = AUDP_QUADRANT;
        if (group_prompt(t, kind, layer, audp_group_index(kind, loc))) return;
    }
    // C7. The key's own prompt, else what it does.
    if (group_prompt(t, AUDP_KEY, layer, loc)) return;
    key_default_prompt(t, loc);
}

}  // namespace

void audp_choose_prompt(char *out) {
    Text t;
    int row = scan_cur_row, col = scan_cur_col;
    // With no scan method in force the position comes from a direct press, so row 8 and column 16
    // then do not mean the on-screen item.
    bool direct = scan_is_direct_fallback() || scan_cur_method_row() < 0;
    if (!direct && (row == 8 || col == 16)) {
        onscreen_prompt(t);
    } else if (in_menu && (row == 8 || scan_cur_method_row() == 4)) {
        // On row 8 the column alone is the menu position; under method 4 the full location is, for
        // example row 1, column 2 gives 18.
        menu_row_prompt(t, row == 8 ? col : row * 16 + col);
    } else {
        key_prompt(t, row, col, direct);
    }
    strcpy(out, t.s);
}

void audp_speak_scan_prompt() {
    if (audp_hold) {
        audp_prompt_pending = 1;  // a prompt waits while the queue waits for a slot
        return;
    }
    uint8_t *buf = static_cast<uint8_t *>(buf_get(4, kPromptBytes));
    if (!buf) {
        // No speech means no end mark to call this later, and the scan timers would stay stopped.
        audp_scan_done();  // as if it had been spoken
        return;
    }
    audp_choose_prompt(reinterpret_cast<char *>(buf));
    scan_stop_prompt();
    // The buffer is handed over here and must not be freed or used afterwards by this function.
    spch_say_prompt(buf);
}
