// The mouse pickers (grids of picture cells whose choice becomes a MOUSE MOVE, MOUSE SET or
// MOUSE BUTTON item) and the calibration of the host screen size.

#include <cstdio>
#include <cstring>

#include "access/mouse.h"
#include "language/Icon.h"
#include "runtime/assert.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/audp.h"
#include "speech/spch_say.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/activity.h"

namespace {

// Lets the user choose a mouse function from a grid, and measures the host screen by stepping the
// pointer across it. The picker functions go through run_picker, which sets the shared kind and
// result, runs the menu and returns what pick_cell stored. pick_cell serves all three grids,
// translating a cell position into a table index. Calibration adds up steps in s_x and s_y while
// the pointer follows on the host, and OK writes the totals to the settings words that
// mouse_screen_size reads.
enum {
    P_SELECT_MOVEMENT = 1171,
    P_SELECT_SETTING = 1172,
    P_SELECT_BUTTON = 1191,
    P_LARGE_DOWN = 1163,
    P_SMALL_DOWN = 1164,
    P_LARGE_RIGHT = 1165,
    P_SMALL_RIGHT = 1166,
    P_CALIBRATE_TITLE = 1168,
    P_CALIBRATE_TEXT = 1169,
    P_RESTART = 1170,
};
// Indexed by host type; there is no entry for INTERNAL, so mouse_calibrate must return before
// using it.
const int kHostNames[3] = {392, 393, 385};  // "IBM", "OLDER MAC", "NEWER MAC"

constexpr int CELL_STYLE = 11;
constexpr int GRID_CELLS = 24;

// The grids: cell i sits at grid row i / 8, column i % 8 and stands for index kIndex[i].
const int kMovementIndex[GRID_CELLS] = {13, 14, 15, 0,  1,  2,  3,  4,  11, 10, 9,  8,
                                        7,  6,  5,  12, 22, 23, 16, 17, 21, 20, 19, 18};
// Values count from the first setting, not from the table's start: cell 3 holds 22, which is
// mouse_func_tab[24 + 22], NUDGEL. Each value 0..23 must appear once, or a setting could not be
// picked.
const int kSettingIndex[GRID_CELLS] = {0, 1, 2, 22, 14, 15, 16, 17, 3, 4,  5,  23,
                                       18, 19, 20, 21, 6, 7, 8, 11, 12, 13, 9, 10};

// Stays -1 unless a cell is activated, which makes any other way out of the menu a Cancel.
int s_result = -1;
// The picker running: 0 movements, 1 settings, 2 buttons.
int s_kind = 0;

int cell_index(int position) {
    // The position packs the grid row above the low four bits and the column in them: 0x12 is row
    // 1, column 2, so cell 10, which for movements is index 9.
    int row = position >> 4, col = position & 15;
    // Buttons lie in table order and are not range-checked here; pick_cell does that.
    if (s_kind == 2) return col + row * 8;
    int cell = row * 8 + col;
    if (cell < 0 || cell >= GRID_CELLS) return -1;
    return s_kind == 0 ? kMovementIndex[cell] : kSettingIndex[cell];
}
const char *cell_label(int index) {
    if (s_kind == 2) return prompt_text(mouse_button_tab[index].label);
    return prompt_text(mouse_func_tab[s_kind == 0 ? index : NUM_MOUSE_MOVES + index].label);
}
const char *cell_icon(int index) {
    if (s_kind == 2) return prompt_text(mouse_button_tab[index].name);
    return mouse_func_tab[s_kind == 0 ? index : NUM_MOUSE_MOVES + index].name;
}

void pick_cell(int event, int position) {
    int index = cell_index(position);
    // Also guards the table lookups below, so it has to come before the label is fetched.
    if (index < 0 || index >= (s_kind == 2 ? MOUSE_BUTTON_CMDS : GRID_CELLS)) return;
    const char *label = cell_label(index);
    switch (event) {
        case ME_ACTIVATE:
            s_result = index;
            in_menu = 0;
            break;
        case ME_DRAW:
            draw_icon_cell(position >> 4, position & 15, label, cell_icon(index), -1, 0, 0);
            break;
        case ME_SPEAK: {
            char text[64 + 16];
            spch_pause_prefix(text, label);
            spch_say(text);
            break;
        }
        case ME_PROMPT:
            audp_set_item_text(label);
            break;
        default:
            break;
    }
}

struct Grid {
    DevMenuRow rows[1 + GRID_CELLS];
};
constexpr Grid make_grid(int cells) {
    Grid g{};
    // Cancel comes first so that a picker with fewer cells can pass a smaller row count and still
    // have it.
    g.rows[0] = {menu_item_close, P_CANCEL, 0x26, 9, 0};
    for (int i = 0; i < cells; i++)
        g.rows[1 + i] = {pick_cell, -1, uint8_t((i / 8) << 4 | (i % 8)), 0, CELL_STYLE};
    return g;
}
// One table serves all three pickers: the button picker uses its first nine rows, the others all
// 25.
constexpr Grid kGrid = make_grid(GRID_CELLS);

int run_picker(int kind, int rows, int title) {
    // Kind and result must be set before menu_run, because the cells look at s_kind as soon as
    // they are drawn.
    s_kind = kind;
    s_result = -1;
    // The previous hook is put back afterwards, so the menu underneath keeps its own key handling.
    void (*old_hook)(int) = menu_fn_hook;
    menu_fn_hook = act_menu_keys;
    act_grid_none_selected = 1;
    act_grid_cursor = 0;
    menu_run(kGrid.rows, rows, prompt_text(title), 1, 1, 0);
    menu_fn_hook = old_hook;
    return s_result;
}

// ---- calibration ----
int s_x = 0, s_y = 0;
// Tells the first draw of the restart row from later redraws.
bool s_started = false;

int host_type() {
    return int(status.get(134, 2, 3));
}
int step(int ibm, int older, int newer) {
    int t = host_type();
    return t == HOST_OLDER_MAC ? older : t == HOST_NEWER_MAC ? newer : ibm;
}
// Kinds 0 and 1 go down by a large or small step, 2 and 3 go right. The pointer is sent to the
// running total, not by the step: on IBM two large steps and a small one give 81 + 81 + 11 = 173.
template <int Kind> void calibrate_move(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (Kind == 0) s_y += step(81, 90, 270);
    if (Kind == 1) s_y += step(11, 12, 36);
    if (Kind == 2) s_x += step(81, 90, 270);
    if (Kind == 3) s_x += step(11, 12, 36);
    mouse_goto(s_x, s_y);
}

void calibrate_restart(int event, int) {
    // The first draw sends the pointer to the corner; a later redraw must not, or it would lose
    // the distance measured so far.
    if (event == ME_DRAW && s_started) return;
    s_x = s_y = 0;
    s_started = true;
    mouse_goto(0, 0);
}

void calibrate_ok(int event, int) {
    if (event != ME_ACTIVATE) return;
    // IBM has its words at 179 and 181, the MACs at 183 and 185; leaving by Cancel keeps the old
    // size.
    int base = host_type() == HOST_IBM ? 179 : 183;
    status.set_u16(base, uint16_t(s_x));
    status.set_u16(base + 2, uint16_t(s_y));
    in_menu = 0;
}

void calibrate_text(int event, int) {
    const char *text = prompt_text(P_CALIBRATE_TEXT);
    if (event == ME_DRAW) {
        Rect r{58, 194, 537, 258};
        disp_text(247, 0, 4, text, r, DT_WORDBREAK);
    } else if (event == ME_SPEAK) {
        menu_speak_key_text(0, text);
    } else if (event == ME_PROMPT) {
        audp_set_item_text(text);
    }
}

const DevMenuRow kCalibrateMenu[] = {
    {calibrate_move<0>, P_LARGE_DOWN, 0x00, 1, 7},
    {calibrate_move<1>, P_SMALL_DOWN, 0x10, 2, 7},
    {calibrate_move<2>, P_LARGE_RIGHT, 0x03, 4, 7},
    {calibrate_move<3>, P_SMALL_RIGHT, 0x13, 5, 7},
    {calibrate_text, -1, 0x20, 0, 15},
    {calibrate_restart, P_RESTART, 0x06, 7, 0},
    {calibrate_ok, P_OK, 0x16, 8, 0},
    {menu_item_close, P_CANCEL, 0x26, 9, 0},
};

}  // namespace

int mouse_pick_movement() {
    return run_picker(0, 1 + GRID_CELLS, P_SELECT_MOVEMENT);
}
int mouse_pick_setting() {
    return run_picker(1, 1 + GRID_CELLS, P_SELECT_SETTING);
}
int mouse_pick_button() {
    return run_picker(2, 1 + MOUSE_BUTTON_CMDS, P_SELECT_BUTTON);
}

void mouse_calibrate(int event, int position) {
    bool internal = host_type() == HOST_INTERNAL;
    if (internal) {
        // Inert: the row shows only its key label.
        if (event != ME_DRAW || !menutab) return;
        // Finds this row's entry by its position to learn its cell size, then paints over the
        // button the engine drew.
        for (int i = menu_first; i < menu_rows; i++) {
            if (menutab[i].position != position) continue;
            int style = menutab[i].style & 15;
            // Cells are spaced 91 across and 72 down: position 0x12 gives x = 236 and y = 120.
            int x = 54 + 91 * (position & 15), y = 48 + 72 * (position >> 4);
            disp_fill_rect(x, y, x + cell_width_tab[style] - 1, y + cell_height_tab[style] - 1,
                           247);
            menu_draw_key_label(i, nullptr);
            return;
        }
        return;
    }
    if (event != ME_ACTIVATE) return;  // the engine has drawn the button
    s_x = s_y = 0;
    // Must be cleared before menu_run, so that opening the menu homes the pointer again.
    s_started = false;
    char title[MAX_MENU_MSG + 64];
    snprintf(title, sizeof title, prompt_text(P_CALIBRATE_TITLE),
             prompt_text(kHostNames[host_type()]));
    ASSERT_TEXT(strlen(title) <= MAX_MENU_MSG, "strlen(menu_title) <= MAX_MENU_MSG");
    menu_run(kCalibrateMenu, int(sizeof kCalibrateMenu / sizeof kCalibrateMenu[0]), title, 1, 1, 0);
}
