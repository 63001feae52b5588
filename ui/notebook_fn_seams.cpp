// Seams until the notebook menus and index are built: nothing opens, closes or speaks, no
// notebook is found or named and the chooser answers Cancel. The key form is complete.

#include "ui/notebook_fn.h"

void nb_menu() {}
void nb_toggle_view() {}
void nb_close_current() {}
void nb_speak(int) {}
void nb_close_for_power_off(int) {}
int nb_key_to_id(int k1, int k2) {
    return (k1 & 63) | ((k2 & 63) << 6);
}
void nb_id_to_key(int id, uint8_t *key) {
    key[0] = uint8_t((id & 63) | 0x40);
    key[1] = uint8_t(((id >> 6) & 63) | 0x40);
}
int nb_find_by_name(const char *) {
    return -1;
}
int nb_get_name(int, char *out, int max) {
    if (out && max > 0) out[0] = 0;
    return 0;
}
int nb_select(int) {
    return -1;
}
