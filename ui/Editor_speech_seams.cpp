// Seams until the editor's abbreviations and sentence moves exist: no abbreviation is
// known, there is no sentence to speak and the caret stays where it is.

#include "ui/Editor_speech.h"

int match_word_list(char *, int, int) { return 0; }
int speak_sentence_text(Editor *, int *start, int *len) {
    *start = 0;
    *len = 0;
    return 0;
}
void editor_sentence_right(Editor *) {}
