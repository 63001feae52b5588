#pragma once
// ALSA back ends: wave output on the `default` PCM and the output volume on the simple
// mixer element "Master" (else "PCM") of the `default` mixer.

class WaveSink;

// The wave sink of the `default` PCM (one for the process).
WaveSink *alsa_wave_sink();
// Makes the ALSA mixer the mixer (plat_set_mixer).
void plat_alsa_install();

// While one lives on a thread, ALSA's error messages are about this device, and only the
// first one for each device is written (one line on stderr).
class AlsaDeviceScope {
  public:
    explicit AlsaDeviceScope(const char *device);
    ~AlsaDeviceScope();
    AlsaDeviceScope(const AlsaDeviceScope &) = delete;
    AlsaDeviceScope &operator=(const AlsaDeviceScope &) = delete;

  private:
    const char *prev_;
};
