#pragma once
// What the main loop uses of the icon-sequence engine and the entry modes.
#include "vocabulary/smblx.h"
