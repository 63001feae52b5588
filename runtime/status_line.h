#pragma once
// Kept for the files that include it: everything is declared in runtime/status.h.

#include "runtime/status.h"
