// Seams until the word-processor hand-off is built.

#include "host/quorvel.h"

// No word processor is known, so nothing is opened, saved or chosen.
void app_open_in_word_processor(int mode, const char *file) {
    (void)mode, (void)file;
}
int app_save_display(int open_after) {
    (void)open_after;
    return 0;
}
int app_choose_word_processor(char *buf) {
    (void)buf;
    return 0;
}
