#pragma once
// The item walker's state as the activity log reads it.
#include "runtime/exec.h"
#include "runtime/io.h"
