// PLURAL, and speaking the word, the time and the date.
#include "runtime/speak_word.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "access/serial_text.h"
#include "platform/clock.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/io_hw.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "speech/Speech.h"
#include "speech/spch_say.h"
#include "ui/Editor.h"
#include "ui/menu.h"

namespace {

// In Windows-1252 text these two bytes enclose a function item that is written out as a token.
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
// The test for 0 is needed because strchr also finds the terminating zero of its list, which would
// make the end of the text a mark.
bool mark(uint8_t c) {
    return c != 0 && strchr(",.?!;:", c) != nullptr;
}
// A function item in editor text: a raw lead byte or a token.
bool item_start(uint8_t c) {
    return (char_class[c] & CC_LEAD) || c == TOKEN_OPEN;
}
int item_len(const Editor *e, int i) {
    uint8_t c = at(e, i);
    // A raw item is its lead byte, one more byte and as many further ones as the low two bits say:
    // 0xA4 gives 2, 0xA7 gives 5.
    if (c != TOKEN_OPEN) return 2 + (c & 3);
    int j = i + 1;
    while (j < e->m_iTextLen && at(e, j) != TOKEN_CLOSE) j++;
    // Counts the closing byte. With none, the result reaches one past the text (length 10, i 4:
    // 7), and morph_word refuses the word because start passes word_end.
    return j + 1 - i;
}

struct Ending {
    char text[4] = {};
    int del = 0;  // characters deleted before it
};

// tail holds the word's last n characters in capitals. Both characters are tried before the last
// one alone, and the first match wins: DAY matches AY and takes s, while LADY finds nothing for
// DY, then matches Y, loses one letter and takes ies. Without a match the ending is s.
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
    // The ending follows the modifier keys as typed letters do: caps lock changes each letter, a
    // pending SHIFT is used up by the first. Three letters at most leave room for the zero.
    for (int i = 0; add[i]; i++) r.text[i] = char(apply_modifiers(add[i]));
    return r;
}

// Sends the backspace command text times times; false when a send fails.
bool send_backspaces(int times) {
    // The command is at most 20 bytes and ends at its first zero; the extra byte ends one that
    // fills them all.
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
    // For "LADY " with the caret at 5 this sends one backspace for the blank, one for the Y, then
    // the ending and the blank again. The first failure stops the rest and turns host output off.
    // The retyped bytes come from the editor, so its text must still be unchanged here.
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
    // The end of the text counts as a separator, so a caret behind the last word goes back over
    // blanks and marks to it. A caret within a word goes forward to its end instead.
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
    // Function items in front of the word are skipped, so that only its letters are examined.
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
    // An item inside the word, or starting right at its end, refuses the plural. The byte at start
    // was already tested by the skipping loop.
    for (int i = start + 1; i <= word_end; i++) {
        if (item_start(at(e, i))) {
            io_beep();
            return;
        }
    }

    // Every refusal has returned before this point, so the hold taken here always reaches
    // edit_hold_end.
    edit_hold_take();
    e->SetSel(word_end, word_end);
    int n = word_end - start >= 2 ? 2 : 1;
    int from = word_end - n;
    // A one-letter word borrows the byte before it, so the two-character tests still have a full
    // tail.
    if (n == 1 && start > 0) n = 2, from = start - 1;
    char tail[3] = {};
    for (int i = 0; i < n; i++) {
        uint8_t c = at(e, from + i);
        tail[i] = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
    // Worked out once, because apply_modifiers uses up pending keys; host and editor then get the
    // same letters.
    Ending end = english_ending(tail, n);
    int net = int(strlen(end.text)) - end.del;

    if (end.text[0] && status.bit(133, 4) && !status.bit(133, 5) && msg_host_output &&
        status.b[140] != 0 && word_end <= caret)
        mirror_to_host(e, word_end, caret, end);

    for (int i = 0; i < end.del; i++) e->DeleteChar();
    e->TypeText(end.text);
    // A caret at or behind the word end moves with the text: LADY grows by 3 - 1 = 2, so 4 becomes
    // 6. A caret inside the word returns to its place.
    int back = caret >= word_end ? caret + net : caret;
    e->SetSel(back, back);
    if (status.bit(9, 6)) {
        const uint8_t *t = reinterpret_cast<const uint8_t *>(e->m_pText);
        spch_say_range_blank(t + start, t + word_end + net - 1);
    }
    edit_hold_end();
}

namespace {

bool white(uint8_t c) {
    return c == ' ' || (c >= 9 && c <= 13);
}
bool word_char(uint8_t c) {
    return !sep(c) && !mark(c) && c != TOKEN_OPEN;
}
// CTRL pending: taken; true when speech is off, so that nothing is said.
bool ctrl_silences() {
    if (!menu_alt_once) return false;
    menu_alt_once = 0;
    io_blink_indicator();
    return !status.bit(9, 6);
}

}  // namespace

// First p is brought to the last byte of the word, then s walks back to its first. start and
// length are written only on success, and start points into the editor's own text.
int find_word_bounds(const char *pc, const char *&start, int &length) {
    const Editor *e = crntedit;
    if (!e || !pc || e->m_iTextLen == 0) return 0;
    const int len = e->m_iTextLen;
    int p = int(pc - e->m_pText);
    if (p < 0 || p > len) return 0;
    auto c = [&](int i) { return at(e, i); };
    // A token at the very start of the text ends before its closing byte, or at the last byte of
    // the text if it is never closed.
    if (p == 0 && c(0) == TOKEN_OPEN) {
        while (p < len - 1 && c(p) != TOKEN_CLOSE) p++;
        if (c(p) == TOKEN_CLOSE) p--;
    } else if (white(c(p)) && (fn_code == 95 || fn_code == 90)) {
        // the blank itself: no word
    } else if (word_char(c(p))) {
        while (p < len && !sep(c(p)) && c(p) != TOKEN_OPEN) p++;
        p--;
        // Marks behind the word are dropped, but a full stop ends the walk: "cat?!" comes back to
        // the t.
        while (mark(c(p)) && c(p) != '.') {
            if (p == 0) return 0;
            p--;
        }
        if (c(p + 1) == '.' && c(p + 2) == '.') p++;
    } else {
        // A '.' followed by more word keeps 3.14 or an abbreviation one word.
        while (c(p) == '.') {
            p++;
            while (p < len && !sep(c(p)) && !white(c(p)) && !mark(c(p)) && c(p) != TOKEN_OPEN) p++;
        }
        while (sep(c(p)) || mark(c(p)) || c(p) == TOKEN_OPEN || c(p) == TOKEN_CLOSE) {
            if (p == 0) return 0;
            p--;
            // A run of full stops counts as its first one: with the caret behind "Wait...", p
            // reaches 6 and goes on to 4.
            if (c(p) == '.') {
                while (p > 0 && c(p - 1) == '.') p--;
                if (p == 0) return 0;
                break;
            }
        }
    }
    int end = p, s = p;
    while (!(white(c(s)) || s == 0 || c(s) == TOKEN_OPEN || sep(c(s)) ||
             (s > 0 && c(s - 1) == TOKEN_CLOSE)))
        s--;
    // The hard blank 0x80 belongs to the word after it.
    if (s < p && s > 0 && (white(c(s)) || c(s) == TOKEN_OPEN || (sep(c(s)) && c(s) != 0x80))) s++;
    if (s > end) {
        ASSERT_TEXT(false, "word_start <= word_end");
        io_beep();
        return 0;
    }
    if (end > len - 1) end = len - 1;
    if (s < 0) s = 0;
    // A lone blank or sentence mark is no word; the blank kept for SPEAK WORD above ends here.
    if (end == s && (c(s) == '.' || c(s) == '?' || c(s) == '!' || white(c(s)))) return 0;
    if (end < s) return 0;
    start = e->m_pText + s;
    length = end - s + 1;
    return 1;
}

void speak_word(int code) {
    if (ctrl_silences()) return;
    if (in_menu) {
        menu_speak_all();
        return;
    }
    Editor *e = crntedit;
    // The notebook speaks at its own rate: swapped into the first voice word and back.
    bool swapped = e && e == notebook;
    unsigned saved = status.get(127, 4, 7);
    // No return may come between this swap and the one that undoes it, or the notebook's rate
    // would stay in the first voice.
    if (swapped) {
        status.set(127, 4, 7, status.get(30, 0, 3));
        spch_set_voice(0);
    }
    const char *start = nullptr;
    int length = 0;
    if (e && e->m_iTextLen > 0 && find_word_bounds(e->m_pText + e->m_iCaretLoc, start, length)) {
        const uint8_t *first = reinterpret_cast<const uint8_t *>(start);
        spch_say_range_blank(first, first + length - 1);
        // The caret moves on only after a word was found and spoken.
        if (code == 90) e->WordRight();
    }
    if (swapped) {
        status.set(127, 4, 7, saved);
        spch_set_voice(0);
    }
}

void speak_time_date(int which) {
    if (ctrl_silences()) return;
    struct tm t = clock_local();
    char text[80];
    if (which == 2) {
        bool twelve = status.bit(136, 0);
        int hour = t.tm_hour;
        if (twelve) {
            // Hour 0 is said as 12 and 13 as 1. The suffix is chosen from the unreduced hour,
            // since midnight and noon both read 12.
            if (hour == 0) hour = 12;
            if (hour > 12) hour -= 12;
            snprintf(text, sizeof text, "%d:%02d%s", hour, t.tm_min,
                     prompt_text(t.tm_hour < 12 ? 1041 : 1042));
        } else {
            snprintf(text, sizeof text, "%d:%02d", hour, t.tm_min);
        }
    } else {
        // tm_mon runs from 0 to 11, so the month names are prompts 999 to 1010.
        const char *month = prompt_text(999 + t.tm_mon);
        if (status.bit(136, 1))
            snprintf(text, sizeof text, "%s %d %d", month, t.tm_mday, t.tm_year + 1900);
        else
            snprintf(text, sizeof text, "%d %s %d", t.tm_mday, month, t.tm_year + 1900);
    }
    spch_say(text);
}
