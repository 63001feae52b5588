// Seams until the word-prediction dictionary exists: no dictionary is loaded or written.

#include "language/wpdbase.h"

int wp_dict_changed = 0;

void wp_dict_load(const char *folder) {
    (void)folder;
}
void wp_dict_load_default() {}
void wp_dict_save() {}
