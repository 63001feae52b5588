#pragma once
// The output volume of the sound card, on a scale of 0..65535. The ALSA back end drives
// the simple element "Master" (else "PCM") of the `default` mixer (platform/alsa); without
// a back end there is no mixer.

class MixerBackend {
  public:
    virtual ~MixerBackend() = default;
    // False when there is no mixer or no volume element.
    virtual bool open() = 0;
    virtual bool get(unsigned *value) = 0;
    virtual void set(unsigned value) = 0;
    virtual void close() = 0;
};

void plat_set_mixer(MixerBackend *b);  // nullptr: no mixer
MixerBackend *plat_mixer();            // nullptr when none

// The fake for tests.
#include <vector>
class FakeMixer : public MixerBackend {
  public:
    bool open() override {
        ++opens;
        return present;
    }
    bool get(unsigned *v) override {
        *v = value;
        return present;
    }
    void set(unsigned v) override {
        value = v;
        writes.push_back(v);
    }
    void close() override { ++closes; }
    bool present = true;
    unsigned value = 40000;
    int opens = 0, closes = 0;
    std::vector<unsigned> writes;
};
