#include "platform/richtext.h"

namespace {

char fold(char c, bool match_case) {
    return !match_case && c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}
bool word_char(char c) {
    unsigned char u = (unsigned char)c;
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' ||
           u >= 0xC0;
}

}  // namespace

long FakeRichText::find(const std::string &t, long from, unsigned flags) {
    finds.push_back({t, from, flags});
    long n = long(text.size()), len = long(t.size());
    if (len == 0) return -1;
    bool mc = flags & FR_MATCHCASE, down = flags & FR_DOWN;
    auto match_at = [&](long p) {
        if (p < 0 || p + len > n) return false;
        for (long i = 0; i < len; i++)
            if (fold(text[size_t(p + i)], mc) != fold(t[size_t(i)], mc)) return false;
        if (flags & FR_WHOLEWORD) {
            if (p > 0 && word_char(text[size_t(p - 1)])) return false;
            if (p + len < n && word_char(text[size_t(p + len)])) return false;
        }
        return true;
    };
    if (from < 0) from = 0;
    if (from > n) from = n;
    if (down) {
        for (long p = from; p + len <= n; p++)
            if (match_at(p)) return p;
    } else {
        // Back toward the start: a match must end at or before from.
        for (long p = from - len; p >= 0; p--)
            if (match_at(p)) return p;
    }
    return -1;
}
