#pragma once
// Word forms of the current language (MORPH NOUN, VERB, ADJECTIVE).

void lang_noun_form(int a, int p1);
void lang_verb_form(int a, int p1, int p2, int b);
void lang_adjective_form(int a, int p1, int p2, int b, int c);
// Names of the grammatical forms in the parameters of code 108..110 into out (max bytes):
// the length, 0 when the language has none.
int lang_form_names(int code, int p1, int p2, char *out, int max);
