#pragma once
// Text editors: the workspace, the notebook and the text entries.

// What the device screen uses of an editor: its hide count and hiding and showing it.
class Editor {
  public:
    // Hide counts nest: the window shows again when the count returns to 0.
    void Hide();
    void Show();
    int m_iHideCount = 0;
};

// The current text window and the two editors (null until the editors exist).
extern Editor *crntedit;
extern Editor *workspace;
extern Editor *notebook;

// Builds the two text windows and reopens the open notebook.
void show_text_area(int create);
// Clears the current text window's mark (where the last message's text began).
void editor_clear_mark();
