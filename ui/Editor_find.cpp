// Find and replace in an editor: the find and replacement texts, the search in both
// directions and the replacements, one or all.

#include <cstring>

#include "platform/msgbox.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/exec.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/status.h"
#include "ui/Editor.h"
#include "ui/Editor_chars.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/store_text.h"

SearchRec search;
int findrepl_busy = 0;

namespace {

using edit_chars::Hold;

constexpr int P_FIND_PROMPT = 940;
constexpr int P_REPLACE_PROMPT = 942;
constexpr int P_NOT_FOUND = 943;
constexpr int P_CONFIRM = 938;
constexpr unsigned FIND_CALLER = 119;
constexpr unsigned REPLACE_CALLER = 118;

bool matches_at(const char *text, int p, const char *find, int n) {
    if (search.options & SRCH_MATCH_CASE) return memcmp(text + p, find, size_t(n)) == 0;
    return crt_strnicmp(text + p, find, size_t(n)) == 0;
}

// Makes sure *buf holds at least size - 1 bytes: a larger buffer is taken when asked for
// (filled with fill, cut to its capacity) and the old one given back; else the present text
// is cut to size - 1. 0 when no buffer could be had.
int take_text_buffer(char **buf, int *cap, int size, unsigned caller, const char *fill,
                     int fill_len) {
    if (*buf && *cap >= size - 1) {
        (*buf)[size - 1] = 0;
        return 1;
    }
    char *nb = static_cast<char *>(buf_get(caller, size_t(size)));
    if (!nb) return 0;
    int ncap = size - 1;
    if (!fill && *buf) {
        fill = *buf;
        fill_len = int(strlen(*buf));
    }
    if (fill) {
        int n = fill_len < ncap ? fill_len : ncap;
        memcpy(nb, fill, size_t(n));
        nb[n] = 0;
    }
    if (*buf) buf_free(buf);
    *buf = nb;
    *cap = ncap;
    return 1;
}

// The text entry of one of the two texts; 0 on Cancel or an empty text.
int enter_text(char *buf, int cap, int prompt) {
    int len = 0;
    if (!store_enter_text(cap, buf, &len, FN_OK, prompt_text(prompt), 0, 0, 1, 1) || len == 0) {
        menu_refresh_screen();
        return 0;
    }
    return 1;
}

}  // namespace

int Editor::Find(int quiet) {
    ASSERT_TEXT(search.search_txt, "search.search_txt");
    if (!search.search_txt) return 0;
    int n = int(strlen(search.search_txt));
    if (n == 0) return 0;
    // A find goes on from the end of the selection in its own direction, so it never
    // meets the occurrence just found again, whichever way that was found.
    int lo, hi;
    GetSel(lo, hi, 1);
    if (!(search.options & SRCH_BACKWARD)) {
        for (int p = hi; p <= m_iTextLen - n; p++)
            if (matches_at(m_pText, p, search.search_txt, n)) {
                SetSel(p, p + n);
                return 1;
            }
    } else {
        for (int p = lo - 1; p >= 0; p--)
            if (p + n <= m_iTextLen && matches_at(m_pText, p, search.search_txt, n)) {
                SetSel(p + n, p);
                return 1;
            }
    }
    if (!quiet) {
        io_beep();
        show_status_msg_id(P_NOT_FOUND);
    }
    return 0;
}

int Editor::Replace() {
    ASSERT_TEXT(search.search_txt, "search.search_txt");
    if (!search.search_txt || !search.replace_txt) return 0;
    bool confirm = search.options & SRCH_CONFIRM;
    if (!(search.options & SRCH_REPLACE_ALL)) {
        if (!Find(0)) return 0;
        if (confirm && msgbox_id(MSGBOX_YESNO, P_CONFIRM) != IDYES) return 0;
        InsertText(search.replace_txt, 1);
        return 1;
    }
    Hold hold;
    int d = int(strlen(search.replace_txt)) - int(strlen(search.search_txt));
    int first_line = m_iFirstLine, caret = m_iCaretLoc;
    int backward = search.options & SRCH_BACKWARD;
    search.options &= ~SRCH_BACKWARD;
    SetSel(0, 0);
    int count = 0;
    int found = Find(0);
    bool any = found;
    while (found) {
        int s, e;
        GetSel(s, e, 1);
        // A full editor ends the run before this match, which stays as it is.
        if (m_iTextLen + d > m_iMaxLen) break;
        if (confirm) {
            int line = LineOf(s);
            if (line != m_iFirstLine) {
                m_iFirstLine = line;
                Draw();
            }
            if (msgbox_id(MSGBOX_YESNO, P_CONFIRM) != IDYES) {
                SetSel(e, e);
                found = Find(1);
                continue;
            }
        }
        InsertText(search.replace_txt, 1);
        count++;
        // Just after the inserted text (where the insertion left the caret).
        int after = m_iCaretLoc <= m_iTextLen ? m_iCaretLoc : m_iTextLen;
        SetSel(after, after);
        found = Find(1);
    }
    search.options |= backward;
    if (!any) {
        m_iFirstLine = first_line;
        SetSel(caret, caret);
    }
    return count;
}

int Editor::EnterSearchTexts(int size, int findOnly) {
    int lo, hi;
    GetSel(lo, hi, 1);
    if (!take_text_buffer(&search.search_txt, &search.srch_bufsize, size, FIND_CALLER,
                          hi > lo ? m_pText + lo : nullptr, hi - lo))
        return 0;
    ASSERT_TEXT(int(strlen(search.search_txt)) <= search.srch_bufsize,
                "srch_textlen <= search.srch_bufsize");
    if (!enter_text(search.search_txt, search.srch_bufsize, P_FIND_PROMPT)) return 0;
    if (!findOnly) {
        if (!take_text_buffer(&search.replace_txt, &search.rplc_bufsize, size, REPLACE_CALLER,
                              nullptr, 0))
            return 0;
        ASSERT_TEXT(int(strlen(search.replace_txt)) <= search.rplc_bufsize,
                    "rplc_textlen <= search.rplc_bufsize");
        if (!enter_text(search.replace_txt, search.rplc_bufsize, P_REPLACE_PROMPT)) return 0;
    }
    in_menu = 0;
    Show();
    status_dirty = 1;
    draw_status_line();
    if (crntedit && (crntedit == workspace || crntedit == notebook)) main_turn_refresh();
    return 1;
}

void editor_search_reset_for_test() {
    if (search.search_txt) buf_free(&search.search_txt);
    if (search.replace_txt) buf_free(&search.replace_txt);
    search = SearchRec();
    findrepl_busy = 0;
}
