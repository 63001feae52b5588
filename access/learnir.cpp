// The infrared transmitter link (framed packets with Fletcher check bytes, acknowledged by
// the remote receiver) and the IrDA link. Neither port opens on the PC: the transmitter
// link drops its output and no IrDA device is ever found.

#include "access/learnir.h"

#include <cstring>

#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "ui/menu.h"

IrLink ir_link;

namespace {

enum { P_IRDA_NONE_ASK = 230, P_IRDA_NOT_RESPONDING = 232 };

void fletcher(const uint8_t *b, int n, int *s1, int *s2) {
    for (int i = 0; i < n; i++) {
        *s1 = (*s1 + b[i]) % 255;
        *s2 = (*s2 + *s1) % 255;
    }
}

}  // namespace

// ---- packets ----

void ir_check_bytes(const uint8_t *bytes, int n, uint8_t *c1, uint8_t *c2) {
    int s1 = 0, s2 = 0;
    fletcher(bytes, n, &s1, &s2);
    int a = 255 - (s1 + s2) % 255;
    int b = 255 - (a + s1) % 255;
    *c1 = uint8_t(a);
    *c2 = uint8_t(b);
}

int ir_build_packet(uint8_t *out, uint8_t flags, uint8_t type, uint8_t seq, const uint8_t *data,
                    int n) {
    if (n < 0) n = 0;
    if (n > IR_MAX_PAYLOAD) n = IR_MAX_PAYLOAD;
    out[0] = 0;
    out[1] = flags;
    out[2] = type;
    out[3] = IR_DATA;
    out[4] = seq;
    out[5] = uint8_t(n);
    if (n) memcpy(out + 6, data, size_t(n));
    ir_check_bytes(out, 6 + n, &out[6 + n], &out[7 + n]);
    return n + 8;
}

int ir_build_ack(uint8_t *out, uint8_t byte2, uint8_t byte1, uint8_t seq) {
    out[0] = 0;
    out[1] = byte2;
    out[2] = byte1;
    out[3] = IR_ACK;
    out[4] = seq;
    ir_check_bytes(out, 5, &out[5], &out[6]);
    return 7;
}

int ir_next_packet_len(int remaining, int pacing) {
    if (remaining <= 0) return 0;
    if (pacing) return 1;
    return remaining < IR_MAX_PAYLOAD ? remaining : IR_MAX_PAYLOAD;
}

// ---- the reply machine ----

void ir_reply_byte(IrReply &r, uint8_t b, uint8_t unit, int gap_running) {
    if (r.ready) return;
    // A reply whose bytes stopped coming is given up; this byte may start the next one.
    if (r.receiving && !gap_running) r.receiving = 0;
    if (!r.receiving) {
        if (b != 0) {
            r.error = IR_ERR_NOISE;
            return;
        }
        r.s1 = r.s2 = 0;
        r.pos = 0;
        r.receiving = 1;
        r.remaining = 0;
        r.length = 0;
        r.want_timeout = 1;
    }
    r.want_gap = 1;
    // A reply longer than the buffer is noise, never written past it.
    if (r.pos >= int(sizeof r.buf) - 1) {
        r.receiving = 0;
        r.error = IR_ERR_NOISE;
        return;
    }
    r.buf[r.pos++] = b;
    fletcher(&b, 1, &r.s1, &r.s2);
    switch (r.pos) {
        case 1:
            return;
        case 2:
            r.byte1 = b;
            return;
        case 3:
            r.byte2 = b;
            return;
        case 4:
            r.code = b;
            r.remaining = b == IR_R_DATA ? -1 : 2;
            return;
        case 5:
            r.seq = b;
            return;
        default:
            break;
    }
    if (r.pos == 6 && r.remaining == -1) {
        r.length = b;
        r.remaining = b + 2;
        return;
    }
    if (--r.remaining > 0) return;
    r.buf[r.pos] = 0;
    r.receiving = 0;
    if (r.s1 != 0 || r.s2 != 0) {
        r.error = IR_ERR_CHECK;
    } else if ((r.byte1 & 0xF0) != (unit & 0xF0)) {
        r.error = IR_ERR_UNIT;
    } else {
        r.want_quiet = 12;
        if (r.seq == r.last_seq) {
            r.error = IR_ERR_REPEAT;
        } else {
            r.last_seq = r.seq;
            r.ready = 1;
        }
    }
}

void ir_reply_take(IrReply &r) {
    if (!r.ready) return;
    switch (r.code) {
        case IR_R_XOFF:
            r.xoff = 1;
            break;
        case IR_R_XON:
            r.xon = 1;
            r.xoff = 0;
            break;
        case IR_R_251:
            r.f251 = 1;
            break;
        case IR_R_252:
            r.f252 = 1;
            break;
        case IR_R_253:
            r.f253 = 1;
            break;
        case IR_R_ACK:
            r.acked = 1;
            break;
        default:
            break;
    }
    r.ready = 0;
}

// ---- the transmitter link ----

void IrLink::ReadThread() {
    // Runs only on an open port, and no port opens here.
    ASSERT(m_hComm != nullptr);
}

int IrLink::Init() {
    int baud = status.bit(134, 0) ? 1200 : 300;
    if (!ir_link.Open("COM2", baud, 0)) return 0;
    // An open port would take the seven timers and clear the link state here.
    ir_link.m_reply = IrReply{};
    ir_link.m_unit = uint8_t(0x80 | status.get(10, 5, 6));
    return 1;
}

void IrLink::SetBaudFromSetting() {
    ir_link.SetBaud(status.bit(134, 0) ? 1200 : 300);
}

int IrLink::SendBuffer(uint8_t *buf, int n, int free_buf) {
    if (!buf || n <= 0 || !ir_link.m_hComm) {
        if (free_buf && buf) buf_free(&buf);
        return 0;
    }
    // Sending over an open port (packets, the busy notices, the retries) cannot happen here.
    if (free_buf) buf_free(&buf);
    return 0;
}

int IrLink::SendPacket(uint8_t flags, uint8_t, const uint8_t *data, int n) {
    if (!data || n <= 0) return 1;
    // PIPELINE writes the payload raw; on a closed port the write is dropped.
    if (!status.bit(11, 7) && (flags & 0x10)) return 1;
    // PACKET: a closed port never answers, which three unanswered tries give.
    if (!ir_link.m_hComm) return -1;
    return -1;
}

// ---- IrDA ----

void *IrdaLink::m_handle = nullptr;
char IrdaLink::m_name[32] = "";
int IrdaLink::m_connected = 0;
int IrdaLink::m_busy = 0;

int IrdaLink::Connect() {
    return 0;
}

int IrdaLink::Disconnect() {
    if (m_handle) Reset();
    m_handle = nullptr;
    m_connected = 0;
    m_busy = 0;
    return 0;
}

void IrdaLink::Reset() {
    m_busy = 0;
    m_connected = 0;
    m_handle = nullptr;
}

int IrdaLink::IsConnected() {
    return m_connected;
}

int IrdaLink::ConnectWithNotice() {
    // No IrDA hardware is present on the PC.
    if (msgbox_id(MSGBOX_OKCANCEL, P_IRDA_NONE_ASK) == 2) status.set_bit(133, 4, false);
    return 0;
}

int IrdaLink::EnsureConnected() {
    if (m_connected) return 1;
    m_busy = 0;
    Reset();
    Disconnect();
    return ConnectWithNotice();
}

int IrdaLink::Send(uint8_t *buf, int, int free_buf) {
    if (EnsureConnected()) {
        msgbox(MSGBOX_OK, prompt_text(P_IRDA_NOT_RESPONDING));
        m_connected = 0;
    }
    if (free_buf && buf) buf_free(&buf);
    return -1;
}
