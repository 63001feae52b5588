// Seam until the store's text entry exists: every entry is cancelled.

#include "vocabulary/store_text.h"

int store_enter_text(int, char *, int *, int, const char *, int, int, int, int) { return 0; }
