#pragma once
// The icon library: icon cells and the icon chooser. Every screen that shows icons in cells
// (menu grids, the activity row above the status line) draws them here.

// Draws one icon cell at grid row and column: 68-pixel cells in rows 0..2 while a menu
// runs, else the 80-pixel activity row (row 2 only). label and icon may be null; font -1
// takes the default; no_background skips the cell's background picture.
void draw_icon_cell(int row, int col, const char *label, const char *icon, int font,
                    int no_background, int selected);
// The same with font 0, no background and not selected.
void draw_icon_cell_plain(int row, int col, const char *label, const char *icon);
// Set by the German word-information menus while they run with the language German: every
// label is drawn in font 6.
extern int icon_cell_font6;

// The icon browser: start -1 opens the category list, -2 resumes where it was left,
// 0..127 opens the category of that icon. 1 when an icon was chosen (name of at most 8
// characters, label when given), 0 when cancelled.
int icon_choose(int start, char *name, char *label);

// ---- the icon library: category files under "ICONS\CATS\" ----

constexpr int ICON_TABLE_MAX = 4000;
constexpr int ICON_ENTRY_NAME = 37;   // file name field, terminator included
constexpr int ICON_ENTRY_LABEL = 33;  // label field, terminator included
constexpr int ICON_CATEGORY_MAX = 73;

// One entry of the table: an icon or a category file name and its label.
struct IconEntry {
    char name[ICON_ENTRY_NAME];
    char label[ICON_ENTRY_LABEL];
};
// Chooser levels.
enum { ICL_CATEGORIES = 0, ICL_SUBCATEGORIES = 1, ICL_ICONS = 2, ICL_LETTERS = 3 };
// The entry table of one run of the chooser or picker.
struct IconTable {
    IconEntry *entries = nullptr;  // ICON_TABLE_MAX entries while a chooser runs
    int count = 0;
    int first = 0;                              // first entry of the shown page
    char category[ICON_CATEGORY_MAX + 1] = "";  // the open category file, "FOLDER\NAME" below
    int level = ICL_CATEGORIES;
};
extern IconTable icon_tab;

// Takes and gives back the table's entries (the chooser does it around its run).
void icon_table_alloc();
void icon_table_free();

// Fills the table with the category files (or, at the sub-category level, the open
// category's sub-categories), each at the entry of its number; "IMPORTS" after them when
// with_imports is set and imports exist. show redraws the menu with min(27, count + 4) rows.
void read_categories(int show, int with_imports);
// Fills the table with the icons of the open category, imported icons assigned to it first;
// 0 when the category file cannot be read.
int read_category_icons(int show);
// Reads a letter file from entry start on, keeping names that begin with prefix (case-blind);
// the new count. For the "Alphabet" folder the matching imported icons are added and sorted.
int read_icon_list_file(const char *dev_path, const char *prefix, int start);
// Asks for start letters and lists the matching icons of "Alphabet" and "PCS"; 1 when any.
int find_icons_by_letter(int show);
// Appends the imported icons of a category (or, with a prefix, those beginning with it) from
// entry start; the new count.
int icon_imports_for_category(const char *category, int start, const char *prefix);

// Shows the category list only and lets the user pick one: 1 with its file name in name
// (ICON_ENTRY_NAME bytes), 0 when cancelled. title null: "Select Category".
int icon_pick_category(char *name, const char *title);
// Lets the user pick imported icons one after the other and deletes each after asking,
// until none is left or the user cancels.
void icon_delete_imports_menu();
