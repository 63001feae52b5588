#pragma once
// ALSA back ends: wave output on the `default` PCM and the output volume on the simple
// mixer element "Master" (else "PCM") of the `default` mixer.

class WaveSink;

// The wave sink of the `default` PCM (one for the process).
WaveSink *alsa_wave_sink();
// Makes the ALSA mixer the mixer (plat_set_mixer).
void plat_alsa_install();
