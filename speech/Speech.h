#pragma once
// The speech pipeline and the text-to-speech engine.

void tts_start();
void tts_shutdown();
// Takes the speech line buffer.
void spch_init_buffers();
// The speech task; runs on the main thread only.
void spch_task(int from_message);
