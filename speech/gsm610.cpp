#include "speech/gsm610.h"

#include <gsm.h>

Gsm610Decoder::Gsm610Decoder() : g_(gsm_create()) {
    int one = 1;
    if (g_) gsm_option(static_cast<gsm>(g_), GSM_OPT_WAV49, &one);
}

Gsm610Decoder::~Gsm610Decoder() {
    if (g_) gsm_destroy(static_cast<gsm>(g_));
}

bool Gsm610Decoder::decode(const uint8_t *block, int16_t *samples) {
    if (!g_) return false;
    gsm g = static_cast<gsm>(g_);
    // The WAV form packs the two frames of a block in 33 and 32 bytes; the library takes
    // them in that alternation.
    gsm_byte *b = const_cast<gsm_byte *>(block);
    if (gsm_decode(g, b, samples) < 0) return false;
    return gsm_decode(g, b + 33, samples + 160) >= 0;
}
