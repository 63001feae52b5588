#pragma once
// Key input state that WAIT ANY KEY sets.

// Set while WAIT ANY KEY waits: the idle pump hands no switch event to the scanning.
extern int wait_any_key_waiting;
