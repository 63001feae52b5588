// Seam until the overlay editor exists: it never runs.

#include "host/face.h"

int olay_editing = 0;
