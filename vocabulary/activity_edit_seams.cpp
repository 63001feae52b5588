// Seams until the activity menus exist: the key editor and the modify menu open nothing,
// and no activity is shown on a list key.

#include "vocabulary/activity_edit.h"

void act_edit(int, int, int, int) {}

int act_list_pick(int) {
    return -1;
}

void act_modify_menu(int) {}
