// The abbreviation list and what it decides: which '.' ends a sentence, the sentence that
// speech reads around the caret, and the spaced abbreviations speech rewrites.

#include "ui/Editor_speech.h"

#include <cstring>

#include "runtime/function.h"
#include "runtime/settings.h"
#include "ui/Editor.h"
#include "ui/Editor_chars.h"

namespace {

using namespace edit_chars;

// Longer than any entry: a longer word is no abbreviation.
constexpr int ABBREV_MAX = 64;

// Words whose '.' does not end a sentence. A spaced entry ("A. M") directly follows its
// compact form ("A.M"), into which speech rewrites it.
const char *const kAbbreviations[] = {
    "Adm",     "A.M",   "A. M",  "a.m",    "a. m",  "Apr",     "Assoc", "asst", "atty", "Aug",
    "Av",      "Ave",   "bldg",  "Blvd",   "Bros",  "Capt",    "CH",    "Ch",   "cm",   "cms",
    "Cntr",    "Co",    "comdr", "cont",   "Corp",  "Ctr",     "cu",    "Dec",  "deg",  "Dept",
    "Dist",    "doz",   "Dr",    "e.g",    "e. g",  "equip",   "esp",   "est",  "etc",  "ext",
    "Feb",     "fig",   "Flt",   "fn",     "Fr",    "Fri",     "ft",    "Ft",   "Gen",  "gm",
    "Gov",     "ha",    "hr",    "hrs",    "i.e",   "i. e",    "in",    "Inc",  "ins",  "Intl",
    "Jan",     "Jr",    "Jul",   "Jun",    "kg",    "kgs",     "km",    "kt",   "lb",   "lbs",
    "Ltd",     "Mar",   "Mfg",   "mg",     "mgs",   "mi",      "min",   "misc", "ml",   "mm",
    "Mon",     "Mr",    "Mrs",   "Ms",     "msde",  "msec",    "msecs", "mss",  "Mt",   "Nov",
    "ns",      "nsec",  "nt.wt", "nt. wt", "Oct",   "oz",      "ozs",   "Pl",   "P.M",  "P. M",
    "p.m",     "p. m",  "P.O",   "P. O",   "p.p.d", "p. p. d", "pp",    "ppd",  "Pres", "Prof",
    "qt",      "Rd",    "recd",  "Rep",    "Rev",   "Rte",     "Sat",   "sec",  "secs", "secy",
    "Sen",     "Sep",   "Sept",  "sq",     "Sr",    "St",      "Ste",   "Sun",  "tbsp", "tbsps",
    "Thu",     "Thurs", "tsp",   "tsps",   "Tue",   "Tues",    "Univ",  "U.S",  "U. S", "U.S.A",
    "U. S. A", "usec",  "Vol",   "vs",     "Wed",   "yd",      "yds",
};
constexpr int N_ABBREVIATIONS = int(sizeof kAbbreviations / sizeof kAbbreviations[0]);
static_assert(N_ABBREVIATIONS == 147);






// Offset of the first occurrence of pat (plen bytes) in text[from, n), -1 when none.
int find_in(const char *text, int from, int n, const char *pat, int plen) {
    for (int i = from; i + plen <= n; i++)
        if (memcmp(text + i, pat, size_t(plen)) == 0) return i;
    return -1;
}

// Rewrites every spaced entry followed by '.' in text[0, n) to its compact form followed by
// '.', blanking the bytes it no longer needs. 1 when the whole text was one occurrence.
int compact_spaced(char *text, int n) {
    int whole = 0;
    for (int i = 1; i < N_ABBREVIATIONS; i++) {
        const char *spaced = kAbbreviations[i];
        if (!strchr(spaced, ' ')) continue;
        char pat[ABBREV_MAX];
        int plen = int(strlen(spaced));
        memcpy(pat, spaced, size_t(plen));
        pat[plen++] = '.';
        const char *compact = kAbbreviations[i - 1];
        int clen = int(strlen(compact));
        for (int at = find_in(text, 0, n, pat, plen); at >= 0;
             at = find_in(text, at + plen, n, pat, plen)) {
            memcpy(text + at, compact, size_t(clen));
            text[at + clen] = '.';
            memset(text + at + clen + 1, ' ', size_t(plen - clen - 1));
            if (at == 0 && plen == n) whole = 1;
        }
    }
    return whole;
}

// Skips forward over a token that opens at p; the position after it, or p + 1.
int skip_token(const uint8_t *t, int p, int len) {
    if (t[p] != TOKEN_OPEN) return p + 1;
    int q = p + 1;
    while (q < len && t[q] != TOKEN_CLOSE) q++;
    return q < len ? q + 1 : p + 1;
}

// Skips back over a token that closes at p; the position before it, or p - 1.
int skip_token_back(const uint8_t *t, int p) {
    if (t[p] != TOKEN_CLOSE) return p - 1;
    int q = p - 1;
    while (q >= 0 && t[q] != TOKEN_OPEN) q--;
    return q >= 0 ? q - 1 : p - 1;
}

}  // namespace

int match_word_list(char *text, int len, int replace) {
    if (!text || len <= 0 || status.language() != 0) return 0;
    const char *word = text;
    int wlen = len - 1;
    if (wlen > 0 && uint8_t(word[0]) == HARD_SPACE) word++, wlen--;
    int hit = 0;
    for (int i = 0; i < N_ABBREVIATIONS && !hit; i++)
        hit = int(strlen(kAbbreviations[i])) == wlen &&
              memcmp(kAbbreviations[i], word, size_t(wlen)) == 0;
    if (!replace) return hit;
    int n = len;
    if (hit) text[--n] = 0;  // the text ends after the abbreviation
    if (compact_spaced(text, n)) hit = 1;
    return hit;
}

int Editor::EndsSentence(int pos) const {
    const uint8_t *t = reinterpret_cast<const uint8_t *>(m_pText);
    if (pos < 0 || pos >= m_iTextLen) return 0;
    if (t[pos] == '?' || t[pos] == '!') return 1;
    if (t[pos] != '.') return 0;
    if (pos == 0 || is_mark(t[pos - 1])) return 1;
    // The word that ends at the '.', a hard space before it included.
    int s = pos;
    while (s > 0 && pos - s < ABBREV_MAX && !is_sep(t[s - 1]) && t[s - 1] != TOKEN_OPEN) s--;
    if (s > 0 && t[s - 1] == HARD_SPACE) s--;
    int len = pos - s + 1;
    if (len < 2 || len >= ABBREV_MAX) return 1;
    char word[ABBREV_MAX];
    memcpy(word, t + s, size_t(len));
    word[len] = 0;
    return match_word_list(word, len, 0) != 1;
}

int speak_sentence_text(Editor *ed, int *start, int *len) {
    *start = 0;
    *len = 0;
    if (!ed || ed->m_iTextLen <= 0) return 0;
    const uint8_t *t = reinterpret_cast<const uint8_t *>(ed->m_pText);
    int n = ed->m_iTextLen;
    int c = ed->m_iCaretLoc < 0 ? 0 : ed->m_iCaretLoc > n ? n : ed->m_iCaretLoc;
    int from = c;
    // A caret just after an abbreviation's '.' stands in the sentence that holds it.
    if (c > 0 && t[c - 1] == '.' && !ed->EndsSentence(c - 1)) {
        from = c - 1;
        while (from > 0 && !is_sep(t[from - 1])) from--;
    }
    // Forward: the first sentence end, else the end of the last word.
    int end = -1, last = -1;
    for (int p = from; p < n;) {
        if (is_gap(t[p])) {
            p++;
            continue;
        }
        if (t[p] == TOKEN_OPEN) {
            int q = skip_token(t, p, n);
            last = q - 1;
            p = q;
            continue;
        }
        last = p;
        if (is_end(t[p]) && ed->EndsSentence(p)) {
            end = p;
            break;
        }
        p++;
    }
    if (end < 0) end = last;
    if (end < 0) {
        // Only gaps after the caret: the sentence is the one before it.
        for (int p = from - 1; p >= 0 && end < 0; p--)
            if (!is_gap(t[p])) end = p;
        if (end < 0) return 0;
    }
    // Backward from the caret, or from before the end when the end lies before it.
    int back = end < from ? end : from;
    int s = 0;
    for (int p = back - 1; p >= 0;) {
        if (t[p] == TOKEN_CLOSE) {
            p = skip_token_back(t, p);
            continue;
        }
        if (is_end(t[p]) && ed->EndsSentence(p)) {
            s = p + 1;
            break;
        }
        p--;
    }
    while (s < end && (is_gap(t[s]) || is_end(t[s]))) s++;
    *start = s;
    *len = end - s + 1;
    return 1;
}

void editor_sentence_right(Editor *ed) {
    if (ed) ed->SentenceRight();
}
