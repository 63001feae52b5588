#pragma once
// Ordinary picture files (BMP, JPEG, GIF; a GIF's first frame) decoded to RGBA at a chosen
// size. The real back end is GTK's gdk-pixbuf; tests install a fake.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PictureLoaderBackend {
  public:
    virtual ~PictureLoaderBackend() = default;
    // The picture's own size; false when the file is no picture the loader knows.
    virtual bool size(const std::string &host_path, int *w, int *h) = 0;
    // The picture scaled (bilinear) to w x h: RGBA, rows top first, 4 * w bytes a row.
    virtual bool load(const std::string &host_path, int w, int h, std::vector<uint8_t> &rgba) = 0;
};

// nullptr: no loader, so no picture loads.
void plat_set_picture_loader(PictureLoaderBackend *b);
bool plat_picture_size(const std::string &host_path, int *w, int *h);
bool plat_picture_load(const std::string &host_path, int w, int h, std::vector<uint8_t> &rgba);

// The fake: pictures by path, scaled to the asked size by the nearest pixel.
class FakePictureLoader : public PictureLoaderBackend {
  public:
    struct Picture {
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
    };
    bool size(const std::string &host_path, int *w, int *h) override;
    bool load(const std::string &host_path, int w, int h, std::vector<uint8_t> &rgba) override;
    std::map<std::string, Picture> pictures;
    std::vector<std::pair<int, int>> loads;  // the sizes asked for
};
