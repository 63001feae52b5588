// Timings of word prediction on the factory English dictionary: one prediction step per
// typed letter ("c", "co", "con"), and adding and deleting a word at the arena's start
// when the arena is full.

#include <cstring>
#include <string>

#include <benchmark/benchmark.h>

#include "language/language.h"
#include "language/wp_list.h"
#include "language/wpdbase.h"
#include "platform/path.h"
#include "platform/thread.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "ui/Editor.h"
#include "ui/display.h"

namespace {

// The repository's data folder (run from the repository root or from build/).
void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    s_idThreadMain = plat_thread_id();
    plat_set_main_thread(s_idThreadMain);
    memset(status.b, 0, sizeof status.b);
    status.b[0] = SETTINGS_MAGIC;
    settings_factory_defaults(0);
    status.set_language(LA_ENGLISH);
    status.set_bit(137, 0, true);
    status.set(10, 1, 2, 0);
    status.set_bit(9, 6, false);
    buf_init_guards();
    init_screen();
    path_set_data_folder(_access("data/VOC/WP_DICT.ENG", 0) == 0 ? "data" : "../data");
    wp_dict_init(1);
    if (!wp_dict_load("Default")) fprintf(stderr, "no factory dictionary found\n");
    create_workspace_editor();
    crntedit = workspace;
}

void BM_PredictPerLetter(benchmark::State &state) {
    setup();
    const char *prefix = state.range(0) == 1 ? "c" : state.range(0) == 2 ? "co" : "con";
    workspace->SetSel(0, -1);
    workspace->DeleteSel();
    workspace->TypeText(prefix);
    for (auto _ : state) {
        wp_typed = 1;
        wp_word_ended = 0;
        wp_drawn = 0;
        wp_update_prediction();
        benchmark::DoNotOptimize(wp_list[0].text[0]);
    }
    state.SetLabel(prefix);
}

// Fills the arena with made-up words of every letter (a first-letter group holds at most
// 65535 bytes) until fewer than 64 bytes are left, or nothing more fits.
void fill_arena() {
    static bool full = false;
    if (full) return;
    full = true;
    char w[40];
    uint8_t code[4] = {0, 0, 1, 0};
    long misses = 0;
    for (long i = 0; wp_mem_used < WP_MAX_MEM - 64 && misses < 1000; i++) {
        long k = i / 26;
        snprintf(w, sizeof w, "%c%c%c%cword%ld", 'a' + int(i % 26), 'a' + int(k % 26),
                 'a' + int(k / 26 % 26), 'a' + int(k / 676 % 26), k);
        misses = wp_add_word(w, code) > 0 ? 0 : misses + 1;
    }
}

void BM_AddDeleteAtStartOfFullArena(benchmark::State &state) {
    setup();
    fill_arena();
    uint8_t code[4] = {0, 0, 1, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(wp_add_word("'aa", code));
        benchmark::DoNotOptimize(wp_delete_word("'aa"));
    }
    state.counters["arena_bytes"] = double(wp_mem_used);
}

}  // namespace

BENCHMARK(BM_PredictPerLetter)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_AddDeleteAtStartOfFullArena);
BENCHMARK_MAIN();
