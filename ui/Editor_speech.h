#pragma once
// What speech uses of the editors: the abbreviation list and sentence bounds.

class Editor;

// Compares text (len bytes, its last byte a '.') less its last byte with the abbreviation
// list; 1 on a match. With replace, a match ends the text after the abbreviation and
// spaced entries followed by '.' are rewritten to their compact form (the answer is then 1
// when the whole text was that occurrence). 0 when the language is not English or len is 0.
int match_word_list(char *text, int len, int replace);
// The sentence around the editor's caret; 0 when there is none.
int speak_sentence_text(Editor *ed, int *start, int *len);
// Moves the caret to the start of the next sentence.
void editor_sentence_right(Editor *ed);
