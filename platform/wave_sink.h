#pragma once
// Wave output: 16-bit signed mono samples to the sound card. The ALSA back end plays the
// `default` PCM (platform/alsa); the fake keeps the samples and plays them only as the test
// advances it, so timing can be checked without a sound card.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

class WaveSink {
  public:
    virtual ~WaveSink() = default;
    // False when no output device opens.
    virtual bool open(int sample_rate) = 0;
    virtual void close() = 0;
    // Hands samples over; may block while the device's buffer is full. False on a device
    // error (the samples are lost).
    virtual bool write(const int16_t *samples, size_t count) = 0;
    // Samples played since open (monotonic; dropped samples count as played).
    virtual uint64_t played() = 0;
    // Throws away what has not been played yet.
    virtual void drop() = 0;
};

// The fake: an unbounded buffer that plays only when advance() is called.
class FakeWaveSink : public WaveSink {
  public:
    bool open(int rate) override {
        std::lock_guard<std::mutex> g(mu);
        opened = open_ok;
        sample_rate = rate;
        return open_ok;
    }
    void close() override {
        std::lock_guard<std::mutex> g(mu);
        opened = false;
    }
    bool write(const int16_t *s, size_t n) override {
        std::lock_guard<std::mutex> g(mu);
        samples.insert(samples.end(), s, s + n);
        written += n;
        return true;
    }
    uint64_t played() override {
        std::lock_guard<std::mutex> g(mu);
        return played_;
    }
    void drop() override {
        std::lock_guard<std::mutex> g(mu);
        ++drops;
        played_ = written;
    }
    // Plays up to n more samples of what was written.
    void advance(uint64_t n) {
        std::lock_guard<std::mutex> g(mu);
        played_ = played_ + n > written ? written : played_ + n;
    }
    uint64_t written_count() {
        std::lock_guard<std::mutex> g(mu);
        return written;
    }

    std::mutex mu;
    bool open_ok = true, opened = false;
    int sample_rate = 0, drops = 0;
    std::vector<int16_t> samples;
    uint64_t written = 0, played_ = 0;
};
