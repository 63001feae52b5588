// The tools list and its menu, building a tool's function item, naming a function item and
// writing a whole stored message as display text.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "access/learnir_fn.h"
#include "access/mouse.h"
#include "language/word_forms.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/getnext_split.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "speech/Speech.h"
#include "speech/songs.h"
#include "ui/Editor.h"
#include "ui/menu.h"
#include "ui/notebook_fn.h"
#include "vocabulary/activity.h"
#include "vocabulary/activity_fn.h"
#include "vocabulary/keytab.h"
#include "vocabulary/overlay_assign.h"
#include "vocabulary/smblx_modes.h"
#include "vocabulary/store.h"
#include "vocabulary/store_menu.h"

namespace {

// Candidate tools as function codes in ascending order. tools_sort copies them to tools_sorted,
// and because its sort is stable, tools with equal names keep this order. The count must stay
// equal to NUM_TOOLS, since both arrays and the paging depend on it.
const uint8_t kTools[NUM_TOOLS] = {
    3,   5,   6,   7,   9,   10,  11,  12,  14,  15,  16,  17,  18,  19,  20,  21,  23,  24,
    25,  28,  29,  33,  34,  35,  36,  37,  38,  39,  42,  43,  44,  47,  48,  49,  50,  51,
    52,  53,  54,  55,  56,  57,  58,  60,  63,  64,  65,  67,  68,  69,  71,  72,  73,  74,
    75,  78,  79,  80,  81,  82,  83,  84,  85,  90,  91,  92,  93,  94,  95,  96,  97,  98,
    100, 101, 102, 103, 104, 105, 106, 107, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121,
    124, 125, 126, 127, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 142, 143,
    144, 145, 146, 147, 148, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 161, 162,
    163, 168, 174, 175, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 188, 189,
};
// Tool rows on one page, matching the six tool_row entries of kToolsTable. With 143 tools the
// pages start at 0, 6 and so on up to 138.
constexpr int kPage = 6;
// The page of the last tools: the first page that Prev Items wraps to.
constexpr int kLastPage = (NUM_TOOLS - 1) / kPage * kPage;

int upper(int c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}
// The name as the sort reads it: '-', '|' and line breaks are blanks, case does not count.
int sort_char(int c) {
    if (c == '-' || c == '|' || c == '\n' || c == '\r') return ' ';
    return upper(c);
}
// The strict order std::stable_sort needs. First characters are compared before '-' and '|' are
// folded to blanks, so tools with the same first letter stay together for tools_letter.
bool name_before(uint8_t a, uint8_t b) {
    const unsigned char *x = reinterpret_cast<const unsigned char *>(fn_names[a]);
    const unsigned char *y = reinterpret_cast<const unsigned char *>(fn_names[b]);
    if (upper(x[0]) != upper(y[0])) return upper(x[0]) < upper(y[0]);
    for (;; x++, y++) {
        int d = sort_char(*x) - sort_char(*y);
        // No character folds to 0, so the terminators stop the loop at the end of the shorter
        // name, which sorts first. Two equal names give false, as a strict order must.
        if (d || !*x) return d < 0;
    }
}

// ---- TOOLS MENU ----
int g_page = 0;
// Stays 0 until a tool row is activated. No tool has code 0, so tools_menu can return it as
// "nothing chosen".
int g_chosen = 0;

// The three button rows plus the tools left from page on. Page 0 has 9 rows; page 138 has 143 + 3
// - 138 = 8, that is three buttons and five tools.
int page_rows(int page) {
    return std::min(9, NUM_TOOLS + 3 - page);
}
// The table never changes; a page is shown by moving g_page, which tool_row reads, and by hiding
// the trailing rows of a short page through menu_rows.
void show_page(int page) {
    g_page = page;
    menu_rows = page_rows(page);
    menu_first = 0;
    menu_redraw(1);
}
void tool_row(int event, int position) {
    // The low four bits of position are 0 or 3 and the high bits count 0 to 2, so their sum is the
    // row's place on the page. Position 19 gives 3 + 1 = 4; on page 12 that is tools_sorted[16].
    int i = g_page + (position & 15) + (position >> 4);
    if (i >= NUM_TOOLS) return;
    const char *name = fn_names[tools_sorted[i]];
    // A private copy, because drawing replaces '-' by line breaks and the shared name in fn_names
    // must not change. Longer names are cut to 63 characters.
    char text[64];
    snprintf(text, sizeof text, "%s", name);
    switch (event) {
        case ME_DRAW:
            for (char *p = text; *p; p++)
                if (*p == '-') *p = '\n';
            menu_draw_text_at(position, 7, text, 0, 0, 0, 0);
            break;
        case ME_SPEAK:
            menu_speak_text(text);
            break;
        case ME_ACTIVATE:
            // The code is kept here because tools_menu reads it after menu_run has returned.
            g_chosen = tools_sorted[i];
            in_menu = 0;
            break;
        default:
            break;
    }
}
void tools_more(int event, int) {
    if (event != ME_ACTIVATE) return;
    // From page 138 the next start would be 144, past the 143 tools, so paging wraps to 0.
    int next = g_page + kPage;
    show_page(next >= NUM_TOOLS ? 0 : next);
}
void tools_prev(int event, int) {
    if (event != ME_ACTIVATE) return;
    // The wrap from page 0 goes to kLastPage, 138, so the start stays a multiple of kPage and
    // never goes negative.
    show_page(g_page == 0 ? kLastPage : g_page - kPage);
}
// Installed as menu_key_hook by tools_menu. It shows the page holding the first tool with that
// initial, so index 20 shows the page starting at 18. A letter without a tool leaves the page
// alone.
void tools_letter(int letter) {
    letter = upper(letter);
    for (int i = 0; i < NUM_TOOLS; i++) {
        if (upper(static_cast<unsigned char>(fn_names[tools_sorted[i]][0])) == letter) {
            show_page(i / kPage * kPage);
            return;
        }
    }
}

// The buttons come first so that a smaller menu_rows cuts off tool rows and never a button. Keys 1
// to 6 belong to the tools, 7 to 9 to the buttons. The positions of the tool rows are decoded by
// tool_row and must fit its formula.
const DevMenuRow kToolsTable[9] = {
    {tools_more, 583, 6, 7, 0}, {tools_prev, 651, 22, 8, 0}, {menu_item_close, 560, 38, 9, 0},
    {tool_row, -1, 0, 1, 7},    {tool_row, -1, 16, 2, 7},    {tool_row, -1, 32, 3, 7},
    {tool_row, -1, 3, 4, 7},    {tool_row, -1, 19, 5, 7},    {tool_row, -1, 35, 6, 7},
};

// ---- argument texts ----
// Appends at most max - 1 bytes of text to out at *n (out holds max bytes).
void put(char *out, int max, int *n, const char *text, int limit = 1 << 30) {
    for (int i = 0; text[i] && i < limit && *n < max - 1; i++) out[(*n)++] = text[i];
    // Terminates even when nothing was appended, so *n must be below max on entry.
    out[*n] = 0;
}

// buf needs at least 9 bytes: the record's name is copied as 8 bytes and the 0 byte is added here.
// An index out of range returns a constant and leaves buf untouched.
const char *icon_name(int icon, char *buf) {
    if (icon < 0 || icon >= N_ICONS) return "UNKNOWN";
    memcpy(buf, &icontab[icon][ICONREC_NAME], 8);
    buf[8] = 0;
    return buf;
}

// index counts from 0. The prompts of code 156 lie in two runs: index 21 gives 1162, index 22
// gives 1173. Those of code 158 are two apart, so index 3 gives 1181.
const char *mouse_label(int code, int index) {
    if (code == 155 && index >= 0 && index < NUM_MOUSE_MOVES) return prompt_text(1117 + index);
    if (code == 156 && index >= 0 && index < NUM_MOUSE_SETS)
        return prompt_text(index < 22 ? 1141 + index : 1173 + index - 22);
    if (code == 158 && index >= 0 && index < MOUSE_BUTTON_CMDS)
        return prompt_text(1175 + 2 * index);
    return "UNKNOWN";
}

// The argument text of the current item into arg (max bytes); false for codes without one.
bool argument_text(int code, char *arg, int max) {
    int n = 0;
    char buf[64];
    arg[0] = 0;
    switch (code) {
        case 142:
        case 143:
            // The offsets subtracted in these cases must match the bases store_insert_tool adds:
            // 0x40 here, 1 for code 139.
            put(arg, max, &n, icon_name(fn_p1 - 0x40, buf), 8);
            if (code == 143) {
                put(arg, max, &n, ",");
                put(arg, max, &n, icon_name(fn_p2 - 0x40, buf), 8);
            }
            return true;
        case 93:
        case 161: {
            int id = nb_key_to_id(fn_p1, fn_p2);
            // Ids below 2 count as no notebook, the same limit store_insert_tool applies to the
            // selection.
            if (id > 1 && id <= 4095 && nb_get_name(id, buf, sizeof buf) > 0)
                put(arg, max, &n, buf);
            else
                put(arg, max, &n, "UNKNOWN");
            return true;
        }
        case 155:
        case 156:
        case 158:
            // Stored as index + 1 to keep the parameter byte nonzero. A parameter of 0 becomes -1,
            // which mouse_label names UNKNOWN.
            put(arg, max, &n, mouse_label(code, fn_p1 - 1));
            return true;
        case 29: {
            const char *title = song_title(fn_p1 - 0x40);
            put(arg, max, &n, title ? title : "UNKNOWN");
            return true;
        }
        case 16:
        case 78: {
            int a = activity_from_params(fn_p1, fn_p2);
            if (a >= 0 && act_get_name(a, buf, sizeof buf) > 0)
                put(arg, max, &n, buf);
            else
                put(arg, max, &n, "UNKNOWN");
            return true;
        }
        case 17: {
            // Either encoding of the count: 0x40 + n from the tools list, n from a token.
            int d = fn_p1 >= 0x41 && fn_p1 <= 0x46 ? fn_p1 - 0x40
                    : fn_p1 >= 1 && fn_p1 <= 6     ? fn_p1
                                                   : -1;
            // Both 0x43 and 3 give the digit 3, while 0 or 0x47 falls through to UNKNOWN.
            if (d > 0) {
                char digit[2] = {char('0' + d), 0};
                put(arg, max, &n, digit);
            } else {
                put(arg, max, &n, "UNKNOWN");
            }
            return true;
        }
        case 49: {
            const char *voice = voice_name(fn_p1 - VOICE_PARAM_BASE);
            put(arg, max, &n, voice ? voice : "UNKNOWN");
            return true;
        }
        case 139:
            put(arg, max, &n, icon_name(fn_p1 - 1, buf));
            return true;
        case 20: {
            int key = fn_p1 - 1;
            if (key >= 0 && key < 128) {
                // Column letter from the low four bits, row digit from the bits above. Parameter
                // 38 is key 37, or 0x25: column 5 and row 2, written "F3".
                char k[3] = {char('A' + (key & 15)), char('1' + (key >> 4)), 0};
                put(arg, max, &n, k);
            } else {
                put(arg, max, &n, "UNKNOWN");
            }
            return true;
        }
        case 65: {
            char name[32] = "";
            put(arg, max, &n,
                fn_p1 >= 1 && learnir_find_device_link(fn_p1 - 1, name) ? name : "DELETED DEVICE");
            put(arg, max, &n, ",");
            // The device name is already copied to arg, so the buffer is emptied and reused for
            // the function's name.
            name[0] = 0;
            put(arg, max, &n,
                fn_p1 >= 1 && fn_p2 >= 1 && learnir_find_function_link(fn_p1 - 1, fn_p2 - 1, name)
                    ? name
                    : "DELETED FUNC.");
            return true;
        }
        case 108:
        case 109:
        case 110:
            if (lang_form_names(code, fn_p1, fn_p2, buf, sizeof buf) > 0)
                put(arg, max, &n, buf);
            else
                put(arg, max, &n, "UNKNOWN");
            return true;
        default:
            // Code 188 ends here too: its number follows the item as ordinary message text, which
            // msg_to_text copies character by character.
            return false;
    }
}

}  // namespace

// Holds zeros until tools_sort has run, so call that before using the order.
uint8_t tools_sorted[NUM_TOOLS];

// Activity 100 gives 0x64 and 0x41. The highest, 3999, gives 0x5F and 0x7E, so both bytes stay
// within 0x40..0x7F.
void activity_to_params(int n, uint8_t *p1, uint8_t *p2) {
    *p1 = uint8_t((n & 63) + 0x40);
    *p2 = uint8_t((n >> 6) + 0x40);
}

int activity_from_params(uint8_t p1, uint8_t p2) {
    // p1 carries six bits and must lie in 0x40..0x7F; without that check different pairs could
    // yield the same number. p2 needs no upper check here, because a large one fails the
    // MAX_ACTIVITIES test below.
    if (p1 < 0x40 || p1 > 0x7F || p2 < 0x40) return -1;
    int n = (p2 - 0x40) * 64 + (p1 - 0x40);
    return n < MAX_ACTIVITIES ? n : -1;
}

const char *voice_name(int index) {
    // PAUL..VAL, then the names of the other synthesizers.
    static const int kVoicePrompts[22] = {517, 518, 519, 520, 521, 522, 523, 524, 525, 526, 543,
                                          544, 545, 546, 547, 548, 549, 550, 551, 552, 553, 554};
    // Used as the offset of the current synthesizer's first name in the table. With first = 10,
    // index 0 gives prompt 543; with first = 20, index 2 would pass the end and gives nullptr.
    int first = spch_voice_count();
    if (index < 0 || index >= VOICE_NAMES || first < 0 || first + index >= 22) return nullptr;
    return prompt_text(kVoicePrompts[first + index]);
}

void tools_sort() {
    // Starting from the fixed table makes the result independent of any earlier sort.
    memcpy(tools_sorted, kTools, sizeof tools_sorted);
    std::stable_sort(tools_sorted, tools_sorted + NUM_TOOLS, name_before);
}

int tools_menu() {
    g_page = 0;
    g_chosen = 0;
    // The previous hook is put back after the menu, so letter keys do not reach tools_letter
    // outside it.
    void (*old_hook)(int) = menu_key_hook;
    menu_key_hook = tools_letter;
    // Must come before menu_run, since the rows and the letter search index tools_sorted.
    tools_sort();
    menu_run(kToolsTable, page_rows(0), prompt_text(479), 1, 1, 0);
    menu_key_hook = old_hook;
    return g_chosen;
}

int store_insert_tool(uint8_t *item, int room) {
    int code = fn_code & 0xFF;
    if (code == 0) return 0;
    // Large enough for the longest item: a phone number of 41 characters in parentheses.
    uint8_t buf[64] = {};
    // The low two bits of an item's lead byte tell split_next_input how many parameter bytes
    // follow the code: 0xA4 none, 0xA5 one, 0xA6 two. len must agree with them.
    int len = 0;
    switch (code) {
        case 16:
        case 78: {
            int a = act_select(1089);
            if (a < 0) return 0;
            buf[0] = 0xA6, buf[1] = uint8_t(code);
            activity_to_params(a, &buf[2], &buf[3]);
            len = 4;
            break;
        }
        case 17:
        case 20:
        case 29:
        case 49:
        case 139:
        case 155:
        case 156:
        case 158: {
            // base is added to the picked value so that the parameter is never 0, which would end
            // the message. It changes per code and must match what argument_text subtracts.
            int v = -1, base = 1;
            switch (code) {
                case 17:
                    v = dice_menu(), base = 0x40;
                    break;
                case 20:
                    v = ovl_prompt_for_key(485);
                    break;
                case 29:
                    v = song_menu(), base = 0x40;
                    break;
                case 49:
                    v = spch_voice_menu(), base = VOICE_PARAM_BASE;
                    break;
                case 139:
                    v = ovl_pick_icon_key(481);
                    break;
                case 155:
                    v = mouse_pick_movement();
                    break;
                case 156:
                    v = mouse_pick_setting();
                    break;
                case 158:
                    v = mouse_pick_button();
                    break;
            }
            // A negative pick builds nothing, and a sum above 255 would be truncated by the cast
            // to one byte.
            if (v < 0 || v + base > 255) return 0;
            buf[0] = 0xA5, buf[1] = uint8_t(code), buf[2] = uint8_t(v + base);
            len = 3;
            break;
        }
        case 65: {
            if (fn_p1) return io_beep(), 0;
            // The picker runs twice: with 255 its result is the device, and with that device its
            // result is the function. Both are stored plus 1, so device 0 with function 2 becomes
            // the bytes 1 and 3.
            int d = learnir_pick_function(255);
            if (d < 0) return 0;
            int f = learnir_pick_function(d);
            if (f < 0) return 0;
            buf[0] = 0xA6, buf[1] = 65, buf[2] = uint8_t(d + 1), buf[3] = uint8_t(f + 1);
            len = 4;
            break;
        }
        case 93:
        case 161: {
            int id = nb_select(code == 93 ? 969 : 968);
            if (id < 2) return 0;
            buf[0] = 0xA6, buf[1] = uint8_t(code);
            nb_id_to_key(id, buf + 2);
            len = 4;
            break;
        }
        case 142:
        case 143: {
            // Code 142 takes one theme and 143 two, giving lead bytes 0xA5 and 0xA6 and lengths 3
            // and 4. The parameters are read from fn_p1 and fn_p2 after the picker returns.
            int count = code - 141;
            if (smblx_pick_theme(count, 0) <= 0) return 0;
            buf[0] = uint8_t(0xA4 + count), buf[1] = uint8_t(code), buf[2] = fn_p1;
            if (count == 2) buf[3] = fn_p2;
            len = 2 + count;
            break;
        }
        case 188: {
            char number[42] = "";
            if (!store_enter_text(41, number, nullptr, 129, prompt_text(1297), 0, 0, 1, 0) ||
                !number[0])
                return 0;
            number[41] = 0;
            // 0xBC is code 188. The lead byte announces no parameters; the number travels as
            // "(...)" text behind the item, at most 2 + 43 = 45 bytes in all.
            len = snprintf(reinterpret_cast<char *>(buf), sizeof buf, "\xA4\xBC(%s)", number);
            break;
        }
        default:
            buf[0] = 0xA4, buf[1] = uint8_t(code);
            len = 2;
            break;
    }
    if (len > room) return io_beep(), 0;
    memcpy(item, buf, size_t(len));
    // An item that fills room exactly gets no 0 byte, so the caller has to go by the returned
    // length.
    if (len < room) item[len] = 0;
    // Typed from buf, which was zeroed and is larger than any item, so the text is terminated even
    // when item is not.
    if (in_get_entry && crntedit) crntedit->TypeText(reinterpret_cast<const char *>(buf));
    return len;
}

int func_code_name(char *out, int max, int style) {
    if (!out || max <= 0) return 0;
    // Two frame characters and the 0 byte are the least that fits.
    if (max < 3) {
        out[0] = 0;
        return 0;
    }
    char open = style == 1 ? ' ' : style == 2 ? '<' : char(0xAB);
    char close = style == 1 ? ' ' : style == 2 ? '>' : char(0xBB);
    int code = fn_code & 0xFF;
    int n = 0;
    out[n++] = open;
    // Room for the closing character and the 0 byte stays.
    put(out, max - 1, &n, fn_names[code]);
    char arg[128];
    // Five bytes are the least for an argument: two parentheses, one character, the closing frame
    // and the 0 byte. With less room the name stands alone.
    if (max - n >= 5 && argument_text(code, arg, sizeof arg)) {
        out[n++] = '(';
        // Stops early enough to leave space for ')', the closing frame and the 0 byte.
        put(out, max - 2, &n, arg);
        out[n++] = ')';
    }
    out[n++] = close;
    out[n] = 0;
    char *paren = strchr(out, '(');
    for (char *p = out; *p; p++) {
        if (!paren || p < paren) {
            // Blanks in the name become '-', but those in the argument stay. Line breaks from the
            // first '(' on turn into blanks, so the argument reads as one line.
            if (*p == ' ') *p = '-';
        } else if (*p == '\r' || *p == '\n') {
            *p = ' ';
        }
    }
    return n;
}

void msg_to_text(const uint8_t *msg, int max, char *out, int style) {
    if (!out || max <= 0) return;
    out[0] = 0;
    if (!msg) return;
    // split_next_input overwrites these globals and func_code_name reads them, so a caller in the
    // middle of an item would lose its code and parameters without the restore at the end.
    int save_code = fn_code, save_char = cur_char;
    uint8_t save_p1 = fn_p1, save_p2 = fn_p2;
    int limit = max - 1;  // bytes of text; the 0 byte follows
    int n = 0;
    bool cut = false;
    const uint8_t *p = msg;
    while (*p && !cut) {
        p = split_next_input(p);
        char piece[104];
        int len;
        if (fn_code) {
            len = func_code_name(piece, 101, style);
        } else if (cur_char == 0xAA && style != 0) {
            len = snprintf(piece, sizeof piece, "%s", style == 2 ? "<NULL>" : " NULL ");
        } else if (cur_char) {
            piece[0] = char(cur_char), piece[1] = 0;
            len = 1;
        } else {
            break;  // a lead byte without a code ends the message
        }
        for (int i = 0; i < len; i++) {
            // An item's name may be split here; what already fits stays in out.
            if (n >= limit) {
                cut = true;
                break;
            }
            out[n++] = piece[i];
        }
        // Text that fills the buffer exactly counts as cut when input remains. With max 5, "ABCD"
        // is kept whole, while "ABCDE" becomes "ABC" plus the 0x85 mark.
        if (!cut && n >= limit && *p) cut = true;
    }
    if (cut && n > 0) out[n - 1] = char(0x85);
    out[n] = 0;
    const char *whole = nullptr;
    // Text that would show as nothing visible gets a label instead. Being longer than the text it
    // replaces, the label may itself be shortened to max.
    if (n == 0)
        whole = "<EMPTY>";
    else if (n == 1 && out[0] == '\r')
        whole = "<RETURN>";
    else if (n == 1 && out[0] == ' ')
        whole = "<SPACE>";
    if (whole) snprintf(out, size_t(max), "%s", whole);
    fn_code = save_code, cur_char = save_char;
    fn_p1 = save_p1, fn_p2 = save_p2;
}
