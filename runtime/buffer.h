#pragma once
// Work buffers: small working memory from three fixed pools (20 of 64 bytes, 10 of 256,
// 4 of 8192), each slot preceded by a guard word that every take and give-back checks.

#include <cstddef>
#include <cstdint>

constexpr uint32_t BUF_GUARD = 0xDEADC0DE;
constexpr int BUF64_SLOTS = 20, BUF256_SLOTS = 10, BUF8K_SLOTS = 4;
constexpr size_t BUF64 = 64, BUF256 = 256, BUF8K = 8192;

void buf_init_guards();
// A zero-filled buffer of at least size bytes, or nullptr (after the report) when no slot
// fits. Every caller tests the result.
void *buf_get(unsigned caller_id, size_t size);
// Gives a buffer back and sets *p to nullptr; 0 when *p was already nullptr, else 1.
int buf_free_ptr(void **p);
template <typename T>
int buf_free(T **p) {
    void *v = *p;
    int r = buf_free_ptr(&v);
    *p = static_cast<T *>(v);
    return r;
}
size_t buf_get_size(const void *p);
void *buf_realloc_ptr(void **p, size_t size);
template <typename T>
T *buf_realloc(T **p, size_t size) {
    void *v = *p;
    T *r = static_cast<T *>(buf_realloc_ptr(&v, size));
    *p = static_cast<T *>(v);
    return r;
}
int buf_any_8k_free();
void *buf_zero(void *p, size_t n);

// Test helpers: how many slots of each pool are in use, and a pointer to a slot's guard.
int buf_used_count(size_t pool_size);
uint32_t *buf_guard_for_test(size_t pool_size, int slot);
