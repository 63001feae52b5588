// German word-information menus and flows: the part of speech of a word, the noun
// information menu with its ending grids, the confirmations of the forms, the storing of a
// word with its code, the confirmation before a delete and the fitting of a review line.

#include "language/ger_menu.h"

#include <cstdio>
#include <cstring>

#include "language/Icon.h"
#include "language/ger_language.h"
#include "language/language.h"
#include "language/word_forms.h"
#include "language/wp_input.h"
#include "language/wp_list.h"
#include "language/wp_review.h"
#include "language/wpdbase.h"
#include "language/wpmenu.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "speech/audp.h"
#include "ui/display.h"
#include "ui/menu.h"

// Asks the user what kind of German word was typed, builds its four-byte dictionary code and
// stores it. ger_edit_word_info drives the path: part-of-speech menu, merging with an existing
// class, noun menu or forms confirmation, lower-casing, store. Menu rows are callbacks that
// receive just an event and a position, so choices travel through file-level state: the globals
// below, menu_word, menu_code and grid_choice. A row clears in_menu to end its menu, and the code
// that started the menu then reads that state. One flow must therefore finish before another
// begins.
int ger_has_plural = 1;
// Counts from 1, so 1 is ger_attribute_values[0]; ger_noun_store puts the number into the top
// three bits of code[3].
int ger_noun_attribute = 1;
// -1 means no ending picked yet, which ger_noun_store writes as ending 0.
int ger_plural_ending = -1;
int ger_genitive_ending = -1;
int ger_umlaut_in_plural = 0;
int ger_menu_cancelled = 0;
// -1 stands for no choice, because 0 is a real answer: a word without forms.
int ger_chosen_pos = -1;

const char *const ger_attribute_label = "Gender";
const char *const ger_attribute_values[3] = {"MASCULINE", "FEMININE", "NEUTER"};

namespace {

enum {
    P_NONE_LABEL = 1195,
    P_NONE = 1196,
    P_HAS_PLURAL = 1197,
    P_SELECT_PLURAL = 1198,
    P_SELECT_GENITIVE = 1199,
    P_UMLAUT = 1200,
    P_PLURAL_TITLE = 1201,
    P_GENITIVE_TITLE = 1202,
    P_NOUN_TITLE = 1203,
    P_NOUN_FORMS = 1204,
    P_REGULAR_ADJ = 1205,
    P_NO_COMPARISON_ADJ = 1207,
    P_VERB_REGULAR = 1208,
    P_VERB_IRREGULAR = 1209,
    P_ADJ_TITLE = 1210,
    P_VERB_NO_FORMS = 1211,
    P_NOUN = 1212,
    P_ADJECTIVE = 1213,
    P_OTHER_WORD = 1214,
    P_POS_TITLE = 1215,
    P_FORMS_HEADER = 1216,
    P_YES = 606,
    P_NO = 496,
    P_NO_MEMORY = 111,
    P_ALREADY = 895,
    P_BAD_CHARS = 897,
    P_DERIVATIVES = 918,
    P_NO_BASE_VERB = 925,
    P_LENGTH = 1285,
    P_UNSPECIFIED = 1286,
};
constexpr int kFitCaller = 117;
constexpr int kInfoWidth = 522;

// The word and code the running flow edits.
char menu_word[WP_MAX_WORD + 8] = "";
// Points at the caller's code while ger_noun_info_menu runs and is null otherwise, so row_noun_ok
// has nothing to write to outside that menu.
uint8_t *menu_code = nullptr;

void set_title(int prompt, const char *word, char *out) {
    snprintf(out, MAX_MENU_MSG + 1, "%s - %s", prompt_text(prompt), word);
}

// The row of the shown table at a grid position.
int row_at(int position) {
    // Without a shown table the loop ends at once and the result is -1, as for a position the
    // table lacks.
    for (int i = menu_first; menutab && i < menu_rows; i++)
        if (menutab[i].position == position) return i;
    return -1;
}

// ---- PART OF SPEECH and ADJECTIVE MENU

void choose(int event, int value) {
    if (event != ME_ACTIVATE) return;
    // The value is the part-of-speech class that set_pos later packs into the code; clearing
    // in_menu ends the running menu.
    ger_chosen_pos = value;
    in_menu = 0;
}
void row_verb_regular(int e, int) {
    choose(e, 4);
}
void row_verb_irregular(int e, int) {
    choose(e, 5);
}
void row_no_forms(int e, int) {
    choose(e, 0);
}
void row_noun(int e, int) {
    choose(e, 1);
}
void row_regular_adj(int e, int) {
    choose(e, 6);
}
void row_no_comparison_adj(int e, int) {
    choose(e, 7);
}

const DevMenuRow kAdjectiveMenu[] = {
    {row_regular_adj, P_REGULAR_ADJ, 0x00, 1, 7},
    {row_no_comparison_adj, P_NO_COMPARISON_ADJ, 0x10, 2, 7},
    {menu_item_close, P_CANCEL, 0x26, 9, 0},
};

void row_adjective(int event, int) {
    if (event != ME_ACTIVATE) return;
    char title[MAX_MENU_MSG + 1];
    set_title(P_ADJ_TITLE, menu_word, title);
    // Reset first, so that a value of 0 or more after the inner menu can only come from one of its
    // two adjective rows.
    ger_chosen_pos = -1;
    menu_run(kAdjectiveMenu, 3, title, 1, 1, 0);
    // A choice ends the part-of-speech menu too; Cancel goes back to it.
    if (ger_chosen_pos >= 0) in_menu = 0;
}

// Two rows share row_no_forms: a verb without forms and any other word both give class 0, which
// ger_edit_word_info stores without asking about forms.
const DevMenuRow kPosMenu[] = {
    {row_verb_regular, P_VERB_REGULAR, 0x00, 1, 7},
    {row_verb_irregular, P_VERB_IRREGULAR, 0x10, 2, 7},
    {row_no_forms, P_VERB_NO_FORMS, 0x20, 3, 7},
    {row_noun, P_NOUN, 0x03, 4, 7},
    {row_adjective, P_ADJECTIVE, 0x13, 5, 7},
    {row_no_forms, P_OTHER_WORD, 0x23, 6, 7},
    {menu_item_close, P_CANCEL, 0x26, 9, 0},
};

// ---- the ending grids

int grid_choice = -1;

const char *ending_label(int index) {
    return index == 0 ? prompt_text(P_NONE_LABEL) : ger_noun_ending(index);
}

// One callback serves all the cells of both grids and finds its ending from its position: 0x12
// gives 2 + 8 * 1 = 10, spoken as number 11 because the keys count from 1.
void ending_cell(int event, int position) {
    int index = (position & 15) + 8 * (position >> 4);
    const char *label = ending_label(index);
    const char *spoken = index == 0 ? prompt_text(P_NONE) : label;
    switch (event) {
        case ME_DRAW:
            draw_icon_cell(position >> 4, position & 15, label, nullptr, -1, 0, 0);
            break;
        case ME_ACTIVATE:
            grid_choice = index;
            in_menu = 0;
            break;
        case ME_SPEAK:
            menu_speak_key_text(index + 1, spoken);
            break;
        case ME_PROMPT: {
            char text[64];
            snprintf(text, sizeof text, "%d %.32s", index + 1, spoken);
            audp_set_item_text(text);
            break;
        }
        default:
            break;
    }
}

// The flag outlives the grid. Nothing clears it until the noun menu is started again, so
// ger_noun_info_menu reports a cancel even if OK is pressed afterwards.
void grid_cancel(int event, int) {
    if (event != ME_ACTIVATE) return;
    ger_menu_cancelled = 1;
    in_menu = 0;
}

// The -1 means no prompt label; ending_cell works out its text from the position instead.
constexpr DevMenuRow cell(uint8_t position) {
    return {ending_cell, -1, position, 0, 11};
}
// Offers endings 0 to 10, which stay clear of 15, the value that marks a noun without a plural.
const DevMenuRow kPluralGrid[] = {
    cell(0x00), cell(0x01), cell(0x02), cell(0x03), cell(0x04), cell(0x05),
    cell(0x06), cell(0x07), cell(0x10), cell(0x11), cell(0x12), {grid_cancel, P_CANCEL, 0x26, 9, 0},
};
// Offers endings 0 to 6, which fit the three genitive bits of the code.
const DevMenuRow kGenitiveGrid[] = {
    cell(0x00), cell(0x01), cell(0x02), cell(0x03),
    cell(0x04), cell(0x05), cell(0x06), {grid_cancel, P_CANCEL, 0x26, 9, 0},
};
// The menu functions pass 12 and 8 as plain row counts, so a changed table must stop the build
// until those calls are changed too.
static_assert(sizeof kPluralGrid / sizeof kPluralGrid[0] == 12);
static_assert(sizeof kGenitiveGrid / sizeof kGenitiveGrid[0] == 8);

int run_grid(const DevMenuRow *table, int rows, int title_prompt, const char *word) {
    char title[MAX_MENU_MSG + 1];
    set_title(title_prompt, word, title);
    // Cancel leaves this at -1; without the reset it would return the choice made in an earlier
    // grid.
    grid_choice = -1;
    // The font switch is shared with other icon cells, so it is set for this grid and put back
    // afterwards.
    int font6 = icon_cell_font6;
    icon_cell_font6 = status.language() == LA_GERMAN;
    menu_run(table, rows, title, 1, 1, 0);
    icon_cell_font6 = font6;
    return grid_choice;
}

// ---- NOUN INFORMATION MENU

extern const DevMenuRow kNounMenu7[];
// Declared ahead because row_has_plural switches between the two tables while both tables point
// back to it.
extern const DevMenuRow kNounMenu5[];

const char *yes_no(int on) {
    return prompt_text(on ? P_YES : P_NO);
}

// The value events of a row whose value text is value.
void value_events(int event, int position, const char *value) {
    if (event == ME_DRAW)
        menu_draw_value(position, value);
    else if (event == ME_SPEAK)
        menu_speak_text(value);
    else if (event == ME_PROMPT)
        audp_set_item_text(value);
}

// Flips the plural and swaps the table under the running menu. Table and row count must change
// together before the redraw, or seven rows would be read from a table of five.
void row_has_plural(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK) {
        ger_has_plural = !ger_has_plural;
        if (ger_has_plural) {
            // A plural that is switched on starts with ending 0, not with the one picked before it
            // was switched off.
            ger_plural_ending = 0;
            menutab = kNounMenu7;
            menu_rows = 7;
        } else {
            ger_plural_ending = -1;
            menutab = kNounMenu5;
            menu_rows = 5;
        }
        // The first shown row of the old table may not exist in the new one.
        menu_first = 0;
        menu_redraw(1);
        return;
    }
    value_events(event, position, yes_no(ger_has_plural));
}

void row_plural_ending(int event, int) {
    if (event != ME_ACTIVATE || !ger_has_plural) return;
    int e = ger_plural_ending_menu(menu_word);
    // A cancelled grid returns -1 and leaves the earlier ending in place.
    if (e >= 0) ger_plural_ending = e;
}

void row_umlaut(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK) {
        if (!ger_has_plural) return;
        ger_umlaut_in_plural = !ger_umlaut_in_plural;
        // Redraws just the value; the label has not changed.
        value_events(ME_DRAW, position, yes_no(ger_umlaut_in_plural));
        return;
    }
    value_events(event, position, yes_no(ger_umlaut_in_plural));
}

void row_genitive_ending(int event, int) {
    if (event != ME_ACTIVATE) return;
    int e = ger_genitive_ending_menu(menu_word);
    if (e >= 0) ger_genitive_ending = e;
}

void row_attribute(int event, int position) {
    // The handler is given a position, but the label and button calls want the row's index in the
    // table.
    int row = row_at(position);
    const char *value = ger_attribute_values[(ger_noun_attribute - 1) % 3];
    switch (event) {
        case ME_DRAW:
            menu_draw_label(row, ger_attribute_label, 0, 0);
            menu_draw_value(position, value);
            break;
        case ME_ACTIVATE:
        case ME_BACK:
            // Activate steps forward and wraps, 3 % 3 + 1 = 1; back steps down and wraps from 1 to
            // 3.
            if (event == ME_ACTIVATE)
                ger_noun_attribute = ger_noun_attribute % 3 + 1;
            else
                ger_noun_attribute = ger_noun_attribute == 1 ? 3 : ger_noun_attribute - 1;
            menu_draw_button(row);
            // Calls itself to draw because value was read before the change and still names the
            // old gender.
            row_attribute(ME_DRAW, position);
            break;
        case ME_SPEAK:
        case ME_PROMPT: {
            // The row has no prompt label: its label goes with its value.
            char text[64];
            snprintf(text, sizeof text, "%s = %s", ger_attribute_label, value);
            if (event == ME_SPEAK)
                menu_speak_text(text);
            else
                audp_set_item_text(text);
            break;
        }
        default:
            break;
    }
}

// The choices reach the caller's code here, so a menu left by Cancel does not change the code.
void row_noun_ok(int event, int) {
    if (event != ME_ACTIVATE) return;
    // An ending grid that was cancelled ends the menu as cancelled: nothing is stored.
    if (!ger_menu_cancelled && menu_code) ger_noun_store(menu_code, menu_word);
    in_menu = 0;
}

void row_noun_cancel(int event, int) {
    if (event != ME_ACTIVATE) return;
    ger_menu_cancelled = 1;
    in_menu = 0;
}

const DevMenuRow kNounMenu7[] = {
    {row_has_plural, P_HAS_PLURAL, 0x00, 1, 7 | MS_VALUE},
    {row_plural_ending, P_SELECT_PLURAL, 0x10, 2, 7},
    {row_umlaut, P_UMLAUT, 0x20, 3, 7 | MS_VALUE},
    {row_genitive_ending, P_SELECT_GENITIVE, 0x03, 4, 7},
    {row_attribute, -1, 0x13, 5, 7 | MS_VALUE},
    {row_noun_ok, P_OK, 0x16, 8, 0},
    {row_noun_cancel, P_CANCEL, 0x26, 9, 0},
};
// The rows shared with the longer table keep their positions, so they stay in place when the
// plural is switched off.
const DevMenuRow kNounMenu5[] = {
    {row_has_plural, P_HAS_PLURAL, 0x00, 1, 7 | MS_VALUE},
    {row_genitive_ending, P_SELECT_GENITIVE, 0x03, 4, 7},
    {row_attribute, -1, 0x13, 5, 7 | MS_VALUE},
    {row_noun_ok, P_OK, 0x16, 8, 0},
    {row_noun_cancel, P_CANCEL, 0x26, 9, 0},
};

// Called before the noun menu for a new word, so that the choices made for the last noun do not
// carry over.
void reset_noun_state() {
    ger_umlaut_in_plural = 0;
    ger_has_plural = 1;
    ger_noun_attribute = 1;
    ger_plural_ending = -1;
    ger_genitive_ending = -1;
    ger_menu_cancelled = 0;
}

// ---- texts of forms

// The word with its first letter a capital and without its stem marks.
void shown(const char *text, char *out, size_t size) {
    snprintf(out, size, "%s", text);
    wp_strip_tildes(out, int(strlen(out)));
    uint8_t u = uint8_t(out[0]);
    // Small and capital letters lie 32 apart in Windows-1252: 0xE4 (ä) becomes 0xC4 (Ä). 0xF7 is
    // the division sign, and ß (0xDF) lies outside the range because it has no capital there.
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) out[0] = char(u - 32);
}

// Appends the forms of wp_list slots from..to-1 to text: a form equal to the word left
// out, one holding the word as "-" and what follows it, any other whole; each after a
// blank, as long as the text stays within MAX_MSGBOX_LEN.
void append_forms(char *text, const char *word, int from, int to) {
    // The word is copied before text grows, because ger_delete_confirm passes the same buffer as
    // both. For Haus, the form Hauses is added as "-es", while Häuser is added whole.
    char plain[WP_MAX_WORD + 8];
    snprintf(plain, sizeof plain, "%s", word);
    wp_strip_tildes(plain, int(strlen(plain)));
    // The first empty slot ends the list, so the slots must be filled without gaps.
    for (int i = from; i < to && i < WP_LIST_SLOTS && wp_list[i].text[0]; i++) {
        char f[WP_TEXT_MAX + 2];
        snprintf(f, sizeof f, "%s", wp_list[i].text);
        wp_strip_tildes(f, int(strlen(f)));
        if (strcmp(f, plain) == 0) continue;
        char item[WP_TEXT_MAX + 4];
        // An empty word would be found at the start of each form and turn them all into "-" texts.
        const char *in = plain[0] ? strstr(f, plain) : nullptr;
        if (in)
            snprintf(item, sizeof item, "-%s", in + strlen(plain));
        else
            snprintf(item, sizeof item, "%s", f);
        size_t n = strlen(text), m = strlen(item);
        // No blank at the start of a line: the header may end with a line break.
        size_t gap = n && text[n - 1] != '\n' ? 1 : 0;
        // Stops at the first form that does not fit, even if a later one is shorter. The buffer
        // needs MAX_MSGBOX_LEN + 1 bytes for the closing zero.
        if (n + gap + m > size_t(MAX_MSGBOX_LEN)) break;
        if (gap) text[n++] = ' ';
        memcpy(text + n, item, m + 1);
    }
}

// The list is shared with the other word code, so each flow here that fills it empties it when
// done.
void clear_forms_list() {
    for (WpSlot &s : wp_list) s = WpSlot{};
}

// The length is asserted, not cut, so a caller with long text must shorten it first. Returns 1 for
// yes and 0 for any other answer.
int yes_no_box(const char *text) {
    ASSERT_TEXT(strlen(text) <= size_t(MAX_MSGBOX_LEN), "strlen(message) <= MAX_MSGBOX_LEN");
    return msgbox(MSGBOX_YESNO, text) == 6 ? 1 : 0;
}

// The forms list of a verb or an adjective with no typed letters to match.
template <typename Build>
int confirm_list(const char *header, const char *word, Build build) {
    // The builder reads the typed length from this global, so it is 0 just for the build and is
    // then restored.
    int typed = wp_typed_len;
    wp_typed_len = 0;
    build();
    wp_typed_len = typed;
    char text[MAX_MSGBOX_LEN + 1];
    char plain[WP_MAX_WORD + 8];
    snprintf(plain, sizeof plain, "%s", word);
    wp_strip_tildes(plain, int(strlen(plain)));
    // The header is itself a format string and receives the word as its single argument.
    snprintf(text, sizeof text, header, plain);
    append_forms(text, word, 0, WP_LIST_SLOTS);
    clear_forms_list();
    return yes_no_box(text);
}

// ---- storing

// Adds (or with replace, finds, deletes and adds) a word: its number, or a store error
// -1..-5.
int store(const char *word, const uint8_t *code, int replace) {
    // Results: -4 for a length outside 3 to 32, -5 for a character without a class, -3 when the
    // word to replace cannot be found, read or deleted; otherwise whatever wp_add_word returns.
    size_t len = strlen(word);
    if (len < 3 || len > 32) return -4;
    for (const char *p = word; *p; p++)
        if (get_wfc(uint8_t(*p)) < 0) return -5;
    if (replace) {
        char stored[WP_MAX_WORD + 8];
        snprintf(stored, sizeof stored, "%s", word);
        int n = wp_find_word(stored);
        // A second search is tried when the first finds nothing; number 0 means not found.
        if (!n) n = lang_find_word(stored);
        char text[WP_MAX_WORD + 2];
        if (!n || !wp_get_word_text(n, text) || !wp_delete_word(text)) return -3;
        // Adds the text read from the dictionary before the delete, not the word passed in, so the
        // entry keeps its stored spelling.
        return wp_add_word(text, code);
    }
    return wp_add_word(word, code);
}

void already_in_dictionary(const char *word) {
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, prompt_text(P_ALREADY), word);
    io_beep();
    msgbox(MSGBOX_OK, text);
    menu_refresh_screen();
}

void set_pos(uint8_t *code, int pos) {
    // The class sits in bits 1 to 4: class 13 becomes 0x1A. Bit 0 and the gender in bits 5 to 7
    // are kept.
    code[3] = uint8_t((code[3] & ~0x1E) | (pos & 15) << 1);
}

// Besides the plain noun 1, these are the combined classes ger_edit_word_info makes when a noun
// joins a stored word of class 3, 6 or 7.
bool is_noun(int pos) {
    return pos == 1 || pos == 2 || pos == 12 || pos == 13;
}

// "%s %s" of a and b into out (BUF256 bytes), cut where it would not fit.
void join(char *out, const char *a, const char *b) {
    size_t n = strnlen(a, BUF256 - 1);
    memcpy(out, a, n);
    if (n < BUF256 - 1) out[n++] = ' ';
    // The limit counts what is already written and leaves a byte for the closing zero; if a fills
    // the buffer, neither blank nor b is added.
    size_t m = strnlen(b, BUF256 - 1 - n);
    memcpy(out + n, b, m);
    out[n + m] = 0;
}

}  // namespace

// Returns the class or -1 after Cancel. The word is kept in menu_word because row_adjective needs
// it for its own title.
int ger_pos_menu(const char *word) {
    snprintf(menu_word, sizeof menu_word, "%s", word);
    char title[MAX_MENU_MSG + 1];
    set_title(P_POS_TITLE, word, title);
    ger_chosen_pos = -1;
    menu_run(kPosMenu, 7, title, 1, 1, 0);
    return ger_chosen_pos;
}

int ger_plural_ending_menu(const char *word) {
    return run_grid(kPluralGrid, 12, P_PLURAL_TITLE, word);
}

int ger_genitive_ending_menu(const char *word) {
    return run_grid(kGenitiveGrid, 8, P_GENITIVE_TITLE, word);
}

// Starts from whatever the noun globals hold and clears just the cancel flag, so the caller sets
// them beforehand, as ger_edit_word_info does with reset_noun_state. Returns 0 when cancelled,
// otherwise 1.
int ger_noun_info_menu(uint8_t *code, const char *word) {
    snprintf(menu_word, sizeof menu_word, "%s", word);
    menu_code = code;
    ger_menu_cancelled = 0;
    char title[MAX_MENU_MSG + 1];
    set_title(P_NOUN_TITLE, word, title);
    if (ger_has_plural)
        menu_run(kNounMenu7, 7, title, 1, 1, 0);
    else
        menu_run(kNounMenu5, 5, title, 1, 1, 0);
    menu_code = nullptr;
    return ger_menu_cancelled ? 0 : 1;
}

void ger_noun_store(uint8_t *code, const char *word) {
    uint16_t n = uint16_t(code[0] | code[1] << 8);
    // An unpicked ending must become 0 here: -1 masked with 15 would give 15 and mark the noun as
    // having no plural.
    int plural = !ger_has_plural ? 15 : ger_plural_ending < 0 ? 0 : ger_plural_ending;
    int genitive = ger_genitive_ending < 0 ? 0 : ger_genitive_ending;
    // Keeps the low five bits, clears the umlaut bits and sets both endings. Plural 3 and genitive
    // 2 over zero bits give 0x0600 | 0x4000 = 0x4600, stored low byte first as 0x00, 0x46.
    n = uint16_t((n & 0x1F) | (plural & 15) << 9 | (genitive & 7) << 13);
    code[0] = uint8_t(n);
    code[1] = uint8_t(n >> 8);
    // Without a plural there is nothing to umlaut.
    int umlaut = ger_umlaut_in_plural;
    // ger_set_umlaut_pos depends on this global, not on a parameter, so it is cleared for the call
    // and then restored to keep the menu's choice. The call must follow the write above, which
    // clears the umlaut bits.
    if (!ger_has_plural) ger_umlaut_in_plural = 0;
    ger_set_umlaut_pos(code, word);
    ger_umlaut_in_plural = umlaut;
    // Gender 3 becomes 0x60; the lower five bits, with the class from set_pos, stay as they are.
    code[3] = uint8_t((code[3] & ~0xE0) | (ger_noun_attribute & 7) << 5);
}

int ger_noun_forms_text(const uint8_t *code, const char *word) {
    uint16_t info = uint16_t(wp_code_value(code));
    char plural[GER_FORM_SIZE], dative[GER_FORM_SIZE], genitive[GER_FORM_SIZE];
    char w[GER_FORM_SIZE], p[GER_FORM_SIZE], d[GER_FORM_SIZE], g[GER_FORM_SIZE];
    // Plural ending 15 means no plural, so both plural forms show the text for none; the genitive
    // is singular and is built either way.
    if (((info >> 9) & 15) == 15) {
        snprintf(p, sizeof p, "%s", prompt_text(P_NONE));
        snprintf(d, sizeof d, "%s", prompt_text(P_NONE));
    } else {
        ger_noun_form(word, plural, info);
        ger_noun_form_b(word, dative, info);
        shown(plural, p, sizeof p);
        shown(dative, d, sizeof d);
    }
    ger_noun_form_c(word, genitive, info);
    shown(genitive, g, sizeof g);
    shown(word, w, sizeof w);
    char text[4 * GER_FORM_SIZE + 64];
    snprintf(text, sizeof text, prompt_text(P_NOUN_FORMS), w, p, d, g);
    return yes_no_box(text);
}

int ger_verb_forms_confirm(const char *word, const uint8_t *code, const char *header) {
    // The list is built inside confirm_list, after the typed length has been set to 0.
    return confirm_list(header, word, [&] { wp_verb_forms_text(word, code, 0, nullptr, nullptr); });
}

int ger_adj_forms_confirm(const uint8_t *code, const char *word, int part_of_speech) {
    return confirm_list(prompt_text(P_FORMS_HEADER), word, [&] {
        wp_adjective_forms_text(word, part_of_speech, 0, nullptr, nullptr);
    });
}

int ger_list_verb_forms(const char *word, const uint8_t *code, char *text, int count,
                        char *listing) {
    static const struct {
        int tense, person;
        const char *line;
    } kForms[9] = {
        {4, 1, "\t2nd Subjunctive 1st Person Singular: \t%s\n"},
        {4, 3, "\t2nd Subjunctive 2nd Person Singular: \t%s\n"},
        {4, 5, "\t2nd Subjunctive 3rd Person Singular: \t%s\n"},
        {4, 2, "\t2nd Subjunctive 1st Person Plural: \t%s\n"},
        {4, 4, "\t2nd Subjunctive 2nd Person Plural: \t%s\n"},
        {3, 1, "\t1st Subjunctive 1st Person Singular: \t%s\n"},
        {3, 3, "\t1st Subjunctive 2nd Person Singular: \t%s\n"},
        {3, 2, "\t1st Subjunctive 1st Person Plural: \t%s\n"},
        {3, 4, "\t1st Subjunctive 2nd Person Plural: \t%s\n"},
    };
    // A negative count starts at slot 0. The first slot is remembered so that text receives the
    // new forms and not those listed earlier.
    int first = count < 0 ? 0 : count, slot = first;
    for (const auto &f : kForms) {
        char form[GER_FORM_SIZE];
        // The form starts as the word itself and is rebuilt in place, so an unchanged text below
        // means there is no separate form to list.
        snprintf(form, sizeof form, "%s", word);
        lang_verb_form(form, f.tense, f.person, wp_code_class(code));
        if (listing) {
            size_t n = strlen(listing);
            // The caller gives room for every line.
            snprintf(listing + n, 4096, f.line, form);
        }
        // Tested after the listing line is written, so a repeated or unchanged form still gets its
        // labelled line but takes no slot.
        if (strcmp(form, word) == 0 || slot >= WP_LIST_SLOTS) continue;
        bool listed = false;
        for (int i = 0; i < slot && !listed; i++) listed = strcmp(wp_list[i].text, form) == 0;
        if (listed) continue;
        WpSlot &s = wp_list[slot++];
        s = WpSlot{};
        memcpy(s.code, code, 4);
        // Cut to 32 characters, the longest word store accepts.
        snprintf(s.text, sizeof s.text, "%.32s", form);
    }
    if (text) append_forms(text, word, first, slot);
    return 1;
}

// Returns 1 once the word is stored and 0 when the user cancels or the word is refused. The code
// is built in a local copy, so existing is not changed.
int ger_edit_word_info(char *word, int replace, const uint8_t *existing) {
    uint8_t code[4] = {0, 0, 0, 0};
    if (existing) memcpy(code, existing, 4);
    wp_entry_set_recent(code, 1);
    if (code[2] < 10) code[2] = 10;
    snprintf(menu_word, sizeof menu_word, "%s", word);
    int pos = ger_pos_menu(word);
    if (pos < 0) return 0;
    if (existing) {
        int old = wp_code_class(existing);
        // A stored word can take a second part of speech just in these pairs: a noun (1) added to
        // class 6 gives 12, and 5 added to class 4 gives 10. Other pairs are refused as already in
        // the dictionary, unless a replace keeps the same class.
        int combined = -1;
        if (pos == 1 && old == 3) combined = 2;
        if (pos == 1 && old == 6) combined = 12;
        if (pos == 1 && old == 7) combined = 13;
        if (pos == 5 && old == 4) combined = 10;
        // Changing a word's information keeps its part of speech.
        if (replace && pos == old) combined = old;
        if (combined < 0) {
            already_in_dictionary(word);
            return 0;
        }
        pos = combined;
    }
    // Set before the branches because the form builders receive the class inside the code.
    set_pos(code, pos);
    if (is_noun(pos)) {
        reset_noun_state();
        if (!ger_noun_info_menu(code, word)) return 0;
        if (!ger_noun_forms_text(code, word)) return 0;
    } else if (pos == 4) {
        if (!ger_verb_forms_confirm(word, code, prompt_text(P_FORMS_HEADER))) return 0;
    } else if (pos == 6 || pos == 7 || pos == 8) {
        if (!ger_adj_forms_confirm(code, word, pos)) return 0;
    } else if (pos == 3 || pos == 5) {
        // No base verb can be searched for: the irregular verb is refused.
        char text[MAX_MSGBOX_LEN + 1];
        snprintf(text, sizeof text, prompt_text(P_NO_BASE_VERB), word);
        msgbox(MSGBOX_OK, text);
        return 0;
    }
    // Lower-cases the caller's buffer, and does so after the questions, so a cancelled edit leaves
    // the word as typed. 0xC4 becomes 0xE4; 0xD7 is the multiplication sign and is skipped.
    for (char *p = word; *p; p++) {
        uint8_t u = uint8_t(*p);
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) *p = char(u + 32);
    }
    // A second part of speech goes into the word's own entry: it replaces the stored one.
    if (existing && !replace && wp_find_word(word)) replace = 1;
    int n = store(word, code, replace);
    if (n < 0) {
        wpmenu_store_error(n, word);
        return 0;
    }
    wp_word_used(n);
    if (pos == 5) ger_store_verb_forms(word, code, replace);
    return 1;
}

void ger_store_verb_forms(const char *word, const uint8_t *code, int replace) {
    int typed = wp_typed_len;
    wp_typed_len = 0;
    int count = wp_verb_forms_text(word, code, 0, nullptr, nullptr);
    wp_typed_len = typed;
    for (int i = 0; i < count && i < WP_LIST_SLOTS; i++) {
        char form[WP_TEXT_MAX + 1];
        snprintf(form, sizeof form, "%s", wp_list[i].text);
        // Uses the slot's own code. A form that cannot be stored is passed over and the rest still
        // go in.
        int n = store(form, wp_list[i].code, replace);
        if (n > 0) wp_word_used(n);
    }
    clear_forms_list();
}

// Without a prompt there is nothing to ask and the answer is yes. The forms come from wp_list,
// which the caller must have filled.
int ger_delete_confirm(const char *word, const uint8_t *code, const char *prompt) {
    if (!prompt) return 1;
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, "%s", word);
    // Cutting at the stem mark makes the stem the word to match: geh~en becomes geh, and the form
    // gehe is then shown as "-e".
    if (char *t = strchr(text, '~')) *t = 0;
    append_forms(text, text, 0, WP_LIST_SLOTS);
    char ask[2 * MAX_MSGBOX_LEN + 1];
    snprintf(ask, sizeof ask, prompt, text);
    // Prompt and forms together can pass the box limit, which yes_no_box asserts, so the text is
    // cut here.
    if (strlen(ask) > size_t(MAX_MSGBOX_LEN)) ask[MAX_MSGBOX_LEN] = 0;
    return yes_no_box(ask);
}

// Shortens a review line that is too wide, working on the part before the derivatives label and
// the part from it on. Returns null when the line fits, has no such label or no buffer is
// available.
char *ger_fit_info_line(const char *line) {
    if (text_width(line, 2) <= kInfoWidth) return nullptr;
    const char *d = strstr(line, prompt_text(P_DERIVATIVES));
    if (!d) return nullptr;
    // Drops the blank before the label, since join puts one back.
    const char *a_end = d > line && d[-1] == ' ' ? d - 1 : d;
    char a[BUF256], dtext[BUF256], head[BUF256];
    snprintf(a, sizeof a, "%.*s", int(a_end - line), line);
    snprintf(dtext, sizeof dtext, "%s", d);
    const char *colon = strchr(d, ':');
    // The line from its start up to and including the first ":" of the derivatives.
    snprintf(head, sizeof head, "%.*s", colon ? int(colon - line + 1) : int(strlen(line)), line);
    char result[BUF256];
    if (text_width(a, 2) <= kInfoWidth && text_width(head, 2) <= kInfoWidth) {
        // The line fits at least up to the colon, so the cut falls among the derivatives. The last
        // character kept is overwritten by 0x85, the Windows-1252 ellipsis: a cut of 60 leaves 59
        // characters and the ellipsis.
        int cut = wp_fit_text(line, kInfoWidth, 2);
        if (size_t(cut) >= strlen(line)) return nullptr;
        if (cut < 1) cut = 1;
        if (cut > int(BUF256) - 1) cut = int(BUF256) - 1;
        snprintf(result, sizeof result, "%.*s", cut, line);
        result[cut - 1] = char(0x85);
    } else if (text_width(a, 2) <= kInfoWidth) {
        if (text_width(dtext, 2) <= kInfoWidth) return nullptr;
        text_fit_ellipsis(2, dtext, kInfoWidth);
        join(result, a, dtext);
    } else {
        // Each part is fitted to the full width by itself, so the joined text can be wider than
        // kInfoWidth.
        text_fit_ellipsis(2, a, kInfoWidth);
        text_fit_ellipsis(2, dtext, kInfoWidth);
        join(result, a, dtext);
    }
    char *out = static_cast<char *>(buf_get(kFitCaller, BUF256));
    if (!out) return nullptr;
    snprintf(out, BUF256, "%s", result);
    return out;
}
