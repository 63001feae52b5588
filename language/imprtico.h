#pragma once
// Imported icon pictures.

#include <string>
#include <vector>

// Deletes every imported icon picture listed in the import list, then the list.
void icon_delete_all_imports();

// The list of imported icons and its pending list (names not yet given a category).
constexpr const char *IMPORTS_PATH = "ICONS\\CATS\\IMPORTS";
constexpr const char *IMPORTS_PENDING_PATH = "ICONS\\CATS\\IMPORTS.tmp";

// Removes the name's line from the import list and deletes the icon's picture.
void icon_delete_import(const char *name);
// The names of the import list (each line up to its tab) and their categories.
struct ImportLine {
    std::string name, category;
};
std::vector<ImportLine> icon_read_imports();

// 1 and the plain letter in *out for an accented Latin-1 letter (Windows-1252), else 0.
int fold_accented_letter(int ch, char *out);
