// The WORD PREDICTION MENU: prediction switches, the RECENCY/FREQUENCY, PREDICTOR KEYS and
// PREDICTED WORD DISPLAY menus, the computer Backspace command and the hidden reload of the
// factory dictionary. Everything it changes lives in the settings record.

#include "language/wpmenu.h"

#include <cstdio>
#include <cstring>

#include "language/wordpred.h"
#include "language/wp_list.h"
#include "language/wpdbase.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/audp.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/overlay.h"
#include "vocabulary/store_text.h"

// Runs the word prediction settings pages as tables of rows handed to menu_run, each row naming a
// handler that receives an event and a screen position. A value handler changes its bits in the
// status record on activate, back or default, then shows the result, mostly through value_event,
// which speaks, prompts or draws it. Changes reach status at once, so the predictor keys page
// takes its own copy for Cancel to put back. While the main menu is open, a key hook also watches
// for a letter sequence that reloads the factory dictionary.
int wpmenu_hidden_step = 0;
int wpmenu_review_method_value = WP_REVIEW_STEP;

namespace {

enum {
    P_OFF = 497,
    P_ON = 498,
    P_MENU_TITLE = 885,
    P_BACKSPACE_PROMPT = 889,
    P_RECENCY_NOTE = 894,
    P_UNASSIGNED = 908,
    P_DUPLICATE_KEYS = 909,
    P_SELECT_KEY = 910,
    P_DISPLAY_TITLE = 913,
    P_LOWER = 915,
    P_UPPER = 916,
    P_KEYS_TITLE = 920,
    P_RECENCY_TITLE = 921,
    P_LOAD_DEFAULT = 632,
    P_DEFAULT_LOADED = 633,
    P_SMALL = 576,
    P_MEDIUM = 593,
    P_LARGE = 575,
};
constexpr int BACKSPACE_MAX = 19;
const char kHidden[3] = {'W', 'P', 'D'};
// Row i of the predictor keys sits at entry i here and keeps its location in status.b[160 + i].
// The positions must match those in kKeysMenu, or a row would edit another key's byte.
const int kKeyPositions[6] = {0x00, 0x10, 0x20, 0x03, 0x13, 0x23};

// The six predictor key locations held when the PREDICTOR KEYS MENU opened.
uint8_t g_keys_copy[6];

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

// A toggle row on settings byte n, bit k.
void toggle(int event, int position, int n, int k, bool dflt) {
    if (event == ME_ACTIVATE || event == ME_BACK)
        status.set_bit(n, k, !status.bit(n, k));
    else if (event == ME_DEFAULT)
        status.set_bit(n, k, dflt);
    value_event(event, position, prompt_text(status.bit(n, k) ? P_ON : P_OFF));
}

// ---- WORD PREDICTION MENU ----

const DevMenuRow kWpMenu[15] = {
    {wpmenu_on_off, 878, 0x00, 1, 0x17},
    {wpmenu_semblex, 880, 0x10, 2, 0x17},
    {wpmenu_recency, 904, 0x20, 3, 0x07},
    {wpmenu_set_keys, 879, 0x03, 4, 0x07},
    {wpmenu_keys_on, 881, 0x13, 5, 0x17},
    {wpmenu_flash, 882, 0x23, 6, 0x17},
    {menu_more_items, 583, 0x06, 7, 0x00},
    {wpmenu_ok, P_OK, 0x16, 8, 0x00},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
    {wpmenu_dictionary, 905, 0x00, 1, 0x07},
    {wpmenu_backspace, 883, 0x10, 2, 0x07},
    {wpmenu_display, 912, 0x20, 3, 0x07},
    {menu_more_items, 583, 0x06, 7, 0x00},
    {wpmenu_ok, P_OK, 0x16, 8, 0x00},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// ---- PREDICTED WORD DISPLAY MENU ----

void colour_row(int event, int position, int lo, const uint8_t *colours) {
    // The four-bit field can hold 0 to 15, but a colour is 0 to 10. Stepping wraps at both ends:
    // activate on 10 gives 0, back on 0 gives 10.
    int v = status.get(139, lo, lo + 3);
    if (event == ME_ACTIVATE)
        v = v >= 10 ? 0 : v + 1;
    else if (event == ME_BACK)
        v = v <= 0 ? 10 : v - 1;
    else if (event == ME_DEFAULT)
        v = 0;
    // Catches a stored 11 to 15 before v indexes colours. The write below then repairs the
    // setting, even on a plain draw.
    if (v > 10) v = 0;
    status.set(139, lo, lo + 3, unsigned(v));
    if (event == ME_SPEAK || event == ME_PROMPT) return;
    // The value field filled with the colour.
    int x = 54 + 91 * (position & 15), y = 48 + 72 * (position >> 4);
    // The low nibble of position is the column, the high nibble the row: 0x10 gives x 54 and y
    // 120, so the fill runs from 103,156 to 270,179. A highlighted row is shifted two pixels, and
    // the fill has to follow it.
    if (key_hl.on && key_hl.pos == position) x += 2, y += 2;
    disp_fill_rect(x + 49, y + 36, x + 216, y + 59, colours[v]);
    if (changes(event)) wpmenu_draw_sample();
}

void display_background(int event, int position) {
    colour_row(event, position, 0, back_colours);
}

void display_text_colour(int event, int position) {
    colour_row(event, position, 4, text_colours);
}

void display_size(int event, int position) {
    int v = status.get(137, 5, 6);
    // Adding 2 modulo 3 steps back without going negative: 0 becomes 2.
    if (event == ME_ACTIVATE)
        v = (v + 1) % 3;
    else if (event == ME_BACK)
        v = (v + 2) % 3;
    else if (event == ME_DEFAULT)
        v = 0;
    // Two bits can hold 3, which would index past the end of names.
    if (v > 2) v = 0;
    status.set(137, 5, 6, unsigned(v));
    static const int names[3] = {P_SMALL, P_MEDIUM, P_LARGE};
    value_event(event, position, prompt_text(names[v]));
    if (changes(event)) wpmenu_draw_sample();
}

void display_case(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK)
        status.set_bit(138, 1, !status.bit(138, 1));
    else if (event == ME_DEFAULT)
        status.set_bit(138, 1, false);
    value_event(event, position, prompt_text(status.bit(138, 1) ? P_LOWER : P_UPPER));
    // The last row drawn: the sample goes with the page.
    if (event != ME_SPEAK && event != ME_PROMPT) wpmenu_draw_sample();
}

// The row count is repeated in the menu_run call, so both change together. display_case has to
// stay the last value row, because its draw event also paints the sample.
const DevMenuRow kDisplayMenu[6] = {
    {display_background, 884, 0x00, 1, 0x17}, {display_text_colour, 887, 0x10, 2, 0x17},
    {display_size, 911, 0x03, 4, 0x17},       {display_case, 914, 0x13, 5, 0x17},
    {menu_item_close, P_OK, 0x16, 8, 0x00},   {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// ---- PREDICTOR KEYS MENU and RECENCY/FREQUENCY MENU ----

int key_index(int position) {
    for (int i = 0; i < 6; i++)
        if (kKeyPositions[i] == position) return i;
    // A position not in the table falls back to the first key, which keeps the index within the
    // six bytes.
    return 0;
}

constexpr int KEY_NAME_SIZE = 16;
void key_name(uint8_t location, char *out) {
    if (location == 0xFF) {
        snprintf(out, KEY_NAME_SIZE, "%s", prompt_text(P_UNASSIGNED));
        return;
    }
    // The low four bits give the letter and the rest the digit: 0x13 reads D2, and 127, the
    // highest location accepted, reads P8.
    out[0] = char('A' + (location & 15));
    out[1] = char('1' + (location >> 4));
    out[2] = 0;
}

void predictor_key(int event, int position) {
    int i = key_index(position);
    uint8_t &loc = status.b[160 + i];
    if (event == ME_DEFAULT) {
        loc = 0xFF;
    } else if (event == ME_ACTIVATE || event == ME_BACK) {
        // Pressing an assigned row only clears it; the next press asks for a new key. A negative
        // answer leaves the row unassigned.
        if (loc != 0xFF) {
            loc = 0xFF;
        } else {
            char prompt[64];
            // The prompt text itself is the format string, so it must take exactly one int, the
            // key number 1 to 6.
            snprintf(prompt, sizeof prompt, prompt_text(P_SELECT_KEY), i + 1);
            int key = ovl_prompt_for_key(prompt, 0);
            // Only a key of the keyboard is a location; the user key is none.
            if (key >= 0 && key < 128)
                loc = uint8_t(key);
            else if (key >= 0)
                io_beep();
        }
    }
    char name[KEY_NAME_SIZE];
    key_name(loc, name);
    value_event(event, position, name);
}

// Compares each pair of locations, skipping unassigned ones. On a match it returns with in_menu
// still set, so the menu stays open until the clash is resolved or cancelled.
void keys_ok(int event, int) {
    if (event != ME_ACTIVATE) return;
    for (int i = 0; i < 6; i++)
        for (int j = i + 1; j < 6; j++)
            if (status.b[160 + i] != 0xFF && status.b[160 + i] == status.b[160 + j]) {
                io_beep();
                msgbox_id(MSGBOX_OK, P_DUPLICATE_KEYS);
                return;
            }
    in_menu = 0;
}

bool g_keys_menu = false;  // the PREDICTOR KEYS MENU runs (its copy is held)

void keys_cancel(int event, int) {
    if (event != ME_ACTIVATE) return;
    // The key rows write straight into status, so Cancel copies the six old bytes back. The
    // recency menu shares this handler but takes no copy; the flag keeps it from writing back a
    // stale one.
    if (g_keys_menu) memcpy(&status.b[160], g_keys_copy, 6);
    in_menu = 0;
}

const DevMenuRow kKeysMenu[8] = {
    {predictor_key, 898, 0x00, 1, 0x17}, {predictor_key, 899, 0x10, 2, 0x17},
    {predictor_key, 900, 0x20, 3, 0x17}, {predictor_key, 901, 0x03, 4, 0x17},
    {predictor_key, 902, 0x13, 5, 0x17}, {predictor_key, 903, 0x23, 6, 0x17},
    {keys_ok, P_OK, 0x16, 8, 0x00},      {keys_cancel, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

int recent_count() {
    // Three bits can hold 7, one more than the candidate places there are to share out.
    int v = status.get(137, 1, 3);
    return v > 6 ? 6 : v;
}

void draw_count(int position, int v) {
    char t[4];
    snprintf(t, sizeof t, "%d", v);
    menu_draw_value(position, t);
}

// The two count rows show each other's value too.
void count_row(int event, int position, bool frequent) {
    // Only the recent count is stored. The frequent count is 6 minus it, so the two always add up
    // to 6.
    int v = recent_count();
    if (event == ME_DEFAULT) {
        v = 5;
    } else if (event == ME_ACTIVATE || event == ME_BACK) {
        // More frequent words mean fewer recent ones, so the direction flips on that row: with v
        // at 5, activate there gives 4 and the row shows 2.
        bool up = (event == ME_ACTIVATE) != frequent;
        v = up ? (v >= 6 ? 0 : v + 1) : (v <= 0 ? 6 : v - 1);
    }
    status.set(137, 1, 3, unsigned(v));
    char t[4];
    snprintf(t, sizeof t, "%d", frequent ? 6 - v : v);
    value_event(event, position, t);
    // Redraws the other row, whose position is fixed here and must match kRecencyMenu.
    if (event != ME_SPEAK && event != ME_PROMPT)
        draw_count(frequent ? 0x00 : 0x03, frequent ? v : 6 - v);
}

void recent_words(int event, int position) {
    count_row(event, position, false);
}

void frequent_words(int event, int position) {
    count_row(event, position, true);
}

void recency_note(int event, int) {
    if (event != ME_DRAW) return;
    disp_text(247, 0, 4, prompt_text(P_RECENCY_NOTE), Rect{58, 122, 537, 258}, DT_WORDBREAK, 0);
}

const DevMenuRow kRecencyMenu[5] = {
    {recent_words, 906, 0x00, 1, 0x17},
    {frequent_words, 907, 0x03, 4, 0x17},
    {recency_note, -1, 0x13, 0, 0x0F},
    {keys_ok, P_OK, 0x16, 8, 0x00},
    {keys_cancel, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

}  // namespace

void draw_double_frame(int x, int y, int width, int height, int gap, int colour) {
    auto outline = [](ScreenDC &dc, int l, int t, int r, int b, int c) {
        disp_line(dc, l, t, r, t, c);
        disp_line(dc, l, b, r, b, c);
        disp_line(dc, l, t, l, b, c);
        disp_line(dc, r, t, r, b, c);
    };
    {
        ScreenDC dc;
        outline(dc, x - 1, y - 1, x + width + 1, y + height + gap - 2, colour);
        outline(dc, x - gap - 1, y - gap - 1, x + width + gap + 1, y + height + 2 * gap - 2,
                colour);
    }
    // Covers the outer frame with both its edges: from x - gap - 1 to x + width + gap + 1 is width
    // + 2 * gap + 3 columns.
    disp_invalidate(x - gap - 1, y - gap - 1, width + 2 * gap + 3, height + 3 * gap);
}

void wpmenu_open() {
    // The previous hook is kept and put back after menu_run returns, so letters typed in other
    // menus do not reach the hidden sequence.
    void (*saved)(int) = menu_key_hook;
    wpmenu_review_method_value = WP_REVIEW_STEP;
    wpmenu_hidden_step = 0;
    menu_key_hook = wpmenu_hidden_keys;
    wp_in_wpmenu = 1;
    menu_run(kWpMenu, 15, prompt_text(P_MENU_TITLE), 1, 1, 0);
    wp_in_wpmenu = 0;
    menu_key_hook = saved;
}

void wpmenu_hidden_keys(int letter) {
    if (letter >= 'a' && letter <= 'z') letter -= 'a' - 'A';
    // A wrong letter starts the sequence over and is not itself tried as a first letter: W, W, P,
    // D beeps from the second W on and loads nothing.
    if (letter != kHidden[wpmenu_hidden_step]) {
        io_beep();
        wpmenu_hidden_step = 0;
        return;
    }
    if (++wpmenu_hidden_step < 3) return;
    // Reset before the message box, since a step left at 3 would index past the end of kHidden on
    // the next letter.
    wpmenu_hidden_step = 0;
    if (msgbox_id(MSGBOX_YESNO, P_LOAD_DEFAULT) != 6) return;
    if (wp_dict_load_default())
        msgbox_id(MSGBOX_OK, P_DEFAULT_LOADED);
    else
        io_beep();
}

void wpmenu_on_off(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        // The bit is not written here. It is read again below after wp_on or wp_off, so the row
        // shows the state they left.
        bool on = event == ME_DEFAULT ? false : !status.bit(137, 0);
        if (on) {
            wp_on();
        } else {
            wp_off();
            wp_list_reset(1);
        }
    }
    value_event(event, position, prompt_text(status.bit(137, 0) ? P_ON : P_OFF));
}

void wpmenu_semblex(int event, int position) {
    toggle(event, position, 137, 4, false);
}

void wpmenu_keys_on(int event, int position) {
    toggle(event, position, 137, 7, true);
}

void wpmenu_flash(int event, int position) {
    toggle(event, position, 138, 0, true);
}

void wpmenu_recency(int event, int) {
    if (event != ME_ACTIVATE) return;
    g_keys_menu = false;
    menu_run(kRecencyMenu, 5, prompt_text(P_RECENCY_TITLE), 1, 1, 0);
}

void wpmenu_set_keys(int event, int) {
    if (event != ME_ACTIVATE) return;
    // The copy must be taken before the menu runs, as its rows overwrite these bytes directly.
    memcpy(g_keys_copy, &status.b[160], 6);
    g_keys_menu = true;
    menu_run(kKeysMenu, 8, prompt_text(P_KEYS_TITLE), 1, 1, 0);
    g_keys_menu = false;
}

void wpmenu_display(int event, int) {
    if (event != ME_ACTIVATE) return;
    menu_run(kDisplayMenu, 6, prompt_text(P_DISPLAY_TITLE), 1, 1, 0);
}

void wpmenu_ok(int event, int) {
    if (event != ME_ACTIVATE) return;
    wp_fix_colours();
    in_menu = 0;
}

void wpmenu_backspace(int event, int) {
    if (event != ME_ACTIVATE) return;
    char cmd[BACKSPACE_MAX + 1];
    // The stored command may fill all 19 bytes, so the terminator is added in the local buffer.
    memcpy(cmd, &status.b[140], BACKSPACE_MAX);
    cmd[BACKSPACE_MAX] = 0;
    int len = 0;
    if (store_enter_text(BACKSPACE_MAX, cmd, &len, FN_OK, prompt_text(P_BACKSPACE_PROMPT), 0, 0, 1,
                         1)) {
        // Clearing 20 bytes, 140 to 159, removes the tail of a longer old command and leaves a
        // zero after a full 19-character one. Byte 160 already belongs to the predictor keys.
        memset(&status.b[140], 0, 20);
        memcpy(&status.b[140], cmd, strnlen(cmd, BACKSPACE_MAX));
    }
    wp_list_reset(1);
    menu_refresh_screen();
}

void wpmenu_draw_sample() {
    // The old sample is erased first, because a smaller cell would not cover it. With no usable
    // cell size the area stays blank.
    disp_fill_rect(54, 192, 321, 259, 247);
    int w = wp_cell_width(), h = wp_cell_height();
    if (w <= 0 || h <= 0) return;
    static const int fonts[3] = {3, 5, 6};
    int size = status.get(137, 5, 6);
    int font = fonts[size > 2 ? 0 : size];
    int b = status.b[139] & 15, t = status.b[139] >> 4;
    int bg = back_colours[b > 10 ? 0 : b], fg = text_colours[t > 10 ? 0 : t];
    // Centres the cell in a 70-pixel band from y 194: a height of 30 puts its top at 214.
    int x = 83, y = 194 + (70 - h) / 2;
    disp_fill_rect(x, y, x + w - 1, y + h - 1, bg);
    const char *sample = status.bit(138, 1) ? "abcdefg" : "ABCDEFG";
    disp_text(bg, fg, font, sample, Rect{x, y, x + w, y + h},
              DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0);
    draw_double_frame(x, y, w, h, 2, 0);
}
