#pragma once
// Entry modes and themes: what the function codes run.
#include "vocabulary/smblx.h"
