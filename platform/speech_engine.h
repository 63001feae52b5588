#pragma once
// The text-to-speech engine as the speech subsystem uses it: start-up with a mark
// callback, speak (queued or forced) engine text with in-line commands in square brackets,
// reset, shutdown. The eSpeak NG back end lives in platform/espeak; without a back end the
// silent engine answers every call and reports each index mark at once.

#include <string>
#include <vector>

// Start-up results.
enum { TTS_OK = 0, TTS_NO_DICTIONARY = 1, TTS_FAILED = 2, TTS_NO_WAVE_DEVICE = 6 };
// Speak flags.
enum { TTS_QUEUED = 0, TTS_FORCED = 1 };

// Called with the number of each index mark ("[:index mark 0N]") when speech reaches it,
// in text order, from the engine's own thread.
typedef void (*tts_mark_fn)(int mark);

class SpeechEngineBackend {
  public:
    virtual ~SpeechEngineBackend() = default;
    virtual int startup(tts_mark_fn on_mark) = 0;
    // Windows-1252 engine text; 0 when accepted.
    virtual int speak(const char *text, int flags) = 0;
    // Stops speaking and drops everything held, marks not yet reported included.
    virtual void reset() = 0;
    virtual void shutdown() = 0;
};

void plat_set_speech_engine(SpeechEngineBackend *b);  // nullptr: the silent engine
SpeechEngineBackend *plat_speech_engine();

// The index-mark numbers of an engine text, in text order.
std::vector<int> tts_marks_in_text(const char *text);

// The fake for tests: records what it is told, answers from its fields, and reports marks
// when the test fires them (or, with auto_marks, at once inside speak).
class FakeSpeechEngine : public SpeechEngineBackend {
  public:
    struct Spoken {
        std::string text;
        int flags;
    };
    int startup(tts_mark_fn fn) override {
        ++startups;
        on_mark = fn;
        return startup_result;
    }
    int speak(const char *text, int flags) override;
    void reset() override {
        ++resets;
        pending.clear();
    }
    void shutdown() override { ++shutdowns; }
    // Reports the oldest pending mark; false when none waits.
    bool fire_next();
    // Reports every pending mark.
    void fire_all() {
        while (fire_next()) {
        }
    }

    int startup_result = TTS_OK;
    int speak_result = 0;
    bool auto_marks = false;
    int startups = 0, resets = 0, shutdowns = 0;
    std::vector<Spoken> spoken;
    std::vector<int> pending;  // marks of the spoken texts not yet reported
    tts_mark_fn on_mark = nullptr;
};
