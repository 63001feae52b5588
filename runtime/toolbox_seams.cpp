// Seams until toolbox mode is built: the toolbox neither opens nor closes.

#include "runtime/toolbox.h"

void open_toolbox() {}
void close_toolbox() {}
void toggle_toolbox() {}
