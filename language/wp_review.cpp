// The dictionary review: the words of the word-prediction dictionary with their derivatives,
// page by page on the display (optionally spoken) or all at once to the review output file,
// and the edit menu of a listed word.

#include "language/wp_review.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "access/review.h"
#include "access/scan_menu.h"
#include "language/ger_menu.h"
#include "language/language.h"
#include "language/word_forms.h"
#include "language/wp_list.h"
#include "language/wpdbase.h"
#include "language/wpmenu.h"
#include "runtime/buffer.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "speech/audp.h"
#include "speech/spch_say.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/store_text.h"

namespace {

// Lists numbered words from the dictionary store, five to a page on the display, or appends them
// line by line to a text file. The display and speaker rows set rv.mode and call
// wpmenu_review_start, which turns the typed letters into a first word number and runs the list
// menu. Pages are built from rv.next when the menu's last row is drawn, and list_more and
// list_prev move between pages through rv.page_start. The handlers share rv, so the start number
// and page list must be set before the menu runs. The output row goes through the dictionary
// directly, without a menu.
enum {
    P_AUTO = 504,
    P_STEP = 506,
    P_EDIT_TITLE = 386,
    P_BUSY = 444,
    P_LIST_TITLE = 626,
    P_START = 888,
    P_BAD_CHARS = 897,
    P_ROOT = 917,
    P_DERIVATIVES = 918,
};
constexpr int REVIEW_LINE_MAX = 511;
constexpr int PAGE_WORDS = 5;
constexpr int LINE_WIDTH = 522;  // x 61 to 583
// Menu positions of the five word rows, in the order of rv.entry. They must match the list_word
// rows of kListMenu, because entry_index turns a position back into an entry through this table;
// 0x03, for example, is entry 3.
const int kWordPositions[PAGE_WORDS] = {0x00, 0x10, 0x20, 0x03, 0x13};

// State of the running review. It outlives a single handler call because the menu handlers receive
// just an event and a position.
struct Review {
    int mode = 0;  // 0 display, 1 display and speaker, 2 output
    bool all = true;
    char letters[33] = "";
    int next = 1;                 // the word number to list next
    std::vector<int> page_start;  // where each shown page began
    int page = 0;
    bool at_end = false;
    // Stored text of the listed words, with '~' and the '{' appendix still in it; an empty string
    // marks a row without a word.
    char entry[PAGE_WORDS][WP_MAX_WORD + 2] = {};
};
Review rv;
// Copy of the chosen word as stored, for the edit menu's handlers, which are not handed the word
// themselves.
char g_edit_word[WP_MAX_WORD + 2];
// While menu rows are scanned, a timer steps the list on by itself.
int g_timer = -1;

// A negative g_timer means that no timer was allocated, so pausing and resuming then do nothing.
void timer_pause() {
    if (g_timer >= 0) timer_stop(g_timer);
}
void timer_resume() {
    if (g_timer >= 0) timer_start(g_timer, rv.mode == 1 ? 1500 : 1000);
}

// Works on Latin-1 bytes, where capitals lie 32 below their small letters: 0xC4 becomes 0xE4.
// 0xD7, the multiplication sign, sits inside the range but is no letter.
uint8_t lower(uint8_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return uint8_t(c + 32);
    return c;
}
// The reverse of lower, leaving out the division sign 0xF7. 0xDF and 0xFF lie outside the range
// and stay as they are.
uint8_t upper(uint8_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return uint8_t(c - 32);
    return c;
}

// Compares exact bytes, so wpmenu_review_start lowers a letter before asking here.
bool in_letter_set(uint8_t c) {
    const LangDef &L = lang_def[status.language()];
    for (int i = 0; i < L.num_chars; i++)
        if (uint8_t(L.letters[i]) == c) return true;
    return false;
}

// Events other than speaking and prompting end in drawing, so a value changed by activation is
// shown at once.
void value_event(int event, int position, const char *text) {
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else
        menu_draw_value(position, text);
}

// The stored word without its '{' appendix.
std::string base_of(const char *stored) {
    std::string s = stored;
    size_t b = s.find('{');
    return b == std::string::npos ? s : s.substr(0, b);
}

// The derivatives of an English entry, each followed by a blank.
std::string derivatives_of(const char *stored, const uint8_t *code) {
    std::string base = base_of(stored), appendix;
    const char *b = strchr(stored, '{');
    // Skips repeated braces too: "ab{{x" gives the appendix "x". Without a brace the appendix
    // stays empty.
    if (b) {
        while (*b == '{') b++;
        appendix = b;
    }
    // The code picks a suffix list by number. A number outside 1 to 963, or one without a list,
    // yields no derivatives.
    int combo = wp_code_combo(code);
    std::string out;
    if (combo < 1 || combo > 963 || !wp_suffix_combos[combo]) return out;
    const char *p = wp_suffix_combos[combo];
    // wp_expand_suffixes returns the place to go on from, and the loop ends at the list's
    // terminating zero. A form of length 0 adds nothing.
    while (*p) {
        char form[WP_TEXT_MAX + 1];
        int len = 0;
        p = wp_expand_suffixes(p, wp_code_stem_mode(code), base.c_str(), appendix.c_str(), form,
                               &len);
        if (len) {
            if (wp_code_capital(code)) form[0] = char(upper(uint8_t(form[0])));
            out += std::string(form) + " ";
        }
        if (*p == ',') continue;
        if (!*p) break;
    }
    return out;
}

// The line of word n: "%d. ROOT: word     DERIVATIVES: ...", at most 511 characters, cut
// with 0x85.
std::string line_of(int n, int number, char *stored) {
    // n is the dictionary number and number the one printed in front. stored receives the raw
    // text, which callers go on to use for the letter test, speech and editing.
    uint8_t code[4];
    if (!wp_get_word(n, code, stored)) return "";
    std::string word = base_of(stored);
    if (status.language() == LA_GERMAN || status.language() == LA_FRENCH) {
        // The '~' marks inside German and French words are dropped for display, while stored keeps
        // them.
        std::string plain;
        for (char c : word)
            if (c != '~') plain += c;
        word = plain;
    }
    // True for every language other than German and French, not just English; these share the
    // capital flag and the suffix lists.
    bool english_code = status.language() != LA_GERMAN && status.language() != LA_FRENCH;
    if (english_code && wp_code_capital(code) && !word.empty())
        word[0] = char(upper(uint8_t(word[0])));
    std::string line = std::to_string(number) + ". " + prompt_text(P_ROOT) + word + "     " +
                       prompt_text(P_DERIVATIVES);
    if (status.language() == LA_FRENCH) {
        line += wpmenu_fr_forms_text(word.c_str(), code);
    } else if (status.language() == LA_GERMAN) {
        char forms[REVIEW_LINE_MAX + 2];
        wp_forms_text(n, forms, sizeof forms);
        line += forms;
    } else
        line += derivatives_of(stored, code);
    if (line.size() > size_t(REVIEW_LINE_MAX)) {
        // Leaves one place for the mark: a line of 600 characters becomes 510 plus 0x85, which is
        // 511.
        line.resize(REVIEW_LINE_MAX - 1);
        line += char(0x85);
    }
    return line;
}

bool starts_with_letters(const char *stored) {
    if (rv.all) return true;
    // Compares without '~' and in lower case, so the stored "ab~cd" matches the letters "abc".
    // rv.letters has already been lowered.
    std::string plain;
    for (const char *p = stored; *p; p++)
        if (*p != '~') plain += char(lower(uint8_t(*p)));
    return plain.compare(0, strlen(rv.letters), rv.letters) == 0;
}

void draw_line(const std::string &line, int entry) {
    int fh = font_height(2);
    // An entry takes two text lines of fh + 3 pixels. With a font height of 16, the entries start
    // at 53, 91, 129 and so on.
    int top = 53 + entry * 2 * (fh + 3);
    std::string shown = line;
    char *fitted = nullptr;
    // German has its own fitting; when that returns null, the general cut below applies. The
    // returned buffer belongs to this function and is freed after copying.
    if (status.language() == LA_GERMAN) fitted = ger_fit_info_line(line.c_str());
    if (fitted) {
        shown = fitted;
        buf_free(&fitted);
    } else {
        int fit = wp_fit_text(shown.c_str(), LINE_WIDTH, 2);
        // The 0x85 mark replaces the last fitting character: 80 of 120 characters fitting gives 79
        // plus the mark. A fit of 0 must be kept out, since fit - 1 would turn into a huge size.
        if (fit < int(shown.size()) && fit > 0) {
            shown.resize(size_t(fit - 1));
            shown += char(0x85);
        }
    }
    disp_text(255, 0, 2, shown.c_str(), Rect{61, top, 583, top + 2 * (fh + 3)}, DT_WORDBREAK, 0);
}

// Speaks a listed word: the word, then its appendix letter by letter after " {".
bool speak_entry(const char *stored) {
    // A negative speech result ends the entry at once, and build_page then stops speaking the rest
    // of the page.
    std::string base = base_of(stored);
    if (spch_say(base.c_str()) < 0) return false;
    if (const char *b = strchr(stored, '{')) {
        while (*b == '{') b++;
        if (spch_say(" {") < 0) return false;
        for (; *b; b++) {
            char one[4] = {' ', *b, ' ', 0};
            if (spch_say(one) < 0) return false;
        }
    }
    return spch_flush(1) >= 0;
}

// Lists the page that starts at rv.next: 1 shown, 0 nothing listed, -1 at the end.
int build_page() {
    draw_bevel_box(55, 48, 540, 213);
    disp_fill_rect(59, 52, 590, 256, 255);
    // Rows beyond the last listed word must be empty, because list_word takes an empty entry as
    // nothing to speak or edit.
    for (auto &e : rv.entry) e[0] = 0;
    // The count is read again for each page, since the edit menu can delete words while the review
    // is open.
    int listed = 0, n = rv.next, count = wp_word_count();
    rv.at_end = false;
    while (listed < PAGE_WORDS) {
        char stored[WP_MAX_WORD + 2];
        if (n > count) {
            rv.at_end = true;
            break;
        }
        // line_of has to come before the letter test, as it fills stored.
        std::string line = line_of(n, listed + 1, stored);
        if (!starts_with_letters(stored)) {
            rv.at_end = true;
            break;
        }
        snprintf(rv.entry[listed], sizeof rv.entry[listed], "%s", stored);
        draw_line(line, listed);
        listed++;
        n++;
    }
    // Left at the first word not listed: a full page from word 1 leaves 6. list_more uses it as
    // the next page's start.
    rv.next = n;
    // Nothing follows when the next word is past the end or outside the letters.
    if (!rv.at_end) {
        char stored[WP_MAX_WORD + 2];
        uint8_t code[4];
        rv.at_end = n > count || !wp_get_word(n, code, stored) || !starts_with_letters(stored);
    }
    if (rv.mode == 1 && status.bit(9, 6))
        for (int i = 0; i < listed; i++)
            if (!speak_entry(rv.entry[i])) break;
    if (listed) return 1;
    return rv.at_end ? -1 : 0;
}

// The inverse of kWordPositions; a position not in the table gives entry 0.
int entry_index(int position) {
    for (int i = 0; i < PAGE_WORDS; i++)
        if (kWordPositions[i] == position) return i;
    return 0;
}

// Clearing in_menu closes the edit menu, and control returns to list_word.
void edit_change(int event, int) {
    if (event != ME_ACTIVATE) return;
    wpmenu_change_endings(g_edit_word);
    in_menu = 0;
}

void edit_delete(int event, int) {
    if (event != ME_ACTIVATE) return;
    wpmenu_delete_listed(g_edit_word);
    in_menu = 0;
}

const DevMenuRow kEditMenu[3] = {
    {edit_change, 896, 0x00, 1, 0x07},
    {edit_delete, 115, 0x10, 2, 0x07},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// One handler serves the five word rows and tells them apart by position.
void list_word(int event, int position) {
    const char *stored = rv.entry[entry_index(position)];
    std::string shown = base_of(stored);
    if (event == ME_SPEAK) {
        if (stored[0]) menu_speak_text(shown.c_str());
        return;
    }
    if (event == ME_PROMPT) {
        audp_set_item_text(shown.c_str());
        return;
    }
    if (event != ME_ACTIVATE || !stored[0]) return;
    snprintf(g_edit_word, sizeof g_edit_word, "%s", stored);
    char title[MAX_MENU_MSG + 1];
    // The prompt text is itself the format string and takes the word as its string argument.
    snprintf(title, sizeof title, prompt_text(P_EDIT_TITLE), shown.c_str());
    // Keeps the list from stepping on by itself while the edit menu is open.
    timer_pause();
    menu_run(kEditMenu, 3, title, 1, 1, 0);
    timer_resume();
}

void list_more(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (rv.at_end) {
        if (rv.mode == 1) spch_stop();
        in_menu = 0;
        return;
    }
    // Drops the starts of pages after the current one, which remain after going back. With starts
    // 1, 6, 11 and page 0, the list shrinks to 1, then takes 6 again.
    rv.page_start.resize(size_t(rv.page) + 1);
    rv.page_start.push_back(rv.next);
    rv.page++;
    build_page();
}

void list_prev(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (rv.page == 0) {
        io_beep();
        return;
    }
    rv.page--;
    // build_page has moved rv.next past the page shown, so it must be set back before building.
    rv.next = rv.page_start[size_t(rv.page)];
    build_page();
}

void list_cancel(int event, int) {
    if (event == ME_ACTIVATE) {
        if (rv.mode == 1) spch_stop();
        in_menu = 0;
        return;
    }
    if (event != ME_DRAW) return;
    // A redraw starts from the page's own first word, so it repeats the page instead of moving on.
    // The first page appears this way too, as wpmenu_review_start builds none.
    rv.next = rv.page_start[size_t(rv.page)];
    build_page();
}

// The drawing of the page hangs on the last row, list_cancel, so that row must stay in the menu.
const DevMenuRow kListMenu[8] = {
    {list_word, -1, 0x00, 1, 0x0F},  {list_word, -1, 0x10, 2, 0x0F},
    {list_word, -1, 0x20, 3, 0x0F},  {list_word, -1, 0x03, 4, 0x0F},
    {list_word, -1, 0x13, 5, 0x0F},  {list_more, 583, 0x06, 7, 0x00},
    {list_prev, 651, 0x16, 8, 0x00}, {list_cancel, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

void review_rows(int event, int mode) {
    if (event != ME_ACTIVATE) return;
    rv.mode = mode;
    wpmenu_review_start();
}

}  // namespace

// Fills each line greedily and breaks after the last blank that fits. With equal characters and
// room for five on one line, "ab cdef" gives 3 and "ab cd ef" gives 6; the blank at the break is
// counted.
int wp_fit_text(const char *text, int width, int lines) {
    int len = int(strlen(text)), pos = 0;
    for (int line = 0; line < lines && pos < len; line++) {
        int w = 0, i = pos, blank = -1;
        while (i < len && text[i] != '\n') {
            int cw = font_char_width(2, uint8_t(text[i]));
            if (w + cw > width) break;
            w += cw;
            if (text[i] == ' ') blank = i;
            i++;
        }
        if (i >= len) return len;
        if (text[i] == '\n')
            pos = i + 1;
        else if (text[i] == ' ')
            pos = i + 1;  // the line ends at a blank
        else
            pos = blank > pos ? blank + 1 : i;  // a word too long for a line breaks where it stops
    }
    return pos < len ? pos : len;
}

void wpmenu_review_method(int event, int position) {
    // With two values, stepping forward and stepping back are the same switch.
    if (event == ME_ACTIVATE || event == ME_BACK)
        wpmenu_review_method_value =
            wpmenu_review_method_value == WP_REVIEW_STEP ? WP_REVIEW_AUTO : WP_REVIEW_STEP;
    else if (event == ME_DEFAULT)
        wpmenu_review_method_value = WP_REVIEW_STEP;
    value_event(event, position,
                prompt_text(wpmenu_review_method_value == WP_REVIEW_STEP ? P_STEP : P_AUTO));
}

void wpmenu_review_display(int event, int) {
    review_rows(event, 0);
}

void wpmenu_review_speaker(int event, int) {
    review_rows(event, 1);
}

void wpmenu_review_out(int event, int) {
    if (event != ME_ACTIVATE) return;
    rv.mode = 2;
    snprintf(review_path, sizeof review_path, "%s%d\\WordPrediction.txt", "VocabReview\\",
             globals.Area.value);
    Notice notice;
    notice.Open(prompt_text(P_BUSY), 1);
    bool done = true;
    int count = wp_word_count();
    for (int n = 1; n <= count; n++) {
        char stored[WP_MAX_WORD + 2];
        std::string line = line_of(n, 1, stored);
        // The file's lines have no "1. " in front.
        line = line.substr(line.size() >= 3 ? 3 : line.size()) + "\r\n";
        // A failed append stops the listing, and the closing form feed is then left out.
        if (review_file_append(line.c_str()) <= 0) {
            done = false;
            break;
        }
    }
    if (done) review_file_append("\x0C");
    notice.Close();
    wp_list_reset(1);
}

void wpmenu_review_start() {
    char typed[33] = "";
    for (;;) {
        int len = 0;
        if (!store_enter_text(32, typed, &len, FN_OK, prompt_text(P_START), 0, 0, 1, 1)) return;
        // Clamps the returned length to the buffer before ending the text there.
        typed[len < 0 ? 0 : (len > 32 ? 32 : len)] = 0;
        if (!typed[0]) {
            rv.all = true;
            rv.letters[0] = 0;
            rv.next = 1;
            break;
        }
        char letters[33];
        snprintf(letters, sizeof letters, "%s", typed);
        // Letters after the first blank are ignored: "be go" searches for "be". A leading blank
        // leaves nothing and is refused.
        if (char *b = strchr(letters, ' ')) *b = 0;
        bool ok = letters[0] != 0;
        for (char *p = letters; *p; p++) {
            *p = char(lower(uint8_t(*p)));
            // '{' passes although it is no letter of the set, since stored words can carry an
            // appendix.
            if (*p != '{' && !in_letter_set(uint8_t(*p))) ok = false;
        }
        if (!ok) {
            io_beep();
            msgbox_id(MSGBOX_OK, P_BAD_CHARS);
            continue;
        }
        rv.all = false;
        snprintf(rv.letters, sizeof rv.letters, "%s", letters);
        int n = wp_find_word_or_prefix(letters);
        if (!n && (status.language() == LA_GERMAN || status.language() == LA_FRENCH)) {
            char stem[WP_MAX_WORD + 8];
            snprintf(stem, sizeof stem, "%s", letters);
            n = wp_find_word_or_stem(stem);
        }
        // Without a match the start lies one past the last word, for example 301 of 300, so the
        // list opens empty and already at its end.
        rv.next = n > 0 ? n : wp_word_count() + 1;
        break;
    }
    rv.page = 0;
    rv.page_start.assign(1, rv.next);
    if (scan_in_menu_row()) {
        g_timer = timer_alloc();
        if (g_timer >= 0) {
            timer_set(g_timer, rv.mode == 1 ? 1500 : 1000, review_auto_next);
            timer_resume();
        }
    }
    menu_run(kListMenu, 8, prompt_text(P_LIST_TITLE), 1, 1, 0);
    if (g_timer >= 0) timer_free(&g_timer);
    wp_list_reset(1);
}
