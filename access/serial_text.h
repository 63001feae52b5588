#pragma once
// Host output of message text and buffers.

#include <cstdint>

// Sends count bytes by the current output method: 1 sent, 0 failed, -1 cancelled; frees
// the buffer (a work buffer) when free_buf is 1.
int serial_send_buffer(uint8_t *buf, int count, int free_buf);
// The byte the ASCII character set sends for b: the lowest index of the older devices'
// character table that gives b, else b itself.
uint8_t serial_reverse_char(uint8_t b);
// Sends one byte by the current output method: 1 sent, 0 failed, -1 cancelled.
int serial_send_byte(uint8_t c);
// Sends the message text from pos up to the next function item (ibm 1 IBM MARKER, 0 MAC
// MARKER); the position after it.
uint8_t *serial_text_run(uint8_t *pos, int ibm);
// Writes the message text from pos up to the next function item to the review file; the
// position after it.
uint8_t *review_text_run(uint8_t *pos);
