#pragma once
// User areas: re-applying the device settings after a load.

// Re-applies the settings record to the device (infrared, colours, scanning, with full also
// the serial speed; the sequence is cleared; levels, lights and voices).
void area_refresh_device(int full);
