#pragma once
// The speaker volume: the device's 21 volume steps on the sound card's output volume,
// set before every piece of speech and put back exactly as it was found when the program
// ends.

// Sets the output volume for a level of 0..20 (0 silent, else level x 2926 + 7000 of
// 0..65535). Without a mixer nothing happens.
void mixer_set_volume(int level);
// Writes one value of 0..65535 to the volume control.
void mixer_set_control(unsigned value);
// Opens the mixer and keeps the raw values it starts with (done by the first set when not
// before); mixer_close writes those values back. Every way out of the program calls
// mixer_close. Both run again after a close.
void mixer_open();
void mixer_close();
