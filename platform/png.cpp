/*
 * Packs pixels into an RGB PNG in memory and, on request, writes that to disk. The rows are
 * gathered into one buffer, compressed with zlib and wrapped in three chunks after the signature.
 * The disk writer encodes first, so a failed encode writes no file.
 */
#include "platform/png.h"

#include <zlib.h>

#include <vector>

#include "platform/file.h"

namespace {
void put32(std::vector<uint8_t> &v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}

void chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data) {
    put32(out, uint32_t(data.size()));
    // Taken after the length field, because a PNG checksum covers the type and data but not the
    // length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}
}  // namespace

bool png_encode_rgb(int w, int h, const uint32_t *px, std::vector<uint8_t> &out) {
    out.clear();
    if (w <= 0 || h <= 0 || !px) return false;
    std::vector<uint8_t> raw;
    raw.reserve(size_t(h) * (size_t(w) * 3 + 1));
    for (int y = 0; y < h; y++) {
        // Every PNG row starts with a filter byte; 0 means the samples follow unchanged. A 2 x 1
        // picture thus gives 7 raw bytes.
        raw.push_back(0);
        for (int x = 0; x < w; x++) {
            uint32_t c = px[size_t(y) * size_t(w) + size_t(x)];
            raw.push_back(uint8_t(c >> 16));
            raw.push_back(uint8_t(c >> 8));
            raw.push_back(uint8_t(c));
        }
    }
    // zlen goes in as the worst-case size and comes back as the real one, hence the resize below.
    uLongf zlen = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), uLong(raw.size()), 6) != Z_OK) return false;
    z.resize(zlen);
    out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    // 8 bits a sample, colour type 2 (RGB), standard compression and filtering, no interlace.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return true;
}

bool png_write_rgb(const std::string &host_path, int w, int h, const uint32_t *px) {
    std::vector<uint8_t> out;
    return png_encode_rgb(w, h, px, out) && file_write_atomic(host_path, out.data(), out.size());
}
