#pragma once
// Scanning state that WAIT ANY KEY reads.

// The oldest switch event, -1 when none.
int scan_get_switch();
// 1 when a scan method is active (not the row for no scanning).
int scan_method_active();
// The key held by a scan selection (its pending state cleared), -1 when none.
int scan_take_held_key();
