// The BMP writer shared by the overlay pictures and the screen capture.

#include <cstring>
#include <string>
#include <vector>

#include "host/Kbd_Olay.h"
#include "platform/file.h"
#include "platform/path.h"
#include "ui/resources.h"

namespace {

constexpr uint32_t kXPelsPerMeter = 2573, kYPelsPerMeter = 2183;

void put16(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
}
void put32(uint8_t *p, uint32_t v) {
    put16(p, v), put16(p + 2, v >> 16);
}
uint32_t get32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Bytes of one pixel row, padded to a multiple of 4.
uint32_t row_bytes(int width) {
    return (3 * uint32_t(width) + 3) & ~3u;
}

}  // namespace

BmpInfoHeader olay_make_bmp_header(const RgbImage &bitmap) {
    BmpInfoHeader h{};
    put32(&h[0], BMP_INFO_HEADER_SIZE);
    put32(&h[4], uint32_t(bitmap.w));
    put32(&h[8], uint32_t(bitmap.h));  // positive: bottom-up rows
    put16(&h[12], 1);                  // planes
    put16(&h[14], 24);                 // bits per pixel
    put32(&h[16], 0);                  // uncompressed
    put32(&h[20], row_bytes(bitmap.w) * uint32_t(bitmap.h));
    put32(&h[24], kXPelsPerMeter);
    put32(&h[28], kYPelsPerMeter);
    // No colour table: used and important colours stay 0.
    return h;
}

int olay_save_bmp_file(const char *name, const BmpInfoHeader &header, const RgbImage &bitmap) {
    if (!name || !path_is_plain_name(name)) return 0;
    int w = bitmap.w, h = bitmap.h;
    uint32_t row = row_bytes(w), image = get32(&header[20]);
    if (w <= 0 || h <= 0 || bitmap.px.size() != size_t(w) * size_t(h) ||
        get32(&header[4]) != uint32_t(w) || get32(&header[8]) != uint32_t(h) ||
        image != row * uint32_t(h))
        return 0;

    std::vector<uint8_t> file(BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_SIZE + size_t(image), 0);
    uint8_t *f = file.data();
    f[0] = 'B', f[1] = 'M';
    put32(f + 2, image + BMP_INFO_HEADER_SIZE + BMP_FILE_HEADER_SIZE);
    put32(f + 10, BMP_INFO_HEADER_SIZE + BMP_FILE_HEADER_SIZE);
    memcpy(f + BMP_FILE_HEADER_SIZE, header.data(), BMP_INFO_HEADER_SIZE);
    uint8_t *pixels = f + BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_SIZE;
    for (int y = 0; y < h; y++) {
        uint8_t *out = pixels + size_t(h - 1 - y) * row;  // the bottom row comes first
        const uint32_t *in = &bitmap.px[size_t(y) * size_t(w)];
        for (int x = 0; x < w; x++) {
            out[3 * x] = uint8_t(in[x]);
            out[3 * x + 1] = uint8_t(in[x] >> 8);
            out[3 * x + 2] = uint8_t(in[x] >> 16);
        }
    }

    const char *folder = strcmp(name, "SCREENDUMP.BMP") == 0 ? "ScreenCapture" : "OverlayBMP";
    std::string path = path_host((std::string(folder) + "\\" + name).c_str());
    return file_write_atomic(path, file.data(), file.size()) ? 1 : 0;
}

// ---- the BMP reader of the overlay pictures ----
// Every uncompressed depth that a graphics program may save: info headers of 40 bytes, V4
// (108) and V5 (124); 1-, 4- and 8-bit with a palette, 16-bit 5-5-5 or with bit-fields,
// 24-bit, 32-bit plain or with bit-fields; rows bottom-up or top-down. Every offset and
// size is checked against the file before a byte is read.

namespace {

constexpr uint32_t kBiRgb = 0, kBiBitfields = 3;

uint32_t get16(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}

// One colour channel of a bit-field mask: where it starts and how many bits it has.
struct Channel {
    uint32_t mask = 0;
    int shift = 0, bits = 0;
};
Channel channel(uint32_t mask) {
    Channel c;
    c.mask = mask;
    if (!mask) return c;
    while (!(mask & 1)) mask >>= 1, c.shift++;
    while (mask & 1) mask >>= 1, c.bits++;
    return c;
}
uint32_t channel_value(const Channel &c, uint32_t v) {
    if (!c.bits) return 0;
    uint32_t x = (v & c.mask) >> c.shift;
    if (c.bits >= 8) return x >> (c.bits - 8);
    return x * 255 / ((1u << c.bits) - 1);
}

}  // namespace

BmpRead olay_decode_bmp(const std::vector<uint8_t> &file, int want_w, int want_h, RgbImage &out) {
    const size_t n = file.size();
    const uint8_t *f = file.data();
    if (n < BMP_FILE_HEADER_SIZE + 4 || f[0] != 'B' || f[1] != 'M') return BmpRead::unreadable;
    uint32_t off_bits = get32(f + 10), hsize = get32(f + 14);
    if (hsize != 40 && hsize != 108 && hsize != 124) return BmpRead::unreadable;
    if (n < BMP_FILE_HEADER_SIZE + size_t(hsize)) return BmpRead::unreadable;
    const uint8_t *h = f + BMP_FILE_HEADER_SIZE;
    int32_t w = int32_t(get32(h + 4)), ht = int32_t(get32(h + 8));
    uint32_t planes = get16(h + 12), bpp = get16(h + 14), comp = get32(h + 16);
    uint32_t used = get32(h + 32);
    bool top_down = ht < 0;
    if (ht == INT32_MIN || w <= 0 || ht == 0 || planes != 1) return BmpRead::unreadable;
    int height = top_down ? -ht : ht;
    if (w != want_w || height != want_h) return BmpRead::wrong_size;

    // The colour masks: in the V4 and V5 headers, else right behind the 40-byte header.
    Channel r, g, b;
    size_t table_at = BMP_FILE_HEADER_SIZE + size_t(hsize);
    if (comp == kBiBitfields) {
        if (bpp != 16 && bpp != 32) return BmpRead::unreadable;
        const uint8_t *m = h + 40;
        if (hsize == 40) {
            if (n < table_at + 12) return BmpRead::unreadable;
            m = f + table_at;
            table_at += 12;
        }
        r = channel(get32(m)), g = channel(get32(m + 4)), b = channel(get32(m + 8));
    } else if (comp == kBiRgb) {
        if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
            return BmpRead::unreadable;
        if (bpp == 16) r = channel(0x7C00), g = channel(0x03E0), b = channel(0x001F);
        if (bpp == 32) r = channel(0xFF0000), g = channel(0xFF00), b = channel(0xFF);
    } else {
        return BmpRead::unreadable;  // run-length and embedded JPEG or PNG pictures
    }

    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        uint32_t count = used ? used : 1u << bpp;
        if (count > (1u << bpp)) return BmpRead::unreadable;
        if (table_at + size_t(count) * 4 > n || table_at + size_t(count) * 4 > off_bits)
            return BmpRead::unreadable;
        for (uint32_t i = 0; i < count; i++) {
            const uint8_t *e = f + table_at + size_t(i) * 4;
            palette.push_back(uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0]);
        }
    }

    size_t row = (size_t(w) * bpp + 31) / 32 * 4;
    if (off_bits < table_at || off_bits > n || (n - off_bits) / row < size_t(height))
        return BmpRead::unreadable;

    RgbImage img;
    img.w = w, img.h = height;
    img.px.resize(size_t(w) * size_t(height));
    for (int y = 0; y < height; y++) {
        const uint8_t *src = f + off_bits + size_t(top_down ? y : height - 1 - y) * row;
        uint32_t *dst = &img.px[size_t(y) * size_t(w)];
        for (int x = 0; x < w; x++) {
            uint32_t c;
            if (bpp <= 8) {
                size_t bit = size_t(x) * bpp;
                uint32_t idx = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                if (idx >= palette.size()) return BmpRead::unreadable;
                c = palette[idx];
            } else if (bpp == 24) {
                const uint8_t *p = src + size_t(x) * 3;
                c = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            } else {
                uint32_t v = bpp == 16 ? get16(src + size_t(x) * 2) : get32(src + size_t(x) * 4);
                c = channel_value(r, v) << 16 | channel_value(g, v) << 8 | channel_value(b, v);
            }
            dst[x] = c;
        }
    }
    out = std::move(img);
    return BmpRead::ok;
}
