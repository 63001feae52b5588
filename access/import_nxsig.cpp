// Dornivox infrared signals (NXSig: big-endian, times in the Dornivox's counter units) to our
// IrSignal records.

#include <cstdint>

#include "access/import.h"
#include "access/learnir_codec.h"
#include "runtime/buffer.h"

namespace {

// The converted signal stays below this many bytes.
constexpr int kMaxBytes = 8105;
constexpr int kMaxWords = (kMaxBytes - 1) / 4;
// Steps of the search for the counter value that ends a raw duration.
constexpr int kEdgeSteps = 32;

uint32_t scale(int64_t t) {
    return uint32_t((t * 887 + 5) / 1000);
}

struct Out {
    uint32_t *w;
    int n = 4;  // a carrier signal's header: kind, count, unit and period
    bool put(uint32_t v) {
        if (n >= kMaxWords) return false;
        w[n++] = v;
        return true;
    }
};

void carrier(const uint8_t *nx, int n, Out *o) {
    const int64_t unit = import_be16(nx + 4), period = import_be16(nx + 6);
    o->w[0] = 1;
    o->w[2] = scale(unit);
    o->w[3] = scale(period);
    int64_t prev = import_be16(nx + 8);
    int at = 10;
    while (at + 4 <= n) {
        uint32_t e = import_be32(nx + at);
        at += 4;
        uint32_t top = e >> 24, cycles = e & 0xFFFFFF;
        if (top == 0xAA) {
            o->put(cycles | IR_LAST_BURST);
            return;
        }
        int64_t s = 0;
        if (top == 0xFF) {
            if (at + 4 > n) return;
            s = import_be32(nx + at);
            at += 4;
        }
        if (at + 2 > n) return;
        int64_t t = import_be16(nx + at);
        at += 2;
        if (s == 0) {
            // The space is what the carrier's time stamps leave between two bursts; the 16-bit
            // counter may have wrapped since the last one.
            int64_t burst_end = unit * cycles + prev;
            if (t < burst_end) t += 0x10000;
            s = period - unit - burst_end + t;
        }
        if (s <= 0) continue;
        if (!o->put(cycles | IR_BURST) || !o->put(scale(s))) return;
        prev = import_be16(nx + at - 2);
    }
}

// The duration from the counter value at *i to the next different one, -1 when none comes
// within the search or before end.
int64_t duration(const uint8_t *nx, int *i, int end) {
    int64_t from = import_be16(nx + *i);
    for (int step = 1; step <= kEdgeSteps; step++) {
        int at = *i + 2 * step;
        if (at + 2 > end) return -1;
        int64_t to = import_be16(nx + at);
        if (to != from) {
            *i = at;
            return to > from ? to - from : to + 0x10000 - from;
        }
    }
    return -1;
}

void raw(const uint8_t *nx, int n, Out *o) {
    o->w[0] = 0;
    o->n = 2;  // mark and space pairs follow the kind and the count
    int end = 8 + import_be16(nx + 2) - 4;
    if (end > n) end = n;
    int i = 8;
    for (;;) {
        int64_t mark = duration(nx, &i, end);
        if (mark < 0) break;
        int64_t space = duration(nx, &i, end);
        if (!o->put(scale(mark)) || !o->put(space < 0 ? 0xFFFFFFFFu : scale(space))) break;
        if (space < 0) return;
    }
    if (o->n > 2) o->w[o->n - 1] = 0xFFFFFFFFu;
}

}  // namespace

uint32_t *import_nxsig(const uint8_t *nx, int n) {
    if (n < 10) return nullptr;
    auto *sig = static_cast<uint32_t *>(buf_get(0xD4, IR_SIGNAL_BYTES));
    if (!sig) return nullptr;
    Out o{sig};
    if (import_be16(nx) == 1)
        carrier(nx, n, &o);
    else
        raw(nx, n, &o);
    sig[1] = uint32_t(o.n);
    return sig;
}
