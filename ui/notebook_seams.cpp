// Notebook seams until the notebooks are built: no notebook record exists, none is locked.

#include "ui/notebook.h"

int nb_locked = 0;

int nb_get_record(uint8_t *out, int id) {
    return 0;
}
