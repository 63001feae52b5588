// Setup-page seam until the setup pages are built: no page has a Cancel row that needs
// the copy, so none is taken.

#include "ui/setup.h"

void settings_page_copy() {}
