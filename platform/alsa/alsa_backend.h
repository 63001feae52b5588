#pragma once
// ALSA back ends: wave output and input on the `default` PCM and the output volume on the
// simple mixer element "Master" (else "PCM") of the `default` mixer.

class WaveSink;

// The wave sink of the `default` PCM (one for the process).
WaveSink *alsa_wave_sink();
// Makes the ALSA mixer the mixer (plat_set_mixer) and installs the wave input and the
// recordings' wave output.
void plat_alsa_install();
void plat_alsa_install_wave_io();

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
