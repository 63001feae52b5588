// Status messages until they are built: the text goes straight onto the message line
// (without its five-second end).

#include <cstdio>

#include "runtime/status.h"
#include "ui/display.h"

void show_status_msg(const char *text) {
    char buf[MAX_MENU_MSG];
    snprintf(buf, sizeof buf, "%s", text ? text : "");
    set_menu_msg(buf);
}
