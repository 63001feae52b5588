#pragma once
// The memory-transfer stream: a header line, then text records of a type letter, the data
// bytes as upper-case hex pairs, a check byte (the one's complement of the 8-bit sum of the
// data) and CR LF. This module writes records into the file buffer, sends them with the
// stream's reply and retry rules, and reads them back one at a time.

#include <cstddef>
#include <cstdint>
#include <string>

// Results shared by the transfer code.
enum {
    QVT_GOOD = 1,
    QVT_BAD = 0,
    QVT_TIMEOUT = -1,
    QVT_CUT_SHORT = -3,  // a serial record broken by CR or LF; read as a bad record
    QVT_CANCELLED = -4,
    END_OF_TX = -5,
    QVT_NEWER = -6,
    QVT_TOO_BIG = -7,  // an entire device offered to one user area
    QVT_NOT_OURS = -8,
    QVT_DISK_FULL = -9,
    QVT_DISK_ERROR = -10,
    QVT_NOT_TEXT = -11,
    // The file ended inside a record: the stream is incomplete, which is not its end.
    QVT_ENDED_IN_RECORD = -12,
    // The database could not take a record.
    QVT_NO_ROOM = -13,
};

// Serial reply bytes.
enum { QVT_ENQ = 5, QVT_ACK = 6, QVT_NAK = 15, QVT_CANCEL = '?' };

constexpr size_t QVT_BUF_SIZE = 0x40000;
constexpr int QVT_MAX_DATA = 250;   // message bytes in one record
constexpr int QVT_CHUNK = 128;      // bytes of one 'x' chunk
constexpr int QVT_BLOCK = 32;       // bytes of one 'n' file block
constexpr int QVT_KEY_BUF = 256;
constexpr int QVT_DATA_BUF = 8192;  // the last byte is kept for the NUL after the data

// 'N' subtypes.
enum : uint8_t {
    QVT_ITEM_ICON = 28,
    QVT_ITEM_WP_DICT = 0xAB,
    QVT_ITEM_WP_REC = 0xC0,
    QVT_ITEM_NOTEBOOK = 0xB0,
    QVT_ITEM_RECORDING = 0xDD,
};

// Transfer state shared by the save and the load.
extern int qvt_to_file;    // 1 while a save or load works on a file
extern int qvt_one_area;   // 0 entire device, else the user area 1..6
extern int qvt_option;     // load option: 1 erase, 2 replace, 3 keep, 5 icons only, 6 save
extern int qvt_error;      // the transfer error: 0 or a negative result
// The outcome of the last save or load: 0 after success, else its negative result.
extern int qvt_last_result;

// ---- writing ----

// Opens the output file (through a temporary file renamed by a good close). 1 opened.
int qvt_open_output(const std::string &host_path);
void qvt_put_byte(uint8_t b);
void qvt_put_string(const char *s);
// Writes the buffer out; a failed write sets the transfer error (-9 disk full, -10 other).
void qvt_flush();
// Flushes and closes the output: 1 when the file now holds the stream, else 0 and no file
// is left behind (an older file of that name stays as it was).
int qvt_close(int keep);
// The bytes written through the buffer since the output opened (the buffer included).
long qvt_output_count();

void qvt_rec_begin(char letter);
void qvt_rec_byte(uint8_t b);
void qvt_rec_end();

// The reply after each record (and each received byte while loading). While saving to a
// file the reply pumps the window messages and answers ACK unless the transfer error is
// set; the reply source of a link (tests script one) answers otherwise.
int qvt_get_reply(int ticks);
using QvtReplySource = int (*)(int ticks);
// nullptr: the file answers.
void qvt_set_reply_source(QvtReplySource src);

// The retry counters of one sender; the three 'K' records share one pair.
struct QvtRetry {
    int timeouts = 0;
    int others = 0;
};
// Sends the record that build writes (it is built again for each retry): 1 on ACK, -1
// after 3 time-outs, 0 after 20 other replies, another negative reply as it is.
int qvt_send(void (*build)(const void *ctx), const void *ctx, QvtRetry *retry = nullptr);
// The header line: "v112 N Kelvador" with N 6 for an entire device, 1 for one area.
int qvt_send_header(int n);

// Record senders, one for each record type's field layout; results as qvt_send.
// A record of letter over n data bytes.
int qvt_send_bytes(char letter, const uint8_t *bytes, int n, QvtRetry *retry = nullptr);
// 'a': the area number and its name, padded to 25 bytes with 0.
int qvt_send_area(int number, const char *name);
// 'U': one settings record (194 bytes) as block 0..3.
int qvt_send_settings(int block, const uint8_t *rec);
// 'K' 0..2: the 640-byte key table, the last chunk filled up with 0.
int qvt_send_keytab(const uint8_t *table);
// 'I': icon-table entry n (22 bytes).
int qvt_send_icon(int n, const uint8_t *entry);
// 'P', 'd' or 'm' (with the leading 0) of a key and its data; data over 250 bytes goes as
// 'x' chunks and an 'X' record (only for 'm').
int qvt_send_vocab(char letter, const uint8_t *key, int klen, const uint8_t *data, int dlen);
// 'N': an item header of subtype and its fields.
int qvt_send_item(uint8_t subtype, const uint8_t *fields, int n);
// 'n': block number and at most 32 bytes.
int qvt_send_block(int block, const uint8_t *bytes, int n);

// ---- reading ----

// What qvt_get_record read.
struct QvtRecordState {
    char letter = 0;
    uint8_t key[QVT_KEY_BUF] = {};
    int key_len = 0;
    uint8_t data[QVT_DATA_BUF] = {};
    int data_len = 0;
    int subtype = 0;
    int block = 0;
    int prev_block = 0;
    int area = 0;
    int version = 0;
    // The long record being assembled: the offset the next chunk must start at, -1 when no
    // good chunk run is open.
    int long_next = -1;
};
extern QvtRecordState qvt_rec;
// 1 while the built-in load runs: no caution about an older file version.
extern int qvt_caution_suppressed;

// Opens the input file. 1 opened.
int qvt_open_input(const std::string &host_path);
void qvt_close_input();
// Back to the file's first byte.
void qvt_rewind_input();
// The next byte of the file: -10 on a read failure, -5 at the end.
int qvt_file_getc();
// The next data byte from two hex digits, added to the sum (lower-case and other characters
// read as 0); a negative result on an error.
int qvt_get_hex();
// Reads one record into qvt_rec: 1 good, 0 bad, or a negative result.
int qvt_get_record();

// The built-in load of a file of the data folder into the entire device (erasing it), with
// no caution about its version: 1 when it ended as it should.
int qvt_load_file(const char *dev_path);

// Hex digit value of one character: '0'..'9', 'A'..'F', every other character 0.
int qvt_hex_value(int c);

// Reads the fields of a record whose letter was read already; the older devices' readers
// share the long-record assembler through it. Results as qvt_get_record.
int qvt_get_long_part(char letter);
// The file an item's blocks go to: opened (closing the one open before), and written when
// it closes. A block sent twice overwrites itself.
void qvt_file_open(const std::string &host_path);
void qvt_store_block(int block, const uint8_t *bytes, int len);
void qvt_file_close();
