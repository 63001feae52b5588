// Helper of make_ger_dict.py: reads the word list (Windows-1252, one word a line) on stdin,
// classes its words with the device's German form builders and writes the dictionary image
// to the file named by its argument, shortest words first until the arena budget is spent.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "language/language.h"
#include "language/wpdbase.h"
#include "runtime/buffer.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "scripts/ger_dict_classify.h"

namespace {
constexpr int kBudget = 400000;
}

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    buf_init_guards();
    memset(status.b, 0, sizeof status.b);
    status.b[0] = SETTINGS_MAGIC;
    status.set_language(LA_GERMAN);
    wp_dict_init(1);
    std::vector<std::string> words;
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\n")] = 0;
        if (line[0]) words.push_back(line);
    }
    int skipped = 0;
    for (const GerDictEntry &e : ger_dict_classify(words)) {
        // A word with new group headers costs at most 16 bytes more than its entry.
        if (wp_mem_used + int(e.text.size()) + 1 + 16 > kBudget) break;
        if (wp_add_word(e.text.c_str(), e.code) < 0) skipped++;
    }
    FILE *f = fopen(argv[1], "wb");
    if (!f || fwrite(wp_user_entries, 1, size_t(wp_mem_used), f) != size_t(wp_mem_used)) return 1;
    fclose(f);
    fprintf(stderr, "%d words, %d bytes, %d refused by the store\n", wp_word_count(), wp_mem_used,
            skipped);
    return 0;
}
