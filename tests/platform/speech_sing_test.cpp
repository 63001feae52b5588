// Singing: notes placed in a voice's span, sung brackets read into units (also over two
// texts), and the worker singing a unit at its note's pitch and length with a synthesizer
// that makes a tone at the pitch it is given.

#include "platform/speech_sing.h"

#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "platform/speech_ssml.h"
#include "platform/speech_worker.h"

namespace {

constexpr char kSong[] = "[:np][:phoneme arpabet speak on]";

std::vector<SungUnit> units_of(EngineTextTranslator &t, const std::string &text) {
    std::vector<SpeechPiece> p;
    EXPECT_TRUE(t.translate(text.c_str(), &p));
    std::vector<SungUnit> u;
    for (const SpeechPiece &x : p) u.insert(u.end(), x.sung.begin(), x.sung.end());
    return u;
}

TEST(Singing, NotesOnOurScale) {
    EXPECT_NEAR(sing_note_hz(1), 65.41, 0.01);
    EXPECT_NEAR(sing_note_hz(13), 130.82, 0.01);
    EXPECT_NEAR(sing_note_hz(25), 261.63, 0.01);
    double lo, hi;
    sing_voice_span('p', &lo, &hi);
    EXPECT_NEAR(lo, 50, 5);
    EXPECT_NEAR(hi, 150, 15);
    // The pitch table rises; its ends are the span's.
    int last = -1;
    for (double hz = lo; hz <= hi; hz *= 1.05) {
        int p = sing_pitch_for_hz('p', hz);
        EXPECT_GE(p, last);
        last = p;
    }
    EXPECT_EQ(sing_pitch_for_hz('p', lo / 2), 0);
    EXPECT_EQ(sing_pitch_for_hz('p', hi * 2), 100);
}

TEST(Singing, ASongMovesAsAWholeAndANoteStillOutsideAlone) {
    EngineTextTranslator t;
    // 262..349 Hz: all above Paul's 50..145 Hz span; two octaves down all fit.
    std::vector<SungUnit> u = units_of(
        t, std::string(kSong) + "[l<50>aa<200,25>l<50>aa<200,27>l<50>aa<200,29>ow<200,30>]");
    ASSERT_EQ(u.size(), 4u);
    EXPECT_EQ(u[0].note, 1);
    EXPECT_EQ(u[3].note, 6);
    // 131..165 Hz and 440 Hz: one octave down leaves one note out, which comes down alone.
    EngineTextTranslator t2;
    u = units_of(t2, std::string(kSong) + "[aa<200,13>aa<200,15>aa<200,17>aa<200,34>]");
    ASSERT_EQ(u.size(), 4u);
    EXPECT_EQ(u[0].note, 1);
    EXPECT_EQ(u[2].note, 5);
    EXPECT_EQ(u[3].note, 10);
    EXPECT_EQ(sing_song_shift('p', u), 0);  // placed, the notes need no further move
}

TEST(Singing, UnitsRestsAndABracketSplitOverTwoTexts) {
    EngineTextTranslator t;
    std::vector<SpeechPiece> p;
    ASSERT_TRUE(t.translate((std::string(kSong) + "[s<40>t<60>aa<300,").c_str(), &p));
    for (const SpeechPiece &x : p) EXPECT_TRUE(x.sung.empty());
    std::vector<SungUnit> u = units_of(t, "13>r<50>_<100>hx<60>ay<200,14>]x");
    ASSERT_EQ(u.size(), 3u);
    EXPECT_EQ(u[0].phonemes, "stA:r");  // the trailing r joins its unit
    EXPECT_EQ(u[0].ms, 450);
    EXPECT_EQ(u[0].note, 13);
    EXPECT_EQ(u[1].phonemes, "");
    EXPECT_EQ(u[1].ms, 100);
    EXPECT_EQ(u[2].phonemes, "haI");
    EXPECT_EQ(u[2].ms, 260);
    // Without phoneme input an open bracket is still malformed, and so is one that never
    // ends; the translator is unchanged after either.
    EngineTextTranslator plain;
    EXPECT_FALSE(plain.translate("[aa<300,13>", &p));
    std::string endless = "[";
    while (endless.size() < 9000) endless += "aa<300,13>";
    EXPECT_FALSE(t.translate(endless.c_str(), &p));
    u = units_of(t, "[aa<300,13>]");
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(u[0].phonemes, "A:");
    // A length mark that never closes inside the bracket is passed over, not read forever.
    std::vector<SpeechPiece> q;
    t.translate("[aa<300,13>hx<]x", &q);
    u = units_of(t, "[aa<300,13>]");
    ASSERT_EQ(u.size(), 1u);
}

// A tone at the F0 the voice table gives for the pitch asked, with quiet ends.
class ToneSynth : public Synthesizer {
  public:
    int init(int *rate) override {
        *rate = kRate;
        return TTS_OK;
    }
    void synth(const SpeechPiece &p, SynthOutput *out) override {
        double lo, hi;
        sing_voice_span('p', &lo, &hi);
        double hz = lo;  // the middle of the band of tones that pitch stands for
        double a = 0, b = 0;
        for (double f = lo; f <= hi; f *= 1.0005) {
            if (sing_pitch_for_hz('p', f) == p.voice.pitch) {
                if (a == 0) a = f;
                b = f;
            }
        }
        hz = std::sqrt(a * b);
        asked_hz.push_back(hz);
        std::vector<int16_t> s(size_t(kRate * 0.02), 100);  // below the cut
        for (int i = 0; i < kRate * 3 / 10; i++)
            s.push_back(int16_t(8000 * std::sin(2 * M_PI * hz * i / kRate)));
        s.insert(s.end(), size_t(kRate * 0.02), -100);
        out->samples(s.data(), s.size());
    }
    void terminate() override {}
    static constexpr int kRate = 22050;
    std::vector<double> asked_hz;
};

TEST(Singing, TheWorkerSingsAUnitAtItsNoteAndLength) {
    ToneSynth synth;
    FakeWaveSink sink;
    SpeechWorker worker(&synth, &sink);
    worker.set_poll_ms(1);
    ASSERT_EQ(worker.startup(nullptr), TTS_OK);
    struct Case {
        int note, ms;
    } cases[] = {{13, 700}, {8, 150}, {14, 300}};
    for (const Case &c : cases) {
        std::string text = std::string(kSong) + "[l<60>aa<" + std::to_string(c.ms - 60) + "," +
                           std::to_string(c.note) + ">_<100>]";
        {
            std::lock_guard<std::mutex> g(sink.mu);
            sink.samples.clear();
        }
        uint64_t before = sink.written_count();
        ASSERT_EQ(worker.speak(text.c_str(), 0), 0);
        for (int i = 0; i < 400 && (sink.written_count() == before || worker.busy()); i++) {
            sink.advance(1 << 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::vector<int16_t> s;
        {
            std::lock_guard<std::mutex> g(sink.mu);
            s = sink.samples;
        }
        double hz = sing_note_hz(c.note), period = ToneSynth::kRate / hz;
        size_t rest = ToneSynth::kRate / 10;
        ASSERT_GT(s.size(), rest);
        double sung = double(s.size() - rest);
        EXPECT_NEAR(sung, c.ms * ToneSynth::kRate / 1000.0, period) << c.note;
        for (size_t i = s.size() - rest; i < s.size(); i++) ASSERT_EQ(s[i], 0);
        double f0 =
            sing_estimate_f0(s.data() + size_t(sung / 4), size_t(sung / 2), ToneSynth::kRate);
        EXPECT_NEAR(f0, hz, hz * 0.03) << c.note;
    }
    worker.shutdown();
}

}  // namespace
