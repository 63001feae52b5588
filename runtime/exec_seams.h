#pragma once
// The item walker's executing message and its read position, and the key highlight of key
// input: message execution and key input own them; the log reads and moves them.

#include <cstdint>

// The message being executed (nullptr when none) and where its next item starts.
uint8_t *msg_current();
uint8_t *msg_read_pos();
void msg_set_read_pos(uint8_t *p);
// Message execution starts with (msg, msg); functions that set the message aside clear
// both and put them back afterwards.
void msg_set_current(uint8_t *msg, uint8_t *read_pos);

// Removes the pressed-key highlight and stops its timer.
void io_key_highlight_off();
