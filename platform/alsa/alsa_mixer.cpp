/*
 * Drives the output volume through one mixer element that open() finds; its range and channel list
 * are read there once and reused by the later calls. Until open() has succeeded, get_raw() answers
 * false and set_raw() and set() do nothing. The get_raw() values can be kept while set() changes
 * the level, and set_raw() puts them back channel by channel. plat_alsa_install() registers one
 * mixer object and then the wave back ends.
 */
#include <vector>

#include <alsa/asoundlib.h>

#include "platform/alsa/alsa_backend.h"
#include "platform/mixer.h"

namespace {
// The playback volume of the simple element "Master" (else "PCM") of the `default`
// mixer: levels on 0..65535 mapped linearly onto the element's range, raw values per
// channel for keeping and putting back.
class AlsaMixer : public MixerBackend {
  public:
    bool open() override {
        // A failed open leaves mixer_ null, so the next call tries again; an open mixer answers at
        // once.
        if (mixer_) return elem_ != nullptr;
        AlsaDeviceScope scope("default mixer");
        if (snd_mixer_open(&mixer_, 0) < 0) {
            mixer_ = nullptr;
            return false;
        }
        if (snd_mixer_attach(mixer_, "default") < 0 ||
            snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 || snd_mixer_load(mixer_) < 0) {
            close();
            return false;
        }
        for (const char *name : {"Master", "PCM"}) {
            snd_mixer_selem_id_t *id;
            snd_mixer_selem_id_alloca(&id);
            snd_mixer_selem_id_set_index(id, 0);
            snd_mixer_selem_id_set_name(id, name);
            snd_mixer_elem_t *e = snd_mixer_find_selem(mixer_, id);
            // The element needs a playback volume and a real range: a "Master" with only a mute
            // switch is passed over for "PCM".
            if (e && snd_mixer_selem_has_playback_volume(e) &&
                snd_mixer_selem_get_playback_volume_range(e, &min_, &max_) == 0 && max_ > min_) {
                elem_ = e;
                channels_.clear();
                for (int c = 0; c <= SND_MIXER_SCHN_LAST; c++) {
                    auto ch = snd_mixer_selem_channel_id_t(c);
                    if (snd_mixer_selem_has_playback_channel(e, ch)) channels_.push_back(ch);
                }
                return true;
            }
        }
        close();
        return false;
    }
    bool get_raw(std::vector<long> *values) override {
        if (!elem_) return false;
        values->clear();
        for (snd_mixer_selem_channel_id_t ch : channels_) {
            long v = 0;
            if (snd_mixer_selem_get_playback_volume(elem_, ch, &v) < 0) return false;
            values->push_back(v);
        }
        return true;
    }
    void set_raw(const std::vector<long> &values) override {
        if (!elem_) return;
        for (size_t i = 0; i < values.size() && i < channels_.size(); i++)
            snd_mixer_selem_set_playback_volume(elem_, channels_[i], values[i]);
    }
    void set(unsigned value) override {
        if (!elem_) return;
        if (value > 65535) value = 65535;
        // The product is taken in long long because a 32-bit long could overflow. On a range of
        // 0..87, 32768 gives 43 and 65535 gives 87.
        long v = min_ + long((long long)value * (max_ - min_) / 65535);
        snd_mixer_selem_set_playback_volume_all(elem_, v);
    }
    void close() override {
        if (mixer_) snd_mixer_close(mixer_);
        mixer_ = nullptr;
        // snd_mixer_close() frees the element too, so this pointer must go with the handle.
        elem_ = nullptr;
        channels_.clear();
    }

  private:
    snd_mixer_t *mixer_ = nullptr;
    snd_mixer_elem_t *elem_ = nullptr;
    std::vector<snd_mixer_selem_channel_id_t> channels_;
    long min_ = 0, max_ = 0;
};
}  // namespace

void plat_alsa_install() {
    static AlsaMixer *mixer = new AlsaMixer;  // lives to the end
    plat_set_mixer(mixer);
    plat_alsa_install_wave_io();
}
