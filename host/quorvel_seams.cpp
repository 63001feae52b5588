// Seams until the mail, capture and word-processor hand-offs are built.

#include "host/quorvel.h"

// No mail program is kept loaded, so there is nothing to free.
void app_unload_mapi() {}

// No word processor or graphics program is known, so nothing is opened, saved or chosen.
void app_open_in_word_processor(int mode, const char *file) {
    (void)mode, (void)file;
}
int app_save_display(int open_after) {
    (void)open_after;
    return 0;
}
int choose_graphics_program(char *buf) {
    (void)buf;
    return 0;
}
int app_choose_word_processor(char *buf) {
    (void)buf;
    return 0;
}
// No capture file is written.
void view_screen_print() {}
// No file is chosen to send.
void app_email_file(int id) {
    (void)id;
}
void app_email_overlay() {}
