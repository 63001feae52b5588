// Until the editors exist there are no text windows to build and no mark to clear.
#include "ui/Editor.h"

void show_text_area(int) {}
void editor_clear_mark() {}
