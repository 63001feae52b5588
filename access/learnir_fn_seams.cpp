// Seams until infrared learning is built: no menu opens, nothing is sent, the picker
// answers Cancel and no name is found.
#include "access/learnir_fn.h"

void learnir_setup_menu() {}
void learnir_send_command(int) {}
int learnir_pick_function(int) {
    return -1;
}
int learnir_find_device_link(int, char *name) {
    if (name) name[0] = 0;
    return 0;
}
int learnir_find_function_link(int, int, char *name) {
    if (name) name[0] = 0;
    return 0;
}
