// Until the icon-sequence engine exists there is no sequence to set up, show or clear.
#include "vocabulary/smblx.h"

void smblx_init() {}
void smblx_show(int, int) {}
void smblx_clear(int, int) {}
