// The older devices' function codes and message conversion, shared by the Dornivox and the
// Halvrin imports.

#include <cstring>
#include <vector>

#include "access/import.h"
#include "vocabulary/keytab.h"

// Turns the function codes, messages and key tables of two older device families into the forms
// used here. In an incoming message a function is a lead byte of 0xFC plus its parameter count,
// then its code and its parameters; on the way out the leads are 0xA4 to 0xA6. The code tables are
// built at compile time, one for Dornivox and two for Halvrin, where the file format picks between
// them. The two message converters gather their result in a scratch vector and copy it back over
// the input, which fits because no character or item grows on the way.
const uint8_t import_lead_tab[4] = {0xA4, 0xA5, 0xA6, 0};

namespace {

constexpr uint8_t kLeadFirst = 0xA4, kLeadLast = 0xA6;
constexpr uint8_t kIcon = 139;

// A table of 256 codes built from kept ranges and mapped ranges; every other code has no
// function here.
struct FnTab {
    uint8_t t[256] = {};
    constexpr FnTab() {
        // Filled first, so that a code no later call touches counts as having no function. Calls
        // made after this apply in order and the last one wins.
        for (auto &v : t) v = IMPORT_NO_FUNCTION;
    }
    constexpr void keep(int lo, int hi) {
        for (int c = lo; c <= hi; c++) t[c] = uint8_t(c);
    }
    constexpr void map(int lo, int hi, int to) {
        for (int c = lo; c <= hi; c++) t[c] = uint8_t(to);
    }
};

constexpr FnTab make_dornivox() {
    FnTab f;
    f.keep(5, 5), f.keep(7, 7), f.keep(10, 12), f.keep(14, 14), f.keep(19, 19), f.keep(21, 21);
    f.keep(24, 24), f.keep(28, 29), f.keep(33, 36), f.keep(50, 58), f.keep(63, 65);
    f.keep(71, 76), f.keep(79, 83), f.keep(95, 95), f.keep(112, 112), f.keep(114, 118);
    f.keep(120, 120), f.keep(129, 132), f.keep(137, 138), f.keep(140, 140), f.keep(142, 143);
    f.keep(145, 149), f.keep(190, 190);
    f.map(2, 2, 10), f.map(20, 20, 15), f.map(1, 1, 19), f.map(17, 18, 19), f.map(78, 78, 19);
    f.map(39, 39, 44), f.map(38, 38, 47), f.map(37, 37, 48), f.map(93, 93, 92);
    f.map(41, 41, 112), f.map(42, 42, 114), f.map(40, 40, 129);
    f.map(252, 253, 164), f.map(254, 254, 165), f.map(255, 255, 166);
    return f;
}

constexpr FnTab make_halvrin(bool v200) {
    FnTab f;
    f.keep(5, 7), f.keep(9, 12), f.keep(14, 15), f.keep(19, 21), f.keep(28, 28), f.keep(50, 58);
    f.keep(60, 60), f.keep(80, 85), f.keep(95, 95), f.keep(112, 118), f.keep(120, 120);
    f.keep(129, 140), f.keep(142, 146), f.keep(163, 163), f.keep(254, 254);
    f.map(193, 194, 5), f.map(196, 197, 5), f.map(8, 8, 7), f.map(2, 4, 10), f.map(88, 91, 10);
    f.map(87, 87, 11), f.map(184, 186, 11), f.map(198, 199, 11), f.map(13, 13, 15);
    f.map(1, 1, 19), f.map(123, 124, 24), f.map(214, 215, 24), f.map(22, 23, 28);
    f.map(27, 27, 28), f.map(86, 86, 49), f.map(66, 66, 58), f.map(18, 18, 64);
    f.map(190, 190, 67), f.map(191, 191, 68), f.map(192, 192, 69), f.map(203, 203, 96);
    f.map(63, 63, 124), f.map(62, 62, 125), f.map(59, 59, 127), f.map(61, 61, 127);
    f.map(141, 141, 140), f.map(201, 201, 147), f.map(177, 180, 148), f.map(226, 226, 149);
    f.map(224, 224, 150), f.map(225, 225, 151), f.map(160, 162, 163), f.map(164, 165, 163);
    if (v200) {
        // These calls come last because they override entries set above: code 160 gives 163 in the
        // older table but stays 160 in this one.
        f.map(69, 69, 127), f.map(96, 96, 11), f.map(147, 147, 11), f.keep(160, 162);
        f.map(166, 168, 163), f.map(219, 219, 5);
    }
    return f;
}

constexpr FnTab s_dornivox = make_dornivox();
constexpr FnTab s_halvrin = make_halvrin(false);
constexpr FnTab s_halvrin200 = make_halvrin(true);

// A table entry of 0 means the character is the same in both sets, so 65 stays 65 while 130
// becomes 249. No result falls on 0xA4 to 0xA6, since the table moves those three bytes elsewhere
// and yields none of them; import_cut_after_menu can therefore take these values for leads.
uint8_t char_of(uint8_t b) {
    uint8_t t = import_char_tab[b] ? import_char_tab[b] : b;
    // Message bytes are never 0 inside a message.
    return t ? t : ' ';
}

// Keeps the low byte and puts a space in place of 0, so a sum that wraps, such as 255 + 1, ends up
// as a space.
uint8_t param_of(int p) {
    return uint8_t(p) ? uint8_t(p) : ' ';
}

bool opens_menu(uint8_t code) {
    static const uint8_t menus[] = {5,  6,  7,  10, 11, 12,  14,  15,  19, 21,
                                    24, 25, 42, 64, 66, 115, 127, 144, 163};
    return memchr(menus, code, sizeof menus) != nullptr;
}

}  // namespace

const uint8_t (&import_dornivox_fn_tab)[256] = s_dornivox.t;
const uint8_t (&import_halvrin_fn_tab)[256] = s_halvrin.t;
const uint8_t (&import_halvrin200_fn_tab)[256] = s_halvrin200.t;

// Run this once per message. A converted character can itself be 0xFC or above (129 becomes 252),
// and a second pass would read it as the lead of a function.
void import_translate_msg(uint8_t *msg, int *len) {
    std::vector<uint8_t> out;
    out.reserve(size_t(*len));
    int i = 0, n = *len;
    while (i < n) {
        uint8_t b = msg[i];
        if (b < 0xFC) {
            out.push_back(char_of(b));
            i++;
            continue;
        }
        int params = b & 3;
        // The item needs its lead, its code and its parameters: a lead of 0xFE two bytes before
        // the end asks for four bytes, so the loop stops and what came before it is kept.
        if (i + 2 + params > n) break;  // an item cut off at the end goes
        uint8_t lead = import_lead_tab[params];
        if (!lead) {
            // No function of ours takes three parameters: the item goes.
            i += 2 + params;
            continue;
        }
        out.push_back(lead);
        out.push_back(import_dornivox_fn_tab[msg[i + 1]]);
        for (int k = 0; k < params; k++) out.push_back(msg[i + 2 + k]);
        i += 2 + params;
    }
    memcpy(msg, out.data(), out.size());
    *len = int(out.size());
}

// Works on converted messages and ends them after the first function that opens a menu. With 0xA5,
// 19, 7, 'a' the item ends at 0 + 2 + 1 = 3, so the length becomes 3 and the 'a' is dropped.
void import_cut_after_menu(uint8_t *msg, int *len) {
    int i = 0, n = *len;
    while (i < n) {
        uint8_t b = msg[i];
        if (b < kLeadFirst || b > kLeadLast) {
            i++;
            continue;
        }
        int end = i + 2 + (b - kLeadFirst);
        if (end > n) break;
        if (opens_menu(msg[i + 1])) {
            // The item stays whole, its parameters with it, so that the message stays sound.
            *len = end;
            return;
        }
        // Steps over the whole item, so that a code or parameter that happens to equal a lead
        // value is not taken for one.
        i = end;
    }
}

// Converts a Halvrin message in place, then cuts it after the first menu. The switch looks at the
// translated code, not the one in the file, so codes that map to the same function share its
// treatment: 193 becomes 5 and loses its parameters as 5 does. A message can come out empty, and
// callers have to allow for a length of 0.
void import_convert_msg(uint8_t *msg, int *len, int new_format, char letter) {
    const uint8_t *tab = new_format ? import_halvrin200_fn_tab : import_halvrin_fn_tab;
    std::vector<uint8_t> out;
    out.reserve(size_t(*len) + 4);
    int n = *len;
    // Messages of the newer format start with two bytes that are not part of the text;
    // store_dependent skips the same two before it looks for an icon item.
    int i = new_format && letter == 'M' ? 2 : 0;
    while (i < n) {
        uint8_t b = msg[i];
        // This test has to come before the next one, which treats 0xFF as a plain character for
        // the older format.
        if (new_format && b == 0xFF) {
            // An item of the newer files that we have no use for: skipped by its length.
            i += 2 + (i + 1 < n ? msg[i + 1] : 0);
            continue;
        }
        if (b < 0xFC || b == 0xFF) {
            out.push_back(char_of(b));
            i++;
            continue;
        }
        int params = b - 0xFC;
        if (i + 2 + params > n) break;  // an item cut off at the end goes
        uint8_t code = tab[msg[i + 1]];
        const uint8_t *p = msg + i + 2;
        i += 2 + params;
        // Inside the switch, continue means the item is dealt with, while break leads to the
        // general output below, which keeps the parameters as they are.
        switch (code) {
            case IMPORT_NO_FUNCTION:
                continue;
            case 5:
            case 10:
            case 11:
            case 28:
            case 127:
            case 148:
                out.push_back(import_lead_tab[0]);
                out.push_back(code);
                continue;
            // The parameters are dropped for the newer format only; in the older one the item goes
            // out whole.
            case 163:
                if (new_format) {
                    out.push_back(import_lead_tab[0]);
                    out.push_back(code);
                    continue;
                }
                break;
            case 20:
            case kIcon:
                if (params >= 1) {
                    out.push_back(import_lead_tab[1]);
                    out.push_back(code);
                    // The first parameter goes up by one, except that the older format leaves
                    // values from 128 alone: there 5 becomes 6 and 200 stays 200. In the newer
                    // format 255 wraps and becomes a space.
                    out.push_back(param_of(new_format || p[0] < 128 ? p[0] + 1 : p[0]));
                    continue;
                }
                break;
            case 49:
            case 142:
            case 143:
                out.push_back(import_lead_tab[params]);
                out.push_back(code);
                // Parameters are shifted up by 0x40, so 1 becomes 65, the letter A.
                for (int k = 0; k < params; k++) out.push_back(param_of(p[k] + 0x40));
                continue;
        }
        out.push_back(import_lead_tab[params]);
        out.push_back(code);
        for (int k = 0; k < params; k++) out.push_back(param_of(p[k]));
    }
    int m = int(out.size());
    import_cut_after_menu(out.data(), &m);
    memcpy(msg, out.data(), size_t(m));
    *len = m;
}

// Removes the first icon item that has a parameter and returns that parameter as the file holds
// it, or -1 if there is none. It looks for the incoming leads, so it has to run before
// import_convert_msg, which rewrites the leads and raises the parameter.
int import_take_icon_item(uint8_t *msg, int *len) {
    int i = 0, n = *len;
    while (i < n) {
        uint8_t b = msg[i];
        if (b < 0xFC || b == 0xFF) {
            i++;
            continue;
        }
        int params = b - 0xFC;
        int end = i + 2 + params;
        if (end > n) break;
        if (msg[i + 1] == kIcon && params >= 1) {
            int p = msg[i + 2];
            memmove(msg + i, msg + end, size_t(n - end));
            *len = n - (end - i);
            return p;
        }
        i = end;
    }
    return -1;
}

namespace {

bool fn_code_kept(uint8_t c) {
    return c < FN_CODE_LIMIT || c == LONG_FUNC;
}

}  // namespace

// Expands 64 four-byte keys into records of KEY_REC_SIZE bytes. The third assignment, which the
// older records lack, becomes a copy of the spelling one.
void import_dornivox_keys(const uint8_t *src, uint8_t *dst) {
    for (int k = 0; k < 64; k++) {
        const uint8_t *s = src + 4 * k;
        uint8_t *e = dst + KEY_REC_SIZE * k;
        memcpy(e, s, 4);
        // The bytes go across as they are; what our tables cannot hold becomes nothing.
        if (e[KEYREC_ICON] >= N_ICONS) e[KEYREC_ICON] = 255;
        if (!fn_code_kept(e[KEYREC_SEMBLEX])) e[KEYREC_SEMBLEX] = 0;
        if ((e[KEYREC_FLAGS] & KEYF_SPELLFUN) && !fn_code_kept(e[KEYREC_SPELL])) {
            e[KEYREC_SPELL] = 0;
            // The flag goes with the code; otherwise the 0 would be read as a function rather than
            // as an empty character.
            e[KEYREC_FLAGS] &= uint8_t(~KEYF_SPELLFUN);
        }
        e[KEYREC_COMP] = e[KEYREC_SPELL];
        // The copied bit is cleared before it is set, because the source byte may already carry
        // it.
        e[KEYREC_FLAGS] = uint8_t((e[KEYREC_FLAGS] & ~KEYF_COMPFUN) |
                                  ((e[KEYREC_FLAGS] & KEYF_SPELLFUN) ? KEYF_COMPFUN : 0));
    }
}

// In the third byte of a key, bit 7 says whether the first byte is a function or an icon, and bit
// 6 whether the second byte is a function or a character. The low six bits of the fourth byte go
// into the flags.
void import_halvrin_keys(const uint8_t *src, uint8_t *dst, int new_format) {
    const uint8_t *tab = new_format ? import_halvrin200_fn_tab : import_halvrin_fn_tab;
    for (int k = 0; k < 64; k++) {
        const uint8_t s0 = src[4 * k], s1 = src[4 * k + 1], s2 = src[4 * k + 2],
                      s3 = src[4 * k + 3];
        uint8_t *e = dst + KEY_REC_SIZE * k;
        if (s2 & 0x80) {
            uint8_t c = tab[s0];
            e[KEYREC_SEMBLEX] = c == IMPORT_NO_FUNCTION ? 0 : c;
            e[KEYREC_ICON] = 255;
        } else {
            e[KEYREC_SEMBLEX] = 0;
            e[KEYREC_ICON] = s0 < N_ICONS ? s0 : 255;
        }
        uint8_t flags = uint8_t((s3 & 0x3F) | ((s2 & 0x40) ? KEYF_SPELLFUN : 0));
        uint8_t spell;
        if (s2 & 0x40) {
            spell = tab[s1];
            if (spell == IMPORT_NO_FUNCTION) {
                spell = 0;
                flags &= uint8_t(~KEYF_SPELLFUN);
            }
        } else {
            spell = import_char_tab[s1] ? import_char_tab[s1] : s1;
        }
        // A character can get here as 255 too, since 152 translates to it; such a key is left
        // without a spelling assignment.
        if (spell == 255) spell = 0;
        e[KEYREC_SPELL] = spell;
        // A long function is not copied to the third assignment, which stays empty.
        if (spell == LONG_FUNC) {
            e[KEYREC_COMP] = 0;
        } else {
            e[KEYREC_COMP] = spell;
            if (flags & KEYF_SPELLFUN) flags |= KEYF_COMPFUN;
        }
        e[KEYREC_FLAGS] = flags;
    }
}
