#include <espeak-ng/speak_lib.h>

#include <cstdlib>
#include <string>

#include "platform/espeak/espeak_backend.h"
#include "platform/speech_worker.h"

namespace {
class EspeakSynth : public Synthesizer {
  public:
    int init(int *sample_rate) override {
        // DONT_EXIT: a missing data folder is an answer, not the end of the process.
        int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 100, nullptr,
                                     espeakINITIALIZE_DONT_EXIT);
        if (rate <= 0) return TTS_NO_DICTIONARY;
        espeak_SetSynthCallback(callback);
        if (espeak_SetVoiceByName("en-us") != EE_OK) {
            espeak_Terminate();
            return TTS_NO_DICTIONARY;  // no voice to speak with
        }
        voice_ = "en-us";
        *sample_rate = rate;
        return TTS_OK;
    }
    void synth(const SpeechPiece &p, SynthOutput *out) override {
        if (p.voice.name != voice_) {
            if (espeak_SetVoiceByName(p.voice.name.c_str()) != EE_OK)
                espeak_SetVoiceByName("en-us");
            voice_ = p.voice.name;
        }
        espeak_SetParameter(espeakRATE, p.voice.rate, 0);
        espeak_SetParameter(espeakPITCH, p.voice.pitch, 0);
        espeak_SetParameter(espeakRANGE, p.voice.range, 0);
        espeak_Synth(p.ssml.c_str(), p.ssml.size() + 1, 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8 | espeakSSML | espeakPHONEMES, nullptr, out);
    }
    void terminate() override { espeak_Terminate(); }

  private:
    // Answers 1 to stop synthesis.
    static int callback(short *wav, int n, espeak_EVENT *ev) {
        SynthOutput *out = ev ? static_cast<SynthOutput *>(ev->user_data) : nullptr;
        if (!out) return 0;
        for (espeak_EVENT *e = ev; e->type != espeakEVENT_LIST_TERMINATED; e++)
            if (e->type == espeakEVENT_MARK && e->id.name)
                out->mark(atoi(e->id.name), uint64_t(e->sample));
        return out->samples(wav, wav && n > 0 ? size_t(n) : 0) ? 0 : 1;
    }
    std::string voice_;
};
}  // namespace

void plat_espeak_install(WaveSink *sink) {
    static EspeakSynth synth;
    static SpeechWorker *worker = new SpeechWorker(&synth, sink);  // lives to the end
    worker->prepare();
    plat_set_speech_engine(worker);
}
