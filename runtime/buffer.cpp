/*
 * Hands out zeroed work buffers from three fixed pools in one static area and detects writes past
 * a buffer's end through guard words. A take tries the smallest pool that fits and moves on to
 * larger ones when it is full; a give-back finds the pool from the pointer's address. Both check
 * every guard while holding the pool lock, collect what they find, and report it after the lock is
 * released. Resizing is built on these two and does not carry the contents over.
 */
#include "runtime/buffer.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/assert.h"

namespace {

template <size_t N>
struct Slot {
    // Guards are intact from the start, so a take before start-up checks nothing false.
    uint32_t guard = BUF_GUARD;
    uint32_t in_use = 0;
    uint32_t caller_id = 0;
    uint8_t data[N] = {};
};

// One static area, largest pool first, so a data pointer's pool follows from its address.
// Each guard sits right after the data of the slot before it.
struct Pools {
    Slot<BUF8K> p8k[BUF8K_SLOTS];
    Slot<BUF256> p256[BUF256_SLOTS];
    Slot<BUF64> p64[BUF64_SLOTS];
};
// The three 4-byte fields and the data must fill the slot: 12 + 64 = 76 bytes. Padding after the
// data would let a short overrun miss the next guard.
static_assert(sizeof(Slot<BUF64>) == 12 + BUF64, "slots must be packed");

// Constant initialisation makes the pools usable by constructors of other static objects, before
// main starts.
constinit Pools g_pools;
std::mutex g_mu;  // takes and give-backs also come from the playback thread

struct Report {
    std::string expr, file, line;
};

// Slot 0 follows the last slot of the next larger pool, whose caller id comes in as prev_caller;
// the 8K pool has nothing before it and reports "-".
template <size_t N, int S>
void check_pool(Slot<N> (&pool)[S], const char *name, const uint32_t *prev_caller,
                std::vector<Report> &out) {
    for (int i = 0; i < S; i++) {
        if (pool[i].guard == BUF_GUARD) continue;
        // The buffer that ran over is the one whose data ends at this guard.
        const uint32_t *owner = i > 0 ? &pool[i - 1].caller_id : prev_caller;
        out.push_back({"buffer error", name, owner ? std::to_string(*owner) : std::string("-")});
        // Restoring the guard makes each overrun reported once rather than at every later take and
        // give-back.
        pool[i].guard = BUF_GUARD;
    }
}

void check_guards(std::vector<Report> &out) {
    check_pool(g_pools.p64, "\\buf64", &g_pools.p256[BUF256_SLOTS - 1].caller_id, out);
    check_pool(g_pools.p256, "\\buf256", &g_pools.p8k[BUF8K_SLOTS - 1].caller_id, out);
    check_pool(g_pools.p8k, "\\buf8k", nullptr, out);
}

void report_all(const std::vector<Report> &reps) {
    for (const Report &r : reps) ErrorScreen(r.expr.c_str(), r.file.c_str(), r.line.c_str());
}

template <size_t N, int S>
void *take_from(Slot<N> (&pool)[S], unsigned caller_id) {
    for (int i = 0; i < S; i++) {
        if (pool[i].in_use) continue;
        pool[i].in_use = 1;
        pool[i].caller_id = caller_id;
        // The whole slot is cleared, not just the requested size, so nothing of the previous
        // holder remains. The caller must hold g_mu.
        memset(pool[i].data, 0, N);
        return pool[i].data;
    }
    return nullptr;
}

template <size_t N, int S>
std::string used_ids(Slot<N> (&pool)[S]) {
    std::string s;
    for (int i = 0; i < S; i++)
        if (pool[i].in_use) s += std::to_string(pool[i].caller_id) + " ";
    return s;
}

template <size_t N, int S>
bool in_pool(Slot<N> (&pool)[S], const void *p) {
    auto a = reinterpret_cast<uintptr_t>(p);
    return a >= reinterpret_cast<uintptr_t>(&pool[0]) &&
           a < reinterpret_cast<uintptr_t>(&pool[S]);
}

// 1 freed, 0 not at a slot's data start, -1 slot not in use.
template <size_t N, int S>
int give_back(Slot<N> (&pool)[S], const void *p) {
    for (int i = 0; i < S; i++) {
        if (pool[i].data != p) continue;
        if (!pool[i].in_use) return -1;
        // caller_id stays after the give-back, so an overrun found later can still be traced to
        // the last holder.
        pool[i].in_use = 0;
        return 1;
    }
    return 0;
}

}  // namespace

// Rewrites the guards without checking them, so earlier damage goes unreported; slots in use stay
// in use.
void buf_init_guards() {
    std::lock_guard<std::mutex> g(g_mu);
    for (auto &s : g_pools.p64) s.guard = BUF_GUARD;
    for (auto &s : g_pools.p256) s.guard = BUF_GUARD;
    for (auto &s : g_pools.p8k) s.guard = BUF_GUARD;
}

void *buf_get(unsigned caller_id, size_t size) {
    std::vector<Report> reps;
    void *p = nullptr;
    {
        std::lock_guard<std::mutex> g(g_mu);
        // This must come before the take, which overwrites the caller id that a damaged guard
        // would be blamed on.
        check_guards(reps);
        // A request for 60 bytes gets a 256-byte slot once all twenty 64-byte slots are taken. One
        // for 300 goes straight to the 8K pool, and one above 8192 fits nowhere.
        if (size <= BUF64) p = take_from(g_pools.p64, caller_id);
        if (!p && size <= BUF256) p = take_from(g_pools.p256, caller_id);
        if (!p && size <= BUF8K) p = take_from(g_pools.p8k, caller_id);
        if (!p) {
            reps.push_back({"caller: " + std::to_string(caller_id) + " size: " +
                                std::to_string(size) + " " + used_ids(g_pools.p8k),
                            "\\" + used_ids(g_pools.p64), used_ids(g_pools.p256)});
        }
    }
    // Reports run without the pool lock: the report itself may take buffers.
    size_t exhausted = p ? 0 : 1;
    // The exhaustion report, if there is one, is the last element. It is held back so that guard
    // damage is shown first.
    std::vector<Report> guards(reps.begin(), reps.end() - long(exhausted));
    report_all(guards);
    ASSERT(caller_id < 0xff);
    if (exhausted) report_all({reps.back()});
    return p;
}

int buf_free_ptr(void **bptr) {
    if (*bptr == nullptr) {
        ASSERT(*bptr != NULL);
        return 0;
    }
    std::vector<Report> reps;
    const char *failed = nullptr;
    {
        std::lock_guard<std::mutex> g(g_mu);
        check_guards(reps);
        void *p = *bptr;
        int r = 0;
        if (in_pool(g_pools.p64, p)) {
            r = give_back(g_pools.p64, p);
            if (r < 0) failed = "p64->in_use";
        } else if (in_pool(g_pools.p256, p)) {
            r = give_back(g_pools.p256, p);
            if (r < 0) failed = "p256->in_use";
        } else if (in_pool(g_pools.p8k, p)) {
            r = give_back(g_pools.p8k, p);
            if (r < 0) failed = "p8k->in_use";
        }
        // Zero means that the pointer lies outside the pools or is not the start of a slot's data.
        // This and a double give-back are reported, yet the caller's pointer is still cleared and
        // the result is 1.
        if (r == 0) failed = "found";
    }
    report_all(reps);
    if (failed) AssertFail(failed, __FILE__, __LINE__);
    *bptr = nullptr;
    return 1;
}

// Gives the slot's capacity, not the size asked for: a 100-byte request served from the middle
// pool yields 256. A pointer that is not a slot's data start yields 0.
size_t buf_get_size(const void *p) {
    auto at_data = [](auto &pool, const void *q) {
        for (auto &s : pool)
            if (s.data == q) return true;
        return false;
    };
    if (in_pool(g_pools.p8k, p) && at_data(g_pools.p8k, p)) return BUF8K;
    if (in_pool(g_pools.p256, p) && at_data(g_pools.p256, p)) return BUF256;
    if (in_pool(g_pools.p64, p) && at_data(g_pools.p64, p)) return BUF64;
    return 0;
}

// A 64-byte slot is returned unchanged for size 64, but size 65 gives it back and takes a new,
// zeroed one. The old contents are lost and *p is left nullptr, so the caller must use the
// returned pointer.
void *buf_realloc_ptr(void **p, size_t size) {
    if (*p == nullptr) return buf_get(58, size);
    size_t cap = buf_get_size(*p);
    if (cap == 0 || cap >= size) return *p;
    buf_free_ptr(p);
    return buf_get(59, size);
}

// The answer can be outdated as soon as the lock is released, so buf_get's result must still be
// tested.
int buf_any_8k_free() {
    std::lock_guard<std::mutex> g(g_mu);
    for (auto &s : g_pools.p8k)
        if (!s.in_use) return 1;
    return 0;
}

void *buf_zero(void *p, size_t n) {
    memset(p, 0, n);
    return p;
}

// pool_size must be exactly one of the three pool sizes; any other value counts nothing.
int buf_used_count(size_t pool_size) {
    std::lock_guard<std::mutex> g(g_mu);
    int n = 0;
    auto count = [&n](auto &pool) {
        for (auto &s : pool) n += s.in_use ? 1 : 0;
    };
    if (pool_size == BUF64) count(g_pools.p64);
    if (pool_size == BUF256) count(g_pools.p256);
    if (pool_size == BUF8K) count(g_pools.p8k);
    return n;
}

uint32_t *buf_guard_for_test(size_t pool_size, int slot) {
    if (pool_size == BUF64) return &g_pools.p64[slot].guard;
    if (pool_size == BUF256) return &g_pools.p256[slot].guard;
    return &g_pools.p8k[slot].guard;
}
