#pragma once
// Singing on the speech synthesizer: note pitches, the synthesizer pitch that gives them in
// each voice, moving a song into a voice's span, and fitting a synthesised sound to its
// note's length.

#include <cstdint>
#include <string>
#include <vector>

// One sung unit: a pitched sound with the unpitched sounds before it, or a rest.
struct SungUnit {
    std::string phonemes;  // eSpeak phonemes, empty for a rest
    int note = 0;          // 1..37 on our scale (after any octave move); 0 unpitched or rest
    int ms = 0;            // the sum of its sounds' durations
};

// Note n's frequency: 65.41 Hz x 2^((n - 1) / 12).
double sing_note_hz(int note);
// The synthesizer pitch (0..100, at range 0) nearest to hz in voice letter's table.
int sing_pitch_for_hz(char letter, double hz);
// The voice's span, F0 at pitch 0 and at pitch 100.
void sing_voice_span(char letter, double *lo, double *hi);
// The whole octaves (in notes, a multiple of 12) that leave the fewest notes outside the
// voice's span, the smallest move among equals.
int sing_song_shift(char letter, const std::vector<SungUnit> &units);
// Note moved by shift, then alone by whole octaves while still outside the span (kept 1..37
// only as far as the span allows).
int sing_place_note(char letter, int note, int shift);

// The fundamental of a voiced stretch by autocorrelation over 40..500 Hz; 0 when unvoiced.
double sing_estimate_f0(const int16_t *s, size_t n, int rate);
// A synthesised unit made its length: samples below 512 in size cut at both ends, then the
// vowel middle lengthened by repeating whole periods of hz (cross-faded) or shortened by
// dropping them, to ms within one period.
std::vector<int16_t> sing_fit_length(const std::vector<int16_t> &in, int rate, double hz, int ms);
