// Build step: draws the device face once with the resource art and writes its pixels
// (0xRRGGBB words in host order, top row first) to the file the program embeds, so that
// start-up copies the picture instead of drawing it.

#include <cstdio>

#include "ui/res_art.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    RgbImage face;
    art_face(face);
    FILE *f = fopen(argv[1], "wb");
    if (!f) {
        perror(argv[1]);
        return 1;
    }
    size_t n = face.px.size();
    bool ok = fwrite(face.px.data(), sizeof face.px[0], n, f) == n;
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        perror(argv[1]);
        remove(argv[1]);
        return 1;
    }
    return 0;
}
