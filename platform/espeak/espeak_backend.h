#pragma once
// The eSpeak NG back end of the speech engine: eSpeak in its synchronous mode on the
// speech worker's thread, its samples into the given wave sink.

class WaveSink;

// Makes the eSpeak engine the speech engine (plat_set_speech_engine).
void plat_espeak_install(WaveSink *sink);
// Starts the engine's worker, which opens the library and loads the voice, ahead of the
// device's first speech (that would otherwise start it and wait).
void plat_espeak_prepare();
