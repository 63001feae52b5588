// The language table holds English only until language switching exists.
#include "language/language.h"

void lang_table_init() {}
