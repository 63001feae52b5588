/*
 * Converts single samples between 16-bit linear PCM and G.711 bytes by arithmetic alone, with no
 * state kept between calls.
 */
#include "speech/g711.h"

uint8_t g711_alaw_encode(int16_t pcm) {
    // 13-bit magnitude; the segment is the position of its top bit above bit 4.
    int v = pcm >> 3;
    int mask = 0xD5;
    if (v < 0) {
        mask = 0x55;
        // Turns -4096..-1 into 4095..0, so -32768 stays in range.
        v = -v - 1;
    }
    int seg = 0;
    while (seg < 8 && v > (0x20 << seg) - 1) seg++;
    if (seg >= 8) return uint8_t(0x7F ^ mask);
    // Linear 1000 gives v 125, segment 2 and the byte 0xFA, which decodes to 1008.
    int a = seg << 4;
    a |= seg < 2 ? (v >> 1) & 0x0F : (v >> seg) & 0x0F;
    return uint8_t(a ^ mask);
}

int16_t g711_alaw_decode(uint8_t a) {
    a ^= 0x55;
    int t = (a & 0x0F) << 4;
    int seg = (a & 0x70) >> 4;
    if (seg == 0)
        t += 8;
    else
        t = (t + 0x108) << (seg - 1);
    return int16_t((a & 0x80) ? t : -t);
}

int16_t g711_ulaw_decode(uint8_t u) {
    u = uint8_t(~u);
    int t = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return int16_t((u & 0x80) ? 0x84 - t : t - 0x84);
}
