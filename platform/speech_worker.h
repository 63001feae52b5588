#pragma once
// A speech engine made of a synthesizer and a wave sink, run on one worker thread of ours:
// speak only queues, the worker synthesises each utterance piece by piece into the sink and
// reports each index mark once the samples before it have been played. A mark that the
// synthesizer did not report is reported at the end of its utterance, after the samples
// have played, so that nothing waits for it forever. A sung piece is synthesised unit by
// unit at its notes' pitches and fitted to their lengths (platform/speech_sing.h). Every
// synthesizer call runs on the worker thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/speech_engine.h"
#include "platform/speech_ssml.h"
#include "platform/wave_sink.h"

// Where a synthesizer puts its output.
class SynthOutput {
  public:
    virtual ~SynthOutput() = default;
    // False when synthesis is to stop now (the engine was reset or is shutting down).
    virtual bool samples(const int16_t *s, size_t n) = 0;
    // A mark reached, at a sample position counted from the start of the piece.
    virtual void mark(int id, uint64_t sample) = 0;
};

class Synthesizer {
  public:
    virtual ~Synthesizer() = default;
    // A TTS_* start-up result; sets the sample rate on success.
    virtual int init(int *sample_rate) = 0;
    // Synthesises one piece; returns when it is done or the output said stop.
    virtual void synth(const SpeechPiece &piece, SynthOutput *out) = 0;
    virtual void terminate() = 0;
};

class SpeechWorker : public SpeechEngineBackend {
  public:
    SpeechWorker(Synthesizer *synth, WaveSink *sink) : synth_(synth), sink_(sink) {}
    ~SpeechWorker() override { shutdown(); }
    // Starts the worker and its synthesizer and sink ahead of startup(), which then takes
    // their result: the engine loads while the program does other start-up work.
    void prepare();
    int startup(tts_mark_fn on_mark) override;
    int speak(const char *text, int flags) override;
    void reset() override;
    void shutdown() override;

    // How long the worker sleeps between looks at the sink while it waits for samples to
    // be played.
    void set_poll_ms(int ms) { poll_ms_ = ms; }
    // True while an utterance is being synthesised or played (for tests).
    bool busy();
    // How long shutdown waits for the worker's end.
    static constexpr int kShutdownWaitMs = 500;

  private:
    struct Job {
        std::vector<SpeechPiece> pieces;
        std::vector<int> marks;
        uint64_t gen;
    };
    class Out;
    void launch();  // under mu_, the thread not running
    void run();
    void play(Job &job);
    void sing(const SpeechPiece &p, SynthOutput *out);

    Synthesizer *synth_;
    WaveSink *sink_;
    tts_mark_fn on_mark_ = nullptr;
    EngineTextTranslator translator_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    bool quit_ = false;
    bool ended_ = false;     // the thread has left its loop and closed the engine and sink
    bool running_ = false;   // the thread runs and the synthesizer is up
    bool answered_ = false;  // startup() gave TTS_OK: text is taken
    bool playing_ = false;
    std::atomic<uint64_t> gen_{0};
    std::thread thread_;
    int start_result_ = TTS_FAILED;
    bool start_done_ = false;
    int poll_ms_ = 5;
    uint64_t written_ = 0;  // samples handed to the sink since it opened
    int rate_ = 22050;      // the synthesizer's sample rate
};
