// Seam until notebooks are built: no notebook files are deleted.

#include "ui/notebook_files.h"

void nb_delete_area_files(int area) {
    (void)area;
}
