#pragma once
// G.711 companding: A-law both ways (recordings are written as A-law) and mu-law decoding
// (imported files may hold it).

#include <cstdint>

uint8_t g711_alaw_encode(int16_t pcm);
int16_t g711_alaw_decode(uint8_t a);
int16_t g711_ulaw_decode(uint8_t u);
