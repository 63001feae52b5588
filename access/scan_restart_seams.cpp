// Seam until the scanning engine is built: there is no scan to restart.

#include "access/scan_restart.h"

void scan_restart() {}
