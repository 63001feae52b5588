#pragma once
// Keyboard and mouse emulation toward a host computer.

#include <cstdint>

// Selects the computer-access keyboard layout (the [Globals] KbdLayout value).
void hid_set_layout(int layout);
// 1 while the USB keyboard link is present.
int hid_link_present();
// The USB send of count bytes; its result.
int hid_send(const uint8_t *bytes, int count);
// Types the NUL-terminated text into the program that has the keyboard focus (the host
// computer type INTERNAL).
void kbdemu_type_text(const char *text);
