#pragma once
// The output volume of the sound card. Levels are set on a scale of 0..65535; what was
// there before is read and written back as the control's own raw values, one per channel,
// so that putting it back loses no step and no balance. The ALSA back end drives the
// simple element "Master" (else "PCM") of the `default` mixer (platform/alsa); without a
// back end there is no mixer.

#include <vector>

class MixerBackend {
  public:
    virtual ~MixerBackend() = default;
    // False when there is no mixer or no volume element.
    virtual bool open() = 0;
    // The raw value of every channel of the volume control, in the control's own units.
    virtual bool get_raw(std::vector<long> *channels) = 0;
    // Writes raw values back, as get_raw gave them.
    virtual void set_raw(const std::vector<long> &channels) = 0;
    // Sets every channel to value of 0..65535, mapped onto the control's range.
    virtual void set(unsigned value) = 0;
    virtual void close() = 0;
};

void plat_set_mixer(MixerBackend *b);  // nullptr: no mixer
MixerBackend *plat_mixer();            // nullptr when none

// The fake for tests: a control of range min..max with channels of their own, scaled as
// the ALSA back end scales.
class FakeMixer : public MixerBackend {
  public:
    bool open() override {
        ++opens;
        return present;
    }
    bool get_raw(std::vector<long> *c) override {
        *c = channels;
        return present;
    }
    void set_raw(const std::vector<long> &c) override { channels = c; }
    void set(unsigned v) override {
        writes.push_back(v);
        for (long &c : channels) c = min + long((long long)v * (max - min) / 65535);
    }
    void close() override { ++closes; }
    bool present = true;
    long min = 0, max = 65535;
    std::vector<long> channels{40000, 40000};
    int opens = 0, closes = 0;
    std::vector<unsigned> writes;
};
