#pragma once
// User areas: six complete vocabularies, one current.

#include "vocabulary/dbase.h"

// The area's name into out (at least AREA_NAME_LEN + 1 bytes), or "Area %d" when it has
// none.
void area_get_name(int area, char *out);
