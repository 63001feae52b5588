#pragma once
// Editor commands the function codes run on an editor: cursor moves, deletions, block
// marking, the clipboard, the edit menus and date and time insertion.

class Editor;

void Editor_LineUp(Editor *e);
void Editor_LineDown(Editor *e);
void Editor_PageUp(Editor *e);
void Editor_PageDown(Editor *e);
void Editor_TextStart(Editor *e);
void Editor_TextEnd(Editor *e);
void Editor_SelectLeft(Editor *e);
void Editor_SelectRight(Editor *e);
void Editor_WordLeft(Editor *e);
void Editor_WordRight(Editor *e);
void Editor_SentenceLeft(Editor *e);
void Editor_SentenceRight(Editor *e);
void Editor_Home(Editor *e);
void Editor_End(Editor *e);
void Editor_DeleteChar(Editor *e);
void Editor_DeleteWord(Editor *e);
void Editor_BlockMark(Editor *e);
void Editor_ClearDisplay(Editor *e);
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
