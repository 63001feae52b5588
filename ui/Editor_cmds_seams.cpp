// Seams until the clipboard and edit-menu commands are built: the text and the clipboard
// stay as they are, and no menu opens.

#include "ui/Editor_cmds.h"

void Editor_Cut(Editor *) {}
void Editor_Copy(Editor *) {}
void Editor_Paste(Editor *) {}
void Editor_ClearPendingInsert(Editor *) {}

void edit_menu() {}
void find_replace_menu() {}
void edit_datetime_insert(int) {}
