#pragma once
// The Cancel row of the setup pages.

#include "ui/setup.h"

// On activate puts back the settings record copied when the page opened (settings_page_copy)
// and ends the menu.
void menu_cancel_a(int event, int position);
