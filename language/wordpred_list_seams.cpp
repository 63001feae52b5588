// Word-prediction list seam until prediction is built: no list is ever shown.

#include "language/wp_list.h"

void wp_list_reset(int) {}
