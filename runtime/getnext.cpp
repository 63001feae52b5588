// Next input for modal loops. This form takes its items from fresh key presses only: PC
// keys and touches on menu rows are translated, and each mode's function lists decide
// what the loop sees.

#include "runtime/getnext.h"

#include <cstring>
#include <deque>

#include "runtime/assert.h"
#include "runtime/function_dispatch.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "ui/Editor.h"
#include "ui/menu.h"
#include "vocabulary/store.h"

int cur_char = 0;
int fn_code = 0;
uint8_t fn_p1 = 0, fn_p2 = 0;
int fn_prev = 0;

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
const char kCalcKeys[] = "7418529630/*+-.m=\n\nxqy%elo!sctp";

bool in_list(const uint8_t *list, int code) {
    for (; *list; list++)
        if (*list == code) return true;
    return false;
}

bool g_scripted = false;
std::deque<InputItem> g_script;

// The PC key word of a key 0: the Ctrl key's state is not part of it, so Ctrl+Esc cannot be
// told from Esc here.
int wait_key(unsigned *pc_word, bool *direct, InputItem *item) {
    *direct = false;
    if (!g_scripted) {
        int key = WaitForInput(2);
        *pc_word = last_pc_key;
        return key;
    }
    if (g_script.empty()) {
        in_menu = 0;
        return -1;
    }
    *item = g_script.front();
    g_script.pop_front();
    if (item->key < 0) {
        *direct = true;
        return -1;
    }
    *pc_word = item->pc_word;
    return item->key;
}

// One key press translated into the current item. Returns false when nothing came of it
// and the wait goes on; true when an item is present (or a script ran dry).
bool wait_key_input() {
    unsigned pc = 0;
    bool direct = false;
    InputItem item{};
    int key = wait_key(&pc, &direct, &item);
    cur_char = 0;
    fn_code = 0;
    if (direct) {
        cur_char = item.ch & 0xFF;
        fn_code = item.fn & 0xFF;
        return true;
    }
    if (key < 0) return true;  // the script ran dry: the menu has been ended
    if (key == 0) {
        switch (pc) {
            case 13:
                fn_code = FN_OK;
                break;
            case 8:
                fn_code = FN_DELETE_CHAR;
                break;
            case 27:
                fn_code = FN_CANCEL;
                break;
            case 0x4300:
                fn_code = 149;
                break;  // F9: TOOLBOX ON/OFF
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
                cur_char = int(pc & 0xFF);
                break;  // other scan codes give 0
        }
    } else if (key >= 128 && key <= 159 && in_menu) {
        int row = key - 128 + menu_first;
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
                    return true;
                default:
                    break;
            }
        }
        cur_char = key - 128 + 1;
        return true;
    } else {
        // Device keys, activity keys and the rest need the key tables: nothing here.
        return false;
    }
    if (in_menu && !store_menu_active()) {
        if (fn_code) return true;
        if (cur_char && (cur_char < 32 || cur_char == 127)) {
            io_beep();
            cur_char = 0;
        }
    }
    return cur_char != 0 || fn_code != 0;
}

}  // namespace

void get_next(int mode) {
    fn_prev = fn_code;
    cur_char = 0;
    fn_code = 0;
    bool waited = false;
    for (;;) {
        cur_char = 0;
        fn_code = 0;
        if (!wait_key_input()) continue;
        waited = true;
        if (!cur_char && !fn_code && g_scripted && g_script.empty()) return;
        if (fn_code == 81 || fn_code == 83 || fn_code == 92 || fn_code == 95)
            fn_code = FN_SPEAK_DISPLAY;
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
                    break;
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

void getnext_script_for_test(const InputItem *items, int n) {
    g_scripted = true;
    for (int i = 0; i < n; i++) g_script.push_back(items[i]);
}

int getnext_script_left_for_test() {
    return int(g_script.size());
}

void getnext_reset_for_test() {
    g_scripted = false;
    g_script.clear();
    cur_char = fn_code = fn_prev = 0;
    fn_p1 = fn_p2 = 0;
}
