/*
 * Holds the selected speech engine behind one pointer and finds the index marks in engine text.
 * Both engines here, the silent one and the test fake, get their marks from the same scanner, so
 * they report the same numbers for the same text.
 */
#include "platform/speech_engine.h"

#include <cstring>

namespace {
// No engine: nothing is heard, and each mark is reported at once so that the speech
// queue keeps moving.
class SilentEngine : public SpeechEngineBackend {
  public:
    int startup(tts_mark_fn fn) override {
        on_mark_ = fn;
        return TTS_OK;
    }
    int speak(const char *text, int flags) override {
        // The callback runs inside speak, on the caller's thread, before speak returns.
        if (on_mark_)
            for (int m : tts_marks_in_text(text)) on_mark_(m);
        return 0;
    }
    void reset() override {}
    void shutdown() override { on_mark_ = nullptr; }

  private:
    tts_mark_fn on_mark_ = nullptr;
};
SilentEngine g_silent;
SpeechEngineBackend *g_engine = nullptr;
}  // namespace

void plat_set_speech_engine(SpeechEngineBackend *b) { g_engine = b; }
SpeechEngineBackend *plat_speech_engine() { return g_engine ? g_engine : &g_silent; }

std::vector<int> tts_marks_in_text(const char *text) {
    std::vector<int> marks;
    static const char kMark[] = "[:index mark";
    const size_t n = sizeof kMark - 1;
    for (const char *p = text ? strstr(text, kMark) : nullptr; p; p = strstr(p + n, kMark)) {
        const char *q = p + n;
        while (*q == ' ') q++;
        int v = 0;
        bool any = false;
        while (*q >= '0' && *q <= '9') v = v * 10 + (*q++ - '0'), any = true;
        // A mark without digits or a closing bracket is ignored; "[:index mark 07]" gives 7.
        if (any && *q == ']') marks.push_back(v);
    }
    return marks;
}

int FakeSpeechEngine::speak(const char *text, int flags) {
    spoken.push_back({text ? text : "", flags});
    // A refused text is still recorded, but its marks are not queued.
    if (speak_result != 0) return speak_result;
    for (int m : tts_marks_in_text(text)) pending.push_back(m);
    if (auto_marks) fire_all();
    return 0;
}

bool FakeSpeechEngine::fire_next() {
    if (pending.empty()) return false;
    int m = pending.front();
    // Removed before the callback, which may itself call speak or reset.
    pending.erase(pending.begin());
    if (on_mark) on_mark(m);
    return true;
}
