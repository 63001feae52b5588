/*
 * Holds the process-wide wave output and input, and the fakes that take the place of a sound card.
 * The fake output counts frames instead of playing them: write() raises written_frames, advance()
 * and drop() raise played_frames, and the difference is what is pending. One mutex per fake guards
 * its fields, and its condition variable wakes blocked calls on progress or close.
 */
#include "platform/wave_io.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<WaveOutput *> g_output{nullptr};
std::atomic<WaveInput *> g_input{nullptr};
}  // namespace

void plat_set_wave_output(WaveOutput *o) {
    g_output = o;
}
WaveOutput *plat_wave_output() {
    return g_output;
}
void plat_set_wave_input(WaveInput *i) {
    g_input = i;
}
WaveInput *plat_wave_input() {
    return g_input;
}

bool FakeWaveOutput::open(const WaveFormat &fmt) {
    std::lock_guard<std::mutex> g(mu);
    ++opens;
    if (!open_ok) return false;
    opened = true;
    format = fmt;
    // The counts start afresh, but bytes keeps what earlier opens wrote.
    written_frames = played_frames = 0;
    return true;
}

bool FakeWaveOutput::write(const uint8_t *data, size_t n) {
    std::unique_lock<std::mutex> g(mu);
    if (!opened) return false;
    // Waits for some room, not for room for all of data: with a capacity of 100 and 99 pending, a
    // write of 50 frames goes in whole and leaves 149.
    cv.wait(g, [&] {
        return !opened || capacity_frames <= 0 || written_frames - played_frames < capacity_frames;
    });
    // close() also ends the wait, so the state is checked again.
    if (!opened) return false;
    bytes.insert(bytes.end(), data, data + n);
    written_frames += long(n) / format.frame_bytes();
    cv.notify_all();
    return true;
}

long FakeWaveOutput::pending_frames() {
    std::lock_guard<std::mutex> g(mu);
    return written_frames - played_frames;
}

void FakeWaveOutput::drop() {
    std::lock_guard<std::mutex> g(mu);
    ++drops;
    // Dropped frames count as played, which brings pending to 0 and lets a blocked write go on.
    played_frames = written_frames;
    cv.notify_all();
}

void FakeWaveOutput::close() {
    std::lock_guard<std::mutex> g(mu);
    ++closes;
    opened = false;
    cv.notify_all();
}

void FakeWaveOutput::advance(long frames) {
    std::lock_guard<std::mutex> g(mu);
    played_frames =
        played_frames + frames > written_frames ? written_frames : played_frames + frames;
    cv.notify_all();
}

bool FakeWaveOutput::wait_written(size_t n, long ms) {
    std::unique_lock<std::mutex> g(mu);
    return cv.wait_for(g, std::chrono::milliseconds(ms), [&] { return bytes.size() >= n; });
}

bool FakeWaveInput::open(int r) {
    std::lock_guard<std::mutex> g(mu);
    ++opens;
    if (!open_ok) return false;
    opened = true;
    rate = r;
    return true;
}

long FakeWaveInput::read(int16_t *out, size_t frames) {
    std::unique_lock<std::mutex> g(mu);
    if (!opened) return -1;
    // A short wait when nothing is left, as a device answers only once a period came.
    cv.wait_for(g, std::chrono::milliseconds(5), [&] { return taken < samples.size() || !opened; });
    // This is 0 when the wait ran out with nothing fed, and read() then returns 0, not -1. With 10
    // left and 4 asked for, 4 are copied and taken moves on by 4.
    size_t n = samples.size() - taken;
    if (n > frames) n = frames;
    for (size_t i = 0; i < n; i++) out[i] = samples[taken + i];
    taken += n;
    return long(n);
}

void FakeWaveInput::close() {
    std::lock_guard<std::mutex> g(mu);
    opened = false;
    cv.notify_all();
}

void FakeWaveInput::feed(const int16_t *s, size_t n) {
    std::lock_guard<std::mutex> g(mu);
    samples.insert(samples.end(), s, s + n);
    cv.notify_all();
}
