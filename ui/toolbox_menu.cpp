// The status screen: its report of the device's state, drawn and spoken, and the SYSTEM
// MENUS grid from which any system menu or function is started.

#include "ui/toolbox_menu.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "language/Icon.h"
#include "runtime/Datalog.h"
#include "runtime/assert.h"
#include "runtime/crt.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/globals.h"
#include "runtime/io_hw.h"
#include "runtime/kbdcom.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/audp.h"
#include "speech/spch_say.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/menu_fn.h"
#include "ui/notebook.h"
#include "vocabulary/activity.h"
#include "vocabulary/user_area.h"

// Draws and speaks a two-column report of the device's state, and opens a grid from which
// functions are started. toolbox_menu runs the status menu; its rows call toolbox_report for the
// lines, or toolbox_grid_row for the nested grid menu. A grid cell leaves its code in queued_fn
// and closes the grid, and toolbox_grid_row then runs the code and ends the status menu too; the
// volume cells instead run at once and keep the grid open. Each menu has its own menu_fn_hook,
// which turns function codes into menu keys.
Editor *toolbox_editor = nullptr;

// The order is the screen layout: sysgrid_cell looks a cell up by row x 9 + column, so moving an
// entry moves its button. The last one, index 25, sits at row 2, column 7.
const SysGridCell sysgrid_cells[26] = {
    {"Spell\nSem-\nblex", 132},
    {"Go To Com-\nputer", 152},
    {"Speaker\nVol\nUp", 36},
    {"Speaker\nVol\nDown", 35},
    {"Speech\nOn/Off", 80},
    {"Activity", 42},
    {"Assign\nKey", 19},
    {"Auditory\nPrompt", 24},
    {"File\nOrgan-\nizer", 176},
    {"Feed-\nback", 11},
    {"IR\nSetup", 64},
    {"Maint", 21},
    {"Note-\nbook", 163},
    {"Output", 5},
    {"Review\nVocab", 12},
    {"Select\nTech", 7},
    {"Speech\nMenu", 10},
    {"MP3\nPlayer", 159},
    {"Transfer\nMemory", 14},
    {"User\nArea", 15},
    {"Word\nPred-\niction", 25},
    {"Edit\nMenu", 127},
    {"Erase\nCore", 79},
    {"Store\nCore", 114},
    {"Settings", 72},
    {"Themes", 144},
};

namespace {

constexpr int FN_TOOLBOX = 76;
constexpr int FN_VOLUME_UP = 36, FN_VOLUME_DOWN = 35;
constexpr int P_OFF = 497, P_ON = 498;
constexpr int FONT = 2;
constexpr uint32_t REPORT_FLAGS = DT_TRANSPARENT | DT_OWN_ELLIPSIS | DT_NOCLIP;
constexpr int CARD_VERSION_READ = 47, CARD_VERSION_MAX = 46;
const char kSoftware[] = "3.02 Apr 23, 2007";

// The report is drawn through the Cancel row's handler; the first row passes on only ME_SPEAK, so
// one pass over the rows does not draw the report twice.
const DevMenuRow kStatusMenu[3] = {
    {toolbox_status_speak, -1, 0x00, 0, 15},
    {toolbox_grid_row, 608, 0x16, 8, 0x00},
    {toolbox_status, P_CANCEL, 0x26, 9, MS_PAGE_END},
};
constexpr int GRID_ROW = 1;

constexpr DevMenuRow cell(uint8_t position) {
    return {sysgrid_cell, -1, position, 0, 11};
}
const DevMenuRow kGridMenu[27] = {
    {menu_item_close, P_CANCEL, 0x26, 9, 0x00},
    cell(0x00),
    cell(0x01),
    cell(0x02),
    cell(0x03),
    cell(0x04),
    cell(0x05),
    cell(0x06),
    cell(0x07),
    cell(0x08),
    cell(0x10),
    cell(0x11),
    cell(0x12),
    cell(0x13),
    cell(0x14),
    cell(0x15),
    cell(0x16),
    cell(0x17),
    cell(0x18),
    cell(0x20),
    cell(0x21),
    cell(0x22),
    cell(0x23),
    cell(0x24),
    cell(0x25),
    cell(0x26),
    {sysgrid_cell, -1, 0x27, 0, 11 | MS_PAGE_END},
};

const char *on_off(bool on) {
    return prompt_text(on ? P_ON : P_OFF);
}

// Appends one line and advances n. The label is kept as a pointer, while the value is copied and
// cut to its field. spoken_nl is false for values that already end in a line break, so that the
// spoken text does not get two.
void add(ToolboxLine *out, int &n, int column, int label_id, const char *value, bool spoken_nl) {
    ToolboxLine &l = out[n++];
    l.column = column;
    l.label = prompt_text(label_id);
    snprintf(l.value, sizeof l.value, "%s", value);
    snprintf(l.spoken, sizeof l.spoken, "%s\n    %s%s", l.label, value, spoken_nl ? "\n" : "");
}

void report_event(int event) {
    ToolboxLine lines[13];
    int n = toolbox_report(lines);
    // The link's status wait returns at once: no status report comes on the PC.
    if (event == ME_SPEAK) {
        for (int i = 0; i < n; i++) menu_speak_key_text(0, lines[i].spoken);
        return;
    }
    int h = font_heights[FONT];
    // The next free y of each column, indexed by the column number 1 or 2; entry 0 is only filler.
    // Each line moves its column down by two text heights, one for the label and one for the
    // value.
    int y[3] = {0, 47, 47};
    int last2 = -1;
    for (int i = 0; i < n; i++)
        if (lines[i].column == 2) last2 = i;
    for (int i = 0; i < n; i++) {
        const ToolboxLine &l = lines[i];
        int x = l.column == 1 ? 58 : 312, right = l.column == 1 ? 308 : 562;
        int &top = y[l.column];
        disp_text(247, 0, FONT, l.label, Rect{x, top, right, top + h}, REPORT_FLAGS);
        // The last value of column 2 may run 30 pixels past the column's edge, to 592 instead of
        // 562.
        int vright = i == last2 ? 592 : right;
        disp_text(247, 204, FONT, l.value, Rect{x + 20, top + h - 1, vright, top + 2 * h - 1},
                  REPORT_FLAGS);
        top += 2 * h;
    }
}

}  // namespace

void toolbox_card_version(char *out) {
    out[0] = 0;
    HFILE_T f = crt_open("cardversion", "r");
    if (!f) return;
    // One byte more than is read, so the terminator at buf[got] fits even when all 47 bytes
    // arrive.
    char buf[CARD_VERSION_READ + 1] = {};
    long got = crt_read(f, buf, CARD_VERSION_READ);
    crt_close(f);
    if (got <= 0) return;
    buf[got] = 0;
    // Keeps the text before the first carriage return, or before the first line feed when there is
    // no carriage return: "V1\r\n" gives "V1".
    char *cut = strchr(buf, '\r');
    if (!cut) cut = strchr(buf, '\n');
    if (cut) *cut = 0;
    buf[CARD_VERSION_MAX] = 0;
    snprintf(out, CARD_VERSION_MAX + 1, "%s", buf);
}

// Builds the lines from the live settings on each call. A card version replaces the line with
// label 670 by the one with label 715, so either way there are 12 lines, within the 13 that
// report_event provides.
int toolbox_report(ToolboxLine *out) {
    int n = 0;
    char card[CARD_VERSION_MAX + 1];
    toolbox_card_version(card);
    char v[128], name[AREA_NAME_LEN + 1];

    area_get_name(globals.Area.value, name);
    add(out, n, 1, 668, name, true);

    // The three-bit field indexes all eight entries: 1 gives 128 and each step halves it, down to
    // 2 for 7. Zero shows no number.
    static const char *const kSizes[8] = {"", "128", "64", "32", "16", "8", "4", "2"};
    snprintf(v, sizeof v, "%s %s", kSizes[status.get(9, 0, 2)], prompt_text(684));
    add(out, n, 1, 669, v, true);

    if (!card[0]) {
        unsigned mode = status.get(10, 1, 2);
        add(out, n, 1, 670, prompt_text(mode <= 1 ? 680 : mode == 2 ? 681 : 682), true);
    }

    unsigned theme = status.get(9, 3, 4);
    if (theme == 0) {
        add(out, n, 1, 671, prompt_text(573), false);
    } else {
        snprintf(v, sizeof v, "%u %s", theme, prompt_text(685));
        add(out, n, 1, 671, v, true);
    }
    add(out, n, 1, 673, on_off(status.bit(135, 4)), true);
    add(out, n, 1, 672, on_off(status.bit(9, 6)), true);
    if (card[0]) add(out, n, 1, 715, card, true);

    unsigned tech = status.get(37, 0, 3);
    // The field can hold 0 to 15 but only 0 to 4 have prompts, 499 to 503; a higher value leaves
    // the text empty.
    add(out, n, 2, 675, tech <= 4 ? prompt_text(499 + int(tech)) : "", true);

    if (status.bit(133, 4)) {
        static const int kMethods[4] = {513, 445, 225, 227};
        snprintf(v, sizeof v, "%s %s %s\n", prompt_text(P_ON),
                 prompt_text(status.bit(133, 5) ? 512 : 511),
                 prompt_text(kMethods[status.get(134, 4, 5)]));
    } else {
        snprintf(v, sizeof v, "%s %s %s\n", prompt_text(P_OFF), "", "");
    }
    add(out, n, 2, 674, v, false);

    snprintf(v, sizeof v, "%d%%  %01.2fv\n", KbdStatus::GetLevel(),
             double(KbdStatus::GetVoltage()));
    add(out, n, 2, 676, v, false);
    snprintf(v, sizeof v, "%0.1fK\n", double(io_free_memory(0)) / 1024.0);
    add(out, n, 2, 677, v, false);
    snprintf(v, sizeof v, "%s %01.1fK %s\n", on_off(globals.DataLogging.value != 0),
             double(datalog.Length()) / 1024.0, prompt_text(686));
    add(out, n, 2, 678, v, false);
    snprintf(v, sizeof v, "%s\n", kSoftware);
    add(out, n, 2, 679, v, false);
    return n;
}

// Remembers the current editor for toolbox_status to show again on Cancel, and puts the caller's
// key hook back once the menu ends.
void toolbox_menu() {
    void (*saved)(int) = menu_fn_hook;
    menu_fn_hook = toolbox_fn_hook;
    toolbox_editor = crntedit;
    menu_run(kStatusMenu, 3, prompt_text(667), 0, 1, 1);
    menu_fn_hook = saved;
}

// Turns function keys into the menu's own keys: the toolbox function presses 8, the grid row, and
// OK or Cancel presses 9, the Cancel row.
void toolbox_fn_hook(int code) {
    if (code == FN_TOOLBOX)
        cur_char = '8';
    else if (code == FN_OK || code == FN_CANCEL)
        cur_char = '9';
}

void toolbox_status(int event, int) {
    if (event == ME_ACTIVATE) {
        in_menu = 0;
        if (toolbox_editor) toolbox_editor->Show();
        return;
    }
    if (event == ME_DRAW || event == ME_SPEAK) report_event(event);
}

void toolbox_status_speak(int event, int) {
    if (event == ME_SPEAK) toolbox_status(ME_SPEAK, 0);
}

void toolbox_grid_row(int event, int) {
    if (event == ME_DRAW) {
        if (globals.SystemLock.value != 0) menu_draw_key_label(GRID_ROW, nullptr);
        return;
    }
    if (event != ME_ACTIVATE || globals.SystemLock.value != 0) return;
    act_grid_cursor = 0;
    act_grid_none_selected = 1;
    // Cleared first, so that a code found here after menu_run can only have been queued while the
    // grid was open.
    queued_fn = 0;
    menu_fn_hook = sysgrid_fn_hook;
    menu_run(kGridMenu, 27, prompt_text(607), 0, 1, 1);
    menu_fn_hook = nullptr;
    if (crntedit == notebook && nb_open_id() == 0 && workspace) {
        crntedit = workspace;
        nb_set_mode(2, nb_open_id());
    }
    if (!in_menu && crntedit) crntedit->Show();
    if (queued_fn) {
        fn_code = queued_fn;
        // The code is moved to fn_code and the queue emptied before the call, so the same request
        // is not still pending while the function runs.
        queued_fn = 0;
        do_function(1);
        in_menu = 0;
    }
}

void sysgrid_fn_hook(int code) {
    if (code == FN_TOOLBOX || code == FN_CANCEL)
        cur_char = '9';
    else
        act_menu_keys(code);
}

// Position holds the row in the high four bits and the column in the low four: 0x12 is row 1,
// column 2, index 11, which is Note-book. Indexes outside the table are ignored.
void sysgrid_cell(int event, int position) {
    int row = position >> 4, col = position & 15;
    int index = row * 9 + col;
    if (index < 0 || index >= 26) return;
    const SysGridCell &c = sysgrid_cells[index];
    switch (event) {
        case ME_DRAW:
            draw_icon_cell(row, col, c.label, nullptr, 1, 0, 0);
            break;
        case ME_ACTIVATE: {
            queued_fn = c.code;
            // Other functions run only after the grid has closed: queued_fn stays set and
            // toolbox_grid_row picks it up.
            if (c.code != FN_VOLUME_UP && c.code != FN_VOLUME_DOWN) {
                in_menu = 0;
                break;
            }
            fn_code = c.code;
            do_function(1);
            // Without this toolbox_grid_row would run the volume step a second time when the grid
            // closes.
            queued_fn = 0;
            std::string title = std::string(prompt_text(607)) + "      " + prompt_text(149) + "  ";
            int level = status.b[7];
            // The bar is at least 20 characters long: level 12 gives 12 '|' and 8 '-'. A level
            // above 20 lengthens it, hence the cut to MAX_MENU_MSG below.
            for (int i = 0; i < level || i < 20; i++) title += i < level ? '|' : '-';
            ASSERT_TEXT(title.size() <= MAX_MENU_MSG, "strlen(buf) <= MAX_MENU_MSG");
            if (title.size() > MAX_MENU_MSG) title.resize(MAX_MENU_MSG);
            menu_set_title(title.c_str());
            break;
        }
        case ME_SPEAK: {
            char buf[128];
            spch_pause_prefix(buf, c.label);
            spch_say(buf);
            break;
        }
        case ME_PROMPT:
            audp_set_item_text(c.label);
            break;
        default:
            break;
    }
}
