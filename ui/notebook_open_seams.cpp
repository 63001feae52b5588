// Opening a notebook is not built yet: no notebook has a record, so none opens.

#include "ui/notebook.h"

int nb_open(int, int, int) {
    return 0;
}
