// The speech text feed: characters to words, dictionary and homograph handling, the
// 64-byte speech line and its cutting into speech blocks.

#include <cstdio>
#include <cstring>

#include "access/scan_menu.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/function.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "speech/Speech.h"
#include "speech/audp.h"
#include "speech/spch_euro.h"
#include "ui/Editor.h"
#include "ui/Editor_speech.h"
#include "ui/menu.h"
#include "vocabulary/dbase.h"

// State that carries over from one character to the next: inside a bracketed command, alternate
// pronunciation due for the next word, and between 0xAB and 0xBB. spch_init_buffers clears all
// three.
uint32_t spch_in_cmd = 0, spch_alt_pron = 0, spch_quote_open = 0;
int spch_euro_flag = 0;

namespace {
constexpr int LINE_END = 63;  // a block holds at most 63 characters
constexpr int WORD_MAX = 32;
// The line under construction, 64 bytes for 63 characters and a null. A long line is handed to the
// speech queue by spch_flush and replaced with a fresh buffer.
uint8_t *g_line = nullptr;
int g_pos = 0;
// The word being collected, as written for speaking in g_word and in capitals for the dictionary
// lookup in g_key; g_wlen counts both.
char g_word[WORD_MAX + 1];
char g_key[WORD_MAX + 2];  // room for the '*' of synthesizer type 1
int g_wlen = 0;

const char *const kHomographs[] = {
    "abstract",     "abuse",     "addict",      "advocate",    "affix",      "ally",
    "alternate",    "animate",   "annex",       "appropriate", "arithmetic", "articulate",
    "associate",    "attribute", "august",      "bass",        "baton",      "bow",
    "close",        "combat",    "combine",     "compact",     "complex",    "compound",
    "compress",     "concert",   "conduct",     "confederate", "confine",    "conflict",
    "conglomerate", "console",   "construct",   "content",     "contest",    "contract",
    "contrast",     "converse",  "convert",     "convict",     "coordinate", "decrease",
    "defect",       "delegate",  "deliberate",  "desert",      "desolate",   "diffuse",
    "digest",       "discharge", "discount",    "dove",        "duplicate",  "elaborate",
    "estimate",     "excerpt",   "excuse",      "expatriate",  "exploit",    "export",
    "extract",      "ferment",   "frequent",    "geminate",    "graduate",   "guesstimate",
    "impact",       "implant",   "import",      "imprint",     "incense",    "incline",
    "increase",     "insert",    "insult",      "interchange", "intimate",   "invalid",
    "just",         "kennt",     "lead",        "live",        "minute",     "miscount",
    "misprint",     "misuse",    "moderate",    "object",      "overrun",    "perfect",
    "permit",       "pervert",   "polish",      "postulate",   "predicate",  "predominate",
    "present",      "proceed",   "produce",     "progress",    "project",    "protest",
    "read",         "reading",   "rebel",       "recall",      "recap",      "recess",
    "record",       "recount",   "refill",      "refresh",     "refund",     "refuse",
    "reject",       "relapse",   "relay",       "remake",      "rerun",      "research",
    "resume",       "retake",    "rewrite",     "segment",     "separate",   "sow",
    "subject",      "sublet",    "subordinate", "survey",      "suspect",    "syndicate",
    "tear",         "torment",   "transform",   "transplant",  "transport",  "upset",
    "use",          "wind",      "wound",
};

bool dectalk() {
    return spch_synth_type == 0;
}

bool is_capital(int c) {
    return (c >= 'A' && c <= 'Z') ||
           (c >= 0xC0 && c <= 0xDE && c != 0xD0 && c != 0xD7 && c != 0xD8);
}
bool is_small(int c) {
    return (c >= 'a' && c <= 'z') ||
           (c >= 0xE0 && c <= 0xFE && c != 0xF0 && c != 0xF7 && c != 0xF8);
}
// Bytes of no printable class.
bool is_control(int c) {
    // 0x80 is left out: callers test for it before this, since it also asks for the alternate
    // pronunciation of the next word.
    return c < 0x20 || c == 0x7F || (c >= 0x81 && c <= 0x90) || (c >= 0x93 && c <= 0x9F);
}
bool is_digit(int c) {
    return c >= '0' && c <= '9';
}
int upper(int c) {
    return is_small(c) ? c - 32 : c;
}

bool is_homograph(const char *w) {
    char low[WORD_MAX + 1];
    size_t n = strlen(w);
    for (size_t i = 0; i <= n; i++) low[i] = char(is_capital((uint8_t)w[i]) ? w[i] + 32 : w[i]);
    for (const char *h : kHomographs)
        if (strcmp(h, low) == 0) return true;
    return false;
}

void take_line() {
    g_line = static_cast<uint8_t *>(buf_get(2, 64));
    g_pos = 0;
}

// Writes one byte at the end of the line; a full line is cut without ending the utterance.
int put_byte(int c) {
    if (!g_line) take_line();
    if (!g_line) return 0;
    g_line[g_pos++] = uint8_t(c);
    g_line[g_pos] = 0;
    if (g_pos >= LINE_END) return spch_flush(0);
    return 0;
}

// A dictionary replacement for the word in g_key: 1 when the word was replaced, with *r
// the last append result.
int dictionary_replace(int *r) {
    // A pending alternate pronunciation takes precedence over the dictionary, which is used for
    // language 0 alone.
    if (spch_alt_pron || status.language() != 0) return 0;
    int klen = g_wlen;
    char key[WORD_MAX + 2];
    memcpy(key, g_key, size_t(klen));
    // Type 1 has its own entries, marked by a trailing star: READ is looked up as READ*. A word of
    // 32 characters is looked up without it.
    if (spch_synth_type == 1 && klen <= 31) key[klen++] = '*';
    key[klen] = 0;
    uint8_t *msg = nullptr;
    int n = db_read(DICT_AREA, reinterpret_cast<const uint8_t *>(key), klen, &msg, nullptr, nullptr,
                    nullptr);
    int replaced = 0;
    if (msg && n > 0 && msg[0]) {
        replaced = 1;
        *r = 0;
        // The replacement goes through spch_append_char and not spch_putc, so its words are not
        // collected and looked up again.
        for (int i = 0; i < n && msg[i];) {
            uint8_t c = msg[i];
            // A byte whose class has the value 4 set starts an embedded code, not text; 2 + (c &
            // 3) bytes are skipped, so low bits of 1 skip three.
            if (char_class[c] & 4) {
                i += 2 + (c & 3);
                continue;
            }
            *r = spch_append_char(c);
            if (*r < 0) break;
            i++;
        }
    }
    if (msg) buf_free(&msg);
    return replaced;
}

// Ends the collected word with the character c.
int end_word(int c) {
    // The alternate mark is set at the very end, because the word being finished still needs, and
    // then clears, the present value.
    bool alt_after = false;
    // What follows the word in the line: c itself, a blank for control bytes and 0x80, or nothing
    // (-1) for an escape byte on synthesizer type 0.
    int end = c;
    if (c == 0x80) {
        end = ' ';
        if (dectalk()) alt_after = true;
    } else if (c == 0x1B && dectalk()) {
        end = -1;
    } else if (is_control(c)) {
        end = ' ';
    }
    g_word[g_wlen] = 0;
    g_key[g_wlen] = 0;
    int r = 0;
    int replaced = dictionary_replace(&r);
    if (!replaced) {
        char text[WORD_MAX + 12] = "";
        if (dectalk()) {
            // The word read becomes [:pr pr]read, or [:pr al]read after a 0x80. The mark lasts for
            // one word, homograph or not.
            if (is_homograph(g_word)) {
                strcpy(text, spch_alt_pron ? "[:pr al]" : "[:pr pr]");
                spch_alt_pron = 0;
            } else {
                spch_alt_pron = 0;
            }
        }
        strcat(text, g_word);
        r = spch_append_str(text);
    }
    // dictionary_replace still needed the count for its key; from here the next word starts empty.
    g_wlen = 0;
    if (r >= 0 && end >= 0) {
        // spch_append_char refuses the two quote bytes, so they are turned into [__] on type 0 and
        // dropped on the others.
        if (end == 0xAB || end == 0xBB)
            r = dectalk() ? spch_append_str("[__]") : 0;
        else
            r = spch_append_char(end);
    }
    if (c == 0xAB) spch_quote_open = 1;
    if (c == 0xBB) spch_quote_open = 0;
    if (alt_after) spch_alt_pron = 1;
    return r;
}
}  // namespace

const char *spch_line_text(int *len) {
    if (len) *len = g_pos;
    return g_line ? reinterpret_cast<const char *>(g_line) : "";
}

void spch_init_buffers() {
    if (!g_line) g_line = static_cast<uint8_t *>(buf_get(3, 64));
    g_pos = 0;
    g_wlen = 0;
    spch_in_cmd = spch_alt_pron = spch_quote_open = 0;
    spch_open = 0;
}

int spch_putc(int ch) {
    int c = ch & 0xFF;
    if (c == '\r' || c == '\n') c = ' ';
    int r = 0;
    // Word characters are held back until the word ends, because the dictionary and the homograph
    // list need it whole. At 32 characters the word is closed and the 33rd character follows it
    // directly, with no blank between.
    if (!spch_in_cmd && c != 0 && get_wfc(c) >= 0 && g_wlen < WORD_MAX) {
        g_word[g_wlen] = char(c);
        g_key[g_wlen] = char(upper(c));
        g_wlen++;
        return 0;
    }
    if (!spch_in_cmd && g_wlen > 0) {
        r = end_word(c);
    } else if (c == 0x80) {
        r = spch_append_char(' ');
        if (dectalk()) spch_alt_pron = 1;
    } else if (c == 0x1B && dectalk()) {
        // the escape byte is not spoken
    } else if (c == 0xAB || c == 0xBB) {
        r = dectalk() ? spch_append_str("[__]") : 0;
    } else if (is_control(c)) {
        r = spch_append_char(' ');
    } else if (spch_in_cmd) {
        r = put_byte(c);  // commands pass untouched
    } else {
        r = spch_append_char(c);
    }
    // Switched after the character is handled, so '[' still ends a word in the normal way and ']'
    // is still written as part of the command.
    if (dectalk()) {
        if (c == '[') spch_in_cmd = 1;
        if (c == ']') spch_in_cmd = 0;
    } else {
        spch_in_cmd = 0;
    }
    return r;
}

int spch_say(const char *text) {
    int r = 0;
    for (const char *p = text ? text : ""; *p; p++) {
        r = spch_putc((uint8_t)*p);
        if (r < 0) break;
    }
    return r;
}

int spch_append_char(int ch) {
    int c = ch & 0xFF;
    ASSERT_TEXT(c != 0xAB && c != 0xBB, "ch != 0xAB && ch != 0xBB");
    if (c == 0xAB || c == 0xBB) return 0;
    if (!g_line) take_line();
    if (!g_line) return 0;
    if (spch_quote_open && c == '/') c = ' ';
    int r = 0;
    if (g_pos > 0) {
        int last = g_line[g_pos - 1];
        bool blank = false;
        // A full stop gets a blank before the next word, end.Next becoming end. Next, but 3.5 and
        // a closing quote stay attached.
        if (last == '.') {
            if (!is_digit(c) && c != ' ' && c != '\'' && c != '"') {
                blank = true;
            } else if (is_digit(c) && g_pos >= 2 && g_line[g_pos - 2] != ' ' &&
                       !is_digit(g_line[g_pos - 2])) {
                g_line[g_pos - 1] = ' ';  // 'x.5' becomes 'x .5'
                r = put_byte('.');
            }
        } else if (last == ',') {
            // A comma is kept tight before digits, as in 1,000; the marks below take a blank even
            // there.
            blank = c != ' ' && !is_digit(c) && c != '\'' && c != '"';
        } else if (last == '?' || last == '!' || last == ';') {
            blank = c != ' ' && c != '\'' && c != '"';
        }
        if (blank) r = put_byte(' ');
        if (r < 0) return r;
    }
    // Blanks before a mark are removed, also the one just inserted, so ?! stays together. strchr
    // finds the terminating null too, hence the extra test of c.
    if (strchr(".,?!:;", c) && c) {
        while (g_pos > 0 && g_line[g_pos - 1] == ' ') g_pos--;
        g_line[g_pos] = 0;
    }
    if (g_pos >= LINE_END) {  // cut already made by put_byte; a fresh line follows
        r = spch_flush(0);
        if (r < 0) return r;
    }
    g_line[g_pos++] = uint8_t(c);
    g_line[g_pos] = 0;
    if (c == 0x0B) return spch_flush(1);
    if (g_pos >= LINE_END) return spch_flush(0);
    return r;
}

int spch_append_str(const char *text) {
    int r = 0;
    for (const char *p = text ? text : ""; *p; p++) {
        r = spch_append_char((uint8_t)*p);
        if (r < 0) break;
    }
    return r;
}

int spch_flush(int final) {
    // The held word is not yet in the line; a null character ends it and adds a blank after it.
    // This can itself cut the line.
    if (final && g_wlen > 0) spch_putc(0);
    if (!g_line) take_line();
    if (!g_line) return 0;
    // With nothing written and no utterance open there is nothing to queue. If one is open, a
    // final call goes on with an empty line, because its block must still carry SPB_LAST.
    if (g_pos == 0 && !spch_open) {
        spch_open = !final;
        return 0;
    }
    g_line[g_pos] = 0;
    if (!strstr(spch_voice_prefix[0], ":nv")) {
        // Only the user's own voice definition may use that voice slot of the engine.
        for (char *p = strstr(reinterpret_cast<char *>(g_line), ":nv"); p; p = strstr(p + 3, ":nv"))
            p[2] = 'p';
    }
    int len = g_pos;
    // After a result of 1 the length is measured again, since the line may have been rewritten. A
    // line that then ends in a full stop gets a blank while there is room.
    if (match_word_list(reinterpret_cast<char *>(g_line), g_pos, 1) == 1) {
        len = int(strlen(reinterpret_cast<char *>(g_line)));
        if (len > 0 && g_line[len - 1] == '.' && len < LINE_END) {
            g_line[len++] = ' ';
            g_line[len] = 0;
        }
    }
    spblk b{};
    b.flags = SPB_TEXT;
    if (final) b.flags |= SPB_LAST;
    if (!spch_open) b.flags |= SPB_FIRST;
    b.len = uint8_t(len);
    // Up to five characters travel inside the block and the line is used again. A longer line goes
    // with the block as its buffer, so it must not be written afterwards and a new one is taken.
    if (len <= 5) {
        memcpy(b.blk.ch, g_line, size_t(len));
        g_pos = 0;
        g_line[0] = 0;
    } else {
        b.flags |= SPB_BUFFER;
        b.buf.buffer = g_line;
        take_line();
    }
    spch_open = !final;
    return spch_enqueue(&b);
}

int spch_say_range(const uint8_t *first, const uint8_t *end) {
    int r = 0;
    // The end is exclusive, and a null first speaks nothing. An embedded code is skipped whole,
    // and a skip that passes the end simply ends the loop.
    for (const uint8_t *p = first; p && p < end;) {
        if (char_class[*p] & 4) {
            p += 2 + (*p & 3);
            continue;
        }
        r = spch_putc(*p++);
        if (r < 0) break;
    }
    return spch_flush(1);
}

int spch_say_range_blank(const uint8_t *first, const uint8_t *last) {
    int r = 0;
    // The last byte is included here, and embedded codes are not skipped, so the range must be
    // plain text.
    for (const uint8_t *p = first; p && p <= last; p++) {
        r = spch_putc(*p);
        if (r < 0) return spch_flush(1);
    }
    spch_putc(' ');
    return spch_flush(1);
}

void spch_pause_prefix(char *out, const char *text) {
    if (spch_synth_type == 0)
        sprintf(out, "[__]%s", text ? text : "");
    else
        sprintf(out, " %s", text ? text : "");
}

void spch_expand_euro(char *text) {
    // The text must lie in a buffer of DECBUF_SIZE bytes, because it grows in place by up to five
    // bytes for each currency byte.
    size_t n = strlen(text);
    for (size_t i = 0; i < n; i++) {
        // 0xF0 followed by "12,50." becomes "12,50 Euros." with the closing full stop left outside
        // the amount; without an amount the byte becomes a blank and the word Euro.
        if ((uint8_t)text[i] != 0xF0) continue;
        size_t j = i + 1;
        while (j < n && (is_digit((uint8_t)text[j]) || text[j] == ',' || text[j] == '.')) j++;
        size_t amount_end = j;
        while (amount_end > i + 1 && (text[amount_end - 1] == ',' || text[amount_end - 1] == '.'))
            amount_end--;
        size_t alen = amount_end - (i + 1);
        const char *word = alen ? " Euros" : " Euro";
        size_t wlen = strlen(word);
        // The currency byte goes, the word comes after the amount.
        if (n - 1 + wlen > size_t(DECBUF_SIZE - 1)) return;  // no room: the rest stays
        memmove(text + i, text + i + 1, alen);
        // The tail, with its null, must move before the word is copied over the place where it
        // began.
        memmove(text + i + alen + wlen, text + amount_end, n - amount_end + 1);
        memcpy(text + i + alen, word, wlen);
        n = n - 1 + wlen;
        i += alen + wlen - 1;
    }
}

// Sends one character as a complete utterance of its own, past the line, so text collected there
// is neither flushed nor changed.
int spch_say_key_char(int ch) {
    int c = ch & 0xFF;
    if (spch_synth_type == 0 && c == '[') return 0;
    if (spch_synth_type == 1 && strchr(" !#.?", c) && c) return 0;
    if (spch_synth_type == 2 && strchr(" !&,.:;?^", c) && c) return 0;
    spblk b{};
    b.flags = SPB_FIRST | SPB_LAST | SPB_TEXT;
    b.len = 1;
    b.blk.ch[0] = uint8_t(c);
    return spch_enqueue(&b);
}

// Takes over buffer and frees it on each path. The text is rebuilt in out in one go, without the
// shared line or its flags, and out goes to the queue with the block.
void spch_say_prompt(uint8_t *buffer) {
    uint8_t *out = static_cast<uint8_t *>(buf_get(4, 256));
    if (!out) {
        buf_free(&buffer);
        return;
    }
    char one[64];
    const char *src = reinterpret_cast<const char *>(buffer);
    if (buffer && buffer[0] && !buffer[1]) {
        audp_key_name(buffer[0], one);
        src = one;
    }
    size_t o = 0;
    const size_t cap = 255;
    bool in_cmd = false, alt = false;
    char word[WORD_MAX + 1];
    int wl = 0;
    auto emit = [&](const char *s, size_t n) {
        if (o + n > cap) return false;
        memcpy(out + o, s, n);
        o += n;
        out[o] = 0;
        return true;
    };
    auto end_prompt_word = [&]() {
        if (!wl) return true;
        word[wl] = 0;
        // Cleared before the lookup, so the last call after the loop does not add the same word
        // again.
        wl = 0;
        uint8_t *msg = nullptr;
        int n = 0;
        if (!alt && status.language() == 0)
            n = db_read(DICT_AREA, reinterpret_cast<const uint8_t *>(word), int(strlen(word)), &msg,
                        nullptr, nullptr, nullptr);
        bool ok;
        if (msg && n > 0 && msg[0]) {
            ok = emit(reinterpret_cast<char *>(msg), strlen(reinterpret_cast<char *>(msg)));
        } else {
            char t[WORD_MAX + 12] = "";
            if (spch_synth_type == 0 && is_homograph(word))
                strcpy(t, alt ? "[:pr al]" : "[:pr pr]");
            strcat(t, word);
            ok = emit(t, strlen(t));
        }
        if (msg) buf_free(&msg);
        alt = false;
        return ok;
    };
    for (const char *p = src ? src : ""; *p; p++) {
        int c = (uint8_t)*p;
        if (in_cmd) {
            if (!emit(p, 1)) break;
            if (c == ']') in_cmd = false;
            continue;
        }
        if (c == '[') {
            if (!end_prompt_word()) break;
            in_cmd = true;
            if (!emit(p, 1)) break;
            continue;
        }
        if (get_wfc(c) >= 0 && wl < WORD_MAX) {
            // Collected in capitals for the dictionary, so a word without an entry is also sent in
            // capitals, unlike in end_word, which keeps the written form.
            word[wl++] = char(upper(c));
            continue;
        }
        if (!end_prompt_word()) break;
        if (c == 0x80) {
            if (!emit(" ", 1)) break;
            alt = true;
            continue;
        }
        char ch = char(c);
        if (!emit(&ch, 1)) break;
    }
    end_prompt_word();
    if (buffer) buf_free(&buffer);
    if (o > 175) out[175] = 0;
    spblk b{};
    b.flags =
        uint8_t(SPB_FIRST | SPB_LAST | SPB_BUFFER | SPB_PROMPT | SPB_TEXT | (1 << SPB_SLOT_SHIFT));
    b.len = uint8_t(strlen(reinterpret_cast<char *>(out)));
    b.buf.buffer = out;
    // Set before queueing: the task may take the block at once and mark it taken (3).
    audp_speaking = 1;
    if (spch_enqueue(&b) < 0) {
        audp_speaking = 0;
        scan_request_start();
    }
}

// ---- speaking the current editor ----
namespace {
// The CTRL one-shot: cleared; true when speaking must be skipped because speech is off.
bool ctrl_blocks_speech() {
    // The one-shot is used up even when speech is on, so it affects a single call.
    if (!menu_alt_once) return false;
    menu_alt_once = 0;
    return !status.bit(9, 6);
}

// The notebook is read at its own rate: the main voice's rate nibble is swapped in and out.
struct NotebookRate {
    bool active = false;
    unsigned old_rate = 0;
    NotebookRate() {
        // The active field remembers the choice, so the destructor restores the old rate on every
        // return path, even if crntedit has changed by then.
        if (crntedit && crntedit == notebook) {
            active = true;
            old_rate = status.get(127, 4, 7);
            status.set(127, 4, 7, status.b[30]);
            spch_set_voice(0);
        }
    }
    ~NotebookRate() {
        if (!active) return;
        status.set(127, 4, 7, old_rate);
        spch_set_voice(0);
    }
};

void say_span(int start, int end) {
    if (!crntedit || !crntedit->m_pText) return;
    // Offsets from the editor are clamped to the text; an empty result queues nothing, not even a
    // closing block.
    if (start < 0) start = 0;
    if (end > crntedit->m_iTextLen) end = crntedit->m_iTextLen;
    if (end <= start) return;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(crntedit->m_pText);
    spch_say_range(t + start, t + end);
}
}  // namespace

void spch_say_visible_text() {
    if (ctrl_blocks_speech()) return;
    NotebookRate rate;
    if (crntedit) say_span(crntedit->FirstVisibleLineStart(), crntedit->LastVisibleLineEnd());
}

void spch_say_all_text() {
    if (ctrl_blocks_speech()) return;
    NotebookRate rate;
    if (crntedit) say_span(0, crntedit->m_iTextLen);
}

void spch_say_sentence(int code) {
    if (ctrl_blocks_speech()) return;
    NotebookRate rate;
    int start = 0, len = 0;
    if (!crntedit || !speak_sentence_text(crntedit, &start, &len)) return;
    say_span(start, start + len);
    // With code '[' the editor moves on after the sentence has been sent, so the offsets used
    // above still fit the text.
    if (code == '[') editor_sentence_right(crntedit);
}

void spch_say_selection() {
    if (ctrl_blocks_speech()) return;
    if (!crntedit) return;
    const char *p = nullptr;
    int len = 0;
    if (!crntedit->GetMarkedSpan(p, len) || !p || len <= 0) return;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(p);
    spch_say_range(t, t + len);
}
