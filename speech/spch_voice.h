#pragma once
// Speech: the voice tables and the factory voices of the settings record.

// Voice letters, rates (words per minute), average pitches (Hz) and pitch ranges (%) by
// the index nibbles of a voice word.
extern const char spch_voice_letters[11];
extern const int spch_rate_wpm[10];
extern const int spch_pitch_hz[10];
extern const int spch_range_pct[10];

// Writes the first two voice-setting words (settings bytes 127-130) with the default pair of
// the synthesizer type in settings byte 187, bits 4-7.
void spch_default_voice();
// Replaces the whole voice word of a slot by the default word of a voice.
void spch_voice_word_default(int slot, int voice);
