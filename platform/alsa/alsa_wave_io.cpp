/*
 * Plays recordings and captures sound through two separate objects, each with its own handle on
 * the `default` PCM. Both go open, transfer, close; the transfers block, and retry after an
 * underrun, overrun or suspend that ALSA can recover from. plat_alsa_install_wave_io() makes one
 * object of each kind and installs the same pair again on later calls.
 */
#include <alsa/asoundlib.h>

#include "platform/alsa/alsa_backend.h"
#include "platform/wave_io.h"

namespace {

// Recordings on the `default` PCM in the file's own format, with half a second of buffer.
class AlsaWaveOutput : public WaveOutput {
  public:
    bool open(const WaveFormat &fmt) override {
        // A second open starts over, since the next recording may have another format.
        if (pcm_) close();
        AlsaDeviceScope scope("default PCM");
        if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
            pcm_ = nullptr;
            return false;
        }
        // Any sample size but 8 bits is played as 16-bit.
        snd_pcm_format_t f = fmt.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
        if (snd_pcm_set_params(pcm_, f, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(fmt.channels),
                               unsigned(fmt.rate), 1, 500000) < 0) {
            snd_pcm_close(pcm_);
            pcm_ = nullptr;
            return false;
        }
        frame_ = fmt.frame_bytes();
        return true;
    }
    bool write(const uint8_t *data, size_t bytes) override {
        if (!pcm_) return false;
        // ALSA counts in frames, and a partial frame at the end is left out: with frame_ 4, 4410
        // bytes are 1102 frames and 2 bytes remain unplayed.
        snd_pcm_uframes_t n = bytes / size_t(frame_);
        while (n > 0) {
            snd_pcm_sframes_t r = snd_pcm_writei(pcm_, data, n);
            if (r == -EAGAIN) continue;
            if (r < 0) {
                if (snd_pcm_recover(pcm_, int(r), 1) < 0) return false;
                continue;
            }
            data += size_t(r) * size_t(frame_);
            n -= snd_pcm_uframes_t(r);
        }
        return true;
    }
    long pending_frames() override {
        if (!pcm_) return 0;
        snd_pcm_sframes_t d = 0;
        // A stream that is not running, as after an underrun or drop(), counts as having nothing
        // pending.
        if (snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING) return 0;
        if (snd_pcm_delay(pcm_, &d) < 0 || d < 0) return 0;
        return long(d);
    }
    void drop() override {
        if (pcm_) snd_pcm_drop(pcm_);
    }
    void close() override {
        if (!pcm_) return;
        // There is no drain here: what is still buffered is not played, so a recording to be heard
        // to its end must run out before close().
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }

  private:
    snd_pcm_t *pcm_ = nullptr;
    int frame_ = 2;
};

// Capture from the `default` PCM: 16-bit mono, resampled by ALSA when the card differs.
class AlsaWaveInput : public WaveInput {
  public:
    bool open(int rate) override {
        if (pcm_) close();
        AlsaDeviceScope scope("default capture PCM");
        if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_CAPTURE, 0) < 0) {
            pcm_ = nullptr;
            return false;
        }
        if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                               unsigned(rate), 1, 100000) < 0) {
            snd_pcm_close(pcm_);
            pcm_ = nullptr;
            return false;
        }
        return true;
    }
    long read(int16_t *samples, size_t frames) override {
        if (!pcm_) return -1;
        for (;;) {
            snd_pcm_sframes_t r = snd_pcm_readi(pcm_, samples, frames);
            if (r == -EAGAIN) continue;
            if (r < 0) {
                if (snd_pcm_recover(pcm_, int(r), 1) < 0) return -1;
                // The overrun's samples are lost; reading goes on with new ones.
                continue;
            }
            // The count can be less than the frames asked for, so the caller must use it.
            return long(r);
        }
    }
    void close() override {
        if (!pcm_) return;
        snd_pcm_drop(pcm_);
        snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }

  private:
    snd_pcm_t *pcm_ = nullptr;
};

}  // namespace

void plat_alsa_install_wave_io() {
    static AlsaWaveOutput *out = new AlsaWaveOutput;  // live to the end
    static AlsaWaveInput *in = new AlsaWaveInput;
    plat_set_wave_output(out);
    plat_set_wave_input(in);
}
