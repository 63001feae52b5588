// The editor's text model: the buffer, the selection, the mark, insertion and typing, and
// the conversion of stored messages into editor text.

#include "ui/Editor.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "language/wordpred.h"
#include "language/wp_list.h"
#include "runtime/assert.h"
#include "runtime/exec.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/getnext_split.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "ui/Editor_chars.h"
#include "ui/display.h"
#include "ui/notebook.h"

// Holds an editor's text in one NUL-terminated buffer and changes it through selection, insertion
// and typing. Typed messages are first expanded into display text in the shared edit_work_buf,
// then InsertText replaces the selection, makes room and copies the bytes in. Each edit is
// reported to NoteChange, so that Rewrap can limit its work to the changed part. DeleteSel leaves
// the line table stale, and so does InsertText without its rewrap flag: the caller must then call
// Rewrap. m_iAnchor and m_iCaretLoc bound the selection, while m_iMark separately remembers where
// a marked span begins.
Editor *crntedit = nullptr;
Editor *workspace = nullptr;
Editor *notebook = nullptr;
Editor *edit_target = nullptr;
int edit_mode = 0;
int edit_redraw_hold = 0;
char edit_work_buf[EDIT_WORK_BUF_SIZE];

namespace {

using edit_chars::Hold;

constexpr int MAX_STAT_MSG = 256;
// A function item's name is written in at most this many bytes.
constexpr int TOKEN_MAX = 100;

// Covers the ASCII punctuation ranges; bytes from 128 up, such as the hard space, never count.
bool is_punct(uint8_t c) {
    return c < 128 && ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
                       (c >= 123 && c <= 126));
}

}  // namespace

void edit_hold_take() {
    edit_redraw_hold++;
}

void edit_hold_release() {
    edit_redraw_hold--;
}

// Holds nest: after two takes the first call here leaves 1 and draws nothing, and the second
// reaches 0 and redraws.
void edit_hold_end() {
    if (--edit_redraw_hold == 0) redraw_crntedit();
}

namespace {

// Writes msg as editor text into out (at most max bytes and a NUL); with out null only
// counts, without a limit.
int expand_into(const char *msg, char *out, int max) {
    if (max < 0) max = 0;
    // split_next_input reports each item through these globals, so the caller's values are saved
    // here and put back at the end.
    int save_char = cur_char, save_code = fn_code;
    uint8_t save_p1 = fn_p1, save_p2 = fn_p2;
    char token[TOKEN_MAX + 1];
    int n = 0;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(msg);
    while (p && (!out || n < max)) {
        // An item without parameters must not name the ones of the item before it.
        fn_p1 = fn_p2 = 0;
        const uint8_t *next = split_next_input(p);
        if (fn_code) {
            if (!out) {
                n += func_code_name(token, sizeof token, 0);
            } else {
                // room counts the NUL as well. With max 100 and n 97 it is 4 and a shortened name
                // may still be written; with n 98 it is 3 and the text ends there. A written text
                // can thus be shorter than the counted length.
                int room = max - n + 1;
                if (room > TOKEN_MAX + 1) room = TOKEN_MAX + 1;
                if (room < 4) break;  // not even one letter of the name
                n += func_code_name(out + n, room, 0);
            }
        } else if (cur_char) {
            if (out) out[n] = char(cur_char);
            n++;
            // A lone CR gains an LF to keep the CR LF form of editor text. If the CR took the last
            // free byte, the LF is left out.
            if (cur_char == '\r' && *next != '\n' && (!out || n < max)) {
                if (out) out[n] = '\n';
                n++;
            }
        } else {
            break;
        }
        p = next;
    }
    if (out) out[n] = 0;
    cur_char = save_char, fn_code = save_code;
    fn_p1 = save_p1, fn_p2 = save_p2;
    return n;
}

}  // namespace

int expand_message_text(const char *msg, char *out, int max) {
    return out ? expand_into(msg, out, max) : 0;
}

int expanded_text_length(const char *msg) {
    return expand_into(msg, nullptr, 0);
}

void edit_max_length_notice(int max_len) {
    io_beep();
    char message[MAX_STAT_MSG + 64];
    snprintf(message, sizeof message, prompt_text(180), max_len);
    ASSERT(strlen(message) <= MAX_STAT_MSG);
    // The buffer has 64 bytes to spare, so an overlong prompt is cut at the status line's limit
    // instead of overflowing.
    message[MAX_STAT_MSG] = 0;
    show_status_msg(message);
}

Editor::Editor(int kind, int maxLen, const char *text) {
    m_iKind = kind;
    m_iMaxLen = maxLen < 0 ? 0 : maxLen;
    // A hard line break takes two characters, so 30000 characters hold at most 15000 breaks and
    // 15001 lines.
    m_iLineCap = m_iMaxLen / 2 + 1;
    if (m_iLineCap < 20) m_iLineCap = 20;
    m_piLineStart = new (std::nothrow) int[size_t(m_iLineCap)];
    m_pText = new (std::nothrow) char[size_t(m_iMaxLen) + 1]();
    if (!m_piLineStart || !m_pText) {
        // Out of memory: an editor that holds nothing rather than none at all.
        delete[] m_piLineStart;
        delete[] m_pText;
        m_iMaxLen = 0;
        m_iLineCap = 20;
        m_piLineStart = new int[20];
        m_pText = new char[1]();
    }
    // -1 marks an unused entry. Entry 0 stays 0, so even an empty text has one line.
    for (int i = 0; i < m_iLineCap; i++) m_piLineStart[i] = -1;
    m_piLineStart[0] = 0;
    m_iLineCount = 1;
    bool has_text = text && *text;
    if (has_text) expand_message_text(text, m_pText, m_iMaxLen);
    // Font and area come before the text is broken into lines, because the line table depends on
    // character widths and line width.
    ApplyTextSize();
    LayoutArea();
    if (has_text) SetTextFromBuffer();
    ShowCaret();
}

Editor::~Editor() {
    // The caret outlives its editor, so it is taken off and its owner cleared before the pointer
    // would dangle.
    if (edit_caret.owner == this) {
        caret_remove();
        edit_caret.owner = nullptr;
    }
    delete[] m_piLineStart;
    delete[] m_pText;
}

void Editor::SetTextFromBuffer() {
    Hold hold;
    // Guarantees that strlen stops within the buffer, whatever was written to it.
    m_pText[m_iMaxLen] = 0;
    m_iTextLen = int(strlen(m_pText));
    m_iCaretLoc = m_iTextLen;
    m_iAnchor = -1;
    m_bBlockMark = 0;
    m_bCaretPlaced = 0;
    m_iChgLo = -2;
    Rewrap(0);
}

// An iEnd of -1 means the end of the text, so SetSel(0, -1) selects everything; an iBeg of -1
// leaves no anchor and only moves the caret. iBeg may exceed iEnd, as the caret always goes to
// iEnd. An empty range keeps its anchor only during block marking, where the selection has still
// to grow.
void Editor::SetSel(int iBeg, int iEnd) {
    Hold hold;
    ASSERT(iBeg >= -1);
    ASSERT(iEnd >= -1);
    if (iBeg < -1) iBeg = -1;
    if (iEnd < -1) iEnd = -1;
    if (iEnd == -1) iEnd = m_iTextLen;
    if (iBeg > m_iTextLen) iBeg = m_iTextLen;
    if (iEnd > m_iTextLen) iEnd = m_iTextLen;
    if (iBeg == iEnd && !m_bBlockMark) {
        m_iAnchor = -1;
        m_iCaretLoc = iEnd;
    } else {
        m_iAnchor = iBeg;
        m_iCaretLoc = iEnd;
    }
    m_bCaretPlaced = 0;
}

// Without ordered, start is the anchor and end the caret, so start may be the larger.
void Editor::GetSel(int &start, int &end, int ordered) const {
    if (m_iAnchor < 0) {
        start = end = m_iCaretLoc;
        return;
    }
    start = m_iAnchor;
    end = m_iCaretLoc;
    if (ordered && start > end) {
        int t = start;
        start = end;
        end = t;
    }
}

// Gives -1, not 0, when nothing is selected, also when the anchor lies on the caret.
int Editor::SelLength() const {
    int a, b;
    GetSel(a, b, 1);
    return a == b ? -1 : b - a;
}

void Editor::DeleteSel() {
    Hold hold;
    if (m_iAnchor < 0 || m_iAnchor > m_iTextLen || m_iCaretLoc < 0 || m_iCaretLoc > m_iTextLen ||
        m_iAnchor == m_iCaretLoc)
        return;
    int lo = m_iAnchor < m_iCaretLoc ? m_iAnchor : m_iCaretLoc;
    int hi = m_iAnchor < m_iCaretLoc ? m_iCaretLoc : m_iAnchor;
    memmove(m_pText + lo, m_pText + hi, size_t(m_iTextLen - hi));
    m_iTextLen -= hi - lo;
    m_pText[m_iTextLen] = 0;
    NoteChange(lo, hi - lo, 0);
    m_bBlockMark = 0;
    m_iCaretLoc = lo;
    m_iAnchor = -1;
    m_bCaretPlaced = 0;
    ASSERT(m_iCaretLoc <= m_iTextLen);
    ASSERT(m_iTextLen >= 0);
}

// Merges successive edits into one range in current text positions. Inserting 5 at 10 gives 10 to
// 15 with delta 5; deleting 2 at 3 then moves the end to 13, the start to 3 and the delta to 3.
// Position 13 now matches old position 10. An edit reaching past the old end sets the end to at +
// added instead.
void Editor::NoteChange(int at, int removed, int added) {
    if (m_iChgLo == -2) return;  // already all new
    int d = added - removed;
    if (m_iChgLo < 0) {
        m_iChgLo = at;
        m_iChgHi = at + added;
        m_iChgDelta = d;
        return;
    }
    // One changed part that holds both.
    m_iChgHi = m_iChgHi >= at + removed ? m_iChgHi + d : at + added;
    if (at < m_iChgLo) m_iChgLo = at;
    if (m_iChgHi < m_iChgLo) m_iChgHi = m_iChgLo;
    m_iChgDelta += d;
}

void Editor::InsertText(const char *text, int rewrap) {
    Hold hold;
    bool deleted = false;
    if (m_iAnchor >= 0) {
        // DeleteSel does nothing when anchor and caret coincide, so the length shows whether text
        // really went.
        int before = m_iTextLen;
        DeleteSel();
        deleted = m_iTextLen != before;
    }
    int from = m_iCaretLoc;
    int n = text ? int(strlen(text)) : 0;
    if (n >= 1) {
        if (this != workspace) {
            if (m_iTextLen + n > m_iMaxLen) {
                int iLen = m_iMaxLen - m_iTextLen;
                ASSERT(iLen >= 0);
                n = iLen < 0 ? 0 : iLen;
            }
        } else if (m_iTextLen + n >= WORKSPACE_TRIM_AT) {
            // The line table must describe the text being cut.
            if (deleted) Rewrap(from);
            // The workspace drops leading lines up to the first line start beyond limit. With 1990
            // characters and 20 new ones limit is 210; a line starting at 240 makes the cut 240
            // and leaves 1770 in all. If no line starts beyond limit, the whole old text goes.
            int limit = m_iTextLen + n - WORKSPACE_KEEP;
            int cut = -1;
            for (int i = 1; i < m_iLineCount; i++) {
                if (m_piLineStart[i] > limit) {
                    cut = m_piLineStart[i];
                    break;
                }
            }
            if (cut < 0 || cut > m_iTextLen) cut = m_iTextLen;
            memmove(m_pText, m_pText + cut, size_t(m_iTextLen - cut) + 1);
            m_iTextLen -= cut;
            m_iCaretLoc = m_iCaretLoc < cut ? 0 : m_iCaretLoc - cut;
            for (int i = 1; i < m_iLineCap && m_piLineStart[i] != -1; i++) m_piLineStart[i] = -1;
            m_iLineCount = 1;
            m_iFirstLine = 0;
            // All positions have shifted, so the table is rebuilt from the start and the
            // NoteChange below has no effect.
            m_iChgLo = -2;
            from = 0;
            // An insertion this long has already pushed out all old text; only its first 1800
            // characters are kept.
            if (n >= WORKSPACE_TRIM_AT) n = WORKSPACE_KEEP;
        }
        // Never beyond the buffer, whatever the kind.
        if (m_iTextLen + n > m_iMaxLen) n = m_iMaxLen - m_iTextLen;
        if (n > 0) {
            // The extra byte moves the terminating NUL along with the tail.
            memmove(m_pText + m_iCaretLoc + n, m_pText + m_iCaretLoc,
                    size_t(m_iTextLen - m_iCaretLoc) + 1);
            memcpy(m_pText + m_iCaretLoc, text, size_t(n));
            m_iTextLen += n;
            NoteChange(m_iCaretLoc, 0, n);
            m_iCaretLoc += n;
        }
        m_iAnchor = -1;
        m_bCaretPlaced = 0;
    }
    if (rewrap) Rewrap(from);
}

void Editor::TypeText(const char *text) {
    Hold hold;
    if (crntedit == notebook && nb_locked) return;
    char *copy = nullptr;
    if (text && status.language() == 2 && input_method == 4 && strchr(text, '_')) {
        // A French word chosen from the prediction window writes its blanks as '_'.
        copy = new (std::nothrow) char[strlen(text) + 1];
        // If the copy cannot be allocated, the word is typed with its underscores.
        if (copy) {
            strcpy(copy, text);
            underscore_to_hard_space(copy);
            text = copy;
        }
    }
    int n = expand_message_text(text, edit_work_buf, EDIT_WORK_BUF_SIZE - 1);
    delete[] copy;
    // Only a notice: InsertText still puts in as much as fits. The workspace is exempt because it
    // trims itself.
    if (this != workspace && m_iTextLen + n > m_iMaxLen) edit_max_length_notice(m_iMaxLen);
    // Typing makes the word window active and marks the turn for word prediction; the first
    // typing of a turn ends a page of word forms (choosing a word clears the new-turn flag,
    // so its own forms stay).
    wp_active = 1;
    wp_typed = 1;
    uint8_t last = n > 0 ? uint8_t(edit_work_buf[n - 1]) : 0;
    // Apostrophe and hyphen do not end a word, so "don't" stays one word while it is typed.
    wp_word_ended =
        n > 0 && (edit_chars::is_sep(last) || (is_punct(last) && last != '\'' && last != '-'));
    if (wp_new_turn) {
        wp_forms_page = -1;
        wp_forms_word = 0;
    }
    // Read before InsertText, since deleting the selection clears the flag.
    int block = m_bBlockMark;
    InsertText(edit_work_buf, 1);
    if (block) EndBlockMark();
}

void Editor::EndBlockMark() {
    Hold hold;
    m_bBlockMark = 0;
    m_iAnchor = -1;
    m_iMark = m_iCaretLoc;
    m_bCaretPlaced = 0;
}

// Centres a window on the caret. With size 101 and 500 characters, caret 300 gives 250 to 350 and
// caretInBuf 50; caret 490 gives 400 to 500 and caretInBuf 90. Near the start the window is
// shorter: caret 10 gives 0 to 60.
int Editor::GetTextAround(char *buf, int size, int &caretInBuf) const {
    if (!buf || size < 1) {
        caretInBuf = 0;
        return 0;
    }
    int end = m_iCaretLoc + (size - 1) / 2;
    if (end > m_iTextLen) end = m_iTextLen;
    int start = end - (size - 1);
    if (start < 0) start = 0;
    int len = end - start;
    memcpy(buf, m_pText + start, size_t(len));
    buf[len] = 0;
    caretInBuf = m_iCaretLoc - start;
    return len;
}

int Editor::CharBeforeCaret() const {
    if (m_iCaretLoc <= 0 || m_iTextLen <= 0) return 0;
    return uint8_t(m_pText[m_iCaretLoc - 1]);
}

// The mark takes precedence over the block anchor. ptr points into the live buffer without a NUL
// at len, so it must be used before the text changes; on 0 neither output is set.
int Editor::GetMarkedSpan(const char *&ptr, int &len) const {
    if (m_iMark < 0 && !m_bBlockMark) return 0;
    int from = m_iMark >= 0 ? m_iMark : m_iAnchor;
    if (from < 0) from = m_iCaretLoc;
    // Deleting or trimming text does not move the mark, so it may lie beyond the present end.
    if (from > m_iTextLen) from = m_iTextLen;
    int lo = from < m_iCaretLoc ? from : m_iCaretLoc;
    int hi = from < m_iCaretLoc ? m_iCaretLoc : from;
    ptr = m_pText + lo;
    len = hi - lo;
    return 1;
}

void Editor::SetMark() {
    int a, b;
    GetSel(a, b, 1);
    m_iMark = a;
}

int TextBuf::LastWordStart(char *out, int max) {
    if (!out || max < 1) return 0;
    out[0] = 0;
    Editor *e = crntedit;
    if (!e) return 0;
    int us, ue;
    if (e->UnitAt(e->m_iCaretLoc, us, ue)) return 0;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(e->m_pText);
    int end = e->m_iCaretLoc, i = end;
    // Walks back from the caret; a word longer than max keeps only its last max bytes.
    while (i > 0 && end - i < max) {
        uint8_t ch = t[i - 1];
        if (is_punct(ch) && ch != '~') {
            // Punctuation stops the walk only at the start of the text or after a separator or
            // other punctuation. So "say (hello" gives "hello", while "don't" and "word." stay
            // whole.
            if (i < 2 || edit_chars::is_sep(t[i - 2]) || is_punct(t[i - 2])) break;
        } else if (edit_chars::is_sep(ch)) {
            // A separator value in the third byte from 0xA5 or the fourth from 0xA6 belongs to
            // that group and does not end the word.
            bool param = (i >= 3 && t[i - 3] == 0xA5) || (i >= 4 && t[i - 4] == 0xA6);
            if (!param) break;
        }
        i--;
    }
    int len = end - i;
    if (len <= 0) return 0;
    // A hard space that ended the walk is taken along when there is room for it.
    if (i > 0 && t[i - 1] == HARD_SPACE && len < max) {
        i--;
        len++;
    }
    memcpy(out, t + i, size_t(len));
    out[len] = 0;
    return len;
}

void editor_clear_mark() {
    if (crntedit) crntedit->m_iMark = -1;
}

void create_workspace_editor() {
    workspace = new (std::nothrow) Editor(EDIT_WORKSPACE, WORKSPACE_MAX_LEN, nullptr);
}
