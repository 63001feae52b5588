// The forms lists of German and French words, the stem-mark helpers and the names of the
// forms that MORPH NOUN, VERB and ADJECTIVE ask for.

#include "language/word_forms.h"

#include <cstdio>
#include <cstring>

#include "language/ger_language.h"
#include "language/language.h"
#include "language/wordpred.h"
#include "language/wp_input.h"
#include "language/wp_list.h"
#include "language/wpdbase.h"
#include "runtime/crt.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"

// Fills wp_list with the inflected forms of a German or French word and translates form parameters
// to names and back. wp_build_language_forms looks up wp_forms_word and picks builders by word
// class; they get forms from the lang_ and ger_ makers and pass them through offer, which filters
// out repeats and mismatches. Builders hand on the next free slot, so several can share one list.
// A noted German participle waits in ger_word for the next build. wp_forms_text borrows the same
// builders and restores the shared state afterwards.
int wp_fr_no_filter = 0;

namespace {

// While ger_pending is 1, the next German build lists the adjective forms of ger_word in place of
// the forms of wp_forms_word, and clears the flag.
int ger_pending = 0;
char ger_word[40] = "";

constexpr int kFormSize = 128;

// The ranges are those of Latin-1: 0xE4 becomes 0xC4, while 0xF7 is the division sign and stays.
// The cast is needed because char may be signed.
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

// W' of a stored word: the word without its stem marks.
void plain(const char *w, char *out) {
    snprintf(out, kFormSize, "%s", w);
    wp_strip_tildes(out, int(strlen(out)));
}

enum DupRule { kExact, kIgnoreCase };

// The common steps for one form: the stored word's marks back in, no repeats, the typed
// letters, then the next slot. adj_verb: the form must also differ from the reference.
void offer(const char *form, const char *W, const uint8_t *code, const char *ref, int *slot,
           DupRule dup, bool adj_verb) {
    char F[kFormSize];
    snprintf(F, sizeof F, "%s", form);
    if (!F[0]) return;
    wp_join_stem_ending(F, W);
    if (strcmp(F, W) == 0) return;
    // Slots filled by an earlier builder count as well; slots from *slot on may hold old entries
    // and are not compared.
    for (int i = 0; i < *slot && i < WP_LIST_SLOTS; i++)
        if ((dup == kIgnoreCase ? crt_stricmp(F, wp_list[i].text) : strcmp(F, wp_list[i].text)) ==
            0)
            return;
    const char *r = ref ? ref : W;
    // With three letters typed and W "aimer", the form "aimons" passes on "aim"; with all five
    // typed it fails on its fourth letter.
    int n = wp_typed_len;
    if (n > 0) {
        if (strncmp(F, r, size_t(n)) != 0) return;
        if (adj_verb && crt_stricmp(F, r) == 0) return;
    } else if (status.language() == LA_FRENCH && !wp_fr_no_filter) {
        return;
    }
    // A full list drops further forms silently and leaves slot at WP_LIST_SLOTS.
    if (*slot >= WP_LIST_SLOTS) return;
    WpSlot &s = wp_list[(*slot)++];
    s = WpSlot{};
    memcpy(s.code, code, 4);
    snprintf(s.text, sizeof s.text, "%.32s", F);  // texts are cut to 32
}

void caps_three(int first) {
    for (int i = first; i < first + 3 && i < WP_LIST_SLOTS; i++)
        if (wp_list[i].text[0]) wp_apply_caps(wp_list[i].text);
}

void clear_list() {
    for (WpSlot &s : wp_list) s = WpSlot{};
}

// A null out makes this do nothing, so the same builders can fill the list with or without a text
// listing.
void append(char *out, const char *fmt, const char *arg) {
    if (!out) return;
    size_t n = strlen(out);
    // The caller gives room for every line.
    snprintf(out + n, 4096, fmt, arg);
}

}  // namespace

void wp_strip_tildes(char *text, int n) {
    if (!text) return;
    // k never passes i, so the text can be packed in place. Whatever lies beyond the first n
    // characters is cut off.
    int k = 0;
    for (int i = 0; i < n && text[i]; i++)
        if (text[i] != '~') text[k++] = text[i];
    text[k] = 0;
}

// Walks F and W side by side and inserts a mark wherever W has one: W "abc~" and F "abcs" give
// "abc~s". Letters are counted, not compared, so F must share its beginning with W. F is rewritten
// in place and needs room for the marks.
void wp_join_stem_ending(char *F, const char *W) {
    const char *t = strchr(W, '~');
    if (!t || int(strlen(F)) <= int(t - W)) return;
    char out[kFormSize];
    int k = 0;
    const char *w = W, *f = F;
    while (*f && *w && k < kFormSize - 2) {
        while (*w == '~' && k < kFormSize - 2) out[k++] = '~', w++;
        if (!*w) break;
        out[k++] = *f++;
        w++;
    }
    while (*f && k < kFormSize - 1) out[k++] = *f++;
    while (*w && k < kFormSize - 1) out[k++] = *w++;
    out[k] = 0;
    snprintf(F, size_t(strlen(out)) + 1, "%s", out);
}

// ---- French

int wp_noun_forms(const char *word, const uint8_t *code, int slot) {
    char W[kFormSize], Wp[kFormSize];
    snprintf(W, sizeof W, "%s", word);
    W[0] = lower(W[0]);
    plain(W, Wp);
    int first = slot;
    lang_noun_form(Wp, 0);
    offer(Wp, W, code, nullptr, &slot, kIgnoreCase, false);
    caps_three(first);
    return slot;
}

int wp_adjective_forms(const char *word, const uint8_t *code, int slot, const char *ref) {
    char W[kFormSize], Wp[kFormSize];
    snprintf(W, sizeof W, "%s", word);
    W[0] = lower(W[0]);
    int first = slot;
    for (int a = 1; a <= 4; a++) {
        plain(W, Wp);
        lang_adjective_form(Wp, a, 0, wp_code_class(code), wp_code_value(code) >> 5);
        crt_strlwr(Wp);
        int n = int(strlen(Wp));
        // A mark at the very end would set off an empty ending, so it goes before the stored marks
        // are put back.
        if (n && Wp[n - 1] == '~') Wp[n - 1] = 0;
        offer(Wp, W, code, ref, &slot, kExact, true);
    }
    if (wp_typed_len > 0) caps_three(first);
    return slot;
}

int wp_verb_forms(const char *word, const uint8_t *code, int slot, const char *ref) {
    char W[kFormSize], Wp[kFormSize];
    snprintf(W, sizeof W, "%s", word);
    W[0] = lower(W[0]);
    for (int t = 1; t <= 8; t++)
        for (int p = 1; p <= 6; p++) {
            plain(W, Wp);
            lang_verb_form(Wp, t, p, wp_code_class(code));
            offer(Wp, W, code, ref, &slot, kExact, true);
        }
    return slot;
}

// ---- German

int wp_noun_forms_ger(const uint8_t *code, const char *word, int slot) {
    char W[kFormSize], Wp[kFormSize], F[kFormSize];
    snprintf(W, sizeof W, "%s", word);
    W[0] = upper(W[0]);
    plain(W, Wp);
    int first = slot, cls = wp_code_class(code);
    uint16_t info = uint16_t(wp_code_value(code));
    // offer refuses a form equal to W, so for these two classes the capitalised word itself is
    // listed here, ahead of its forms.
    if ((cls == 2 || cls == 10) && slot < WP_LIST_SLOTS) {
        WpSlot &s = wp_list[slot++];
        s = WpSlot{};
        memcpy(s.code, code, 4);
        snprintf(s.text, sizeof s.text, "%.32s", W);
    }
    // offer reads the global wp_typed_len, so the old value must be put back before the function
    // returns.
    int saved = wp_typed_len;
    // Every noun form is let through.
    wp_typed_len = 0;
    // Bits 9 to 12 of the code value hold 15, as in 0x1E00, when there are no plural forms; then
    // ger_noun_form_c alone is asked.
    bool plural = ((info >> 9) & 15) != 15;
    if (plural) {
        ger_noun_form(Wp, F, info);
        wp_caps_after_hyphen(F);
        offer(F, W, code, nullptr, &slot, kExact, false);
        ger_noun_form_b(Wp, F, info);
        wp_caps_after_hyphen(F);
        offer(F, W, code, nullptr, &slot, kExact, false);
    }
    ger_noun_form_c(Wp, F, info);
    wp_caps_after_hyphen(F);
    offer(F, W, code, nullptr, &slot, kExact, false);
    wp_typed_len = saved;
    if (status.bit(10, 4))
        for (int i = first; i < slot; i++)
            for (char *p = wp_list[i].text; *p; p++) *p = upper(*p);
    return slot;
}

// Asks for six endings in each degree. The list is cleared when slot is 0, so a caller that has
// filled slots must pass the next free one to keep them.
int wp_adjective_forms_text(const char *word, int kind, int slot, const char *ref, char *out) {
    if (slot == 0) clear_list();
    char W[kFormSize], Wp[kFormSize];
    snprintf(W, sizeof W, "%s", word);
    W[0] = lower(W[0]);
    // The entries need a code for offer, so one is made from kind alone, with the class in bits 1
    // to 4 of the last byte: kind 7 gives 14.
    uint8_t code[4] = {0, 0, 0, uint8_t(kind << 1)};
    plain(W, Wp);
    append(out, "%s\nREGULAR:\n", Wp);
    auto degree = [&](int d) {
        for (int k = 1; k <= 6; k++) {
            plain(W, Wp);
            lang_adjective_form(Wp, k, d, kind, 0);
            append(out, "\t%s\n", Wp);
            int n = int(strlen(Wp));
            if (n && Wp[n - 1] == '~') Wp[n - 1] = 0;
            offer(Wp, W, code, ref, &slot, kExact, true);
        }
    };
    degree(1);
    if (kind == 6 || kind == 12) {
        append(out, "%s", "COMPARATIVE:\n");
        degree(2);
        append(out, "%s", "SUPERLATIVE\n");
        degree(3);
    }
    return slot;
}

// Builds the forms in table order. Each is written to out before offer filters it, so the text
// also shows forms that the list refuses.
int wp_verb_forms_text(const char *word, const uint8_t *code, int slot, const char *ref,
                       char *out) {
    // Persons 1, 3 and 5 are singular, 2 and 4 plural; 7 goes with forms that have no person.
    static const struct {
        int tense, person;
        const char *line;
    } kForms[] = {
        {1, 1, "\tPresent Tense 1st Person Singular:\t%s\n"},
        {1, 3, "\tPresent Tense 2nd Person Singular:\t%s\n"},
        {1, 5, "\tPresent Tense 3rd Person Singular:\t%s\n"},
        {1, 2, "\tPresent Tense 1st Person Plural:\t%s\n"},
        {1, 4, "\tPresent Tense 2nd Person Plural:\t%s\n"},
        {5, 7, "\tImperative:\t\t%s\n"},
        {2, 1, "\tPast Tense 1st Person Singular:\t%s\n"},
        {2, 3, "\tPast Tense 2nd Person Singular:\t%s\n"},
        {2, 5, "\tPast Tense 3rd Person Singular:\t%s\n"},
        {2, 2, "\tPast Tense 1st Person Plural:\t\t%s\n"},
        {2, 4, "\tPast Tense 2nd Person Plural:\t\t%s\n"},
        {6, 7, "\tPresent Participle:\t\t\t%s\n"},
        {7, 7, "\tPast Participle:\t\t\t\t%s\n"},
    };
    if (slot == 0) clear_list();
    char W[kFormSize], Wp[kFormSize];
    snprintf(W, sizeof W, "%s", word);
    W[0] = lower(W[0]);
    int extra = wp_code_class(code);
    plain(W, Wp);
    append(out, "\n%s\n", Wp);
    int aux = wp_code_value(code) & 0xC0;
    for (const auto &f : kForms) {
        int times = 1;
        bool twice[2] = {true, false};
        if (f.tense == 7) {
            // Two bits of the code value choose the passes for the past participle: 0x40 takes the
            // first, 0 or 0x80 the second, 0xC0 both. A repeated result reaches out twice, but
            // offer keeps it once.
            twice[0] = aux == 0x40 || aux == 0xC0;
            twice[1] = aux == 0 || aux == 0x80 || aux == 0xC0;
            times = 2;
        }
        for (int v = 0; v < times; v++) {
            if (!twice[v]) continue;
            plain(W, Wp);
            lang_verb_form(Wp, f.tense, f.person, extra);
            append(out, f.line, Wp);
            uint8_t c[4];
            memcpy(c, code, 4);
            // A participle lists its adjective forms when it is chosen.
            if (f.tense == 6 || f.tense == 7) c[3] = uint8_t((c[3] & ~0x1E) | (7 << 1));
            offer(Wp, W, c, ref, &slot, kExact, true);
            if (f.tense == 7) ger_pending = 0;
        }
    }
    if (code[0] & 0x20) {
        plain(W, Wp);
        ger_list_verb_forms(Wp, code, nullptr, slot, out);
    }
    return slot;
}

// Goes there and back: finds an infinitive, builds its present (6) and past (7) participles and
// compares them with word. The comparison heeds case, so callers pass a lower-case word. When
// neither matches, ger_word is emptied.
int wp_infinitive_of(const char *word) {
    char inf[kFormSize] = "", form[kFormSize];
    if (!lang_verb_infinitive(inf, word)) return 0;
    snprintf(form, sizeof form, "%s", inf);
    lang_verb_form(form, 6, 7, 5);
    if (strcmp(form, word) == 0) return 1;
    snprintf(form, sizeof form, "%s", inf);
    lang_verb_form(form, 7, 7, 5);
    if (strcmp(form, word) == 0) return 1;
    ger_word[0] = 0;
    return 0;
}

int wp_german_pending() {
    return ger_pending;
}

// The test runs on a lower-case copy, but the entry is kept with its capitals. ger_word is written
// after the test, because wp_infinitive_of may empty it.
int wp_note_participle(const WpSlot &slot) {
    int cls = wp_code_class(slot.code);
    char low[WP_TEXT_MAX + 1];
    snprintf(low, sizeof low, "%s", slot.text);
    crt_strlwr(low);
    if (((cls == 2 || cls == 3) && wp_infinitive_of(low)) || cls == 7) {
        snprintf(ger_word, sizeof ger_word, "%s", slot.text);
        ger_pending = 1;
    } else {
        ger_word[0] = 0;
        ger_pending = 0;
    }
    return ger_pending;
}

// An unknown wp_forms_word leaves wp_list alone. For French, wp_typed_len may be set to 0 here and
// stays so after the return.
void wp_build_language_forms() {
    uint8_t code[4];
    char text[WP_MAX_WORD + 2];
    if (!wp_get_word(wp_forms_word, code, text)) return;
    int cls = wp_code_class(code);
    if (status.language() == LA_FRENCH) {
        wp_strip_tildes(text, int(strlen(text)));
        wp_fr_no_filter = 0;
        // A typed length of 0 alone would make offer refuse all French forms, so wp_fr_no_filter
        // must be set along with it.
        if (wp_word_chosen) wp_typed_len = 0, wp_fr_no_filter = 1;
        // A word typed in full offers all its forms, none of which begins with all of it.
        if (wp_typed_len == int(strlen(text))) wp_typed_len = 0, wp_fr_no_filter = 1;
        if (cls == 1)
            wp_noun_forms(text, code, 0);
        else if (cls == 4 || cls == 5)
            wp_verb_forms(text, code, 0, nullptr);
        else if (cls == 6 || cls == 7)
            wp_adjective_forms(text, code, 0, nullptr);
        return;
    }
    if (ger_pending) {
        snprintf(text, sizeof text, "%.34s", ger_word);
        ger_pending = 0;
        wp_adjective_forms_text(text, 7, 0, nullptr, nullptr);
        return;
    }
    char low[WP_MAX_WORD + 2];
    snprintf(low, sizeof low, "%s", text);
    crt_strlwr(low);
    // Gives a copy of the code with another class: class 5 puts 0x0A into the masked bits. The
    // buffer is static, so a result holds until the next call.
    auto as_class = [&](int c) {
        static uint8_t k[4];
        memcpy(k, code, 4);
        k[3] = uint8_t((k[3] & ~0x1E) | (c << 1));
        return k;
    };
    int slot = 0;
    switch (cls) {
        case 1:
            wp_noun_forms_ger(code, text, 0);
            break;
        case 2:
            slot = wp_noun_forms_ger(code, text, 0);
            // For class 2 the noun builder has filled at least one slot, so this call appends and
            // does not clear the list.
            if (wp_infinitive_of(low)) wp_adjective_forms_text(text, 7, slot, nullptr, nullptr);
            break;
        case 3:
            if (wp_infinitive_of(low)) wp_adjective_forms_text(text, 7, 0, nullptr, nullptr);
            break;
        case 4:
        case 5:
            slot = wp_verb_forms_text(text, code, 0, nullptr, nullptr);
            // As class 2 the infinitive itself is listed as a capitalised noun, followed by its
            // noun forms.
            if (!ger_is_modal_verb(text)) wp_noun_forms_ger(as_class(2), text, slot);
            break;
        case 6:
        case 7:
        case 8:
            wp_adjective_forms_text(text, cls, 0, nullptr, nullptr);
            break;
        case 10: {
            // Class 10 is listed as a verb twice, as class 5 and then 4; offer drops what both
            // give. The second call goes on from the returned slot.
            slot = wp_verb_forms_text(text, as_class(5), 0, nullptr, nullptr);
            slot = wp_verb_forms_text(text, as_class(4), slot, nullptr, nullptr);
            if (!ger_is_modal_verb(text)) {
                uint8_t k[4];
                memcpy(k, code, 4);
                ger_set_umlaut_pos(k, text);
                wp_noun_forms_ger(k, text, slot);
            }
            break;
        }
        case 12:
        case 13:
            slot = wp_adjective_forms_text(text, cls, 0, nullptr, nullptr);
            wp_noun_forms_ger(code, text, slot);
            break;
        default:
            break;
    }
}

// Lends the global list and flags to wp_build_language_forms and copies the result out as text. A
// return between the save and the restore would leave the live window with the wrong list.
int wp_forms_text(int number, char *out, int max) {
    out[0] = 0;
    uint8_t code[4];
    char word[WP_MAX_WORD + 2];
    if (max <= 0 || !wp_get_word(number, code, word)) return 0;
    wp_strip_tildes(word, int(strlen(word)));
    // The review runs beside a live predicted-word window: everything the builders touch
    // is put back afterwards.
    WpSlot list[WP_LIST_SLOTS];
    memcpy(list, wp_list, sizeof list);
    char participle[GER_PARTICIPLE_SIZE + 1], pending_word[sizeof ger_word];
    memcpy(participle, ger_participle_text, sizeof participle);
    memcpy(pending_word, ger_word, sizeof pending_word);
    int forms_word = wp_forms_word, typed_len = wp_typed_len, no_filter = wp_fr_no_filter,
        chosen = wp_word_chosen, pending = ger_pending, participle_flag = ger_participle_flag;
    for (WpSlot &s : wp_list) s = WpSlot{};
    wp_forms_word = number;
    wp_typed_len = 0;
    wp_word_chosen = 1;  // no typed letters to match: every form is listed
    ger_pending = 0;
    wp_build_language_forms();
    int len = 0;
    for (const WpSlot &s : wp_list) {
        if (!s.text[0]) break;
        if (crt_stricmp(s.text, word) == 0) continue;
        int n = int(strlen(s.text));
        // Room is needed for the word, its blank and the NUL. With max 8 a word of four letters
        // fits (5 < 8), but a second one would need 10 and ends the loop, so no word is cut.
        if (len + n + 1 >= max) break;
        memcpy(out + len, s.text, size_t(n));
        len += n;
        out[len++] = ' ';
        out[len] = 0;
    }
    memcpy(wp_list, list, sizeof list);
    memcpy(ger_participle_text, participle, sizeof participle);
    memcpy(ger_word, pending_word, sizeof pending_word);
    wp_forms_word = forms_word, wp_typed_len = typed_len, wp_fr_no_filter = no_filter;
    wp_word_chosen = chosen, ger_pending = pending, ger_participle_flag = participle_flag;
    return len;
}

// ---- names of the forms of MORPH NOUN, VERB and ADJECTIVE

namespace {

// Prompt ids of the labels: noun forms 1..4, tenses 1..7, persons 1..6 (7: none), endings
// 1..6, degrees 1..3.
constexpr int kNounNames = 1220, kPersonNames = 1228, kNoPerson = 1234, kTenseNames = 1235,
              kEndingNames = 1243, kDegreeNames = 1249;

// Values count from 1, so kPersonNames with v 3 gives prompt 1230. A value out of range gives
// null, which lang_form_names treats as a failure.
const char *name_of(int base, int count, int v) {
    return v >= 1 && v <= count ? prompt_text(base + v - 1) : nullptr;
}
const char *person_name(int v) {
    return v == 7 ? prompt_text(kNoPerson) : name_of(kPersonNames, 6, v);
}

// Matches a whole name regardless of case. text may run on past len to a comma, and comparing
// lengths first keeps the start of a longer name from passing.
int find_name(const char *text, size_t len, int base, int count) {
    for (int v = 1; v <= count; v++) {
        const char *n = prompt_text(base + v - 1);
        if (strlen(n) == len && crt_strnicmp(n, text, len) == 0) return v;
    }
    return 0;
}

}  // namespace

// Nouns ignore p2; verbs and adjectives need both names. Code 109 with 2 and 7 joins prompts 1236
// and 1234 with a comma.
int lang_form_names(int code, int p1, int p2, char *out, int max) {
    if (!out || max <= 0) return 0;
    out[0] = 0;
    const char *a = nullptr, *b = nullptr;
    switch (code) {
        case 108:
            a = name_of(kNounNames, 4, p1);
            break;
        case 109:
            a = name_of(kTenseNames, 7, p1);
            b = person_name(p2);
            break;
        case 110:
            a = name_of(kEndingNames, 6, p1);
            b = name_of(kDegreeNames, 3, p2);
            break;
        default:
            return 0;
    }
    if (!a || (code != 108 && !b)) return 0;
    int n = b ? snprintf(out, size_t(max), "%s,%s", a, b) : snprintf(out, size_t(max), "%s", a);
    // snprintf returns the length it wanted, so a result that does not fit is emptied and not
    // handed out cut.
    if (n >= max) {
        out[0] = 0;
        return 0;
    }
    return n;
}

// Splits text at the first comma and looks each part up among the current prompts. p1 and p2 are
// written on success alone; for nouns p2 becomes 0.
int lang_form_params(int code, const char *text, int *p1, int *p2) {
    const char *comma = strchr(text, ',');
    size_t la = comma ? size_t(comma - text) : strlen(text);
    const char *second = comma ? comma + 1 : "";
    int a = 0, b = 0;
    switch (code) {
        case 108:
            if (comma) return 0;
            a = find_name(text, la, kNounNames, 4);
            break;
        case 109:
            a = find_name(text, la, kTenseNames, 7);
            b = find_name(second, strlen(second), kPersonNames, 6);
            if (!b && crt_stricmp(second, prompt_text(kNoPerson)) == 0) b = 7;
            break;
        case 110:
            a = find_name(text, la, kEndingNames, 6);
            b = find_name(second, strlen(second), kDegreeNames, 3);
            break;
        default:
            return 0;
    }
    if (!a || (code != 108 && !b)) return 0;
    *p1 = a;
    *p2 = b;
    return 1;
}
