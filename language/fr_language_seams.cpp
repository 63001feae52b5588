// Seams until French inflection exists: no French form is built.

#include "language/fr_language.h"

void fr_noun_morph(char *) {}
void fr_verb_morph(char *, int, int, int) {}
void fr_adj_morph(char *, int, int, int) {}
