#pragma once
// Switch scanning: restarting the scan.

// Stops both scan timers and the scan prompt, resets the scan position and lights the first
// block or the whole field.
void scan_restart();
