#pragma once
// Inside the icon module: what the library and the chooser share.

#include <string>

#include "language/Icon.h"

// The prefix of the last letter search.
extern char icon_last_prefix[ICON_ENTRY_LABEL];

// Shows the table's current page in the grid of its level (the category grid for the
// category and sub-category lists, the pick grid for icons), with its title.
void icon_grid_show();
// True when the entry below "ICONS\CATS\" is a folder (a category with sub-categories).
bool icon_category_is_folder(const char *category);
// The letter search for a typed prefix (its accented first letter folded in place).
int icon_find_by_prefix(char *text, int show);
// The text of a category's cell: the first line of its ".NAM" file, else its name.
std::string icon_category_display_name(const char *category);
