// Seam until icon import exists: there are no imported icons to delete.

#include "language/imprtico.h"

void icon_delete_all_imports() {}
