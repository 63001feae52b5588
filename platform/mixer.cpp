/*
 * Holds the current mixer back end, null until one is set.
 */
#include "platform/mixer.h"

namespace {
MixerBackend *g_mixer = nullptr;
}

void plat_set_mixer(MixerBackend *b) { g_mixer = b; }
MixerBackend *plat_mixer() { return g_mixer; }
