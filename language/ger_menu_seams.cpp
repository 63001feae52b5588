// Seams until the German word-information menus exist: no German word is stored or
// changed, a delete asks its plain question, and every review line is shown as it is.

#include <cstdio>

#include "language/ger_menu.h"
#include "ui/menu.h"

int ger_edit_word_info(char *, int, const uint8_t *) {
    return 0;
}

int ger_delete_confirm(const char *word, const uint8_t *, const char *prompt) {
    if (!prompt) return 1;
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, prompt, word);
    return msgbox(MSGBOX_YESNO, text) == 6;
}

char *ger_fit_info_line(const char *) {
    return nullptr;
}
