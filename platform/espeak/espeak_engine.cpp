/*
 * Speaks text through eSpeak NG, whose functions are looked up at run time into one shared table,
 * so open() must succeed before the others are called. Each piece goes to the library with its
 * output object attached; the library hands that object back to the callback, which passes marks
 * and samples on to it. Installing builds one synthesizer and one worker around it, and preparing
 * has an effect only after that.
 */
#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/espeak/espeak_backend.h"
#include "platform/speech_worker.h"

namespace {
// The engine's library is opened by the speech worker as it starts, not by the loader
// before main: it and the sound libraries it pulls in would hold up the window.
struct EspeakApi {
    decltype(&::espeak_Initialize) Initialize = nullptr;
    decltype(&::espeak_SetSynthCallback) SetSynthCallback = nullptr;
    decltype(&::espeak_SetVoiceByName) SetVoiceByName = nullptr;
    decltype(&::espeak_SetParameter) SetParameter = nullptr;
    decltype(&::espeak_Synth) Synth = nullptr;
    decltype(&::espeak_Terminate) Terminate = nullptr;

    bool open() {
        if (Initialize) return true;
        void *lib = dlopen(KV_ESPEAK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            fprintf(stderr, "speech: %s\n", dlerror());
            return false;
        }
        // Initialize is looked up last because open() takes it as the sign of a full table: if an
        // earlier name is missing, && stops and it stays null, so the next call tries again.
        bool ok = take(lib, "espeak_SetSynthCallback", &SetSynthCallback) &&
                  take(lib, "espeak_SetVoiceByName", &SetVoiceByName) &&
                  take(lib, "espeak_SetParameter", &SetParameter) &&
                  take(lib, "espeak_Synth", &Synth) && take(lib, "espeak_Terminate", &Terminate) &&
                  take(lib, "espeak_Initialize", &Initialize);
        if (!ok) {
            fprintf(stderr, "speech: %s lacks a function it needs\n", KV_ESPEAK_LIBRARY);
            Initialize = nullptr;
            dlclose(lib);
        }
        return ok;
    }
    // F comes from the field's own type, so signatures follow the header, but the cast accepts any
    // symbol: name and field must be matched by hand.
    template <typename F>
    static bool take(void *lib, const char *name, F *f) {
        *f = reinterpret_cast<F>(dlsym(lib, name));
        return *f != nullptr;
    }
};
EspeakApi g_espeak;

class EspeakSynth : public Synthesizer {
  public:
    int init(int *sample_rate) override {
        if (!g_espeak.open()) return TTS_NO_DICTIONARY;
        // DONT_EXIT: a missing data folder is an answer, not the end of the process.
        int rate = g_espeak.Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 100, nullptr,
                                     espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0) return TTS_NO_DICTIONARY;
        g_espeak.SetSynthCallback(callback);
        if (g_espeak.SetVoiceByName("en-us") != EE_OK) {
            g_espeak.Terminate();
            return TTS_NO_DICTIONARY;  // no voice to speak with
        }
        voice_ = "en-us";
        *sample_rate = rate;
        return TTS_OK;
    }
    void synth(const SpeechPiece &p, SynthOutput *out) override {
        if (p.voice.name != voice_) {
            if (g_espeak.SetVoiceByName(p.voice.name.c_str()) != EE_OK)
                g_espeak.SetVoiceByName("en-us");
            // The asked name is stored even when the fallback voice was set, so later pieces with
            // the same unknown name skip the lookup and stay with en-us.
            voice_ = p.voice.name;
        }
        g_espeak.SetParameter(espeakRATE, p.voice.rate, 0);
        g_espeak.SetParameter(espeakPITCH, p.voice.pitch, 0);
        g_espeak.SetParameter(espeakRANGE, p.voice.range, 0);
        // The size counts the closing zero. In synchronous mode the callback runs inside this
        // call, with out as its user data.
        g_espeak.Synth(p.ssml.c_str(), p.ssml.size() + 1, 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8 | espeakSSML | espeakPHONEMES, nullptr, out);
    }
    void terminate() override { g_espeak.Terminate(); }

  private:
    // Answers 1 to stop synthesis.
    static int callback(short *wav, int n, espeak_EVENT *ev) {
        SynthOutput *out = ev ? static_cast<SynthOutput *>(ev->user_data) : nullptr;
        if (!out) return 0;
        // Marks carry their number as text, so a mark named "12" arrives as 12; the list has no
        // count and ends at its terminator event.
        for (espeak_EVENT *e = ev; e->type != espeakEVENT_LIST_TERMINATED; e++)
            if (e->type == espeakEVENT_MARK && e->id.name)
                out->mark(atoi(e->id.name), uint64_t(e->sample));
        return out->samples(wav, wav && n > 0 ? size_t(n) : 0) ? 0 : 1;
    }
    std::string voice_;
};

SpeechWorker *g_worker;  // lives to the end
}  // namespace

void plat_espeak_install(WaveSink *sink) {
    static EspeakSynth synth;
    // The worker is built once, so only the first call's sink counts; synth is static because the
    // worker outlives this call.
    if (!g_worker) g_worker = new SpeechWorker(&synth, sink);
    plat_set_speech_engine(g_worker);
}

void plat_espeak_prepare() {
    if (g_worker) g_worker->prepare();
}
