#pragma once
// The memory-transfer stream: a header line, then text records of a type letter, the data
// bytes as upper-case hex pairs, a check byte (the one's complement of the 8-bit sum of the
// data) and CR LF. This module reads them back one at a time and writes the files that
// records carry.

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

constexpr int QVT_BLOCK = 32;  // bytes of one 'n' file block
constexpr int QVT_KEY_BUF = 256;
constexpr int QVT_DATA_BUF = 8192;  // the last byte is kept for the NUL after the data

// Transfer state shared by the save and the load.
extern int qvt_to_file;   // 1 while a save or load works on a file
extern int qvt_one_area;  // 0 entire device, else the user area 1..6
extern int qvt_option;    // load option: 1 erase, 2 replace, 3 keep, 5 icons only, 6 save
extern int qvt_error;     // the transfer error: 0 or a negative result

// The reply after each record (and each received byte while loading).
int qvt_get_reply(int ticks);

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

// Opens the input file. 1 opened.
int qvt_open_input(const std::string &host_path);
void qvt_close_input();
// The next data byte from two hex digits, added to the sum (lower-case and other characters
// read as 0); a negative result on an error.
int qvt_get_hex();
// The fields and check byte of an 'x' or 'X' record whose letter was read: the long-record
// assembler that both our records and the Dornivox ones use. Results as qvt_get_record.
int qvt_get_long_part(char letter);

// ---- the item-file writer ----

// Opens the item file that the next blocks go to (closing the one open).
void qvt_file_open(const std::string &host_path);
// Places a block at 32 x block within the item; a block sent again overwrites itself.
void qvt_store_block(int block, const uint8_t *bytes, int len);
// Writes the item out and closes it.
void qvt_file_close();
