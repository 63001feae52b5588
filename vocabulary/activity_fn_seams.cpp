// Seams until activities, dice and activity menus are built: nothing runs, no activity is
// found or named, and the chooser answers Cancel.

#include "vocabulary/activity_fn.h"

void random_choice(int) {}
void roll_dice(int) {}
void act_choose_activity() {}
void act_more_items() {}
void act_set_activity(int, int) {}
void act_menu() {}
void act_create_menu() {}
void act_dyn_menu() {}
int act_find_by_name(const char *) {
    return -1;
}
int act_get_name(int, char *out, int max) {
    if (out && max > 0) out[0] = 0;
    return 0;
}
int act_select(int) {
    return -1;
}
int dice_menu() {
    return 1;
}
