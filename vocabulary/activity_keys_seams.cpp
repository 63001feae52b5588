// Seams until activities are built: no dynamic activity is shown, no activity key has a
// record, there is no list to choose from (the beep of an empty list), nothing to draw and
// no activity cell under any point.

#include "runtime/io_hw.h"
#include "vocabulary/activity_keys.h"

int act_dynamic = -1;
int act_dynamic_frame = 0;

int act_read_key(int, int, int, uint8_t **msg, char *label, char *icon, uint32_t *recorded) {
    if (msg && *msg) (*msg)[0] = 0;
    if (label) label[0] = 0;
    if (icon) icon[0] = 0;
    if (recorded) *recorded = 0;
    return -1;
}
void act_choose_from_list(int) {
    io_beep();
}
void act_show_frame() {}
int act_list_hit(int, int, KeyHighlight *) {
    return -1;
}
