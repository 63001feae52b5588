// Seam until memory transfer is built: no menu opens.
#include "access/qvt.h"

void qvt_menu() {}
