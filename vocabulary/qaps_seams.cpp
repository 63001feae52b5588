// Seam until the default vocabulary sets are built: no set is loaded, the areas stay as
// the erase left them.

#include "vocabulary/qaps.h"

void qaps_factory_load() {}

// Seam until the demo vocabularies are built: the table is left as it is (empty).
int demovoc_scan() {
    return demovoc_count > 0;
}
