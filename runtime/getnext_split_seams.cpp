// The item splitter is complete here until the next-input unit takes it over; SETUP-KEY is
// a seam that asks for nothing and changes nothing.

#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/getnext_split.h"

const uint8_t *split_next_input(const uint8_t *p) {
    fn_code = 0;
    cur_char = *p;
    if (*p == 0) return p;
    if (char_class[*p] != CC_LEAD) return p + 1;
    int n = *p & 3;
    cur_char = 0;
    fn_code = p[1];
    if (p[1] == 0) return p + 1;
    p += 2;
    // A parameter byte is never 0: a message that ends early keeps its terminating zero.
    if (n >= 1 && *p) fn_p1 = *p++;
    if (n >= 2 && *p) fn_p2 = *p++;
    return p;
}

void setup_key() {}
