// Random-keys test seam until the debugging menu is built: the test never runs.

#include "ui/debug.h"

int RandomKeysMarker = 0;
