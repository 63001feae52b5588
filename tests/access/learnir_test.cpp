/*
 * Compares infrared packets and replies, byte by byte, with what the packet builder, the reply
 * reader and the two link classes do. The packet tests give exact bytes and use sums() to show
 * that a finished packet adds up to (0, 0). The reply tests make a stream with reply(), feed it to
 * ir_reply_byte() and look at the IrReply fields; ir_reply_take() turns a ready reply into flags.
 * The last two tests run the links without a device and check results and the state left behind.
 */
#include "access/learnir.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/msgbox.h"
#include "runtime/buffer.h"
#include "runtime/settings.h"
#include "tests/device_support.h"
#include "ui/menu.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Both Fletcher sums over the bytes.
std::pair<int, int> sums(const Bytes &b) {
    int s1 = 0, s2 = 0;
    // s2 adds the s1 just updated, so the order of the two steps matters. Both are taken modulo
    // 255, so a byte of 0xFF counts as 0.
    for (uint8_t x : b) s1 = (s1 + x) % 255, s2 = (s2 + s1) % 255;
    return {s1, s2};
}

TEST(IrPackets, TheAbcPacket) {
    uint8_t out[IR_PACKET_MAX];
    const uint8_t abc[] = {'A', 'B', 'C'};
    int n = ir_build_packet(out, 16, 0x88, 5, abc, 3);
    EXPECT_EQ(Bytes(out, out + n),
              (Bytes{0x00, 0x10, 0x88, 0xFF, 0x05, 0x03, 0x41, 0x42, 0x43, 0xAB, 0xEC}));
    // Before the check bytes the sums are 103 and 236; 0xAB makes them 19 and 0, and 0xEC then
    // makes both 0.
    EXPECT_EQ(sums(Bytes(out, out + n)), std::make_pair(0, 0));
}

TEST(IrPackets, PayloadsAreCutTo32AndAcksAre7Bytes) {
    uint8_t data[40], out[IR_PACKET_MAX];
    for (int i = 0; i < 40; i++) data[i] = uint8_t(200 + i);
    int n = ir_build_packet(out, 16, 0x89, 255, data, 40);
    // 6 bytes before the data, 32 of data and 2 check bytes make 40; the last 8 bytes given are
    // dropped.
    EXPECT_EQ(n, 40);
    EXPECT_EQ(out[5], 32);
    EXPECT_EQ(sums(Bytes(out, out + n)), std::make_pair(0, 0));
    n = ir_build_ack(out, 0x12, 0x80, 7);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{0, 0x12, 0x80, 0xFE, 7}));
    EXPECT_EQ(sums(Bytes(out, out + n)), std::make_pair(0, 0));
}

TEST(IrPackets, SplitByCharacterPacing) {
    struct Case {
        int remaining, pacing, len;
    };
    for (const Case &c : {Case{70, 0, 32}, Case{20, 0, 20}, Case{70, 1, 1}, Case{0, 0, 0}})
        EXPECT_EQ(ir_next_packet_len(c.remaining, c.pacing), c.len) << c.remaining;
}

// A reply with good check bytes: start, address, byte, code, sequence[, length, data].
Bytes reply(uint8_t addr, uint8_t code, uint8_t seq, const Bytes &data = {}) {
    Bytes b{0, addr, 0x21, code, seq};
    // The length byte and the data go in just for IR_R_DATA, so in the other replies the check
    // bytes sit at positions 5 and 6.
    if (code == IR_R_DATA) {
        b.push_back(uint8_t(data.size()));
        b.insert(b.end(), data.begin(), data.end());
    }
    uint8_t c1, c2;
    ir_check_bytes(b.data(), int(b.size()), &c1, &c2);
    b.push_back(c1);
    b.push_back(c2);
    return b;
}

TEST(IrReplies, TheReplyMachineAsByteStreams) {
    // Replies from 0x80 and 0x83 are taken for unit 0x82 but 0x90 is not: it is the high four bits
    // that have to match.
    const uint8_t unit = 0x82;
    struct Case {
        const char *what;
        std::vector<Bytes> stream;  // fed in order, gap timer running
        int ready, error, code, last_seq;
    };
    Bytes bad = reply(0x80, IR_R_ACK, 4);
    bad[5] ^= 1;
    Bytes data = reply(0x83, IR_R_DATA, 9, {'o', 'k'});
    const Case cases[] = {
        {"good ack", {reply(0x80, IR_R_ACK, 4)}, 1, 0, IR_R_ACK, 4},
        {"data", {data}, 1, 0, IR_R_DATA, 9},
        {"wrong address nibble", {reply(0x90, IR_R_ACK, 4)}, 0, IR_ERR_UNIT, IR_R_ACK, -1},
        {"bad sums", {bad}, 0, IR_ERR_CHECK, IR_R_ACK, -1},
        {"noise", {{0x55}}, 0, IR_ERR_NOISE, 0, -1},
        {"noise then good", {{0x55, 0x66}, reply(0x80, IR_R_XON, 3)}, 1, IR_ERR_NOISE, IR_R_XON, 3},
        {"bytes while ready are ignored",
         {reply(0x80, IR_R_ACK, 4), reply(0x80, IR_R_XOFF, 5)},
         1,
         0,
         IR_R_ACK,
         4},
    };
    for (const Case &c : cases) {
        // A new IrReply starts with last_seq at -1, and a refused reply leaves it so. After noise
        // a good reply still becomes ready, but error keeps IR_ERR_NOISE.
        IrReply r;
        for (const Bytes &b : c.stream)
            for (uint8_t x : b) ir_reply_byte(r, x, unit, 1);
        EXPECT_EQ(r.ready, c.ready) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.last_seq, c.last_seq) << c.what;
        EXPECT_EQ(r.receiving, 0) << c.what;
    }
}

TEST(IrReplies, ARepeatedSequenceIsNoAcknowledgement) {
    IrReply r;
    for (uint8_t x : reply(0x80, IR_R_ACK, 4)) ir_reply_byte(r, x, 0x80, 1);
    ir_reply_take(r);
    EXPECT_EQ(r.acked, 1);
    EXPECT_EQ(r.ready, 0);
    r.acked = 0;
    // Sequence 4 comes again after the first reply was taken, so ready is 0 and it is last_seq
    // that has to stop it.
    for (uint8_t x : reply(0x80, IR_R_ACK, 4)) ir_reply_byte(r, x, 0x80, 1);
    EXPECT_EQ(r.ready, 0);
    EXPECT_EQ(r.error, IR_ERR_REPEAT);
    EXPECT_EQ(r.want_quiet, 12);
}

TEST(IrReplies, FlagsFromTheReplyCodes) {
    for (uint8_t code : {IR_R_XOFF, IR_R_XON, IR_R_251, IR_R_252, IR_R_253, IR_R_ACK}) {
        IrReply r;
        for (uint8_t x : reply(0x80, code, 1)) ir_reply_byte(r, x, 0x80, 1);
        ir_reply_take(r);
        const uint8_t flags[6] = {r.xoff, r.xon, r.f251, r.f252, r.f253, r.acked};
        // Works because the six codes are consecutive, in the order of flags: IR_R_XON is one
        // above IR_R_XOFF, so just flags[1], r.xon, is set.
        for (int i = 0; i < 6; i++) EXPECT_EQ(flags[i], i == code - IR_R_XOFF) << int(code);
    }
}

TEST(IrReplies, AStalledReplyIsGivenUpAndALongOneIsNoise) {
    IrReply r;
    Bytes good = reply(0x80, IR_R_ACK, 2);
    for (int i = 0; i < 3; i++) ir_reply_byte(r, good[size_t(i)], 0x80, 1);
    EXPECT_EQ(r.receiving, 1);
    // The gap timer ran out: the next start begins a new reply.
    for (size_t i = 0; i < good.size(); i++) ir_reply_byte(r, good[i], 0x80, i > 0);
    EXPECT_EQ(r.ready, 1);
    // A length beyond the receive buffer is never written past it.
    IrReply big;
    Bytes b{0, 0x80, 0x21, IR_R_DATA, 1, 200};
    for (int i = 0; i < 200; i++) b.push_back('x');
    for (uint8_t x : b) ir_reply_byte(big, x, 0x80, 1);
    EXPECT_EQ(big.ready, 0);
    EXPECT_EQ(big.error, IR_ERR_NOISE);
}

TEST(IrLinkClosed, NothingOpensAndNothingIsSent) {
    reset_device_screen_for_test();
    EXPECT_EQ(IrLink::Init(), 0);
    for (int t : ir_link.m_timers) EXPECT_EQ(t, -1);
    uint8_t *b = static_cast<uint8_t *>(buf_get(1, 4));
    ASSERT_NE(b, nullptr);
    // SendBuffer gives the buffer back even though nothing was sent, so b must not be used after
    // this.
    EXPECT_EQ(IrLink::SendBuffer(b, 4, 1), 0);
    EXPECT_EQ(buf_used_count(BUF64), 0);
    const uint8_t d[] = {'x'};
    status.set_bit(11, 7, false);  // PIPELINE: written raw
    EXPECT_EQ(IrLink::SendPacket(0x70, 0x88, d, 1), 1);
    status.set_bit(11, 7, true);  // PACKET: never answered
    EXPECT_EQ(IrLink::SendPacket(0x70, 0x88, d, 1), -1);
    // An empty packet succeeds even in PACKET mode, where one byte of data gave -1.
    EXPECT_EQ(IrLink::SendPacket(0x70, 0x88, d, 0), 1);
}

TEST(IrdaLinkTest, ResetDisconnectAndSend) {
    reset_device_screen_for_test();
    menu_reset_for_test();
    FakeMsgBox box;
    plat_set_msgbox(&box);
    IrdaLink::m_connected = 1;
    IrdaLink::m_busy = 1;
    IrdaLink::m_handle = &box;
    EXPECT_EQ(IrdaLink::IsConnected(), 1);
    EXPECT_EQ(IrdaLink::Disconnect(), 0);
    EXPECT_EQ(IrdaLink::IsConnected(), 0);
    EXPECT_EQ(IrdaLink::m_handle, nullptr);
    EXPECT_EQ(IrdaLink::m_busy, 0);
    // No IrDA device: every send asks, -1; Cancel turns Output off.
    status.set_bit(133, 4, true);
    // Answer 1 leaves the bit set and answer 2, Cancel, clears it; both sends still return -1.
    box.answers = {1, 2};
    EXPECT_EQ(IrdaLink::Send(nullptr, 0, 0), -1);
    EXPECT_TRUE(status.bit(133, 4));
    EXPECT_EQ(IrdaLink::Send(nullptr, 0, 0), -1);
    EXPECT_FALSE(status.bit(133, 4));
    EXPECT_EQ(box.shown.size(), 2u);
    plat_set_msgbox(nullptr);
}

}  // namespace
