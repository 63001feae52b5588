#pragma once
// The dictionary review: what other modules use of it.

// How many characters of text fit on lines lines of width pixels in font 2 with word
// breaks: the text's length when it fits whole.
int wp_fit_text(const char *text, int width, int lines);
