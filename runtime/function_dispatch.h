#pragma once
// The dispatcher lives with the other function-code tables.
#include "runtime/function.h"
