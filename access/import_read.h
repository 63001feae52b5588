#pragma once
// Field reading of the older devices' record lines, for their two readers: hex data bytes
// with the record's own sum, stopping at the first error, which every later read of the
// record would repeat.

#include <cstdint>

#include "access/qvt_rec.h"

struct ImportFields {
    int err = 0;
    unsigned sum = 0;
    int hex() {
        if (err) return 0;
        int b = qvt_get_hex();
        if (b < 0) {
            err = b;
            return 0;
        }
        sum += unsigned(b);
        return b;
    }
    int raw(int ticks) {
        if (err) return 0;
        int b = qvt_get_reply(ticks);
        if (b < 0) {
            err = b;
            return 0;
        }
        return b;
    }
    // The 'V' record's three decimal digits (anything else counts 0).
    int version() {
        int v = 0;
        for (int i = 0; i < 3; i++) {
            int d = raw(1000);
            v = v * 10 + (d >= '0' && d <= '9' ? d - '0' : 0);
        }
        return v;
    }
    // n bytes into dst (room bytes kept, the rest read and dropped).
    void bytes(uint8_t *dst, int n, int room) {
        for (int i = 0; i < n; i++) {
            int b = hex();
            if (i < room) dst[i] = uint8_t(b);
        }
    }
    // Key length, key, data length, data and a NUL after it.
    void key_and_data() {
        QvtRecordState &r = qvt_rec;
        r.key_len = hex();
        bytes(r.key, r.key_len, QVT_KEY_BUF);
        r.data_len = hex();
        bytes(r.data, r.data_len, QVT_DATA_BUF - 1);
        r.data[r.data_len] = 0;
    }
    // The record's end: its check byte against the sum. bad: the fields were read but are
    // refused.
    int finish(bool bad) {
        if (err) return error();
        unsigned want = 255 - (sum & 255);
        int check = hex();
        if (err) return error();
        return !bad && unsigned(check) == want ? QVT_GOOD : QVT_BAD;
    }
    int error() const {
        if (err == QVT_CUT_SHORT) return QVT_BAD;
        return err == END_OF_TX ? QVT_ENDED_IN_RECORD : err;
    }
};
