// Seam until the dictionary review exists: every line fits whole.

#include <cstring>

#include "language/wp_review.h"

int wp_fit_text(const char *text, int, int) {
    return int(strlen(text));
}
