#pragma once
// Wave input and the wave output of recordings. The speech's WaveSink plays 16-bit mono at
// one rate; recordings come in their own formats, so they get an output of their own. The
// ALSA back ends open the `default` PCM (platform/alsa); the fakes let a test script the
// captured samples and play what was written only as it advances them.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

struct WaveFormat {
    int bits = 16;  // 8 (unsigned) or 16 (signed little-endian)
    int channels = 1;
    int rate = 11025;
    int frame_bytes() const { return bits / 8 * channels; }
};

class WaveOutput {
  public:
    virtual ~WaveOutput() = default;
    // False when no output device opens in that format.
    virtual bool open(const WaveFormat &fmt) = 0;
    // Hands whole frames over; blocks while the device's buffer is full. False on an error.
    virtual bool write(const uint8_t *data, size_t bytes) = 0;
    // Frames written and not played yet.
    virtual long pending_frames() = 0;
    // Throws away what has not been played.
    virtual void drop() = 0;
    virtual void close() = 0;
};

class WaveInput {
  public:
    virtual ~WaveInput() = default;
    // 16-bit signed mono at that rate; false when no input device opens.
    virtual bool open(int rate) = 0;
    // Blocks until some frames came (at most frames); the count, or -1 on an error.
    virtual long read(int16_t *samples, size_t frames) = 0;
    virtual void close() = 0;
};

// nullptr: no device, so every open fails.
void plat_set_wave_output(WaveOutput *o);
WaveOutput *plat_wave_output();
void plat_set_wave_input(WaveInput *i);
WaveInput *plat_wave_input();

// The fake output: keeps every byte written; plays only when advance() is called. With a
// capacity, a write blocks while more than that many frames wait, as a device buffer would.
class FakeWaveOutput : public WaveOutput {
  public:
    bool open(const WaveFormat &fmt) override;
    bool write(const uint8_t *data, size_t bytes) override;
    long pending_frames() override;
    void drop() override;
    void close() override;
    // Plays up to n more frames of what was written.
    void advance(long frames);
    // Waits (at most ms) until at least bytes were written in all; true when they were.
    bool wait_written(size_t bytes, long ms);

    std::mutex mu;
    std::condition_variable cv;
    bool open_ok = true, opened = false;
    long capacity_frames = 0;  // 0: never blocks
    int opens = 0, drops = 0, closes = 0;
    WaveFormat format;
    std::vector<uint8_t> bytes;
    long written_frames = 0, played_frames = 0;
};

// The fake input: answers the samples fed to it, waiting a little when none are left.
class FakeWaveInput : public WaveInput {
  public:
    bool open(int rate) override;
    long read(int16_t *samples, size_t frames) override;
    void close() override;
    void feed(const int16_t *samples, size_t n);

    std::mutex mu;
    std::condition_variable cv;
    bool open_ok = true, opened = false;
    int rate = 0, opens = 0;
    std::vector<int16_t> samples;
    size_t taken = 0;
};
