// Seams until word prediction is built: no word list is ever shown or chosen, there is no
// prediction window to update, and no dictionary word is known.

#include "language/wp_input.h"
#include "ui/display.h"

int wp_words_shown = 0;
int wp_new_turn = 0;
int wp_text_typed = 0;
int wp_last_word_no = 0;

void wp_flash_stop() {}
uint8_t *wp_select_word(int) {
    return nullptr;
}
int wp_hit_test(int, int, KeyHighlight *) {
    return -1;
}
int wp_predictor_key_slot(int) {
    return -1;
}
void wp_update_prediction() {}
int wp_rect_is_empty() {
    return 1;
}
void wp_get_rect(Rect *out) {
    *out = Rect{};
}
void wp_strip_tildes(char *, int) {}
int wp_get_word(int, uint8_t *, char *) {
    return 0;
}
void wp_delete_typed_prefix() {}
int wp_find_word(const char *) {
    return 0;
}
int wp_find_word_or_stem(char *) {
    return 0;
}
