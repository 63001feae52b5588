// Timings of the vocabulary database: lookups, stores, deletes and walks on area 1 filled
// with icon sequences (up to its whole image size), and the save and load of a user area.

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "platform/path.h"
#include "runtime/buffer.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "vocabulary/dbase.h"

namespace {

typedef std::vector<uint8_t> Key;

struct Filled {
    std::vector<Key> keys;
    long bytes = 0;
};

// Fills area 1 with n icon sequences of 2..5 icons and messages of 8..60 bytes; n < 0
// fills the block but for the last 20 records.
Filled fill_area(long n) {
    db_init(0);
    Filled f;
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> icon(0, 127), len(2, 5), msg(8, 60);
    char text[64];
    while (n < 0 || long(f.keys.size()) < n) {
        Key k(size_t(len(rng)));
        for (auto &b : k) b = uint8_t(icon(rng));
        int m = msg(rng);
        for (int i = 0; i < m; i++) text[i] = char('a' + (i * 7 + k[0]) % 26);
        int r = db_store(COMM_AREA, k.data(), int(k.size()), reinterpret_cast<uint8_t *>(text), m,
                         nullptr, nullptr, 0);
        if (r == DB_NO_MEMORY) break;
        if (r == DB_OK) f.keys.push_back(k);
    }
    // A full block would refuse every store: give back a little room.
    for (int i = 0; n < 0 && i < 20 && !f.keys.empty(); i++) {
        db_delete(COMM_AREA, f.keys.back().data(), int(f.keys.back().size()));
        f.keys.pop_back();
    }
    f.bytes = mem_used;
    return f;
}

void setup_folder() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string tmpl = (std::filesystem::temp_directory_path() / "kvbench-XXXXXX").string();
    static std::string folder;
    char *p = mkdtemp(tmpl.data());
    if (!p) abort();
    folder = p;
    atexit([] { std::filesystem::remove_all(folder); });
    path_set_data_folder(folder);
    std::filesystem::create_directories(folder + "/VOC");
    buf_init_guards();
    db_init(1);
    globals.Area.value = 1;
    status.b[0] = SETTINGS_MAGIC;
    status.set(9, 0, 2, 1);
}

void counters(benchmark::State &state, const Filled &f) {
    state.counters["records"] = double(f.keys.size());
    state.counters["image_bytes"] = double(f.bytes);
}

void BM_Find(benchmark::State &state) {
    setup_folder();
    Filled f = fill_area(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        const Key &k = f.keys[(i++ * 7919) % f.keys.size()];
        benchmark::DoNotOptimize(db_find(COMM_AREA, k.data(), int(k.size())));
    }
    counters(state, f);
}

void BM_FindAbsent(benchmark::State &state) {
    setup_folder();
    Filled f = fill_area(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        Key k = f.keys[(i++ * 7919) % f.keys.size()];
        k.push_back(200);  // never stored: the walk reaches the key's place
        benchmark::DoNotOptimize(db_find(COMM_AREA, k.data(), int(k.size())));
    }
    counters(state, f);
}

// A store and the delete of the same record, so that the area keeps its size.
void BM_StoreDelete(benchmark::State &state) {
    setup_folder();
    Filled f = fill_area(state.range(0));
    const uint8_t msg[] = "a message of about thirty bytes";
    size_t i = 0;
    for (auto _ : state) {
        Key k = f.keys[(i++ * 7919) % f.keys.size()];
        k.push_back(201);
        db_store(COMM_AREA, k.data(), int(k.size()), msg, int(sizeof msg - 1), nullptr, nullptr, 0);
        db_delete(COMM_AREA, k.data(), int(k.size()));
    }
    counters(state, f);
}

void BM_Delete(benchmark::State &state) {
    setup_folder();
    Filled f = fill_area(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        const Key &k = f.keys[(i++ * 7919) % f.keys.size()];
        state.PauseTiming();
        uint8_t *buf = nullptr;
        int n = db_read(COMM_AREA, k.data(), int(k.size()), &buf, nullptr, nullptr, nullptr);
        std::vector<uint8_t> msg(buf, buf + (n > 0 ? n : 0));
        buf_free(&buf);
        state.ResumeTiming();
        db_delete(COMM_AREA, k.data(), int(k.size()));
        state.PauseTiming();
        db_store(COMM_AREA, k.data(), int(k.size()), msg.data(), int(msg.size()), nullptr, nullptr,
                 0);
        state.ResumeTiming();
    }
    counters(state, f);
}

// Every record of the area through the walking helpers other subsystems use.
void BM_WalkArea(benchmark::State &state) {
    setup_folder();
    Filled f = fill_area(state.range(0));
    for (auto _ : state) {
        long n = 0;
        MainLink ml;
        ml.Read(db_area_start(COMM_AREA));
        while (!ml.bEndOfList()) {
            DbRecord r;
            uint8_t *p = mainlink_first_record(ml);
            for (;;) {
                r.Read(p);
                n++;
                if (r.bLast()) break;
                p = dbrec_next_addr(r);
            }
            ml.Read(ml.Next());
        }
        benchmark::DoNotOptimize(n);
    }
    counters(state, f);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(f.keys.size()));
}

// db_first with a mask and db_next over one first-icon group.
void BM_IterateGroup(benchmark::State &state) {
    setup_folder();
    Filled f = fill_area(state.range(0));
    uint8_t first = 0;
    for (auto _ : state) {
        uint8_t prefix[1] = {uint8_t(first++ & 127)};
        uint8_t mask[128] = {};
        benchmark::DoNotOptimize(db_first(prefix, 1, mask, COMM_AREA));
        db_first(prefix, 1, nullptr, COMM_AREA);
        uint8_t key[DB_MAX_WORD];
        int len;
        while (db_next(prefix, 1, key, &len) == 1) benchmark::DoNotOptimize(key[0]);
    }
    counters(state, f);
}

void BM_SaveUserArea(benchmark::State &state) {
    setup_folder();
    Filled f = fill_area(state.range(0));
    for (auto _ : state) db_save_all(1, 0);
    counters(state, f);
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes);
}

void BM_LoadUserArea(benchmark::State &state) {
    setup_folder();
    Filled f = fill_area(state.range(0));
    db_save_all(1, 0);
    for (auto _ : state) {
        db_init(0);
        benchmark::DoNotOptimize(db_load_user_area(nullptr));
    }
    counters(state, f);
    state.SetBytesProcessed(int64_t(state.iterations()) * f.bytes);
}

// Record counts: small, medium, and -1 for an area filled to the block's size.
#define SIZES ->Arg(1000)->Arg(8000)->Arg(-1)

BENCHMARK(BM_Find) SIZES;
BENCHMARK(BM_FindAbsent) SIZES;
BENCHMARK(BM_StoreDelete) SIZES;
BENCHMARK(BM_Delete) SIZES;
BENCHMARK(BM_WalkArea) SIZES;
BENCHMARK(BM_IterateGroup) SIZES;
BENCHMARK(BM_SaveUserArea) SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUserArea) SIZES->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
