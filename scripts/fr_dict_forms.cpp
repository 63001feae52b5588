// Helper of make_fr_dict.py: the device's own French form builders and dictionary store,
// driven by lines of Windows-1252 text on stdin. Built and run by the script.
//
//   fr_dict_forms forms   lines "N word", "A word", "P word", "C word" or "V word"; one line out
//   each:
//                         N the class-0 plural; A the rule-path forms 2-4; P the table class
//                         and the class-path form 3 (that of every class); C the table class,
//                         then forms 2-4 of classes 1-14; V 1 or 0 for a table row, the
//                         present first plural, the past participle, then every other form.
//                         Fields are separated by tabs.
//   fr_dict_forms image OUT   lines "text b0 b1 b2 b3" (entry text and code bytes), added
//                         in order until the arena budget is spent; writes the image to OUT.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "language/fr_language.h"
#include "language/language.h"
#include "language/wpdbase.h"
#include "runtime/buffer.h"
#include "runtime/settings.h"
#include "runtime/status.h"

namespace {

constexpr int kBudget = 400000;

std::string take() {
    std::string s = MorphedWord ? MorphedWord : "";
    free(MorphedWord);
    MorphedWord = nullptr;
    return s;
}

std::string verb(const char *w, int tense, int person) {
    char buf[FR_VERB_SIZE];
    snprintf(buf, sizeof buf, "%s", w);
    fr_verb_morph(buf, tense, person, 1);
    return take();
}

void forms(const char *kind, const char *w) {
    char out[FR_FORM_SIZE];
    std::string line;
    if (!strcmp(kind, "N")) {
        fr_noun_plural(w, out, 0);
        line = out;
    } else if (!strcmp(kind, "A")) {
        for (int f = 2; f <= 4; f++) {
            fr_adj_rules(w, out, 0, 0, f);
            line += std::string(f > 2 ? "\t" : "") + out;
        }
    } else if (!strcmp(kind, "P")) {
        // Form 3 of the class path, the same for every class.
        fr_adj_rules(w, out, 1, 1, 3);
        line = std::to_string(fr_adj_table_class(w)) + "\t" + out;
    } else if (!strcmp(kind, "C")) {
        line = std::to_string(fr_adj_table_class(w));
        for (int c = 1; c <= 14; c++)
            for (int f = 2; f <= 4; f++) {
                fr_adj_rules(w, out, c, 1, f);
                line += std::string("\t") + out;
            }
    } else if (!strcmp(kind, "V")) {
        char buf[FR_VERB_SIZE];
        snprintf(buf, sizeof buf, "%s", w);
        fr_verb_pronoun(buf);
        line = fr_verb_row_key() ? "1" : "0";
        line += "\t" + verb(w, 1, 2) + "\t" + verb(w, 7, 1);
        for (int t = 1; t <= 8; t++)
            for (int p = 1; p <= 6; p++) line += "\t" + verb(w, t, p);
    }
    printf("%s\n", line.c_str());
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    buf_init_guards();
    memset(status.b, 0, sizeof status.b);
    status.b[0] = SETTINGS_MAGIC;
    status.set_language(LA_FRENCH);
    wp_dict_init(1);
    char line[512];
    const bool image = !strcmp(argv[1], "image") && argc == 3;
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = 0;
        if (!image) {
            char *sp = strchr(line, ' ');
            if (!sp) return 2;
            *sp = 0;
            forms(line, sp + 1);
            continue;
        }
        char text[64];
        unsigned b[4];
        if (sscanf(line, "%63s %u %u %u %u", text, &b[0], &b[1], &b[2], &b[3]) != 5) return 2;
        // A word with new group headers costs at most 16 bytes more than its entry.
        if (wp_mem_used + int(strlen(text)) + 1 + 16 > kBudget) break;
        uint8_t code[4] = {uint8_t(b[0]), uint8_t(b[1]), uint8_t(b[2]), uint8_t(b[3])};
        wp_add_word(text, code);
    }
    if (image) {
        FILE *f = fopen(argv[2], "wb");
        if (!f || fwrite(wp_user_entries, 1, size_t(wp_mem_used), f) != size_t(wp_mem_used))
            return 1;
        fclose(f);
        fprintf(stderr, "%d words, %d bytes\n", wp_word_count(), wp_mem_used);
    }
    return 0;
}
