#pragma once
// Byte classes and the redraw hold shared by the editor's source files.

#include <cstdint>
#include <cstring>

#include "runtime/function.h"
#include "ui/Editor.h"
#include "ui/display.h"

namespace edit_chars {

constexpr uint8_t CR = '\r';
constexpr uint8_t LF = '\n';
constexpr uint8_t TOKEN_OPEN = 0xAB;
constexpr uint8_t TOKEN_CLOSE = 0xBB;

// One redraw hold for the life of a scope.
struct Hold {
    Hold() { edit_hold_take(); }
    ~Hold() { edit_hold_end(); }
};

inline bool is_sep(uint8_t c) {
    return char_class[c] & CC_SEPARATOR;
}

inline bool is_white(uint8_t c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

// What lies between words: separators and white space.
inline bool is_gap(uint8_t c) {
    return is_sep(c) || is_white(c);
}

inline bool is_mark(uint8_t c) {
    return c != 0 && strchr(",.?!;:", c) != nullptr;
}

inline bool is_end(uint8_t c) {
    return c == '.' || c == '?' || c == '!';
}

}  // namespace edit_chars
