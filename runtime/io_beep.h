#pragma once
// The beeps now live with the other hardware substitutes; include runtime/io_hw.h.
#include "runtime/io_hw.h"
