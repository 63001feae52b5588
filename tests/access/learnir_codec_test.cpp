/*
 * Checks that infrared captures survive the trip from bit stream to signal record and back. Stream
 * packs runs of ones (mark) and zeros (space) into 32-bit words; ir_decode turns them into a
 * record, and ir_encode must rebuild the same words, zero-padded to whole blocks. A record starts
 * with its kind (1 for carrier bursts, 0 for raw pairs) and its length in words. The tests free
 * each decoded record with buf_free, and the fixture then checks that no 8K buffer is still in
 * use.
 */
#include "access/learnir_codec.h"

#include <vector>

#include <gtest/gtest.h>

#include "runtime/buffer.h"
#include "tests/support.h"

namespace {

// A bit stream built from runs, most significant bit first.
struct Stream {
    std::vector<uint32_t> w;
    uint64_t bits = 0;
    Stream &run(uint64_t n, int value) {
        for (uint64_t i = 0; i < n; i++, bits++) {
            // The word is added for zero bits too, so that trailing spaces count in the stream's
            // length.
            if (bits / 32 >= w.size()) w.push_back(0);
            if (value) w[bits / 32] |= 0x80000000u >> (bits % 32);
        }
        return *this;
    }
    Stream &cycles(int n, int on, int off) {
        for (int i = 0; i < n; i++) run(uint64_t(on), 1).run(uint64_t(off), 0);
        return *this;
    }
    // Zero words up to a whole number of 8-word blocks, as the encoder rounds.
    Stream &pad() {
        while (w.size() % 8) w.push_back(0);
        // The loop adds nothing to an empty stream, as 0 is already a multiple of 8, so it gets
        // its one block here.
        if (w.empty()) w.resize(8);
        return *this;
    }
    int n() const { return int(w.size()); }
};

struct Codec : ::testing::Test {
    void SetUp() override { buf_init_guards(); }
    void TearDown() override { EXPECT_EQ(buf_used_count(BUF8K), 0); }
    ReportCatcher reports;
};

// A clean carrier: period 90, on-time 15; a leading space, bursts of 16 cycles apart.
Stream clean_carrier(int bursts = 3) {
    Stream s;
    s.run(1000, 0);
    for (int b = 0; b < bursts; b++) {
        s.cycles(16, 15, 75);
        // The last burst gets no gap, only the 40 zeros below. The whole is 1000 + 3 * 1440 + 2 *
        // 2000 + 40 = 9360 bits, or 293 words.
        s.run(b + 1 < bursts ? 2000 : 0, 0);
    }
    return s.run(40, 0);
}

TEST_F(Codec, AnAllZeroCaptureDecodesRaw) {
    std::vector<uint32_t> zeros(64, 0);
    EXPECT_EQ(ir_is_carrier(zeros.data(), 64), 0);
    uint32_t *sig = ir_decode(zeros.data(), 64);
    ASSERT_NE(sig, nullptr);
    // Kind 0, four words long, then one pair: a mark of 0 and the all-ones space that closes a raw
    // record.
    EXPECT_EQ(std::vector<uint32_t>(sig, sig + 4), (std::vector<uint32_t>{0, 4, 0, 0xFFFFFFFFu}));
    buf_free(&sig);
}

TEST_F(Codec, ACleanCarrierDecodesToBurstsAndEncodesBack) {
    Stream s = clean_carrier();
    EXPECT_EQ(ir_is_carrier(s.w.data(), s.n()), 1);
    uint32_t *sig = ir_decode(s.w.data(), s.n());
    ASSERT_NE(sig, nullptr);
    // The header is kind, length, period and on-time. A space entry runs from the last mark to the
    // next, so the 75 off bits of a burst's last cycle are added to the gap of 2000. The 40 zeros
    // at the end have no entry.
    const std::vector<uint32_t> expect = {1,
                                          11,
                                          90,
                                          15,
                                          IR_BURST,
                                          1000,
                                          IR_BURST | 16,
                                          2075,
                                          IR_BURST | 16,
                                          2075,
                                          IR_LAST_BURST | 16};
    EXPECT_EQ(std::vector<uint32_t>(sig, sig + sig[1]), expect);
    int nwords = 0;
    const uint32_t *bits = ir_encode(sig, int(sig[1]), &nwords);
    // The record has lost the 40 closing zeros, but the padding hides that: 9320 and 9360 bits
    // both round up to 296 words.
    Stream padded = s;
    padded.pad();
    ASSERT_EQ(nwords, padded.n());
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + nwords), padded.w);
    buf_free(&sig);
}

TEST_F(Codec, AShortSpaceFallsBackToRaw) {
    Stream s;
    // The odd cycle still lasts 90 bits (17 + 73), but its space is shorter than the usual 75.
    // ir_is_carrier accepts the stream all the same; only the decoder falls back to raw pairs,
    // which keep the exact lengths and so still encode back bit for bit.
    s.run(1000, 0).cycles(7, 15, 75).run(17, 1).run(73, 0).cycles(8, 15, 75).run(40, 0);
    EXPECT_EQ(ir_is_carrier(s.w.data(), s.n()), 1);
    uint32_t *sig = ir_decode(s.w.data(), s.n());
    ASSERT_NE(sig, nullptr);
    EXPECT_EQ(sig[0], 0u);
    // Raw pairs: the leading space first (no mark), then each cycle, up to the end.
    EXPECT_EQ(sig[2], 0u);
    EXPECT_EQ(sig[3], 1000u);
    EXPECT_EQ(sig[4], 15u);
    EXPECT_EQ(sig[sig[1] - 1], 0xFFFFFFFFu);
    int nwords = 0;
    const uint32_t *bits = ir_encode(sig, int(sig[1]), &nwords);
    s.pad();
    ASSERT_EQ(nwords, s.n());
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + nwords), s.w);
    buf_free(&sig);
}

TEST_F(Codec, RawDecodingStopsAtTheThirdLongestSpace) {
    Stream s;
    for (int i = 0; i < 5; i++) s.run(100, 1).run(i % 2 ? 500 : 5000, 0);
    s.run(100, 1).run(10, 0);
    uint32_t *sig = ir_decode(s.w.data(), s.n());
    ASSERT_NE(sig, nullptr);
    EXPECT_EQ(sig[0], 0u);
    // Pairs 0, 1, 2, 3, 4: the long spaces are pairs 0, 2 and 4; the third ends it.
    EXPECT_EQ(sig[1], 2u + 2 * 5);
    // The record ends on the long space itself, without the all-ones word, and the closing 100/10
    // pair is left out.
    EXPECT_EQ(sig[sig[1] - 1], 5000u);
    buf_free(&sig);
}

TEST_F(Codec, RecordsThatCannotBeSentEncodeToNothing) {
    struct Case {
        const char *what;
        std::vector<uint32_t> sig;
        int words;  // record length given to the encoder
        bool empty;
    };
    const Case cases[] = {
        {"kind 3", {3, 2}, 2, true},
        {"count beyond the record", {1, 9, 90, 15, IR_LAST_BURST | 3}, 5, true},
        {"period 0", {1, 5, 0, 0, IR_LAST_BURST | 3}, 5, true},
        {"on-time above the period", {1, 5, 10, 11, IR_LAST_BURST | 3}, 5, true},
        {"an entry of no kind", {1, 6, 90, 15, 0x12000003, 100}, 6, true},
        {"on-time equal to the period", {1, 5, 10, 10, IR_LAST_BURST | 3}, 5, false},
        {"raw", {0, 6, 40, 10, 40, 0xFFFFFFFFu}, 6, false},
        {"too short", {0}, 1, true},
    };
    for (const Case &c : cases) {
        // Starting at -1 shows that the encoder sets the count to 0 itself when it refuses a
        // record.
        int nwords = -1;
        const uint32_t *bits = ir_encode(c.sig.data(), c.words, &nwords);
        EXPECT_EQ(nwords == 0, c.empty) << c.what;
        // The accepted records are short, 30 and 90 bits, so each fills just one block of 8 words.
        if (!c.empty) EXPECT_EQ(nwords, 8) << c.what;
        if (std::string(c.what) == "on-time equal to the period") {
            EXPECT_EQ(bits[0], 0xFFFFFFFCu);  // 30 ones: three cycles without off-time
        }
    }
}

TEST_F(Codec, AStreamIsCutAtTheEncodingBuffer) {
    // A mark of over four thousand million bits: the encoder must stop at its buffer's end, with
    // the last word still full of ones.
    const uint32_t sig[] = {0, 6, 0xFFFFFF00u, 1, 50, 0xFFFFFFFFu};
    int nwords = 0;
    const uint32_t *bits = ir_encode(sig, 6, &nwords);
    EXPECT_EQ(nwords, IR_ENCODE_WORDS);
    EXPECT_EQ(bits[IR_ENCODE_WORDS - 1], 0xFFFFFFFFu);
}

TEST_F(Codec, RunLengths) {
    Stream s;
    s.run(40, 1).run(IR_MAX_SPACE + 1, 0).run(1, 1);
    const uint32_t *p = s.w.data();
    int bit = 0;
    // A run of the other value gives 0 and leaves the position alone, as the next call still finds
    // all 40 ones.
    EXPECT_EQ(ir_run_length(&p, s.w.data() + s.n(), &bit, 0), 0);  // a mark is there
    EXPECT_EQ(ir_run_length(&p, s.w.data() + s.n(), &bit, 1), 40);
    // 40 bits are one whole word and 8 bits of the next.
    EXPECT_EQ(bit, 8);
    EXPECT_EQ(ir_run_length(&p, s.w.data() + s.n(), &bit, 0), -1);  // longer than a capture's space
    Stream t;
    t.run(10, 1);
    p = t.w.data();
    bit = 0;
    EXPECT_EQ(ir_run_length(&p, t.w.data() + 1, &bit, 1), 10);
    EXPECT_EQ(ir_run_length(&p, t.w.data() + 1, &bit, 0), -1);  // the stream ends inside it
}

TEST_F(Codec, SignalBytesAreLittleEndian) {
    const uint32_t sig[2] = {0x11223344, 0xAA000010};
    uint8_t b[8];
    ir_sig_to_bytes(sig, 2, b);
    EXPECT_EQ(b[0], 0x44);
    // The last byte is the top byte of the second word.
    EXPECT_EQ(b[7], 0xAA);
    uint32_t back[2];
    ir_sig_from_bytes(b, 2, back);
    EXPECT_EQ(back[0], sig[0]);
    EXPECT_EQ(back[1], sig[1]);
}

}  // namespace
