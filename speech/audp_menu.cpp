// The AUDITORY PROMPTS MENU: prompts on or off, the prompt type, and editing the stored
// prompts of keys, rows, columns and quadrants in their three layers.

#include <cstdio>
#include <cstring>

#include "runtime/buffer.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/Speech.h"
#include "speech/audp.h"
#include "speech/mseq.h"
#include "ui/menu.h"
#include "vocabulary/dbase.h"
#include "vocabulary/overlay.h"
#include "vocabulary/store_text.h"

namespace {

// Runs the menus that switch auditory prompts and edit the stored ones. The editor holds one
// target at a time: edit_prompts asks for a key, borrows three text buffers, loads the texts of
// the three layers and runs the edit menu. The layer rows change the buffers, and the records
// change when save_target runs from the next or OK row. g_kind, g_target and g_text are shared by
// these steps, so the rows work only while edit_prompts has them set up.
constexpr int kPromptMax = 255;
constexpr int kLayers[3] = {0, 4, 8};

enum {
    P_SELECT_KEY = 1,
    P_SPELL_KEY = 2,
    P_NEXT_KEY = 3,
    P_AUDP_ON = 5,
    P_PROMPT_TYPE = 6,
    P_ENTER_KEY = 10,
    P_TITLE = 11,
    P_MIDSEQ = 32,
    P_KEY_PROMPTS = 37,
    P_CATEGORY = 38,
    P_ROW_PROMPT = 39,
    P_NEXT_ROW = 40,
    P_SELECT_ROW = 41,
    P_SELECT_COLUMN = 42,
    P_SELECT_QUADRANT = 43,
    P_CATEGORY_TITLE = 46,
    P_SEMBLEX = 50,
    P_SPELL = 51,
    P_COMPUTER = 52,
    P_ENTER_ROW = 63,
    P_ENTER_COLUMN = 64,
    P_ENTER_QUADRANT = 65,  // 65..68: upper left, lower left, upper right, lower right
    P_NEXT_COLUMN = 69,
    P_SPELL_ROW = 77,
    P_SPELL_COLUMN = 78,
    P_SPELL_QUADRANT = 79,  // 79..82 in the same order
    P_NEXT_QUADRANT = 83,
    P_QUADRANT_PROMPT = 85,
    P_COLUMN_PROMPT = 86,
    P_EMPTY_TEXT = 343,
    P_OFF = 497,
    P_ON = 498,
    P_CONTENT = 515,
    P_KEY = 516,
};

// The editing state.
int g_kind = 0;        // 0 none, AUDP_KEY..AUDP_QUADRANT, AUDP_MIDSEQ
int g_layer = -1;      // 0, 4, 8 or -1
int g_target = 0;      // the location whose prompts are edited
char *g_text[3] = {};  // the three layers' texts (256-byte work buffers)
char g_title[MAX_MENU_MSG + 1];

// Sends one value text to speech, to the prompt reader's lent buffer or to the screen, so a row
// handler need not tell the cases apart. Events other than the first two draw.
void value_event(int event, int position, const char *text) {
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else
        menu_draw_value(position, text);
}

bool changes(int event) {
    return event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT;
}

// Activate and back both flip the bit, while default sets it to dflt. The event then becomes a
// draw, so the new value shows at once.
void toggle_row(int event, int position, int bit, bool dflt, int off_id, int on_id) {
    if (changes(event)) {
        status.set_bit(135, bit, event == ME_DEFAULT ? dflt : !status.bit(135, bit));
        event = ME_DRAW;
    }
    value_event(event, position, prompt_text(status.bit(135, bit) ? on_id : off_id));
}

// Numbers the quadrants down the left side first: index 0x00 is 0, 0x40 is 1, 0x08 is 2 and 0x48
// is 3. The result is added to the first prompt id, so 0x48 picks 65 + 3 = 68.
int quadrant_no(int index) {
    return (index & 0x08 ? 2 : 0) + (index & 0x40 ? 1 : 0);
}
char col_letter(int loc) {
    return char('A' + (loc & 15));
}
char row_digit(int loc) {
    return char('1' + ((loc >> 4) & 7));
}

int select_prompt_id(int kind) {
    switch (kind) {
        case AUDP_ROW:
            return P_SELECT_ROW;
        case AUDP_COLUMN:
            return P_SELECT_COLUMN;
        case AUDP_QUADRANT:
            return P_SELECT_QUADRANT;
        default:
            return P_SELECT_KEY;
    }
}

// The target's text in a prompt of the form "...%c%c", "...%c" or none.
void format_for(char *out, size_t size, int id, int kind, int loc) {
    const char *f = prompt_text(id);
    if (kind == AUDP_KEY)
        snprintf(out, size, f, col_letter(loc), row_digit(loc));
    else if (kind == AUDP_ROW)
        snprintf(out, size, f, row_digit(loc));
    else if (kind == AUDP_COLUMN)
        snprintf(out, size, f, col_letter(loc));
    else
        snprintf(out, size, "%s", f);
}

int index_of(int kind, int loc) {
    return kind == AUDP_KEY ? loc : audp_group_index(kind, loc);
}

// Asks for the key of a prompt: the first key of its group, or a Cancel key. -1 on Cancel.
int ask_target(int kind) {
    for (;;) {
        int k = ovl_prompt_for_key(prompt_text(select_prompt_id(kind)), 0);
        if (k < 0) return -1;
        // For a row with the quarter setting off, 0x23 reduces to 0x20 and is refused with a beep,
        // while 0x20 is accepted. A key that key_is_cancel accepts passes wherever it lies in its
        // group, so callers must still reduce the result with index_of.
        if (k < 128 && (key_is_cancel(k) || index_of(kind, k) == k)) return k;
        io_beep();
    }
}

void read_target() {
    int index = index_of(g_kind, g_target);
    for (int i = 0; i < 3; i++) {
        // Clears the text first, so a layer without a record does not keep the previous target's
        // text.
        g_text[i][0] = 0;
        const uint8_t key[3] = {uint8_t(g_kind), uint8_t(kLayers[i]), uint8_t(index)};
        uint8_t *msg = nullptr;
        int n = db_read(SPELL_AREA, key, 3, &msg, nullptr, nullptr, nullptr);
        if (n > 0 && msg) {
            // Leaves room for the NUL in the 256-byte buffer.
            if (n > kPromptMax) n = kPromptMax;
            memcpy(g_text[i], msg, size_t(n));
            g_text[i][n] = 0;
        }
        if (msg) buf_free(&msg);
    }
}

void save_target() {
    int index = index_of(g_kind, g_target);
    for (int i = 0; i < 3; i++) {
        const uint8_t key[3] = {uint8_t(g_kind), uint8_t(kLayers[i]), uint8_t(index)};
        // The old record goes first and an emptied text is not stored again. Clearing a prompt
        // therefore removes it, and the chooser falls back to its next source.
        db_delete(SPELL_AREA, key, 3);
        size_t n = strlen(g_text[i]);
        if (n)
            db_store(SPELL_AREA, key, 3, reinterpret_cast<const uint8_t *>(g_text[i]), int(n), "",
                     "", 0);
    }
}

void set_edit_title() {
    int index = index_of(g_kind, g_target);
    int id = g_kind == AUDP_KEY      ? P_ENTER_KEY
             : g_kind == AUDP_ROW    ? P_ENTER_ROW
             : g_kind == AUDP_COLUMN ? P_ENTER_COLUMN
                                     : P_ENTER_QUADRANT + quadrant_no(index);
    format_for(g_title, sizeof g_title, id, g_kind, g_target);
    menu_set_title(g_title);
}

void layer_row(int event, int position) {
    // The rows sit at positions 0x00, 0x10 and 0x20, so the high digit is the index into g_text
    // and kLayers. Moving a row in the table would make it edit another layer.
    int i = position >> 4;  // rows 0..2 are the layers
    if (i < 0 || i > 2) return;
    if (event == ME_ACTIVATE || event == ME_BACK) {
        g_layer = kLayers[i];
        int index = index_of(g_kind, g_target);
        int id = g_kind == AUDP_KEY      ? P_SPELL_KEY
                 : g_kind == AUDP_ROW    ? P_SPELL_ROW
                 : g_kind == AUDP_COLUMN ? P_SPELL_COLUMN
                                         : P_SPELL_QUADRANT + quadrant_no(index);
        char title[MAX_MENU_MSG + 1];
        format_for(title, sizeof title, id, g_kind, g_target);
        // Edits the layer's buffer in place, up to 255 characters; the record stays as it was
        // until save_target runs.
        store_enter_text(kPromptMax, g_text[i], nullptr, FN_OK, title, 0, 0, 0, 1);
        g_layer = -1;
        set_edit_title();
        menu_redraw(1);
        return;
    }
    value_event(event, position, g_text[i][0] ? g_text[i] : prompt_text(P_EMPTY_TEXT));
}

void next_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    // Saves before asking, because read_target overwrites the three buffers. If the user then
    // cancels, the old target stays in the editor with its changes already stored.
    save_target();
    int k = ask_target(g_kind);
    if (k >= 0) {
        g_target = k;
        read_target();
    }
    set_edit_title();
    menu_redraw(1);
}

void ok_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    // Must come before the menu ends, since edit_prompts frees the texts once menu_run returns.
    save_target();
    in_menu = 0;
}

// Not const: edit_prompts writes the label of row 3 to suit the kind, so next_row has to stay at
// that index.
DevMenuRow g_edit_rows[6] = {
    {layer_row, P_SEMBLEX, 0x00, 1, 7 | MS_VALUE},
    {layer_row, P_SPELL, 0x10, 2, 7 | MS_VALUE},
    {layer_row, P_COMPUTER, 0x20, 3, 7 | MS_VALUE},
    {next_row, P_NEXT_KEY, 0x03, 4, 7},
    {ok_row, P_OK, 0x16, 8, 0},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

void edit_prompts(int kind) {
    int saved_kind = g_kind;
    g_kind = kind;
    int k = ask_target(kind);
    if (k >= 0) {
        g_target = k;
        // The buffers live for one run of the edit menu. If one of the three cannot be had, the
        // menu is skipped and those obtained are released below.
        for (auto &t : g_text) t = static_cast<char *>(buf_get(4, kPromptMax + 1));
        if (g_text[0] && g_text[1] && g_text[2]) {
            read_target();
            g_edit_rows[3].label = kind == AUDP_KEY      ? P_NEXT_KEY
                                   : kind == AUDP_ROW    ? P_NEXT_ROW
                                   : kind == AUDP_COLUMN ? P_NEXT_COLUMN
                                                         : P_NEXT_QUADRANT;
            set_edit_title();
            menu_run(g_edit_rows, 6, g_title, 1, 1, 0);
        }
        for (auto &t : g_text)
            if (t) buf_free(&t);
        menu_set_title_id(P_TITLE);
    }
    // Restored on the cancel path too, so an outer edit finds its own kind again.
    g_kind = saved_kind;
}

// ---- the menus ----

void row_on(int event, int position) {
    toggle_row(event, position, 4, false, P_OFF, P_ON);
}
void row_type(int event, int position) {
    toggle_row(event, position, 5, true, P_CONTENT, P_KEY);
}
void row_key_prompts(int event, int) {
    if (event == ME_ACTIVATE) edit_prompts(AUDP_KEY);
}
void row_category(int event, int) {
    if (event == ME_ACTIVATE) audp_category_menu();
}
void row_midseq(int event, int) {
    if (event == ME_ACTIVATE) mseq_menu();
}
void row_kind(int event, int position) {
    if (event != ME_ACTIVATE) return;
    // The kind follows from the row's position, so this must agree with the positions in
    // kCategoryMenu.
    int kind = position == 0x00 ? AUDP_ROW : position == 0x10 ? AUDP_COLUMN : AUDP_QUADRANT;
    edit_prompts(kind);
    g_kind = 0;
}

const DevMenuRow kMenu[7] = {
    {row_on, P_AUDP_ON, 0x00, 1, 7 | MS_VALUE},
    {row_type, P_PROMPT_TYPE, 0x10, 2, 7 | MS_VALUE},
    {row_key_prompts, P_KEY_PROMPTS, 0x03, 4, 7},
    {row_category, P_CATEGORY, 0x13, 5, 7},
    {row_midseq, P_MIDSEQ, 0x23, 6, 7},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

const DevMenuRow kCategoryMenu[5] = {
    {row_kind, P_ROW_PROMPT, 0x00, 1, 7},
    {row_kind, P_COLUMN_PROMPT, 0x10, 2, 7},
    {row_kind, P_QUADRANT_PROMPT, 0x20, 3, 7},
    {menu_item_close, P_OK, 0x16, 8, 0},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

}  // namespace

int audp_edit_kind() {
    return g_kind;
}
// Changes the kind alone; the target and the text buffers are left as they are.
void audp_set_edit_kind(int kind) {
    g_kind = kind;
}

void audp_category_menu() {
    menu_run(kCategoryMenu, 5, prompt_text(P_CATEGORY_TITLE), 1, 1, 0);
    g_kind = 0;
}

void audp_menu() {
    g_kind = 0;
    g_layer = -1;
    menu_run(kMenu, 7, prompt_text(P_TITLE), 1, 1, 0);
}
