// Measures F0 of a sustained vowel per voice at eSpeak pitch 0, 10, ..., 100 (range 0, rate
// 175) and prints platform/speech_sing_pitch.inc.
#include <cstdio>
#include <vector>

#include <espeak-ng/speak_lib.h>

#include "platform/speech_sing.h"

namespace {
std::vector<int16_t> g_wave;
int callback(short *wav, int n, espeak_EVENT *) {
    if (wav && n > 0) g_wave.insert(g_wave.end(), wav, wav + n);
    return 0;
}
}  // namespace

int main() {
    int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 100, nullptr, 0);
    if (rate <= 0) return 1;
    espeak_SetSynthCallback(callback);
    const struct {
        char letter;
        const char *name;
    } voices[] = {{'p', "en-us+m1"}, {'h', "en-us+m3"}, {'f', "en-us+m2"}, {'d', "en-us+m4"},
                  {'b', "en-us+f1"}, {'u', "en-us+f2"}, {'w', "en-us+f3"}, {'r', "en-us+f4"},
                  {'k', "en-us+f5"}, {'v', "en-us+m1"}};
    printf(
        "// Written by tools/measure_sing_pitch; do not edit.\nconst PitchRow kPitchRows[] = {\n");
    for (const auto &v : voices) {
        espeak_SetVoiceByName(v.name);
        printf("    {'%c', {", v.letter);
        for (int p = 0; p <= 100; p += 10) {
            espeak_SetParameter(espeakRATE, 175, 0);
            espeak_SetParameter(espeakPITCH, p, 0);
            espeak_SetParameter(espeakRANGE, 0, 0);
            g_wave.clear();
            const char text[] = "[[A:]]";
            espeak_Synth(text, sizeof text, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakPHONEMES,
                         nullptr, nullptr);
            size_t n = g_wave.size();
            double f0 = sing_estimate_f0(g_wave.data() + n * 3 / 10, n * 4 / 10, rate);
            printf("%s%.1f", p ? ", " : "", f0);
        }
        printf("}},\n");
    }
    printf("};\n");
    espeak_Terminate();
}
