// Seams until the status messages are built: no message is timed, so none is cancelled,
// and the status line is left as it is.

#include "runtime/status_cancel.h"

void status_msg_cancel() {}
void status_line_refresh() {}
