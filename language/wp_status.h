#pragma once
// Word prediction: its fields of the settings record.

#include "runtime/settings.h"

// Writes the word-prediction fields of a record: byte 137 = 0x8A, byte 138 bit 0 set and
// bits 1-2 cleared, byte 139 = 6, the backspace command (ESC "BACKSPACE.") with its zero
// from byte 140, bytes 160-165 = 0xFF.
void wp_status_defaults(DeviceSettings &record);
