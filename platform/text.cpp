/*
 * Converts strings between Windows-1252 and UTF-8, one character at a time, with a Unicode code
 * point as the step between. Both directions share one constant table for bytes 0x80..0x9F:
 * decoding indexes it, encoding searches it. No state is kept between calls, so they need no order
 * or lock.
 */
#include "platform/text.h"

namespace {

// Code points of 0x80..0x9F; the unassigned bytes keep their own value (C1 controls).
const uint16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void put_utf8(std::string &out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

int byte_for_code_point(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    // The index gives the byte back: 0x20AC sits at index 0, so it becomes 0x80. An unassigned
    // byte finds its own value here, which keeps the round trip whole.
    for (int i = 0; i < 32; i++)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

}  // namespace

uint32_t cp1252_code_point(uint8_t b) {
    if (b >= 0x80 && b < 0xA0) return kHigh[b - 0x80];
    return b;
}

std::string cp1252_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (unsigned char c : text) put_utf8(out, cp1252_code_point(c));
    return out;
}

std::string utf8_to_cp1252(std::string_view text, bool *lossy) {
    std::string out;
    out.reserve(text.size());
    if (lossy) *lossy = false;
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = text[i];
        uint32_t cp = 0;
        size_t len = 0;
        if (c < 0x80) {
            cp = c, len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F, len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F, len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07, len = 4;
        }
        // len stays 0 for a stray continuation byte or for 0xF8 and above; the length test keeps
        // text[i + k] inside the view.
        bool ok = len > 0 && i + len <= text.size();
        for (size_t k = 1; ok && k < len; k++) {
            unsigned char cc = text[i + k];
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Rejects overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte sequence must
        // reach, so both bytes are kept as they are.
        if (ok && len > 1 && cp < (len == 2 ? 0x80u : len == 3 ? 0x800u : 0x10000u)) ok = false;
        if (!ok) {
            // Not UTF-8: take the byte as the code page's own.
            out += char(c);
            // Steps over one byte only, so a valid character starting right after it is still
            // decoded.
            i++;
            continue;
        }
        int b = byte_for_code_point(cp);
        if (b < 0) {
            out += '?';
            if (lossy) *lossy = true;
        } else {
            out += char(b);
        }
        i += len;
    }
    return out;
}
