/*
 * Checks the writing and reading of a transfer file, in which a header is followed by records of
 * one letter, hex bytes and a check byte. Senders run inside written(), which opens an output
 * file, closes it and returns its text; input() makes a text the input file, and qvt_get_record()
 * then fills qvt_rec one record at a time. Its result is 1 for a good record, 0 for a refused one
 * and negative at the end. line() and header() build the expected text without the senders, so
 * both directions are held against the same format. Options, error and open files are globals that
 * SetUp and TearDown reset.
 */
#include "access/qvt_rec.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/qvt.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "tests/support.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct QvtRecords : ::testing::Test {
    void SetUp() override {
        plat_set_msgbox(&box);
        qvt_error = 0;
        qvt_one_area = 0;
        qvt_option = 0;
        qvt_caution_suppressed = 0;
        doing_qvt = 0;
    }
    void TearDown() override {
        // A test that stops early can leave files open. The reply source, the forced write failure
        // and the box outlast a test as well and would reach the next one.
        qvt_close(0);
        qvt_close_input();
        qvt_set_reply_source(nullptr);
        file_fail_after_bytes_for_test(-1);
        plat_set_msgbox(nullptr);
    }
    // What the senders in fn write into a file.
    template <class F>
    std::string written(F fn) {
        std::string path = dir.path() + "/out.qvt";
        // The ASSERT forms need a function returning void, so a failed open is noted here and fn
        // still runs.
        EXPECT_EQ(qvt_open_output(path), 1);
        fn();
        EXPECT_EQ(qvt_close(1), 1);
        return dir.read("out.qvt");
    }
    // Makes text the input file.
    void input(const std::string &text) {
        dir.write("in.qvt", text);
        ASSERT_EQ(qvt_open_input(dir.path() + "/in.qvt"), 1);
    }
    // The results of reading records until a negative one.
    std::vector<int> read_all() {
        std::vector<int> out;
        // The limit ends the loop even if the reader gives no negative result.
        for (int i = 0; i < 100; i++) {
            int r = qvt_get_record();
            out.push_back(r);
            if (r < 0) break;
        }
        return out;
    }
    static std::string hex(const Bytes &b) {
        static const char d[] = "0123456789ABCDEF";
        std::string s;
        for (uint8_t x : b) s += d[x >> 4], s += d[x & 15];
        return s;
    }
    static std::string line(char letter, const Bytes &b) {
        // The check byte is 255 less the low byte of the sum, and the letter is not counted.
        // line('P', {1, 7, 1, 'a'}) has the sum 106, so 149, hex 95, follows: "P0107016195".
        unsigned sum = 0;
        for (uint8_t x : b) sum += x;
        return std::string(1, letter) + hex(b) + hex({uint8_t(255 - (sum & 255))}) + "\r\n";
    }
    static std::string header(int n = 6, const char *version = "112") {
        return std::string("v") + version + " " + std::to_string(n) + " Kelvador\r\n";
    }

    TempDataFolder dir;
    FakeMsgBox box;
};

// In the area record 1A, or 26, counts the area number and 25 name bytes filled up with 0. The
// bytes add up to 421, whose low byte is 165, and 255 - 165 = 90 gives the 5A at the end.
TEST_F(QvtRecords, GoldenLinesOfEveryRecordType) {
    // The area record of user area 2 named Home.
    EXPECT_EQ(written([] { qvt_send_area(2, "Home"); }),
              "a1A02486F6D65" + std::string(42, '0') + "5A\r\n");
    EXPECT_EQ(written([] { qvt_send_header(6); }), "v112 6 Kelvador\r\n");
    EXPECT_EQ(written([] { qvt_send_header(1); }), "v112 1 Kelvador\r\n");

    // The key table: chunk 2 holds the last 130 bytes and 125 bytes of 0.
    uint8_t table[640];
    for (int i = 0; i < 640; i++) table[i] = uint8_t(i * 7);
    std::string k = written([&] { qvt_send_keytab(table); });
    // Each record is the chunk number and 255 bytes, so the 640 bytes of the table split into 255,
    // 255 and 130.
    Bytes c2 = {2};
    c2.insert(c2.end(), table + 510, table + 640);
    c2.resize(256, 0);
    Bytes c0 = {0}, c1 = {1};
    c0.insert(c0.end(), table, table + 255);
    c1.insert(c1.end(), table + 255, table + 510);
    EXPECT_EQ(k, line('K', c0) + line('K', c1) + line('K', c2));

    uint8_t settings[194];
    for (int i = 0; i < 194; i++) settings[i] = uint8_t(255 - i);
    Bytes u = {195, 3};
    u.insert(u.end(), settings, settings + 194);
    EXPECT_EQ(written([&] { qvt_send_settings(3, settings); }), line('U', u));

    uint8_t icon[22] = {'D', 'O', 'G'};
    Bytes i = {1, 127, 22};
    i.insert(i.end(), icon, icon + 22);
    EXPECT_EQ(written([&] { qvt_send_icon(127, icon); }), line('I', i));

    // 'm' of the three areas, by marker: area 1 as stored, 255 area 4, 254 area 6 with the
    // flag, label and icon header.
    const uint8_t k1[] = {5, 9}, k4[] = {255, 'T', 'V'}, k6[] = {254, 'A', 0, 3};
    const uint8_t d1[] = {1, 'h', 'i'}, d4[] = {0x10, 0x20};
    const uint8_t d6[] = {1, 3, 'L', 'a', 'b', 2, 'I', 'C', 'm', 's', 'g'};
    // 'm' is a 0, the key length, the key, the data length and the data; 'P' and 'd' leave out the
    // leading 0.
    EXPECT_EQ(written([&] { qvt_send_vocab('m', k1, 2, d1, 3); }),
              line('m', {0, 2, 5, 9, 3, 1, 'h', 'i'}));
    EXPECT_EQ(written([&] { qvt_send_vocab('m', k4, 3, d4, 2); }),
              line('m', {0, 3, 255, 'T', 'V', 2, 0x10, 0x20}));
    Bytes m6 = {0, 4, 254, 'A', 0, 3, 11};
    m6.insert(m6.end(), d6, d6 + 11);
    EXPECT_EQ(written([&] { qvt_send_vocab('m', k6, 4, d6, 11); }), line('m', m6));
    EXPECT_EQ(written([&] { qvt_send_vocab('P', k1, 2, d1, 3); }),
              line('P', {2, 5, 9, 3, 1, 'h', 'i'}));
    EXPECT_EQ(written([&] { qvt_send_vocab('d', k1, 2, d1, 3); }),
              line('d', {2, 5, 9, 3, 1, 'h', 'i'}));

    // 300 data bytes: chunks of 128, 128 and 44, then 'X' with the key.
    Bytes big(300);
    for (int n = 0; n < 300; n++) big[size_t(n)] = uint8_t(n);
    std::string expect;
    // The offset takes two bytes, high byte first, so the third chunk begins with 1, 0, 44. The
    // closing 'X' carries the key but no data.
    for (int off : {0, 128, 256}) {
        int count = off == 256 ? 44 : 128;
        Bytes x = {uint8_t(off >> 8), uint8_t(off), uint8_t(count)};
        x.insert(x.end(), big.begin() + off, big.begin() + off + count);
        expect += line('x', x);
    }
    expect += line('X', {0, 2, 5, 9});
    EXPECT_EQ(written([&] { qvt_send_vocab('m', k1, 2, big.data(), 300); }), expect);

    // 'N' subtypes and an 'n' block.
    const uint8_t icon_item[] = {'D', 'O', 'G', 0, 0, 0, 0, 0, 'P', 'e', 't', 's'};
    // The length byte counts the subtype too: 12 bytes of data give 13, and no data gives 1.
    EXPECT_EQ(written([&] { qvt_send_item(QVT_ITEM_ICON, icon_item, 12); }),
              line('N', {13, 28, 'D', 'O', 'G', 0, 0, 0, 0, 0, 'P', 'e', 't', 's'}));
    EXPECT_EQ(written([&] { qvt_send_item(QVT_ITEM_WP_DICT, nullptr, 0); }), line('N', {1, 0xAB}));
    EXPECT_EQ(written([&] { qvt_send_item(QVT_ITEM_WP_REC, nullptr, 0); }), line('N', {1, 0xC0}));
    Bytes nb(50, 0);
    nb[0] = 0x40, nb[1] = 0x42;
    Bytes nbl = {51, 0xB0};
    nbl.insert(nbl.end(), nb.begin(), nb.end());
    EXPECT_EQ(written([&] { qvt_send_item(QVT_ITEM_NOTEBOOK, nb.data(), 50); }), line('N', nbl));
    const uint8_t rec[] = {'M', 2, 5, 9, 0, 0, 0};
    EXPECT_EQ(written([&] { qvt_send_item(QVT_ITEM_RECORDING, rec, 7); }),
              line('N', {8, 0xDD, 'M', 2, 5, 9, 0, 0, 0}));
    // Block 258 is sent as 1, 2, and the 5 counts these two bytes and the three of data.
    EXPECT_EQ(written([] { qvt_send_block(258, (const uint8_t *)"abc", 3); }),
              line('n', {5, 1, 2, 'a', 'b', 'c'}));
}

TEST_F(QvtRecords, WrittenRecordsReadBack) {
    const uint8_t key[] = {5, 9, 12};
    Bytes big(1000);
    for (size_t n = 0; n < big.size(); n++) big[n] = uint8_t(n * 3);
    std::string text = written([&] {
        qvt_send_header(6);
        qvt_send_area(3, "Kitchen");
        qvt_send_vocab('m', key, 3, big.data(), 1000);
        qvt_send_vocab('P', key, 3, (const uint8_t *)"\x01go", 3);
    });
    input(text);
    EXPECT_EQ(qvt_get_record(), 1);
    EXPECT_EQ(qvt_rec.version, 112);
    EXPECT_EQ(qvt_get_record(), 1);
    EXPECT_EQ(qvt_rec.letter, 'a');
    EXPECT_EQ(qvt_rec.area, 3);
    EXPECT_STREQ((const char *)qvt_rec.data, "Kitchen");
    // 1000 bytes make seven chunks of 128 and one of 104. Each is a good record by itself, but key
    // and data are looked at after the 'X'.
    for (int i = 0; i < 8; i++) {
        ASSERT_EQ(qvt_get_record(), 1);
        ASSERT_EQ(qvt_rec.letter, 'x');
    }
    EXPECT_EQ(qvt_get_record(), 1);
    EXPECT_EQ(qvt_rec.letter, 'X');
    EXPECT_EQ(qvt_rec.key_len, 3);
    ASSERT_EQ(qvt_rec.data_len, 1000);
    EXPECT_EQ(Bytes(qvt_rec.data, qvt_rec.data + 1000), big);
    EXPECT_EQ(qvt_get_record(), 1);
    EXPECT_EQ(qvt_rec.letter, 'P');
    // Read as a C string, so this relies on a 0 after the data. In "\x01go" the escape ends before
    // the g, which is no hex digit.
    EXPECT_EQ(std::string((const char *)qvt_rec.data), "\x01go");
    EXPECT_EQ(qvt_get_record(), END_OF_TX);
}

TEST_F(QvtRecords, ReaderResults) {
    const std::string good = line('P', {1, 7, 1, 'a'});
    std::string bad_check = good;
    // Third from the end is the last digit of the check byte, just before CR and LF; it becomes a
    // digit that it was not.
    bad_check[bad_check.size() - 3] = bad_check[bad_check.size() - 3] == '0' ? '1' : '0';
    std::string lower = line('P', {1, 0xAB, 1, 'a'});
    // Lower-case digits count as 0, so the key byte ab is read as 0. The sum drops from 270 to 99
    // and no longer fits the check byte F1.
    for (char &c : lower)
        if (c == 'A' || c == 'B') c = char(c + 32);
    // A 0 followed by a 1 shows that the reader finds the next record after refusing one. A newer
    // version or another device gives a negative result at the header, and nothing more is read.
    struct Case {
        const char *what;
        std::string text;
        std::vector<int> results;
    } cases[] = {
        {"a header alone", header(), {1, END_OF_TX}},
        {"header and end", header() + "end", {1, END_OF_TX}},
        {"bad check byte", header() + bad_check + good, {1, 0, 1, END_OF_TX}},
        {"lower-case hex fails its check", header() + lower + good, {1, 0, 1, END_OF_TX}},
        {"noise between records", header() + "zz\r\n" + good + " \t!" + good, {1, 1, 1, END_OF_TX}},
        {"newer version", header(6, "120") + good, {QVT_NEWER}},
        {"another device", "v112 6 Halvrin\r\n" + good, {QVT_NOT_OURS}},
        {"N out of range", "v112 7 Kelvador\r\n" + good, {0, 1, END_OF_TX}},
        {"'e' without nd", header() + "ex" + good, {1, 0, 1, END_OF_TX}},
        {"cut inside a record", header() + good.substr(0, 6), {1, QVT_ENDED_IN_RECORD}},
        {"cut before the check byte", header() + good.substr(0, good.size() - 4),
         {1, QVT_ENDED_IN_RECORD}},
        {"'k' is never good", header() + line('k', Bytes(256, 0)) + good, {1, 0, 1, END_OF_TX}},
        {"'U' of the wrong length", header() + line('U', {5, 0, 1, 2, 3, 4}) + good,
         {1, 0, 1, END_OF_TX}},
        {"'U' block 4", header() + line('U', [] { Bytes b(196, 0); b[0] = 195, b[1] = 4; return b; }()),
         {1, 0, END_OF_TX}},
        {"'a' name too long", header() + line('a', [] { Bytes b(28, 'n'); b[0] = 27, b[1] = 1; return b; }()),
         {1, 0, END_OF_TX}},
        {"unknown item", header() + line('N', {1, 0x77}), {1, 0, END_OF_TX}},
        {"notebook item of another length", header() + line('N', {4, 0xB0, 0x40, 0x42, 0}),
         {1, 0, END_OF_TX}},
        {"recording with 6 codes", header() + line('N', {8, 0xDD, 'M', 6, 1, 2, 3, 4, 5}),
         {1, 0, END_OF_TX}},
        {"'n' block two ahead",
         header() + line('N', {1, 0xAB}) + line('n', {3, 0, 0, 1}) + line('n', {3, 0, 2, 1}),
         {1, 1, 1, 0, END_OF_TX}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        input(c.text);
        EXPECT_EQ(read_all(), c.results);
    }
}

TEST_F(QvtRecords, HeaderVersionsAndAreas) {
    // 109 is older than the 112 written here: it brings up one caution box and reading goes on,
    // while a newer version is refused.
    input(header(6, "109") + line('P', {1, 7, 1, 'a'}));
    EXPECT_EQ(qvt_get_record(), 1);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].caption, "        ### CAUTION ###");
    EXPECT_NE(box.shown[0].text.find("CAUTION: QVT version mis-match."), std::string::npos);
    qvt_caution_suppressed = 1;
    input(header(6, "109"));
    EXPECT_EQ(qvt_get_record(), 1);
    EXPECT_EQ(box.shown.size(), 1u);
    // With this set, a header with 6 is refused and one with 1 is still taken.
    qvt_one_area = 2;
    input(header(6));
    EXPECT_EQ(qvt_get_record(), QVT_TOO_BIG);
    input(header(1));
    EXPECT_EQ(qvt_get_record(), 1);
}

TEST_F(QvtRecords, LongRecordChunksMustFollowEachOther) {
    auto x = [](int off, int n, uint8_t fill) {
        Bytes b = {uint8_t(off >> 8), uint8_t(off), uint8_t(n)};
        b.resize(size_t(3 + n), fill);
        return line('x', b);
    };
    const std::string X = line('X', {0, 2, 5, 9});
    // A chunk must start where the last one ended. After a gap, a bad chunk or another record in
    // between, the assembly is lost, so the chunks that follow and the 'X' give 0 as well. For the
    // bad chunk, replace() turns the 8 of offset 80 into F, which breaks the check byte.
    struct Case {
        const char *what;
        std::string text;
        std::vector<int> results;
        int len;
    } cases[] = {
        {"whole", x(0, 128, 1) + x(128, 10, 2) + X, {1, 1, 1, END_OF_TX}, 138},
        {"gap", x(0, 128, 1) + x(200, 10, 2) + X, {1, 0, 0, END_OF_TX}, 0},
        {"no first chunk", x(128, 10, 2) + X, {0, 0, END_OF_TX}, 0},
        {"past the buffer", x(0, 128, 1) + x(8100, 128, 2) + X, {1, 0, 0, END_OF_TX}, 0},
        {"a bad chunk in between",
         x(0, 128, 1) + x(128, 10, 2).replace(3, 1, "F") + x(138, 5, 3) + X, {1, 0, 0, 0, END_OF_TX}, 0},
        {"another record in between", x(0, 128, 1) + line('P', {1, 7, 1, 'a'}) + x(128, 5, 2) + X,
         {1, 1, 0, 0, END_OF_TX}, 0},
        {"'X' alone", X, {0, END_OF_TX}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        input(header() + c.text);
        std::vector<int> got = read_all();
        got.erase(got.begin());
        EXPECT_EQ(got, c.results);
        if (c.len) {
            // Read again to look at the assembled record.
            input(header() + c.text);
            while (qvt_get_record() >= 0 && qvt_rec.letter != 'X') {
            }
            // 128 + 10 bytes; the fill values 1 at the start and 2 at the end show that both
            // chunks are there and in order.
            EXPECT_EQ(qvt_rec.data_len, c.len);
            EXPECT_EQ(qvt_rec.data[0], 1);
            EXPECT_EQ(qvt_rec.data[c.len - 1], 2);
        }
    }
}

TEST_F(QvtRecords, RepliesAndRetries) {
    struct Script {
        // A local class cannot have static data members, so the list lives inside a static
        // function.
        static std::vector<int> &replies() {
            static std::vector<int> r;
            return r;
        }
        static int next(int) {
            auto &r = replies();
            if (r.empty()) return QVT_ACK;
            int v = r.front();
            r.erase(r.begin());
            return v;
        }
    };
    qvt_set_reply_source(Script::next);
    // lines is how often the record was written. A NAK or a timeout sends it again; three timeouts
    // give up with QVT_TIMEOUT, twenty NAKs with 0, and a cancel stops after the first line.
    struct Case {
        std::vector<int> replies;
        int result;
        int lines;
    } cases[] = {
        {{QVT_ACK}, 1, 1},
        {{QVT_NAK, QVT_ACK}, 1, 2},
        {{QVT_TIMEOUT, QVT_TIMEOUT, QVT_ACK}, 1, 3},
        {{QVT_TIMEOUT, QVT_TIMEOUT, QVT_TIMEOUT}, QVT_TIMEOUT, 3},
        {{QVT_CANCELLED}, QVT_CANCELLED, 1},
        {std::vector<int>(20, QVT_NAK), 0, 20},
    };
    for (const Case &c : cases) {
        Script::replies() = c.replies;
        int result = 0;
        std::string text = written([&] { result = qvt_send_area(1, "A"); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.lines);
    }
    // The three key-table records share one pair of counters.
    Script::replies() = {QVT_TIMEOUT, QVT_ACK, QVT_TIMEOUT, QVT_ACK, QVT_TIMEOUT};
    uint8_t table[640] = {};
    int result = 0;
    written([&] { result = qvt_send_keytab(table); });
    EXPECT_EQ(result, 1);  // each ACK starts the counters again
    // Three timeouts would end a single record, but here an ACK comes after the second and the
    // count starts again. Once the list is empty, next() answers with ACK.
    Script::replies() = {QVT_TIMEOUT, QVT_TIMEOUT, QVT_ACK, QVT_TIMEOUT, QVT_ACK};
    written([&] { result = qvt_send_keytab(table); });
    EXPECT_EQ(result, 1);
}

TEST_F(QvtRecords, AFullDiskIsReportedAndLeavesNoFile) {
    dir.write("old.qvt", "older");
    ASSERT_EQ(qvt_open_output(dir.path() + "/old.qvt"), 1);
    file_fail_after_bytes_for_test(100);
    // One line is 59 characters, so the 100 bytes run out within the second. The loop goes on
    // until qvt_error shows it, which may be later, and 20000 keeps it from running forever.
    for (int i = 0; i < 20000 && qvt_error == 0; i++) qvt_send_area(1, "Home");
    EXPECT_EQ(qvt_error, QVT_DISK_FULL);
    EXPECT_EQ(qvt_close(1), 0);
    // The old text is still there, so the new file must not take its place before a close
    // succeeds.
    EXPECT_EQ(dir.read("old.qvt"), "older");
}

TEST_F(QvtRecords, HexDigits) {
    EXPECT_EQ(qvt_hex_value('0'), 0);
    EXPECT_EQ(qvt_hex_value('9'), 9);
    EXPECT_EQ(qvt_hex_value('A'), 10);
    EXPECT_EQ(qvt_hex_value('F'), 15);
    // A wrong digit counts as 0 and gives no error of its own; in a record it is left to the check
    // byte to show it.
    EXPECT_EQ(qvt_hex_value('a'), 0);
    EXPECT_EQ(qvt_hex_value('G'), 0);
}

}  // namespace
