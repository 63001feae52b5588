// The engine text translator and the speech worker with a fake synthesizer and a paced
// fake wave sink.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/speech_ssml.h"
#include "platform/speech_worker.h"

namespace {

std::string ssml_of(const char *text) {
    EngineTextTranslator t;
    std::vector<SpeechPiece> p;
    EXPECT_TRUE(t.translate(text, &p));
    std::string all;
    for (const SpeechPiece &x : p) all += x.ssml;
    return all;
}

TEST(EngineText, TranslatesToSsml) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"hello", "<speak>hello</speak>"},
        {"a<b & c>d", "<speak>a&lt;b &amp; c&gt;d</speak>"},
        {"[:np :rate 175 :dv ap 120 pr 100][:index mark 01][:sync]Hi\x0B[:index mark 02]\x0B",
         "<speak><mark name=\"1\"/>Hi<mark name=\"2\"/></speak>"},
        {"[:pr al]read [:pr pr]lead", "<speak>read lead</speak>"},
        {"wait[__]now", "<speak>wait<break time=\"100ms\"/>now</speak>"},
        {"caf\xE9 5\x80", "<speak>caf\xC3\xA9 5\xE2\x82\xAC</speak>"},
        {"[hx'ehlow]", ""},  // phonemes are not spoken before phoneme input is on
        {"[:phoneme arpabet speak on][hx'ehlow]", "<speak> [[h'EloU]] </speak>"},
        {"[:sync][:unknown 7]ok", "<speak>ok</speak>"},
    };
    for (const Case &c : cases) EXPECT_EQ(ssml_of(c.in), c.out) << c.in;
}

TEST(EngineText, VoicesRatesAndUserVoice) {
    EngineTextTranslator t;
    std::vector<SpeechPiece> p;
    ASSERT_TRUE(t.translate("[:np :rate 175 :dv ap 120 pr 100]one[:nb :rate 900]two", &p));
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].voice.name, "en-us+m1");
    EXPECT_EQ(p[0].voice.rate, 175);
    EXPECT_EQ(p[1].voice.name, "en-us+f1");
    EXPECT_EQ(p[1].voice.rate, 450);  // clamped
    EXPECT_EQ(EngineTextTranslator::rate_of_wpm(20), 80);
    // Pitch and range grow with their engine values.
    EXPECT_LT(EngineTextTranslator::pitch_of_hz(90), EngineTextTranslator::pitch_of_hz(300));
    EXPECT_LT(EngineTextTranslator::range_of_percent(20), EngineTextTranslator::range_of_percent(220));

    // A saved definition is what [:nv] selects afterwards.
    p.clear();
    ASSERT_TRUE(t.translate("[:dv ap 300 pr 220 save ]", &p));
    ASSERT_TRUE(t.translate("[:nv :rate 200]x", &p));
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back().voice.pitch, EngineTextTranslator::pitch_of_hz(300));
    EXPECT_EQ(p.back().voice.range, EngineTextTranslator::range_of_percent(220));
    EXPECT_EQ(p.back().voice.rate, 200);
}

// A synthesizer that makes 10 samples per character and reports the marks it is told to.
class FakeSynth : public Synthesizer {
  public:
    int init(int *rate) override {
        *rate = 1000;
        return result;
    }
    void synth(const SpeechPiece &p, SynthOutput *out) override {
        uint64_t at = 0;
        std::vector<int16_t> chunk(10, 100);
        const std::string &s = p.ssml;
        for (size_t i = 0; i < s.size(); i++) {
            if (s.compare(i, 12, "<mark name=\"") == 0) {
                int id = s[i + 12] - '0';
                bool skip = false;
                for (int d : dropped) skip |= d == id;
                if (!skip) out->mark(id, at);
                i = s.find("/>", i) + 1;
                continue;
            }
            if (s[i] == '<') {
                i = s.find('>', i);
                continue;
            }
            if (!out->samples(chunk.data(), chunk.size())) return;
            at += chunk.size();
        }
    }
    void terminate() override { ++terminated; }
    int result = TTS_OK;
    std::vector<int> dropped;  // marks this synthesizer does not report
    int terminated = 0;
};

std::mutex g_mu;
std::vector<int> g_marks;
void on_mark(int m) {
    std::lock_guard<std::mutex> g(g_mu);
    g_marks.push_back(m);
}
std::vector<int> marks() {
    std::lock_guard<std::mutex> g(g_mu);
    return g_marks;
}
void clear_marks() {
    std::lock_guard<std::mutex> g(g_mu);
    g_marks.clear();
}
// Gives the worker time to act on what was played (used where nothing more may happen).
void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(40)); }
// Waits, for at most two seconds, until cond holds.
template <typename F>
bool wait_until(F cond) {
    for (int i = 0; i < 400 && !cond(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return cond();
}
bool has_marks(size_t n) {
    return wait_until([n] { return marks().size() >= n; });
}

class Worker : public ::testing::Test {
  protected:
    void SetUp() override {
        clear_marks();
        worker.set_poll_ms(1);
        ASSERT_EQ(worker.startup(on_mark), TTS_OK);
    }
    void TearDown() override { worker.shutdown(); }
    FakeSynth synth;
    FakeWaveSink sink;
    SpeechWorker worker{&synth, &sink};
};

TEST_F(Worker, MarksArriveInOrderWhenTheirSamplesHavePlayed) {
    // "ab" then mark 2: mark 1 at sample 0, mark 2 after 20 samples.
    ASSERT_EQ(worker.speak("[:index mark 01]ab[:index mark 02]", 0), 0);
    ASSERT_TRUE(wait_until([this] { return sink.written_count() == 20; }));
    ASSERT_TRUE(has_marks(1));  // nothing played yet but sample 0
    sink.advance(10);
    settle();
    EXPECT_EQ(marks(), std::vector<int>({1}));
    sink.advance(10);
    ASSERT_TRUE(has_marks(2));
    EXPECT_EQ(marks(), std::vector<int>({1, 2}));
    EXPECT_TRUE(wait_until([this] { return !worker.busy(); }));
}

TEST_F(Worker, AMarkTheSynthesizerDropsComesAtTheEndOfItsUtterance) {
    synth.dropped = {2};
    worker.speak("[:index mark 01]ab[:index mark 02]cd[:index mark 03]", 0);
    ASSERT_TRUE(wait_until([this] { return sink.written_count() == 40; }));
    sink.advance(30);
    settle();
    // Mark 3 was reported at 40; 2 is not due before it, nor before the samples play.
    EXPECT_EQ(marks(), std::vector<int>({1}));
    sink.advance(10);
    ASSERT_TRUE(has_marks(3));
    EXPECT_EQ(marks(), std::vector<int>({1, 2, 3}));
    ASSERT_TRUE(wait_until([this] { return !worker.busy(); }));

    clear_marks();
    synth.dropped = {4};
    worker.speak("xy[:index mark 04]", 0);
    ASSERT_TRUE(wait_until([this] { return sink.written_count() == 60; }));
    sink.advance(20);
    ASSERT_TRUE(has_marks(1));
    EXPECT_EQ(marks(), std::vector<int>({4}));
}

TEST_F(Worker, ResetDropsPendingMarksAndQueuedText) {
    worker.speak("[:index mark 01]abcdef[:index mark 02]", 0);
    worker.speak("[:index mark 03]gh[:index mark 04]", 0);
    ASSERT_TRUE(has_marks(1));
    worker.reset();
    settle();
    sink.advance(1000);
    settle();
    EXPECT_EQ(marks(), std::vector<int>({1}));
    EXPECT_GE(sink.drops, 1);
    EXPECT_FALSE(worker.busy());
    // The engine goes on with what comes next.
    uint64_t before = sink.written_count();
    worker.speak("z[:index mark 02]", 0);
    ASSERT_TRUE(wait_until([&] { return sink.written_count() == before + 10; }));
    sink.advance(1000);
    ASSERT_TRUE(has_marks(2));
    EXPECT_EQ(marks(), std::vector<int>({1, 2}));
}

TEST_F(Worker, ShutdownWaitsForTheWorkersEndThenStopsWaiting) {
    // The worker is idle: shutdown returns once it has closed the engine and the sink.
    worker.shutdown();
    EXPECT_EQ(synth.terminated, 1);
    EXPECT_FALSE(sink.opened);
}

// A synthesizer whose end hangs until it is let go.
class StuckSynth : public FakeSynth {
  public:
    void terminate() override {
        while (!let_go) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ended = true;
    }
    std::atomic<bool> let_go{false}, ended{false};
};

TEST(WorkerStop, AWorkerThatHangsDoesNotHoldUpTheShutdown) {
    // Kept past the test: the worker's thread still uses them after shutdown returned.
    static StuckSynth synth;
    static FakeWaveSink sink;
    static SpeechWorker w(&synth, &sink);
    ASSERT_EQ(w.startup(on_mark), TTS_OK);
    auto t0 = std::chrono::steady_clock::now();
    w.shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_FALSE(synth.ended);
    synth.let_go = true;
    EXPECT_NE(w.speak("x", 0), 0);  // shut down all the same
    // Let go, it ends on its own.
    EXPECT_TRUE(wait_until([] { return synth.ended.load(); }));
}

TEST(WorkerStart, APreparedEngineAnswersAtStartupAndTakesTextOnlyThen) {
    FakeSynth synth;
    FakeWaveSink sink;
    SpeechWorker w(&synth, &sink);
    w.prepare();
    EXPECT_EQ(w.speak("x", 0), -1);
    EXPECT_EQ(w.startup(on_mark), TTS_OK);
    EXPECT_EQ(w.speak("x", 0), 0);
    w.shutdown();
    EXPECT_EQ(synth.terminated, 1);

    FakeSynth bad;
    bad.result = TTS_NO_DICTIONARY;
    SpeechWorker w2(&bad, &sink);
    w2.prepare();
    EXPECT_EQ(w2.startup(on_mark), TTS_NO_DICTIONARY);
    EXPECT_NE(w2.speak("x", 0), 0);
}

TEST(WorkerStart, FailuresAreResultsNotExits) {
    FakeSynth synth;
    FakeWaveSink sink;
    synth.result = TTS_NO_DICTIONARY;
    SpeechWorker w(&synth, &sink);
    EXPECT_EQ(w.startup(on_mark), TTS_NO_DICTIONARY);
    EXPECT_NE(w.speak("x", 0), 0);

    FakeSynth synth2;
    FakeWaveSink nosink;
    nosink.open_ok = false;
    SpeechWorker w2(&synth2, &nosink);
    EXPECT_EQ(w2.startup(on_mark), TTS_NO_WAVE_DEVICE);
    EXPECT_EQ(synth2.terminated, 1);
}

}  // namespace
