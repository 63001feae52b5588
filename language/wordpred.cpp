// Word prediction engine: reading the word being typed, learning, the candidate list and
// the English suffix forms.

#include "language/wordpred.h"

#include <cstdio>
#include <cstring>

#include "language/language.h"
#include "language/word_forms.h"
#include "language/wp_caret.h"
#include "language/wp_input.h"
#include "language/wp_list.h"
#include "language/wp_status.h"
#include "language/wpdbase.h"
#include "runtime/assert.h"
#include "runtime/crt.h"
#include "runtime/function.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "ui/Editor.h"
#include "ui/Editor_chars.h"
#include "ui/notebook.h"

// Reads the word at the caret and keeps the list of predictions for it. wp_lookup_current_word
// gets the word from wp_current_word, which lowers its letters and notes the capitals in wp_caps,
// and passes it to wp_check_word. That either counts a finished word as used or asks for
// candidates, which wp_build_display_list turns into slots of wp_list. German and French words
// carry '~' marks at stem boundaries, so a stem can be offered before its endings.
// wp_expand_suffixes builds English forms from numbered suffixes.
WpSlot wp_list[WP_LIST_SLOTS];
int wp_shown_count = 0;
int wp_forms_word = 0;
// With -1 no page of forms is open, and wp_list_reset may clear the slots.
int wp_forms_page = -1;
int wp_page_start = 0;
int wp_typed = 0;
int wp_word_ended = 0;
int wp_new_turn = 0;
int wp_drawn = 0;
int wp_in_wpmenu = 0;
int wp_typed_len = 0;
uint32_t wp_caps = 0;
int wp_append_tilde = 0;
// Filled by the cursor moves and deletions of the dispatcher.
int wp_caret_before = 0;
int wp_caret_moved = 0;

namespace {

// The literal is split because B, A and C are hex digits and would otherwise be read as part of
// the \x1B escape.
const char kBackspace[] =
    "\x1B"
    "BACKSPACE.";

bool german_french() {
    unsigned l = status.language();
    return l == LA_GERMAN || l == LA_FRENCH;
}
bool is_letter(uint8_t c) {
    return c && get_wfc(c) >= 0;
}
char upper(char c) {
    uint8_t u = uint8_t(c);
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) return char(u - 32);
    return c;
}
char lower(char c) {
    uint8_t u = uint8_t(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) return char(u + 32);
    return c;
}

void slot_clear(int i) {
    wp_list[i] = WpSlot{};
    wp_list[i].number = 0;
}
void list_clear() {
    for (int i = 0; i < WP_LIST_SLOTS; i++) slot_clear(i);
}
void set_text(WpSlot &s, const char *text) {
    snprintf(s.text, sizeof s.text, "%s", text);
}

bool semblex_mode() {
    return status.get(10, 1, 2) == 2;
}
bool toolbox_shown() {
    return status.bit(10, 3);
}

}  // namespace

// Writes to the record given, not to the live status. The string takes 12 bytes with its NUL, 140
// to 151, and so ends before the six bytes at 160.
void wp_status_defaults(DeviceSettings &record) {
    record.b[137] = 0x8A;
    record.set_bit(138, 0, true);
    record.set(138, 1, 2, 0);
    record.b[139] = 6;
    memcpy(&record.b[140], kBackspace, sizeof kBackspace);
    memset(&record.b[160], 0xFF, 6);
}

// Returns 0 so that callers can hand it on as their own "no list" result. A full reset sets
// wp_forms_page to -1 first, which makes the last test clear the slots; a partial one keeps an
// open forms page.
int wp_list_reset(int full) {
    if (full) {
        wp_forms_page = -1;
        wp_forms_word = 0;
    }
    wp_shown_count = 0;
    if (wp_forms_page < 0) list_clear();
    return 0;
}

void wp_on() {
    status.set_bit(137, 0, true);
    wp_enabled = 1;
    if (!status.b[140]) memcpy(&status.b[140], kBackspace, sizeof kBackspace);
    list_clear();
}

void wp_off() {
    status.set_bit(137, 0, false);
    wp_enabled = 0;
    list_clear();
}

void wp_apply_caps(char *text) {
    if (status.bit(10, 4)) {
        for (char *p = text; *p; p++) *p = upper(*p);
        return;
    }
    // wp_caps has 32 bits, so the loop stops there. Typing "McD" sets bits 0 and 2, value 5, and
    // "mcdonald" comes out as "McDonald".
    for (int i = 0; text[i] && i < 32; i++)
        if (wp_caps >> i & 1) text[i] = upper(text[i]);
}

// Takes the word under the caret or the last one before it, and returns its length or 0. For "the
// cat " with the caret at 8 it finds "cat" and sets caret to 7, just after the word, and end to 6,
// its last letter. buf needs max + 1 bytes.
int wp_current_word(char *buf, int max, int *caret, int *end, int allow_separator) {
    buf[0] = 0;
    Editor *e = crntedit;
    if (!e || e->m_iTextLen <= 0) return 0;
    char copy[200];
    int at = 0;
    int n = e->GetTextAround(copy, sizeof copy, at);
    if (status.language() == LA_FRENCH)
        for (int i = 0; i < n; i++)
            if (uint8_t(copy[i]) == 0x80) copy[i] = '_';
    // In this mode a blank before the caret ends the word, so nothing is read unless the caller
    // allows separators.
    if (!allow_separator && at > 0 && uint8_t(copy[at - 1]) == ' ' && !toolbox_shown() &&
        !status.bit(137, 4) && semblex_mode())
        return 0;
    int last;
    if (at < n && is_letter(uint8_t(copy[at]))) {
        int p = at;
        while (p < n && is_letter(uint8_t(copy[p]))) p++;
        last = p - 1;
    } else {
        // Back over what ends the word (blanks, punctuation) to its last letter.
        last = at - 1;
        while (last >= 0 && !is_letter(uint8_t(copy[last]))) last--;
    }
    if (last < 0) return 0;
    int first = last;
    while (first > 0 && is_letter(uint8_t(copy[first - 1]))) first--;
    int len = last - first + 1;
    // A word that is too long is refused whole and leaves wp_caps unchanged;
    // wp_lookup_current_word clears it then.
    if (len > max || len > WP_TEXT_MAX) return 0;
    wp_caps = 0;
    for (int i = 0; i < len; i++) {
        char c = copy[first + i];
        char l = lower(c);
        if (l != c) wp_caps |= 1u << i;
        buf[i] = l;
    }
    buf[len] = 0;
    int base = e->m_iCaretLoc - at;
    if (caret) *caret = base + last + 1;
    if (end) *end = base + last;
    return len;
}

int wp_build_display_list(const char *typed) {
    int n = wp_recent_list.count + wp_frequent_list.count;
    ASSERT_TEXT(n <= MAX_WP_WORDS, "list_size <= MAX_WP_WORDS");
    if (n > MAX_WP_WORDS) n = MAX_WP_WORDS;
    if (n == 0) return wp_list_reset(1);
    list_clear();
    bool gf = german_french();
    for (int i = 0; i < n; i++) {
        const WpCandidate &c = i < wp_recent_list.count
                                   ? wp_recent_list.e[i]
                                   : wp_frequent_list.e[i - wp_recent_list.count];
        WpSlot &s = wp_list[i];
        char text[WP_MAX_WORD + 2] = "";
        s.number = c.number;
        wp_get_word(c.number, s.code, text);
        if (!gf) {
            if (char *b = strchr(text, '{')) *b = 0;
            set_text(s, text);
            continue;
        }
        // Walk typed word and text together; a further '~' after the typed part makes the
        // slot a stem piece ending at that mark.
        const char *t = typed;
        // With "ab" typed and "a~bc~d" stored, the walk stops before "c~d"; the text is cut to
        // "a~bc~" and shown as "abc~". With "abc~" typed no mark is left ahead, and the whole word
        // "abcd" is offered.
        char *p = text;
        while (*t && *p) {
            if (*t == *p) {
                t++, p++;
            } else if (*p == '~') {
                p++;
            } else if (*t == '~') {
                t++;
            } else {
                break;
            }
        }
        if (*p) {
            if (char *m = strchr(p, '~')) {
                s.number = -1;
                m[1] = 0;
            }
        }
        const char *lastmark = strrchr(text, '~');
        // Counts the letters before the last mark: in "a~bc~" it stands at 4, less one earlier
        // mark, which gives 3.
        int stem_len = lastmark ? int(lastmark - text) : -1;
        if (stem_len >= 0) {
            int marks = 0;
            for (int k = 0; k < stem_len; k++) marks += text[k] == '~';
            stem_len -= marks;
        }
        wp_strip_tildes(text, int(strlen(text)));
        // Equal lengths mean that the text ended at its last mark. The mark goes back on unless
        // exactly this stem, with its mark, has been typed already.
        if (stem_len >= 0 && int(strlen(text)) == stem_len) {
            char own[WP_MAX_WORD + 4];
            snprintf(own, sizeof own, "%s", typed);
            int tl = int(strlen(own));
            bool ended = tl && own[tl - 1] == '~';
            wp_strip_tildes(own, tl);
            if (ended) strcat(own, "~");
            char marked[WP_MAX_WORD + 4];
            snprintf(marked, sizeof marked, "%s~", text);
            if (strcmp(marked, own) != 0) snprintf(text, sizeof text, "%.34s", marked);
        }
        set_text(s, text);
    }
    return n;
}

// Returns 1 when there are candidates for the word, otherwise 0. Outside the menu a finished word
// is counted as used, if the dictionary has it, and the list is dropped.
int wp_check_word(const char *word) {
    bool ok = word && *word && wp_typed;
    for (const char *p = word; ok && *p; p++) ok = is_letter(uint8_t(*p));
    if (!ok) return wp_list_reset(1);
    if (wp_word_ended && !wp_in_wpmenu) {
        int n = wp_find_word(word);
        if (n) wp_word_used(n);
        return wp_list_reset(1);
    }
    wp_shown_count = wp_predict(word);
    if (!wp_shown_count) return 0;
    if (wp_build_display_list(word) != 1) return 1;
    char text[WP_TEXT_MAX + 2];
    snprintf(text, sizeof text, "%s", wp_list[0].text);
    int tl = int(strlen(text));
    if (german_french()) {
        if (tl && text[tl - 1] == '~') return 1;
        wp_strip_tildes(text, tl);
    }
    char typed[WP_MAX_WORD + 2];
    snprintf(typed, sizeof typed, "%s", word);
    if (german_french()) wp_strip_tildes(typed, int(strlen(typed)));
    // A sole candidate as long as the typed word counts as typed in full, so its forms are asked
    // for at once. The shared state is set before wp_update_prediction runs.
    if (strlen(text) == strlen(typed)) {
        wp_typed_len = int(strlen(typed));
        wp_forms_word = wp_list[0].number;
        wp_forms_page = -1;
        wp_new_turn = 0;
        wp_update_prediction();
        wp_drawn = 1;
    }
    return 1;
}

int wp_lookup_current_word() {
    if (!status.bit(137, 0)) return 0;
    if (semblex_mode() && !toolbox_shown() && !status.bit(137, 4)) return 0;
    char word[WP_TEXT_MAX + 4];
    int n = wp_current_word(word, WP_TEXT_MAX, nullptr, nullptr, 0);
    if (!n) {
        wp_caps = 0;
        return 0;
    }
    if (german_french()) {
        if (wp_append_tilde) {
            strcat(word, "~");
            n++;
            wp_append_tilde = 0;
        }
        // A word ending in a mark still waits for its ending; without this reset wp_check_word
        // could take it as finished.
        if (word[n - 1] == '~') {
            wp_forms_word = 0;
            wp_word_ended = 0;
        }
        // wp_find_stem rewrites its argument, so it gets a copy. If neither search succeeds, the
        // length is returned and the list is left alone.
        char probe[WP_TEXT_MAX + 4];
        snprintf(probe, sizeof probe, "%s", word);
        uint8_t code[4];
        if (!wp_find_word_or_prefix(word) && !wp_find_stem(probe, code, 3)) return n;
    }
    return wp_check_word(word) == 1 ? n : 0;
}

// Looks for the longest beginning stored with a mark. With "abcdef" and m 3 it tries "abcdef~",
// "abcde~" and so on down to "abc~"; once "abcd~" is found, it looks up "abcd~ef". On success word
// is rewritten with the mark, so its buffer needs room for one more letter and the NUL.
int wp_find_stem(char *word, uint8_t *code, int m) {
    int len = int(strlen(word));
    if (len < 3 || len > 30 || len <= m) return 0;
    char copy[WP_MAX_WORD + 8];
    for (int i = 0; i < len; i++) copy[i] = lower(word[i]);
    copy[len] = '~';
    copy[len + 1] = 0;
    int p = len;
    // The split point never goes below m, so the search with m + 1 below always ends.
    while (!wp_find_word_or_prefix(copy)) {
        if (p <= m) return 0;
        p--;
        copy[p] = '~';
        copy[p + 1] = 0;
    }
    int k = p + 1;
    for (int i = p; word[i] && k < int(sizeof copy) - 1; i++)
        if (word[i] != '~') copy[k++] = lower(word[i]);
    copy[k] = 0;
    int n = wp_find_word_or_prefix(copy);
    if (!n) {
        if (strcmp(copy, word) == 0) return 0;
        snprintf(copy, sizeof copy, "%s", word);
        n = wp_find_stem(copy, code, p + 1);
        if (!n) return 0;
    }
    snprintf(word, size_t(len) + 2, "%s", copy);
    wp_get_word(n, code, nullptr);
    return n;
}

// An exact match is preferred to a prefix. On success word is overwritten with the stored text,
// which may be longer, so its buffer must hold WP_MAX_WORD + 2 bytes.
int wp_find_word_or_stem(char *word) {
    int n = wp_find_word_or_prefix(word);
    char text[WP_MAX_WORD + 2];
    if (n) {
        int e = wp_find_word(word);
        if (e) n = e;
    } else {
        char copy[WP_MAX_WORD + 8];
        snprintf(copy, sizeof copy, "%s", word);
        n = lang_find_word(copy);
    }
    if (n <= 0 || !wp_get_word_text(n, text)) return 0;
    strcpy(word, text);
    return n;
}

// Builds the word for one group of suffix numbers, such as 13+11, and returns the place of the
// comma or end after it, from which the next call can go on. out needs WP_TEXT_MAX + 1 bytes;
// further letters are dropped. A group without a usable number gives an empty out.
const char *wp_expand_suffixes(const char *combo, int stem_mode, const char *word,
                               const char *replacement, char *out, int *len) {
    const char *p = combo;
    if (*p == ',') p++;
    const char *suf[6];
    int count = 0;
    while (*p && *p != ',') {
        int v = 0;
        bool digits = false;
        while (*p >= '0' && *p <= '9') v = v * 10 + (*p++ - '0'), digits = true;
        // The lower limit keeps out the null entry 0, and suffixes after the sixth are ignored.
        if (digits && v >= 1 && v <= 128 && count < 6) suf[count++] = wp_suffix_table[v];
        if (*p == '+')
            p++;
        else if (*p && *p != ',')
            p++;
    }
    out[0] = 0;
    *len = 0;
    if (!count) return p;
    int n = 0;
    auto put = [&](char c) {
        if (n < WP_TEXT_MAX) out[n++] = c;
    };
    for (const char *w = word; *w; w++) put(*w);
    // A first suffix with '@' changes the end of the word. With "@ing", mode 1 makes "running"
    // from "run" and mode 2 "making" from "make"; with "@ness", mode 3 and replacement "i",
    // "happy" becomes "happiness".
    if (suf[0][0] == '@') {
        switch (stem_mode) {
            case 1:
                if (n) put(out[n - 1]);
                break;
            case 2:
                if (n) n--;
                break;
            case 3:
            case 4: {
                int cut = stem_mode == 3 ? 1 : 2;
                n = n >= cut ? n - cut : 0;
                for (const char *r = replacement; r && *r; r++) put(*r);
                break;
            }
            default:
                break;
        }
    }
    for (int i = 0; i < count; i++) {
        // Marks inside a suffix change letters when the next suffix begins with '@'. For "real"
        // and 13+11, "ity&i" loses its y, takes the i and is followed by "es": "realities". With
        // 13 alone the '&' ends the suffix, giving "reality".
        bool joins = i + 1 < count && suf[i + 1][0] == '@';
        const char *s = suf[i];
        if (*s == '@') s++;
        for (; *s; s++) {
            char c = *s;
            if (c == '*' || c == '&' || c == '+') {
                if (joins) {
                    if (c == '+') {
                        if (n) put(out[n - 1]);
                    } else if (n) {
                        n--;
                    }
                } else if (c == '&') {
                    break;
                }
                continue;
            }
            if (is_letter(uint8_t(c))) put(c);
        }
    }
    out[n] = 0;
    *len = n;
    return p;
}

// One byte replaces one byte, so lengths and positions stay valid; a null text is accepted.
// mark_to_underscore goes the other way.
void underscore_to_hard_space(char *text) {
    for (char *p = text; p && *p; p++)
        if (*p == '_') *p = char(0x80);
}

void mark_to_underscore(char *text) {
    for (char *p = text; p && *p; p++)
        if (uint8_t(*p) == 0x80) *p = '_';
}

// The index is the number used in suffix groups, so entries must keep their places. The limit of
// 128 in wp_expand_suffixes has to match the last entry.
const char *const wp_suffix_table[129] = {
    nullptr,   "s",         "es",     "ed",    "ing",    "ment",   "@ed",      "@ing",
    "ly",      "@ion",      "ion",    "@es",   "@ly",    "ity&i",  "ist",      "@al",
    "ive",     "ness",      "ism",    "@ive",  "@y",     "@or",    "able&&il", "@ity",
    "ance",    "ible&&il",  "al",     "@ment", "ant",    "ation",  "@ation",   "@er",
    "@able",   "ic",        "ity",    "@ence", "age",    "or",     "@ity&i",   "@ist",
    "er",      "able",      "ty",     "@ance", "@ably",  "ous",    "@ous",     "ial",
    "@ic",     "@an",       "y&i",    "ally",  "ate*",   "@est",   "ish",      "@cation",
    "@y&i",    "@ism",      "y",      "ship",  "@ness",  "@ian",   "@ar",      "ry",
    "en",      "@ant",      "eer",    "@en",   "est",    "ful",    "less",     "@ful",
    "@able&&", "@ish",      "man",    "men",   "@ese",   "cy",     "ty&i",     "@ative",
    "ize*",    "@ory",      "@age",   "ence",  "ent",    "@ible",  "ary",      "ably",
    "woman",   "@ent",      "women",  "ly&i",  "sman",   "smen",   "ency",     "@ze*",
    "ible",    "@ery",      "ern",    "@ize*", "@ency",  "@atory", "dom",      "@ety&i",
    "ian",     "like",      "ee",     "ory",   "ese",    "ette",   "ade",      "@hood",
    "ar",      "@able&&il", "@less",  "ify&i", "@ery&i", "@ate*",  "ate",      "hood",
    "master",  "ive*",      "able&&", "ean",   "@ious",  "ative",  "an",       "ize",
    "@ia",
};
