#pragma once
// The infrared transmitter link and the IrDA link.

#include <cstdint>

#include "access/serial.h"

// ---- packets and replies of the transmitter link ----
constexpr int IR_MAX_PAYLOAD = 32;
constexpr int IR_PACKET_MAX = 6 + IR_MAX_PAYLOAD + 2;
enum : uint8_t { IR_DATA = 0xFF, IR_ACK = 0xFE };
// Reply codes.
enum : uint8_t {
    IR_R_XOFF = 249,
    IR_R_XON = 250,
    IR_R_251 = 251,
    IR_R_252 = 252,
    IR_R_253 = 253,
    IR_R_ACK = 254,
    IR_R_DATA = 255
};
// Reply errors.
enum { IR_ERR_UNIT = 2, IR_ERR_NOISE = 3, IR_ERR_CHECK = 4, IR_ERR_REPEAT = 5 };

// The Fletcher check bytes that make both sums over the n bytes and themselves 0.
void ir_check_bytes(const uint8_t *bytes, int n, uint8_t *c1, uint8_t *c2);
// A data packet of n payload bytes (cut to 32) into out (IR_PACKET_MAX bytes); its length.
int ir_build_packet(uint8_t *out, uint8_t flags, uint8_t type, uint8_t seq, const uint8_t *data,
                    int n);
// The acknowledgement of a reply: start, the reply's bytes 2 and 1, 0xFE, its sequence and the
// check bytes; 7 bytes.
int ir_build_ack(uint8_t *out, uint8_t byte2, uint8_t byte1, uint8_t seq);
// Bytes of the next packet with remaining bytes to send: one with Character Pacing, else up
// to 32.
int ir_next_packet_len(int remaining, int pacing);

// The reply state of the transmitter link, fed one received byte at a time.
struct IrReply {
    uint8_t receiving = 0;
    uint8_t ready = 0;
    uint8_t xoff = 0, xon = 0, f251 = 0, f252 = 0, f253 = 0, acked = 0;
    uint8_t byte1 = 0, byte2 = 0, code = 0;  // address, second byte, reply code
    uint8_t seq = 0;
    int remaining = 0;
    int length = 0;
    int last_seq = -1;  // sequence of the last good reply
    int error = 0;
    int pos = 0;
    uint8_t buf[64] = {};
    int s1 = 0, s2 = 0;
    // Timers the machine starts: set when it asks for them, read by the sender.
    int want_gap = 0;      // restart the 40-tick receive byte gap
    int want_timeout = 0;  // start the reply packet time-out
    int want_quiet = 0;    // quiet time after a reply, in ticks (12)
};
// One received byte: unit is the link's unit byte, gap_running whether the byte gap timer of
// the reply being received still runs.
void ir_reply_byte(IrReply &r, uint8_t b, uint8_t unit, int gap_running);
// The state of a reply that was handled: flags set from its code, ready cleared.
void ir_reply_take(IrReply &r);

// The infrared transmitter link: a serial port whose reader thread runs the reply machine.
class IrLink : public SerialPort {
  public:
    void ThreadProc() override { ReadThread(); }
    void ReadThread();

    // Opens the transmitter port; 1 with its timers taken, 0 (always on the PC) without.
    static int Init();
    // The transmitter port's speed from settings byte 134, bit 0: 1200 baud when set, else 300.
    static void SetBaudFromSetting();
    // Sends a buffer: n sent, 0 port not open or nothing to send, -1 cancelled. free_buf gives
    // the work buffer back.
    static int SendBuffer(uint8_t *buf, int n, int free_buf);
    // One packet: 1 sent (acknowledged when asked), -2 XOFF, -1 no answer after 3 tries.
    static int SendPacket(uint8_t flags, uint8_t type, const uint8_t *data, int n);

    IrReply m_reply;
    uint8_t m_seq = 0;   // packet sequence counter
    uint8_t m_unit = 0;  // 0x80 | the Kelvador unit number bits
    uint8_t m_accept = 0;
    uint8_t m_clearOnTx = 0;
    int m_timers[7] = {-1, -1, -1, -1, -1, -1, -1};
};
extern IrLink ir_link;

// The IrDA link: no IrDA hardware is ever found on the PC.
class IrdaLink {
  public:
    static int Connect();
    static int Disconnect();
    static void Reset();
    static int IsConnected();
    // Connects, telling the user when no IrDA device answers; the connect result.
    static int ConnectWithNotice();
    static int EnsureConnected();
    // Always -1: nothing is sent. free_buf gives the work buffer back.
    static int Send(uint8_t *buf, int n, int free_buf);

    static void *m_handle;
    static char m_name[32];
    static int m_connected;
    static int m_busy;
};
