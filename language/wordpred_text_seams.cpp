// The hard-space conversion of word prediction, which the editor needs before the word
// prediction text services exist; the whole of its behaviour.

#include "language/wordpred.h"

void underscore_to_hard_space(char *text) {
    for (char *p = text; p && *p; p++)
        if (*p == '_') *p = char(0x80);
}
