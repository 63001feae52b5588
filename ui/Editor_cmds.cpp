// Editor cursor moves (by character, line, word and sentence), block marking and the
// deletion commands the function codes run on the current text window.

#include "ui/Editor_cmds.h"

#include <cstring>

#include "runtime/function.h"
#include "runtime/status.h"
#include "ui/Editor.h"
#include "ui/Editor_chars.h"
#include "ui/menu.h"
#include "ui/notebook.h"

namespace {

using namespace edit_chars;

bool is_guillemet(uint8_t c) {
    return c == TOKEN_OPEN || c == TOKEN_CLOSE;
}

bool locked(const Editor *e) {
    return e == notebook && nb_locked;
}

}  // namespace

int Editor::UnitAt(int pos, int &start, int &end) const {
    start = end = pos;
    if (pos < 1 || pos > m_iTextLen || m_iTextLen == 0) return 0;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(m_pText);
    if (m_iKind == EDIT_ENTRY_LINE || m_iKind == EDIT_ENTRY_BOX) {
        int q = pos;
        while (q < m_iTextLen && t[q] != TOKEN_CLOSE && t[q] != TOKEN_OPEN) q++;
        if (q < m_iTextLen && t[q] == TOKEN_CLOSE) {
            int b = pos - 1;
            while (b >= 0 && t[b] != TOKEN_OPEN && t[b] != TOKEN_CLOSE) b--;
            // A stray closing guillemet opens no token: without its opening the text
            // up to it is ordinary text.
            if (b >= 0 && t[b] == TOKEN_OPEN) {
                start = b;
                end = q + 1;
                return 1;
            }
        }
    }
    // Only a real CR LF pair is one unit; a lone LF is a character of its own.
    if (pos < m_iTextLen && t[pos] == LF && t[pos - 1] == CR) {
        start = pos - 1;
        end = pos + 1;
        return 1;
    }
    return 0;
}

void Editor::MoveTo(int p) {
    if (p < 0) p = 0;
    if (p > m_iTextLen) p = m_iTextLen;
    if (m_bBlockMark)
        SetSel(m_iAnchor >= 0 ? m_iAnchor : m_iCaretLoc, p);
    else
        SetSel(p, p);
}

// ---- characters and lines

void Editor::SelectLeft() {
    Hold hold;
    int c = m_iCaretLoc;
    if (c <= 0) return;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(m_pText);
    int p = c - 1, s, e;
    if (t[p] == TOKEN_CLOSE && UnitAt(p, s, e) && t[s] == TOKEN_OPEN)
        p = s;
    else if (t[p] == LF && p > 0 && t[p - 1] == CR)
        p = c - 2;
    m_iGoalX = -1;
    MoveTo(p);
}

void Editor::SelectRight() {
    Hold hold;
    int c = m_iCaretLoc;
    if (c >= m_iTextLen) return;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(m_pText);
    int p = c + 1, s, e;
    if (t[c] == TOKEN_OPEN && UnitAt(c + 1, s, e) && s == c)
        p = e;
    else if (t[c] == CR && c + 1 < m_iTextLen && t[c + 1] == LF)
        p = c + 2;
    m_iGoalX = -1;
    MoveTo(p);
}

void Editor::TextStart() {
    Hold hold;
    if (m_iCaretLoc != 0) MoveTo(0);
}

void Editor::TextEnd() {
    Hold hold;
    if (m_iCaretLoc != m_iTextLen) MoveTo(m_iTextLen);
}

void Editor::Home() {
    Hold hold;
    m_iGoalX = -1;
    int p = m_piLineStart[LineOf(m_iCaretLoc)];
    if (p == m_iCaretLoc) return;
    int s, e;
    if (UnitAt(p, s, e)) p = e;
    MoveTo(p);
}

void Editor::End() {
    Hold hold;
    m_iGoalX = -1;
    int L = LineOf(m_iCaretLoc);
    if (L + 1 >= m_iLineCount) {
        if (m_iCaretLoc != m_iTextLen) MoveTo(m_iTextLen);
        return;
    }
    MoveTo(m_piLineStart[L + 1]);
    SelectLeft();
}

void Editor::VerticalMove(int n, int down) {
    Hold hold;
    if (n < 1) n = 1;
    int c = m_iCaretLoc;
    int L = LineOf(c);
    if (!down && L == 0) {
        m_iGoalX = -1;
        if (c != 0) MoveTo(0);
        return;
    }
    if (down && L + n >= m_iLineCount) {
        m_iGoalX = -1;
        if (c != m_iTextLen) MoveTo(m_iTextLen);
        return;
    }
    if (m_iGoalX < 0) m_iGoalX = TextWidth(m_pText + m_piLineStart[L], c - m_piLineStart[L], 0);
    int T = down ? L + n : (L - n < 0 ? 0 : L - n);
    int from = m_piLineStart[T];
    int limit = T + 1 < m_iLineCount ? m_piLineStart[T + 1] - 1 : m_iTextLen;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(m_pText);
    int p = from, x = 0;
    while (p < limit && t[p] != CR) {
        int w =
            t[p] == '\t' ? EDIT_TAB_W - x % EDIT_TAB_W : (m_piCharWidth ? m_piCharWidth[t[p]] : 1);
        if (x + w / 2 >= m_iGoalX) break;
        x += w;
        p++;
    }
    int s, e;
    if (UnitAt(p, s, e)) p = s < from ? e : s;
    MoveTo(p);
}

void Editor::LineUp() {
    VerticalMove(1, 0);
}

void Editor::LineDown() {
    VerticalMove(1, 1);
}

void Editor::PageUp() {
    VerticalMove(VisibleLines(), 0);
}

void Editor::PageDown() {
    VerticalMove(VisibleLines(), 1);
}

// ---- words and sentences

void Editor::WordLeft() {
    Hold hold;
    int c = m_iCaretLoc;
    if (c <= 0) return;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(m_pText);
    int p = c;
    if (is_gap(t[p - 1]) || t[p - 1] == TOKEN_CLOSE) p--;
    if ((is_gap(t[p]) || t[p] == TOKEN_OPEN) && p > 0)
        while (p > 0 && (is_gap(t[p]) || is_mark(t[p]) || is_guillemet(t[p]))) p--;
    while (p > 0 && !is_gap(t[p]) && t[p] != TOKEN_CLOSE) p--;
    if (p == 0)
        MoveTo(0);
    else if (t[p] == HARD_SPACE)
        MoveTo(p);
    else
        MoveTo(p + 1);
}

void Editor::WordRight() {
    Hold hold;
    int c = m_iCaretLoc, len = m_iTextLen;
    if (c >= len) return;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(m_pText);
    int p = c;
    while (p < len && (is_gap(t[p]) || is_mark(t[p]))) p++;
    if (p < len && t[p] == TOKEN_OPEN) p++;
    while (p < len && !is_gap(t[p]) && t[p] != TOKEN_OPEN) p++;
    while (p < len && (is_gap(t[p]) || is_mark(t[p]))) p++;
    if (p < len && p > c + 1 && t[p - 1] == HARD_SPACE) p--;
    MoveTo(p);
}

void Editor::SentenceRight() {
    Hold hold;
    int c = m_iCaretLoc, len = m_iTextLen;
    if (c >= len) return;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(m_pText);
    int p = c;
    while (p < len) {
        uint8_t ch = t[p];
        if (is_end(ch) && EndsSentence(p)) break;
        p++;
    }
    while (p < len && (is_gap(t[p]) || is_end(t[p]))) p++;
    if (p < len && p > c + 1 && t[p - 1] == HARD_SPACE) p--;
    MoveTo(p);
}

void Editor::SentenceLeft() {
    Hold hold;
    int c = m_iCaretLoc;
    if (c <= 0) return;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(m_pText);
    int q = c;
    while (q > 0 && is_gap(t[q - 1])) q--;
    while (q > 0 && is_end(t[q - 1])) q--;
    // q - 1 is the sentence end found; only gaps on the way mean an empty sentence.
    for (int pass = 0; pass < 2 && q > 0; pass++) {
        bool words = false;
        while (q > 0) {
            uint8_t ch = t[q - 1];
            if (is_end(ch) && EndsSentence(q - 1)) break;
            if (!is_gap(ch)) words = true;
            q--;
        }
        if (words || q == 0) break;
        q--;
    }
    if (q <= 0) {
        MoveTo(0);
        return;
    }
    while (q < c && (is_gap(t[q]) || is_end(t[q]))) q++;
    if (q > 0 && t[q - 1] == HARD_SPACE) q--;
    MoveTo(q);
}

// ---- deletion and block marking

void Editor::DeleteRange(int from, int to, int rewrapFrom) {
    if (from < 0) from = 0;
    if (to > m_iTextLen) to = m_iTextLen;
    if (from >= to) return;
    m_iAnchor = from;
    m_iCaretLoc = to;
    DeleteSel();
    Rewrap(rewrapFrom < 0 ? from : rewrapFrom);
}

int Editor::DeleteChar() {
    Hold hold;
    if (locked(this)) return 0;
    int c = m_iCaretLoc;
    if (m_iAnchor >= 0 && m_iAnchor != c) {
        int lo = m_iAnchor < c ? m_iAnchor : c;
        DeleteSel();
        Rewrap(lo);
        return 1;
    }
    if (c < 1) return 1;
    int s, e;
    if (UnitAt(c - 1, s, e))
        DeleteRange(s, e > c ? e : c, -1);
    else
        DeleteRange(c - 1, c, -1);
    return 1;
}

int Editor::DeleteWord() {
    Hold hold;
    if (locked(this)) return 0;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(m_pText);
    int c = m_iCaretLoc, len = m_iTextLen;
    int p = c;
    while (p > 0 && is_sep(t[p - 1])) p--;
    int from = p, to = c, s, e;
    bool word = false;
    if (UnitAt(p - 1, s, e)) {
        from = s;
        to = e;
        word = true;
    } else if (p > 0 && !is_sep(t[p - 1])) {
        from = p - 1;
        while (from > 0 && !is_sep(t[from - 1])) from--;
        to = p;
        bool entry = m_iKind == EDIT_ENTRY_LINE || m_iKind == EDIT_ENTRY_BOX;
        while (to < len && !is_sep(t[to]) && !(entry && t[to] == TOKEN_OPEN)) to++;
        word = true;
    }
    if (word) {
        if (to < c) to = c;
        if (to < len && t[to] == LF)
            to++;
        else
            while (to < len && is_sep(t[to]) && t[to] != CR && t[to] != LF) to++;
    }
    if (from != to) DeleteRange(from, to, 0);
    return 1;
}

int Editor::DeleteFromMark() {
    Hold hold;
    if (locked(this) || m_iMark == -1) return 0;
    int mark = m_iMark > m_iTextLen ? m_iTextLen : m_iMark;
    int c = m_iCaretLoc;
    DeleteRange(mark < c ? mark : c, mark < c ? c : mark, 0);
    m_iMark = -1;
    return 1;
}

void Editor::ClearDisplay() {
    Hold hold;
    if (this == notebook) return;
    DeleteRange(0, m_iTextLen, 0);
}

void Editor::ClearAll() {
    Hold hold;
    if (crntedit == notebook && nb_locked) return;
    DeleteRange(0, m_iTextLen, 0);
}

void Editor::BlockMark() {
    Hold hold;
    if (m_iTextLen == 0) return;
    if (menu_alt_once) {
        menu_alt_once = 0;
        EndBlockMark();
        return;
    }
    if (m_bBlockMark) {
        EndBlockMark();
        return;
    }
    m_bBlockMark = 1;
    m_iAnchor = m_iCaretLoc;
    m_iMark = m_iCaretLoc;
    m_bCaretPlaced = 0;
}

void edit_mode_cycle() {
    edit_mode = (edit_mode + 1) % 3;
    show_status_msg_id(874 + edit_mode);
}
