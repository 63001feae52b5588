// The SYSTEM MENUS chooser: a paged list of the device's menus, the chosen one run after
// the chooser has closed.

#include <string>

#include "runtime/function.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/audp.h"
#include "ui/Editor.h"
#include "ui/menu.h"
#include "ui/menu_fn.h"
#include "ui/setup_cancel.h"

namespace {

// Pages through 19 function codes, six to a page, in a nine-row menu and runs the picked one only
// after that menu has closed. system_menus resets the page start and the queued code, copies the
// settings for Cancel, and runs the menu. A cell only queues its code and ends the menu; the code
// then goes through queued_fn to menu_run_function. g_start is shared by the paging rows and the
// cells, so it decides which code a cell stands for.
enum { P_TITLE = 607, P_MORE = 583, P_PREV = 651 };

constexpr int kCodes[19] = {19, 42, 24, 127, 11, 176, 64, 21, 159, 163,
                            5,  12, 7,  72,  10, 144, 14, 15, 25};
constexpr int kCount = 19;
constexpr int kPage = 6;

int g_start = 0;
int g_queued = 0;

// Positions 0x00, 0x10, 0x20, 0x03, 0x13 and 0x23 give offsets 0 to 5 within the page. Past the
// last code the result is 0, which cell takes as an empty cell.
int cell_code(int position) {
    int i = g_start + (position & 15) + (position >> 4);
    return i < kCount ? kCodes[i] : 0;
}

// The function's name with each '-' as a line break.
std::string cell_label(int code) {
    std::string s = fn_names[code] ? fn_names[code] : "";
    for (char &c : s)
        if (c == '-') c = '\n';
    return s;
}

void turn(int start) {
    g_start = start;
    // 22 is the three control rows plus the 19 codes. From start 18 that leaves 4 rows, the
    // controls and one cell, which works because kRows lists the controls first.
    menu_rows = 22 - g_start < 10 ? 22 - g_start : 9;
    menu_redraw(1);
}

void more_row(int event, int) {
    if (event == ME_ACTIVATE) turn(g_start + kPage >= kCount ? 0 : g_start + kPage);
}

void prev_row(int event, int) {
    if (event == ME_ACTIVATE) turn(g_start - kPage < 0 ? 18 : g_start - kPage);
}

void cell(int event, int position) {
    int code = cell_code(position);
    if (!code) return;
    std::string label = cell_label(code);
    int key = (position & 15) + (position >> 4) + 1;
    if (event == ME_DRAW) {
        for (int r = 0; r < menu_rows; r++)
            if (menutab[r].position == position) menu_draw_label(r, label.c_str(), 0, 0);
    } else if (event == ME_SPEAK) {
        menu_speak_key_text(key, label.c_str());
    } else if (event == ME_PROMPT) {
        audp_set_item_text(label.c_str());
    } else if (event == ME_ACTIVATE) {
        g_queued = code;
        in_menu = 0;
    }
}

const DevMenuRow kRows[9] = {
    {more_row, P_MORE, 0x06, 7, 0},
    {prev_row, P_PREV, 0x16, 8, 0},
    {menu_cancel_a, P_CANCEL, 0x26, 9, 0},
    {cell, -1, 0x00, 1, 7},
    {cell, -1, 0x10, 2, 7},
    {cell, -1, 0x20, 3, 7},
    {cell, -1, 0x03, 4, 7},
    {cell, -1, 0x13, 5, 7},
    {cell, -1, 0x23, 6, 7},
};

}  // namespace

void system_menus() {
    g_start = 0;
    g_queued = 0;
    settings_page_copy();  // what the whole-record Cancel puts back
    menu_run(kRows, 9, prompt_text(P_TITLE), 1, 1, 1);
    if (g_queued) {
        queued_fn = g_queued;
        g_queued = 0;
        menu_run_function();
    }
    // A notebook editor without an open notebook gives way to the workspace.
    uint16_t w = status.u16(166);
    if (crntedit == notebook && ((w >> 2) & 0xFFF) == 0) {
        crntedit = workspace;
        status.set_u16(166, uint16_t((w & ~3u) | 2));
    }
    if (!in_menu && crntedit) crntedit->Show();
}
