// Seam until memory transfer is built: no menu opens and no medium is ever found.
#include "access/qvt.h"

void qvt_menu() {}

int qvt_connect(int, int) {
    return 0;
}

// Seam until the memory-transfer load is built: no add-on vocabulary is loaded.
int qvt_load_addon() {
    return 0;
}
