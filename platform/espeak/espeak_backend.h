#pragma once
// The eSpeak NG back end of the speech engine: eSpeak in its synchronous mode on the
// speech worker's thread, its samples into the given wave sink.

class WaveSink;

// Makes the eSpeak engine the speech engine (plat_set_speech_engine).
void plat_espeak_install(WaveSink *sink);
