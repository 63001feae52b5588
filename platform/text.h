#pragma once
// Device text is single-byte Windows-1252; the host speaks UTF-8. These are the only
// conversions between the two, and they keep all 256 byte values on a round trip.

#include <cstdint>
#include <string>
#include <string_view>

// Windows-1252 byte string to UTF-8. The five bytes the code page leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value.
std::string cp1252_to_utf8(std::string_view text);

// UTF-8 to Windows-1252. Characters with no byte become '?' (and *lossy is set, when given);
// malformed UTF-8 bytes are taken as Windows-1252 bytes themselves.
std::string utf8_to_cp1252(std::string_view text, bool *lossy = nullptr);

// Unicode code point of one Windows-1252 byte.
uint32_t cp1252_code_point(uint8_t b);

// The device's fixed case folding for comparisons of names and words:
// 'A'..'Z' and 0xC0..0xDC fold to lower case (+32); nothing else changes.
inline uint8_t text_fold_byte(uint8_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDC)) return uint8_t(c + 32);
    return c;
}
