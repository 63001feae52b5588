// The output stream: every text the device sends to a host computer leaves through
// serial_send_buffer, which prepares the line ends and the character set and hands the
// bytes to the output method of the settings.

#include "access/serial_text.h"

#include <cstring>

#include "access/hid.h"
#include "access/import.h"
#include "access/learnir.h"
#include "access/review.h"
#include "access/serial.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/settings.h"
#include "ui/menu.h"

namespace {

constexpr uint8_t CR = 13, LF = 10;
constexpr int MAX_SEND = 8192;
constexpr int FN_SERIAL_MARKER = 120, FN_MOUSE_MOVE = 155, FN_MOUSE_SET = 156;
enum { HOST_IBM = 0, HOST_INTERNAL = 3 };
enum { OUT_RS232 = 0, OUT_USB = 1, OUT_INFRARED = 2, OUT_IRDA = 3 };

// The character the older character set sends for b: the lowest index whose table entry
// (or the index itself, where the entry keeps it) gives b, else b.
struct ReverseTab {
    uint8_t t[256];
    ReverseTab() {
        bool found[256] = {};
        for (int b = 0; b < 256; b++) t[b] = uint8_t(b);
        for (int i = 0; i < 256; i++) {
            int out = import_char_tab[i] ? import_char_tab[i] : i;
            if (!found[out]) found[out] = true, t[out] = uint8_t(i);
        }
    }
};
const ReverseTab &reverse_tab() {
    static const ReverseTab tab;
    return tab;
}

int auto_lf() {
    return status.bit(133, 7);
}

// Length after the line-end rule.
int prepared_length(const uint8_t *buf, int count) {
    int n = 0;
    for (int i = 0; i < count; i++) {
        n++;
        if (auto_lf()) {
            if (buf[i] == CR && (i + 1 == count || buf[i + 1] != LF)) n++;
        } else if (i > 0 && buf[i] == LF && buf[i - 1] == CR) {
            n--;
        }
    }
    return n;
}

void prepare(const uint8_t *buf, int count, uint8_t *out) {
    const bool ascii = !status.bit(134, 1);
    int o = 0;
    auto put = [&](uint8_t b) {
        if (b == 0xAA)
            b = 0;
        else if (b == 0xF0)
            b = 0x80;
        else if (ascii)
            b = serial_reverse_char(b);
        out[o++] = b;
    };
    for (int i = 0; i < count; i++) {
        uint8_t b = buf[i];
        if (!auto_lf() && i > 0 && b == LF && buf[i - 1] == CR) continue;
        put(b);
        if (auto_lf() && b == CR && (i + 1 == count || buf[i + 1] != LF)) put(LF);
    }
}

// The interpreter takes NUL-terminated texts; a 0 byte (a translated 0xAA) cannot be typed.
void type_internal(const uint8_t *bytes, int n) {
    char chunk[257];
    int k = 0;
    for (int i = 0; i <= n; i++) {
        if (i == n || bytes[i] == 0 || k == 256) {
            if (k) {
                chunk[k] = 0;
                kbdemu_type_text(chunk);
                k = 0;
            }
            if (i == n) break;
            if (bytes[i] == 0) continue;
        }
        chunk[k++] = char(bytes[i]);
    }
}

int route(uint8_t *out, int n) {
    if (status.get(134, 2, 3) == HOST_INTERNAL) {
        type_internal(out, n);
        buf_free(&out);
        return 0;
    }
    unsigned method = status.get(134, 4, 5);
    if (method == OUT_USB && hid_link_present()) {
        int r = hid_send(out, n);
        buf_free(&out);
        return r;
    }
    if (method == OUT_INFRARED) {
        if (ir_link.m_hComm) return IrLink::SendBuffer(out, n, 1);
        buf_free(&out);
        return 0;
    }
    if (method == OUT_IRDA) return IrdaLink::Send(out, n, 1);
    // RS232: the transmit ring and its flow control serve an open main port only, and the
    // main port never opens here, so the output is dropped.
    buf_free(&out);
    return 0;
}

int send_prepared(const uint8_t *buf, int count) {
    int n = prepared_length(buf, count);
    if (n > MAX_SEND) {
        // Each half is prepared on its own, so the split must not part a CR from its LF.
        int half = count / 2;
        if (half > 0 && half < count && buf[half - 1] == CR && buf[half] == LF) half++;
        // Both halves go (INTERNAL answers 0 having typed the first) unless the user
        // cancelled; the result is the first's when it is below 1.
        int r = send_prepared(buf, half);
        if (r < 0) return r;
        int r2 = send_prepared(buf + half, count - half);
        return r < 1 ? r : r2;
    }
    uint8_t *out = static_cast<uint8_t *>(buf_get(0xD0, size_t(n)));
    if (!out) return 0;
    prepare(buf, count, out);
    return route(out, n);
}

bool output_to_host(int ibm) {
    unsigned type = status.get(134, 2, 3);
    return status.bit(133, 4) && ibm == int(type == HOST_IBM || type == HOST_INTERNAL);
}

}  // namespace

uint8_t serial_reverse_char(uint8_t b) {
    return reverse_tab().t[b];
}

int serial_send_buffer(uint8_t *buf, int count, int free_buf) {
    ASSERT(buf != nullptr && count != 0);
    int r = 0;
    if (buf && count > 0) r = send_prepared(buf, count);
    if (free_buf && buf) buf_free(&buf);
    return r;
}

int serial_send_byte(uint8_t c) {
    return serial_send_buffer(&c, 1, 0);
}

uint8_t *serial_text_run(uint8_t *pos, int ibm) {
    while (*pos) {
        if (char_class[*pos] & CC_LEAD) {
            int code = pos[1];
            int n = *pos & 3;
            uint8_t *next = pos + 2;
            for (int i = 0; i < n && *next; i++) next++;
            if (!code) return pos;
            if (code == FN_MOUSE_MOVE || code == FN_MOUSE_SET) {
                if (output_to_host(ibm)) {
                    fn_code = code;
                    fn_p1 = n >= 1 ? pos[2] : 0;
                    fn_p2 = n >= 2 ? pos[3] : 0;
                    do_function(0);
                }
                pos = next;
                continue;
            }
            return code == FN_SERIAL_MARKER ? next : pos;
        }
        if (output_to_host(ibm)) serial_send_byte(*pos);
        pos++;
    }
    return pos;
}

uint8_t *review_text_run(uint8_t *pos) {
    char *chunk = static_cast<char *>(buf_get(0xD1, 256));
    int k = 0;
    auto flush = [&]() {
        if (!k) return;
        chunk[k] = 0;
        if (status.bit(133, 4) && !in_menu) review_file_append(chunk);
        k = 0;
    };
    while (*pos && !(char_class[*pos] & CC_LEAD)) {
        if (chunk) {
            chunk[k++] = char(*pos);
            if (k == 255) flush();
        }
        pos++;
    }
    if (chunk) {
        flush();
        buf_free(&chunk);
    }
    if (pos[0] == 0xA4 && pos[1] == FN_SERIAL_MARKER) pos += 2;
    return pos;
}
