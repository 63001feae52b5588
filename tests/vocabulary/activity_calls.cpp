/*
 * Receives five activity calls through the linker's wrap names and decides by g_calls where each
 * goes. With no ActivityCalls alive the call passes to the real function; otherwise it is
 * recorded, or answered from the fields the test filled in.
 */
#include "tests/vocabulary/activity_calls.h"

#include <cstdio>
#include <cstring>

namespace {
// There is one slot, so just one ActivityCalls may be alive at a time: a second would replace the
// first, and destroying either clears it.
ActivityCalls *g_calls = nullptr;
}  // namespace

ActivityCalls::ActivityCalls() {
    g_calls = this;
}
ActivityCalls::~ActivityCalls() {
    g_calls = nullptr;
}

// The linker's --wrap names: __wrap_<symbol> receives the calls, __real_<symbol> is the
// module's own function. The symbols are the mangled C++ names.
extern "C" {
void __real__Z16act_set_activityii(int n, int how);
int __real__Z13random_choicei(int n);
int __real__Z12act_get_nameiPci(int n, char *out, int max);
int __real__Z16act_find_by_namePKc(const char *name);
int __real__Z10act_selecti(int prompt_id);

void __wrap__Z16act_set_activityii(int n, int how) {
    if (!g_calls) return __real__Z16act_set_activityii(n, how);
    g_calls->set.emplace_back(n, how);
}

int __wrap__Z13random_choicei(int n) {
    if (!g_calls) return __real__Z13random_choicei(n);
    g_calls->random.push_back(n);
    return -1;
}

int __wrap__Z12act_get_nameiPci(int n, char *out, int max) {
    if (!g_calls) return __real__Z12act_get_nameiPci(n, out, max);
    auto it = g_calls->names.find(n);
    if (!out || max <= 0) return 0;
    out[0] = 0;
    if (it == g_calls->names.end()) return 0;
    // The length returned is that of the cut copy: with max 4, "Linked" gives "Lin" and 3.
    snprintf(out, size_t(max), "%s", it->second.c_str());
    return int(strlen(out));
}

int __wrap__Z16act_find_by_namePKc(const char *name) {
    if (!g_calls) return __real__Z16act_find_by_namePKc(name);
    // The map is ordered by number, so of two equal names the lowest number answers.
    for (const auto &[n, text] : g_calls->names)
        if (name && text == name) return n;
    return -1;
}

int __wrap__Z10act_selecti(int prompt_id) {
    if (!g_calls) return __real__Z10act_selecti(prompt_id);
    return g_calls->select;
}
}
