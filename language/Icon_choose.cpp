// The icon chooser and the category picker: grids of the menu engine over the entry table
// of the icon library.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "language/Icon.h"
#include "language/Icon_grid.h"
#include "language/imprtico.h"
#include "platform/text.h"
#include "runtime/prompts.h"
#include "speech/audp.h"
#include "ui/menu.h"
#include "vocabulary/activity.h"
#include "vocabulary/keytab.h"

namespace {

// Runs one menu grid that moves between category, sub-category, icon and letter-search lists
// without leaving the menu. The public functions set the mode and the table's level, fill the
// table with show 0, and call run(), which blocks until a handler clears in_menu. Handlers then
// change icon_tab.level and refill the table, and icon_grid_show swaps the rows and title to
// match. The result comes back through s_chosen, an index into the table, so it must be read
// before icon_table_free. The mode decides whether picking a category opens it or ends the run,
// and where Cancel leads.
enum {
    P_DELETE_ICON_ASK = 642,
    P_SELECT_CATEGORY = 644,
    P_SELECT_SUBCATEGORY = 645,
    P_SELECT_ICON = 646,
    P_MORE_ITEMS = 583,
    P_PREV_ITEMS = 651,
    P_LETTERS = 612,
};
constexpr int GRID_BUTTONS = 3;
constexpr int GRID_CELLS = 24;
constexpr int CATEGORY_PAGE = 23;  // the category grid's first cell is the letter cell
constexpr int PICK_PAGE = 24;

enum Mode { MODE_CHOOSE, MODE_PICK_CATEGORY, MODE_DELETE_IMPORTS };

Mode s_mode = MODE_CHOOSE;
int s_chosen = -1;                   // entry chosen, -1 none
// Stays set for the whole run, so coming back from a sub-category's icons to the list still leaves
// Cancel ending the menu there.
int s_direct_sub = 0;                // opened at a sub-category list: Cancel there ends
int s_letter_from = ICL_CATEGORIES;  // the level a letter search started from
char s_letter_folder[ICON_CATEGORY_MAX + 1] = "";
const char *s_title = nullptr;  // the picker's own title

// Where the last choice left off, for start -2.
int s_resume_level = -1;
// Written only when an icon is chosen; a cancelled run keeps the earlier place.
char s_resume_category[ICON_CATEGORY_MAX + 1] = "";
char s_resume_prefix[ICON_ENTRY_LABEL] = "";

bool icon_level() {
    return icon_tab.level == ICL_ICONS || icon_tab.level == ICL_LETTERS;
}
int page_size() {
    return icon_level() ? PICK_PAGE : CATEGORY_PAGE;
}

// Works on single bytes: a-z and 0xE0 to 0xFC drop by 32, so 0xE9 becomes 0xC9. 0xF7 is left alone
// because it is the division sign, not a letter.
void upper(std::string &s) {
    for (char &c : s) {
        uint8_t b = uint8_t(c);
        if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFC && b != 0xF7)) c = char(b - 32);
    }
}

// A position holds the row in its high four bits and the column in the low ones, with eight
// columns to a row: 0x12 is row 1, column 2, index 10.
int cell_index(int position) {
    return (position >> 4) * 8 + (position & 15);
}

// The entry a cell shows, -1 for none (the letter cell, or past the table).
int cell_entry(int position) {
    int i = cell_index(position);
    if (!icon_level()) {
        if (i == 0) return -1;
        // The letter cell takes index 0 on each category page, so entries start one cell later:
        // with first at 23, position 0x01 shows entry 23.
        i--;
    }
    int e = icon_tab.first + i;
    return e < icon_tab.count ? e : -1;
}

// At the sub-category level the table holds bare file names, so the open folder is put in front to
// get a path below the category directory.
std::string entry_path(int e) {
    std::string name = icon_tab.entries[e].name;
    if (icon_tab.level == ICL_SUBCATEGORIES) return std::string(icon_tab.category) + "\\" + name;
    return name;
}

// The text a cell shows and speaks.
std::string cell_text(int position) {
    // The picker keeps the first cell but leaves it blank, so the entries sit in the same cells in
    // both modes.
    if (!icon_level() && cell_index(position) == 0)
        return s_mode == MODE_PICK_CATEGORY ? "" : prompt_text(P_LETTERS);
    int e = cell_entry(position);
    if (e < 0) return "";
    const IconEntry &en = icon_tab.entries[e];
    std::string s;
    // Entries with an empty name are gaps in the category numbering; they give an empty text and
    // draw as blank cells.
    if (icon_level())
        s = en.label[0] ? en.label : en.name;
    else if (en.name[0])
        s = icon_category_display_name(entry_path(e).c_str());
    upper(s);
    return s;
}

void draw_cell(int position) {
    int r = position >> 4, c = position & 15;
    std::string text = cell_text(position);
    int e = cell_entry(position);
    const char *icon = icon_level() && e >= 0 ? icon_tab.entries[e].name : nullptr;
    draw_icon_cell(r, c, text.empty() ? nullptr : text.c_str(), icon, -1, 0, 0);
    if (!act_grid_none_selected && act_grid_cursor == cell_index(position))
        act_draw_cell_frame(position, 0);
}

// Opens the category list (or the open category's sub-categories) at the given level.
void show_categories(int level) {
    // The level must be set before the read, since read_categories looks at it to choose the
    // directory. At the sub-category level icon_tab.category must already hold the folder.
    icon_tab.level = level;
    if (level == ICL_CATEGORIES) icon_tab.category[0] = 0;
    read_categories(1, s_mode == MODE_CHOOSE);
}

// Opens a category's icons, or its sub-categories when it is a folder.
void open_category(const std::string &path) {
    // path is a string of its own even when a caller passes icon_tab.category, because the
    // conversion makes a temporary; the buffer is not copied onto itself.
    snprintf(icon_tab.category, sizeof icon_tab.category, "%s", path.c_str());
    if (icon_category_is_folder(icon_tab.category)) {
        show_categories(ICL_SUBCATEGORIES);
    } else {
        icon_tab.level = ICL_ICONS;
        if (!read_category_icons(1)) {
            // A failed read leaves the old count in place, so it is cleared here. The grid then
            // has only its three buttons, and Cancel still leads back.
            icon_tab.count = icon_tab.first = 0;
            icon_grid_show();
        }
    }
}

void letter_search() {
    int from = icon_tab.level;
    char folder[ICON_CATEGORY_MAX + 1];
    memcpy(folder, icon_tab.category, sizeof folder);
    int saved_level = icon_tab.level;
    // A search without a hit stores no entry and leaves count and first alone, so the earlier list
    // can simply be redrawn. On success the level becomes ICL_LETTERS, which is why level and
    // folder are saved beforehand for Cancel.
    if (!find_icons_by_letter(0)) {
        // Nothing found: the list that was shown stays.
        icon_tab.level = saved_level;
        menu_redraw(1);
        return;
    }
    s_letter_from = from;
    memcpy(s_letter_folder, folder, sizeof folder);
    icon_grid_show();
}

void cell(int event, int position) {
    switch (event) {
        case ME_DRAW:
            draw_cell(position);
            break;
        case ME_ACTIVATE: {
            act_grid_cursor = cell_index(position);
            if (!icon_level() && cell_index(position) == 0) {
                if (s_mode != MODE_PICK_CATEGORY) letter_search();
                break;
            }
            int e = cell_entry(position);
            // Gaps in the category numbering cannot be picked.
            if (e < 0 || !icon_tab.entries[e].name[0]) break;
            // The picker takes a category at once, even one that is a folder; the chooser opens it
            // instead.
            if (icon_level() || s_mode == MODE_PICK_CATEGORY) {
                s_chosen = e;
                in_menu = 0;
            } else {
                open_category(entry_path(e));
            }
            break;
        }
        case ME_SPEAK:
            menu_speak_text(cell_text(position).c_str());
            break;
        case ME_PROMPT:
            audp_set_item_text(cell_text(position).c_str());
            break;
        default:
            break;
    }
}

void page_to(int first) {
    icon_tab.first = first;
    // The category grid needs one more row than the pick grid, for the letter cell. With 50
    // categories and first at 46, that is 50 - 46 + 4 = 8 rows.
    int extra = icon_level() ? GRID_BUTTONS : GRID_BUTTONS + 1;
    menu_rows = std::min(GRID_BUTTONS + GRID_CELLS, icon_tab.count - first + extra);
    menu_redraw(1);
}

void more_items(int event, int) {
    if (event != ME_ACTIVATE || icon_tab.count <= page_size()) return;
    int next = icon_tab.first + page_size();
    // Paging wraps round: 50 categories in pages of 23 go 0, 23, 46 and back to 0.
    page_to(next >= icon_tab.count ? 0 : next);
}

void prev_items(int event, int) {
    if (event != ME_ACTIVATE || icon_tab.count <= page_size()) return;
    int n = page_size();
    // From the first page this jumps to the last. Taking one off the count matters when the pages
    // fill exactly: 46 entries give 23 * (45 / 23) = 23, whereas 46 / 23 would lead to an empty
    // page.
    page_to(icon_tab.first == 0 ? n * ((icon_tab.count - 1) / n) : icon_tab.first - n);
}

void cancel(int event, int) {
    if (event != ME_ACTIVATE) return;
    switch (icon_tab.level) {
        case ICL_LETTERS:
            icon_tab.level = s_letter_from;
            memcpy(icon_tab.category, s_letter_folder, sizeof icon_tab.category);
            if (s_letter_from == ICL_ICONS)
                open_category(icon_tab.category);
            else
                show_categories(s_letter_from);
            break;
        case ICL_ICONS: {
            if (s_mode == MODE_DELETE_IMPORTS) {
                in_menu = 0;
                break;
            }
            // An icon list inside a folder has a path like "FOLDER\NAME"; cutting at the last
            // backslash leaves the folder whose sub-categories are shown again.
            char *slash = strrchr(icon_tab.category, '\\');
            if (slash) {
                *slash = 0;
                show_categories(ICL_SUBCATEGORIES);
            } else {
                show_categories(ICL_CATEGORIES);
            }
            break;
        }
        case ICL_SUBCATEGORIES:
            if (s_direct_sub)
                in_menu = 0;
            else
                show_categories(ICL_CATEGORIES);
            break;
        default:
            in_menu = 0;
            break;
    }
}

struct Grid {
    DevMenuRow rows[GRID_BUTTONS + GRID_CELLS];
};
// The buttons come first so that a smaller menu_rows drops cells from the end and keeps the
// buttons. Cell positions are the inverse of cell_index: i = 10 gives 0x12.
constexpr Grid make_grid() {
    Grid g{};
    g.rows[0] = {more_items, P_MORE_ITEMS, 0x06, 7, 0};
    g.rows[1] = {prev_items, P_PREV_ITEMS, 0x16, 8, 0};
    g.rows[2] = {cancel, P_CANCEL, 0x26, 9, 0};
    for (int i = 0; i < GRID_CELLS; i++)
        g.rows[GRID_BUTTONS + i] = {cell, -1, uint8_t((i / 8) << 4 | (i % 8)), 0, 11};
    return g;
}
// Both grids have the same rows: in the category grid the first cell is the letter cell.
constexpr Grid kCategoryGrid = make_grid();
constexpr Grid kPickGrid = make_grid();

const char *level_title() {
    if (s_title && !icon_level()) return s_title;
    int id = icon_tab.level == ICL_CATEGORIES      ? P_SELECT_CATEGORY
             : icon_tab.level == ICL_SUBCATEGORIES ? P_SELECT_SUBCATEGORY
                                                   : P_SELECT_ICON;
    return prompt_text(id);
}

int start_rows() {
    int extra = icon_level() ? GRID_BUTTONS : GRID_BUTTONS + 1;
    return std::min(GRID_BUTTONS + GRID_CELLS, icon_tab.count - icon_tab.first + extra);
}

// Runs the grid of the level the table is at; s_chosen tells the result.
void run() {
    void (*old_hook)(int) = menu_fn_hook;
    int old_cursor = act_grid_cursor, old_none = act_grid_none_selected;
    menu_fn_hook = act_menu_keys;
    act_grid_none_selected = 1;
    act_grid_cursor = 0;
    s_chosen = -1;
    menu_run(icon_level() ? kPickGrid.rows : kCategoryGrid.rows, start_rows(), level_title(), 1, 1,
             0);
    menu_fn_hook = old_hook;
    act_grid_cursor = old_cursor;
    act_grid_none_selected = old_none;
}

// Copies text cut to size - 1 bytes.
void copy_name(char *out, size_t size, const char *text) {
    size_t n = std::min(strlen(text), size - 1);
    memcpy(out, text, n);
    out[n] = 0;
}

}  // namespace

void icon_grid_show() {
    // The handlers refill the table while the menu runs; outside a menu there is nothing to
    // redraw, and run() sets up rows and title itself.
    if (!in_menu) return;
    menutab = icon_level() ? kPickGrid.rows : kCategoryGrid.rows;
    menu_first = 0;
    menu_rows = start_rows();
    act_grid_cursor = 0;
    menu_set_title(level_title());
    menu_redraw(1);
}

int icon_choose(int start, char *name, char *label) {
    if (name) name[0] = 0;
    if (label) label[0] = 0;
    icon_table_alloc();
    s_mode = MODE_CHOOSE;
    s_title = nullptr;
    s_direct_sub = 0;
    bool opened = false;
    if (start >= 0 && start < N_ICONS) {
        // The extra zero byte ends the name even when it fills the whole record field.
        char pic[ICON_NAME_SIZE + 1] = {};
        memcpy(pic, &icontab[start][ICONREC_FILE], ICON_NAME_SIZE);
        if (!pic[0]) strcpy(pic, "BLANK");
        snprintf(icon_tab.category, sizeof icon_tab.category, "%s.MPH", pic);
        if (icon_category_is_folder(icon_tab.category)) {
            icon_tab.level = ICL_SUBCATEGORIES;
            s_direct_sub = 1;
            read_categories(0, 0);
            opened = true;
        } else {
            icon_tab.level = ICL_ICONS;
            opened = read_category_icons(0) != 0;
        }
    } else if (start == -2 && s_resume_level == ICL_LETTERS) {
        char prefix[ICON_ENTRY_LABEL];
        // The search folds the first letter in its argument, so it gets a copy and the remembered
        // prefix stays as it was.
        memcpy(prefix, s_resume_prefix, sizeof prefix);
        icon_tab.level = ICL_LETTERS;
        s_letter_from = ICL_CATEGORIES;
        s_letter_folder[0] = 0;
        opened = icon_find_by_prefix(prefix, 0) != 0;
    } else if (start == -2 && s_resume_level >= 0 && s_resume_category[0]) {
        memcpy(icon_tab.category, s_resume_category, sizeof icon_tab.category);
        if (icon_category_is_folder(icon_tab.category)) {
            icon_tab.level = ICL_SUBCATEGORIES;
            s_direct_sub = 1;
            read_categories(0, 0);
            opened = true;
        } else {
            icon_tab.level = ICL_ICONS;
            opened = read_category_icons(0) != 0;
        }
    }
    // Any start that could not be opened, such as a missing category file or a remembered search
    // that now finds nothing, falls back to the category list.
    if (!opened) {
        icon_tab.level = ICL_CATEGORIES;
        icon_tab.category[0] = 0;
        read_categories(0, 1);
    }
    run();
    int ok = 0;
    if (s_chosen >= 0) {
        const IconEntry &e = icon_tab.entries[s_chosen];
        // name needs room for ICON_NAME_SIZE bytes and label for ICON_ENTRY_LABEL; longer texts
        // are cut. An icon without a label returns its name as the label, and both go through the
        // same byte folding.
        if (name) copy_name(name, ICON_NAME_SIZE, e.name);
        if (label) {
            copy_name(label, ICON_ENTRY_LABEL, e.label[0] ? e.label : e.name);
            for (char *c = label; *c; c++) *c = char(text_fold_byte(uint8_t(*c)));
        }
        s_resume_level = icon_tab.level;
        memcpy(s_resume_category, icon_tab.category, sizeof s_resume_category);
        if (icon_tab.level == ICL_LETTERS)
            memcpy(s_resume_prefix, icon_last_prefix, sizeof s_resume_prefix);
        ok = 1;
    }
    icon_table_free();
    return ok;
}

int icon_pick_category(char *name, const char *title) {
    if (name) name[0] = 0;
    icon_table_alloc();
    s_mode = MODE_PICK_CATEGORY;
    s_title = title;
    s_direct_sub = 0;
    icon_tab.level = ICL_CATEGORIES;
    icon_tab.category[0] = 0;
    read_categories(0, 0);
    run();
    int ok = 0;
    if (s_chosen >= 0) {
        if (name) copy_name(name, ICON_ENTRY_NAME, icon_tab.entries[s_chosen].name);
        ok = 1;
    }
    // The title belongs to the caller, so the pointer is dropped before returning.
    s_mode = MODE_CHOOSE;
    s_title = nullptr;
    icon_table_free();
    return ok;
}

void icon_delete_imports_menu() {
    for (;;) {
        // The table is built anew each round, so a deleted icon is gone from the next list. Both
        // breaks leave the loop with the table still allocated; the call after the loop frees it.
        icon_table_alloc();
        s_mode = MODE_DELETE_IMPORTS;
        s_title = nullptr;
        snprintf(icon_tab.category, sizeof icon_tab.category, "IMPORTS");
        icon_tab.level = ICL_ICONS;
        read_category_icons(0);
        if (icon_tab.count == 0) break;
        run();
        if (s_chosen < 0) break;
        char chosen[ICON_ENTRY_NAME];
        // The name is copied out before the table is freed, and the dialog and the deletion use
        // the copy.
        copy_name(chosen, sizeof chosen, icon_tab.entries[s_chosen].name);
        icon_table_free();
        char text[MAX_MSGBOX_LEN + 1];
        snprintf(text, sizeof text, prompt_text(P_DELETE_ICON_ASK), chosen);
        if (msgbox(MSGBOX_YESNO, text) == 6) icon_delete_import(chosen);
    }
    s_mode = MODE_CHOOSE;
    icon_table_free();
}
