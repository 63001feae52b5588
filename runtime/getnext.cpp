// Next input for modal loops. A menu, the text entry or the calculator takes one item at a
// time: first the rest of the fed message (the message being executed, a key's long
// assignment, a chosen word, the user key), then fresh key presses translated here. Each
// mode's function lists decide what the loop sees.

#include "runtime/getnext.h"

#include <cstring>
#include <deque>

#include "language/wp_input.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/exec.h"
#include "runtime/function.h"
#include "runtime/getnext_split.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/toolbox_keys.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/activity_edit.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/overlay_assign.h"
#include "vocabulary/smblx.h"
#include "vocabulary/store.h"
#include "vocabulary/store_menu.h"

int cur_char = 0;
int fn_code = 0;
uint8_t fn_p1 = 0, fn_p2 = 0;
int fn_prev = 0;
int key_msg_sourced = 0;
int speak_display_only = 0;

namespace {

// Functions the menus and the calculator run here and keep waiting.
const uint8_t kRunList[] = {47,  48,  148, 174, 175, 151, 33,  34,  152, 115, 134, 133, 150,
                            147, 120, 132, 35,  36,  149, 169, 170, 171, 172, 173, 0};
// Functions handed back to a menu.
const uint8_t kMenuList[] = {131, 112, 129, 44, 100, 82, 51, 54, 53, 52, 76, 0};
// Functions handed back to the calculator.
const uint8_t kCalcList[] = {58, 55, 56, 112, 129, 82, 44, 0};
// Functions handed back to the text entry: the edit list, then the entry list.
const uint8_t kEditList[] = {
    20,  37,  38,  39,  47,  48,  105, 106, 107, 148, 137, 136, 135, 174, 175, 131, 151, 3,   55,
    138, 57,  56,  96,  54,  33,  34,  127, 50,  104, 140, 152, 134, 133, 169, 170, 172, 103, 139,
    52,  44,  108, 109, 110, 111, 150, 102, 101, 145, 146, 63,  147, 53,  173, 67,  68,  69,  142,
    143, 130, 171, 29,  80,  84,  85,  132, 35,  36,  149, 168, 51,  28,  60,  124, 125, 126, 0};
const uint8_t kEntryList[] = {58, 112, 115, 29, 82, 117, 116, 118, 120, 28, 65, 129, 0};
// Calculator buttons by typed character, numbered from 1.
const char kCalcKeys[] = "7418529630/*+-.m=\n\nxqy%elo!sctp";

constexpr int FN_RUN_PROGRAM = 173;
constexpr int FN_TOOLBOX_ON_OFF = 149;
constexpr int FN_TOOLBOX_STATUS = 76;

// The device keys while the toolbox is open, layout 0 (the only layout of this system):
// {function code, character, shifted character, 0}. A function code wins over the character.
// clang-format off
#define F(code) {code, 0, 0, 0}
#define C(ch) {0, ch, 0, 0}
#define S(ch, shifted) {0, ch, shifted, 0}
#define NONE {0, 0, 0, 0}
const uint8_t kToolboxKeys[N_KEYS][4] = {
    F(82),     F(83),     F(95),     F(132),    NONE,      NONE,      F(43),     F(36),
    F(35),     F(100),    F(149),    F(115),    F(160),    F(103),    F(51),     F(101),
    F(42),     F(19),     F(24),     F(11),     F(64),     F(21),     F(163),    F(5),
    F(12),     F(7),      F(10),     F(14),     F(15),     F(52),     F(50),     F(53),
    C(27),     S(163, 240), C('0'),  C('1'),    C('2'),    C('3'),    C('4'),    C('5'),
    C('6'),    C('7'),    C('8'),    C('9'),    F(25),     F(104),    F(54),     F(102),
    C(9),      C('='),    S('_', '~'), C('!'),  C('@'),    C('#'),    C('$'),    C('%'),
    C('^'),    C('&'),    C('('),    C(')'),    C('\''),   NONE,      F(127),    F(57),
    C('/'),    C('+'),    C('q'),    C('w'),    C('e'),    C('r'),    C('t'),    C('y'),
    C('u'),    C('i'),    C('o'),    C('p'),    C('"'),    S('|', '\\'), F(60),   F(138),
    C('*'),    C('-'),    C('a'),    C('s'),    C('d'),    C('f'),    C('g'),    C('h'),
    C('j'),    C('k'),    C('l'),    C(';'),    C(':'),    S('[', '{'), S(']', '}'), F(56),
    C('<'),    C('>'),    F(9),      C('z'),    C('x'),    C('c'),    C('v'),    C('b'),
    C('n'),    C('m'),    C(','),    C('.'),    C('?'),    C(13),     F(114),    F(55),
    F(80),     F(137),    F(130),    F(131),    NONE,      NONE,      NONE,      C(' '),
    C(' '),    C(' '),    NONE,      F(79),     F(71),     F(129),    F(112),    F(58),
};
#undef F
#undef C
#undef S
#undef NONE
// clang-format on

bool in_list(const uint8_t *list, int code) {
    for (; *list; list++)
        if (*list == code) return true;
    return false;
}

bool toolbox_is_open() {
    return status.bit(10, 3);
}

// ---- the key source: the key ring, or a test script in its place ----

bool g_scripted = false;
std::deque<InputItem> g_script;
bool g_dry = false;  // the script ran out: nothing more will come

// A key code (0: a PC key, its word in *pc_word); -1 with *direct set for a scripted item
// that is delivered as it stands, -1 alone when the script ran out.
int read_key(int flags, unsigned *pc_word, InputItem *direct, bool *is_direct) {
    *is_direct = false;
    *pc_word = 0;
    if (!g_scripted) {
        int key = WaitForInput(flags);
        *pc_word = last_pc_key;
        return key;
    }
    if (g_script.empty()) {
        g_dry = true;
        in_menu = 0;
        return -1;
    }
    InputItem item = g_script.front();
    g_script.pop_front();
    if (item.key < 0) {
        *direct = item;
        *is_direct = true;
        return -1;
    }
    *pc_word = item.pc_word;
    return item.key;
}

// ---- translation of one key ----

// The PC keyboard's word. The key word carries no Ctrl state, so Esc is always Cancel here.
void translate_pc_key(unsigned word) {
    switch (word) {
        case 13:
            fn_code = FN_OK;
            break;
        case 8:
            fn_code = FN_DELETE_CHAR;
            break;
        case 27:
            fn_code = FN_CANCEL;
            break;
        case 0x4300:  // F9
            fn_code = FN_TOOLBOX_ON_OFF;
            break;
        case 0x4800:
            fn_code = FN_UP;
            break;
        case 0x4B00:
            fn_code = FN_LEFT;
            break;
        case 0x4D00:
            fn_code = FN_RIGHT;
            break;
        case 0x5000:
            fn_code = FN_DOWN;
            break;
        default:
            cur_char = int(word & 0xFF);  // other scan codes give 0: nothing
            break;
    }
}

// A touched menu row; true when the item is final and the wait returns at once.
bool translate_menu_row(int key) {
    int row = key - 128 + menu_first;
    // A row past the table is not looked up: its character is refused by the engine.
    if (menutab && row >= 0 && row < menu_rows) {
        const DevMenuRow &r = menutab[row];
        if (r.key >= 1 && r.key <= 9) {
            cur_char = '0' + r.key;
            return true;
        }
        switch (r.label) {
            case P_OK:
                fn_code = FN_OK;
                return true;
            case P_CANCEL:
                fn_code = FN_CANCEL;
                return true;
            case P_INSERT_TOOL:
                fn_code = FN_INSERT_TOOL;
                return true;
            case P_TEST:
                fn_code = FN_SPEAK_DISPLAY;
                speak_display_only = 1;
                return true;
            default:
                break;
        }
    }
    cur_char = key - 128 + 1;
    return true;
}

void take_key_read(const KeyRead &r, uint8_t **fed) {
    switch (r.kind) {
        case KEYREAD_CHAR:
            cur_char = r.value & 0xFF;
            break;
        case KEYREAD_FUNCTION:
            fn_code = r.value;
            break;
        case KEYREAD_MESSAGE:
            *fed = r.msg;
            key_msg_sourced = 1;
            break;
        default:
            if (r.beep) io_beep();
            break;
    }
}

// A device key 0..127 with the toolbox closed, by entry mode.
void translate_device_key(int key, uint8_t **fed) {
    KeyRead r;
    unsigned mode = status.get(10, 1, 2);
    const uint8_t *rec = keytab[key];
    if (mode == MODE_SEMBLEX) {
        keytab_read_icon_layer(key, &r);
        if (r.kind == KEYREAD_ICON) {
            int st = smblx_key(r.value, key, fed, 0, 1);
            last_sel_status = last_sel_icon_status = st;
            last_sel_kind = 2;
            return;
        }
        take_key_read(r, fed);
    } else if (mode == MODE_COMPUTER) {
        if (rec[KEYREC_COMP] == 0) {
            io_beep();
            return;
        }
        keytab_read_comp_layer(key, &r);
        if (r.kind == KEYREAD_NONE && (rec[KEYREC_FLAGS] & KEYF_COMPFUN) &&
            rec[KEYREC_COMP] == LONG_FUNC) {
            // An empty stored message is still an assignment; a missing one is a fault.
            uint8_t k[2] = {8, uint8_t(key)};
            ASSERT_TEXT(db_find(SPELL_AREA, k, 2) & 2, "len > 0");
            return;
        }
        take_key_read(r, fed);
    } else {
        if (rec[KEYREC_SPELL] == 0) {
            io_beep();
            return;
        }
        keytab_read_spell_layer(key, &r);
        take_key_read(r, fed);
    }
}

void toolbox_key(int key) {
    uint8_t e[4];
    toolbox_key_entry(key, e);
    if (e[0]) {
        fn_code = e[0];
    } else if (e[1]) {
        cur_char = (shift_pending && e[2]) ? e[2] : e[1];
    }
}

}  // namespace

void toolbox_key_entry(int key, uint8_t out[4]) {
    if (key < 0 || key >= N_KEYS) {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    memcpy(out, kToolboxKeys[key], 4);
}

const uint8_t *split_next_input(const uint8_t *p) {
    fn_code = 0;
    cur_char = *p;
    if (*p == 0) return p;
    if (char_class[*p] != CC_LEAD) return p + 1;
    int n = *p & 3;
    cur_char = 0;
    fn_code = p[1];
    if (p[1] == 0) return p + 1;
    p += 2;
    // A parameter byte is never 0: a message that ends early keeps its terminating zero.
    if (n >= 1 && *p) fn_p1 = *p++;
    if (n >= 2 && *p) fn_p2 = *p++;
    return p;
}

void wait_key_input(int first) {
    if (msg_current() || fn_code || cur_char) return;
    for (;;) {
        if (store_menu_active()) status_line_refresh();
        unsigned pc = 0;
        bool direct = false;
        InputItem item{};
        int key = read_key(first ? 2 : 0, &pc, &item, &direct);
        key_msg_sourced = 0;
        fn_code = 0;
        cur_char = 0;
        if (direct) {
            cur_char = item.ch & 0xFF;
            fn_code = item.fn & 0xFF;
            return;
        }
        if (key < 0) {
            if (g_dry) return;
            continue;
        }
        uint8_t *fed = nullptr;
        bool row_key = false;
        if (key == 208) {
            fn_code = FN_TOOLBOX_ON_OFF;
        } else if (key == 209) {
            fn_code = FN_TOOLBOX_STATUS;
        } else if (key == 210) {
            fed = static_cast<uint8_t *>(buf_get(50, BUF64));
            if (fed && status.b[174]) memcpy(fed, status.b + 174, 5);
        } else if (key == 0 && pc) {
            translate_pc_key(pc);
        } else if (key >= 224 && key <= 229) {
            if (wp_shown_count) fed = wp_select_word(key - 224);
        } else if (key >= 128 && key <= 159 && in_menu) {
            if (translate_menu_row(key)) return;
            row_key = true;
        } else if (key < N_KEYS) {
            if (toolbox_is_open())
                toolbox_key(key);
            else
                translate_device_key(key, &fed);
        }
        // Other codes (menu rows without a menu, activity keys, the rest below 208) are no
        // input: they lie outside the toolbox key table, and the wait goes on.
        if (fed) msg_set_current(fed, fed);
        if (in_menu && !store_menu_active()) {
            if (row_key || fed || fn_code) return;
            if (cur_char && (cur_char < 32 || cur_char == 127)) {
                io_beep();
                cur_char = 0;
            }
        }
        if (fed || cur_char || fn_code) return;
    }
}

void get_next(int mode) {
    fn_prev = fn_code;
    cur_char = 0;
    fn_code = 0;
    bool waited = false;
    for (;;) {
        cur_char = 0;
        fn_code = 0;
        // The fed message first; at its end it is given back and the keys take over.
        while (!cur_char && !fn_code) {
            uint8_t *msg = msg_current();
            if (msg) {
                uint8_t *pos = msg_read_pos();
                if (pos && *pos) {
                    pos = const_cast<uint8_t *>(split_next_input(pos));
                    msg_set_read_pos(pos);
                    if (fn_code == FN_RUN_PROGRAM) {
                        char arg[261];
                        read_paren_arg(arg);
                    }
                    continue;
                }
                buf_free(&msg);
                msg_set_current(nullptr, nullptr);
            }
            if (!waited && in_get_entry && crntedit) {
                crntedit->ScrollToCaret(-1);
                crntedit->Draw();
            }
            waited = true;
            wait_key_input(1);
            if (!msg_current() && !cur_char && !fn_code && g_dry) return;
        }
        if (cur_char) cur_char = apply_modifiers(cur_char) & 0xFF;
        if (fn_code == 81 || fn_code == 83 || fn_code == 92 || fn_code == 95) {
            fn_code = FN_SPEAK_DISPLAY;
            speak_display_only = 0;
        } else if (fn_code == FN_SPEAK_DISPLAY && in_get_entry) {
            speak_display_only = 1;
        }
        switch (mode) {
            case GN_MENU:
                if (cur_char) return;
                if (fn_code && in_list(kRunList, fn_code)) {
                    do_function(0);
                    continue;
                }
                if (fn_code && in_list(kMenuList, fn_code)) return;
                break;
            case GN_ENTRY:
                if (cur_char) {
                    if (waited && crntedit) crntedit->SetMark();
                    return;
                }
                if (fn_code && (in_list(kEditList, fn_code) || in_list(kEntryList, fn_code)))
                    return;
                break;
            case GN_CALC:
                if (cur_char >= 1 && cur_char <= 18) {
                    cur_char += menu_first;
                    return;
                }
                if (cur_char) {
                    const char *p = strchr(kCalcKeys, cur_char);
                    if (p) {
                        cur_char = int(p - kCalcKeys) + 1;
                        return;
                    }
                }
                if (fn_code && in_list(kRunList, fn_code)) {
                    do_function(0);
                    continue;
                }
                if (fn_code && in_list(kCalcList, fn_code)) return;
                break;
            default:
                ASSERT_TEXT(false, "FALSE");
                continue;
        }
        io_beep();
    }
}

void setup_key() {
    if (globals.SystemLock.value) {
        system_locked_msg();
        return;
    }
    set_menu_msg_id(690);
    smblx_selecting = 1;
    unsigned pc = 0;
    bool direct = false;
    InputItem item{};
    int key = read_key(0x16, &pc, &item, &direct);
    smblx_selecting = 0;
    if (direct || key < 0) {
        // A scripted item that is no key, or a script that ran out: no key was chosen.
    } else if ((key == 0 && pc) || key >= 208) {
        io_beep();
    } else if (status.get(10, 1, 2) != MODE_SEMBLEX) {
        ovl_assign_dispatch(key);
    } else if (key >= 160) {
        int k = key - 160;
        if (k > 7) {
            io_beep();  // not one of the eight activity keys
        } else if (act_dynamic >= 0) {
            act_edit(0, act_dynamic, act_dynamic_frame, k);
        } else if (status.bit(31, 0)) {
            int a = act_list_pick(k);
            if (a < 0)
                io_beep();
            else
                act_modify_menu(a);
        } else {
            act_edit(0, status.u16(168), status.b[170], k);
        }
    } else if (key >= N_KEYS) {
        io_beep();  // a menu row code: no key to set up
    } else if (keytab[key][KEYREC_SEMBLEX]) {
        ovl_assign_dispatch(key);
    } else if (keytab[key][KEYREC_ICON] >= N_ICONS) {
        io_beep();  // a key without an icon: no sequence to store under it
    } else {
        uint8_t seq[8];
        int len = 0;
        if (smblx_status != SMBLX_NONE && smblx_status != SMBLX_DONE) {
            len = smblx_seq_len;
            if (len < 0) len = 0;
            if (len > DB_MAX_ICONS - 1) len = DB_MAX_ICONS - 1;
            memcpy(seq, smblx_seq, size_t(len));
        }
        seq[len++] = keytab[key][KEYREC_ICON];
        int found = db_find(COMM_AREA, seq, len);
        if (found & 1)
            ovl_assign_dispatch(key);
        else
            store_menu((found & 2) ? 1 : 0, seq, len);
    }
    smblx_clear(1, 1);
}

void getnext_script_for_test(const InputItem *items, int n) {
    g_scripted = true;
    g_dry = false;
    for (int i = 0; i < n; i++) g_script.push_back(items[i]);
}

int getnext_script_left_for_test() {
    return int(g_script.size());
}

void getnext_reset_for_test() {
    g_scripted = false;
    g_dry = false;
    g_script.clear();
    cur_char = fn_code = fn_prev = 0;
    fn_p1 = fn_p2 = 0;
    key_msg_sourced = 0;
    speak_display_only = 0;
}
