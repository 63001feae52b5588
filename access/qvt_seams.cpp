// Seam until memory transfer is built: no menu opens, no medium is ever found and the
// file-name entry answers Cancel; no file opens for reading and no item file is written.
#include <cstdint>

#include "access/qvt.h"
#include "access/qvt_rec.h"

void qvt_menu() {}

int qvt_connect(int, int) {
    return 0;
}

// Seam until the memory-transfer load is built: no add-on vocabulary is loaded.
int qvt_load_addon() {
    return 0;
}

int qvt_spell_file_name(char *buf, int, int) {
    if (buf) buf[0] = 0;
    return 0;
}

int qvt_to_file = 0;
int qvt_one_area = 0;
int qvt_option = 0;
int qvt_error = 0;
QvtRecordState qvt_rec;

void qvt_beeps(int) {}

int qvt_open_input(const std::string &) {
    return 0;
}

void qvt_close_input() {}

int qvt_get_reply(int) {
    return END_OF_TX;
}

int qvt_get_hex() {
    return END_OF_TX;
}

// Reads the rest of the line and refuses it.
int qvt_get_long_part(char) {
    for (;;) {
        int c = qvt_get_reply(1000);
        if (c < 0) return c;
        if (c == '\n') return QVT_BAD;
    }
}

void qvt_file_open(const std::string &) {}

void qvt_store_block(int, const uint8_t *, int) {}

void qvt_file_close() {}
