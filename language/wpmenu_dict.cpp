// The WORD PREDICTION DICTIONARY MENU and word editing: adding a word with its derivatives
// (English) or part of speech (French; German through its own word-information flow),
// changing a listed word's endings and deleting words.

#include <cstdio>
#include <cstring>
#include <string>

#include "language/ger_language.h"
#include "language/ger_menu.h"
#include "language/language.h"
#include "language/wp_input.h"
#include "language/wp_list.h"
#include "language/wpdbase.h"
#include "language/wpmenu.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "ui/menu.h"
#include "vocabulary/store_text.h"

namespace {

// Prompt numbers handed to prompt_text or msgbox_id. Some of the texts are formats that take one
// argument, such as P_ALREADY with the word and P_DERIVATIVE_LONG with the length limit, so a call
// must match its prompt.
enum {
    P_SPELLING = 103,
    P_NO_MEMORY = 111,
    P_MODEL_ADD = 886,
    P_MODEL_CHANGE = 923,
    P_DERIVATIVE_LONG = 890,
    P_TOO_SHORT = 891,
    P_CONFIRM_DERIVATIVES = 892,
    P_NO_DERIVATIVES = 893,
    P_ALREADY = 895,
    P_BAD_CHARS = 897,
    P_NOT_IN_DICT = 922,
    P_IRREGULAR_VERB = 924,
    P_DELETE = 976,
    P_DICT_TITLE = 919,
    P_LENGTH = 1285,
    P_UNSPECIFIED = 1286,
};
constexpr int WORD_MAX = 32;
// Counts the terminator: at most 255 characters of joined derivatives.
constexpr int DERIV_MAX = 256;
constexpr int APPENDIX_MAX = 7;
constexpr int FORM_SIZE = 128;  // a German noun form

// The row count is written again as 8 in wpmenu_dictionary, so the two must change together. The
// last row carries MS_PAGE_END.
const DevMenuRow kDictMenu[8] = {
    {wpmenu_add_word, 107, 0x00, 1, 0x07},       {wpmenu_delete_word, 108, 0x10, 2, 0x07},
    {wpmenu_review_method, 171, 0x20, 3, 0x17},  {wpmenu_review_display, 536, 0x03, 4, 0x07},
    {wpmenu_review_speaker, 537, 0x13, 5, 0x07}, {wpmenu_review_out, 538, 0x23, 6, 0x07},
    {menu_item_close, P_OK, 0x16, 8, 0x00},      {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

int language() {
    return int(status.language());
}

// The device's case rules on Windows-1252 letters.
uint8_t lower(uint8_t c) {
    // 0xD7 is the multiplication sign, which sits among the capitals and has no lower case.
    // Example: 0xC9 becomes 0xE9, while 0xD7 stays as it is.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return uint8_t(c + 32);
    return c;
}
// Defined through lower, so the two cannot disagree about what a capital is.
bool is_upper(uint8_t c) {
    return lower(c) != c;
}
bool is_lower(uint8_t c) {
    // 0xDF, the sharp s, counts as lower case although lower never produces it from a capital;
    // 0xF7 is the division sign and is left out.
    return (c >= 'a' && c <= 'z') || (c >= 0xDF && c != 0xF7);
}
void lower_text(char *s) {
    for (; *s; s++) *s = char(lower(uint8_t(*s)));
}

bool in_letter_set(uint8_t c) {
    const LangDef &L = lang_def[language()];
    for (int i = 0; i < L.num_chars; i++)
        if (uint8_t(L.letters[i]) == c) return true;
    return false;
}

// Every character, folded to lower case, a letter of the language, '{' or the hard space.
bool letters_ok(const char *word) {
    // An empty word passes, so the callers check the length themselves.
    for (const char *p = word; *p; p++) {
        uint8_t c = lower(uint8_t(*p));
        if (c != '{' && c != 0x80 && !in_letter_set(c)) return false;
    }
    return true;
}

// fmt must hold at most one %s, which receives word. A text longer than MAX_MSGBOX_LEN is cut.
void box(int type, const char *fmt, const char *word) {
    char text[MAX_MSGBOX_LEN + 1];
    snprintf(text, sizeof text, fmt, word);
    msgbox(type, text);
}

void status_msg(const char *fmt, const char *word) {
    char text[257];
    snprintf(text, sizeof text, fmt, word);
    show_status_msg(text);
}

// A word typed into buf (WORD_MAX + 1 bytes): 1, or 0 on Cancel or an empty entry.
int enter_word(char *buf, int prompt) {
    int len = 0;
    if (!store_enter_text(WORD_MAX, buf, &len, FN_OK, prompt_text(prompt), 0, 0, 1, 1)) return 0;
    // The reported length is forced into 0..WORD_MAX before it is used as an index, so the
    // terminator always lands inside buf.
    buf[len < 0 ? 0 : (len > WORD_MAX ? WORD_MAX : len)] = 0;
    return buf[0] != 0;
}

// Works in place. An entry of nothing but blanks becomes empty, and check_word then refuses it as
// too short.
void trim_blanks(char *w) {
    size_t n = strlen(w);
    while (n && w[n - 1] == ' ') w[--n] = 0;
}

// Checks a typed word: 1 when it may be used; else the refusal is shown.
int check_word(const char *w) {
    // Length is tested before the letters, so a word failing both tests shows just the length
    // message.
    if (strlen(w) < 3) {
        io_beep();
        msgbox_id(MSGBOX_OK, P_TOO_SHORT);
        return 0;
    }
    if (!letters_ok(w)) {
        io_beep();
        msgbox_id(MSGBOX_OK, P_BAD_CHARS);
        return 0;
    }
    return 1;
}

// A stored English word: its text without the appendix, the appendix and how many '{'.
struct Split {
    // base and appendix are always terminated; text beyond their sizes is cut. braces keeps the
    // length of the '{' run because the word must be put together again with the same number.
    char base[WP_MAX_WORD + 2] = "";
    char appendix[APPENDIX_MAX + 1] = "";
    int braces = 0;
};
// Cuts at the first '{' and skips the whole run. Example: "abc{{de" gives base "abc", braces 2 and
// appendix "de"; "abc" gives an empty appendix and braces 0.
Split split_word(const char *w) {
    Split s;
    snprintf(s.base, sizeof s.base, "%s", w);
    if (char *b = strchr(s.base, '{')) {
        char *a = b;
        while (*a == '{') a++, s.braces++;
        snprintf(s.appendix, sizeof s.appendix, "%s", a);
        *b = 0;
    }
    return s;
}

// The derivatives of word under a suffix combination: 1 with them joined, each followed by
// a blank, into out (DERIV_MAX bytes, 0x85 at its end when cut); 0 when one is longer than
// WORD_MAX characters.
int derivatives(int combo, int stem, const char *word, const char *appendix, char *out) {
    out[0] = 0;
    // A combination outside 1..963 or without a table entry is no error: the result is 1 with an
    // empty list, which the caller reads as a word without derivatives.
    if (combo < 1 || combo > 963 || !wp_suffix_combos[combo]) return 1;
    std::string all;
    const char *p = wp_suffix_combos[combo];
    while (*p) {
        char form[WP_TEXT_MAX + 1];
        int len = 0;
        const char *next = wp_expand_suffixes(p, stem, word, appendix, form, &len);
        if (len == WP_TEXT_MAX) {
            // The expansion stops at 32 characters; the same form of the word without its
            // first letter tells whether it stopped there or was cut.
            char shorter[WP_TEXT_MAX + 1];
            int n = 0;
            wp_expand_suffixes(p, stem, word + 1, appendix, shorter, &n);
            // Example: a form of exactly 32 characters gives 31 here and is kept, while one of 33
            // or more still fills all 32 and refuses the whole combination.
            if (n == WP_TEXT_MAX) return 0;
        }
        if (len) all += std::string(form) + " ";
        // Expansion goes on from where wp_expand_suffixes stopped, until the end of the
        // combination string is reached.
        p = next;
        if (*p == ',') continue;
        if (!*p) break;
    }
    // 255 characters still fit with the terminator. From 256 on the text is cut to 254 and 0x85,
    // the Windows-1252 ellipsis, makes it 255.
    if (all.size() >= size_t(DERIV_MAX)) {
        all.resize(DERIV_MAX - 2);
        all += char(0x85);
    }
    snprintf(out, DERIV_MAX, "%s", all.c_str());
    return 1;
}

// Stores an English word with code: its number, or 0 after the memory message.
int store_english(const char *text, const uint8_t *code) {
    int n = wp_add_word(text, code);
    // Zero and negative results are all failures and share one message. The word is marked as used
    // only after this test, when n is a real entry number.
    if (n <= 0) {
        msgbox_id(MSGBOX_OK, P_NO_MEMORY);
        io_beep();
        return 0;
    }
    wp_word_used(n);
    return n;
}

// Packs two bytes, low byte first: bits 0-11 the combination, bits 12-14 the stem mode, bit 15 the
// capital flag. Example: combination 5, stem 3 and capital 1 give 0xB005, so code[0] is 0x05 and
// code[1] is 0xB0. Bytes 2 and 3 are not touched.
void set_english_code(uint8_t *code, int combo, int stem, int capital) {
    unsigned v =
        unsigned(combo & 0x0FFF) | unsigned(stem & 7) << 12 | unsigned(capital ? 1 : 0) << 15;
    code[0] = uint8_t(v);
    code[1] = uint8_t(v >> 8);
}

// The German and French word to look up: lower case, without '~'.
void plain_lower(const char *in, char *out, size_t size) {
    // k + 1 < size keeps a byte for the terminator, so a longer word is cut. Example: "Ab~cd"
    // becomes "abcd".
    size_t k = 0;
    for (; *in && k + 1 < size; in++)
        if (*in != '~') out[k++] = char(lower(uint8_t(*in)));
    out[k] = 0;
}

void dictionary_delete(const char *word) {
    // German and French entries are found through their stem.
    char stored[WP_MAX_WORD + 8];
    // The lookup and the delete share this writable copy, so the delete uses whatever text the
    // lookup leaves in it. The caller's word stays unchanged.
    snprintf(stored, sizeof stored, "%s", word);
    if (language() == LA_GERMAN || language() == LA_FRENCH) {
        if (!wp_find_word_or_stem(stored)) {
            io_beep();
            return;
        }
    }
    if (!wp_delete_word(stored)) io_beep();
}

}  // namespace

void wpmenu_dictionary(int event, int) {
    // Other events are ignored, as this row has no value to draw, speak or reset.
    if (event != ME_ACTIVATE) return;
    menu_run(kDictMenu, 8, prompt_text(P_DICT_TITLE), 1, 1, 0);
}

void wpmenu_store_error(int result, const char *word) {
    char text[MAX_MSGBOX_LEN + 1];
    // Only the -1 text is a format that takes the word; the others are copied through "%s".
    // Results without a case of their own, such as -3, get the unspecified message.
    switch (result) {
        case -1:
            snprintf(text, sizeof text, prompt_text(P_ALREADY), word);
            break;
        case -2:
            snprintf(text, sizeof text, "%s", prompt_text(P_NO_MEMORY));
            break;
        case -4:
            snprintf(text, sizeof text, "%s", prompt_text(P_LENGTH));
            break;
        case -5:
            snprintf(text, sizeof text, "%s", prompt_text(P_BAD_CHARS));
            break;
        default:
            snprintf(text, sizeof text, "%s", prompt_text(P_UNSPECIFIED));
            break;
    }
    msgbox(MSGBOX_OK, text);
    io_beep();
}

// Both stem and code may be null when the caller doesn't need them. word must have room for one
// more character, since a '~' may be inserted.
int wpmenu_find_related_word(char *word, char *stem, uint8_t *code) {
    char probe[WP_MAX_WORD + 8];
    plain_lower(word, probe, sizeof probe);
    // Longest probe first, so the closest relative wins. Example: "parler" is tried as "parler",
    // "parle" and "parl"; a word of three letters is never tried.
    for (int len = int(strlen(probe)); len >= 4; len--) {
        probe[len] = 0;
        char found[WP_MAX_WORD + 8];
        // A fresh copy each round, because wp_find_stem gets a writable buffer and probe must stay
        // intact for the next shortening.
        snprintf(found, sizeof found, "%s", probe);
        uint8_t c[4];
        int n = wp_find_stem(found, c, 0);
        if (n <= 0) continue;
        char text[WP_MAX_WORD + 2];
        if (!wp_get_word(n, c, text)) continue;
        if (stem) snprintf(stem, WP_MAX_WORD + 2, "%s", text);
        if (code) memcpy(code, c, 4);
        // The found word's stem mark goes into the typed word at the same place.
        if (const char *t = strchr(text, '~')) {
            size_t at = size_t(t - text);
            size_t wl = strlen(word);
            // The mark is inserted only if its place lies within the typed word, the word has none
            // yet and the longer word stays within WP_MAX_WORD.
            if (at <= wl && !strchr(word, '~') && wl + 1 <= WP_MAX_WORD) {
                // Moves the tail together with its terminator. Example: found "ab~cd" and typed
                // "abxy" give at = 2, so the typed word becomes "ab~xy".
                memmove(word + at + 1, word + at, wl - at + 1);
                word[at] = '~';
            }
        }
        return n;
    }
    return 0;
}

void wpmenu_add_word(int event, int) {
    if (event != ME_ACTIVATE) return;
    char word[WORD_MAX + 1] = "";
    // Asks again until the word passes check_word. Cancel or an empty entry leaves the loop
    // through the return.
    for (;;) {
        if (!enter_word(word, P_SPELLING)) {
            wp_list_reset(1);
            menu_refresh_screen();
            return;
        }
        trim_blanks(word);
        if (check_word(word)) break;
    }
    int lang = language();
    if (lang == LA_GERMAN || lang == LA_FRENCH) {
        char stem[WP_MAX_WORD + 2] = "";
        uint8_t code[4] = {0, 0, 0, 0};
        // One byte more than word has, for the '~' that wpmenu_find_related_word may insert into a
        // word of full length.
        char typed[WORD_MAX + 2];
        snprintf(typed, sizeof typed, "%s", word);
        int n = wpmenu_find_related_word(typed, stem, code);
        // The related word's code goes on only when its stored stem is the found word.
        char plain[WP_MAX_WORD + 2];
        plain_lower(stem, plain, sizeof plain);
        char typed_plain[WP_MAX_WORD + 2];
        plain_lower(typed, typed_plain, sizeof typed_plain);
        // n > 0 is needed because an empty stem would match over zero characters. Example: a found
        // "chant" is a beginning of "chanter" and counts as related; a found "parler" is no
        // beginning of "parlons", so no code goes on.
        bool related = n > 0 && strncmp(plain, typed_plain, strlen(plain)) == 0;
        lower_text(typed);
        if (lang == LA_GERMAN)
            ger_edit_word_info(typed, 0, related ? code : nullptr);
        else
            wpmenu_part_of_speech(typed, 0, related ? code : nullptr);
    } else {
        wpmenu_add_word_flow(word, 0);
    }
    wp_list_reset(1);
    menu_refresh_screen();
}

// With change 1 the old entry is deleted before the dialogue starts, so each way out after that
// has to store something: Cancel puts the old text and code back, and an accepted model stores the
// new code. A refused model only asks again. Any return added after the delete must restore the
// entry too.
void wpmenu_add_word_flow(const char *typed, int change) {
    if (language() == LA_GERMAN || language() == LA_FRENCH) return;
    Split w = split_word(typed);
    // Must be read before lower_text removes the capitals. Example: "Paris" gives 1, while "USA"
    // gives 0 because its second letter is a capital as well.
    int capital = is_upper(uint8_t(w.base[0])) && is_lower(uint8_t(w.base[1]));
    lower_text(w.base);

    uint8_t code[4] = {0, 0, 0, 0};
    char old_text[WP_MAX_WORD + 2] = "";
    uint8_t old_code[4] = {0, 0, 0, 0};
    if (int n = wp_find_word(w.base)) {
        if (!change) {
            box(MSGBOX_OK, prompt_text(P_ALREADY), w.base);
            return;
        }
        wp_get_word(n, old_code, old_text);
        // set_english_code later rewrites bytes 0 and 1 only, so bytes 2 and 3 of the changed
        // entry are carried over.
        memcpy(code, old_code, 4);
        // It is stored again at the end.
        wp_delete_word(old_text);
    } else if (change) {
        io_beep();
        return;
    }
    // A changed word keeps its own stem mode; 0 means that the model's mode is taken below.
    int stem = change ? wp_code_stem_mode(code) : 0;

    char model[WORD_MAX + 1] = "";
    for (;;) {
        if (!enter_word(model, change ? P_MODEL_CHANGE : P_MODEL_ADD)) {
            // Cancelling the model question does not yet give up a new word: it can still be
            // stored without derivatives. 6 is the message box's Yes.
            if (change) {
                store_english(old_text, old_code);
            } else {
                char q[MAX_MSGBOX_LEN + 1];
                snprintf(q, sizeof q, prompt_text(P_NO_DERIVATIVES), w.base);
                if (msgbox(MSGBOX_YESNO, q) == 6) {
                    // Combination 0 lies below the range that derivatives() accepts and so stands
                    // for none.
                    set_english_code(code, 0, 0, capital);
                    wp_entry_set_recent(code, 1);
                    std::string text = w.base;
                    if (w.braces || w.appendix[0])
                        text += std::string(w.braces ? w.braces : 1, '{') + w.appendix;
                    store_english(text.c_str(), code);
                }
            }
            return;
        }
        trim_blanks(model);
        if (!check_word(model)) continue;
        char mlow[WORD_MAX + 1];
        snprintf(mlow, sizeof mlow, "%s", model);
        lower_text(mlow);
        Split m = split_word(mlow);
        // The model is looked up by its base alone, in lower case and without an appendix, like
        // the new word itself.
        int mn = wp_find_word(m.base);
        if (!mn) {
            io_beep();
            status_msg(prompt_text(P_NOT_IN_DICT), model);
            continue;
        }
        uint8_t mcode[4];
        char mtext[WP_MAX_WORD + 2];
        wp_get_word(mn, mcode, mtext);
        Split ms = split_word(mtext);
        int combo = wp_code_combo(mcode);
        int use_stem = stem ? stem : wp_code_stem_mode(mcode);
        char appendix[APPENDIX_MAX + 1];
        snprintf(appendix, sizeof appendix, "%s", w.appendix);
        // The word's own appendix applies unless the stem mode is 3 or 4 or the model was stored
        // with a '{'; then the model's replaces it, even by an empty one.
        if (use_stem == 3 || use_stem == 4 || ms.braces)
            snprintf(appendix, sizeof appendix, "%s", ms.appendix);

        char list[DERIV_MAX];
        if (!derivatives(combo, use_stem, w.base, appendix, list)) {
            io_beep();
            char t[257];
            snprintf(t, sizeof t, prompt_text(P_DERIVATIVE_LONG), WORD_MAX);
            show_status_msg(t);
            continue;
        }
        char q[MAX_MSGBOX_LEN + 1];
        // A model without derivatives is accepted too, but the question then asks whether to store
        // the word without any.
        if (list[0])
            snprintf(q, sizeof q, prompt_text(P_CONFIRM_DERIVATIVES), list);
        else
            snprintf(q, sizeof q, prompt_text(P_NO_DERIVATIVES), w.base);
        // Anything but Yes goes back to the model question; up to here nothing new has been
        // stored.
        if (msgbox(MSGBOX_YESNO, q) != 6) continue;

        set_english_code(code, combo, use_stem, capital);
        if (!change) wp_entry_set_recent(code, 1);
        std::string text = w.base;
        // The word's own '{' count wins over the model's, and an appendix without any gets one so
        // that split_word can separate it again. Example: word "xyz" with model "abc{{de" is
        // stored as "xyz{{de".
        int braces = ms.braces && !w.braces ? ms.braces : w.braces;
        if (appendix[0] && !braces) braces = 1;
        if (braces) text += std::string(size_t(braces), '{') + appendix;
        if (!store_english(text.c_str(), code) && change) {
            // The word was taken out to be stored again: put the old one back.
            wp_add_word(old_text, old_code);
        }
        return;
    }
}

void wpmenu_delete_word(int event, int) {
    if (event != ME_ACTIVATE) return;
    char word[WORD_MAX + 1] = "";
    bool ok = enter_word(word, P_SPELLING) && strlen(word) >= 3;
    if (ok) {
        // Only the part before the first blank is looked up: "hand shoe" becomes "hand".
        if (char *b = strchr(word, ' ')) *b = 0;
        lower_text(word);
        if (!letters_ok(word)) {
            io_beep();
            ok = false;
        }
    }
    if (ok && language() == LA_GERMAN) {
        char stored[WP_MAX_WORD + 8];
        // A writable copy for the lookup; word keeps the typed spelling for the messages and for
        // the comparison with the noun's forms.
        snprintf(stored, sizeof stored, "%s", word);
        int n = wp_find_word_or_stem(stored);
        if (!n) {
            io_beep();
            status_msg(prompt_text(P_NOT_IN_DICT), word);
        } else {
            uint8_t code[4];
            wp_get_word(n, code, nullptr);
            int pos = wp_code_class(code);
            // These four classes take the noun path, which skips the irregular verb check and
            // deletes up to three further forms.
            bool noun = pos == 1 || pos == 2 || pos == 12 || pos == 13;
            char verb[WP_MAX_WORD + 8];
            if (!noun && lang_verb_infinitive(verb, word)) {
                io_beep();
                box(MSGBOX_OK, prompt_text(P_IRREGULAR_VERB), word);
            } else if (noun) {
                if (ger_delete_confirm(stored, code, prompt_text(P_DELETE))) {
                    // The noun goes with the forms stored as words of their own.
                    uint16_t info = uint16_t(code[0] | code[1] << 8);
                    char form[3][FORM_SIZE];
                    ger_noun_form(stored, form[0], info);
                    ger_noun_form_b(stored, form[1], info);
                    ger_noun_form_c(stored, form[2], info);
                    if (!wp_delete_word(stored)) io_beep();
                    for (auto &f : form) {
                        char plain[FORM_SIZE];
                        plain_lower(f, plain, sizeof plain);
                        // An empty form or one equal to the typed word is skipped. The result is
                        // ignored, since a form need not have an entry of its own.
                        if (plain[0] && strcmp(plain, word) != 0) wp_delete_word(plain);
                    }
                }
            } else {
                // The question shows the word without '~', while stored keeps it for the delete.
                char shown[WP_MAX_WORD + 8];
                snprintf(shown, sizeof shown, "%s", stored);
                wp_strip_tildes(shown, int(strlen(shown)));
                char q[MAX_MSGBOX_LEN + 1];
                snprintf(q, sizeof q, prompt_text(P_DELETE), shown);
                // The delete runs only after Yes, and the beep means that it failed.
                if (msgbox(MSGBOX_YESNO, q) == 6 && !wp_delete_word(stored)) io_beep();
            }
        }
    } else if (ok) {
        char shown[WORD_MAX + 1];
        snprintf(shown, sizeof shown, "%s", word);
        wp_strip_tildes(shown, int(strlen(shown)));
        char q[MAX_MSGBOX_LEN + 1];
        snprintf(q, sizeof q, prompt_text(P_DELETE), shown);
        if (msgbox(MSGBOX_YESNO, q) == 6) dictionary_delete(word);
    }
    // Reached on every outcome, including Cancel and refused words.
    wp_list_reset(1);
    menu_refresh_screen();
}

void wpmenu_change_endings(const char *word) {
    int lang = language();
    if (lang == LA_GERMAN) {
        // The lookup gets this copy, and the same copy then goes to the editor with the entry's
        // code. Nothing happens when the word is not found.
        char w[WP_MAX_WORD + 8];
        snprintf(w, sizeof w, "%s", word);
        uint8_t code[4];
        int n = wp_find_word_or_stem(w);
        if (n && wp_get_word(n, code, nullptr)) ger_edit_word_info(w, 1, code);
    } else if (lang != LA_FRENCH) {
        wpmenu_add_word_flow(word, 1);
    }
}

void wpmenu_delete_listed(const char *word) {
    char shown[WP_MAX_WORD + 2];
    snprintf(shown, sizeof shown, "%s", word);
    // Only the shown text loses its appendix; dictionary_delete gets the listed word whole.
    if (char *b = strchr(shown, '{')) *b = 0;
    wp_strip_tildes(shown, int(strlen(shown)));
    char q[MAX_MSGBOX_LEN + 1];
    snprintf(q, sizeof q, prompt_text(P_DELETE), shown);
    if (msgbox(MSGBOX_YESNO, q) == 6) dictionary_delete(word);
}
