/*
 * Builds French plurals, adjective agreements and conjugated verbs, leaving the result in the
 * global MorphedWord. The three work alike: a word or stem is joined to an ending with marks such
 * as + at the seam, then an ordered list of regex rewrites turns the marked text into its spelling
 * and leftover marks are dropped. Tables of irregular words guide the choice of ending. Verbs also
 * share the global verb, so fr_verb_pronoun, fr_verb_stem, fr_verb_endings and fr_verb_spelling
 * have to run in that order. The morph functions change the word they are given in place.
 */
#include "language/fr_language.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <regex.h>

#include "language/language.h"
#include "language/regex.h"
#include "language/wordpred.h"
#include "language/wpdbase.h"
#include "runtime/assert.h"
#include "runtime/crt.h"

// Every text below is Windows-1252: é is \xE9, è \xE8, ê \xEA, ë \xEB, î \xEE, ï \xEF,
// ô \xF4, û \xFB, ç \xE7, â \xE2.

namespace {

// ---- shared steps

void apply(char *text, size_t size, const char *rule) {
    regex_substitute(text, rule, size);
}

void delete_byte(char *text, char c) {
    char *o = text;
    for (const char *p = text; *p; p++)
        if (*p != c) *o++ = *p;
    *o = 0;
}

// Appends what fits; false when the text would not fit.
bool cat(char *out, size_t size, const char *s) {
    size_t n = strlen(out), m = strlen(s);
    if (n + m >= size) return false;
    memcpy(out + n, s, m + 1);
    return true;
}

// The dictionary code of word; 0 when the word is not in the dictionary.
int look_up(const char *word, uint8_t *code) {
    int n = wp_find_word(word);
    if (!n) {
        // The stored spelling carries a stem mark: room for it.
        size_t len = strlen(word);
        char *tilded = static_cast<char *>(malloc(len + 9));
        ASSERT_TEXT(tilded, "tilded");
        if (!tilded) return 0;
        memcpy(tilded, word, len + 1);
        n = lang_find_word(tilded);
        free(tilded);
    }
    // A found number whose entry cannot be read counts as not found, so a nonzero return means
    // that code is filled.
    if (n && !wp_get_word(n, code, nullptr)) n = 0;
    return n;
}

int part_of_speech(const uint8_t *code) {
    return wp_code_class(code);
}

// A cleared result buffer of size bytes in MorphedWord; false when none could be had.
bool new_result(size_t size) {
    // The previous result is released here, so a pointer kept from an earlier call is dead, and
    // the word being inflected must not be MorphedWord itself.
    free(MorphedWord);
    MorphedWord = static_cast<char *>(calloc(size, 1));
    ASSERT_TEXT(MorphedWord, "MorphedWord");
    return MorphedWord != nullptr;
}

// An empty result is no form; otherwise the hard spaces go back in.
void finish_result() {
    if (!MorphedWord) return;
    // The builders leave the buffer empty for a word that is too long or a form they do not have,
    // and that becomes a null MorphedWord here.
    if (!MorphedWord[0]) {
        free(MorphedWord);
        MorphedWord = nullptr;
        return;
    }
    underscore_to_hard_space(MorphedWord);
}

// ---- nouns

struct Exception {
    const char *word;
    // Joined to word as it stands, with no + seam, so the +s rules do not touch it: bal gives
    // bals, not baux. Two carets eat the two letters before them, so travail^^ux gives travaux,
    // and @ throws away what stands before it, so oeil@yeux gives yeux.
    const char *appended;
};
// Searched in this order, by exact comparison.
const Exception kPluralExceptions[] = {
    {"bijou", "x"},
    {"caillou", "x"},
    {"chou", "x"},
    {"genou", "x"},
    {"hibou", "x"},
    {"joujou", "x"},
    {"pou", "x"},
    {"bail", "^^ux"},
    {"corail", "^^ux"},
    {"\xE9mail", "^^ux"},
    {"soupirail", "^^ux"},
    {"travail", "^^ux"},
    {"vantail", "^^ux"},
    {"vitrail", "^^ux"},
    {"oeil", "@yeux"},
    {"monsieur", "@messieurs"},
    {"madame", "@mesdames"},
    {"mademoiselle", "@mesdemoiselles"},
    {"monseigneur", "@messeigneurs"},
    {"pneu", "s"},
    {"bleu", "s"},
    {"landau", "s"},
    {"sarrau", "s"},
    // The emu: its plural is emus, never the -x of the -eu words.
    {"\xE9meu", "s"},
    {"bal", "s"},
    {"r\xE9"
     "cital",
     "s"},
    {"festival", "s"},
    {"cal", "s"},
    {"carnaval", "s"},
    {"chacal", "s"},
    {"r\xE9gal", "s"},
    {"match", "es"},
    {"box", "es"},
    {"sandwich", "es"},
};
static_assert(sizeof kPluralExceptions / sizeof kPluralExceptions[0] == 34);

}  // namespace

// Run in this order. The caret rule serves the exceptions; the others match only at the + seam:
// nez+s stays nez, bateau+s gives bateaux, cheval+s gives chevaux. What none of them matches, such
// as table+s, only loses its +.
const char *const fr_plural_rules_text[] = {
    "/(.)(.)\\^\\^//g",
    "/([szx])\\+s/\\1/g",
    "/(au|eau|eu|oeu)\\+s/\\1x/g",
    "/(a)l\\+s/\\1ux/g",
};
const int fr_plural_rule_count = sizeof fr_plural_rules_text / sizeof fr_plural_rules_text[0];

namespace {

bool is_separator(char c) {
    return c == '-' || c == '_';
}

// ---- adjectives

// The agreement marks by class.
const char *const AdjCode[] = {"", "&",   "%",  "--\xE8t", "t",   "---ric", "--ress", "h",
                               "", "-qu", "-c", "-gn",     "-ss", "",       "",       "X"};

struct AdjClass {
    const char *word;
    // Chooses the mark from AdjCode; 8, 13 and 14 have an empty mark there, because fr_adj_rules
    // has a branch of its own for each.
    int cls;
};
// Searched in this order, by exact comparison.
const AdjClass kAdjClasses[] = {
    {"bas", 1},
    {"gros", 1},
    {"\xE9pais", 1},
    {"gras", 1},
    {"las", 1},
    {"m\xE9tis", 1},
    {"nul", 1},
    {"quel", 1},
    {"moteur", 5},
    {"malin", 11},
    {"b\xE9nin", 11},
    {"sec", 8},
    {"beau", 13},
    {"frais", 8},
    {"h\xE9"
     "breu",
     8},
    {"doux", 10},
    {"tiers", 10},
    {"turc", 9},
    {"public", 9},
    {"faux", 12},
    {"grec", 8},
    {"blanc", 7},
    {"franc", 7},
    {"fou", 13},
    {"mou", 13},
    {"vieux", 13},
    {"bon_march\xE9", 15},
    {"tout", 2},
    {"nouveau", 13},
    {"banal", 2},
    {"final", 2},
    {"natal", 2},
    {"naval", 2},
    {"fatal", 2},
    {"toscan", 2},
    // Class 2 would give paysane: the n doubles as in class 1.
    {"paysan", 1},
    {"meilleur", 2},
    {"sup\xE9rieur", 2},
    {"inf\xE9rieur", 2},
    {"mineur", 2},
    {"ant\xE9rieur", 2},
    {"post\xE9rieur", 2},
    {"ult\xE9rieur", 2},
    {"ext\xE9rieur", 2},
    {"int\xE9rieur", 2},
    {"cit\xE9rieur", 2},
    {"majeur", 2},
    {"vengeur", 6},
    {"enchanteur", 6},
    {"ex\xE9"
     "cuteur",
     5},
    {"pers\xE9"
     "cuteur",
     5},
    {"favori", 4},
    {"rigolo", 4},
    {"coi", 4},
    {"complet", 3},
    {"incomplet", 3},
    {"concret", 3},
    {"d\xE9suet", 3},
    {"discret", 3},
    {"indiscret", 3},
    {"inquiet", 3},
    {"replet", 3},
    {"secret", 3},
    {"boulot", 1},
    {"maigriot", 1},
    {"p\xE2lot", 1},
    {"sot", 1},
    {"vieillot", 1},
    {"roux", 12},
    {"cr\xE9"
     "ateur",
     5},
    {"protecteur", 5},
    {"leur", 14},
    {"andalou", 8},
    {"expr\xE8s", 8},
    {"prof\xE8s", 8},
};
static_assert(sizeof kAdjClasses / sizeof kAdjClasses[0] == 75);

struct AdjStem {
    const char *word;
    // The feminine without its e. For the class 13 words it is also the masculine before a vowel,
    // such as bel or vieil, and fr_adj_rules doubles its last consonant for the feminine.
    const char *stem;
};
const AdjStem kAdjStems[] = {
    {"h\xE9"
     "breu",
     "h\xE9"
     "bra\xEFqu"},
    {"sec",
     "s\xE8"
     "ch"},
    {"frais",
     "fra\xEE"
     "ch"},
    {"grec", "grecqu"},
    {"beau", "bel"},
    {"fou", "fol"},
    {"mou", "mol"},
    {"vieux", "vieil"},
    {"nouveau", "nouvel"},
    {"andalou", "andalous"},
    {"expr\xE8s", "express"},
    {"prof\xE8s", "profess"},
};
static_assert(sizeof kAdjStems / sizeof kAdjStems[0] == 12);

}  // namespace

// Used for adjectives without a class. The ef rule must precede the f rule, or bref+e would become
// breve instead of brève. The feminine rules also serve the plural, because +es starts with +e:
// heureux+es gives heureuses. The e+e rule must stay last, since kEPlusE picks it by position.
const char *const fr_adj_rules_text[] = {
    "/([aoe])n\\+e/\\1nne/g", "/([ei])l\\+e/\\1lle/g", "/et\\+e/ette/g",
    "/g\\+e/gue/g",           "/ef\\+e/\xE8ve/g",      "/f\\+e/ve/g",
    "/er\\+e/\xE8re/g",       "/gu\\+e/gu\xEB/g",      "/s\\+s/s/g",
    "/al\\+s/aux/g",          "/([xz])\\+s/\\1/g",     "/x\\+e/se/g",
    "/eur\\+e/euse/g",        "/([ae])u\\+s/\\1ux/g",  "/e\\+e/e/g",
};
const int fr_adj_rule_count = sizeof fr_adj_rules_text / sizeof fr_adj_rules_text[0];
// A run of dashes eats as many letters before it as it has dashes: protecteur---ric+e gives
// protectrice, complet--èt+e complète, turc-qu+e turque. The longest run has to come first; the
// two-dash rule would turn protecteur---ric+e into protecte-rice. The & doubles the consonant
// before it, so bas&+e gives basse.
const char *const fr_adj_class_rules_text[] = {
    "/([^aeiou])\\&\\+e/\\1\\1e/g",
    "/(...)\\-\\-\\-(.+)\\+e/\\2e/g",
    "/(..)\\-\\-(.+)\\+e/\\2e/g",
    "/(.)\\-(.+)\\+e/\\2e/g",
    "/eau\\+s/eaux/g",
    "/eu\\+s/eux/g",
    "/(x)\\+s/\\1/g",
    "/(s)\\+s/\\1/g",
    "/tout\\+s/tous/g",
};
const int fr_adj_class_rule_count =
    sizeof fr_adj_class_rules_text / sizeof fr_adj_class_rules_text[0];

namespace {

// The last rule of the rule path; class 15 takes it before the class-path rules.
const char *const kEPlusE = fr_adj_rules_text[fr_adj_rule_count - 1];

const char *adj_stem(const char *word) {
    for (const AdjStem &s : kAdjStems)
        if (strcmp(s.word, word) == 0) return s.stem;
    return word;
}

}  // namespace

// ---- nouns

void fr_plural_rules(char *text) {
    // text is input and result at once, so the caller's buffer must have FR_FORM_SIZE bytes. The
    // exceptions match the whole text only, so a compound profits from them only when it is split
    // first.
    const char *appended = "+s";
    for (const Exception &e : kPluralExceptions)
        if (strcmp(e.word, text) == 0) {
            appended = e.appended;
            break;
        }
    if (!cat(text, FR_FORM_SIZE, appended)) return;
    for (char *at; (at = strchr(text, '@'));) memmove(text, at + 1, strlen(at + 1) + 1);
    for (const char *rule : fr_plural_rules_text) apply(text, FR_FORM_SIZE, rule);
    delete_byte(text, '+');
}

// Class 3 does not change, class 1 inflects the first part, class 2 up to four parts, and the rest
// take the ending after the whole text. out needs FR_FORM_SIZE bytes and must not be word, since
// it is cleared before word is read. It stays empty for a null or overlong word.
void fr_noun_plural(const char *word, char *out, int cls) {
    out[0] = 0;
    if (!word || strlen(word) >= size_t(FR_FORM_SIZE)) return;
    const char *sep = nullptr;
    for (const char *p = word; *p && !sep; p++)
        if (is_separator(*p)) sep = p;
    if (cls == 3) {
        snprintf(out, FR_FORM_SIZE, "%s", word);
        return;
    }
    // In chef-d'oeuvre, chef alone goes through the rules and the rest is added from the separator
    // on, giving chefs-d'oeuvre. Without a separator the class has no effect.
    if (cls == 1 && sep) {
        char part[FR_FORM_SIZE];
        snprintf(part, sizeof part, "%.*s", int(sep - word), word);
        fr_plural_rules(part);
        if (!cat(out, FR_FORM_SIZE, part) || !cat(out, FR_FORM_SIZE, sep)) out[0] = 0;
        return;
    }
    if (cls == 2 && sep) {
        // Four parts take the plural; any further parts follow as they are.
        const char *p = word;
        for (int parts = 0; parts < 4; parts++) {
            const char *end = p;
            while (*end && !is_separator(*end)) end++;
            char part[FR_FORM_SIZE];
            snprintf(part, sizeof part, "%.*s", int(end - p), p);
            fr_plural_rules(part);
            char s[2] = {*end, 0};
            if (!cat(out, FR_FORM_SIZE, part) || !cat(out, FR_FORM_SIZE, s)) {
                out[0] = 0;
                return;
            }
            if (!*end) return;
            p = end + 1;
        }
        if (!cat(out, FR_FORM_SIZE, p)) out[0] = 0;
        return;
    }
    snprintf(out, FR_FORM_SIZE, "%s", word);
    fr_plural_rules(out);
}

// Sets MorphedWord to the plural of a dictionary noun. For another word it returns before
// new_result, and MorphedWord keeps what it held.
void fr_noun_morph(char *word) {
    if (!word || !*word) return;
    mark_to_underscore(word);
    uint8_t code[4];
    if (!look_up(word, code) || part_of_speech(code) != 1) return;
    if (!new_result(FR_FORM_SIZE)) return;
    // The top three bits of the fourth code byte hold the compound class, 0 to 7, of which
    // fr_noun_plural singles out 1, 2 and 3.
    fr_noun_plural(word, MorphedWord, code[3] >> 5);
    finish_result();
}

// ---- adjectives

int fr_adj_table_class(const char *word) {
    for (const AdjClass &a : kAdjClasses)
        if (strcmp(a.word, word) == 0) return a.cls;
    return 0;
}

// Forms are 1 masculine singular, 2 feminine singular, 3 masculine plural and 4 feminine plural;
// form 5, the masculine before a vowel, exists only in class 13. Another form leaves out empty.
// Without class_path the general ending rules apply and cls is not read.
void fr_adj_rules(const char *word, char *out, int cls, int class_path, int form) {
    memset(out, 0, FR_FORM_SIZE);
    // Sixteen bytes of slack cover the longest tail, ---ric+es with nine, and stems that are
    // longer than their word, such as hébraïqu for hébreu.
    if (strlen(word) + 16 >= size_t(FR_FORM_SIZE)) return;
    auto build = [&](const char *a, const char *b = "", const char *c = "") {
        snprintf(out, FR_FORM_SIZE, "%s%s%s", a, b, c);
    };
    if (!class_path) {
        switch (form) {
            case 1:
                build(word);
                break;
            case 2:
                build(word, "+e");
                break;
            case 3:
                build(word, "+s");
                break;
            case 4:
                build(word, "+es");
                break;
            default:
                return;
        }
        for (const char *rule : fr_adj_rules_text) apply(out, FR_FORM_SIZE, rule);
        delete_byte(out, '+');
        return;
    }
    const char *stem = adj_stem(word);
    bool mark_x = false;
    // The masculine keeps the word and the feminine takes the table stem: sec, sèche, secs,
    // sèches.
    if (cls == 8) {
        switch (form) {
            case 1:
                build(word);
                break;
            case 2:
                build(stem, "+e");
                break;
            case 3:
                build(word, "+s");
                break;
            case 4:
                build(stem, "+es");
                break;
            default:
                return;
        }
    } else if (cls == 13) {
        // The & doubles the last letter of the stem, so beau gives bel&+e and then belle, while
        // the masculine plural beau+s becomes beaux.
        switch (form) {
            case 1:
                build(word);
                break;
            case 2:
                build(stem, "&+e");
                break;
            case 3:
                build(word, "+s");
                break;
            case 4:
                build(stem, "&+es");
                break;
            case 5:
                build(stem);
                break;
            default:
                return;
        }
    } else if (cls == 14) {
        if (form == 1 || form == 2)
            build(word);
        else if (form == 3 || form == 4)
            build(word, "+s");
        else
            return;
    } else {
        int acode = fr_adj_table_class(word);
        if (!acode) acode = cls;
        // The one class-15 word of the table does not agree.
        if (acode == 15 && fr_adj_table_class(word) == 15) {
            if (form >= 1 && form <= 4) build(word);
            return;
        }
        const char *mark = "";
        ASSERT_TEXT(acode >= 0 && size_t(acode) < sizeof(AdjCode) / sizeof(char *),
                    "acode < (sizeof(AdjCode) / sizeof(char *))");
        if (acode >= 0 && size_t(acode) < sizeof(AdjCode) / sizeof(char *)) mark = AdjCode[acode];
        mark_x = acode == 15;
        switch (form) {
            case 1:
                build(word);
                break;
            case 3:
                build(word, "+s");
                break;
            case 2:
                build(word, mark, "+e");
                break;
            case 4:
                build(word, mark, "+es");
                break;
            default:
                return;
        }
    }
    // Class 2 has % where class 1 has &, and no rule matches it: banal%+e ends as banale with a
    // single l, where nul&+e doubles to nulle.
    delete_byte(out, '%');
    if (mark_x) {
        // The mark of a regular adjective: its feminine ends in one e.
        delete_byte(out, 'X');
        // The X stood between the e and the +, so it had to go first: jauneX+es is jaune+es by now
        // and becomes jaunes.
        apply(out, FR_FORM_SIZE, kEPlusE);
    }
    // These rules have no al+s entry, which is how banal, final and the other class 2 words in -al
    // keep a plural in -als.
    for (const char *rule : fr_adj_class_rules_text) apply(out, FR_FORM_SIZE, rule);
    delete_byte(out, '+');
}

// pos 7 means that the caller already knows the class and gives it in adj_class; pos 0 asks the
// dictionary; another value goes straight to the ending rules.
void fr_adj_morph(char *word, int form, int pos, int adj_class) {
    if (!word || !*word) return;
    mark_to_underscore(word);
    crt_strlwr(word);
    bool class_path = false;
    int cls = adj_class;
    if (pos == 7) {
        class_path = true;
    } else if (pos == 0) {
        uint8_t code[4];
        int found = look_up(word, code);
        int p = found ? part_of_speech(code) : 0;
        if (p == 7) {
            class_path = true;
            cls = fr_adj_table_class(word);
            if (!cls) cls = wp_code_value(code) >> 5;
        } else if (p != 6 && form == 0) {
            // Code class 6 is left to the ending rules. A word of another class, or an unknown
            // one, is still inflected by them when a form is asked for; with form 0 nothing is
            // done and MorphedWord is untouched.
            return;
        }
    }
    if (!new_result(FR_FORM_SIZE)) return;
    fr_adj_rules(word, MorphedWord, cls, class_path, form);
    finish_result();
}

// ---- verbs

namespace {

struct VerbRow {
    // infinitive is matched against the end of the verb, and the other columns hold only what
    // replaces that ending: the cevoir row with çu gives reçu for recevoir.
    const char *infinitive, *pres_part, *past_part;
    // Stems that the participle or the infinitive would give wrongly; an empty one is derived in
    // fr_verb_stem. savoir needs sav because sachant yields sach.
    const char *plural_stem = "", *fut_stem = "", *subj_stem = "";
    // Present tense forms taken whole instead of stem and ending: s1 to s3 for je, tu and il, p1
    // to p3 for nous, vous and ils. Empty means that the form is built.
    const char *s1 = "", *s2 = "", *s3 = "", *p1 = "", *p2 = "", *p3 = "";
};

// Irregular verbs, searched in this order by the end of the infinitive.
const VerbRow kVerbs[] = {
    {"acqu\xE9rir", "acqu\xE9rant", "acquis", "", "acquerr"},
    {"aller", "allant", "all\xE9", "", "ir", "", "vais", "vas", "va", "", "", "vont"},
    {"asseoir", "asseyant", "assis", "", "assi\xE9r"},
    {"boire", "buvant", "bu"},
    {"clure", "cluant", "clu"},
    {"luire", "luisant", "lui"},
    {"nuire", "nuisant", "nui"},
    {"coudre", "cousant", "cousu"},
    {"courir", "courant", "couru", "", "courr"},
    {"indre", "ignant", "int"},
    {"croire", "croyant", "cru"},
    {"cro\xEEtre", "croissant", "cr\xFB"},
    {"cueillir", "cueillant", "cueilli", "", "cueiller"},
    {"devoir", "devant", "d\xFB", "", "devr"},
    {"dormir", "dormant", "dormi"},
    {"crire", "crivant", "crit"},
    {"envoyer", "envoyant", "envoy\xE9", "", "enverr"},
    {"\xEAtre", "\xE9tant", "\xE9t\xE9", "", "ser", "soy", "suis", "es", "est", "sommes", "\xEAtes",
     "sont"},
    {"faillir", "faillant", "failli"},
    {"faire", "faisant", "fait", "", "fer", "fass", "", "", "fait", "", "faites", "font"},
    {"falloir", "", "fallu", "", "faudr"},
    {"fuir", "fuyant", "fui"},
    {"ha\xEFr", "ha\xEFssant", "ha\xEF"},
    {"lire", "lisant", "lu"},
    {"mettre", "mettant", "mis"},
    {"mourir", "mourant", "mort", "", "mourr"},
    {"mouvoir", "mouvant", "m\xFB", "", "mouvr"},
    // Before naître, which would give conné.
    {"conna\xEEtre", "connaissant", "connu"},
    {"na\xEEtre", "naissant", "n\xE9"},
    {"a\xEEtre", "aissant", "u"},
    {"couvrir", "couvrant", "couvert"},
    {"ouvrir", "ouvrant", "ouvert"},
    {"plaire", "plaisant", "plu"},
    {"pleuvoir", "pleuvant", "plu", "", "pleuvr"},
    {"pouvoir", "pouvant", "pu", "", "pourr", "puiss"},
    {"prendre", "prenant", "pris"},
    {"cevoir", "cevant", "\xE7u", "", "cevr"},
    {"r\xE9soudre", "r\xE9solvant", "r\xE9solu"},
    {"ffrir", "ffrant", "ffert"},
    {"frire", "frisant", "frit"},
    {"rire", "riant", "ri"},
    {"savoir", "sachant", "su", "sav", "saur"},
    {"suivre", "suivant", "suivi"},
    {"tenir", "tenant", "tenu", "", "tiendr"},
    {"vaincre", "vainquant", "vaincu"},
    {"valoir", "valant", "valu", "", "vaudr"},
    {"venir", "venant", "venu", "", "viendr"},
    {"v\xEAtir", "v\xEAtant", "v\xEAtu"},
    {"vivre", "vivant",
     "v\xE9"
     "cu"},
    {"vouloir", "voulant", "voulu", "", "voudr"},
    {"partir", "partant", "parti"},
    {"servir", "servant", "servi"},
    {"mentir", "mentant", "menti"},
    {"sentir", "sentant", "senti"},
    {"repentir", "repentant", "repenti"},
    {"sortir", "sortant", "sorti"},
    {"acheter", "achetant", "achet\xE9"},
    {"becqueter", "becquetant", "becquet\xE9"},
    {"bourreler", "bourrelant", "bourrel\xE9"},
    {"ciseler", "ciselant", "cisel\xE9"},
    {"celer", "celant", "cel\xE9"},
    {"manteler", "mantelant", "mantel\xE9"},
    {"\xE9"
     "carteler",
     "\xE9"
     "cartelant",
     "\xE9"
     "cartel\xE9"},
    {"\xE9tiqueter", "\xE9tiquetant", "\xE9tiquet\xE9"},
    {"fureter", "furetant", "furet\xE9"},
    {"haleter", "haletant", "halet\xE9"},
    {"harceler", "harcelant", "harcel\xE9"},
    {"geler", "gelant", "gel\xE9"},
    {"modeler", "modelant", "model\xE9"},
    {"marteler", "martelant", "martel\xE9"},
    {"appeler", "appelant", "appel\xE9"},
    {"peler", "pelant", "pel\xE9"},
    {"souffrir", "souffrant", "souffert"},
    {"tressaillir", "tressaillant", "tressailli"},
    {"assaillir", "assaillant", "assailli"},
    {"bouillir", "bouillant", "bouilli"},
    {"pourvoir", "pourvoyant", "pourvu"},
    {"surseoir", "sursoyant", "sursis"},
    {"choir", "choyant", "chu"},
    {"traire", "trayant", "trait"},
    {"pr\xE9voir", "pr\xE9voyant", "pr\xE9vu"},
    {"absoudre", "absolvant", "absous"},
    // dissolvant: one s would spoil every form on the plural stem.
    {"dissoudre", "dissolvant", "dissous"},
    {"moudre", "moulant", "moulu"},
    {"clore", "closant", "clos"},
    {"maudire", "maudissant", "maudit"},
    {"confire", "confisant", "confit"},
    {"suffire", "suffisant", "suffi"},
    {"uire", "uisant", "uit"},
    {"dire", "disant", "dit", "", "", "", "", "", "", "", "dites"},
    {"avoir", "ayant", "eu", "av", "aur", "", "ai", "as", "a", "", "", "ont"},
    {"voir", "voyant", "vu", "", "verr"},
    {"taire", "taisant", "tu"},
};
// The first row whose infinitive ends the verb wins, so a longer ending must come before a shorter
// one it contains: savoir, then avoir, then voir.
static_assert(sizeof kVerbs / sizeof kVerbs[0] == 93);

// Capacity of the working texts and of the out buffers of fr_verb_endings and fr_verb_spelling, so
// FR_VERB_SIZE must not be smaller.
constexpr size_t kVerbText = 255;

// The ++ marks a seam where the stem itself may change; fr_verb_spelling acts on it and then
// removes it, so parl++e ends as parle.
const char *const kFirstType[3] = {"++e", "++es", "++e"};
const char *const kFinirType[3] = {"is", "is", "it"};
const char *const kThirdType[3] = {"++s", "++s", "++t"};
// The * keeps the subjunctive apart from the present: a step that needs it turns all++*e into
// aille for aller.
const char *const kSubjunctive[3] = {"++*e", "++*es", "++*e"};

const char *const kNoPronouns[4] = {"", "", "", ""};
const char *const kElidedSingular[3] = {"m'", "t'", "-toi"};
const char *const kSpacedSingular[3] = {"me_", "te_", "-toi"};
const char *const kPlural[4] = {"nous_", "vous_", "-nous", "-vous"};

// The working state of one verb form, rebuilt by every call.
struct Verb {
    char reflexive[4];
    const char *const *sing;  // P1, P2, P3
    const char *const *plur;  // Q1, Q2, Q3, Q4
    const VerbRow *row;
    char prefix[kVerbText];
    // fr_verb_endings can replace this for tenses 5 and 8, so another form of the same verb needs
    // fr_verb_stem again.
    const char *const *endings;
    char sing_stem[kVerbText], plural_stem[kVerbText], imperf_stem[kVerbText];
    char fut_stem[kVerbText], subj_stem[kVerbText], past_part[kVerbText];
};
Verb verb;

bool ends_with(const char *s, const char *end) {
    size_t n = strlen(s), m = strlen(end);
    return n >= m && strcmp(s + n - m, end) == 0;
}

bool matches(const char *word, const char *pattern) {
    return regex_match(word, pattern, REG_ICASE) != 0;
}

// out = a b c, cut to the working size; out may be none of the parts.
void set(char *out, const char *a, const char *b = "", const char *c = "") {
    size_t n = 0;
    for (const char *s : {a, b, c})
        for (; *s && n + 1 < kVerbText; s++) out[n++] = *s;
    out[n] = 0;
}

// Column text of the row with the verb prefix, into out; false when the column is empty.
bool row_text(const char *column, char *out) {
    if (!verb.row || !column[0]) return false;
    set(out, verb.prefix, column);
    return true;
}

// No table row, or the row of falloir that has no present participle.
bool without_row() {
    return !verb.row || !verb.row->pres_part[0];
}

}  // namespace

// Must run first: it picks the pronouns, cuts s' or se_ off word in place and finds the table row.
// The word has to be in lower case with underscores for spaces, or neither the pronoun nor the row
// is recognized. se_souvenir leaves souvenir, with the venir row and the prefix sou.
void fr_verb_pronoun(char *word) {
    verb.reflexive[0] = 0;
    verb.sing = kNoPronouns;
    verb.plur = kNoPronouns;
    if (strncmp(word, "s'", 2) == 0) {
        snprintf(verb.reflexive, sizeof verb.reflexive, "s'");
        verb.sing = kElidedSingular;
        verb.plur = kPlural;
        memmove(word, word + 2, strlen(word + 2) + 1);
    } else if (strncmp(word, "se_", 3) == 0) {
        snprintf(verb.reflexive, sizeof verb.reflexive, "se_");
        verb.sing = kSpacedSingular;
        verb.plur = kPlural;
        memmove(word, word + 3, strlen(word + 3) + 1);
    }
    verb.row = nullptr;
    verb.prefix[0] = 0;
    for (const VerbRow &r : kVerbs)
        if (ends_with(word, r.infinitive)) {
            verb.row = &r;
            snprintf(verb.prefix, sizeof verb.prefix, "%.*s",
                     int(strlen(word) - strlen(r.infinitive)), word);
            break;
        }
}

const char *fr_verb_row_key() {
    return verb.row ? verb.row->infinitive : nullptr;
}

void fr_verb_stem(const char *inf, int found) {
    const size_t n = strlen(inf);
    const int type = ends_with(inf, "er") ? 1 : ends_with(inf, "ir") ? 2 : 0;
    verb.past_part[0] = 0;
    if (!found || !verb.row) {
        set(verb.sing_stem, "");
        if (n >= 2) snprintf(verb.sing_stem, kVerbText, "%.*s", int(n - 2), inf);
        // The future stem of an -er verb keeps a + after the infinitive, so that the spelling
        // steps can see er+: jeter++ai becomes jetterai.
        if (type == 1) {
            set(verb.plural_stem, verb.sing_stem);
            verb.endings = kFirstType;
            set(verb.past_part, verb.sing_stem, "\xE9");
            set(verb.fut_stem, inf, "+");
        } else if (type == 2) {
            set(verb.plural_stem, verb.sing_stem, "iss");
            verb.endings = kFinirType;
            set(verb.past_part, verb.sing_stem, "i");
            set(verb.fut_stem, inf);
        } else {
            set(verb.plural_stem, verb.sing_stem);
            verb.endings = kThirdType;
            set(verb.past_part, verb.sing_stem, "u");
            snprintf(verb.fut_stem, kVerbText, "%.*s", int(n ? n - 1 : 0), inf);
        }
        set(verb.subj_stem, verb.plural_stem);
    } else {
        const VerbRow &r = *verb.row;
        // Verbs like ouvrir, cueillir and assaillir take the -er endings in the present although
        // they end in -ir: ouvr++e gives ouvre.
        verb.endings =
            (matches(inf, "((v|f)rir|ueillir|saillir)$") || type == 1) ? kFirstType : kThirdType;
        char part[kVerbText];
        size_t pp = strlen(r.pres_part);
        // Cutting ant off the present participle leaves the plural stem: buvant gives buv, and so
        // buvons and buvaient. The test keeps the length from going below zero for falloir, whose
        // column is empty.
        snprintf(part, sizeof part, "%.*s", int(pp >= 3 ? pp - 3 : 0), r.pres_part);
        set(verb.plural_stem, verb.prefix, part);
        set(verb.subj_stem, verb.plural_stem);
        // Verbs in -dre keep their d in the singular, prend for prendre although the plural stem
        // is pren; the spelling steps drop it again for peindre and résoudre.
        if (matches(inf, "(d)re$"))
            snprintf(verb.sing_stem, kVerbText, "%.*s", int(n - 2), inf);
        else if (matches(inf, "cro\xEEtre$"))
            set(verb.sing_stem, verb.prefix, "cro\xEE");
        else
            set(verb.sing_stem, verb.plural_stem);
        if (r.fut_stem[0])
            set(verb.fut_stem, verb.prefix, r.fut_stem);
        else if (ends_with(inf, "re"))
            snprintf(verb.fut_stem, kVerbText, "%.*s", int(n - 1), inf);
        else
            set(verb.fut_stem, inf);
        // Runs after subj_stem was copied, so savoir keeps sach for the subjunctive while sav
        // serves the present and, through the copy below, the imperfect.
        if (r.plural_stem[0]) {
            set(verb.plural_stem, verb.prefix, r.plural_stem);
            set(verb.sing_stem, verb.plural_stem);
        }
        if (r.subj_stem[0]) set(verb.subj_stem, verb.prefix, r.subj_stem);
    }
    set(verb.imperf_stem, verb.plural_stem);
}

// Joins pronoun, stem and ending into out, still with their marks. Persons run 1 je, 2 nous, 3 tu,
// 4 vous, 5 il, 6 ils; tenses run 1 present, 2 imperfect, 3 future, 4 conditional, 5 subjunctive,
// 6 present participle, 7 past participle, 8 imperative. out stays empty for a number outside
// these and for an imperative of je, il or ils.
void fr_verb_endings(const char *inf, char *out, int tense, int person) {
    out[0] = 0;
    if (person < 1 || person > 6) return;
    const char *const *P = verb.sing;
    const char *const *Q = verb.plur;
    const char *R = verb.reflexive;
    const VerbRow *row = verb.row;
    static const VerbRow kEmpty = {"", "", ""};
    const VerbRow &r = row ? *row : kEmpty;
    const bool etre = strcmp(inf, "\xEAtre") == 0;
    // Only these two take dites; prédire shares the dire row but has prédisez, built from the
    // stem.
    const bool dire = strcmp(inf, "dire") == 0 || strcmp(inf, "redire") == 0;
    const bool faire = matches(inf, "faire$");
    char t[kVerbText];
    // The pronoun of each person, in the order of the person numbers.
    const char *pron[7] = {"", P[0], Q[0], P[1], Q[1], R, R};
    switch (tense) {
        case 1: {
            switch (person) {
                case 1:
                    if (row_text(r.s1, t))
                        set(out, P[0], t);
                    else
                        set(out, P[0], verb.sing_stem, verb.endings[0]);
                    break;
                case 2:
                    if (row_text(r.p1, t))
                        set(out, Q[0], t);
                    else
                        set(out, Q[0], verb.plural_stem, "+ons");
                    break;
                case 3:
                    if (row_text(r.s2, t))
                        set(out, P[1], t);
                    else
                        set(out, P[1], verb.sing_stem, verb.endings[1]);
                    break;
                case 4:
                    if (etre || dire || faire) {
                        if (row_text(r.p2, t)) set(out, Q[1], t);
                    } else {
                        set(out, Q[1], verb.plural_stem, "+ez");
                    }
                    break;
                case 5:
                    if (row_text(r.s3, t))
                        set(out, R, t);
                    else
                        set(out, R, verb.sing_stem, verb.endings[2]);
                    break;
                case 6:
                    if (row_text(r.p3, t))
                        set(out, R, t);
                    else
                        set(out, R, verb.plural_stem, "++ent");
                    break;
            }
            break;
        }
        case 2:
        case 4: {
            // Both tenses share these endings and differ only in the stem: buv+ait and boir+ait
            // for boire. The single + is the seam that lets g and c change, as in mang+ait to
            // mangeait, and is otherwise just removed.
            static const char *const kEnd[7] = {"",     "+ais", "+ions", "+ais",
                                                "+iez", "+ait", "+aient"};
            set(out, pron[person], tense == 2 ? verb.imperf_stem : verb.fut_stem, kEnd[person]);
            break;
        }
        case 3: {
            static const char *const kEnd[7] = {"", "+ai", "+ons", "+as", "+ez", "+a", "+ont"};
            set(out, pron[person], verb.fut_stem, kEnd[person]);
            break;
        }
        case 5: {
            verb.endings = etre ? kThirdType : kSubjunctive;
            const char *const *S = verb.endings;
            // nous and vous have a single +, so the steps for ++ pass them by: ven+ions stays
            // venions, while ven++*ent becomes viennent.
            const char *kEnd[7] = {"", S[0], "+ions", S[1], "+iez", S[2], "++*ent"};
            if (person == 5 && strcmp(inf, "avoir") == 0)
                set(out, R, "ait");
            else
                set(out, pron[person], verb.subj_stem, kEnd[person]);
            break;
        }
        case 6:
            if (row_text(r.pres_part, t))
                set(out, R, t);
            else
                set(out, R, verb.plural_stem, "+ant");
            break;
        case 7:
            if (row_text(r.past_part, t))
                set(out, t);
            else
                set(out, verb.past_part);
            break;
        case 8: {
            const bool vouloir = strcmp(inf, "vouloir") == 0;
            // These verbs build the imperative on the subjunctive stem, as in sach+ons, ay+ez and
            // soy+ez, except that vouloir has only veuillez and leaves its other persons empty.
            const bool special =
                vouloir || etre || strcmp(inf, "savoir") == 0 || strcmp(inf, "avoir") == 0;
            if (etre) verb.endings = kSubjunctive;
            if (person == 2) {
                if (vouloir) break;
                if (special)
                    set(out, verb.subj_stem, "+ons");
                else if (row_text(r.p1, t))
                    set(out, t, Q[2]);
                else
                    set(out, verb.plural_stem, "+ons", Q[2]);
            } else if (person == 3) {
                if (vouloir) break;
                if (strcmp(inf, "avoir") == 0)
                    set(out, "aie");
                else if (strcmp(inf, "savoir") == 0)
                    set(out, verb.subj_stem, "e");
                else if (etre)
                    set(out, verb.subj_stem, verb.endings[1]);
                else {
                    if (!row_text(r.s2, t)) set(t, verb.sing_stem, verb.endings[1]);
                    // Verbs with the first type of endings drop the s: parl++es becomes parl++e.
                    // The endings decide, so vas of aller becomes va too, while finis and vends
                    // keep theirs.
                    if (strcmp(verb.endings[1], "++es") == 0 && t[0]) t[strlen(t) - 1] = 0;
                    set(out, t, P[2]);
                }
            } else if (person == 4) {
                if (vouloir)
                    set(out, "veuillez");
                else if (special)
                    set(out, verb.subj_stem, "+ez");
                else if (dire || faire) {
                    if (row_text(r.p2, t)) set(out, t, Q[3]);
                } else {
                    set(out, verb.plural_stem, "+ez", Q[3]);
                }
            }
            break;
        }
        default:
            break;
    }
}

// The spelling steps, in order. test is a pattern the infinitive must match (kIf) or not
// match (kUnless), or the exact infinitives, separated by '|' (kExact).
const FrSpellStep fr_spelling_steps[] = {
    {FR_ALWAYS, "", "/bu(v\\+\\+)/boi\\1/"},
    {FR_IF, "(vouloir|pouvoir|mouvoir|mourir)$", "/o(u[vlr]\\+\\+)/e\\1/"},
    {FR_ALWAYS, "", "/(c|d)e(v\\+\\+)/\\1\\+oi\\2/"},
    {FR_ALWAYS, "", "/(t|v)e(n\\+\\+)/\\1ie\\2/"},
    {FR_ALWAYS, "", "/(a|o|u)y(\\+\\+)?(\\*)?(e|s|t)/\\1i\\2\\3\\4/"},
    {FR_ALWAYS, "", "/ey(\\+\\+)(s|t)/ied\\1\\2/"},
    {FR_IF, "acqu\xE9rir$", "/\xE9(r\\+\\+\\*?e)/i\xE8\\1/"},
    {FR_IF, "acqu\xE9rir$", "/\xE9(r\\+\\+[st])/ie\\1/"},
    {FR_ALWAYS, "", "/(a)\xEF(ss\\+\\+)(s|t)/\\1i\\2\\3/"},
    {FR_ALWAYS, "", "/qu\\+\\+(s|t)/c\\1/"},
    {FR_ALWAYS, "", "/av\\+\\+(s|t)/ai\\1/"},
    {FR_ALWAYS, "", "/v\\+\\+(s|t)/\\1/"},
    {FR_ALWAYS, "", "/(r|n)(t|m|v)\\+\\+(s|t)/\\1\\3/"},
    {FR_ALWAYS, "", "/(sou|in)d\\+\\+(s|t)/\\1\\2/"},
    {FR_UNLESS, "v\xEAtir$", "/t(t?)\\+\\+(s|t)/\\1\\2/"},
    {FR_ALWAYS, "", "/ss?\\+\\+s/s/"},
    {FR_UNLESS, "(ha\xEFr|taire)$", "/aiss?\\+\\+t/a\xEEt/"},
    {FR_UNLESS, "(ha\xEFr|taire)$", "/os\\+\\+t/\xF4t/"},
    {FR_UNLESS, "(ha\xEFr|taire)$", "/diss\\+\\+t/dit/"},
    {FR_IF, "(ha\xEFr|taire)$", "/aiss?\\+\\+t/ait/"},
    {FR_ALWAYS, "", "/is\\+\\+t/it/"},
    {FR_ALWAYS, "", "/ai?ll?\\+\\+(s|t)/au\\1/"},
    {FR_ALWAYS, "", "/ui?ll?\\+\\+(s|t)/u\\1/"},
    {FR_IF, "(prendre|tenir|venir)$", "/en\\+\\+\\*?e/enne/"},
    {FR_UNLESS_PLAIN_E, "(prendre|tenir|venir)$", "/e([nmsvc]|vr)\\+\\+(\\*)?e/\xE8\\1e/"},
    {FR_UNLESS_PLAIN_E, "(prendre|tenir|venir)$", "/e(l|t)\\+\\+(\\*?)e/e\\1\\1\\2e/"},
    {FR_UNLESS_OTHER_E, "(prendre|tenir|venir)$", "/e(l|t)\\+\\+(\\*)?e/\xE8\\1e/"},
    {FR_IF, "(vouloir|pouvoir|valoir|faillir)$", "/us$/ux/"},
    {FR_ALWAYS, "", "/\xE9([^aeiou]?[^aeio])\\+\\+(\\*)?e/\xE8\\1e/"},
    {FR_EXACT, "aller|vouloir|valoir", "/([au])(l)l?\\+\\+\\*e/\\1i\\2\\2e/"},
    {FR_ALWAYS, "", "/([^a])(\\+\\+)?\\*e/\\1e/"},
    {FR_ALWAYS, "", "/([d|t|c])(\\+\\+)?t$/\\1/"},
    {FR_ALWAYS, "", "/g\\+(a|o)/ge\\1/"},
    {FR_ALWAYS, "", "/c\\+(a|o)/\xE7\\1/"},
    {FR_PLAIN_E, "", "/e(l|t)(\\+\\+e|er\\+)/e\\1\\1\\2/"},
    {FR_PLAIN_E, "", "/e([nmsvc]|vr)(\\+\\+e|er\\+)/\xE8\\1\\2/"},
    {FR_OTHER_E, "", "/e(l|t)(\\+\\+e|er\\+)/\xE8\\1\\2/"},
    {FR_ALWAYS, "", "/\\+//g"},
    {FR_ALWAYS, "", "/ayions/ayons/"},
    {FR_ALWAYS, "", "/ayiez/ayez/"},
    {FR_ALWAYS, "", "/soyions/soyons/"},
    {FR_ALWAYS, "", "/soyiez/soyez/"},
    {FR_PREFIX, "", "/\xFB$/u/"},
};
// The order carries meaning. Steps that look for ++ or * must run before the one that deletes
// every +, and the ayions and soyions steps after it, because the + still splits ay+ions until
// then. In recev++s the inserted + of rec+oiv++s survives as rec+ois, so that the later cedilla
// step can give reçois.
const int fr_spelling_step_count = sizeof fr_spelling_steps / sizeof fr_spelling_steps[0];

namespace {

// Compares whole names only: prévaloir is not taken for valoir, so the step that gives vaille does
// not run for it.
bool is_one_of(const char *inf, const char *names) {
    size_t n = strlen(inf);
    for (const char *p = names;;) {
        const char *bar = strchr(p, '|');
        size_t m = bar ? size_t(bar - p) : strlen(p);
        if (m == n && strncmp(p, inf, n) == 0) return true;
        if (!bar) return false;
        p = bar + 1;
    }
}

}  // namespace

// Rewrites out in place; inf chooses the conditional steps, and verb must still hold the state of
// the same verb. appel++e becomes appelle, but pel++e, from a row other than appeler, becomes
// pèle.
void fr_verb_spelling(const char *inf, char *out) {
    // The e before a doubled or accented consonant: verbs without a table row and appeler
    // double it, the other rows take è.
    const bool plain_e = without_row() || matches(inf, "appeler$");
    for (const FrSpellStep &s : fr_spelling_steps) {
        bool run = true;
        switch (s.when) {
            case FR_ALWAYS:
                break;
            case FR_IF:
                run = matches(inf, s.test);
                break;
            case FR_UNLESS:
                run = !matches(inf, s.test);
                break;
            case FR_EXACT:
                run = is_one_of(inf, s.test);
                break;
            case FR_UNLESS_PLAIN_E:
                run = plain_e && !matches(inf, s.test);
                break;
            case FR_UNLESS_OTHER_E:
                run = !plain_e && !matches(inf, s.test);
                break;
            case FR_PLAIN_E:
                run = plain_e;
                break;
            case FR_OTHER_E:
                run = !plain_e;
                break;
            case FR_PREFIX:
                // Only compounds lose the circumflex: devoir gives dû but redevoir redu, mouvoir
                // mû but émouvoir ému.
                run = verb.prefix[0] != 0;
                break;
        }
        if (run) regex_substitute(out, s.rule, kVerbText);
    }
}

// Conjugates word into MorphedWord. Without force only dictionary words of class 4 or 5 are
// accepted; for others MorphedWord keeps what it held. word is left in lower case and without its
// reflexive pronoun.
void fr_verb_morph(char *word, int tense, int person, int force) {
    if (!word || !*word) return;
    mark_to_underscore(word);
    crt_strlwr(word);
    fr_verb_pronoun(word);
    uint8_t code[4];
    // Looked up after the pronoun is cut off, so the dictionary is asked for laver and not
    // se_laver.
    int found = look_up(word, code);
    int pos = found ? part_of_speech(code) : 0;
    if (pos != 4 && pos != 5 && !force) return;
    if (!new_result(FR_VERB_SIZE)) return;
    fr_verb_stem(word, verb.row != nullptr);
    fr_verb_endings(word, MorphedWord, tense, person);
    fr_verb_spelling(word, MorphedWord);
    // A form that does not exist, such as the tu imperative of vouloir, falls back to the
    // infinitive, by now without its pronoun.
    if (!MorphedWord[0]) snprintf(MorphedWord, FR_VERB_SIZE, "%s", word);
    finish_result();
}
