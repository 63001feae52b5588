// Seam until the head pointer is built: no box is shown (answered OK).
#include "access/headptr_disable.h"

int disable_headptr() {
    return 1;
}
