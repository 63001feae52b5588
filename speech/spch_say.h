#pragma once
// The speech line: what menus and boxes use to speak.

// Feeds a text into the speech line; a negative result means the user cancelled speech.
int spch_say(const char *text);
// Queues the collected speech line as one block; final 1 speaks it now.
int spch_flush(int final);
// Cancels all speech.
void spch_stop();
// Writes the synthesizer's short pause and then text into out ("[__]" with the engine),
// which must hold the text, the pause markup and a terminating zero.
void spch_pause_prefix(char *out, const char *text);
