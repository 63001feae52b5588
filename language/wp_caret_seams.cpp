// Seams until word prediction reads them: the slots are only held.
#include "language/wp_caret.h"

int wp_caret_before = 0;
int wp_caret_moved = 0;
