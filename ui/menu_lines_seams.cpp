// Until the list and text-row menus measure their lines, the line heights keep their first
// values.
#include "ui/menu.h"

int list_line_height = 21;
int text_line_height = 18;
