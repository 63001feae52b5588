// Seams until the Icon Tutor and search database exist: there is no word-search image, so
// nothing is made, rebuilt or saved, and the stale flag stays as the vocabulary set it.

#include "language/tutor.h"

int search_db_stale = 0;
int it_is_search_db = 0;

void it_area_init(int allocate) {
    (void)allocate;
}
void it_area_free() {}
void it_save() {}
void it_rebuild_search_db() {}
// No search database can be had.
int it_search_db_ready() {
    return 0;
}
