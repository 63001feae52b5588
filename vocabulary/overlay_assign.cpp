// Key assignment: the ASSIGN KEY MENU with its TOOL, ICON and dependent-icon menus, the
// user key, picking an icon by its key, and the key masks.

#include "vocabulary/overlay_assign.h"

#include <cstdio>
#include <cstring>

#include "host/Kbd_Olay.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/exec.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/toolbox.h"
#include "speech/audp.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/smblx.h"
#include "vocabulary/smblx_modes.h"
#include "vocabulary/store.h"
#include "vocabulary/store_text.h"

// ---- key masks ----

int key_mask_test(const uint8_t *mask, int key) {
    // Outside 0 to 127 the assertion reports the key and the test after it still answers 0, so no
    // byte past the mask is read.
    ASSERT_TEXT(key >= 0 && key <= 0x7f, "key >= 0 && key <= 0x7f");
    if (key < 0 || key > 0x7f) return 0;
    int cell = kbd_key_cell(key, 1);
    // The mask has 16 bytes, one per column, with a bit for each row. The cell holds the row in
    // its high four bits and the column in its low four, so cell 0x23 reads bit 2 of byte 3.
    return (mask[cell & 15] >> (cell >> 4)) & 1;
}

void key_mask_set(uint8_t *mask, int key, int on) {
    ASSERT_TEXT(key >= 0 && key <= 0x7f, "key >= 0 && key <= 0x7f");
    if (key < 0 || key > 0x7f) return;
    // Sets every grid cell that the key covers at the current size, while key_mask_test looks at
    // the first cell alone. A key at cell 0x12 that is two cells high and two wide changes bits 1
    // and 2 of bytes 2 and 3.
    int cell = kbd_key_cell(key, 1);
    int code = int(status.get(9, 0, 2));
    // Size code 0 has no key size to use here, so the measures of size 1 stand in for it.
    if (code < 1 || code > 7) code = 1;
    int h = kbd_size_table[code].cell_h, w = kbd_size_table[code].cell_w;
    // The limits of 8 rows and 16 columns cut off a large key at the edge of the grid and keep the
    // writes within the 16 bytes of the mask.
    for (int r = cell >> 4; r < (cell >> 4) + h && r < 8; r++)
        for (int c = cell & 15; c < (cell & 15) + w && c < 16; c++) {
            if (on)
                mask[c] = uint8_t(mask[c] | (1u << r));
            else
                mask[c] = uint8_t(mask[c] & ~(1u << r));
        }
}

namespace {

enum {
    P_MACRO_PROMPT = 182,
    P_ASSIGNMENT = 255,
    P_SELECT_KEY = 346,
    P_ICON_TYPE = 347,
    // row_icon_type adds the icon type to this number, so prompts 348, 349 and 350 must stay in
    // the order of the TYPE_ values.
    P_NORMAL = 348,
    P_USER_KEY_IS = 351,
    P_USER_KEY_ASK = 352,
    P_DEPENDENT_ASK = 353,
    P_ICON_NAME = 354,
    P_RENAME_PROMPT = 355,
    P_DEPEND_ON = 356,
    P_SEMBLEX = 357,
    P_SPELL = 358,
    P_COMPUTER = 359,
    P_NAME_USED = 360,
    P_SWAP = 361,
    P_HIDE_SHOW = 367,
    P_TOOL = 375,
    P_ICON = 378,
    P_MENU_TITLE = 379,
    P_SWAP_PROMPT = 380,
    P_SPELL_PROMPT = 387,
    P_COMPUTER_PROMPT = 388,
    P_MAKE_SAME = 390,
    P_SEMBLEX_PROMPT = 486,
    P_NO_MEMORY = 487,
    P_OFF = 497,
    P_ON = 498,
    P_MORE_ITEMS = 583,
    P_ASSIGN_AS = 585,
    P_ENTER_ASSIGNMENT = 590,
    P_RENAME = 592,
    P_HIDE = 599,
    P_SHOW = 600,
    P_EDIT_DEFINITION = 699,
    P_TARGET_ICON = 700,
    P_EDIT_MACRO = 701,
    P_DEPENDENT_TITLE = 702,
    P_MACRO = 703,
    P_CLEAR_KEY = 179,
    P_NEXT_KEY = 178,
};
constexpr int FN_ICON = 139;
constexpr int MAX_STAT_MSG = 256;  // status messages hold at most this many characters
// This value lies outside the key locations 0 to 127, so callers of ovl_prompt_for_key have to
// test for it separately before they index keytab.
constexpr int USER_KEY = 210;
constexpr int USER_ITEM = 174;  // settings bytes 174-178: the user key's function item
constexpr int USER_ITEM_LEN = 5;
// One less than the 256 bytes of a work buffer, so that a terminating zero fits after the longest
// text.
constexpr int ASSIGN_MAX = 255;
constexpr int MACRO_MAX = 252;
constexpr int SEMBLEX_TEXT = 63;
constexpr int LAYER_TEXT = 49;
// Settings offsets of the masks.
constexpr int MASK_SHOWN = 12;
// Each mask takes 16 settings bytes and they lie back to back: 47 to 62, 63 to 78, and so on up to
// 126.
constexpr int MASK_SEMBLEX_A = 47, MASK_SEMBLEX_B = 63, MASK_SPELL_A = 79, MASK_SPELL_B = 95,
              MASK_COMPUTER = 111;
// The key prefix of each layer's long message in area 2, and its auditory prompt's.
constexpr uint8_t LONG_PREFIX[3] = {0, 4, 8};
// Begins a three-byte key, followed by the layer's prefix and the key number. The prompt of the
// spell layer on key 17 is thus stored under 32, 4, 17.
constexpr uint8_t AUDP_LEAD = ' ';

// The first three values also index LONG_PREFIX and the old records in store_key, so the macro has
// to stay behind them.
enum { L_SEMBLEX, L_SPELL, L_COMPUTER, L_MACRO, L_COUNT };
enum { TYPE_NORMAL, TYPE_SINGLE, TYPE_DEPENDENT };

// The working copy of the key being edited. load_key fills it, the menu rows change it, and the
// tables see those changes when store_key writes it back. The buffers exist only while
// ovl_assign_dispatch runs its menu.
struct AssignState {
    int key = -1;
    int shown = 1;
    int is_icon = 1;
    int type = TYPE_NORMAL;
    int target = NO_BASE_ICON;
    uint8_t *buf[L_COUNT] = {};  // 256-byte work buffers, zero-terminated texts
    int len[L_COUNT] = {};
    // Kept for a tool key as well, so switching the row back to an icon shows the name again.
    char name[ICON_NAME_SIZE] = "";
    // While on, a text entered for one of the three layers is copied to the other two. It is
    // cleared when the menu is opened and stays as it is when the user goes on to the next key.
    int same = 0;
};
AssignState g_as;

// Cuts the text to the layer's limit and clears the whole buffer before copying. The source must
// therefore not lie in the same layer's buffer, or it would be wiped first. A null source is fine
// with a length of 0.
void set_layer(int layer, const uint8_t *bytes, int n) {
    int cap = layer == L_MACRO ? MACRO_MAX : ASSIGN_MAX;
    if (n > cap) n = cap;
    if (n < 0) n = 0;
    memset(g_as.buf[layer], 0, ASSIGN_MAX + 1);
    if (n) memcpy(g_as.buf[layer], bytes, size_t(n));
    g_as.len[layer] = n;
}

// Turns a bare function code into message text, so code 0x30 becomes the bytes A4 30.
// is_inline_item recognises the same form when the key is stored.
void set_item(int layer, uint8_t code) {
    const uint8_t item[2] = {0xA4, code};
    set_layer(layer, item, 2);
}

// Reads a record into a layer; an absent record leaves the layer empty.
void read_layer(int layer, int area, const uint8_t *key, int klen) {
    uint8_t *rec = nullptr;
    // A negative length counts as an empty text. The record's buffer belongs to this function and
    // is released once set_layer has copied it.
    int n = db_read_raw(area, key, klen, &rec, nullptr, nullptr, nullptr);
    set_layer(layer, rec, n > 0 ? n : 0);
    if (rec) buf_free(&rec);
}

// The low four bits give the column letter and the rest the row digit: key 0x21 becomes B3.
void position_name(int key, char *c1, char *c2) {
    *c1 = char('A' + (key & 15));
    *c2 = char('1' + (key >> 4));
}

const char *icon_name(int icon) {
    if (icon < 0 || icon >= N_ICONS) return "";
    return reinterpret_cast<const char *>(&icontab[icon][ICONREC_NAME]);
}

// The prompt with the edited key's position name.
void key_title(char *out, int prompt) {
    char a, b;
    position_name(g_as.key, &a, &b);
    // The prompt text is itself the format and has to take two characters, the column letter and
    // then the row digit.
    snprintf(out, MAX_MENU_MSG + 1, prompt_text(prompt), a, b);
}

// The reverse of store_key. A Semblex byte of 0 means an icon key, LONG_FUNC means the text is in
// a record of its own, and another value is a function code held in the byte.
void load_key(int key) {
    g_as.key = key;
    g_as.shown = key_mask_test(&status.b[MASK_SHOWN], key);
    // Empties every layer first, because the branches below fill only those that this key uses,
    // and the last key's texts would otherwise remain.
    for (int l = 0; l < L_COUNT; l++) set_layer(l, nullptr, 0);
    const uint8_t *rec = keytab[key];
    int icon = rec[KEYREC_ICON];
    g_as.type = TYPE_NORMAL;
    g_as.target = NO_BASE_ICON;
    uint8_t lkey[2] = {0, uint8_t(key)};
    if (rec[KEYREC_SEMBLEX] == 0) {
        g_as.is_icon = 1;
        // A key without a valid icon number gets no flags and so counts as a normal icon.
        uint8_t flags = icon < N_ICONS ? icontab[icon][ICONREC_FLAGS] : 0;
        if (flags & ICONF_DEP_ICON) {
            g_as.type = TYPE_DEPENDENT;
            g_as.target = icontab[icon][ICONREC_BASE];
            // A dependent icon's macro is filed under 128, its own number and its target's number,
            // so it can only be found while the target in icontab is right.
            const uint8_t mkey[3] = {128, uint8_t(icon), uint8_t(g_as.target)};
            read_layer(L_MACRO, COMM_AREA, mkey, 3);
        } else {
            g_as.type = (flags & ICONF_ONE_SHOT) ? TYPE_SINGLE : TYPE_NORMAL;
        }
    } else {
        g_as.is_icon = 0;
        if (rec[KEYREC_SEMBLEX] == LONG_FUNC)
            read_layer(L_SEMBLEX, SPELL_AREA, lkey, 2);
        else
            set_item(L_SEMBLEX, rec[KEYREC_SEMBLEX]);
    }
    snprintf(g_as.name, sizeof g_as.name, "%s", icon_name(icon));
    struct {
        int layer, byte;
        uint8_t fun, prefix;
    } layers[2] = {{L_SPELL, KEYREC_SPELL, KEYF_SPELLFUN, 4},
                   {L_COMPUTER, KEYREC_COMP, KEYF_COMPFUN, 8}};
    for (auto &l : layers) {
        // Without its function flag the byte is a plain character: 'a' loads as a one-character
        // text and 0 as an empty one. With the flag it is a function code, or LONG_FUNC for a text
        // kept in a record.
        uint8_t b = rec[l.byte];
        if (!(rec[KEYREC_FLAGS] & l.fun)) {
            set_layer(l.layer, &b, b ? 1 : 0);
        } else if (b == LONG_FUNC) {
            lkey[0] = l.prefix;
            read_layer(l.layer, SPELL_AREA, lkey, 2);
        } else {
            set_item(l.layer, b);
        }
    }
}

// A layer's long record held back while the new one is stored: should the new text not
// fit, the old one goes back and the layer keeps its byte.
struct OldLong {
    uint8_t *data = nullptr;
    // Stays -1 for a layer that had no long record, which tells keep_old that there is nothing to
    // put back.
    int len = -1;
    int flag = 0;
};

// Stores a layer's text as a long record; false when the area had no room.
bool store_long(uint8_t prefix, int key, const uint8_t *text, int len) {
    const uint8_t k[2] = {prefix, uint8_t(key)};
    // The record under this key is dropped before the new one is stored, so a caller that may need
    // the old text must have read it beforehand.
    db_delete(SPELL_AREA, k, 2);
    return db_store(SPELL_AREA, k, 2, text, len, nullptr, nullptr, 0) == DB_OK;
}

// True for a text that a layer byte can hold: exactly one function item of a code that the
// key table takes inline.
bool is_inline_item(const uint8_t *text, int len) {
    // An item with arguments is longer than two bytes and therefore goes to a long record, as does
    // a code of FN_CODE_LIMIT or more.
    return len == 2 && text[0] == 0xA4 && text[1] > 0 && text[1] < FN_CODE_LIMIT;
}

// Writes the working copy back to the masks, tables and records. A text that finds no room does
// not stop the rest: that layer keeps its former assignment, the others are still stored, and one
// message at the end tells the user.
void store_key() {
    int key = g_as.key;
    uint8_t *rec = keytab[key];
    key_mask_set(&status.b[MASK_SHOWN], key, g_as.shown);
    bool full = false;

    // The old long messages go first; each is kept until its layer is stored again.
    const int bytes[3] = {KEYREC_SEMBLEX, KEYREC_SPELL, KEYREC_COMP};
    const uint8_t funs[3] = {0, KEYF_SPELLFUN, KEYF_COMPFUN};
    OldLong old[3];
    for (int l = 0; l < 3; l++) {
        // The spell and computer bytes need their function flag as well, since without it a byte
        // equal to LONG_FUNC is just a character. The Semblex byte never holds a plain character,
        // so it needs no flag.
        bool is_long = rec[bytes[l]] == LONG_FUNC && (l == 0 || (rec[KEYREC_FLAGS] & funs[l]));
        if (!is_long) continue;
        const uint8_t k[2] = {LONG_PREFIX[l], uint8_t(key)};
        old[l].len = db_read_raw(SPELL_AREA, k, 2, &old[l].data, nullptr, nullptr, &old[l].flag);
        // All three records are removed before a new text is stored, so the room they took is
        // available to whichever layer needs it.
        db_delete(SPELL_AREA, k, 2);
    }
    auto keep_old = [&](int l) {
        // The layer keeps its byte; its record, when it had one, goes back.
        if (old[l].data && old[l].len >= 0) {
            const uint8_t k[2] = {LONG_PREFIX[l], uint8_t(key)};
            db_store(SPELL_AREA, k, 2, old[l].data, old[l].len, nullptr, nullptr, old[l].flag);
        }
        full = true;
    };

    // A dependent icon loses its definition.
    int icon = rec[KEYREC_ICON];
    // This uses the state in the tables, not the edited one, because the old definition is filed
    // under the old target, which the user may have changed since.
    if (rec[KEYREC_SEMBLEX] == 0 && icon < N_ICONS &&
        (icontab[icon][ICONREC_FLAGS] & ICONF_DEP_ICON)) {
        int target = icontab[icon][ICONREC_BASE];
        ASSERT_TEXT(target < N_KEYS, "target_icon < N_KEYS");
        const uint8_t mkey[3] = {128, uint8_t(icon), uint8_t(target)};
        db_delete(COMM_AREA, mkey, 3);
        // The flag and the base go together with the record; if they stayed, load_key would show a
        // dependent icon whose macro is gone.
        icontab[icon][ICONREC_FLAGS] &= uint8_t(~ICONF_DEP_ICON);
        icontab[icon][ICONREC_BASE] = NO_BASE_ICON;
        if (target < N_ICONS) icontab[target][ICONREC_FLAGS] &= uint8_t(~ICONF_DEP_TARGET);
    }

    // The Semblex layer.
    if (g_as.is_icon) {
        // Without a valid target the key is still stored as an icon key, but no definition is
        // written and the dependent flag stays off.
        if (g_as.type == TYPE_DEPENDENT && g_as.target < N_ICONS) {
            const uint8_t mkey[3] = {128, uint8_t(icon), uint8_t(g_as.target)};
            db_delete(COMM_AREA, mkey, 3);
            if (db_store(COMM_AREA, mkey, 3, g_as.buf[L_MACRO], g_as.len[L_MACRO], nullptr, nullptr,
                         0) == DB_OK) {
                // The link is entered only after the macro has been stored. When there was no room
                // the icon ends up as an ordinary one.
                icontab[icon][ICONREC_FLAGS] |= ICONF_DEP_ICON;
                icontab[icon][ICONREC_BASE] = uint8_t(g_as.target);
                icontab[g_as.target][ICONREC_FLAGS] |= ICONF_DEP_TARGET;
            } else {
                full = true;
            }
        }
        rec[KEYREC_SEMBLEX] = 0;
        if (g_as.type == TYPE_SINGLE)
            icontab[icon][ICONREC_FLAGS] |= ICONF_ONE_SHOT;
        else
            icontab[icon][ICONREC_FLAGS] &= uint8_t(~ICONF_ONE_SHOT);
        // The icon points back at its key; swap_keys has to keep this entry in step with keytab.
        icontab[icon][ICONREC_KEY] = uint8_t(key);
    } else if (g_as.len[L_SEMBLEX] > 0) {
        const uint8_t *t = g_as.buf[L_SEMBLEX];
        int n = g_as.len[L_SEMBLEX];
        // Read before the byte is overwritten. The two masks are switched on only when an icon key
        // becomes a tool key, so editing an existing tool leaves the user's mask settings alone.
        bool was_icon = rec[KEYREC_SEMBLEX] == 0;
        if (is_inline_item(t, n)) {
            rec[KEYREC_SEMBLEX] = t[1];
        } else if (store_long(LONG_PREFIX[0], key, t, n)) {
            rec[KEYREC_SEMBLEX] = LONG_FUNC;
        } else {
            keep_old(0);
            // The key is still an icon key after the failure, so its masks must not be switched
            // on.
            was_icon = false;
        }
        if (was_icon) {
            key_mask_set(&status.b[MASK_SEMBLEX_A], key, 1);
            key_mask_set(&status.b[MASK_SEMBLEX_B], key, 1);
        }
    } else {
        // Zero is the mark of an icon key, so a tool whose text was left empty turns the key into
        // an icon key.
        rec[KEYREC_SEMBLEX] = 0;
    }

    // The field is cleared first so that a shorter name leaves no tail of the old one, and the
    // last byte is kept as the terminator.
    memset(&icontab[icon][ICONREC_NAME], 0, ICON_NAME_SIZE);
    memcpy(&icontab[icon][ICONREC_NAME], g_as.name, strnlen(g_as.name, ICON_NAME_SIZE - 1));

    // The spell and computer layers.
    struct {
        int layer, byte;
        uint8_t fun;
        int mask_a, mask_b;
    } layers[2] = {{L_SPELL, KEYREC_SPELL, KEYF_SPELLFUN, MASK_SPELL_A, MASK_SPELL_B},
                   {L_COMPUTER, KEYREC_COMP, KEYF_COMPFUN, MASK_COMPUTER, -1}};
    for (auto &l : layers) {
        const uint8_t *t = g_as.buf[l.layer];
        int n = g_as.len[l.layer];
        // This must come before the byte is changed. Only a layer that was empty and now gets a
        // text has its mask switched on; the computer layer has just one mask, hence the -1.
        if (n > 0 && rec[l.byte] == 0) {
            key_mask_set(&status.b[l.mask_a], key, 1);
            if (l.mask_b >= 0) key_mask_set(&status.b[l.mask_b], key, 1);
        }
        // A single character is kept in the byte itself with the flag cleared, so "a" is stored as
        // 'a' and needs no record. An empty text stores 0.
        if (n < 2) {
            rec[l.byte] = n ? t[0] : 0;
            rec[KEYREC_FLAGS] &= uint8_t(~l.fun);
        } else if (is_inline_item(t, n)) {
            rec[l.byte] = t[1];
            rec[KEYREC_FLAGS] |= l.fun;
        } else if (store_long(LONG_PREFIX[l.layer], key, t, n)) {
            rec[l.byte] = LONG_FUNC;
            rec[KEYREC_FLAGS] |= l.fun;
        } else {
            // The byte and the flag have not been touched at this point, so putting back the
            // record is enough to restore the layer's assignment.
            keep_old(l.layer);
        }
    }
    for (OldLong &o : old)
        if (o.data) buf_free(&o.data);
    db_tables_dirty = 1;
    if (full) {
        io_beep();
        msgbox_id(MSGBOX_OK, P_NO_MEMORY);
    }
}

// ---- drawing ----

int row_at(int position) {
    // Only the visible page is searched, because the pages of one menu reuse positions: 0x00 is
    // both the Semblex row and the hide or show row.
    int n = menu_page_len(menu_first);
    for (int i = menu_first; i < menu_first + n && i < menu_rows; i++)
        if (menutab[i].position == position) return i;
    return -1;
}

// Shared by the rows that show a value. Rows that change their value on a key press turn the event
// into ME_DRAW and end here; other events do nothing.
void value_event(int event, int position, const char *text) {
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else if (event == ME_DRAW)
        menu_draw_value(position, text);
}

// A layer as display text of at most max characters, CR LF shown as LF.
void layer_text(int layer, char *out, int max) {
    // The output needs room for max characters and a zero, hence max + 1.
    msg_to_text(g_as.buf[layer], max + 1, out, 0);
    char *w = out;
    for (const char *r = out; *r; r++) {
        // Only a CR directly before an LF is dropped. The text shrinks in place, which works
        // because the writing position never passes the reading one.
        if (r[0] == '\r' && r[1] == '\n') continue;
        *w++ = *r;
    }
    *w = 0;
}

// The framed field at the top of the menu: its label and its text.
void info_field(int event, int label_id, const char *text) {
    const char *label = prompt_text(label_id);
    if (event == ME_SPEAK) {
        menu_speak_text(label);
        menu_speak_text(text);
        return;
    }
    if (event != ME_DRAW) return;
    constexpr int left = 54, right = 682, top = 48, height = 34, font = 3;
    // The width includes 16 pixels of margin. A label 100 pixels wide makes this 116, so the
    // label's box runs from 62 to 170 and the text begins at 178.
    int w = text_width(label, font) + 16;
    disp_fill_rect(left, top, right - 1, top + height - 1, 255);
    draw_bevel_box2(left, top, right, top + height);
    disp_text(255, 0, font, label, Rect{left + 8, top + 4, left + w, top + height - 4},
              DT_SINGLELINE | DT_VCENTER | DT_OWN_ELLIPSIS, font);
    disp_text(255, 0, font, text, Rect{left + w + 8, top + 4, right - 8, top + height - 4},
              DT_SINGLELINE | DT_VCENTER | DT_OWN_ELLIPSIS, font);
}

// Spells a layer in the device text entry (tools allowed); 1 on OK.
int spell_layer(int layer, const char *title) {
    int max = layer == L_MACRO ? MACRO_MAX : ASSIGN_MAX;
    int len = 0;
    char *buf = reinterpret_cast<char *>(g_as.buf[layer]);
    // The editor works directly in the layer's buffer. On Cancel the recorded length is left as it
    // was and the caller gets 0.
    if (!store_enter_text(max, buf, &len, FN_OK, title, 0, 1, 0, 0)) return 0;
    if (len < 0) len = 0;
    if (len > max) len = max;
    g_as.len[layer] = len;
    // Clears everything behind the new text, so a shorter entry leaves no old bytes. At the full
    // length of 255 this still writes the final zero.
    memset(g_as.buf[layer] + len, 0, size_t(ASSIGN_MAX + 1 - len));
    return 1;
}

void copy_layer(int from, int to) {
    set_layer(to, g_as.buf[from], g_as.len[from]);
}

// ---- the TOOL and ICON submenus ----

extern const DevMenuRow kToolRows[4];
// Declared ahead because use_submenu needs the tables, while the tables need the row handlers
// defined further down.
extern const DevMenuRow kIconRows[6];
extern const DevMenuRow kDependentRows[4];

// Exchanges the rows of the menu that is already running instead of starting another one, so a
// single OK still leaves it. The row counts have to match the arrays.
void use_submenu() {
    menutab = g_as.is_icon ? kIconRows : kToolRows;
    menu_rows = g_as.is_icon ? 6 : 4;
    menu_first = 0;
    menu_redraw(1);
}

void row_assignment_field(int event, int) {
    char text[SEMBLEX_TEXT + 1];
    layer_text(L_SEMBLEX, text, SEMBLEX_TEXT);
    info_field(event, P_ASSIGNMENT, text);
}

void row_name_field(int event, int) {
    info_field(event, P_ICON_NAME, g_as.name);
}

void row_assign_as(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        // ME_DEFAULT always selects the tool; the other two events switch between the two kinds.
        g_as.is_icon = event == ME_DEFAULT ? 0 : !g_as.is_icon;
        use_submenu();
        return;
    }
    value_event(event, position, prompt_text(g_as.is_icon ? P_ICON : P_TOOL));
}

void row_enter_assignment(int event, int) {
    if (event != ME_ACTIVATE) return;
    ASSERT_TEXT(!g_as.is_icon, "!is_icon");
    char title[MAX_MENU_MSG + 1];
    key_title(title, P_SEMBLEX_PROMPT);
    spell_layer(L_SEMBLEX, title);
}

// True when an icon other than the edited key's already has the name.
bool name_used(const char *name) {
    // The edited key's own icon is skipped, so confirming an unchanged name is not reported as a
    // duplicate.
    int own = keytab[g_as.key][KEYREC_ICON];
    for (int i = 0; i < N_ICONS; i++)
        if (i != own && strncmp(icon_name(i), name, ICON_NAME_SIZE - 1) == 0) return true;
    return false;
}

void row_rename(int event, int) {
    if (event != ME_ACTIVATE) return;
    char title[MAX_MENU_MSG + 1];
    int n = snprintf(title, sizeof title, prompt_text(P_RENAME_PROMPT), g_as.name);
    ASSERT_TEXT(n <= MAX_MENU_MSG, "strlen(buf) <= MAX_MENU_MSG");
    char name[DB_MAX_ICON_NAME + 1];
    // Editing a copy means that Cancel or a name already in use leaves the current name alone.
    snprintf(name, sizeof name, "%s", g_as.name);
    if (!store_enter_text(DB_MAX_ICON_NAME, name, nullptr, FN_OK, title, 0, 0, 1, 0)) return;
    name[DB_MAX_ICON_NAME] = 0;
    // The comparison in name_used is case-sensitive, so the entry is put in capitals first: "dog"
    // is then found to clash with an existing DOG.
    crt_strupr(name);
    if (name_used(name)) {
        io_beep();
        char text[MAX_MSGBOX_LEN + 1];
        snprintf(text, sizeof text, prompt_text(P_NAME_USED), name);
        msgbox(MSGBOX_OK, text);
        return;
    }
    snprintf(g_as.name, sizeof g_as.name, "%s", name);
}

// Picks the icon to depend on; false on Cancel.
bool pick_target() {
    int icon = ovl_pick_icon_key(P_DEPEND_ON);
    if (icon < 0) return false;
    g_as.target = icon;
    return true;
}

// Makes the icon dependent: the question, the target icon and the macro. false when any of
// them was declined.
bool make_dependent() {
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, prompt_text(P_DEPENDENT_ASK), g_as.name);
    // 6 is the answer Yes.
    if (msgbox(MSGBOX_YESNO, text) != 6) return false;
    if (!pick_target()) return false;
    // Cancelling here leaves the chosen target in place, which does no harm because store_key
    // looks at it only for a dependent icon.
    return spell_layer(L_MACRO, prompt_text(P_MACRO_PROMPT)) != 0;
}

void row_icon_type(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        if (event == ME_DEFAULT)
            g_as.type = TYPE_NORMAL;
        else
            g_as.type = (g_as.type + (event == ME_ACTIVATE ? 1 : 2)) % 3;
        // Reaching the dependent type, from either direction, asks for its target and macro at
        // once. If one of them is declined the type returns to normal.
        if (g_as.type == TYPE_DEPENDENT && !make_dependent()) g_as.type = TYPE_NORMAL;
        menu_redraw(1);
        return;
    }
    value_event(event, position, prompt_text(P_NORMAL + g_as.type));
}

void row_edit_definition(int event, int position) {
    if (event == ME_DRAW && g_as.type != TYPE_DEPENDENT) {
        // Drawn without its button: only a dependent icon has a definition.
        int row = row_at(position);
        if (row >= 0) {
            const DevMenuRow &r = menutab[row];
            int style = r.style & 15;
            // Grid columns are 91 pixels apart and rows 72, so position 0x23 is drawn at x 327 and
            // y 192.
            int x = 54 + 91 * (r.position & 15), y = 48 + 72 * (r.position >> 4);
            disp_fill_rect(x, y, x + cell_width_tab[style] - 1, y + cell_height_tab[style] - 1,
                           247);
            // The fill has erased the label along with the button, so the label is drawn again.
            menu_draw_key_label(row, nullptr);
        }
        return;
    }
    if (event != ME_ACTIVATE) return;
    if (g_as.type != TYPE_DEPENDENT) {
        io_beep();
        return;
    }
    menu_run(kDependentRows, 4, prompt_text(P_DEPENDENT_TITLE), 1, 1, 0);
}

void row_macro_field(int event, int) {
    char text[SEMBLEX_TEXT + 1];
    layer_text(L_MACRO, text, SEMBLEX_TEXT);
    info_field(event, P_MACRO, text);
}

void row_target(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK) {
        // A cancelled choice keeps the former target; the value is drawn again in both cases.
        pick_target();
        event = ME_DRAW;
    }
    value_event(event, position, icon_name(g_as.target));
}

void row_edit_macro(int event, int) {
    if (event == ME_ACTIVATE) spell_layer(L_MACRO, prompt_text(P_MACRO_PROMPT));
}

void row_sub_ok(int event, int) {
    // Only closes the submenu. The edits are already in the working copy and reach the tables when
    // the key itself is stored.
    if (event == ME_ACTIVATE) in_menu = 0;
}

const DevMenuRow kToolRows[4] = {
    {row_assignment_field, -1, 0x00, 0, 15},
    {row_assign_as, P_ASSIGN_AS, 0x10, 2, 7 | MS_VALUE},
    {row_enter_assignment, P_ENTER_ASSIGNMENT, 0x20, 3, 7},
    {row_sub_ok, P_OK, 0x16, 8, MS_PAGE_END},
};
// The row that switches between icon and tool has the same place here as in kToolRows, so it stays
// put when the tables are exchanged.
const DevMenuRow kIconRows[6] = {
    {row_name_field, -1, 0x00, 0, 15},
    {row_assign_as, P_ASSIGN_AS, 0x10, 2, 7 | MS_VALUE},
    {row_rename, P_RENAME, 0x20, 3, 7},
    {row_icon_type, P_ICON_TYPE, 0x13, 5, 7 | MS_VALUE},
    {row_edit_definition, P_EDIT_DEFINITION, 0x23, 6, 7},
    {row_sub_ok, P_OK, 0x16, 8, MS_PAGE_END},
};
const DevMenuRow kDependentRows[4] = {
    {row_macro_field, -1, 0x00, 0, 15},
    {row_target, P_TARGET_ICON, 0x10, 2, 7 | MS_VALUE},
    {row_edit_macro, P_EDIT_MACRO, 0x20, 3, 7},
    {row_sub_ok, P_OK, 0x16, 8, MS_PAGE_END},
};

// ---- the ASSIGN KEY MENU ----

void set_menu_title() {
    char title[MAX_MENU_MSG + 1];
    key_title(title, P_MENU_TITLE);
    menu_set_title(title);
}

void row_semblex(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK) {
        char title[MAX_MENU_MSG + 1];
        key_title(title, P_SEMBLEX_PROMPT);
        if (g_as.is_icon)
            menu_run(kIconRows, 6, title, 1, 1, 0);
        else
            menu_run(kToolRows, 4, title, 1, 1, 0);
        // The copies are made after the submenu has closed, when the final kind and text are
        // known. An icon key has no text to pass on.
        if (g_as.same && !g_as.is_icon) {
            copy_layer(L_SEMBLEX, L_SPELL);
            copy_layer(L_SEMBLEX, L_COMPUTER);
        }
        menu_redraw(1);
        return;
    }
    if (g_as.is_icon) {
        value_event(event, position, g_as.name);
    } else {
        char text[SEMBLEX_TEXT + 1];
        layer_text(L_SEMBLEX, text, SEMBLEX_TEXT);
        value_event(event, position, text);
    }
}

void layer_row(int event, int position, int layer, int prompt) {
    if (event == ME_ACTIVATE || event == ME_BACK) {
        char title[MAX_MENU_MSG + 1];
        key_title(title, prompt);
        if (spell_layer(layer, title) && g_as.same) {
            // The copied Semblex text is stored only for a tool key, so an icon key is changed
            // into one.
            g_as.is_icon = 0;
            for (int l : {L_SEMBLEX, L_SPELL, L_COMPUTER})
                if (l != layer) copy_layer(layer, l);
        }
        menu_redraw(1);
        return;
    }
    char text[LAYER_TEXT + 1];
    layer_text(layer, text, LAYER_TEXT);
    value_event(event, position, text);
}

void row_spell(int event, int position) {
    layer_row(event, position, L_SPELL, P_SPELL_PROMPT);
}

void row_computer(int event, int position) {
    layer_row(event, position, L_COMPUTER, P_COMPUTER_PROMPT);
}

// Moves a key's area-2 record to the other key's place and back.
void swap_records(const uint8_t *ka, const uint8_t *kb, int klen) {
    uint8_t *da = nullptr, *db = nullptr;
    char la[DB_MAX_LABEL + 1] = "", lb[DB_MAX_LABEL + 1] = "";
    char ia[DB_MAX_ICON_NAME + 1] = "", ib[DB_MAX_ICON_NAME + 1] = "";
    int fa = 0, fb = 0;
    // Both records are read with their labels, icon names and flags before either is deleted,
    // because afterwards the memory copies are all that is left.
    int na = db_read_raw(SPELL_AREA, ka, klen, &da, la, ia, &fa);
    int nb = db_read_raw(SPELL_AREA, kb, klen, &db, lb, ib, &fb);
    // Presence is asked for separately, so a record is moved whenever it exists, whatever its
    // length.
    bool has_a = db_find(SPELL_AREA, ka, klen) & 2;
    bool has_b = db_find(SPELL_AREA, kb, klen) & 2;
    if (has_a) db_delete(SPELL_AREA, ka, klen);
    if (has_b) db_delete(SPELL_AREA, kb, klen);
    // Both fit again: together they take the room they took before.
    if (has_a)
        db_store(SPELL_AREA, kb, klen, da, na, la[0] ? la : nullptr, ia[0] ? ia : nullptr, fa);
    if (has_b)
        db_store(SPELL_AREA, ka, klen, db, nb, lb[0] ? lb : nullptr, ib[0] ? ib : nullptr, fb);
    if (da) buf_free(&da);
    if (db) buf_free(&db);
}

// Works on the tables and records directly, so the swap stays even when the menu is then left with
// Cancel.
void swap_keys(int a, int b) {
    uint8_t tmp[KEY_REC_SIZE];
    memcpy(tmp, keytab[a], KEY_REC_SIZE);
    memcpy(keytab[a], keytab[b], KEY_REC_SIZE);
    memcpy(keytab[b], tmp, KEY_REC_SIZE);
    olay_swap_key_images(a, b);
    // A key without an icon has no icon entry to point back at it.
    if (keytab[a][KEYREC_ICON] < N_ICONS) icontab[keytab[a][KEYREC_ICON]][ICONREC_KEY] = uint8_t(a);
    // The records have already changed places here. If icon 5 was on key 3 and icon 9 on key 20,
    // icon 5 now gets key 20 and icon 9 gets key 3.
    if (keytab[b][KEYREC_ICON] < N_ICONS) icontab[keytab[b][KEYREC_ICON]][ICONREC_KEY] = uint8_t(b);
    for (uint8_t p : LONG_PREFIX) {
        const uint8_t ka[2] = {p, uint8_t(a)}, kb[2] = {p, uint8_t(b)};
        swap_records(ka, kb, 2);
        const uint8_t pa[3] = {AUDP_LEAD, p, uint8_t(a)}, pb[3] = {AUDP_LEAD, p, uint8_t(b)};
        swap_records(pa, pb, 3);
    }
    // MASK_SHOWN is not in this list; store_key writes that bit from the working copy.
    for (int m : {MASK_SEMBLEX_A, MASK_SEMBLEX_B, MASK_SPELL_A, MASK_SPELL_B, MASK_COMPUTER}) {
        // Both bits are read before either is written, otherwise the second would already be
        // overwritten.
        int ta = key_mask_test(&status.b[m], a), tb = key_mask_test(&status.b[m], b);
        key_mask_set(&status.b[m], a, tb);
        key_mask_set(&status.b[m], b, ta);
    }
    // The hit may have been on one of the two keys, so its location is looked up again.
    ovl_find_hit_key();
    db_tables_dirty = 1;
}

void row_swap(int event, int) {
    if (event != ME_ACTIVATE) return;
    char title[MAX_MENU_MSG + 1];
    key_title(title, P_SWAP_PROMPT);
    int other = ovl_prompt_for_key(title, 0);
    if (other >= 0 && other < N_KEYS) {
        if (other != g_as.key) swap_keys(g_as.key, other);
        // The editor follows the assignment to its new location, so edits not yet stored go to
        // that key on OK.
        g_as.key = other;
        set_menu_title();
    } else if (other == USER_KEY) {
        // The user key has no entry in keytab to exchange, so it is refused with a beep.
        io_beep();
    }
    menu_redraw(1);
}

void row_clear(int event, int) {
    if (event != ME_ACTIVATE) return;
    g_as.is_icon = 1;
    g_as.type = TYPE_NORMAL;
    for (int l : {L_SEMBLEX, L_SPELL, L_COMPUTER}) set_layer(l, nullptr, 0);
    // The icon gets the default name of its position, such as ICON_B1. Nothing is written to the
    // tables until the key is stored, so Cancel still undoes the clearing.
    ovl_position_icon_name(g_as.key, g_as.name);
    menu_redraw(1);
}

void row_next(int event, int) {
    if (event != ME_ACTIVATE) return;
    int key = ovl_prompt_for_key(P_SELECT_KEY);
    // Cancel returns before anything is stored, and editing goes on with the same key.
    if (key < 0) return;
    // The current key has to be stored first, since load_key overwrites the working copy.
    store_key();
    if (key == USER_KEY) {
        ovl_show_assignment();
        // The user key is not edited in this menu, so the menu closes after its own dialogue.
        in_menu = 0;
        return;
    }
    if (key >= N_KEYS) return;
    load_key(key);
    set_menu_title();
    menu_redraw(1);
}

void row_hide_show(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        g_as.shown = event == ME_DEFAULT ? 1 : !g_as.shown;
        event = ME_DRAW;
    }
    value_event(event, position, prompt_text(g_as.shown ? P_SHOW : P_HIDE));
}

void row_same(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        g_as.same = event == ME_DEFAULT ? 0 : !g_as.same;
        event = ME_DRAW;
    }
    value_event(event, position, prompt_text(g_as.same ? P_ON : P_OFF));
}

void row_ok(int event, int) {
    if (event != ME_ACTIVATE) return;
    store_key();
    in_menu = 0;
}

void row_cancel(int event, int) {
    // Drops the edits of the current key only. Keys already stored through the next-key row, and
    // swaps, remain.
    if (event == ME_ACTIVATE) in_menu = 0;
}

// Two pages of nine and five rows, each ended by its Cancel row. OK and Cancel keep their places
// on both pages, and the count of 14 is repeated in the menu_run call.
const DevMenuRow kAssignRows[14] = {
    {row_semblex, P_SEMBLEX, 0x00, 1, 7 | MS_VALUE},
    {row_spell, P_SPELL, 0x10, 2, 7 | MS_VALUE},
    {row_computer, P_COMPUTER, 0x20, 3, 7 | MS_VALUE},
    {row_swap, P_SWAP, 0x03, 4, 7},
    {row_clear, P_CLEAR_KEY, 0x13, 5, 7},
    {row_next, P_NEXT_KEY, 0x23, 6, 7},
    {menu_more_items, P_MORE_ITEMS, 0x06, 7, 0},
    {row_ok, P_OK, 0x16, 8, 0},
    {row_cancel, P_CANCEL, 0x26, 9, MS_PAGE_END},
    {row_hide_show, P_HIDE_SHOW, 0x00, 1, 7 | MS_VALUE},
    {row_same, P_MAKE_SAME, 0x10, 2, 7 | MS_VALUE},
    {menu_more_items, P_MORE_ITEMS, 0x06, 7, 0},
    {row_ok, P_OK, 0x16, 8, 0},
    {row_cancel, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

}  // namespace

void ovl_assign_dispatch(int key) {
    // The state is remembered because the toolbox is closed for the dialogue and opened again at
    // the end only if it was open before.
    bool toolbox = status.bit(10, 3);
    if (toolbox) close_toolbox();
    g_as.same = 0;
    if (key == -1) key = ovl_prompt_for_key(P_SELECT_KEY);
    if (key == USER_KEY) {
        ovl_show_assignment();
    } else if (key >= 0 && key < N_KEYS) {
        for (uint8_t *&b : g_as.buf) b = static_cast<uint8_t *>(buf_get(134, ASSIGN_MAX + 1));
        bool have = true;
        // If one buffer is missing the menu is not run at all, since load_key writes to every
        // layer. Those that were obtained are still released below.
        for (uint8_t *b : g_as.buf) have = have && b;
        if (have) {
            load_key(key);
            char title[MAX_MENU_MSG + 1];
            key_title(title, P_MENU_TITLE);
            menu_run(kAssignRows, 14, title, 1, 1, 0);
        }
        for (uint8_t *&b : g_as.buf)
            if (b) buf_free(&b);
        g_as.key = -1;
    }
    if (toolbox) open_toolbox();
}

void ovl_show_assignment() {
    char text[65];
    // One byte longer than the stored item, so that an item of the full five bytes still ends with
    // a zero for msg_to_text.
    uint8_t item[USER_ITEM_LEN + 1] = {};
    memcpy(item, &status.b[USER_ITEM], USER_ITEM_LEN);
    // A first byte of 0 means that no user key is set, so there is nothing to ask about replacing.
    if (item[0]) {
        msg_to_text(item, sizeof text, text, 0);
        char ask[MAX_MSGBOX_LEN + 1];
        snprintf(ask, sizeof ask, prompt_text(P_USER_KEY_ASK), text);
        if (msgbox(MSGBOX_YESNO, ask) != 6) return;
    }
    int code = tools_menu();
    if (code == 0) return;
    int save_code = fn_code;
    uint8_t save_p1 = fn_p1, save_p2 = fn_p2;
    // The chosen tool is passed to store_insert_tool through the global function code. The code
    // and both parameters are put back right after the call, so the running function is unaffected
    // whether or not an item was built.
    fn_code = code;
    uint8_t built[USER_ITEM_LEN] = {};
    int n = store_insert_tool(built, USER_ITEM_LEN);
    fn_code = save_code, fn_p1 = save_p1, fn_p2 = save_p2;
    // A tool that was refused or whose argument was cancelled keeps the old user key.
    if (n <= 0) return;
    // The five bytes are cleared first, so a shorter item leaves nothing of the former one behind
    // it.
    memset(&status.b[USER_ITEM], 0, USER_ITEM_LEN);
    memcpy(&status.b[USER_ITEM], built, size_t(n));
    memcpy(item, built, USER_ITEM_LEN);
    item[USER_ITEM_LEN] = 0;
    msg_to_text(item, sizeof text, text, 0);
    char msg[MAX_STAT_MSG + 1];
    int len = snprintf(msg, sizeof msg, prompt_text(P_USER_KEY_IS), text);
    ASSERT_TEXT(len <= MAX_STAT_MSG, "strlen(buf2) <= MAX_STAT_MSG");
    show_status_msg(msg);
}

int ovl_pick_icon_key(int prompt_id) {
    InputModeRec mode;
    input_mode_save(&mode);
    if (status.bit(10, 3)) close_toolbox();
    smblx_mode_semblex(0);
    smblx_clear(0, 0);
    int icon = -1;
    // When the running function already names an icon, that one is taken without asking. Its
    // parameter counts from 1, so 1 gives icon 0, and 0 gives -1 for no icon.
    if ((fn_code & 0xFF) == FN_ICON && !in_get_entry) {
        icon = int(fn_p1) - 1;
        if (icon >= N_ICONS) icon = -1;
    } else {
        for (;;) {
            int key = ovl_prompt_for_key(prompt_id);
            if (key < 0) {
                // Both ways of leaving the loop go through the restore below, so the caller gets
                // its input mode back after a Cancel too.
                fn_code = FN_CANCEL;
                break;
            }
            int save_code = fn_code;
            int code = key_function_code(key);
            // Looking up a key's code must not disturb the running function, so fn_code is put
            // back after each key tried.
            fn_code = save_code;
            // Only an icon key gives an icon; the hit and functions give none.
            if (code >= 0 && code < N_ICONS) {
                icon = code;
                break;
            }
            io_beep();
        }
    }
    input_mode_restore(&mode);
    return icon;
}
