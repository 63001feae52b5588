// Seams until the language word forms are built: no form is made and none is named.
#include "language/word_forms.h"

void lang_noun_form(int, int) {}
void lang_verb_form(int, int, int, int) {}
void lang_adjective_form(int, int, int, int, int) {}
int lang_form_names(int, int, int, char *out, int max) {
    if (out && max > 0) out[0] = 0;
    return 0;
}
