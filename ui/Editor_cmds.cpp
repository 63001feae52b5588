// Editor cursor moves (by character, line, word and sentence), block marking, the deletion
// commands, the clipboard, the edit and find-and-replace menus and date and time insertion
// that the function codes run on the current text window.

#include "ui/Editor_cmds.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "access/serial.h"
#include "access/serial_text.h"
#include "platform/clipboard.h"
#include "platform/msgbox.h"
#include "runtime/assert.h"
#include "runtime/function.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "speech/audp.h"
#include "ui/Editor.h"
#include "ui/Editor_chars.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "ui/setup_cancel.h"
#include "vocabulary/store.h"

namespace {

using namespace edit_chars;

bool is_guillemet(uint8_t c) {
    return c == TOKEN_OPEN || c == TOKEN_CLOSE;
}

// Only the notebook can be locked, so for the workspace and the entry fields this is false
// whatever nb_locked holds.
bool locked(const Editor *e) {
    return e == notebook && nb_locked;
}

// The lead bytes of function items in stored messages.
bool is_item_lead(uint8_t c) {
    return c >= 0xA4 && c <= 0xA6;
}

}  // namespace

// Tells whether a caret at pos would stand inside something that must stay whole, and gives its
// half-open range. In entry fields that is a «...» token, found by looking right for the nearest
// guillemet and then left. In "a«bc»d", pos 3 gives 1 to 5, while pos 1 and pos 5, just outside
// the token, give 0. On 0, start and end both equal pos.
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

// Clamps p to the text. While a block is being marked, the anchor stays and only the caret end
// moves, so the selection grows or shrinks; otherwise the selection collapses to p.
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
    // A token is crossed in one step: in "a«bc»d" the caret goes from 5 to 1. In the workspace and
    // the notebook UnitAt finds no tokens, so there a closing guillemet is passed like any other
    // character.
    if (t[p] == TOKEN_CLOSE && UnitAt(p, s, e) && t[s] == TOKEN_OPEN)
        p = s;
    else if (t[p] == LF && p > 0 && t[p - 1] == CR)
        p = c - 2;
    // A sideways move forgets the column kept for vertical moves, so the next VerticalMove
    // measures it afresh from the new place.
    m_iGoalX = -1;
    MoveTo(p);
}

void Editor::SelectRight() {
    Hold hold;
    int c = m_iCaretLoc;
    if (c >= m_iTextLen) return;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(m_pText);
    int p = c + 1, s, e;
    // The test s == c makes sure that the token found starts at the caret and not before it. An
    // opening guillemet without its closing one is stepped over alone.
    if (t[c] == TOKEN_OPEN && UnitAt(c + 1, s, e) && s == c)
        p = e;
    else if (t[c] == CR && c + 1 < m_iTextLen && t[c + 1] == LF)
        p = c + 2;
    m_iGoalX = -1;
    MoveTo(p);
}

void Editor::TextStart() {
    Hold hold;
    // When the caret is already there MoveTo is not called, so a standing selection is not
    // collapsed.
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
    // Line breaking may split a token, so a line can start inside one. The caret may not rest
    // there and goes to the end of the token instead.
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
    // The start of the next line already counts as that line, so the caret goes there and takes
    // one step back. That step crosses a CR LF as one, or the last character of a line that was
    // only wrapped. In "ab\r\ncd" it goes to 4 and back to 2.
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
    // Measured only when no goal is held, so that passing through a short line does not lose the
    // original column on the next move.
    if (m_iGoalX < 0) m_iGoalX = TextWidth(m_pText + m_piLineStart[L], c - m_piLineStart[L], 0);
    int T = down ? L + n : (L - n < 0 ? 0 : L - n);
    int from = m_piLineStart[T];
    // On all but the last line the caret must stop before the start of the next line, since LineOf
    // would place it on that next line.
    int limit = T + 1 < m_iLineCount ? m_piLineStart[T + 1] - 1 : m_iTextLen;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(m_pText);
    int p = from, x = 0;
    while (p < limit && t[p] != CR) {
        int w =
            t[p] == '\t' ? EDIT_TAB_W - x % EDIT_TAB_W : (m_piCharWidth ? m_piCharWidth[t[p]] : 1);
        // Stops at the character whose middle reaches the goal, which picks the nearer edge. With
        // characters 8 wide, goal 20 stops before the third one (16 + 4 >= 20), and goal 21 stops
        // after it.
        if (x + w / 2 >= m_iGoalX) break;
        x += w;
        p++;
    }
    int s, e;
    // A place inside a token or between CR and LF is moved to the start of the unit, or to its end
    // if the start lies on an earlier line.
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
    // Finds the start of the word before the caret: first back over gaps, marks and guillemets,
    // then back to the gap in front of the word. In "one two" the caret goes from 7 to 4 and then
    // to 0. If the gap is a hard space the caret lands before it, so that space counts as part of
    // the word.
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

// Passes any gap at the caret, then a word, then the gaps and marks behind it: in "one, two" the
// caret goes from 0 to 5. Started inside a gap, it therefore passes the whole next word as well.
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
    // A hard space belongs to the word after it, so the caret stops before it, as in WordLeft. The
    // test p > c + 1 keeps the caret from ending where it began.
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
        // A mark alone does not end the search: EndsSentence must accept it. If none is accepted,
        // p runs to the end of the text.
        if (is_end(ch) && EndsSentence(p)) break;
        p++;
    }
    while (p < len && (is_gap(t[p]) || is_end(t[p]))) p++;
    if (p < len && p > c + 1 && t[p - 1] == HARD_SPACE) p--;
    MoveTo(p);
}

// Leaves the gaps and end marks just before the caret, goes back to the previous sentence end,
// then forward to the first character after it. In "One. Two.", if EndsSentence accepts both
// points, the caret goes from 9 to 5 and then to 0.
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
        // Steps over the end mark of an empty sentence, so that the second pass can look for the
        // one before it.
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

// Deletes the selection if there is one, otherwise the character or unit before the caret. The
// result is 0 only for a locked notebook; having nothing to delete still gives 1.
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
    // With the caret just behind a unit, c - 1 lies inside it. After "ab\r\n", with c = 4,
    // UnitAt(3) gives 2 to 4, so CR and LF go together.
    if (UnitAt(c - 1, s, e))
        DeleteRange(s, e > c ? e : c, -1);
    else
        DeleteRange(c - 1, c, -1);
    return 1;
}

// Deletes the word that the caret is in or behind, on both sides of the caret, with the separators
// after it. With spaces classed as separators, caret 7 in "one two three" deletes 4 to 8 and
// leaves "one three". If only separators precede the caret, just those go.
int Editor::DeleteWord() {
    Hold hold;
    if (locked(this)) return 0;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(m_pText);
    int c = m_iCaretLoc, len = m_iTextLen;
    int p = c;
    while (p > 0 && is_sep(t[p - 1])) p--;
    int from = p, to = c, s, e;
    bool word = false;
    // A token or a CR LF pair at this place is taken whole instead of being searched for
    // separators.
    if (UnitAt(p - 1, s, e)) {
        from = s;
        to = e;
        word = true;
    } else if (p > 0 && !is_sep(t[p - 1])) {
        from = p - 1;
        while (from > 0 && !is_sep(t[from - 1])) from--;
        to = p;
        // In an entry field the word ends where a token opens, so deleting a word does not cut
        // into the token next to it.
        bool entry = m_iKind == EDIT_ENTRY_LINE || m_iKind == EDIT_ENTRY_BOX;
        while (to < len && !is_sep(t[to]) && !(entry && t[to] == TOKEN_OPEN)) to++;
        word = true;
    }
    if (word) {
        // If the caret stood behind separators, the range is stretched to it, so the gap between
        // word and caret goes too.
        if (to < c) to = c;
        // One LF directly after the word goes with it. Otherwise the separators up to the end of
        // the line go, and a CR stops them so that the line break stays.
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
    // The text may have become shorter since the mark was set, so the mark is brought back inside
    // it. It may lie on either side of the caret, and it is used up by the deletion.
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

// Starts marking at the caret, or ends it if it is already on. A pending menu_alt_once is consumed
// and ends the marking in either state. Empty text has nothing to mark.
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
    // MoveTo extends the selection from m_iAnchor, while DeleteFromMark works from m_iMark, so
    // both are set here.
    m_iAnchor = m_iCaretLoc;
    m_iMark = m_iCaretLoc;
    m_bCaretPlaced = 0;
}

void edit_mode_cycle() {
    // Goes 0, 1, 2 and back to 0, announced by messages 874, 875 and 876 in that order, so those
    // three ids must stay consecutive.
    edit_mode = (edit_mode + 1) % 3;
    show_status_msg_id(874 + edit_mode);
}

// ---- the clipboard

namespace {

constexpr int P_NO_ROOM = 941;
// Text goes in through edit_work_buf, one piece at a time.
constexpr int PASTE_PIECE = EDIT_WORK_BUF_SIZE - 1;

// Text put into the workspace or the notebook is also typed on the host while Output is on
// (with its mirror) in IMMEDIATE mode.
bool sends_output(const Editor *e) {
    return (e == workspace || e == notebook) && status.bit(133, 4) && serial_output_mirror &&
           !status.bit(133, 5);
}

void clipboard_failed(const std::string &error) {
    char text[MAX_MSGBOX_LEN + 1];
    // The error goes in as an argument and not as the format, so a percent sign in it does no
    // harm, and a long text is cut to what the box holds.
    snprintf(text, sizeof text, "%s", error.c_str());
    msgbox(MSGBOX_OK, text);
}

}  // namespace

// An empty selection counts as success and leaves the clipboard as it was. Only a failed clipboard
// gives 0, after a message.
int Editor::Copy() {
    int lo, hi;
    GetSel(lo, hi, 1);
    if (lo == hi) return 1;
    std::string error;
    if (!plat_clipboard_set(m_pText + lo, size_t(hi - lo), &error)) {
        clipboard_failed(error);
        return 0;
    }
    return 1;
}

void Editor::Cut() {
    if (locked(this)) return;
    Hold hold;
    // The text is deleted only once the copy has succeeded, so a clipboard failure loses nothing.
    // Marking ends either way.
    if (Copy() == 1) {
        DeleteSel();
        Rewrap(m_iCaretLoc);
    }
    EndBlockMark();
}

void Editor::Paste() {
    if (locked(this)) return;
    std::string text, error;
    if (!plat_clipboard_get(&text, &error)) {
        clipboard_failed(error);
        return;
    }
    // Function items never stand in editor text: their lead bytes from another program
    // would turn the text into items once it is stored.
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (!is_item_lead(uint8_t(c))) clean += c;
    if (clean.empty()) return;
    Hold hold;
    int sel = SelLength();
    if (sel < 0) sel = 0;
    // The selection is taken off the sum because the inserted text replaces it. The workspace is
    // never asked; elsewhere anything but Yes leaves the text untouched.
    if (this != workspace && m_iTextLen - sel + int(clean.size()) > m_iMaxLen &&
        msgbox_id(MSGBOX_YESNO, P_NO_ROOM) != IDYES)
        return;
    bool send = sends_output(this);
    // Each piece leaves one byte of the buffer for the closing zero. If a piece were 100 bytes,
    // 250 bytes would go in as 100, 100 and 50.
    for (size_t at = 0; at < clean.size(); at += PASTE_PIECE) {
        size_t n = clean.size() - at < size_t(PASTE_PIECE) ? clean.size() - at : PASTE_PIECE;
        memcpy(edit_work_buf, clean.data() + at, n);
        edit_work_buf[n] = 0;
        InsertText(edit_work_buf, 0);
        if (send) serial_send_buffer(reinterpret_cast<uint8_t *>(edit_work_buf), int(n), 0);
    }
    Rewrap(0);
    ScrollToCaret(-1);
    EndBlockMark();
}

void Editor_Cut(Editor *e) {
    if (e) e->Cut();
}

void Editor_Copy(Editor *e) {
    if (e) e->Copy();
}

void Editor_Paste(Editor *e) {
    if (e) e->Paste();
}

// Text reaches the editor at the caret at once, so no insertion is ever left pending.
void Editor_ClearPendingInsert(Editor *) {}

// ---- date and time

void edit_datetime_insert(int which) {
    char text[128] = {0};
    format_date_time(text, which);
    size_t n = strlen(text);
    // The space overwrites the closing zero, and the zero-filled buffer supplies the next one. The
    // size test keeps that last byte free.
    if (n > 0 && n + 1 < sizeof text) text[n++] = ' ';
    Editor *e = crntedit;
    if (!e || locked(e)) return;
    e->TypeText(text);
    if (n > 0 && sends_output(e)) serial_send_buffer(reinterpret_cast<uint8_t *>(text), int(n), 0);
}

// ---- the find and replace menu

namespace {

enum { FR_NONE, FR_FIND, FR_REPLACE, FR_REPLACE_ALL };
// Set by the action rows and read by find_replace_menu once menu_run has returned, so the search
// starts after the menu and not inside it.
int g_find_action = FR_NONE;

// A value row: one option bit, shown as one of two texts.
void option_row(int event, int position, int bit, int off_text, int on_text) {
    if (event == ME_ACTIVATE) {
        search.options ^= bit;
        event = ME_DRAW;
    } else if (event == ME_DEFAULT) {
        search.options &= ~bit;
        event = ME_DRAW;
    } else if (event == ME_BACK) {
        event = ME_DRAW;
    }
    const char *text = prompt_text(search.options & bit ? on_text : off_text);
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else if (event == ME_DRAW)
        menu_draw_value(position, text);
}

void row_direction(int event, int position) {
    option_row(event, position, SRCH_BACKWARD, 933, 934);
}
void row_match_case(int event, int position) {
    option_row(event, position, SRCH_MATCH_CASE, 496, 606);
}
void row_confirm(int event, int position) {
    option_row(event, position, SRCH_CONFIRM, 496, 606);
}

void action_row(int event, int action) {
    if (event != ME_ACTIVATE) return;
    g_find_action = action;
    in_menu = 0;
}
void row_find(int event, int) {
    action_row(event, FR_FIND);
}
void row_replace(int event, int) {
    action_row(event, FR_REPLACE);
}
void row_replace_all(int event, int) {
    action_row(event, FR_REPLACE_ALL);
}

const DevMenuRow kFindReplaceRows[] = {
    {row_direction, 930, 0, 1, 0x17},    {row_match_case, 931, 16, 2, 0x17},
    {row_confirm, 932, 32, 3, 0x17},     {row_find, 935, 3, 4, 0x07},
    {row_replace, 936, 19, 5, 0x07},     {row_replace_all, 937, 35, 6, 0x07},
    {menu_item_close, 559, 22, 8, 0x00}, {menu_item_close, 560, 38, 9, 0x00},
};

constexpr int MAX_STAT_MSG = 256;

}  // namespace

void find_replace_menu() {
    g_find_action = FR_NONE;
    menu_run(kFindReplaceRows, int(sizeof kFindReplaceRows / sizeof kFindReplaceRows[0]),
             prompt_text(939), 1, 1, 0);
    Editor *e = edit_target;
    // Finding does not alter the text and is allowed in a locked notebook; both ways of replacing
    // are refused there.
    if (e && g_find_action == FR_FIND) {
        if (e->EnterSearchTexts(256, 1)) e->Find(0);
    } else if (e && (g_find_action == FR_REPLACE || g_find_action == FR_REPLACE_ALL) &&
               !locked(e)) {
        bool all = g_find_action == FR_REPLACE_ALL;
        if (all)
            search.options |= SRCH_REPLACE_ALL;
        else
            search.options &= ~SRCH_REPLACE_ALL;
        if (e->EnterSearchTexts(255, 0)) {
            int n = e->Replace();
            if (!all && n > 0) {
                show_status_msg_id(944);
            } else if (all && n > 0) {
                // The buffer is larger than the limit so that the assertion can see a message that
                // is too long before it is cut to MAX_STAT_MSG.
                char msg[MAX_STAT_MSG + 64];
                snprintf(msg, sizeof msg, prompt_text(877), n);
                ASSERT_TEXT(strlen(msg) <= MAX_STAT_MSG, "strlen(msg_txt) <= MAX_STAT_MSG");
                msg[MAX_STAT_MSG] = 0;
                show_status_msg(msg);
            }
        }
    }
    g_find_action = FR_NONE;
    findrepl_busy = 0;
}

// ---- the edit menu

namespace {

// Only notes the function code and leaves the menu. edit_menu runs the function after menu_run
// returns.
void queue_row(int event, int code) {
    if (event != ME_ACTIVATE) return;
    queued_fn = code;
    in_menu = 0;
}
void row_cut(int event, int) {
    queue_row(event, 124);
}
void row_copy(int event, int) {
    queue_row(event, 125);
}
void row_paste(int event, int) {
    queue_row(event, 126);
}
void row_find_replace(int event, int) {
    // The find and replace menu is running already under this one.
    if (event != ME_ACTIVATE || findrepl_busy) return;
    queue_row(event, 121);
    // Stays set until find_replace_menu ends, so that menu cannot be queued again from an edit
    // menu opened above it.
    findrepl_busy = 1;
}

const DevMenuRow kEditRows[] = {
    {row_cut, 869, 0, 1, 0x07},          {row_copy, 870, 16, 2, 0x07},
    {row_paste, 871, 32, 3, 0x07},       {row_find_replace, 872, 3, 4, 0x07},
    {menu_item_close, 559, 22, 8, 0x00}, {menu_cancel_a, 560, 38, 9, 0x00},
};

}  // namespace

void edit_menu() {
    MenuCtx outer;
    menu_ctx_save(&outer, 1);
    Editor *saved_target = edit_target;
    int saved_entry = in_get_entry;
    in_get_entry = 0;
    // The queued command runs before the old target is put back, so it works on the current window
    // even if the menu was opened over a text entry.
    edit_target = crntedit;
    queued_fn = 0;
    menu_run(kEditRows, int(sizeof kEditRows / sizeof kEditRows[0]), prompt_text(873), 1, 1, 1);
    if (queued_fn) menu_run_function();
    // The command may have left no notebook open, in which case the workspace becomes current.
    if (crntedit == notebook && !nb_open_id()) crntedit = workspace;
    // Restored before Show(), which applies the text size only while in_get_entry is 0.
    in_get_entry = saved_entry;
    // The outer menu (a text entry's, say) is drawn again before its editor shows over it.
    menu_ctx_restore(&outer);
    if (crntedit) crntedit->Show();
    edit_target = saved_target;
}
