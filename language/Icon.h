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

// The icon browser: start -1 opens the category list, -2 resumes where it was left,
// 0..127 opens the category of that icon. 1 when an icon was chosen (name of at most 8
// characters, label when given), 0 when cancelled.
int icon_choose(int start, char *name, char *label);
