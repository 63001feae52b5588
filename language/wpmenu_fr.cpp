// The French part-of-speech dialogue of dictionary word editing: the PART OF SPEECH,
// ADJECTIVE and noun information menus, the confirmation of the forms a choice gives, and
// storing the word (an irregular verb's forms as words of their own).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "language/fr_language.h"
#include "language/language.h"
#include "language/wp_list.h"
#include "language/wpdbase.h"
#include "language/wpmenu.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "speech/audp.h"
#include "ui/menu.h"

namespace {

enum {
    P_ALREADY = 895,
    P_NO_MEMORY = 111,
    P_BAD_CHARS = 897,
    P_LENGTH = 1285,
    P_UNSPECIFIED = 1286,
    P_HAS_PLURAL = 1197,
    P_NOUN_TITLE = 1203,
    P_ADJ_TITLE = 1210,
    P_POS_TITLE = 1215,
    P_CONFIRM = 1216,
    P_PLURAL = 1220,
    P_YES = 606,
    P_NO = 496,
};
// These values are stored in the entry's code, where set_pos has four bits for them, so they must
// stay within 0..15 and must not be renumbered.
enum { POS_NONE = 0, POS_NOUN = 1, POS_VERB = 4, POS_IRREGULAR = 5, POS_ADJ_IRR = 6, POS_ADJ = 7 };
constexpr int REGULAR_PATTERN = 15;
// The plural classes the noun menu offers (French noun forms): our names for them.
const char *const kPluralNames[4] = {"WHOLE WORD", "FIRST PART ONLY", "EVERY PART", "INVARIABLE"};
const char kSamePos[] = "Use the same part of speech?";

// The state shared by the three menus. Row handlers receive just an event and a position, so they
// leave their choices here, and wpmenu_part_of_speech builds the code from them once the menus
// have closed.
struct Dialogue {
    char word[WP_MAX_WORD + 2] = "";
    // Any negative value means nothing was chosen, so leaving the menu without a choice stores
    // nothing.
    int pos = -1;  // -1 cancelled
    int pattern = 0;
    int has_plural = 1;
    // Index into kPluralNames, 0..3; also the class number stored in the code.
    int plural_class = 0;
    bool noun_ok = false;
};
// A single instance, cleared at the start of wpmenu_part_of_speech, so two of these dialogues
// cannot run inside each other.
Dialogue fr;

// The pattern takes bits 5-8 of the first two bytes, across the byte border; the other bits stay.
// Example: pattern 15 on a zero code gives 0x01E0, so code[0] is 0xE0 and code[1] is 0x01.
void set_pattern(uint8_t *code, int pattern) {
    unsigned v = unsigned(code[0] | code[1] << 8);
    v = (v & ~(15u << 5)) | unsigned(pattern & 15) << 5;
    code[0] = uint8_t(v);
    code[1] = uint8_t(v >> 8);
}

// Bits 1-4 of byte 3. Example: part of speech 7 on a zero byte gives 0x0E.
void set_pos(uint8_t *code, int pos) {
    code[3] = uint8_t((code[3] & ~(15 << 1)) | (pos & 15) << 1);
}

// Bits 5-7 of byte 3, above the part of speech. Example: class 3 on a zero byte gives 0x60, and a
// shift right by 5 reads it back.
void set_plural_class(uint8_t *code, int cls) {
    code[3] = uint8_t((code[3] & 0x1F) | (cls & 7) << 5);
}

// The form a builder leaves, taken out of MorphedWord; empty when none.
std::string take_form() {
    // MorphedWord is a heap string that must be freed here. Setting it to null keeps a later
    // builder that leaves nothing from handing back the previous form.
    std::string s = MorphedWord ? MorphedWord : "";
    free(MorphedWord);
    MorphedWord = nullptr;
    return s;
}

std::vector<std::string> verb_forms(const char *word) {
    // Up to seven forms: tense 1 in persons 1 to 6 and tense 7 in person 1. Each call gets its own
    // copy of the word, as the builder takes a writable buffer.
    std::vector<std::string> out;
    for (int tense : {1, 7})
        for (int person = 1; person <= (tense == 1 ? 6 : 1); person++) {
            char w[FR_VERB_SIZE];
            snprintf(w, sizeof w, "%s", word);
            fr_verb_morph(w, tense, person, 1);
            std::string f = take_form();
            if (!f.empty()) out.push_back(f);
        }
    return out;
}

std::vector<std::string> adjective_forms(const char *word, int pos, int pattern) {
    std::vector<std::string> out;
    for (int form = 1; form <= 4; form++) {
        char w[FR_FORM_SIZE];
        snprintf(w, sizeof w, "%s", word);
        fr_adj_morph(w, form, pos, pattern);
        // Empty forms are kept, so the result always has four entries; confirm and
        // wpmenu_fr_forms_text leave the empty ones out.
        out.push_back(take_form());
    }
    return out;
}

// "Are these the correct forms for %s?\n\n" and the forms: 1 on Yes.
int confirm(const std::vector<std::string> &forms) {
    char text[MAX_MSGBOX_LEN + 1];
    int n = snprintf(text, sizeof text, prompt_text(P_CONFIRM), fr.word);
    // A form that no longer fits the box is left out whole, not cut; the added 1 is its blank.
    std::string all = text;
    for (const std::string &f : forms)
        if (!f.empty() && all.size() + f.size() + 1 <= size_t(MAX_MSGBOX_LEN)) all += f + " ";
    (void)n;
    return msgbox(MSGBOX_YESNO, all.c_str()) == 6;
}

// ---- noun information menu ----

void noun_has_plural(int event, int position) {
    // With two values, forward and back are the same step. The redraw also matters for the plural
    // row, which depends on this switch.
    if (event == ME_ACTIVATE || event == ME_BACK) {
        fr.has_plural = !fr.has_plural;
        menu_redraw(1);
        return;
    }
    // Resets the value and then goes on to draw it.
    if (event == ME_DEFAULT) fr.has_plural = 1;
    const char *t = prompt_text(fr.has_plural ? P_YES : P_NO);
    if (event == ME_SPEAK)
        menu_speak_text(t);
    else if (event == ME_PROMPT)
        audp_set_item_text(t);
    else
        menu_draw_value(position, t);
}

void noun_plural(int event, int position) {
    // Without a plural the row keeps its class but refuses both steps with a beep.
    if (!fr.has_plural) {
        if (event == ME_ACTIVATE || event == ME_BACK) io_beep();
        // The low four bits of position are the column, the rest the row. Example: 0x10 is column
        // 0, row 1, which gives x = 54 and y = 120.
        if (event == ME_DRAW) {
            // No plural: the row is unavailable.
            int x = 54 + 91 * (position & 15), y = 48 + 72 * (position >> 4);
            draw_bitmap_res(x, y, 267, 68, 121, 0, 0, 0);
            menu_draw_key_label(1, prompt_text(P_PLURAL));
        }
        return;
    }
    // Adding 3 modulo 4 steps back without going negative: 0 becomes 3, and 3 becomes 2.
    if (event == ME_ACTIVATE)
        fr.plural_class = (fr.plural_class + 1) % 4;
    else if (event == ME_BACK)
        fr.plural_class = (fr.plural_class + 3) % 4;
    else if (event == ME_DEFAULT)
        fr.plural_class = 0;
    const char *t = kPluralNames[fr.plural_class];
    if (event == ME_SPEAK)
        menu_speak_text(t);
    else if (event == ME_PROMPT)
        audp_set_item_text(t);
    else
        menu_draw_value(position, t);
}

void noun_ok(int event, int) {
    if (event != ME_ACTIVATE) return;
    char plural[FR_FORM_SIZE] = "";
    // Without a plural the buffer stays empty and the word alone is confirmed.
    if (fr.has_plural) fr_noun_plural(fr.word, plural, fr.plural_class);
    std::vector<std::string> forms = {fr.word};
    if (plural[0]) forms.push_back(plural);
    if (!confirm(forms)) return;
    // in_menu = 0 ends the menu just as a Cancel would end it, so this flag is what tells pos_noun
    // that the forms were accepted.
    fr.noun_ok = true;
    in_menu = 0;
}

const DevMenuRow kNounMenu[4] = {
    {noun_has_plural, P_HAS_PLURAL, 0x00, 1, 0x17},
    {noun_plural, P_PLURAL, 0x10, 4, 0x17},
    {noun_ok, P_OK, 0x16, 8, 0x00},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// ---- ADJECTIVE MENU ----

// The patterns tried, by the word's ending, when an irregular adjective's forms are refused.
std::vector<int> retry_patterns(const char *word) {
    struct Retry {
        const char *ending;
        std::vector<int> patterns;
    };
    static const Retry kRetries[] = {
        {"eur", {5, 6, 2}}, {"al", {2}}, {"an", {2}}, {"x", {12}}, {"s", {1}}, {"t", {3}},
    };
    // The first matching row wins, so the order of the table matters. Example: "flatteur" gets 5,
    // 6 and 2 from "eur" and never reaches the "t" row. Without a match there is nothing to retry.
    for (const Retry &r : kRetries)
        if (strstr(word, r.ending)) return r.patterns;
    return {};
}

void adj_irregular(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (confirm(adjective_forms(fr.word, POS_ADJ_IRR, 0))) {
        fr.pos = POS_ADJ_IRR;
        fr.pattern = 0;
        in_menu = 0;
        return;
    }
    // A retry that is accepted is stored as POS_ADJ with its pattern, not as POS_ADJ_IRR, because
    // the pattern alone is enough to build the forms again.
    for (int p : retry_patterns(fr.word))
        if (confirm(adjective_forms(fr.word, POS_ADJ, p))) {
            fr.pos = POS_ADJ;
            fr.pattern = p;
            in_menu = 0;
            return;
        }
    // No pattern was accepted: the menu stays.
}

void adj_regular(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (!confirm(adjective_forms(fr.word, POS_ADJ, REGULAR_PATTERN))) return;
    fr.pos = POS_ADJ;
    fr.pattern = REGULAR_PATTERN;
    in_menu = 0;
}

void adj_cancel(int event, int) {
    if (event != ME_ACTIVATE) return;
    // Stays negative, so pos_adjective leaves the PART OF SPEECH MENU open.
    fr.pos = -1;
    in_menu = 0;
}

const DevMenuRow kAdjMenu[3] = {
    {adj_irregular, 1206, 0x00, 1, 0x07},
    {adj_regular, 1205, 0x10, 2, 0x07},
    {adj_cancel, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// ---- PART OF SPEECH MENU ----

void pos_verb(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (!confirm(verb_forms(fr.word))) return;
    fr.pos = POS_VERB;
    in_menu = 0;
}

void pos_irregular(int event, int) {
    if (event != ME_ACTIVATE) return;
    // The word must end like a verb of the irregular verb table.
    char w[FR_VERB_SIZE];
    snprintf(w, sizeof w, "%s", fr.word);
    fr_verb_pronoun(w);
    // fr_verb_row_key takes no word, so it has to follow the fr_verb_pronoun call made for this
    // one. The test comes before the question, so a word without a table row never gets to it.
    if (!fr_verb_row_key()) {
        io_beep();
        return;
    }
    if (!confirm(verb_forms(fr.word))) return;
    fr.pos = POS_IRREGULAR;
    in_menu = 0;
}

void pos_none(int event, int) {
    if (event != ME_ACTIVATE) return;
    // There are no forms to confirm, so the choice is final at once. Two rows of the menu share
    // this handler.
    fr.pos = POS_NONE;
    in_menu = 0;
}

void pos_noun(int event, int) {
    if (event != ME_ACTIVATE) return;
    // Cleared before each run, or an earlier acceptance could pass for a new one.
    fr.noun_ok = false;
    char title[MAX_MENU_MSG + 1];
    snprintf(title, sizeof title, "%s - %s", prompt_text(P_NOUN_TITLE), fr.word);
    menu_run(kNounMenu, 4, title, 1, 1, 0);
    if (!fr.noun_ok) return;
    fr.pos = POS_NOUN;
    in_menu = 0;
}

void pos_adjective(int event, int) {
    if (event != ME_ACTIVATE) return;
    // Negative until an adjective row has its forms accepted; only then does the outer menu close
    // as well.
    fr.pos = -2;
    menu_run(kAdjMenu, 3, prompt_text(P_ADJ_TITLE), 1, 1, 0);
    if (fr.pos >= 0) in_menu = 0;
}

void pos_cancel(int event, int) {
    if (event != ME_ACTIVATE) return;
    fr.pos = -1;
    in_menu = 0;
}

const DevMenuRow kPosMenu[7] = {
    {pos_verb, 1208, 0x00, 1, 0x07},
    {pos_irregular, 1209, 0x10, 2, 0x07},
    {pos_none, 1211, 0x20, 3, 0x07},
    {pos_noun, 1212, 0x03, 4, 0x07},
    {pos_adjective, 1213, 0x13, 5, 0x07},
    {pos_none, 1214, 0x23, 6, 0x07},
    {pos_cancel, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// Prompt numbers of the part of speech names, the same ones the menu rows use; 0 for a class
// without a name here.
int pos_name(int pos) {
    switch (pos) {
        case 0:
            return 1214;
        case 1:
            return 1212;
        case 4:
            return 1208;
        case 5:
            return 1209;
        case 6:
            return 1206;
        case 7:
            return 1205;
        default:
            return 0;
    }
}

// Adds text with code (a changed word first taken out through its stem): its number, or the
// store's error after its message.
int store(const char *text, const uint8_t *code, int change) {
    // The old entry has to go first, or adding the same word would be refused as already present.
    // If none is found, the word is simply added.
    if (change) {
        char stored[WP_MAX_WORD + 8];
        snprintf(stored, sizeof stored, "%s", text);
        if (wp_find_word_or_stem(stored)) wp_delete_word(stored);
    }
    int n = wp_add_word(text, code);
    if (n <= 0) {
        wpmenu_store_error(n, fr.word);
        return n;
    }
    wp_word_used(n);
    return n;
}

}  // namespace

std::string wpmenu_fr_forms_text(const char *word, const uint8_t *code) {
    std::vector<std::string> forms;
    int pos = wp_code_class(code);
    if (pos == POS_NOUN) {
        char plural[FR_FORM_SIZE];
        // The plural class sits in the top three bits of byte 3, where set_plural_class puts it.
        fr_noun_plural(word, plural, code[3] >> 5);
        forms.push_back(plural);
    } else if (pos == POS_VERB || pos == POS_IRREGULAR) {
        forms = verb_forms(word);
    } else if (pos == POS_ADJ || pos == POS_ADJ_IRR) {
        forms = adjective_forms(word, pos, (wp_code_value(code) >> 5) & 15);
    }
    std::string out;
    for (const std::string &f : forms)
        if (!f.empty() && f != word) out += f + " ";
    return out;
}

// The question before the menu when a related word's code is handed on.
std::string wpmenu_fr_same_pos_question(const char *word, const uint8_t *code) {
    char already[MAX_MSGBOX_LEN + 1];
    snprintf(already, sizeof already, prompt_text(P_ALREADY), word);
    return std::string(prompt_text(pos_name(wp_code_class(code)))) + "\n" + already + " " +
           kSamePos;
}

void wpmenu_part_of_speech(const char *word, int change, const uint8_t *code) {
    fr = Dialogue{};
    snprintf(fr.word, sizeof fr.word, "%s", word);
    // Starts from zero or from the related word's code. The setters below replace only their own
    // bits, so the rest of a related code carries over to the new entry.
    uint8_t c[4] = {0, 0, 0, 0};
    if (code) {
        memcpy(c, code, 4);
        std::string q = wpmenu_fr_same_pos_question(word, code);
        if (msgbox(MSGBOX_YESNO, q.c_str()) != 6) return;
    }
    char title[MAX_MENU_MSG + 1];
    snprintf(title, sizeof title, "%s - %s", prompt_text(P_POS_TITLE), word);
    menu_run(kPosMenu, 7, title, 1, 1, 0);
    if (fr.pos < 0) return;

    set_pos(c, fr.pos);
    if (fr.pos == POS_ADJ || fr.pos == POS_ADJ_IRR) set_pattern(c, fr.pattern);
    // A noun without a plural is invariable.
    if (fr.pos == POS_NOUN) set_plural_class(c, fr.has_plural ? fr.plural_class : 3);
    wp_entry_set_recent(c, 1);
    // Raises byte 2 to at least 10: 3 becomes 10, while 40 from a related code stays.
    if (c[2] < 10) c[2] = 10;
    char text[WP_MAX_WORD + 2];
    snprintf(text, sizeof text, "%s", word);
    for (char *p = text; *p; p++)
        if (*p >= 'A' && *p <= 'Z') *p = char(*p + 32);
    // store has already shown the message, and without the verb itself its forms are not added
    // either.
    if (store(text, c, change) <= 0) return;
    if (fr.pos != POS_IRREGULAR) return;
    // An irregular verb's forms are words of their own.
    uint8_t fc[4] = {0, 0, 10, 0};
    wp_entry_set_recent(fc, 1);
    for (const std::string &f : verb_forms(text)) {
        // Skips the verb itself, forms too long for an entry and words already present. The last
        // test also catches repeats: when two persons share a form, the second finds the entry
        // just added by the first.
        if (f == text || f.size() > size_t(WP_MAX_WORD) || wp_find_word(f.c_str())) continue;
        int n = wp_add_word(f.c_str(), fc);
        // A form that cannot be stored is passed over without a message, and the loop goes on with
        // the next.
        if (n > 0) wp_word_used(n);
    }
}
