// Seam until the word window is drawn: there is no word list to draw again.

#include "language/wordpred.h"

void wp_draw_words() {}
