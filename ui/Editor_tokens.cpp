// The function-token parser: «NAME(argument)» tokens of editor text become function items.

#include <cstdlib>
#include <cstring>

#include "access/learnir_fn.h"
#include "language/word_forms.h"
#include "runtime/function.h"
#include "runtime/prompts.h"
#include "speech/songs.h"
#include "ui/notebook_fn.h"
#include "ui/tokens.h"
#include "vocabulary/activity.h"
#include "vocabulary/activity_fn.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

// Replaces function tokens in a text buffer, in place and from left to right, by short binary
// items: a lead byte of 0xA4, 0xA5 or 0xA6 for no, one or two parameter bytes, then the function
// code, then the parameters. parse_function_tokens cuts a token into name and argument, find_code
// turns the name into a code, and build_item encodes the argument with the lookup that suits the
// code. The first token that cannot be converted ends the pass, so it and the text after it stay
// as they are.
constexpr char kOpen = char(0xAB);
constexpr char kClose = char(0xBB);
constexpr int kMaxName = 100;
constexpr int kMaxArg = 100;

// A code whose table name, blanks written as '-', equals the len bytes at name; -1 none.
// Codes without a function ("UNKNOWN") never match.
int find_code(const char *name, int len) {
    for (int code = 0; code <= 189; code++) {
        const char *t = fn_names[code];
        if (strcmp(t, "UNKNOWN") == 0) continue;
        int i = 0;
        for (; i < len && t[i]; i++) {
            char c = t[i] == ' ' ? '-' : t[i];
            if (c != name[i]) break;
        }
        // Both names must end here, so a prefix is no match in either direction. A table name "A
        // B" is matched by the token name "A-B".
        if (i == len && t[i] == 0) return code;
    }
    return -1;
}

// Icon number whose name equals name, -1 when none.
int icon_by_name(const char *name) {
    for (int i = 0; i < N_ICONS; i++) {
        char n[ICON_NAME_SIZE];
        // Eight bytes are copied and the terminator is added here, so a name that fills the field
        // still compares correctly. Empty names are passed over, which makes an empty argument
        // answer -1.
        memcpy(n, &icontab[i][ICONREC_NAME], 8);
        n[8] = 0;
        if (n[0] && strcmp(n, name) == 0) return i;
    }
    return -1;
}

// 1-based position of name among count labels from prompt first (with step), 0 when none.
int label_position(const char *name, const int *prompts, int count) {
    for (int i = 0; i < count; i++)
        if (strcmp(prompt_text(prompts[i]), name) == 0) return i + 1;
    return 0;
}

// Collects the prompts that label the positions of code, then searches them: 24 from 1117 for 155,
// 22 from 1141 plus 1173 and 1174 for 156, otherwise eight at every second id from 1175 to 1189.
// No list may outgrow the 24 places of ids.
int mouse_position(int code, const char *name) {
    int ids[24];
    int count = 0;
    if (code == 155) {
        for (int i = 0; i < 24; i++) ids[count++] = 1117 + i;
    } else if (code == 156) {
        for (int i = 0; i < 22; i++) ids[count++] = 1141 + i;
        ids[count++] = 1173;
        ids[count++] = 1174;
    } else {
        for (int i = 0; i < 8; i++) ids[count++] = 1175 + 2 * i;
    }
    return label_position(name, ids, count);
}

// The voice index (0-based) of the current synthesizer whose name equals name; -1 none.
int voice_index(const char *name) {
    for (int v = 0; v < VOICE_NAMES; v++) {
        const char *n = voice_name(v);
        if (n && strcmp(n, name) == 0) return v;
    }
    return -1;
}

// Song position (0-based), titles compared with their line breaks read as blanks; 24 none.
int song_position(const char *name) {
    for (int s = 0; s < NUMSONGS; s++) {
        const char *t = song_title(s);
        int i = 0;
        for (; t[i] && name[i]; i++) {
            char c = t[i] == '\n' ? ' ' : t[i];
            if (c != name[i]) break;
        }
        if (!t[i] && !name[i]) return s;
    }
    return NUMSONGS;
}

// The item of code with its argument into item; its length, 0 when the argument cannot give
// an item (the token then stays text).
int build_item(int code, char *arg, uint8_t *item) {
    // The code is stored before the argument is checked, so item holds a usable result only when
    // the answer is not 0. Cases with two names cut arg at the comma, which changes the caller's
    // buffer.
    item[1] = uint8_t(code);
    char *comma = strchr(arg, ',');
    switch (code) {
        case 65: {
            int d = -1, f = -1;
            if (comma) {
                *comma = 0;
                d = ir_find_device_by_name(arg);
                if (d >= 0) f = ir_find_function_by_name(comma + 1, d);
            }
            // An unknown device gives the pair 15 and 31, an unknown function of a known device
            // just 31. With the added 1 these become the bytes 16 and 32; the offset keeps number
            // 0 from becoming a zero byte, which would end the text.
            if (d < 0) d = 15, f = 31;
            if (f < 0) f = 31;
            item[0] = 0xA6, item[2] = uint8_t(d + 1), item[3] = uint8_t(f + 1);
            return 4;
        }
        case 143: {
            int i1 = 0, i2 = 0;
            if (comma) {
                *comma = 0;
                i1 = icon_by_name(arg);
                // The second name is looked up only when the first is known. Otherwise both
                // parameters become 0x40, the code of icon 0.
                if (i1 < 0) {
                    i1 = 0;
                } else {
                    i2 = icon_by_name(comma + 1);
                    if (i2 < 0) i2 = 0;
                }
            }
            item[0] = 0xA6, item[2] = uint8_t(i1 + 0x40), item[3] = uint8_t(i2 + 0x40);
            return 4;
        }
        case 142: {
            int i = icon_by_name(arg);
            item[0] = 0xA5, item[2] = uint8_t((i < 0 ? 0 : i) + 0x40);
            return 3;
        }
        case 139: {
            int i = icon_by_name(arg);
            item[0] = 0xA5, item[2] = uint8_t(i < 0 ? 129 : i + 1);
            return 3;
        }
        case 49: {
            // No voice of that name: the token stays text rather than picking a voice.
            int v = voice_index(arg);
            if (v < 0) return 0;
            item[0] = 0xA5, item[2] = uint8_t(v + VOICE_PARAM_BASE);
            return 3;
        }
        case 155:
        case 156:
        case 158: {
            int k = mouse_position(code, arg);
            // An unmatched label takes the number just past the list: 9 after eight labels, 25
            // after 24.
            if (k == 0) k = code == 158 ? 9 : 25;
            item[0] = 0xA5, item[2] = uint8_t(k);
            return 3;
        }
        case 29:
            item[0] = 0xA5, item[2] = uint8_t(song_position(arg) + 0x40);
            return 3;
        case 17: {
            int n = atoi(arg) & 0xFF;
            // atoi gives 0 for an argument without a number, so such a token is refused here and
            // stays text.
            if (n < 1 || n > 6) return 0;
            item[0] = 0xA5, item[2] = uint8_t(n);
            return 3;
        }
        case 93:
        case 161: {
            int id = nb_find_by_name(arg);
            if (id < 2) id = 4094;
            item[0] = 0xA6;
            nb_id_to_key(id, item + 2);
            return 4;
        }
        case 16:
        case 78: {
            int n = act_find_by_name(arg);
            if (n < 0 || n >= MAX_ACTIVITIES) n = MAX_ACTIVITIES - 1;
            item[0] = 0xA6;
            activity_to_params(n, &item[2], &item[3]);
            return 4;
        }
        case 108:
        case 109:
        case 110: {
            // The names of the forms, as func_code_name writes them.
            int p1 = 0, p2 = 0;
            if (!lang_form_params(code, arg, &p1, &p2)) {
                // An unknown form still makes an item, the bare function without parameters.
                item[0] = 0xA4;
                return 2;
            }
            item[0] = code == 108 ? 0xA5 : 0xA6, item[2] = uint8_t(p1), item[3] = uint8_t(p2);
            return code == 108 ? 3 : 4;
        }
        case 20: {
            // A grid cell is a letter a to p in either case and a digit 1 to 8, packed into 1 to
            // 128. For "c4", col is 2 and row is 3, which gives 3 * 16 + 2 + 1 = 51.
            int col = arg[0] >= 'a' ? arg[0] - 'a' : arg[0] - 'A';
            int row = arg[1] - '1';
            if (strlen(arg) != 2 || col < 0 || col > 15 || row < 0 || row > 7) return 0;
            item[0] = 0xA5, item[2] = uint8_t(row * 16 + col + 1);
            return 3;
        }
        default:
            item[0] = 0xA4;
            return 2;
    }
}

}  // namespace

void parse_function_tokens(char *text) {
    if (!text) return;
    char *pos = text;
    for (;;) {
        char *open = strchr(pos, kOpen);
        if (!open) return;
        char *close = strchr(open + 1, kClose);
        if (!close) return;
        char *name = open + 1;
        char *name_end = name;
        while (name_end < close && *name_end != '(') name_end++;
        int name_len = int(name_end - name);
        // Too long a name ends the whole pass, not just this token. An overlong argument is merely
        // cut at kMaxArg bytes.
        if (name_len >= kMaxName) return;
        char arg[kMaxArg + 1];
        int arg_len = 0;
        if (*name_end == '(')
            for (char *a = name_end + 1; a < close && *a != ')' && arg_len < kMaxArg; a++)
                arg[arg_len++] = *a;
        arg[arg_len] = 0;
        int code = find_code(name, name_len);
        if (code < 0) return;
        uint8_t item[4];
        int len = build_item(code, arg, item);
        // The item is written over its own token, so it may not be longer than the span from « to
        // ». A three-byte token, for example, has no room for a four-byte item.
        if (len == 0 || len > close + 1 - open) return;
        memcpy(open, item, size_t(len));
        // The tail moves down together with its terminator, and memmove is needed because source
        // and target can overlap. Replacing a token of 10 bytes by an item of 3 shortens the text
        // by 7.
        memmove(open + len, close + 1, strlen(close + 1) + 1);
        // The search resumes behind the item, since a parameter byte may happen to equal kOpen.
        pos = open + len;
    }
}

int ir_find_device_by_name(const char *name) {
    const uint8_t prefix[1] = {0xFE};
    if (db_first(prefix, 1, nullptr, IR_AREA) <= 0) return -1;
    uint8_t key[DB_MAX_WORD];
    int klen = 0;
    while (db_next(prefix, 1, key, &klen) == 1) {
        char dev[32] = "";
        // Just the two-byte keys, the 0xFE prefix and a device number, are tried as links; longer
        // keys under the prefix are skipped.
        if (klen < 3 && klen >= 2 && learnir_find_device_link(key[1], dev) &&
            strcmp(dev, name) == 0)
            return key[1];
    }
    return -1;
}

// Works like the device search, but the device number itself is the key prefix and the second key
// byte is the function number returned.
int ir_find_function_by_name(const char *name, int device) {
    const uint8_t prefix[1] = {uint8_t(device)};
    if (db_first(prefix, 1, nullptr, IR_AREA) <= 0) return -1;
    uint8_t key[DB_MAX_WORD];
    int klen = 0;
    while (db_next(prefix, 1, key, &klen) == 1) {
        char fn[32] = "";
        if (klen < 3 && klen >= 2 && learnir_find_function_link(key[0], key[1], fn) &&
            strcmp(fn, name) == 0)
            return key[1];
    }
    return -1;
}
