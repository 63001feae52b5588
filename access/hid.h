#pragma once
// Keyboard and mouse emulation toward a host computer.

// Selects the computer-access keyboard layout (the [Globals] KbdLayout value).
void hid_set_layout(int layout);
