#pragma once
// The error beep of the hardware substitutes.

// Error beep; always 1, so a caller can beep and return its failure in one statement.
int io_beep();
