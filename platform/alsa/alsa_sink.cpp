/*
 * Plays mono samples and counts them, so that played() can tell how far the device has got: the
 * samples written less those still waiting in ALSA. open() starts the counts at 0, write() adds
 * what the device accepts, and drop() marks the present count as played.
 */
#include <alsa/asoundlib.h>

#include <mutex>

#include "platform/alsa/alsa_backend.h"
#include "platform/wave_sink.h"

namespace {
// The `default` PCM, 16-bit mono, about 100 ms of buffer: a write blocks while the buffer
// is full, which paces the speech worker.
class AlsaSink : public WaveSink {
  public:
    bool open(int rate) override {
        std::lock_guard<std::mutex> g(mu_);
        // An open PCM keeps the rate it was opened with; a new rate needs close() first.
        if (pcm_) return true;
        AlsaDeviceScope scope("default PCM");
        if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
            pcm_ = nullptr;
            return false;
        }
        if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                               unsigned(rate), 1, 100000) < 0) {
            snd_pcm_close(pcm_);
            pcm_ = nullptr;
            return false;
        }
        written_ = dropped_ = 0;
        return true;
    }
    void close() override {
        std::lock_guard<std::mutex> g(mu_);
        if (!pcm_) return;
        // Waits until the buffered samples have been heard; closing alone would cut them off.
        snd_pcm_drain(pcm_);
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }
    bool write(const int16_t *s, size_t n) override {
        // Not under the lock: the write blocks while the device plays.
        snd_pcm_t *pcm = pcm_;
        if (!pcm) return false;
        while (n > 0) {
            snd_pcm_sframes_t r = snd_pcm_writei(pcm, s, n);
            if (r == -EAGAIN) continue;
            if (r < 0) {
                // After an underrun or a suspend the PCM is made ready again and the same samples
                // are retried.
                if (snd_pcm_recover(pcm, int(r), 1) < 0) return false;
                continue;
            }
            s += r, n -= size_t(r);
            std::lock_guard<std::mutex> g(mu_);
            written_ += uint64_t(r);
        }
        return true;
    }
    uint64_t played() override {
        std::lock_guard<std::mutex> g(mu_);
        if (!pcm_) return written_;
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(pcm_, &delay) < 0 || delay < 0) delay = 0;
        uint64_t d = uint64_t(delay);
        // Keeps the answer from falling below the drop mark: with 1000 written, 800 dropped and a
        // delay of 300 it is 800, with a delay of 100 it is 900.
        if (written_ < dropped_ + d) return dropped_;
        return written_ - d;
    }
    void drop() override {
        std::lock_guard<std::mutex> g(mu_);
        if (!pcm_) return;
        snd_pcm_drop(pcm_);
        // snd_pcm_drop() leaves the PCM stopped, and it takes no writes until it is prepared.
        snd_pcm_prepare(pcm_);
        dropped_ = written_;
    }

  private:
    std::mutex mu_;
    snd_pcm_t *pcm_ = nullptr;
    uint64_t written_ = 0, dropped_ = 0;
};
}  // namespace

WaveSink *alsa_wave_sink() {
    static AlsaSink *sink = new AlsaSink;  // lives to the end
    return sink;
}
