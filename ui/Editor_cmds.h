#pragma once
// Editor commands the function codes run on an editor besides its own members (the cursor,
// selection and deletion commands of ui/Editor.h): the clipboard, the edit menus and date
// and time insertion.

class Editor;

void Editor_Cut(Editor *e);
void Editor_Copy(Editor *e);
void Editor_Paste(Editor *e);
// Forgets where the next insertion was to go (the pending-insert position -1).
void Editor_ClearPendingInsert(Editor *e);

// Steps the cursor-move unit (edit_mode) on.
void edit_mode_cycle();
void edit_menu();
void find_replace_menu();
// Types the date (3) or the time (2) into the current text window.
void edit_datetime_insert(int which);
