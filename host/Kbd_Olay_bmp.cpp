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
