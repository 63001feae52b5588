#pragma once
// The Cancel rows of the setup pages. On activate each puts back the settings record copied
// when the page opened (settings_page_copy), keeping the toolbox as it is, and ends the menu.

#include "ui/setup.h"

// Also settles the IrDA link when the Output Method was changed to or from IrDA.
void menu_cancel_a(int event, int position);
// Then reconfigures scanning.
void menu_cancel_b(int event, int position);
// Then re-applies the volume, pitch and contrast levels.
void menu_cancel_c(int event, int position);
// Writes the whole copy back, the toolbox bit included.
void settings_page_restore();
