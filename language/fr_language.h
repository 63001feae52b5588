#pragma once
// French word forms: noun plurals, adjective agreement and verbs. Each builder leaves its
// form in MorphedWord (language.h), or leaves it null.

void fr_noun_morph(char *word);
void fr_verb_morph(char *word, int tense, int person, int force);
void fr_adj_morph(char *word, int form, int part_of_speech, int adj_class);
