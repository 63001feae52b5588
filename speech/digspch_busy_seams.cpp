// Seam until recorded speech exists: no recording ever runs.

#include "speech/digspch.h"

int rsp_recording_busy = 0;
