#pragma once
// Status messages on the device's message line.

// Shows text (at most 256 characters) on the message line for 5 seconds.
void show_status_msg(const char *text);

// 1 after SHIFT until the next character consumes it.
extern int shift_pending;
