#pragma once
// Status messages: what the dispatcher needs besides show_status_msg.

// Stops the status-message timer and clears the showing flag.
void status_msg_cancel();
// Redraws the status line from the current state.
void status_line_refresh();
