#pragma once
// The infrared signal codec: sampled bit streams (32-bit words, most significant bit first,
// 1 while the carrier is on) to and from IrSignal records.
//
// IrSignal words: kind (1 carrier-modulated, 0 raw, 3 empty), the total number of words,
// then for kind 1 the carrier period and on-time and entries (0xFF000000 | cycles followed by
// a space, 0xAA000000 | cycles ending the signal), for kind 0 mark, space pairs ending with a
// space of 0xFFFFFFFF or at the total count.

#include <cstdint>

constexpr int IR_ENCODE_WORDS = 57600;
constexpr uint32_t IR_MAX_SPACE = 0xB4000;  // longest run of 0 bits a capture may hold
constexpr int IR_SIGNAL_BYTES = 8192;       // the pool buffer a record is built in
constexpr int IR_MAX_ENTRY_BYTES = 8076;
enum : uint32_t { IR_BURST = 0xFF000000, IR_LAST_BURST = 0xAA000000 };

// The run of bits equal to value at word *pos, bit *bit (0 the most significant), advancing
// both: its length, 0 when the bit there differs, -1 when the stream ends inside the run or a
// run of 0 bits exceeds IR_MAX_SPACE.
long ir_run_length(const uint32_t **pos, const uint32_t *end, int *bit, int value);
// 1 when the stream looks carrier-modulated.
int ir_is_carrier(const uint32_t *stream, int nwords);
// A new IrSignal in a pool buffer (the caller gives it back), nullptr when none could be made.
uint32_t *ir_decode(const uint32_t *stream, int nwords);
// The encoding buffer filled from a signal of sig_words words; *nwords its length in words,
// 0 for a signal that cannot be sent (empty, damaged or invalid).
const uint32_t *ir_encode(const uint32_t *sig, int sig_words, int *nwords);

// A signal's words to and from the little-endian bytes records keep.
void ir_sig_to_bytes(const uint32_t *sig, int words, uint8_t *out);
void ir_sig_from_bytes(const uint8_t *in, int words, uint32_t *sig);
