#pragma once
// German test texts: written in UTF-8 for reading, turned into the device's Windows-1252
// bytes (every letter they use lies in Latin-1).

#include <string>

inline std::string cp(const char *utf8) {
    std::string out;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(utf8); *p; p++) {
        if ((*p & 0xE0) == 0xC0 && p[1]) {
            out += char(((*p & 0x1F) << 6) | (p[1] & 0x3F));
            p++;
        } else {
            out += char(*p);
        }
    }
    return out;
}

// A German dictionary code: part of speech, noun umlaut position and endings.
inline std::string ger_code(int pos, int umlaut = 0, int plural = 0, int genitive = 0) {
    int v = umlaut << 5 | plural << 9 | genitive << 13;
    return {char(v), char(v >> 8), char(10), char(pos << 1)};
}
