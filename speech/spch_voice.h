#pragma once
// Speech: the factory voices of the settings record.

// Writes the first two voice-setting words (settings bytes 127-130) with the default pair of
// the synthesizer type in settings byte 187, bits 4-7.
void spch_default_voice();
