#pragma once
// GSM 6.10 in the WAV form (format tag 49): blocks of 65 bytes, each two frames of 160
// samples.

#include <cstddef>
#include <cstdint>

constexpr int GSM_BLOCK_BYTES = 65;
constexpr int GSM_BLOCK_SAMPLES = 320;

class Gsm610Decoder {
  public:
    Gsm610Decoder();
    ~Gsm610Decoder();
    Gsm610Decoder(const Gsm610Decoder &) = delete;
    Gsm610Decoder &operator=(const Gsm610Decoder &) = delete;
    // Decodes one block into 320 samples; false when the block is not valid.
    bool decode(const uint8_t *block, int16_t *samples);

  private:
    void *g_;
};
