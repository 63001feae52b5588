// German word forms: noun plurals and cases, verb conjugation and adjective comparison and
// declension. Forms are assembled with '+' boundary marks and finished by ordered spelling
// rules that drop the marks.

#include "language/ger_language.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "language/ger_menu.h"
#include "language/language.h"
#include "language/wpdbase.h"
#include "runtime/assert.h"
#include "runtime/crt.h"

// Every text below is Windows-1252: \xE4 a-umlaut, \xF6 o-umlaut, \xFC u-umlaut, \xDF sharp
// s, \xC4 \xD6 \xDC the capitals.

char ger_participle_text[GER_PARTICIPLE_SIZE + 1] = "";
// Set to 1 when a call of ger_morph_verb has built a participle, whose text then stands in
// ger_participle_text. Each call clears both before it does anything else, so the pair describes
// the latest call.
int ger_participle_flag = 0;

namespace {

// One byte less than the buffers, which leaves room for the terminator that copy and cat write.
constexpr int kText = GER_VERB_SIZE - 1;  // longest working text

// The device's single-byte case rule.
bool is_upper(uint8_t u) {
    // 0xD7 lies inside the block of accented capitals but is the multiplication sign, so it has no
    // lower case.
    return (u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7);
}
bool is_lower(uint8_t u) {
    // 0xF7 is the division sign. Sharp s (0xDF) and 0xFF are left out of the range because
    // subtracting 32 from them does not give their capital.
    return (u >= 'a' && u <= 'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7);
}
// In this code page a capital and its small letter lie 32 apart, for A-Z as for the accented
// letters: 0xC4 plus 32 is 0xE4.
char lower(char c) {
    return is_upper(uint8_t(c)) ? char(uint8_t(c) + 32) : c;
}
void lower_in_place(char *s) {
    for (; *s; s++) *s = lower(*s);
}

// Bounded copies into the working texts (GER_VERB_SIZE bytes): what does not fit is cut.
void copy(char *out, const char *s) {
    size_t n = strnlen(s, kText);
    // memmove, so that out and s may overlap.
    memmove(out, s, n);
    out[n] = 0;
}
void cat(char *out, const char *s) {
    // The room left is kText minus what out already holds, so the sum cannot pass kText as long as
    // out itself was within it.
    size_t n = strlen(out), m = strnlen(s, kText - n);
    memmove(out + n, s, m);
    out[n + m] = 0;
}
bool ends_with(const char *s, const char *end) {
    size_t n = strlen(s), m = strlen(end);
    return n >= m && memcmp(s + n - m, end, m) == 0;
}
bool starts_with(const char *s, const char *start) {
    return strncmp(s, start, strlen(start)) == 0;
}
// Replaces the m characters at p by r.
void replace_at(char *text, char *p, size_t m, const char *r) {
    // p must point into text with at least m characters after it, and r must not lie inside text,
    // since the move below would shift it.
    size_t rl = strlen(r), tail = strlen(p + m);
    // A result that would not fit leaves the text unchanged instead of cutting it.
    if (strlen(text) - m + rl > size_t(kText)) return;
    // The tail moves first, terminator included, because a longer r would otherwise overwrite its
    // start.
    memmove(p + rl, p + m, tail + 1);
    memcpy(p, r, rl);
}

// The code of word from the dictionary, by its spelling or by its stored spelling with the
// stem mark; false when it is not there or its code cannot be read.
bool look_up(const char *word, uint8_t *code) {
    int n = wp_find_word(word);
    if (!n) {
        size_t len = strlen(word);
        // The second search works on a copy of its own with room for eight more characters, so the
        // caller's word is not touched. The copy can be freed straight away because the result is
        // a number, not a pointer into it.
        char *tilded = static_cast<char *>(malloc(len + 9));
        ASSERT_TEXT(tilded, "tilded");
        if (!tilded) return false;
        memcpy(tilded, word, len + 1);
        n = lang_find_word(tilded);
        free(tilded);
    }
    return n && wp_get_word(n, code, nullptr);
}

// A cleared result buffer in MorphedWord.
bool new_result(size_t size) {
    // The previous result is freed here, so pointers to it end with this call, and a builder must
    // not be given MorphedWord itself as its word. The new buffer is zeroed: an empty first
    // character later means that no form was built.
    free(MorphedWord);
    MorphedWord = static_cast<char *>(calloc(size, 1));
    ASSERT_TEXT(MorphedWord, "MorphedWord");
    return MorphedWord != nullptr;
}
// Leaves null rather than an empty text, which is how a caller sees that the word has no such
// form.
void drop_result() {
    free(MorphedWord);
    MorphedWord = nullptr;
}

}  // namespace

// ---- nouns

namespace {

// Indexed by the plural and genitive numbers kept in a word's dictionary value, so the order is
// part of the stored data: a new ending may go at the end, but none may move.
const char *const kNounEndings[12] = {"",    "n", "en", "ns", "s",   "es",
                                      "ses", "e", "er", "se", "nen", "ien"};
// Pairs of a plain vowel and its umlaut, read two at a time by ger_umlaut. The text has to be
// split before the capital A: a hex escape takes in every hex digit that follows, so \xFC directly
// followed by A would become one escape. The word tables below split their texts for the same
// reason.
const char kUmlautPairs[] =
    "a\xE4o\xF6u\xFC"
    "A\xC4O\xD6U\xDC";

struct NounInfo {
    // umlaut is the position of the vowel that changes, counted from the end of the word with 1 as
    // the last letter, and 0 for no change. plural and genitive index kNounEndings; plural 15
    // means that the noun has no plural.
    int umlaut, plural, genitive;
};
NounInfo noun_info(uint16_t n) {
    // Umlaut in bits 5-8, plural in bits 9-12, genitive in bits 13-15; the low five bits are not
    // used here. For example 0xB060 gives umlaut 3, plural 8 and genitive 5, which turns Haus into
    // Häuser and Hauses.
    return {(n >> 5) & 15, (n >> 9) & 15, (n >> 13) & 7};
}
// Builds the plural in three steps: umlaut, loss of a foreign ending, then the plural ending. The
// umlaut must come first because its position counts from the end of the whole singular. out holds
// GER_FORM_SIZE bytes and stays empty for a noun without a plural.
void plural_of(const char *word, char *out, NounInfo i) {
    out[0] = 0;
    if (i.plural == 15) return;
    snprintf(out, GER_FORM_SIZE, "%s", word);
    int len = int(strlen(out));
    // The test against len keeps the index inside the word when the position is larger than the
    // word is long. For Haus with umlaut 3 the index is 4 - 3 = 1, the a.
    if (i.umlaut && i.umlaut <= len) out[len - i.umlaut] = ger_umlaut(out[len - i.umlaut]);
    // With the ending -en, a noun in -um or -us loses those two letters and one in -a loses the a:
    // Museum gives Museen, Virus gives Viren, Firma gives Firmen.
    if (i.plural == 2 && len >= 3) {
        if (ends_with(out, "um") || ends_with(out, "us"))
            out[len - 2] = 0;
        else if (out[len - 1] == 'a')
            out[len - 1] = 0;
    }
    size_t n = strlen(out);
    snprintf(out + n, GER_FORM_SIZE - n, "%s", ger_noun_ending(i.plural));
}

// The dative plural is the plural with an n added, unless it already ends in n or s: Häuser gives
// Häusern, while Frauen and Autos stay. A noun without a plural keeps out empty.
void dative_of(const char *word, char *out, NounInfo i) {
    plural_of(word, out, i);
    size_t n = strlen(out);
    if (!n || out[n - 1] == 'n' || out[n - 1] == 's') return;
    // Without room for both the n and the terminator the plural is left as it is.
    if (n + 1 < size_t(GER_FORM_SIZE)) out[n] = 'n', out[n + 1] = 0;
}

// The genitive singular is the unchanged word with its ending; neither the umlaut nor the
// shortening of the plural applies to it.
void genitive_of(const char *word, char *out, NounInfo i) {
    snprintf(out, GER_FORM_SIZE, "%s%s", word, ger_noun_ending(i.genitive));
}

bool is_vowel(char c) {
    // The test of c comes first because strchr also finds the terminating zero, which would make
    // the end of a text count as a vowel.
    return c && strchr("aeiou\xE4\xF6\xFC", lower(c));
}

}  // namespace

const char *ger_noun_ending(int index) {
    // Any other index gives an empty ending, so the stored plural values 12 to 14 add nothing to
    // the word.
    return index >= 0 && index <= 11 ? kNounEndings[index] : "";
}

// Compares with the first letter of each pair, so a letter without an umlaut, or one that already
// has it, comes back unchanged.
char ger_umlaut(char c) {
    for (int i = 0; kUmlautPairs[i]; i += 2)
        if (kUmlautPairs[i] == c) return kUmlautPairs[i + 1];
    return c;
}

// The plural from the raw 16-bit noun value, for callers that hold that value rather than a
// dictionary entry. out takes GER_FORM_SIZE bytes and is empty when the value says that there is
// no plural.
void ger_noun_form(const char *word, char *out, uint16_t info) {
    plural_of(word, out, noun_info(info));
}
// The same for the dative plural.
void ger_noun_form_b(const char *word, char *out, uint16_t info) {
    dative_of(word, out, noun_info(info));
}
// The same for the genitive singular, which exists even where the value says that there is no
// plural.
void ger_noun_form_c(const char *word, char *out, uint16_t info) {
    genitive_of(word, out, noun_info(info));
}

// Form 1 is the plural, 2 the genitive singular, 3 the dative plural and 4 the word itself with a
// capital. The word's class decides where its endings come from. The returns before new_result
// leave MorphedWord as it was; after that point a failure leaves it null.
void ger_morph_noun(char *word, int form) {
    if (!word || !word[0]) return;
    uint8_t code[4];
    bool known = look_up(word, code);
    NounInfo info{0, 0, 0};
    // Class 0 stands for a word that is not in the dictionary; it takes the last branch below.
    int pos = known ? wp_code_class(code) : 0;
    // For these four classes the value in the code is a noun value, laid out as noun_info reads
    // it.
    if (pos == 1 || pos == 2 || pos == 12 || pos == 13) {
        info = noun_info(uint16_t(wp_code_value(code)));
    } else if (pos == 4 || pos == 5) {
        // An infinitive used as a noun: its plural is the word itself and its genitive adds -s, as
        // in des Essens.
        info = {0, 0, 4};
    } else {
        // Any other word: a genitive in -s, or nounified; it has no plural.
        if (form == 1 || form == 3) return;
        // Only the genitive ending can take effect here, as forms 1 and 3 have already returned.
        info = {0, 4, 4};
    }
    if (!new_result(GER_FORM_SIZE)) return;
    switch (form) {
        case 1:
            plural_of(word, MorphedWord, info);
            break;
        case 2:
            genitive_of(word, MorphedWord, info);
            break;
        case 3:
            dative_of(word, MorphedWord, info);
            break;
        case 4:
            snprintf(MorphedWord, GER_FORM_SIZE, "%s", word);
            break;
        default:
            drop_result();
            return;
    }
    // A noun marked as having no plural ends up here for forms 1 and 3, and its empty text becomes
    // null.
    if (!MorphedWord[0]) {
        drop_result();
        return;
    }
    // German nouns are written with a capital. is_lower guards the subtraction, so capitals and
    // characters without one stay as they are.
    if (is_lower(uint8_t(MorphedWord[0]))) MorphedWord[0] = char(uint8_t(MorphedWord[0]) - 32);
}

// Writes into a noun's code the vowel that takes the umlaut in the plural, as the distance from
// the word's end that plural_of reads. The word is searched backwards for an a, o or u. The other
// bits of the 16-bit value, low byte first, are kept.
void ger_set_umlaut_pos(uint8_t *code, const char *word) {
    uint16_t n = uint16_t(code[0] | code[1] << 8);
    // The old position is cleared and stored before the tests below, so each early return leaves
    // the noun without an umlaut.
    n = uint16_t(n & ~(15 << 5));
    code[0] = uint8_t(n);
    code[1] = uint8_t(n >> 8);
    int len = int(strlen(word));
    if (!ger_umlaut_in_plural || len < 2) return;
    // Vowels at the very end of the word are skipped, so the search begins at the last consonant.
    // A word made of vowels alone gets no position.
    int i = len - 1;
    while (i >= 0 && is_vowel(word[i])) i--;
    if (i < 0) return;
    int found = -1;
    // Walks towards the start until a vowel decides. In Haus the s is passed, the u has an a
    // before it, and found becomes 1, the a.
    for (; i >= 0 && found < 0; i--) {
        char c = lower(word[i]);
        if (c == 'a' || c == 'o') {
            found = i;
        } else if (c == '\xE4' || c == '\xF6' || c == '\xFC') {
            // The vowel nearest the end already has its umlaut, so the plural does not add
            // another.
            return;
        } else if (c == 'u' && i > 0) {
            // A u depends on the letter before it. After a consonant it takes the umlaut itself;
            // in au the a takes it, since the plural has äu; after e, i, o or ä nothing changes
            // and the search ends.
            char b = lower(word[i - 1]);
            if (!is_vowel(b))
                found = i;
            else if (b == 'e' || b == 'i' || b == 'o' || b == '\xE4')
                return;
            else if (b == 'a')
                found = i - 1;
        }
    }
    if (found < 0) return;
    // For Haus this is 4 - 1 = 3, the value that plural_of takes back from the length to reach the
    // a.
    int u = len - found;
    // The field has four bits; a larger distance would run over into the plural index.
    if (u > 15) return;
    n = uint16_t(n | u << 5);
    code[0] = uint8_t(n);
    code[1] = uint8_t(n >> 8);
}

// ---- verbs

namespace {

// These verbs get neither an imperative nor a present participle from ger_verb_endings.
const char *const kModalVerbs[] = {"k\xF6nnen", "sollen",   "wollen",
                                   "m\xFCssen", "m\xF6gen", "d\xFCrfen"};
// An inseparable prefix stays fixed to the verb and takes the place of ge- in the past participle:
// besuchen, besucht.
const char *const kInseparable[] = {"be", "ent", "er", "ver", "miss", "hinter", "emp", "zer"};
// A separable prefix stands before the finished form, so ge- comes after it: mitmachen,
// mitgemacht. The order in both lists is free, because ger_split_prefix takes the longest match.
const char *const kSeparable[] = {"ab",
                                  "an",
                                  "auf",
                                  "aus",
                                  "bei",
                                  "dar",
                                  "ein",
                                  "fest",
                                  "her",
                                  "herein",
                                  "hin",
                                  "hinaus",
                                  "hoch",
                                  "kopf",
                                  "los",
                                  "mit",
                                  "nach",
                                  "sauber",
                                  "statt",
                                  "um",
                                  "vor",
                                  "vorbei",
                                  "weg",
                                  "weiter",
                                  "wieder",
                                  "zu",
                                  "zur\xFC"
                                  "ck",
                                  "zusammen"};
// The counts catch a lost comma, which would silently join two neighbouring texts into one.
static_assert(sizeof kInseparable / sizeof kInseparable[0] == 8);
static_assert(sizeof kSeparable / sizeof kSeparable[0] == 28);

// Past personal endings by first, second, third singular, first, second, third plural.
const char *const kPastEndings[6] = {"", "++st", "", "+en", "+t", "+en"};

// Infinitive, past stem, past participle, present third singular, second-subjunctive stem,
// present first singular, second singular, first and third plural, second plural.
struct VerbRow {
    // In the order of the C_ names below. An empty text means that the form follows from the stem
    // by rule.
    const char *col[9];
};
// In the current spelling. The verbs whose stem ends in "t" and whose third singular changes
// its vowel give their second singular too (halten: the stem's "t" stays in it).
const VerbRow kVerbs[] = {
    {{"backen", "buk", "gebacken", "", "", "", "", "", ""}},
    {{"befehlen", "befahl", "befohlen", "befiehlt", "bef\xF6hle", "", "", "", ""}},
    {{"beginnen", "begann", "begonnen", "", "beg\xF6nne", "", "", "", ""}},
    {{"bei\xDF"
      "en",
      "biss", "gebissen", "", "", "", "", "", ""}},
    {{"bergen", "barg", "geborgen", "birgt", "b\xFCrge", "", "", "", ""}},
    {{"bersten", "barst", "geborsten", "birst", "", "", "birst", "", ""}},
    {{"biegen", "bog", "gebogen", "", "", "", "", "", ""}},
    {{"bieten", "bot", "geboten", "", "", "", "", "", ""}},
    {{"binden", "band", "gebunden", "", "", "", "", "", ""}},
    {{"bitten", "bat", "gebeten", "", "", "", "", "", ""}},
    {{"blasen", "blies", "geblasen", "bl\xE4st", "", "", "", "", ""}},
    {{"bleiben", "blieb", "geblieben", "", "", "", "", "", ""}},
    {{"bleichen", "blich", "geblichen", "", "", "", "", "", ""}},
    {{"braten", "briet", "gebraten", "br\xE4t", "", "", "br\xE4tst", "", ""}},
    {{"brechen", "brach", "gebrochen", "bricht", "", "", "", "", ""}},
    {{"brennen", "brannte", "gebrannt", "", "brennte", "", "", "", ""}},
    {{"bringen", "brachte", "gebracht", "", "", "", "", "", ""}},
    {{"denken", "dachte", "gedacht", "", "", "", "", "", ""}},
    {{"dingen", "dang", "gedungen", "", "", "", "", "", ""}},
    {{"dreschen", "drasch", "gedroschen", "drischt", "", "", "", "", ""}},
    {{"dringen", "drang", "gedrungen", "", "", "", "", "", ""}},
    {{"d\xFCnken", "deuchte", "gedeucht", "", "deuchte", "", "", "", ""}},
    {{"d\xFCrfen", "durfte", "gedurft", "darf", "", "darf", "", "", ""}},
    {{"empfehlen", "empfahl", "empfohlen", "empfiehlt", "empf\xF6hle", "", "", "", ""}},
    {{"erl\xF6schen", "erlosch", "erloschen", "erlischt", "", "", "", "", ""}},
    {{"essen", "a\xDF", "gegessen", "isst", "", "", "", "", ""}},
    {{"fahren", "fuhr", "gefahren", "f\xE4hrt", "", "", "", "", ""}},
    {{"fallen", "fiel", "gefallen", "f\xE4llt", "", "", "", "", ""}},
    {{"fangen", "fing", "gefangen", "f\xE4ngt", "", "", "", "", ""}},
    {{"fechten", "focht", "gefochten", "ficht", "", "", "fichtst", "", ""}},
    {{"finden", "fand", "gefunden", "", "", "", "", "", ""}},
    {{"flechten", "flocht", "geflochten", "flicht", "", "", "flichtst", "", ""}},
    {{"fliegen", "flog", "geflogen", "", "", "", "", "", ""}},
    {{"fliehen", "floh", "geflohen", "", "", "", "", "", ""}},
    {{"flie\xDF"
      "en",
      "floss", "geflossen", "", "", "", "", "", ""}},
    {{"fressen", "fra\xDF", "gefressen", "frisst", "", "", "", "", ""}},
    {{"frieren", "fror", "gefroren", "", "", "", "", "", ""}},
    {{"geben", "gab", "gegeben", "gibt", "", "", "", "", ""}},
    {{"geb\xE4ren", "gebar", "geboren", "", "", "", "", "", ""}},
    {{"gedeihen", "gedieh", "gediehen", "", "", "", "", "", ""}},
    {{"gehen", "ging", "gegangen", "", "", "", "", "", ""}},
    {{"gelingen", "gelang", "gelungen", "", "", "", "", "", ""}},
    {{"gelten", "galt", "gegolten", "gilt", "g\xF6lte", "", "giltst", "", ""}},
    {{"genesen", "genas", "genesen", "", "", "", "", "", ""}},
    {{"genie\xDF"
      "en",
      "genoss", "genossen", "", "", "", "", "", ""}},
    {{"geschehen", "geschah", "geschehen", "geschieht", "", "", "", "", ""}},
    {{"gewinnen", "gewann", "gewonnen", "", "gew\xF6nne", "", "", "", ""}},
    {{"gie\xDF"
      "en",
      "goss", "gegossen", "", "", "", "", "", ""}},
    {{"gleichen", "glich", "geglichen", "", "", "", "", "", ""}},
    {{"gleiten", "glitt", "geglitten", "", "", "", "", "", ""}},
    {{"glimmen", "glomm", "geglommen", "", "", "", "", "", ""}},
    {{"graben", "grub", "gegraben",
      "gr\xE4"
      "bt",
      "", "", "", "", ""}},
    {{"greifen", "griff", "gegriffen", "", "", "", "", "", ""}},
    {{"g\xE4ren", "gor", "gegoren", "", "", "", "", "", ""}},
    {{"haben", "hatte", "gehabt", "hat", "", "", "hast", "", ""}},
    {{"halten", "hielt", "gehalten", "h\xE4lt", "", "", "h\xE4ltst", "", ""}},
    {{"hangen", "hing", "gehangen", "h\xE4ngt", "", "", "", "", ""}},
    {{"hauen", "haute", "gehauen", "", "", "", "", "", ""}},
    {{"heben", "hob", "gehoben", "", "", "", "", "", ""}},
    {{"hei\xDF"
      "en",
      "hie\xDF",
      "gehei\xDF"
      "en",
      "", "", "", "", "", ""}},
    {{"helfen", "half", "geholfen", "hilft", "h\xFClfe", "", "", "", ""}},
    {{"h\xE4ngen", "hing", "gehangen", "", "", "", "", "", ""}},
    {{"kennen", "kannte", "gekannt", "", "kennte", "", "", "", ""}},
    {{"knien", "kniete", "gekniet", "kniet", "", "knie", "kniest", "knien", "kniet"}},
    {{"klimmen", "klomm", "geklommen", "", "", "", "", "", ""}},
    {{"klingen", "klang", "geklungen", "", "", "", "", "", ""}},
    {{"kneifen", "kniff", "gekniffen", "", "", "", "", "", ""}},
    {{"kommen", "kam", "gekommen", "", "", "", "", "", ""}},
    {{"kreischen", "krisch", "gekrischen", "", "", "", "", "", ""}},
    {{"kriechen", "kroch", "gekrochen", "", "", "", "", "", ""}},
    {{"k\xF6nnen", "konnte", "gekonnt", "kann", "", "kann", "", "", ""}},
    {{"laden", "lud", "geladen",
      "l\xE4"
      "dt",
      "", "",
      "l\xE4"
      "dst",
      "", ""}},
    {{"lassen", "lie\xDF", "gelassen", "l\xE4sst", "", "", "", "", ""}},
    {{"laufen", "lief", "gelaufen", "l\xE4uft", "", "", "", "", ""}},
    {{"leiden", "litt", "gelitten", "", "", "", "", "", ""}},
    {{"leihen", "lieh", "geliehen", "", "", "", "", "", ""}},
    {{"lesen", "las", "gelesen", "liest", "", "", "", "", ""}},
    {{"liegen", "lag", "gelegen", "", "", "", "", "", ""}},
    {{"l\xFCgen", "log", "gelogen", "", "", "", "", "", ""}},
    {{"mahlen", "mahlte", "gemahlen", "mahlt", "", "", "", "", ""}},
    {{"meiden", "mied", "gemieden", "", "", "", "", "", ""}},
    {{"melken", "molk", "gemolken", "milkt", "", "", "", "", ""}},
    {{"messen", "ma\xDF", "gemessen", "misst", "", "", "", "", ""}},
    {{"misslingen", "misslang", "misslungen", "", "", "", "", "", ""}},
    {{"m\xF6gen", "mochte", "gemocht", "mag", "", "mag", "", "", ""}},
    {{"m\xFCssen", "musste", "gemusst", "muss", "", "muss", "", "", ""}},
    {{"nehmen", "nahm", "genommen", "nimmt", "", "", "", "", ""}},
    {{"nennen", "nannte", "genannt", "", "nennte", "", "", "", ""}},
    {{"pfeifen", "pfiff", "gepfiffen", "", "", "", "", "", ""}},
    {{"pflegen", "pflog", "gepflogen", "", "", "", "", "", ""}},
    {{"preisen", "pries", "gepriesen", "", "", "", "", "", ""}},
    {{"quellen", "quoll", "gequollen", "quillt", "", "", "", "", ""}},
    {{"raten", "riet", "geraten", "r\xE4t", "", "", "r\xE4tst", "", ""}},
    {{"reiben", "rieb", "gerieben", "", "", "", "", "", ""}},
    {{"reiten", "ritt", "geritten", "", "", "", "", "", ""}},
    {{"rei\xDF"
      "en",
      "riss", "gerissen", "", "", "", "", "", ""}},
    {{"rennen", "rannte", "gerannt", "", "rennte", "", "", "", ""}},
    {{"riechen", "roch", "gerochen", "", "", "", "", "", ""}},
    {{"ringen", "rang", "gerungen", "", "", "", "", "", ""}},
    {{"rinnen", "rann", "geronnen", "", "r\xF6nne", "", "", "", ""}},
    {{"rufen", "rief", "gerufen", "", "", "", "", "", ""}},
    {{"saufen", "soff", "gesoffen", "s\xE4uft", "", "", "", "", ""}},
    {{"saugen", "sog", "gesogen", "", "", "", "", "", ""}},
    {{"schaffen", "schuf", "geschaffen", "", "", "", "", "", ""}},
    {{"schallen", "scholl", "geschollen", "", "", "", "", "", ""}},
    {{"scheiden", "schied", "geschieden", "", "", "", "", "", ""}},
    {{"scheinen", "schien", "geschienen", "", "", "", "", "", ""}},
    {{"schei\xDF"
      "en",
      "schiss", "geschissen", "", "", "", "", "", ""}},
    {{"schelten", "schalt", "gescholten", "schilt", "sch\xF6lte", "", "schiltst", "", ""}},
    {{"scheren", "schor", "geschoren", "", "", "", "", "", ""}},
    {{"schieben", "schob", "geschoben", "", "", "", "", "", ""}},
    {{"schie\xDF"
      "en",
      "schoss", "geschossen", "", "", "", "", "", ""}},
    {{"schinden", "schindete", "geschunden", "", "", "", "", "", ""}},
    {{"schlafen", "schlief", "geschlafen",
      "schl\xE4"
      "ft",
      "", "", "", "", ""}},
    {{"schlagen", "schlug", "geschlagen", "schl\xE4gt", "", "", "", "", ""}},
    {{"schleichen", "schlich", "geschlichen", "", "", "", "", "", ""}},
    {{"schleifen", "schliff", "geschliffen", "", "", "", "", "", ""}},
    {{"schlei\xDF"
      "en",
      "schliss", "geschlissen", "", "schlisse", "", "", "", ""}},
    {{"schlie\xDF"
      "en",
      "schloss", "geschlossen", "", "", "", "", "", ""}},
    {{"schlingen", "schlang", "geschlungen", "", "", "", "", "", ""}},
    {{"schmei\xDF"
      "en",
      "schmiss", "geschmissen", "", "", "", "", "", ""}},
    {{"schmelzen", "schmolz", "geschmolzen", "schmilzt", "", "", "", "", ""}},
    {{"schnauben", "schnob", "geschnoben", "", "", "", "", "", ""}},
    {{"schneiden", "schnitt", "geschnitten", "", "", "", "", "", ""}},
    {{"schrecken", "schrak", "geschrocken", "schrickt", "", "", "", "", ""}},
    {{"schreiben", "schrieb", "geschrieben", "", "", "", "", "", ""}},
    {{"schreien", "schrie", "geschrien", "", "", "", "", "", ""}},
    {{"schreiten", "schritt", "geschritten", "", "", "", "", "", ""}},
    {{"schweigen", "schwieg", "geschwiegen", "", "", "", "", "", ""}},
    {{"schwellen", "schwoll", "geschwollen", "schwillt", "schw\xF6lle", "", "", "", ""}},
    {{"schwimmen", "schwamm", "geschwommen", "", "schw\xF6mme", "", "", "", ""}},
    {{"schwinden", "schwand", "geschwunden", "", "", "", "", "", ""}},
    {{"schwingen", "schwang", "geschwungen", "", "", "", "", "", ""}},
    {{"schw\xE4ren", "schwor", "geschworen", "", "", "", "", "", ""}},
    {{"schw\xF6ren", "schwor", "geschworen", "", "", "", "", "", ""}},
    {{"sehen", "sah", "gesehen", "sieht", "", "", "", "", ""}},
    {{"sein", "war", "gewesen", "ist", "", "bin", "bist", "sind", "seid"}},
    {{"senden", "sandte", "gesandt", "", "sendete", "", "", "", ""}},
    {{"sieden", "sott", "gesotten", "", "", "", "", "", ""}},
    {{"singen", "sang", "gesungen", "", "", "", "", "", ""}},
    {{"sinken", "sank", "gesunken", "", "", "", "", "", ""}},
    {{"sinnen", "sann", "gesonnen", "", "s\xF6nne", "", "", "", ""}},
    {{"sitzen", "sa\xDF", "gesessen", "", "", "", "", "", ""}},
    {{"sollen", "sollte", "gesollt", "soll", "sollte", "soll", "", "", ""}},
    {{"speien", "spie", "gespien", "", "", "", "", "", ""}},
    {{"spinnen", "spann", "gesponnen", "", "sp\xF6nne", "", "", "", ""}},
    {{"splei\xDF"
      "en",
      "spliss", "gesplissen", "", "", "", "", "", ""}},
    {{"sprechen", "sprach", "gesprochen", "spricht", "", "", "", "", ""}},
    {{"sprie\xDF"
      "en",
      "spross", "gesprossen", "", "", "", "", "", ""}},
    {{"springen", "sprang", "gesprungen", "", "", "", "", "", ""}},
    {{"stechen", "stach", "gestochen", "sticht", "", "", "", "", ""}},
    {{"stehen", "stand", "gestanden", "", "st\xFCnde", "", "", "", ""}},
    {{"stehlen", "stahl", "gestohlen", "stiehlt", "st\xF6hle", "", "", "", ""}},
    {{"steigen", "stieg", "gestiegen", "", "", "", "", "", ""}},
    {{"sterben", "starb", "gestorben", "stirbt", "st\xFCrbe", "", "", "", ""}},
    {{"stieben", "stob", "gestoben", "", "", "", "", "", ""}},
    {{"stinken", "stank", "gestunken", "", "", "", "", "", ""}},
    {{"sto\xDF"
      "en",
      "stie\xDF",
      "gesto\xDF"
      "en",
      "st\xF6\xDFt", "", "", "", "", ""}},
    {{"streichen", "strich", "gestrichen", "", "", "", "", "", ""}},
    {{"streiten", "stritt", "gestritten", "", "", "", "", "", ""}},
    {{"tragen", "trug", "getragen", "tr\xE4gt", "", "", "", "", ""}},
    {{"treffen", "traf", "getroffen", "trifft", "", "", "", "", ""}},
    {{"treiben", "trieb", "getrieben", "", "", "", "", "", ""}},
    {{"treten", "trat", "getreten", "tritt", "", "", "trittst", "", ""}},
    {{"triefen", "troff", "getroffen", "", "", "", "", "", ""}},
    {{"trinken", "trank", "getrunken", "", "", "", "", "", ""}},
    {{"tr\xFCgen", "trog", "getrogen", "", "", "", "", "", ""}},
    {{"tun", "tat", "getan", "", "", "", "", "", ""}},
    {{"verderben", "verdarb", "verdorben", "verdirbt", "verd\xFCrbe", "", "", "", ""}},
    {{"verdrie\xDF"
      "en",
      "verdross", "verdrossen", "", "", "", "", "", ""}},
    {{"vergessen", "verga\xDF", "vergessen", "vergisst", "", "", "", "", ""}},
    {{"verlieren", "verlor", "verloren", "", "", "", "", "", ""}},
    {{"verzeihen", "verzieh", "verziehen", "", "", "", "", "", ""}},
    {{"wachsen", "wuchs", "gewachsen",
      "w\xE4"
      "chst",
      "", "", "", "", ""}},
    {{"waschen", "wusch", "gewaschen", "w\xE4scht", "", "", "", "", ""}},
    {{"weben", "wob", "gewoben", "", "", "", "", "", ""}},
    {{"weichen", "wich", "gewichen", "", "", "", "", "", ""}},
    {{"weisen", "wies", "gewiesen", "", "", "", "", "", ""}},
    {{"wenden", "wandte", "gewandt", "", "wendete", "", "", "", ""}},
    {{"werben", "warb", "geworben", "wirbt", "w\xFCrbe", "", "", "", ""}},
    {{"werden", "wurde", "geworden", "wird", "", "", "wirst", "", ""}},
    {{"werfen", "warf", "geworfen", "wirft", "w\xFCrfe", "", "", "", ""}},
    {{"wiegen", "wog", "gewogen", "", "", "", "", "", ""}},
    {{"winden", "wand", "gewunden", "", "", "", "", "", ""}},
    {{"winken", "winkte", "gewunken", "", "", "", "", "", ""}},
    {{"wissen", "wusste", "gewusst", "wei\xDF", "", "wei\xDF", "", "", ""}},
    {{"wollen", "wollte", "gewollt", "will", "wollte", "will", "", "", ""}},
    {{"wringen", "wrang", "gewrungen", "", "", "", "", "", ""}},
    {{"w\xE4gen", "wog", "gewogen", "", "", "", "", "", ""}},
    {{"ziehen", "zog", "gezogen", "", "", "", "", "", ""}},
    {{"zwingen", "zwang", "gezwungen", "", "", "", "", "", ""}},
};
// Guards the size of the table against lost or doubled rows; change the number together with the
// rows.
static_assert(sizeof kVerbs / sizeof kVerbs[0] == 191);

// Columns of VerbRow and of ger_verb.row. C_PL serves both the first and the third person plural,
// which are the same in German.
enum { C_INF, C_PAST, C_PP, C_3S, C_SUBJ2, C_1S, C_2S, C_PL, C_2P };

}  // namespace

// The working state that the verb steps hand on to each other: reset, find the verb and its
// prefixes, build the stems, add the endings, then fix the spelling. The adjective functions use
// the same state, so a verb and an adjective cannot be worked on at the same time.
GerVerbState ger_verb;

namespace {

// An exact comparison, so inf must be lower case and already free of prefixes that its row does
// not have: abfahren is found once it has been cut to fahren, while vergessen has a row of its
// own.
const VerbRow *find_row(const char *inf) {
    for (const VerbRow &r : kVerbs)
        if (strcmp(r.col[C_INF], inf) == 0) return &r;
    return nullptr;
}

void take_row(const VerbRow *r) {
    // The flag and the row belong together: the stem and participle steps read the row's past
    // forms when the flag is set.
    ger_verb.irregular = 1;
    for (int i = 0; i < 9; i++) copy(ger_verb.row[i], r->col[i]);
}

int prefix_kind = 0;  // of the last prefix split: 1 inseparable, 2 separable

// The prefix text collected while the verb was found goes where its last prefix says.
void settle_prefixes(const char *collected) {
    // With several prefixes the whole text goes to one side, decided by the one split last.
    // anerkennen gives an, then er, so aner counts as inseparable and the participle is anerkannt,
    // without ge-.
    copy(prefix_kind == 2 ? ger_verb.sep : ger_verb.insep, collected);
}

// Person 1..6 as the index of the singular-then-plural tables.
int person_index(int person) {
    // Persons come as singular and plural in turn, while the tables list the three singular
    // persons first: person 3, second singular, is index 1 and person 2, first plural, is index 3.
    // Entry 0 is a filler; person must lie between 0 and 6.
    static const int kIndex[7] = {0, 0, 3, 1, 4, 2, 5};
    return kIndex[person];
}

bool is_sein() {
    // Looks at the verb after its prefixes have been split off.
    return strcmp(ger_verb.inf, "sein") == 0;
}

}  // namespace

int ger_is_modal_verb(const char *word) {
    for (const char *m : kModalVerbs)
        if (crt_stricmp(word, m) == 0) return 1;
    return 0;
}

// Moves the longest prefix that fits from the front of word to the end of prefix_text
// (GER_VERB_SIZE bytes) and sets kind to 1 for inseparable or 2 for separable. Returns 0 and
// changes nothing when none fits. Callers repeat it; each split shortens the word, so their loops
// end.
int ger_split_prefix(char *word, char *prefix_text, int *kind) {
    const char *best = nullptr;
    size_t best_len = 0, len = strlen(word);
    int best_kind = 0;
    for (const char *p : kInseparable) {
        size_t n = strlen(p);
        // n < len leaves at least one letter of the word. Taking the longest match makes
        // hereinkommen lose herein and not just her.
        if (n < len && n > best_len && starts_with(word, p)) best = p, best_len = n, best_kind = 1;
    }
    for (const char *p : kSeparable) {
        size_t n = strlen(p);
        if (n < len && n > best_len && starts_with(word, p)) best = p, best_len = n, best_kind = 2;
    }
    if (!best) return 0;
    memmove(word, word + best_len, len - best_len + 1);
    cat(prefix_text, best);
    *kind = best_kind;
    return 1;
}

// prefix_kind lives outside the struct and has to be cleared with it, or a verb without a prefix
// would still carry the kind of the one before.
void ger_verb_reset() {
    ger_verb = GerVerbState{};
    prefix_kind = 0;
}

// Finds the verb behind word: looks it up, then its table row if it is irregular, and otherwise
// splits off a prefix and tries again with the rest. Leaves the bare infinitive, the prefixes and
// the row in ger_verb. Returns 1 when the word, or what remains after some split, is in the
// dictionary as a verb.
int ger_verb_analyse(char *word) {
    copy(ger_verb.inf, word);
    char collected[GER_VERB_SIZE] = "";
    bool found = false;
    for (;;) {
        // Once an entry is found its class holds for the rest of the loop. Further splits then
        // serve to reach the table row and to collect the prefixes: an entry ankommen marked
        // irregular has no row, but kommen has.
        if (!found) {
            uint8_t code[4];
            if (look_up(ger_verb.inf, code)) {
                int pos = wp_code_class(code);
                if (pos == 2 || pos == 3 || pos == 4 || pos == 5 || pos == 10 || pos == 11) {
                    found = true;
                    // Classes 4 and 10 are conjugated by rule; the other four send the verb to the
                    // table.
                    ger_verb.irregular = !(pos == 4 || pos == 10);
                }
            }
        }
        if (ger_verb.irregular) {
            if (const VerbRow *r = find_row(ger_verb.inf)) {
                take_row(r);
                break;
            }
        }
        if (!ger_split_prefix(ger_verb.inf, collected, &prefix_kind)) break;
    }
    settle_prefixes(collected);
    // A verb taken as irregular that no row holds is conjugated as a regular one.
    if (!ger_verb.row[C_INF][0]) ger_verb.irregular = 0;
    return found ? 1 : 0;
}

namespace {

// The same search when the caller gives the word class, without the dictionary. Class 4 is regular
// and skips the table; any other class tries a row before each split. Without a row the verb stays
// regular, as the reset left it.
void find_given(int part_of_speech) {
    char collected[GER_VERB_SIZE] = "";
    bool irregular = part_of_speech != 4;
    for (;;) {
        if (irregular) {
            if (const VerbRow *r = find_row(ger_verb.inf)) {
                take_row(r);
                break;
            }
        }
        if (!ger_split_prefix(ger_verb.inf, collected, &prefix_kind)) break;
    }
    settle_prefixes(collected);
}

}  // namespace

// Derives from the infinitive and the row every stem that ger_verb_endings puts together. It must
// run after the search for the verb, which has fixed inf, row and the irregular flag.
void ger_verb_stems() {
    GerVerbState &v = ger_verb;
    copy(v.stem, v.inf);
    size_t n = strlen(v.stem);
    // machen gives mach. An infinitive in plain -n loses one letter: sammeln gives sammel, tun
    // gives tu.
    if (ends_with(v.stem, "en"))
        v.stem[n - 2] = 0;
    else if (n)
        v.stem[n - 1] = 0;
    // The stem of the first subjunctive. The past endings follow it, so geh+e with ++st becomes
    // gehest.
    copy(v.stem_e, v.stem);
    cat(v.stem_e, "+e");
    if (v.irregular) {
        copy(v.past, v.row[C_PAST]);
        if (v.row[C_SUBJ2][0]) {
            // A given stem is complete with its final e, as in beföhle, so nothing is added.
            copy(v.subj2, v.row[C_SUBJ2]);
        } else {
            // Otherwise the second subjunctive is the past stem with its last a, o or u changed,
            // plus e: fuhr gives führ+e. For brachte this gives brächte+e, whose double e the
            // spelling step removes. A past such as blieb has no such vowel and just takes the e.
            copy(v.subj2, v.past);
            for (int i = int(strlen(v.subj2)) - 1; i >= 0; i--)
                if (strchr("aou", v.subj2[i])) {
                    v.subj2[i] = ger_umlaut(v.subj2[i]);
                    break;
                }
            cat(v.subj2, "+e");
        }
    } else {
        copy(v.past, v.stem);
        cat(v.past, "+te");
        // For a regular verb the second subjunctive is the same as the past.
        copy(v.subj2, v.past);
    }
    // Five row forms fill six places: first, second and third singular, then first, second and
    // third plural, with C_PL used twice. An empty place tells ger_verb_endings to build the form
    // from a stem.
    copy(v.present[0], v.row[C_1S]);
    copy(v.present[1], v.row[C_2S]);
    copy(v.present[2], v.row[C_3S]);
    copy(v.present[3], v.row[C_PL]);
    copy(v.present[4], v.row[C_2P]);
    copy(v.present[5], v.row[C_PL]);
    // The second and third person singular can have a changed vowel, which is read off the third
    // singular: fährt without its t gives fähr, from which fähr+st is made.
    if (v.row[C_3S][0]) {
        copy(v.stem23, v.row[C_3S]);
        size_t m = strlen(v.stem23);
        // The final "t" is the ending, unless the stem itself ends in "t" (halten: hält).
        bool own_t = ends_with(v.stem, "t") || (m >= 2 && v.stem23[m - 2] == 't');
        if (m && v.stem23[m - 1] == 't' && !own_t) v.stem23[m - 1] = 0;
    } else {
        copy(v.stem23, v.stem);
    }
}

// Puts the form together with '+' before each ending and leaves the spelling to ger_verb_spelling.
// Tenses are 1 present, 2 past, 3 first subjunctive, 4 second subjunctive, 5 imperative, 6 present
// participle and 7 past participle. out stays empty where a modal verb has no form. Needs the
// stems from ger_verb_stems.
void ger_verb_endings(char *out, int tense, int person) {
    GerVerbState &v = ger_verb;
    // The inseparable prefix goes inside the form; the separable one is set in front at the very
    // end.
    const char *P = v.insep;
    out[0] = 0;
    // Starts out afresh with a, then adds b and c, cut to the size of the buffer.
    auto put = [&](const char *a, const char *b = "", const char *c = "") {
        copy(out, a);
        cat(out, b);
        cat(out, c);
    };
    int k = person_index(person);
    const char *past_end = kPastEndings[k];
    switch (tense) {
        case 1:
            switch (person) {
                case 1:
                    if (v.present[0][0])
                        put(v.present[0]);
                    else
                        put(P, v.stem, "+e");
                    break;
                case 2:
                case 6:
                    // The first and third person plural equal the infinitive, unless the row gives
                    // them, as it does for sein.
                    if (v.present[3][0])
                        put(v.present[3]);
                    else
                        put(P, v.inf);
                    break;
                case 3:
                    if (v.present[1][0])
                        put(v.present[1]);
                    else
                        put(P, v.stem23, "+st");
                    break;
                case 4:
                    if (v.present[4][0])
                        put(v.present[4]);
                    else
                        put(P, v.stem, "+t");
                    break;
                case 5:
                    // The row's third singular already carries its ending, so no t is added.
                    if (v.present[2][0])
                        put(P, v.present[2]);
                    else
                        put(P, v.stem23, "+t");
                    break;
            }
            break;
        case 2:
            // mach+te with ++st becomes machtest; with +en it becomes mach+te+en, which the
            // spelling step shortens to machten.
            put(P, v.past, past_end);
            break;
        case 3:
            // The subjunctives of sein do not follow the stem rules: the first person is sei and
            // not seie, so the forms are written out.
            if (is_sein()) {
                static const char *const kSei[6] = {"sei",   "seist", "sei",
                                                    "seien", "seiet", "seien"};
                put(kSei[k]);
            } else {
                put(P, v.stem_e, past_end);
            }
            break;
        case 4:
            if (is_sein()) {
                static const char *const kWaere[6] = {"w\xE4re",  "w\xE4rst", "w\xE4re",
                                                      "w\xE4ren", "w\xE4rt",  "w\xE4ren"};
                put(kWaere[k]);
            } else {
                put(P, v.subj2, past_end);
            }
            break;
        case 5:
            // out stays empty, and ger_morph_verb then returns the infinitive it was given.
            if (ger_is_modal_verb(v.inf)) break;
            if (strcmp(v.inf, "werden") == 0 || strcmp(v.inf, "wissen") == 0) {
                // Their third singular holds an "i" that the imperative does not take.
                put(P, v.stem, "+e");
            } else if (v.row[C_3S][0] && strchr(v.stem23, 'i')) {
                // sein arrives here because its third singular ist, without the t, leaves is,
                // which contains an i. Its imperative comes from the plain stem instead: sei. For
                // the others the changed stem is the whole form: nimm, gib, lies.
                if (is_sein())
                    put(v.stem, "+");
                else
                    put(P, v.stem23);
            } else {
                // The mark with nothing after it lets the spelling step add an e where the stem
                // needs one: wart+ becomes warte, while mach+ becomes mach.
                put(P, v.stem, "+");
            }
            break;
        case 6:
            if (ger_is_modal_verb(v.inf)) break;
            put(P, v.inf, "d");
            // Tells ger_morph_verb to copy the result into the participle text as well.
            v.participle = 1;
            break;
        case 7:
            if (v.irregular) {
                // After an inseparable prefix the ge- of the row's participle is dropped: ver with
                // gestanden gives verstanden. A participle without ge- follows the prefix whole.
                const char *pp = v.row[C_PP];
                if (P[0])
                    put(P, starts_with(pp, "ge") ? pp + 2 : pp);
                else
                    put(pp);
            } else if (P[0]) {
                put(P, v.stem, "+t");
            } else {
                // Verbs in -ieren take no ge- if a vowel comes before that ending: studieren gives
                // studiert, but zieren, with a single z in front, gives geziert.
                size_t n = strlen(v.inf);
                bool ieren = false;
                if (n >= 6 && ends_with(v.inf, "ieren"))
                    for (size_t i = 0; i + 5 < n && !ieren; i++)
                        ieren = strchr(
                                    "a\xE4"
                                    "eio\xF6u\xFC",
                                    v.inf[i]) != nullptr;
                // A stem that begins with ge takes no second ge-: gehören gives gehört.
                if (starts_with(v.stem, "ge") || ieren)
                    put(v.stem, "+t");
                else
                    put("ge", v.stem, "+t");
            }
            v.participle = 1;
            break;
    }
    // The separable prefix comes last so that it stands before ge-: mit and ge+mach+t make
    // mitgemacht. An empty form stays empty and does not turn into a bare prefix.
    if (out[0] && v.sep[0]) {
        char joined[GER_VERB_SIZE];
        copy(joined, v.sep);
        cat(joined, out);
        copy(out, joined);
    }
}

namespace {

// The '+' at p is followed by "st", by "t" or by nothing.
bool ending_follows(const char *p) {
    // Reading p[2] is within the text because p[1] is then an s and not the terminator.
    return p[1] == 0 || p[1] == 't' || (p[1] == 's' && p[2] == 't');
}

// The first occurrence of pat from index from on that is not at the start of the text and
// not after one of the characters of not_after.
char *find_mid(char *text, const char *pat, const char *not_after) {
    for (char *p = strstr(text, pat); p; p = strstr(p + 1, pat))
        if (p > text && !strchr(not_after, p[-1])) return p;
    return nullptr;
}

// A rule on the text's end: at least min characters, ending in pat, the character before
// not one of not_after (when not_after is given) or one of after (when after is given).
bool end_rule(char *text, size_t min, const char *pat, const char *not_after, const char *after,
              const char *r) {
    size_t n = strlen(text), m = strlen(pat);
    // n <= m refuses a text that consists of the pattern alone, since there would be no character
    // before it to read.
    if (n < min || !ends_with(text, pat) || n <= m) return false;
    char before = text[n - m - 1];
    if (not_after && strchr(not_after, before)) return false;
    if (after && !strchr(after, before)) return false;
    replace_at(text, text + n - m, m, r);
    return true;
}

void mid_rule(char *text, size_t min, const char *pat, const char *r) {
    if (strlen(text) < min) return;
    // Changes the first match that does not follow e or i. That keeps words in -iel whole: in
    // fiel+en the el follows an i, so the form stays fielen.
    if (char *p = find_mid(text, pat, "ei")) replace_at(text, p, strlen(pat), r);
}

void delete_marks(char *text) {
    if (strlen(text) < 2) return;
    // Compacts in place; the write position cannot overtake the read position.
    char *o = text;
    for (const char *p = text; *p; p++)
        if (*p != '+') *o++ = *p;
    *o = 0;
}

}  // namespace

// Turns the marked form into its final spelling. The steps depend on their order: the -el and -er
// patterns first, then the second-person endings, then the inserted e, then doubled e, and the
// marks last, since every step before finds the ending by its mark.
void ger_verb_spelling(char *text) {
    // The first person drops the e of the stem: sammel+e becomes sammle.
    end_rule(text, 5, "el+e", "ei", nullptr, "le");
    // Must run before the shorter el+e+ rule, which would otherwise match inside it. sammel+e+en
    // becomes sammeln.
    mid_rule(text, 8, "el+e+en", "eln");
    mid_rule(text, 6, "el+en", "eln");
    // Removes the e of the subjunctive before an ending: sammel+e+t becomes sammelt.
    mid_rule(text, 6, "el+e+", "el");
    // The same four steps for stems in -er, as in wandern: wandre, wandern, wandert.
    end_rule(text, 5, "er+e", "ei", nullptr, "re");
    mid_rule(text, 8, "er+e+en", "ern");
    mid_rule(text, 6, "er+en", "ern");
    mid_rule(text, 6, "er+e+", "er");
    // In the present a stem in s, z or sharp s swallows the s of the ending: lies+st becomes
    // liest.
    end_rule(text, 4, "+st", nullptr, "sz\xDF", "t");
    // The double mark tells the past and subjunctive ending from the present one. After s, z,
    // sharp s or t it becomes est: las++st gives lasest where lies+st gave liest. Elsewhere both
    // marks simply go: kam++st gives kamst.
    end_rule(text, 5, "++st", nullptr, "sz\xDFt", "est");
    size_t n = strlen(text);
    // After n or m that follows another consonant an e makes the ending speakable: atm+t becomes
    // atmet. The letters listed need none: lern+t gives lernt, wohn+t gives wohnt. The e takes the
    // place of the mark, so the length n stays valid for the next steps.
    if (char *p = strchr(text, '+'); p && n >= 4 && p - text >= 2 && ending_follows(p) &&
                                     (p[-1] == 'n' || p[-1] == 'm') &&
                                     !strchr("a\xE4"
                                             "eio\xF6u\xFC"
                                             "hrlmn",
                                             p[-2]))
        *p = 'e';
    // The h in the list above would also leave out stems in -chn, so these are handled here:
    // rechn+t becomes rechnet.
    if (char *p = strchr(text, '+'); p && n >= 5 && p - text >= 3 && ending_follows(p) &&
                                     (p[-1] == 'n' || p[-1] == 'm') && p[-3] == 'c' && p[-2] == 'h')
        *p = 'e';
    // Stems in t and d take the e as well: wart+st becomes wartest, wart+te becomes wartete.
    // Unlike the two steps above, this one looks at every mark.
    if (n >= 4)
        for (char *p = text + 1; *p; p++)
            if (*p == '+' && ending_follows(p) && (p[-1] == 't' || p[-1] == 'd')) *p = 'e';
    // Two passes, because one form can hold two such pairs: brächte+e+en becomes brächte+en and
    // then brächten.
    for (int twice = 0; twice < 2; twice++)
        if (strlen(text) >= 4)
            if (char *p = find_mid(text, "e+e", "i")) replace_at(text, p, 3, "e");
    delete_marks(text);
}

// Builds one verb form into MorphedWord. word is put into lower case in the caller's buffer. With
// part_of_speech 0 the dictionary must know the verb, or the call returns before it touches
// MorphedWord; any other value is taken as the class without a lookup.
void ger_morph_verb(char *word, int tense, int person, int part_of_speech) {
    ger_participle_flag = 0;
    ger_participle_text[0] = 0;
    if (!word || !word[0]) return;
    lower_in_place(word);
    ger_verb_reset();
    copy(ger_verb.inf, word);
    if (part_of_speech)
        find_given(part_of_speech);
    else if (!ger_verb_analyse(word))
        return;
    if (!new_result(GER_VERB_SIZE)) return;
    ger_verb_stems();
    // The imperative and the participles ignore the person.
    bool person_ok = person >= 1 && person <= 6;
    if (tense >= 1 && tense <= 7 && (tense > 4 || person_ok)) {
        // Person 1 stands in for a person out of range, which keeps the index into the ending
        // tables valid.
        ger_verb_endings(ger_verb.form, tense, person_ok ? person : 1);
        ger_verb_spelling(ger_verb.form);
        snprintf(MorphedWord, GER_VERB_SIZE, "%s", ger_verb.form);
    }
    // Without a form, as for the imperative of a modal verb or an unknown tense, the lower-cased
    // word itself is returned.
    if (!MorphedWord[0]) snprintf(MorphedWord, GER_VERB_SIZE, "%s", word);
    if (ger_verb.participle) {
        // At most 40 characters are kept; MorphedWord holds the whole form.
        snprintf(ger_participle_text, sizeof ger_participle_text, "%.40s", MorphedWord);
        ger_participle_flag = 1;
    }
}

// Goes the other way, from an inflected irregular form to its infinitive. The longest row form
// that ends word is replaced by that row's infinitive, and what stands before it is kept: abfuhr
// ends in fuhr and gives abfahren. out takes GER_FORM_SIZE bytes; without a match the result is
// null and out is not written.
char *ger_verb_infinitive(char *out, const char *word) {
    const VerbRow *best = nullptr;
    size_t best_len = 0;
    for (const VerbRow &r : kVerbs)
        for (int c = C_PAST; c <= C_2P; c++) {
            // Starting from length 0, the strict comparison passes over empty columns and lets the
            // earlier row win a tie: hing gives hangen, which stands before hängen.
            size_t n = strlen(r.col[c]);
            if (n > best_len && ends_with(word, r.col[c])) best = &r, best_len = n;
        }
    if (!best) return nullptr;
    size_t keep = strlen(word) - best_len;
    snprintf(out, GER_FORM_SIZE, "%.*s%s", int(keep), word, best->col[C_INF]);
    return out;
}

// ---- adjectives

namespace {

// Positive, comparative, superlative, inflected stem; searched in order.
const char *const kAdjectives[28][4] = {
    {"gut", "besser", "beste", ""},
    {"viel", "mehr", "meiste", ""},
    {"hoch", "h\xF6her",
     "h\xF6"
     "chste",
     "hoh"},
    {"gern", "lieber", "liebste", ""},
    {"nah", "n\xE4her",
     "n\xE4"
     "chste",
     ""},
    {"jung", "j\xFCnger", "j\xFCngste", ""},
    // zart and echt: zarter, zarteste, echteste.
    {"zart", "zarter", "zarteste", ""},
    {"kalt", "k\xE4lter", "k\xE4lteste", ""},
    {"alt", "\xE4lter", "\xE4lteste", ""},
    {"gro\xDF",
     "gr\xF6\xDF"
     "er",
     "gr\xF6\xDFte", ""},
    {"echt", "echter", "echteste", ""},
    {"arm", "\xE4rmer", "\xE4rmste", ""},
    {"hart", "h\xE4rter", "h\xE4rteste", ""},
    {"krumm", "kr\xFCmmer", "kr\xFCmmste", ""},
    {"dumm", "d\xFCmmer", "d\xFCmmste", ""},
    {"klug", "kl\xFCger", "kl\xFCgste", ""},
    {"lang", "l\xE4nger", "l\xE4ngste", ""},
    {"scharf", "sch\xE4rfer", "sch\xE4rfste", ""},
    {"schwach",
     "schw\xE4"
     "cher",
     "schw\xE4"
     "chste",
     ""},
    {"schwarz", "schw\xE4rzer", "schw\xE4rzeste", ""},
    {"stark", "st\xE4rker", "st\xE4rkste", ""},
    {"rot", "r\xF6ter", "r\xF6teste", ""},
    {"lila", "", "", "lilan"},
    {"rosa", "", "", "rosan"},
    {"orange", "", "", "orangen"},
    {"silber", "", "", "silbern"},
    {"kurz", "k\xFCrzer", "k\xFCrzeste", ""},
    {"warm", "w\xE4rmer", "w\xE4rmste", ""},
};

// Indexed by the ending number; 1 is the form without an ending, and 0 is empty too.
const char *const kAdjEndings[7] = {"", "", "+er", "+e", "+es", "+em", "+en"};

// Filled anew by each call of ger_adj_form; they carry nothing from one call to the next.
char adj_stem[GER_VERB_SIZE], adj_comparative[GER_VERB_SIZE], adj_superlative[GER_VERB_SIZE];

}  // namespace

// Puts the positive into ger_verb.inf and, for an adjective in the table, its four texts into
// ger_verb.row. text is cut at the stem mark in place, so it must be writable.
void ger_adj_lookup(char *text) {
    if (char *t = strchr(text, '~')) *t = 0;
    for (const auto &r : kAdjectives)
        if (strcmp(r[0], text) == 0) {
            // Here rows 0 to 3 mean positive, comparative, superlative and inflected stem, not the
            // verb columns of the same numbers.
            for (int i = 0; i < 4; i++) copy(ger_verb.row[i], r[i]);
            ger_verb.irregular = 1;
            copy(ger_verb.inf, text);
            return;
        }
    copy(ger_verb.inf, text);
    ger_verb.irregular = 0;
}

// Chooses the text for the degree (2 comparative, 3 superlative, anything else positive) and adds
// the ending with its mark. It reads ger_verb as ger_adj_lookup left it, so out may be the very
// buffer that was looked up.
void ger_adj_form(char *out, int ending, int degree, int part_of_speech) {
    const char *positive = ger_verb.inf;
    // These two pronouns stay bare with the endings -er, -e and -es but take the other two:
    // niemandem, niemanden.
    if ((strcmp(positive, "niemand") == 0 || strcmp(positive, "jemand") == 0) && ending >= 2 &&
        ending <= 4) {
        copy(out, positive);
        return;
    }
    adj_comparative[0] = adj_superlative[0] = 0;
    if (!ger_verb.irregular) {
        size_t n = strlen(positive);
        if (n > 4 && ends_with(positive, "tens")) {
            // An ordinal adverb (zweitens): declined from its ordinal, never compared.
            snprintf(adj_stem, sizeof adj_stem, "%.*s", int(n - 3), positive);
            // zweitens has become zweit, which gives zweite with ending 3. The degree has to be
            // forced to 1 because the comparative and superlative texts are empty on this path.
            degree = 1;
        } else {
            copy(adj_stem, positive);
            copy(adj_comparative, positive);
            cat(adj_comparative, "+er");
            copy(adj_superlative, positive);
            cat(adj_superlative, "+st");
            // Words of these two classes are not compared, whatever degree the caller asks for.
            if (part_of_speech == 7 || part_of_speech == 13) degree = 1;
        }
    } else if (ger_verb.row[1][0]) {
        copy(adj_comparative, ger_verb.row[1]);
        size_t n = strlen(adj_comparative);
        // Puts the mark back before -er, so that besser becomes bess+er and looks like a regular
        // comparative to the spelling step. mehr does not end in -er and stays whole.
        if (ends_with(adj_comparative, "er")) {
            adj_comparative[n - 2] = 0;
            cat(adj_comparative, "+er");
        }
        copy(adj_superlative, ger_verb.row[2]);
        // hoch has the separate stem hoh for its endings, as in hohe; where the table gives no
        // stem, the positive serves.
        copy(adj_stem, ger_verb.row[3][0] ? ger_verb.row[3] : positive);
    } else {
        // Adjectives without a comparative, such as the colour words, take their inflected stem
        // and stay in the positive: lila gives lilan, and then lilane.
        copy(adj_stem, ger_verb.row[3][0] ? ger_verb.row[3] : positive);
        // positive points at ger_verb.inf and changes with this copy, so the stem has to be taken
        // from it first. Nothing below reads it again.
        copy(ger_verb.inf, adj_stem);
        degree = 1;
    }
    if (degree == 2) {
        copy(out, adj_comparative);
    } else if (degree == 3 && ending == 1) {
        // The superlative without an ending is the phrase with am: schön gives am schön+st+en,
        // later am schönsten. It returns at once because its -en is already in place.
        copy(out, "am ");
        cat(out, adj_superlative);
        cat(out, "+en");
        return;
    } else if (degree == 3) {
        copy(out, adj_superlative);
    } else {
        copy(out, adj_stem);
    }
    if (ending >= 2 && ending <= 6) cat(out, kAdjEndings[ending]);
}

// Finishes the marked adjective in place. As with the verbs, each step finds the ending by its
// '+', so the marks are removed last.
void ger_adj_spelling(char *text) {
    size_t n = strlen(text);
    if (n > 1)
        if (char *p = strstr(text, "a+")) p[1] = 'n';
    if (n >= 5) {
        // The search starts at the second character, so that p[-1] can be read.
        char *p = strstr(text + 1, "+st");
        if (p) {
            size_t before = size_t(p - text);
            auto after = [&](const char *s, size_t min) {
                size_t m = strlen(s);
                return before >= min && before >= m && memcmp(p - m, s, m) == 0;
            };
            // After these sounds the superlative takes an e, written over the mark: breit+st+e
            // becomes breiteste, while schön+st stays without one.
            if (after("sk", 3) || after("sch", 4) || after("haft", 5) || strchr("sztd\xDFx", p[-1]))
                *p = 'e';
        }
    }
    n = strlen(text);
    if (n > 5) {
        // An adjective in -el loses its e before an ending: dunkel+e becomes dunkl+e. Before the
        // superlative it stays, which is why an s after the mark stops the step: dunkel+st.
        char *e = strchr(text, 'e');
        if (e && e - text >= 2 && e[-1] != '+' && e[-1] != 'i' && e[1] == 'l' && e[2] == '+' &&
            e[3] != 's')
            memmove(e, e + 1, strlen(e));
    }
    n = strlen(text);
    if (n > 5) {
        // The same after au and eu: teuer+e becomes teure and sauer+e becomes saure, while the
        // superlative keeps teuer. The search from the third character leaves p[-1] readable.
        char *p = strstr(text + 2, "uer+");
        if (p && (p[-1] == 'a' || p[-1] == 'e') && p[4] != 's')
            memmove(p + 1, p + 2, strlen(p + 1));
    }
    // Joins a stem or superlative in -e with an ending that begins with e: beste+er becomes
    // bester, leise+er becomes leiser.
    if (strlen(text) > 3)
        if (char *p = strstr(text, "e+e")) replace_at(text, p, 3, "e");
    delete_marks(text);
}

// Builds one adjective form into MorphedWord. word is put into lower case in the caller's buffer.
// With part_of_speech 0 the dictionary has to give one of the five classes tested below, or the
// call returns without touching MorphedWord; any other value is used unchecked as the class.
void ger_morph_adjective(char *word, int ending, int degree, int part_of_speech) {
    if (!word || !word[0]) return;
    lower_in_place(word);
    ger_verb_reset();
    if (!part_of_speech) {
        uint8_t code[4];
        if (!look_up(word, code)) return;
        part_of_speech = wp_code_class(code);
        if (!(part_of_speech == 6 || part_of_speech == 7 || part_of_speech == 8 ||
              part_of_speech == 12 || part_of_speech == 13))
            return;
    }
    if (!new_result(GER_VERB_SIZE)) return;
    // The result buffer doubles as working text, so cutting at the stem mark happens there and
    // word keeps its own.
    snprintf(MorphedWord, GER_VERB_SIZE, "%s", word);
    ger_verb_reset();
    // The order is fixed: the lookup fills ger_verb, the form reads it and writes the marks, and
    // the spelling step uses the marks up.
    ger_adj_lookup(MorphedWord);
    ger_adj_form(MorphedWord, ending, degree, part_of_speech);
    ger_adj_spelling(MorphedWord);
}
