/*
 * Passes picture size and decode requests to the installed loader and checks its answers before
 * callers use them. The loader pointer is one shared atomic that each request loads once, so the
 * null test and the call see the same loader. The fake serves pictures from a map by path.
 */
#include "platform/picture.h"

#include <atomic>

namespace {
std::atomic<PictureLoaderBackend *> g_loader{nullptr};
constexpr int MAX_SIDE = 16384;
}  // namespace

void plat_set_picture_loader(PictureLoaderBackend *b) {
    g_loader.store(b);
}

bool plat_picture_size(const std::string &host_path, int *w, int *h) {
    PictureLoaderBackend *b = g_loader.load();
    return b && b->size(host_path, w, h) && *w > 0 && *h > 0;
}

bool plat_picture_load(const std::string &host_path, int w, int h, std::vector<uint8_t> &rgba) {
    PictureLoaderBackend *b = g_loader.load();
    if (!b || w <= 0 || h <= 0 || w > MAX_SIDE || h > MAX_SIDE) return false;
    // Callers may index the buffer by w and h, so a loader that returns any other byte count fails
    // here.
    return b->load(host_path, w, h, rgba) && rgba.size() == size_t(w) * size_t(h) * 4;
}

bool FakePictureLoader::size(const std::string &host_path, int *w, int *h) {
    auto it = pictures.find(host_path);
    if (it == pictures.end()) return false;
    *w = it->second.w;
    *h = it->second.h;
    return true;
}

bool FakePictureLoader::load(const std::string &host_path, int w, int h,
                             std::vector<uint8_t> &rgba) {
    auto it = pictures.find(host_path);
    if (it == pictures.end()) return false;
    loads.push_back({w, h});
    const Picture &p = it->second;
    rgba.assign(size_t(w) * size_t(h) * 4, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Integer division picks the source pixel: with p.w 2 and w 4, x = 0, 1, 2, 3 reads
            // columns 0, 0, 1, 1.
            size_t from = (size_t(y * p.h / h) * size_t(p.w) + size_t(x * p.w / w)) * 4;
            for (int c = 0; c < 4; c++)
                rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + c] = p.rgba[from + c];
        }
    return true;
}
