// Seam until the imports from older devices are built: no Halvrin file is loaded.
#include "access/import.h"

void halvrin_load() {}
