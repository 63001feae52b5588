// The infrared signal codec. Captures are decoded into bursts of carrier cycles when the
// carrier is clean, else into raw mark and space lengths; records are encoded back into the
// bit stream the transmitter sends.

#include "access/learnir_codec.h"

#include <cstring>
#include <memory>

#include "runtime/buffer.h"

namespace {

// Decoding and encoding both work on runs of equal bits: a Cursor walks a capture through
// ir_run_length, and a BitWriter lays runs down again. ir_decode asks ir_is_carrier whether the
// early cycles keep a steady period, then tries decode_carrier, and falls back to decode_raw when
// either declines. Both decoders build their record in a pool buffer through Writer. ir_encode
// checks the record's word count and kind, then fills one static buffer that the next call
// overwrites, so a result must be used before encoding again.
constexpr int MAX_WORDS = IR_SIGNAL_BYTES / 4;
// 2019 words; with the 4 header words of a carrier record that makes 2023, inside the 2048 of the
// pool buffer.
constexpr int MAX_ENTRY_WORDS = IR_MAX_ENTRY_BYTES / 4;

struct Cursor {
    const uint32_t *pos;
    const uint32_t *end;
    int bit;
};

long run(Cursor &c, int value) {
    return ir_run_length(&c.pos, c.end, &c.bit, value);
}

// Works only from a word boundary and stops at the first word holding a 1, so whole words of
// leading silence do not count towards IR_MAX_SPACE in the run that follows.
void skip_zero_words(Cursor &c) {
    while (c.pos < c.end && *c.pos == 0 && c.bit == 0) c.pos++;
}

// Reads n (mark, space) pairs; false when the stream ends first.
bool read_pairs(Cursor c, int n, long *marks, long *spaces) {
    // The cursor came by value, so the caller's position stays at the first pair and the same
    // pairs can be read again.
    for (int i = 0; i < n; i++) {
        marks[i] = run(c, 1);
        if (marks[i] <= 0) return false;
        spaces[i] = run(c, 0);
        if (spaces[i] <= 0) return false;
    }
    return true;
}

// The average period and on-time over pairs 4..9 of the stream after its leading space.
bool averages(const uint32_t *stream, int nwords, long *period, long *on, Cursor *after) {
    Cursor c{stream, stream + nwords, 0};
    skip_zero_words(c);
    if (run(c, 0) < 0) return false;
    long m[10], s[10];
    if (!read_pairs(c, 10, m, s)) return false;
    long p = 0, o = 0;
    for (int i = 4; i < 10; i++) p += m[i] + s[i], o += m[i];
    *period = p / 6;
    *on = o / 6;
    if (after) *after = c;
    return true;
}

class Writer {
  public:
    explicit Writer(uint32_t *sig, int max) : sig_(sig), max_(max) {}
    bool put(uint32_t w) {
        if (n_ >= max_) return false;
        sig_[n_++] = w;
        return true;
    }
    int count() const { return n_; }

  private:
    uint32_t *sig_;
    int max_;
    int n_ = 0;
};

// Two passes: the first finds the longest space, the second writes the pairs and uses that length
// to recognise where to stop.
uint32_t *decode_raw(const uint32_t *stream, int nwords) {
    uint32_t *sig = static_cast<uint32_t *>(buf_get(0xD2, IR_SIGNAL_BYTES));
    if (!sig) return nullptr;
    long longest = 0;
    {
        Cursor c{stream, stream + nwords, 0};
        for (;;) {
            if (run(c, 1) < 0) break;
            long s = run(c, 0);
            if (s < 0) break;
            if (s > longest) longest = s;
        }
    }
    sig[0] = 0;
    Writer w(sig + 2, MAX_ENTRY_WORDS);
    Cursor c{stream, stream + nwords, 0};
    int seen = 0;
    for (;;) {
        // The start is kept because ir_run_length moves the cursor even when it returns -1. A mark
        // from word 5, bit 20 to the end at word 7, bit 0 is then 2 * 32 - 20 + 0 = 44 bits.
        const uint32_t *at = c.pos;
        int at_bit = c.bit;
        long m = run(c, 1);
        if (m < 0) {
            // The stream ends inside a mark: the mark up to the end, then the end.
            m = (c.pos - at) * 32 - at_bit + c.bit;
            if (!w.put(uint32_t(m)) || !w.put(0xFFFFFFFFu)) return buf_free(&sig), nullptr;
            break;
        }
        long s = run(c, 0);
        // A space cut off by the end is -1, which the cast turns into the closing 0xFFFFFFFF, so
        // it is stored before the loop is left.
        if (!w.put(uint32_t(m)) || !w.put(uint32_t(s))) return buf_free(&sig), nullptr;
        if (s < 0) break;
        // The third space within 2 bits of the longest ends the record, and that space is still
        // kept.
        if (s >= longest - 2 && s <= longest + 2 && ++seen == 3) break;
    }
    sig[1] = uint32_t(w.count() + 2);
    return sig;
}

// nullptr when the capture is no clean carrier (the caller decodes it raw).
uint32_t *decode_carrier(const uint32_t *stream, int nwords) {
    long period, on;
    if (!averages(stream, nwords, &period, &on, nullptr)) return nullptr;
    uint32_t *sig = static_cast<uint32_t *>(buf_get(0xD3, IR_SIGNAL_BYTES));
    if (!sig) return nullptr;
    sig[0] = 1;
    sig[2] = uint32_t(period);
    sig[3] = uint32_t(on);
    Writer w(sig + 4, MAX_ENTRY_WORDS);
    Cursor c{stream, stream + nwords, 0};
    long lead = run(c, 0);
    // The leading space is stored as the space of a burst of 0 cycles, which keeps the entries in
    // burst, space order.
    if (lead < 0 || !w.put(IR_BURST) || !w.put(uint32_t(lead))) return buf_free(&sig), nullptr;
    const long off = period - on;
    uint32_t count = 0;
    for (int pair = 0;; pair++) {
        long m = run(c, 1);
        if (m == 0) break;
        count++;
        if (m < 0) break;
        long s = run(c, 0);
        if (s < 0) break;
        // The first five cycles are counted but not measured against the period.
        if (pair < 5) continue;
        if (s <= off - 2) return buf_free(&sig), nullptr;
        long d = m + s - period;
        // Within 3 bits of the period this is one more cycle of the same burst. With period 26 and
        // on-time 9, a mark of 9 and a space of 400 differ by 383, so the burst closes and 400 is
        // stored, the last cycle's off-time included.
        if (d > -4 && d < 4) continue;
        if (!w.put(IR_BURST | count) || !w.put(uint32_t(s))) return buf_free(&sig), nullptr;
        count = 0;
    }
    if (!w.put(IR_LAST_BURST | count)) return buf_free(&sig), nullptr;
    sig[1] = uint32_t(w.count() + 4);
    return sig;
}

class BitWriter {
  public:
    explicit BitWriter(uint32_t *buf) : buf_(buf) {}
    // Appends n bits of value; false once the buffer is full.
    bool put(uint64_t n, int value) {
        // Zero bits are merely stepped over, so the buffer must be cleared beforehand. A run
        // longer than the room left is cut to fit and still returns true; the next non-empty run
        // returns false.
        while (n && bits_ < CAP) {
            uint64_t room = CAP - bits_;
            if (n < room) room = n;
            int bit = int(bits_ & 31);
            if (bit == 0 && room >= 32) {
                uint64_t words = room / 32;
                if (value)
                    for (uint64_t i = 0; i < words; i++) buf_[(bits_ >> 5) + i] = 0xFFFFFFFFu;
                bits_ += words * 32;
                n -= words * 32;
                continue;
            }
            if (value) buf_[bits_ >> 5] |= 0x80000000u >> bit;
            bits_++;
            n--;
        }
        return n == 0;
    }
    int words() const {
        uint64_t w = (bits_ + 31) / 32;
        // Rounded up to a multiple of 8 words: 300 bits take 10 words and count as 16.
        w = (w + 7) / 8 * 8;
        return int(w > IR_ENCODE_WORDS ? IR_ENCODE_WORDS : w);
    }

  private:
    static constexpr uint64_t CAP = uint64_t(IR_ENCODE_WORDS) * 32;
    uint32_t *buf_;
    uint64_t bits_ = 0;
};

uint32_t *encode_buffer() {
    static std::unique_ptr<uint32_t[]> buf(new uint32_t[IR_ENCODE_WORDS]);
    return buf.get();
}

int encode_carrier(const uint32_t *sig, int count, BitWriter &out) {
    uint32_t period = sig[2], on = sig[3];
    // An on-time above the period would wrap the unsigned off-time, and a zero period would let
    // the cycle loop run without adding bits.
    if (period == 0 || on > period) return -1;
    uint32_t off = period - on;
    for (int i = 4; i < count; i++) {
        uint32_t e = sig[i];
        uint32_t cycles = e & 0xFFFFFF;
        bool last = (e & 0xFF000000) == IR_LAST_BURST;
        if (!last && (e & 0xFF000000) != IR_BURST) return -1;
        // A full buffer ends the signal with 0, not -1, so what fitted is still reported as
        // encoded.
        for (uint32_t k = 0; k < cycles; k++)
            if (!out.put(on, 1) || !out.put(off, 0)) return 0;
        if (last || i + 1 >= count) return 0;
        uint64_t space = sig[++i];
        // The last cycle's off-time is part of the space that follows it.
        if (cycles) space = space > off ? space - off : 1;
        if (space < 1) space = 1;
        if (!out.put(space, 0)) return 0;
    }
    return 0;
}

void encode_raw(const uint32_t *sig, int count, BitWriter &out) {
    for (int i = 2; i < count; i++) {
        bool space = (i & 1) != 0;
        if (space && sig[i] == 0xFFFFFFFFu) return;
        if (!out.put(sig[i], space ? 0 : 1)) return;
    }
}

}  // namespace

long ir_run_length(const uint32_t **pos, const uint32_t *end, int *bit, int value) {
    const uint32_t *p = *pos;
    int b = *bit;
    if (p >= end) return -1;
    // A differing first bit leaves the cursor where it was, so the caller can ask for the other
    // value next.
    if ((((*p << b) & 0x80000000u) != 0) != (value != 0)) return 0;
    const uint32_t full = value ? 0xFFFFFFFFu : 0;
    long n = 0;
    for (;;) {
        if (b == 0 && p < end && *p == full) {
            p++;
            n += 32;
        } else if (p < end && ((((*p << b) & 0x80000000u) != 0) == (value != 0))) {
            n++;
            if (++b == 32) b = 0, p++;
        } else {
            break;
        }
        if (!value && n > long(IR_MAX_SPACE)) break;
    }
    *pos = p;
    *bit = b;
    // A run that reaches the last bit counts as cut off, since nothing shows that it ended there.
    if (p >= end) return -1;
    if (!value && n > long(IR_MAX_SPACE)) return -1;
    return n;
}

int ir_is_carrier(const uint32_t *stream, int nwords) {
    long period, on;
    Cursor c{};
    if (!stream || nwords <= 0 || !averages(stream, nwords, &period, &on, &c)) return 0;
    long m[10], s[10];
    Cursor again{stream, stream + nwords, 0};
    skip_zero_words(again);
    run(again, 0);
    if (!read_pairs(again, 10, m, s)) return 0;
    // Pairs 5 to 9 must each lie within 3 bits of the average period.
    for (int i = 5; i < 10; i++) {
        long d = m[i] + s[i] - period;
        if (d > 3 || d < -3) return 0;
    }
    return 1;
}

uint32_t *ir_decode(const uint32_t *stream, int nwords) {
    if (!stream || nwords <= 0) return nullptr;
    if (ir_is_carrier(stream, nwords)) {
        uint32_t *sig = decode_carrier(stream, nwords);
        if (sig) return sig;
    }
    return decode_raw(stream, nwords);
}

const uint32_t *ir_encode(const uint32_t *sig, int sig_words, int *nwords) {
    uint32_t *buf = encode_buffer();
    memset(buf, 0, sizeof(uint32_t) * IR_ENCODE_WORDS);
    *nwords = 0;
    if (!sig || sig_words < 2) return buf;
    uint32_t count = sig[1];
    // The record's own count must fit both the words supplied and the largest record, as the
    // encoders index by it.
    if (count > uint32_t(sig_words) || count > uint32_t(MAX_WORDS)) return buf;
    BitWriter out(buf);
    if (sig[0] == 1) {
        if (count < 4 || encode_carrier(sig, int(count), out) < 0) return buf;
    } else if (sig[0] == 0) {
        encode_raw(sig, int(count), out);
    } else {
        return buf;
    }
    *nwords = out.words();
    return buf;
}

void ir_sig_to_bytes(const uint32_t *sig, int words, uint8_t *out) {
    // Shifting makes the byte order independent of the machine: 0xFF000012 becomes 12 00 00 FF.
    for (int i = 0; i < words; i++)
        for (int k = 0; k < 4; k++) out[i * 4 + k] = uint8_t(sig[i] >> (8 * k));
}

void ir_sig_from_bytes(const uint8_t *in, int words, uint32_t *sig) {
    for (int i = 0; i < words; i++)
        sig[i] = uint32_t(in[i * 4]) | uint32_t(in[i * 4 + 1]) << 8 |
                 uint32_t(in[i * 4 + 2]) << 16 | uint32_t(in[i * 4 + 3]) << 24;
}
