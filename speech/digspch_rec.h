#pragma once
// The recorder's own state and the WAV reader, shared by recording and playback.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/thread.h"
#include "speech/Speech.h"

enum : int { RSP_TAG_PCM = 1, RSP_TAG_ALAW = 6, RSP_TAG_MULAW = 7, RSP_TAG_GSM = 49 };

// The format of a WAV file and where its samples lie.
struct RspWave {
    int tag = 0, channels = 0, rate = 0, align = 0, bits = 0;
    size_t data = 0, length = 0;
};

constexpr size_t RSP_BUFFER_BYTES = 220500;  // five playback slots or fifty capture buffers

struct RspRecorder {
    Event event{false, false};  // auto-reset: a full capture buffer, or a stop request
    uint8_t buffer[RSP_BUFFER_BYTES] = {};
    std::atomic<int> stop{0};
    RspWave format;  // of the file being played
    spblk blk{};     // the block being played
};
RspRecorder &rsp_recorder();

// Reads the format and the data chunk: a file without "RIFF" is 8-bit mono 8000 Hz sound
// from its first byte. False when it is too short or its chunks are not there.
bool rsp_parse_wav(const uint8_t *p, size_t size, RspWave *w);
// True for the encodings playback takes.
bool rsp_wave_playable(const RspWave &w);
// Makes the folder of a letter's recordings (RSP\, or RSP\<area>\; area 0: the current).
bool rsp_make_folder(int letter, int area);
// The 58-byte header of a recording of that many A-law bytes (11025 Hz mono).
void rsp_wav_header(uint8_t *header, uint32_t data_bytes);
