// Seams until German inflection exists: no German form is built or named.

#include "language/ger_language.h"

// Gives callers a defined empty result for German forms: out buffers become empty strings, the
// modal test says 0, the infinitive is null, and words and codes passed in are left as they were.
void ger_morph_noun(char *, int) {}
void ger_morph_verb(char *, int, int, int) {}
void ger_morph_adjective(char *, int, int, int) {}
void ger_noun_form(const char *, char *out, uint16_t) {
    out[0] = 0;
}
void ger_noun_form_b(const char *, char *out, uint16_t) {
    out[0] = 0;
}
void ger_noun_form_c(const char *, char *out, uint16_t) {
    out[0] = 0;
}
int ger_is_modal_verb(const char *) {
    return 0;
}
void ger_set_umlaut_pos(uint8_t *, const char *) {}
char *ger_verb_infinitive(char *, const char *) {
    return nullptr;
}
int ger_list_verb_forms(const char *, const uint8_t *, char *, int, char *) {
    return 1;
}
