/*
 * Diverts the two wrapped area calls to the living AreaCalls, found through one global pointer, so
 * only one may exist at a time.
 */
#include "tests/ui/area_calls.h"

#include "runtime/globals.h"
#include "vocabulary/dbase.h"

namespace {
AreaCalls *g_calls = nullptr;
}  // namespace

AreaCalls::AreaCalls() {
    g_calls = this;
}
AreaCalls::~AreaCalls() {
    g_calls = nullptr;
}

extern "C" {
int __real__Z11area_selecti(int prompt_id);
int __real__Z11area_switchiii(int area, int full, int show_wait);

int __wrap__Z11area_selecti(int prompt_id) {
    if (!g_calls) return __real__Z11area_selecti(prompt_id);
    return g_calls->select;
}

int __wrap__Z11area_switchiii(int area, int full, int show_wait) {
    if (!g_calls) return __real__Z11area_switchiii(area, full, show_wait);
    g_calls->switches.push_back(area);
    if (!g_calls->switch_result) return 0;
    // Saving comes before Area changes and loading after it, so the old notebooks are stored while
    // their own area is still current.
    db_save_area(NB_AREA);
    globals.Area.value = area;
    db_clear_area(NB_AREA);
    db_load_area(NB_AREA, area);
    return 1;
}
}
