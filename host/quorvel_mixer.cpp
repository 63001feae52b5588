/*
 * Drives the output volume through one shared g_mixer, which the first mixer_set_volume opens; a
 * failed attempt is remembered in tried, so later calls do not probe again until mixer_close.
 */
#include "host/quorvel_mixer.h"

#include <vector>

#include "platform/mixer.h"
#include "runtime/assert.h"

namespace {
struct Mixer {
    MixerBackend *handle = nullptr;  // null: no mixer
    bool tried = false;
    std::vector<long> start_value;  // raw, per channel
    ~Mixer() { mixer_close(); }
} g_mixer;
}  // namespace

void mixer_open() {
    if (g_mixer.tried) return;
    g_mixer.tried = true;
    MixerBackend *b = plat_mixer();
    if (!b || !b->open()) return;
    std::vector<long> v;
    // Without start values nothing could be put back, so the handle is not kept.
    if (!b->get_raw(&v)) {
        b->close();
        return;
    }
    g_mixer.handle = b;
    g_mixer.start_value = v;
}

void mixer_close() {
    if (g_mixer.handle) {
        g_mixer.handle->set_raw(g_mixer.start_value);
        g_mixer.handle->close();
    }
    g_mixer.handle = nullptr;
    g_mixer.tried = false;
}

void mixer_set_control(unsigned value) {
    if (g_mixer.handle) g_mixer.handle->set(value);
}

void mixer_set_volume(int level) {
    mixer_open();
    if (!g_mixer.handle) return;
    ASSERT_TEXT(level <= 20, "val <= 20");
    if (level > 20) level = 20;
    if (level < 0) level = 0;
    // Level 1 gives 9926, level 20 gives 65520.
    mixer_set_control(level == 0 ? 0u : unsigned(level * 2926 + 7000));
}
