// Seam until memory transfer is built: no menu opens and no medium is ever found.
#include "access/qvt.h"

void qvt_menu() {}

int qvt_connect(int, int) {
    return 0;
}
