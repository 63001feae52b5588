// No head pointer can be connected yet: nothing to start.
#include "access/headptr.h"

void headptr_start() {}
