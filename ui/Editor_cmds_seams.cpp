// Seams until the editor commands are built: the caret, the text and the clipboard stay as
// they are, and no menu opens.

#include "ui/Editor_cmds.h"

void Editor_LineUp(Editor *) {}
void Editor_LineDown(Editor *) {}
void Editor_PageUp(Editor *) {}
void Editor_PageDown(Editor *) {}
void Editor_TextStart(Editor *) {}
void Editor_TextEnd(Editor *) {}
void Editor_SelectLeft(Editor *) {}
void Editor_SelectRight(Editor *) {}
void Editor_WordLeft(Editor *) {}
void Editor_WordRight(Editor *) {}
void Editor_SentenceLeft(Editor *) {}
void Editor_SentenceRight(Editor *) {}
void Editor_Home(Editor *) {}
void Editor_End(Editor *) {}
void Editor_DeleteChar(Editor *) {}
void Editor_DeleteWord(Editor *) {}
void Editor_BlockMark(Editor *) {}
void Editor_ClearDisplay(Editor *) {}
void Editor_Cut(Editor *) {}
void Editor_Copy(Editor *) {}
void Editor_Paste(Editor *) {}
void Editor_ClearPendingInsert(Editor *) {}

void edit_mode_cycle() {}
void edit_menu() {}
void find_replace_menu() {}
void edit_datetime_insert(int) {}
