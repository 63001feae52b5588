// The memory-transfer stream: record writer, file buffers, replies and the record reader.

#include "access/qvt_rec.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "access/qvt.h"
#include "host/quorvel.h"
#include "platform/file.h"
#include "platform/pump.h"
#include "runtime/assert.h"
#include "runtime/prompts.h"

// While this is 0, qvt_put_byte drops what it is given, even with an output open.
int qvt_to_file = 1;
// When set, a header whose number is above 1 is refused with QVT_TOO_BIG.
int qvt_one_area = 0;
int qvt_option = 0;
// During a save the first write error stays here: qvt_flush stops writing, qvt_get_reply returns
// the error in place of an acknowledgement, and qvt_close abandons the file. qvt_get_record clears
// it before each read.
int qvt_error = 0;
int qvt_last_result = 0;
int qvt_caution_suppressed = 0;
// The one record all reads fill. A caller must use or copy it before the next read, except that
// chunks of a long record deliberately build up in its data.
QvtRecordState qvt_rec;

namespace {

enum { P_CAUTION = 335 };
constexpr const char kHex[] = "0123456789ABCDEF";
constexpr const char kDevice[] = "Kelvador";

// ---- output ----
std::unique_ptr<AtomicFile> g_out;
// Allocated at the first open and kept for later files.
std::unique_ptr<uint8_t[]> g_obuf;
size_t g_ocount = 0;
// Bytes already handed on by qvt_flush; together with g_ocount this is the total for
// qvt_output_count.
long g_owritten = 0;

// The record being built: letter, hex pairs, sum.
char g_rec_line[1 + 2 * 512 + 1];
int g_rec_len = 0;
// Sum of the byte values, not of their hex characters; the record letter is not part of it.
unsigned g_rec_sum = 0;

QvtReplySource g_reply = nullptr;

// ---- input ----
int g_in = -1;
std::unique_ptr<uint8_t[]> g_ibuf;
// Next unread byte and end of the filled part of g_ibuf; equal values mean a refill is due.
size_t g_ipos = 0, g_ifill = 0;
bool g_ieof = false;
unsigned g_sum = 0;

}  // namespace

// Only digits and capital A to F have a value. Anything else counts as 0, so damage shows up
// through the check byte rather than here.
int qvt_hex_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// ---- writing ----

int qvt_open_output(const std::string &host_path) {
    g_out = std::make_unique<AtomicFile>();
    if (!g_out->open(host_path)) {
        g_out.reset();
        return 0;
    }
    if (!g_obuf) g_obuf = std::make_unique<uint8_t[]>(QVT_BUF_SIZE);
    g_ocount = 0;
    g_owritten = 0;
    return 1;
}

// After an error the buffered bytes are dropped without a write, so the buffer still empties and
// the caller can go on to qvt_close.
void qvt_flush() {
    if (!g_out || g_ocount == 0) return;
    if (!qvt_error && !g_out->write(g_obuf.get(), g_ocount))
        qvt_error = errno == ENOSPC ? QVT_DISK_FULL : QVT_DISK_ERROR;
    g_owritten += long(g_ocount);
    g_ocount = 0;
}

void qvt_put_byte(uint8_t b) {
    if (!qvt_to_file || !g_out) return;  // no serial port opens on this platform
    if (g_ocount >= QVT_BUF_SIZE) qvt_flush();
    ASSERT_TEXT(g_ocount <= QVT_BUF_SIZE, "iQvtBufCount <= QVT_BUF_SIZE");
    g_obuf[g_ocount++] = b;
}

void qvt_put_string(const char *s) {
    while (*s) qvt_put_byte(uint8_t(*s++));
}

// Returns 1 only when the file was committed. Without keep, or after an earlier error, the new
// file is abandoned. The flush must come first, since it may itself set qvt_error.
int qvt_close(int keep) {
    if (!g_out) return 0;
    qvt_flush();
    int ok = 0;
    if (keep && !qvt_error) {
        if (g_out->commit())
            ok = 1;
        else
            qvt_error = errno == ENOSPC ? QVT_DISK_FULL : QVT_DISK_ERROR;
    } else {
        g_out->abandon();
    }
    g_out.reset();
    return ok;
}

long qvt_output_count() {
    return g_owritten + long(g_ocount);
}

void qvt_rec_begin(char letter) {
    g_rec_line[0] = letter;
    g_rec_len = 1;
    g_rec_sum = 0;
}

void qvt_rec_byte(uint8_t b) {
    // The line holds the letter and 512 hex pairs. Byte 513 is refused, so the buffer is not
    // overrun.
    if (g_rec_len + 2 >= int(sizeof g_rec_line)) {
        ASSERT_TEXT(false, "qvt record too long");
        return;
    }
    g_rec_line[g_rec_len++] = kHex[b >> 4];
    g_rec_line[g_rec_len++] = kHex[b & 15];
    g_rec_sum += b;
}

void qvt_rec_end() {
    for (int i = 0; i < g_rec_len; i++) qvt_put_byte(uint8_t(g_rec_line[i]));
    // The check byte is 255 minus the low byte of the sum. For bytes 26 and 5 the sum is 31, the
    // check 224, written as "E0". The reader computes the same value.
    uint8_t check = uint8_t(255 - (g_rec_sum & 255));
    qvt_put_byte(uint8_t(kHex[check >> 4]));
    qvt_put_byte(uint8_t(kHex[check & 15]));
    qvt_put_byte('\r');
    qvt_put_byte('\n');
}

void qvt_set_reply_source(QvtReplySource src) {
    g_reply = src;
}

// An open input file comes first, then an installed reply source. ticks matters only to the
// latter.
int qvt_get_reply(int ticks) {
    if (g_in >= 0) return qvt_file_getc();
    if (g_reply) return g_reply(ticks);
    // Saving to a file: the file always takes the record, unless writing it failed.
    plat_pump(true);
    return qvt_error ? qvt_error : QVT_ACK;
}

// Builds and sends a record until it is acknowledged. Returns 1 on success, QVT_TIMEOUT at the
// third timeout, another negative reply as it is, and 0 at the twentieth other reply. build runs
// again on each try, so it must give the same record each time.
int qvt_send(void (*build)(const void *ctx), const void *ctx, QvtRetry *retry) {
    QvtRetry own;
    QvtRetry &r = retry ? *retry : own;
    for (;;) {
        build(ctx);
        int reply = qvt_get_reply(700);
        if (reply == QVT_ACK) {
            // An acknowledgement clears both counters, so failures do not add up across records
            // that share one QvtRetry.
            r = QvtRetry{};
            return 1;
        }
        if (reply == QVT_TIMEOUT) {
            if (++r.timeouts >= 3) return QVT_TIMEOUT;
            continue;
        }
        if (reply < 0) return reply;
        if (++r.others >= 20) return 0;
    }
}

namespace {
void build_header(const void *ctx) {
    char line[32];
    // The header is plain text with no check byte, for example "v112 1 Kelvador" and CR LF for n =
    // 1; read_header takes it apart by position.
    snprintf(line, sizeof line, "v112 %d %s\r\n", *static_cast<const int *>(ctx), kDevice);
    qvt_put_string(line);
}
}  // namespace

int qvt_send_header(int n) {
    return qvt_send(build_header, &n);
}

namespace {
struct RawRecord {
    char letter;
    const uint8_t *bytes;
    int n;
};
void build_raw(const void *ctx) {
    const RawRecord *r = static_cast<const RawRecord *>(ctx);
    qvt_rec_begin(r->letter);
    for (int i = 0; i < r->n; i++) qvt_rec_byte(r->bytes[i]);
    qvt_rec_end();
}
}  // namespace

int qvt_send_bytes(char letter, const uint8_t *bytes, int n, QvtRetry *retry) {
    RawRecord r{letter, bytes, n};
    return qvt_send(build_raw, &r, retry);
}

// The first byte, 26, counts what follows: the area number and 25 name bytes. A shorter or null
// name leaves zeros, a longer one is cut at 25.
int qvt_send_area(int number, const char *name) {
    uint8_t b[27] = {26, uint8_t(number)};
    for (int i = 0; i < 25 && name && name[i]; i++) b[2 + i] = uint8_t(name[i]);
    return qvt_send_bytes('a', b, 27);
}

// 195 counts the block number and the 194 bytes copied, so rec must have at least 194.
int qvt_send_settings(int block, const uint8_t *rec) {
    uint8_t b[196] = {195, uint8_t(block)};
    memcpy(b + 2, rec, 194);
    return qvt_send_bytes('U', b, 196);
}

int qvt_send_keytab(const uint8_t *table) {
    QvtRetry retry;
    for (int chunk = 0; chunk < 3; chunk++) {
        uint8_t b[256] = {uint8_t(chunk)};
        int from = 255 * chunk;
        // The 640 table bytes go out as 255, 255 and 130. The last record is still full length,
        // with zeros after its 130 bytes, because the reader expects 255 bytes every time.
        int n = 640 - from < 255 ? 640 - from : 255;
        memcpy(b + 1, table + from, size_t(n));
        int r = qvt_send_bytes('K', b, 256, &retry);
        if (r < 1) return r;
    }
    return 1;
}

int qvt_send_icon(int n, const uint8_t *entry) {
    uint8_t b[25] = {1, uint8_t(n), 22};
    memcpy(b + 3, entry, 22);
    return qvt_send_bytes('I', b, 25);
}

// Data up to QVT_MAX_DATA travels in one record with its key. Longer data goes first as 'x'
// chunks, each with its offset and count, then an 'X' record brings the key and closes the run. In
// that case the letter passed in is not sent. Returns what qvt_send returns, or 0 for impossible
// lengths.
int qvt_send_vocab(char letter, const uint8_t *key, int klen, const uint8_t *data, int dlen) {
    uint8_t b[3 + QVT_KEY_BUF + QVT_MAX_DATA];
    int n = 0;
    if (klen < 0 || klen > 255 || dlen < 0) return 0;
    if (dlen > QVT_MAX_DATA) {
        for (int off = 0; off < dlen; off += QVT_CHUNK) {
            int count = dlen - off < QVT_CHUNK ? dlen - off : QVT_CHUNK;
            // The offset is sent high byte first: offset 300 becomes 1 and 44, since 256 + 44 =
            // 300.
            uint8_t x[3 + QVT_CHUNK] = {uint8_t(off >> 8), uint8_t(off), uint8_t(count)};
            memcpy(x + 3, data + off, size_t(count));
            int r = qvt_send_bytes('x', x, 3 + count);
            if (r < 1) return r;
        }
        b[n++] = 0;
        b[n++] = uint8_t(klen);
        memcpy(b + n, key, size_t(klen));
        return qvt_send_bytes('X', b, n + klen);
    }
    // An 'm' record has one extra leading byte, which the reader skips before the key length.
    if (letter == 'm') b[n++] = 0;
    b[n++] = uint8_t(klen);
    memcpy(b + n, key, size_t(klen));
    n += klen;
    b[n++] = uint8_t(dlen);
    if (dlen > 0) memcpy(b + n, data, size_t(dlen));
    return qvt_send_bytes(letter, b, n + dlen);
}

int qvt_send_item(uint8_t subtype, const uint8_t *fields, int n) {
    // The length byte counts the subtype as well, so n may be 254 at most to keep it within one
    // byte.
    uint8_t b[2 + 255] = {uint8_t(n + 1), subtype};
    if (n < 0 || n > 254) return 0;
    if (n > 0) memcpy(b + 2, fields, size_t(n));
    return qvt_send_bytes('N', b, n + 2);
}

int qvt_send_block(int block, const uint8_t *bytes, int n) {
    // The length counts the two bytes of the block number too, which is why the reader takes 2
    // off.
    uint8_t b[3 + QVT_BLOCK] = {uint8_t(n + 2), uint8_t(block >> 8), uint8_t(block)};
    if (n < 0 || n > QVT_BLOCK) return 0;
    if (n > 0) memcpy(b + 3, bytes, size_t(n));
    return qvt_send_bytes('n', b, n + 3);
}

// ---- reading ----

int qvt_open_input(const std::string &host_path) {
    qvt_close_input();
    g_in = file_open_read(host_path, nullptr, size_t(1) << 40);
    if (g_in < 0) return 0;
    if (!g_ibuf) g_ibuf = std::make_unique<uint8_t[]>(QVT_BUF_SIZE);
    g_ipos = g_ifill = 0;
    g_ieof = false;
    // -1 means no long record is in progress. A new file must not continue a run left from the
    // previous one.
    qvt_rec.long_next = -1;
    qvt_rec.prev_block = 0;
    return 1;
}

void qvt_close_input() {
    if (g_in >= 0) close(g_in);
    g_in = -1;
    g_ipos = g_ifill = 0;
}

// The descriptor moves back to the start, and the buffer and end flag must be cleared with it, or
// old bytes would still be served.
void qvt_rewind_input() {
    if (g_in < 0) return;
    lseek(g_in, 0, SEEK_SET);
    g_ipos = g_ifill = 0;
    g_ieof = false;
}

// Returns a byte as 0 to 255, or a negative code for the end or an error, so callers need only
// test the sign. Once the end is seen, END_OF_TX is returned without reading again.
int qvt_file_getc() {
    if (g_in < 0) return QVT_DISK_ERROR;
    if (g_ipos >= g_ifill) {
        if (g_ieof) return END_OF_TX;
        ssize_t n;
        // A read interrupted by a signal is not an error and is simply repeated.
        do n = read(g_in, g_ibuf.get(), QVT_BUF_SIZE);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            qvt_error = QVT_DISK_ERROR;
            return QVT_DISK_ERROR;
        }
        if (n == 0) {
            g_ieof = true;
            return END_OF_TX;
        }
        g_ipos = 0;
        g_ifill = size_t(n);
    }
    return g_ibuf[g_ipos++];
}

int qvt_get_hex() {
    int hi = qvt_file_getc();
    if (hi < 0) return hi;
    int lo = qvt_file_getc();
    if (lo < 0) return lo;
    int b = qvt_hex_value(hi) << 4 | qvt_hex_value(lo);
    // Each byte read as hex enters the sum; characters taken through qvt_file_getc directly do
    // not.
    g_sum += unsigned(b);
    return b;
}

namespace {

bool is_letter(int c) {
    // The set holds no digit and no capital A to F, so leftover hex from a damaged record is not
    // taken for the start of a new one. The test for 0 is needed because strchr also finds the
    // terminator.
    return strchr("IKMNPUXadekmnvx", c) != nullptr && c != 0;
}

// Reading stops at the first error, which every later read of the record would repeat.
struct Fields {
    int err = 0;
    // After an error this returns 0 without reading, so a case can read its fields straight
    // through and leave the error test to the end.
    int hex() {
        if (err) return 0;
        int b = qvt_get_hex();
        if (b < 0) {
            err = b;
            return 0;
        }
        return b;
    }
    int raw() {
        if (err) return 0;
        int b = qvt_file_getc();
        if (b < 0) {
            err = b;
            return 0;
        }
        return b;
    }
    // n bytes into dst (room bytes kept, the rest read and dropped).
    void bytes(uint8_t *dst, int n, int room) {
        for (int i = 0; i < n; i++) {
            int b = hex();
            if (i < room) dst[i] = uint8_t(b);
        }
    }
};

// The 'v' header. No check byte follows it.
int read_header(Fields &f) {
    // Three digits make the version, so "112" gives 100 + 10 + 2. The raw reads between the
    // numbers skip the spaces.
    int v = qvt_hex_value(f.raw()) * 100;
    v += qvt_hex_value(f.raw()) * 10;
    v += qvt_hex_value(f.raw());
    f.raw();
    int n = f.raw() - '0';
    f.raw();
    char name[101];
    int len = 0;
    for (;;) {
        int c = f.raw();
        if (f.err || c == '\r' || c == '\n') break;
        if (len < 100) name[len++] = char(c);
    }
    name[len] = 0;
    // The end of the file inside the header is a cut-off record, not a normal end of the transfer.
    if (f.err) return f.err == END_OF_TX ? QVT_ENDED_IN_RECORD : f.err;
    qvt_rec.version = v;
    if (n < 1 || n > 6) return QVT_BAD;
    // Only the start of the name is compared, so a longer name beginning with the device name also
    // passes.
    if (strncmp(name, kDevice, strlen(kDevice)) != 0) return QVT_NOT_OURS;
    // The last version digit is ignored: 110 to 119 are accepted quietly, 120 is refused as newer,
    // and 109 brings the caution but is still read.
    if (v / 10 > 11) return QVT_NEWER;
    if (v / 10 < 11 && !qvt_caution_suppressed)
        app_message_box(prompt_text(P_CAUTION), "        ### CAUTION ###", 0);
    if (n > 1 && qvt_one_area) return QVT_TOO_BIG;
    return QVT_GOOD;
}

// Key length, key, data length, data and a NUL after it.
void read_key_and_data(Fields &f) {
    QvtRecordState &r = qvt_rec;
    r.key_len = f.hex();
    f.bytes(r.key, r.key_len, QVT_KEY_BUF);
    r.data_len = f.hex();
    f.bytes(r.data, r.data_len, QVT_DATA_BUF - 1);
    r.data[r.data_len] = 0;
}

}  // namespace

namespace {
int record_fields(int c);
}

// Skips to the next record letter and reads that record. This passes over the line end left by the
// previous record and any rubbish between records. A negative reply ends the search and is
// returned.
int qvt_get_record() {
    QvtRecordState &r = qvt_rec;
    qvt_error = 0;
    int c = qvt_get_reply(1000);
    while (c >= 0 && !is_letter(c)) c = qvt_get_reply(1000);
    if (c < 0) return c;
    r.letter = char(c);
    return record_fields(c);
}

// For a caller that has already taken the letter from the stream; reading starts at the first
// field.
int qvt_get_long_part(char letter) {
    return record_fields(letter);
}

namespace {
int record_fields(int c) {
    QvtRecordState &r = qvt_rec;
    g_sum = 0;
    Fields f;
    bool bad = false;  // read as the grammar says, but refused
    // In text mode, 'N' records are read only to get past them and 'n' records become text with
    // full line ends.
    const bool text_mode = doing_qvt == 2;
    // Any record other than the next chunk breaks a long record's run.
    if (c != 'x' && c != 'X') r.long_next = -1;
    switch (c) {
        case 'v':
            return read_header(f);
        case 'e':
            // The end mark is the word "end" without a check byte, so it returns before the check
            // is read.
            if (f.raw() != 'n' || f.raw() != 'd') return f.err ? f.err : QVT_BAD;
            return END_OF_TX;
        case 'I': {
            f.hex();
            r.key[0] = uint8_t(f.hex());
            r.key_len = 1;
            int len = f.hex();
            if (len > 21) len = 22;
            r.data_len = len;
            f.bytes(r.data, len, QVT_DATA_BUF);
            break;
        }
        case 'K':
        case 'k':
            r.block = f.hex();
            r.data_len = 255;
            f.bytes(r.data, 255, QVT_DATA_BUF);
            // A 'k' record is read to its end but always refused, and only chunks 0 to 2 of the
            // table exist.
            if (c == 'k' || r.block > 2) bad = true;
            break;
        case 'N': {
            int len = f.hex();
            if (text_mode) {
                for (int i = 0; i < len; i++) f.hex();
                break;
            }
            r.subtype = f.hex();
            r.data_len = 0;
            if (r.subtype == QVT_ITEM_ICON) {
                f.bytes(r.data, 8, 8);
                r.data_len = 8;
                // The length counts the subtype, so 9 is a bare 8-byte name. With 20, the 8 name
                // bytes, a tab and 11 category bytes are stored, which again makes a data length
                // of 20.
                if (len > 9) {
                    r.data[8] = '\t';
                    f.bytes(r.data + 9, len - 9, QVT_DATA_BUF - 10);
                    r.data_len = len;
                }
                if (len < 9) bad = true;
            } else if (r.subtype == QVT_ITEM_NOTEBOOK) {
                r.key_len = 2;
                f.bytes(r.key, 2, 2);
                r.data_len = len - 3 > 0 ? len - 3 : 0;
                f.bytes(r.data, r.data_len, QVT_DATA_BUF - 1);
                // 51 is the subtype, a 2-byte key and 48 bytes of data.
                if (len != 51) bad = true;
            } else if (r.subtype == QVT_ITEM_RECORDING && qvt_option != 7) {
                r.data_len = 7;
                f.bytes(r.data, 7, 7);
                if (len != 8 || r.data[1] < 1 || r.data[1] > 5) bad = true;
            } else if (r.subtype != QVT_ITEM_WP_DICT && r.subtype != QVT_ITEM_WP_REC &&
                       r.subtype != QVT_ITEM_RECORDING) {
                bad = true;
            }
            r.data[r.data_len] = 0;
            break;
        }
        case 'U': {
            int len = f.hex();
            r.block = f.hex();
            r.data_len = len - 1 > 0 ? len - 1 : 0;
            f.bytes(r.data, r.data_len, QVT_DATA_BUF);
            // 195 is the block number and 194 bytes of settings, as qvt_send_settings writes them.
            if (len != 195 || r.block > 3) bad = true;
            break;
        }
        case 'X':
            // The leading byte is read for the sum and not used; the data itself is already in the
            // record from the chunks.
            f.hex();
            r.key_len = f.hex();
            f.bytes(r.key, r.key_len, QVT_KEY_BUF);
            break;
        case 'a': {
            int len = f.hex();
            r.area = f.hex();
            r.data_len = 0;
            if (len >= 2) {
                r.data_len = len - 1;
                f.bytes(r.data, r.data_len, QVT_DATA_BUF - 1);
            }
            r.data[r.data_len] = 0;
            if (len > 26) bad = true;
            break;
        }
        case 'm':
            f.hex();
            [[fallthrough]];
        case 'M':
        case 'P':
        case 'd':
            read_key_and_data(f);
            break;
        case 'n':
            if (text_mode) {
                int len = f.hex();
                int out = 0;
                for (int i = 0; i < len; i++) {
                    int b = f.hex();
                    // The limit leaves room for the line feed that may follow a carriage return.
                    // Text beyond it is still read, so that the check byte is found in its place.
                    if (out < QVT_DATA_BUF - 2) {
                        r.data[out++] = uint8_t(b);
                        if (b == '\r') r.data[out++] = '\n';
                    }
                }
                r.data_len = out;
                break;
            } else {
                int count = f.hex() - 2;
                int block = f.hex() << 8;
                block |= f.hex();
                if (count > QVT_BLOCK) count = QVT_BLOCK;
                if (count < 0) count = 0;
                f.bytes(r.data, count, QVT_DATA_BUF);
                r.data_len = count;
                r.block = block;
                // A block may repeat the previous number or follow it directly; a jump means a
                // block was lost.
                if (block != r.prev_block && block != r.prev_block + 1) bad = true;
            }
            break;
        case 'x': {
            int offset = f.hex() << 8;
            offset |= f.hex();
            int count = f.hex();
            // A chunk that would reach past the data buffer is read and dropped.
            if (offset + count > QVT_DATA_BUF - 1) {
                for (int i = 0; i < count; i++) f.hex();
                bad = true;
            } else {
                f.bytes(r.data + offset, count, count);
                r.data[offset + count] = 0;
                r.data_len = offset + count;
            }
            // Chunks follow one another from offset 0; anything else leaves a gap.
            if (!bad && offset != 0 && offset != r.long_next) bad = true;
            if (bad) r.long_next = -1;
            break;
        }
    }
    if (f.err) {
        r.long_next = -1;
        if (f.err == QVT_CUT_SHORT) return QVT_BAD;
        return f.err == END_OF_TX ? QVT_ENDED_IN_RECORD : f.err;
    }
    // The expected check must be worked out before the check byte is read, because reading it adds
    // it to g_sum.
    unsigned want = 255 - (g_sum & 255);
    int check = f.hex();
    if (f.err) {
        r.long_next = -1;
        return f.err == END_OF_TX ? QVT_ENDED_IN_RECORD : f.err;
    }
    bool good = !bad && unsigned(check) == want;
    if (c == 'x') {
        // A good chunk records where the next must begin. A failed one ends the run, so the
        // closing 'X' is refused too.
        r.long_next = good ? r.data_len : -1;
    } else if (c == 'X') {
        // The data is what the chunks before assembled; without a good run there is none.
        if (r.long_next < 0) good = false;
        r.data_len = good ? r.long_next : 0;
        if (good) r.data[r.data_len] = 0;
        r.long_next = -1;
    }
    return good ? QVT_GOOD : QVT_BAD;
}
}  // namespace
