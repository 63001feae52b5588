// The language table. Letters are bytes of Windows code page 1252.

#include "language/language.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "access/serial_text.h"
#include "language/fr_language.h"
#include "language/ger_language.h"
#include "language/word_forms.h"
#include "language/wordpred.h"
#include "language/wp_list.h"
#include "language/wpdbase.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "speech/Speech.h"
#include "ui/Editor.h"
#include "ui/menu.h"

namespace {

// '~' is the stem mark of stored German and French words; French '_' stands for the hard
// space that joins the words of a multi-word entry.
constexpr char kEnglish[] = "'-abcdefghijklmnopqrstuvwxyz";
// A byte's place in this string is its letter-set position, and the capacity table is indexed the
// same way. Moving a letter means moving its capacity too.
constexpr char kGerman[] =
    "'-abcdefghijklmnopqrstuvwxyz~"
    "\xDF\xE4\xF6\xFC";
constexpr char kFrench[] =
    "'-_abcdefghijklmnopqrstuvwxyz~"
    "\xE0\xE2\xE7\xE8\xE9\xEA\xEB\xEE\xEF\xF4\xF9\xFB\xFC";
constexpr char kSpanish[] =
    "'-abcdefghijklmnopqrstuvwxyz"
    "\xE0\xE1\xE7\xE8\xE9\xED\xF1\xF2\xF3\xFA\xFC";
// The string is split around the accented letters because a hex escape takes in every hex digit
// that follows: \xE0 directly before "bcde" would be read as one long escape.
constexpr char kSwedish[] =
    "'-a"
    "\xE0"
    "bcde"
    "\xE9"
    "fghijklmnopqrstuvwxyz"
    "\xE4\xE5\xF6\xFC";
constexpr char kDutch[] =
    "'-abcdefghijklmnopqrstuvwxyz"
    "\xEB\xEF";
// Norwegian uses the Danish letters without the final one.
constexpr char kDanish[] =
    "'-abcdefghijklmnopqrstuvwxyz"
    "\xE5\xE6\xE9\xF8\xFC";

// These counts must equal the first field of each lang_def row. The - 1 leaves out the terminating
// zero. Norwegian is the exception, with 32 of the 33 Danish letters.
static_assert(sizeof kEnglish - 1 == 28 && sizeof kGerman - 1 == 33 && sizeof kFrench - 1 == 43 &&
              sizeof kSpanish - 1 == 39 && sizeof kSwedish - 1 == 34 && sizeof kDutch - 1 == 30 &&
              sizeof kDanish - 1 == 33);

// Recency-list capacities by letter-set position. Dutch and Danish add up past the block's
// 8192 slots; the store gives each list only what is left (see wpdbase).
constexpr int32_t kEnglishCaps[] = {5,   5,   508, 463, 803, 410, 311, 340, 284, 328,
                                    303, 77,  82,  309, 463, 180, 180, 672, 44,  400,
                                    965, 467, 135, 156, 237, 7,   29,  24};
constexpr int32_t kGermanCaps[] = {5,   5,   480, 460, 800, 410, 310, 340, 280, 320, 300,
                                   75,  80,  300, 460, 180, 180, 660, 45,  400, 945, 460,
                                   130, 150, 230, 10,  10,  25,  5,   5,   30,  20,  20};
// The two marks, '_' at position 2 and '~' at position 29, have capacity 0 and so get no recency
// slots.
constexpr int32_t kFrenchCaps[] = {5,   5,   0,   460, 430, 730, 400, 310, 330, 270, 310,
                                   300, 75,  80,  300, 450, 170, 170, 620, 45,  390, 900,
                                   430, 130, 150, 230, 10,  30,  25,  0,   30,  30,  30,
                                   30,  30,  30,  30,  30,  30,  30,  30,  30,  30};
constexpr int32_t kSpanishCaps[] = {5,   5,   480, 450, 770, 410, 310, 340, 280, 310, 300, 75,  80,
                                    300, 460, 180, 180, 520, 45,  390, 930, 450, 130, 150, 230, 10,
                                    30,  25,  30,  30,  30,  30,  30,  30,  30,  30,  30,  30,  30};
constexpr int32_t kSwedishCaps[] = {5,   5,  490, 10,  450, 790, 410, 310, 10, 340, 280, 320,
                                    300, 75, 80,  300, 460, 180, 180, 650, 45, 400, 930, 410,
                                    130, 50, 150, 230, 10,  30,  25,  30,  30, 30};
constexpr int32_t kDutchCaps[] = {5,   5,   508, 463, 803, 410, 311, 340, 284, 328,
                                  303, 77,  82,  309, 463, 180, 180, 672, 44,  400,
                                  965, 467, 135, 156, 237, 7,   29,  24,  30,  30};
// Norwegian uses the first 32.
constexpr int32_t kDanishCaps[] = {5,   5,   500, 460, 770, 410, 310, 340, 280, 320, 300,
                                   75,  80,  300, 460, 180, 180, 660, 45,  400, 945, 460,
                                   130, 150, 230, 10,  30,  25,  30,  30,  30,  30,  30};

static_assert(sizeof kEnglishCaps / 4 == 28 && sizeof kGermanCaps / 4 == 33 &&
              sizeof kFrenchCaps / 4 == 43 && sizeof kSpanishCaps / 4 == 39 &&
              sizeof kSwedishCaps / 4 == 34 && sizeof kDutchCaps / 4 == 30 &&
              sizeof kDanishCaps / 4 == 33);

}  // namespace

// Every language speaks through the one text-to-speech engine: synthesizer code 0.
const LangDef lang_def[MAX_LANG] = {
    {28, ".ENG", kEnglish, kEnglishCaps, 0}, {33, ".GER", kGerman, kGermanCaps, 0},
    {43, ".FRE", kFrench, kFrenchCaps, 0},   {39, ".SPA", kSpanish, kSpanishCaps, 0},
    {34, ".SWE", kSwedish, kSwedishCaps, 0}, {30, ".DUT", kDutch, kDutchCaps, 0},
    {33, ".DAN", kDanish, kDanishCaps, 0},   {32, ".NOR", kDanish, kDanishCaps, 0},
};

void lang_table_init() {
    status.set(187, 0, 3, LA_ENGLISH);
}

// ---- language switching and the form entry points

int lang_available = 0;
// The builders leave their result here, and null means no form was made. The string must come from
// malloc or a relative, since free_morphed releases it with free.
char *MorphedWord = nullptr;

namespace {
// Filled by position, so the order must follow the fields of LangBuilders.
const LangBuilders kRealBuilders = {ger_morph_noun,     ger_morph_verb, ger_morph_adjective,
                                    fr_noun_morph,      fr_verb_morph,  fr_adj_morph,
                                    ger_verb_infinitive};
}  // namespace

LangBuilders lang_builders = kRealBuilders;

void lang_set_builders_for_test(const LangBuilders *b) {
    // A null pointer restores the real builders.
    lang_builders = b ? *b : kRealBuilders;
}

void lang_scan_dictionaries() {
    // The PC reports every synthesizer present.
    const unsigned synth_mask = 0xFFFF;
    // Rebuilt from zero on each scan, so a dictionary that has been removed loses its bit. Bit n
    // stands for row n of lang_def.
    lang_available = 0;
    for (int n = 0; n < MAX_LANG; n++) {
        char name[64];
        snprintf(name, sizeof name, "VOC\\WP_DICT%s", lang_def[n].extension);
        // snprintf cuts a long name without failing, so a name that fills the buffer is taken as a
        // sign of truncation.
        ASSERT_TEXT(strlen(name) < sizeof name - 1, "strlen(DictName) < sizeof(DictName) - 1");
        if (_access(name, 0) == 0 && (synth_mask >> lang_def[n].synthesizer & 1))
            lang_available |= 1 << n;
    }
}

void SetLanguage(int L) {
    if (!(L >= LA_ENGLISH && L < MAX_LANG)) {
        ASSERT_TEXT(false, "NewLang >= LA_ENGLISH && NewLang < MAX_LANG");
        status.set_language(LA_ENGLISH);
        return;
    }
    lang_scan_dictionaries();
    // Set ahead of the early return, so the synthesizer code is refreshed even when the language
    // stays the same.
    status.set(187, 4, 7, lang_def[L].synthesizer);
    // The language in force decides, whether or not its dictionary exists.
    if (unsigned(L) == status.language()) return;
    Notice notice;
    notice.Open(prompt_text(236), 0);
    // The order matters: prediction stops first, changed words are saved while the old language is
    // still in force, and only then is the language switched and the dictionary freed and loaded
    // again. Prediction comes back only if it was on before.
    bool was_on = status.bit(137, 0);
    if (was_on) wp_off();
    if (wp_dict_changed) wp_dict_save();
    status.set_language(unsigned(L));
    wp_dict_free();
    wp_dict_init(1);
    wp_dict_load(nullptr);
    if (was_on) wp_on();
    notice.Close();
}

namespace {

bool to_computer() {
    return status.bit(133, 4) && !status.bit(133, 5);
}

char upper(char c) {
    uint8_t u = uint8_t(c);
    // In code page 1252 the accented small letters lie 32 above their capitals, so \xE9 becomes
    // \xC9. \xF7 is the division sign, and \xDF and \xFF have no capital at that distance, so
    // these stay unchanged.
    if ((u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) return char(u - 32);
    return c;
}

void free_morphed() {
    free(MorphedWord);
    MorphedWord = nullptr;
}

// The shared procedure of the three entry points; build calls the language's builder.
template <typename Build>
void form_entry(char *word, bool noun, Build build) {
    unsigned lang = status.language();
    if (lang == LA_ENGLISH) return;
    // Cleared first, so that a pointer found after the build can only be a new result.
    MorphedWord = nullptr;
    char *pool = nullptr;
    int end = 0, last = 0, len = 0;
    if (word) {
        // A noun is cut at its first blank and put in lower case, while other words lose only
        // trailing blanks and may keep inner ones. This happens in the caller's buffer and remains
        // even when no form is built.
        if (noun) {
            if (char *b = strchr(word, ' ')) *b = 0;
            crt_strlwr(word);
        } else {
            int n = int(strlen(word));
            while (n > 0 && word[n - 1] == ' ') word[--n] = 0;
        }
        build(word);
    } else {
        pool = static_cast<char *>(buf_get(104, BUF64));
        if (!pool) return;
        // Without a word from the caller, the current word is fetched into the pool buffer. A
        // length of 0 skips the build, and the null check below then returns the buffer.
        len = wp_current_word(pool, 62, &end, &last, 1);
        if (len) build(pool);
    }
    if (!MorphedWord) {
        if (pool) buf_free(&pool);
        return;
    }
    if (status.bit(10, 4))
        for (char *p = MorphedWord; *p; p++) *p = upper(*p);
    if (word) {
        // The caller's buffer holds 128 bytes.
        snprintf(word, 128, "%s", MorphedWord);
        free_morphed();
        return;
    }
    Editor *e = crntedit;
    if (e) {
        // The word and the blank typed after it are replaced.
        int count = len + 1;
        // The connected computer has its own copy of the text, so the command stored from status
        // byte 140 on, at most 20 bytes, is sent once for each character to be replaced: 5 times
        // for a 4-letter word and its blank.
        if (to_computer() && status.b[140]) {
            char cmd[21];
            memcpy(cmd, &status.b[140], 20);
            cmd[20] = 0;
            for (int i = 0; i < count; i++) {
                uint8_t *b = static_cast<uint8_t *>(buf_get(105, BUF64));
                if (!b) break;
                memcpy(b, cmd, strlen(cmd));
                // The buffer is not freed here after the call; each pass takes a new one.
                if (serial_send_buffer(b, int(strlen(cmd)), 1) != 1) break;
            }
        }
        // At the very end of the text there is no blank to take along. A word at 10 to 14 is
        // selected up to 15 if the text has 15 characters, and up to 14 if it has only 14.
        int from = end - len, to = end + 1 <= e->m_iTextLen ? end + 1 : end;
        e->SetSel(from, to);
        e->DeleteSel();
        char text[260];
        // Puts back the blank that was deleted with the word.
        snprintf(text, sizeof text, "%s ", MorphedWord);
        lang_put_word(text);
    }
    free_morphed();
    buf_free(&pool);
}

}  // namespace

// The form number matters only for German; the French builder takes the word alone. In other
// languages nothing is built, so no replacement is made.
void lang_noun_form(char *word, int form) {
    form_entry(word, true, [&](char *w) {
        if (status.language() == LA_GERMAN)
            lang_builders.ger_noun(w, form);
        else if (status.language() == LA_FRENCH)
            lang_builders.fr_noun(w);
    });
}

void lang_verb_form(char *word, int tense, int person, int extra) {
    form_entry(word, false, [&](char *w) {
        if (status.language() == LA_GERMAN)
            lang_builders.ger_verb(w, tense, person, extra);
        else if (status.language() == LA_FRENCH)
            lang_builders.fr_verb(w, tense, person, extra);
    });
}

// The two languages use different arguments: German takes a, b and c, French takes a, c and d.
void lang_adjective_form(char *word, int a, int b, int c, int d) {
    form_entry(word, false, [&](char *w) {
        if (status.language() == LA_GERMAN)
            lang_builders.ger_adjective(w, a, b, c);
        else if (status.language() == LA_FRENCH)
            lang_builders.fr_adjective(w, a, c, d);
    });
}

int lang_verb_infinitive(char *out, const char *word) {
    if (status.language() != LA_GERMAN) return 0;
    return lang_builders.ger_infinitive(out, word) ? 1 : 0;
}

void lang_put_word(const char *text) {
    Editor *e = crntedit;
    if (!e) return;
    e->TypeText(text);
    // Only text typed into the workspace or the notebook is passed on to the computer; other
    // editors just receive it. The terminating zero is not sent.
    if (to_computer() && (e == workspace || e == notebook)) {
        size_t n = strlen(text);
        uint8_t *b = static_cast<uint8_t *>(buf_get(106, n + 1));
        if (b) {
            memcpy(b, text, n);
            serial_send_buffer(b, int(n), 1);
        }
    }
    if (status.bit(9, 6)) {
        bool nb = e == notebook;
        // The notebook speaks with its own setting, taken from status byte 30. The earlier value
        // goes back after speaking, and spch_set_voice follows each change.
        unsigned old = status.get(127, 4, 7);
        if (nb) {
            status.set(127, 4, 7, status.get(30, 0, 3));
            spch_set_voice(0);
        }
        spch_say(text);
        if (nb) {
            status.set(127, 4, 7, old);
            spch_set_voice(0);
        }
    }
}

// Returns the word's number, counted from 1, or 0 if it is not listed. The search starts at the
// number found for the stem and stops at the first word that sorts after the one sought, so the
// list must be in strcmp order.
int lang_find_word(char *word) {
    uint8_t code[4];
    int n = wp_find_stem(word, code, 3);
    if (n < 1) return 0;
    char text[WP_MAX_WORD + 2];
    int total = wp_word_count();
    for (; n <= total; n++) {
        if (!wp_get_word(n, code, text)) return 0;
        int c = strcmp(word, text);
        if (c == 0) return n;
        if (c < 0) return 0;
    }
    return 0;
}

void lang_choice_handler(int event, int position) {
    if (event != 2) return;
    // Both halves of the position are added and numbering starts at 1: 0x12 gives 2 + 1 + 1 = 4,
    // or 10 when menu_first is set. Clearing in_menu comes last, once the chosen item is in place.
    int item = (position & 15) + (position >> 4) + 1;
    if (menu_first) item += 6;
    menu_chosen_item = item;
    in_menu = 0;
}
