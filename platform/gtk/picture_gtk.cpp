// Picture files through gdk-pixbuf: read with the program's capped reader, decoded from
// memory, scaled bilinearly.

#include "platform/gtk/picture_gtk.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/file.h"
#include "platform/picture.h"

namespace {

// Decodes a picture file into a GdkPixbuf and answers from it either the picture's size or its
// pixels, scaled to a wanted size and packed as RGBA. Both answers start from the same decode and
// nothing is cached, so asking for the size and then loading reads the file twice.
constexpr size_t PICTURE_CAP = size_t(64) << 20;

GdkPixbuf *decode(const std::string &host_path) {
    std::vector<uint8_t> data;
    if (!file_read_all(host_path, data, nullptr, PICTURE_CAP) || data.empty()) return nullptr;
    GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
    GdkPixbuf *pb = nullptr;
    if (gdk_pixbuf_loader_write(loader, data.data(), data.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        // For an animation (GIF) this is its first frame.
        pb = gdk_pixbuf_loader_get_pixbuf(loader);
        // The loader owns the pixbuf it hands out; our own reference keeps it alive once the
        // loader is released below.
        if (pb) g_object_ref(pb);
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    return pb;
}

class GdkPictureLoader : public PictureLoaderBackend {
  public:
    bool size(const std::string &host_path, int *w, int *h) override {
        GdkPixbuf *pb = decode(host_path);
        if (!pb) return false;
        *w = gdk_pixbuf_get_width(pb);
        *h = gdk_pixbuf_get_height(pb);
        g_object_unref(pb);
        return true;
    }
    bool load(const std::string &host_path, int w, int h, std::vector<uint8_t> &rgba) override {
        GdkPixbuf *pb = decode(host_path);
        if (!pb) return false;
        // Scaling keeps the channel count, so adding alpha first guarantees the four bytes a pixel
        // that the copy below counts on.
        GdkPixbuf *with_alpha = gdk_pixbuf_add_alpha(pb, FALSE, 0, 0, 0);
        g_object_unref(pb);
        if (!with_alpha) return false;
        GdkPixbuf *scaled = gdk_pixbuf_scale_simple(with_alpha, w, h, GDK_INTERP_BILINEAR);
        g_object_unref(with_alpha);
        if (!scaled) return false;
        int stride = gdk_pixbuf_get_rowstride(scaled);
        const guchar *px = gdk_pixbuf_read_pixels(scaled);
        rgba.resize(size_t(w) * size_t(h) * 4);
        // A pixbuf row may end in padding while rgba has none, so rows are read by stride and
        // written w * 4 bytes apart.
        for (int y = 0; y < h; y++)
            for (int i = 0; i < w * 4; i++)
                rgba[size_t(y) * size_t(w) * 4 + size_t(i)] = px[y * stride + i];
        g_object_unref(scaled);
        return true;
    }
};

}  // namespace

void gtk_picture_loader_install() {
    static GdkPictureLoader loader;
    plat_set_picture_loader(&loader);
}
