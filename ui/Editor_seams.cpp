// Editor seams until the editor is built: no editors exist, and hiding or showing one
// changes only its hide count.

#include "ui/Editor.h"

Editor *crntedit = nullptr;
Editor *workspace = nullptr;
Editor *notebook = nullptr;

void Editor::Hide() {
    m_iHideCount++;
}

void Editor::Show() {
    if (m_iHideCount > 0) m_iHideCount--;
}
