// PLURAL, and speaking the word, the time and the date.
#include "runtime/speak_word.h"

#include <cstring>

#include "access/serial_text.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/function.h"
#include "runtime/io_hw.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "speech/Speech.h"
#include "ui/Editor.h"

namespace {

constexpr uint8_t TOKEN_OPEN = 0xAB;
constexpr uint8_t TOKEN_CLOSE = 0xBB;

// Only the English rules exist; the language tables set this to 0 and nothing changes it.
int plural_rule_set = 0;

// The byte at i of the editor's text, 0 (a separator) at and past its end.
uint8_t at(const Editor *e, int i) {
    return i >= 0 && i < e->m_iTextLen ? uint8_t(e->m_pText[i]) : 0;
}
bool sep(uint8_t c) {
    return char_class[c] & CC_SEPARATOR;
}
bool mark(uint8_t c) {
    return c != 0 && strchr(",.?!;:", c) != nullptr;
}
// A function item in editor text: a raw lead byte or a token.
bool item_start(uint8_t c) {
    return (char_class[c] & CC_LEAD) || c == TOKEN_OPEN;
}
int item_len(const Editor *e, int i) {
    uint8_t c = at(e, i);
    if (c != TOKEN_OPEN) return 2 + (c & 3);
    int j = i + 1;
    while (j < e->m_iTextLen && at(e, j) != TOKEN_CLOSE) j++;
    return j + 1 - i;
}

struct Ending {
    char text[4] = {};
    int del = 0;  // characters deleted before it
};

Ending english_ending(const char *tail, int n) {
    Ending r;
    const char *add = "s";
    for (int len = n; len >= 1; len--) {
        const char *t = tail + (n - len);
        if (len == 2 && strstr("AY EY IY OY UY ZO", t)) {
            add = "s";
        } else if (strstr("O S X Z CH SH ZZ", t)) {
            add = "es";
        } else if (strstr("Y", t)) {
            add = "ies", r.del = 1;
        } else if (len == 2 && strstr("FE", t)) {
            add = "ves", r.del = 2;
        } else if (len == 2 && strstr("LF", t)) {
            add = "ves", r.del = 1;
        } else {
            continue;
        }
        break;
    }
    for (int i = 0; add[i]; i++) r.text[i] = char(apply_modifiers(add[i]));
    return r;
}

// Sends the backspace command text times times; false when a send fails.
bool send_backspaces(int times) {
    char cmd[21];
    memcpy(cmd, &status.b[140], 20);
    cmd[20] = 0;
    int n = int(strlen(cmd));
    for (int i = 0; i < times; i++) {
        uint8_t *b = static_cast<uint8_t *>(buf_get(101, BUF64));
        if (!b) return false;
        memcpy(b, cmd, size_t(n));
        if (serial_send_buffer(b, n, 1) != 1) return false;
    }
    return true;
}

// Mirrors the edit on the host: its cursor goes back to the word end, the ending replaces
// the deleted characters and the text after the word is typed again.
void mirror_to_host(const Editor *e, int word_end, int caret, const Ending &end) {
    bool ok = send_backspaces(caret - word_end) && send_backspaces(end.del);
    for (int i = 0; ok && end.text[i]; i++) ok = serial_send_byte(uint8_t(end.text[i])) == 1;
    for (int i = word_end; ok && i < caret; i++) ok = serial_send_byte(at(e, i)) == 1;
    if (!ok) msg_host_output = 0;
}

}  // namespace

void morph_word() {
    if (plural_rule_set != 0) {
        io_beep();
        return;
    }
    Editor *e = crntedit;
    if (!e || e->m_iTextLen == 0 || e->m_iCaretLoc == 0) return;
    const int caret = e->m_iCaretLoc;
    int word_end;
    if (sep(at(e, caret))) {
        int q = caret;
        while (q >= 0 && (sep(at(e, q)) || mark(at(e, q)))) q--;
        if (q < 0) {
            io_beep();
            return;
        }
        word_end = q + 1;
    } else {
        int q = caret;
        while (q < e->m_iTextLen && !sep(at(e, q))) q++;
        word_end = q;
    }
    int start = word_end;
    while (start > 0 && !sep(at(e, start - 1))) start--;
    while (start < word_end && item_start(at(e, start))) {
        start += item_len(e, start);
        if (start > word_end) {
            io_beep();
            return;
        }
    }
    ASSERT(start <= word_end);
    // A word that is only function items has nothing to change either.
    if (start >= word_end) {
        io_beep();
        return;
    }
    for (int i = start + 1; i <= word_end; i++) {
        if (item_start(at(e, i))) {
            io_beep();
            return;
        }
    }

    edit_hold_take();
    e->SetSel(word_end, word_end);
    int n = word_end - start >= 2 ? 2 : 1;
    int from = word_end - n;
    if (n == 1 && start > 0) n = 2, from = start - 1;
    char tail[3] = {};
    for (int i = 0; i < n; i++) {
        uint8_t c = at(e, from + i);
        tail[i] = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    Ending end = english_ending(tail, n);
    int net = int(strlen(end.text)) - end.del;

    if (end.text[0] && status.bit(133, 4) && !status.bit(133, 5) && msg_host_output &&
        status.b[140] != 0 && word_end <= caret)
        mirror_to_host(e, word_end, caret, end);

    for (int i = 0; i < end.del; i++) e->DeleteChar();
    e->TypeText(end.text);
    int back = caret >= word_end ? caret + net : caret;
    e->SetSel(back, back);
    if (status.bit(9, 6)) {
        const uint8_t *t = reinterpret_cast<const uint8_t *>(e->m_pText);
        spch_say_range_blank(t + start, t + word_end + net - 1);
    }
    edit_hold_end();
}
