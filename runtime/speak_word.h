#pragma once
// PLURAL, and speaking the word, the time and the date.

// Turns the last word of the current editor into its plural.
void morph_word();
// code 95 SPEAK WORD or 90 SPEAK NEXT WORD.
void speak_word(int code);
// which 2 the time, 3 the date.
void speak_time_date(int which);
// The word at p, a position in the current editor's text (its caret): start and length and
// 1, or 0 when there is none. Blanks give no word for SPEAK WORD and SPEAK NEXT WORD (the
// current function code).
int find_word_bounds(const char *p, const char *&start, int &length);
