#include <alsa/asoundlib.h>

#include "platform/alsa/alsa_backend.h"
#include "platform/mixer.h"

namespace {
// The playback volume of the simple element "Master" (else "PCM") of the `default`
// mixer, on 0..65535 mapped linearly onto the element's range.
class AlsaMixer : public MixerBackend {
  public:
    bool open() override {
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
            if (e && snd_mixer_selem_has_playback_volume(e) &&
                snd_mixer_selem_get_playback_volume_range(e, &min_, &max_) == 0 && max_ > min_) {
                elem_ = e;
                return true;
            }
        }
        close();
        return false;
    }
    bool get(unsigned *value) override {
        long v = 0;
        if (!elem_ || snd_mixer_selem_get_playback_volume(elem_, SND_MIXER_SCHN_FRONT_LEFT, &v) < 0)
            return false;
        *value = unsigned((v - min_) * 65535 / (max_ - min_));
        return true;
    }
    void set(unsigned value) override {
        if (!elem_) return;
        if (value > 65535) value = 65535;
        long v = min_ + long((long long)value * (max_ - min_) / 65535);
        snd_mixer_selem_set_playback_volume_all(elem_, v);
    }
    void close() override {
        if (mixer_) snd_mixer_close(mixer_);
        mixer_ = nullptr;
        elem_ = nullptr;
    }

  private:
    snd_mixer_t *mixer_ = nullptr;
    snd_mixer_elem_t *elem_ = nullptr;
    long min_ = 0, max_ = 0;
};
}  // namespace

void plat_alsa_install() {
    static AlsaMixer *mixer = new AlsaMixer;  // lives to the end
    plat_set_mixer(mixer);
}
