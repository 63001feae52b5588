/*
 * Speaks queued utterances on one worker thread. speak translates the text under mu_ and queues a
 * job; run takes jobs one at a time, and play sends each piece to the synthesizer or to sing, with
 * Out writing the samples to the sink and releasing marks as they are played. gen_ is the cancel
 * signal: raising it makes the job in hand see itself as stopped, which is how reset, forced
 * speech and shutdown cut it short. startup waits for the worker's start-up result before text is
 * taken, and shutdown waits a limited time for its end.
 */
#include "platform/speech_worker.h"

#include <chrono>

#include "platform/speech_sing.h"

namespace {
struct PendingMark {
    // Counted on the scale of written_, samples since the sink opened, so it compares directly
    // with sink_->played().
    uint64_t at;
    int id;
};
}  // namespace

// The output of one utterance: samples into the sink, marks kept in text order until the
// sink has played up to them.
class SpeechWorker::Out : public SynthOutput {
  public:
    Out(SpeechWorker *w, Job *job)
        : w_(w), job_(job), expected_(job->marks.begin(), job->marks.end()) {}
    bool stopped() const { return job_->gen != w_->gen_.load(); }
    bool samples(const int16_t *s, size_t n) override {
        if (stopped()) return false;
        // A call with no samples is valid: it asks whether to stop, and still reports marks that
        // are due.
        if (n) {
            w_->sink_->write(s, n);
            w_->written_ += n;
        }
        report_played();
        return !stopped();
    }
    void mark(int id, uint64_t sample) override {
        // Marks the synthesizer skipped before this one are due at the same place.
        size_t i = 0;
        while (i < expected_.size() && expected_[i] != id) i++;
        if (i == expected_.size()) return;  // not one of this utterance's marks
        // With marks 1, 2, 3 expected, a report of 3 queues all three at its position, and a later
        // report of 2 is ignored. Positions must not fall from entry to entry, as report_played
        // looks only at the front.
        for (size_t k = 0; k <= i; k++) pending_.push_back({base + sample, expected_[k]});
        expected_.erase(expected_.begin(), expected_.begin() + long(i) + 1);
    }
    // Reports the marks whose samples have been played.
    void report_played() {
        uint64_t played = w_->sink_->played();
        while (!pending_.empty() && pending_.front().at <= played) {
            int id = pending_.front().id;
            pending_.pop_front();
            // Checked before each callback, so a reset between two marks silences the rest. The
            // callback runs on the worker thread without mu_ held, so it can call speak or reset
            // without blocking itself.
            if (stopped()) return;
            if (w_->on_mark_) w_->on_mark_(id);
        }
    }
    // End of the utterance: every mark not reported yet is due now.
    void finish() {
        for (int id : expected_) pending_.push_back({w_->written_, id});
        expected_.clear();
    }
    bool all_reported() const { return pending_.empty() && expected_.empty(); }
    // Where the current piece starts in the sink. A mark at sample 500 of a piece begun at 30000
    // is due at 30500.
    uint64_t base = 0;

  private:
    SpeechWorker *w_;
    Job *job_;
    std::deque<int> expected_;
    std::deque<PendingMark> pending_;
};

void SpeechWorker::launch() {
    quit_ = false;
    ended_ = false;
    start_done_ = false;
    translator_.clear();
    thread_ = std::thread(&SpeechWorker::run, this);
}

void SpeechWorker::prepare() {
    std::lock_guard<std::mutex> g(mu_);
    if (!thread_.joinable()) launch();
}

int SpeechWorker::startup(tts_mark_fn on_mark) {
    std::unique_lock<std::mutex> g(mu_);
    // After prepare() the worker may already be up, but until answered_ is set the call goes on to
    // set the callback and collect the result.
    if (running_ && answered_) return TTS_OK;
    on_mark_ = on_mark;
    if (!thread_.joinable()) launch();
    cv_.wait(g, [this] { return start_done_; });
    int r = start_result_;
    if (r != TTS_OK) {
        g.unlock();
        thread_.join();
        return r;
    }
    answered_ = true;
    return r;
}

int SpeechWorker::speak(const char *text, int flags) {
    std::vector<SpeechPiece> pieces;
    std::lock_guard<std::mutex> g(mu_);
    if (!running_ || !answered_) return -1;
    // Comes before the forced branch, so a malformed text is refused without cutting off the
    // speech in progress.
    if (!translator_.translate(text, &pieces)) return -1;
    if (flags & TTS_FORCED) {
        // The new job takes its generation after this, so it is not cancelled along with the older
        // ones.
        gen_++;
        jobs_.clear();
    }
    bool any = false;
    Job job;
    for (SpeechPiece &p : pieces) {
        for (int m : p.marks) job.marks.push_back(m);
        if (p.has_text || !p.marks.empty()) any = true;
    }
    if (!any) return 0;  // commands only: their effect is already in the translator
    job.pieces = std::move(pieces);
    job.gen = gen_.load();
    jobs_.push_back(std::move(job));
    cv_.notify_all();
    return 0;
}

void SpeechWorker::reset() {
    std::lock_guard<std::mutex> g(mu_);
    gen_++;
    jobs_.clear();
    cv_.notify_all();
}

void SpeechWorker::shutdown() {
    std::unique_lock<std::mutex> g(mu_);
    if (!thread_.joinable()) return;
    quit_ = true;
    answered_ = false;
    gen_++;
    jobs_.clear();
    cv_.notify_all();
    // The worker drops what it synthesises or plays at once; one held up in the synthesizer
    // or the sound device is not waited for past the limit, and ends with the process.
    bool ended =
        cv_.wait_for(g, std::chrono::milliseconds(kShutdownWaitMs), [this] { return ended_; });
    g.unlock();
    if (ended)
        thread_.join();
    else
        thread_.detach();
}

bool SpeechWorker::busy() {
    std::lock_guard<std::mutex> g(mu_);
    return playing_ || !jobs_.empty();
}

void SpeechWorker::run() {
    int rate = 0;
    int r = synth_->init(&rate);
    if (r == TTS_OK && !sink_->open(rate)) {
        synth_->terminate();
        r = TTS_NO_WAVE_DEVICE;
    }
    {
        std::lock_guard<std::mutex> g(mu_);
        start_result_ = r;
        start_done_ = true;
        running_ = r == TTS_OK;
        rate_ = rate;
        ended_ = r != TTS_OK;
        written_ = 0;
    }
    cv_.notify_all();
    if (r != TTS_OK) return;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> g(mu_);
            cv_.wait(g, [this] { return quit_ || !jobs_.empty(); });
            if (quit_) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            playing_ = true;
        }
        play(job);
        std::lock_guard<std::mutex> g(mu_);
        playing_ = false;
    }
    synth_->terminate();
    sink_->close();
    std::lock_guard<std::mutex> g(mu_);
    running_ = false;
    // Set only after synthesizer and sink are closed, as shutdown takes it to mean both are
    // finished.
    ended_ = true;
    cv_.notify_all();
}

void SpeechWorker::play(Job &job) {
    Out out(this, &job);
    for (const SpeechPiece &p : job.pieces) {
        if (out.stopped()) break;
        out.base = written_;
        if (!p.sung.empty())
            sing(p, &out);
        else
            synth_->synth(p, &out);
    }
    if (!out.stopped()) out.finish();
    // The end of the utterance is when the sink has played its samples.
    while (!out.stopped()) {
        out.report_played();
        // Marks can all be out while the last samples still sound, so both are required.
        if (out.all_reported() && sink_->played() >= written_) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms_));
    }
    if (out.stopped()) {
        sink_->drop();
        // If written_ lagged behind the sink's count, marks of the next utterance would fall due
        // too early.
        written_ = sink_->played() > written_ ? sink_->played() : written_;
    }
}

namespace {
// Keeps a unit's samples for fitting; stops when the utterance does.
class Capture : public SynthOutput {
  public:
    explicit Capture(SynthOutput *out) : out_(out) {}
    bool samples(const int16_t *s, size_t n) override {
        buf.insert(buf.end(), s, s + n);
        return out_->samples(nullptr, 0);
    }
    void mark(int, uint64_t) override {}
    std::vector<int16_t> buf;

  private:
    SynthOutput *out_;
};
}  // namespace

void SpeechWorker::sing(const SpeechPiece &p, SynthOutput *out) {
    for (const SungUnit &u : p.sung) {
        std::vector<int16_t> wave;
        if (u.phonemes.empty()) {
            // 500 ms at 22050 Hz gives 11025 zero samples; the 64-bit product keeps a long rest
            // from overflowing.
            wave.assign(size_t(int64_t(u.ms) * rate_ / 1000), 0);
        } else {
            SpeechPiece unit;
            unit.voice = p.voice;
            // A fixed rate, since the unit's length comes from sing_fit_length and not from the
            // speaking speed.
            unit.voice.rate = 175;
            double hz = 0;
            if (u.note > 0) {
                hz = sing_note_hz(u.note);
                unit.voice.pitch = sing_pitch_for_hz(p.letter, hz);
                // Range 0 keeps the pitch flat, the condition the pitch table holds for.
                unit.voice.range = 0;
            }
            unit.ssml = "<speak>[[" + u.phonemes + "]]</speak>";
            unit.has_text = true;
            Capture cap(out);
            synth_->synth(unit, &cap);
            if (!out->samples(nullptr, 0)) return;
            if (hz <= 0) hz = sing_estimate_f0(cap.buf.data(), cap.buf.size(), rate_);
            wave = sing_fit_length(cap.buf, rate_, hz, u.ms);
        }
        if (!out->samples(wave.data(), wave.size())) return;
    }
}
