#pragma once
// The serial port driver. No port ever opens on the PC.

// Empties the receive and send rings of the main output port.
void serial_reset();
