// Writes the factory overlay pictures and their icon indexes into data/ (run by hand after
// the pictures change): OverlayBMP/Blank<n>.BMP, OverlayBMP/toolbox.bmp, and the empty icon
// indexes IconIndexes/Blank<n>Icons.txt and Blank<n>Icons.txt.
//     build/gen_overlays <source>/data

#include <cstdio>
#include <string>

#include "host/Kbd_Olay.h"
#include "platform/file.h"
#include "platform/path.h"
#include "ui/res_art.h"
#include "ui/resources.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
        return 2;
    }
    path_set_data_folder(argv[1]);
    path_make_dirs("OverlayBMP");
    path_make_dirs("IconIndexes");
    std::string index;
    for (int k = 0; k < 128; k++)
        index += std::string(1, char('A' + k % 16)) + std::to_string(k / 16 + 1) + " \r\n";
    int failed = 0;
    for (int keys : {128, 64, 32, 16, 8, 4, 2}) {
        RgbImage img;
        art_blank_overlay(img, keys);
        std::string name = "Blank" + std::to_string(keys);
        failed += !olay_save_bmp_file((name + ".BMP").c_str(), olay_make_bmp_header(img), img);
        for (std::string file : {"IconIndexes\\" + name + "Icons.txt", name + "Icons.txt"})
            failed += !file_write_atomic(path_host(file.c_str()), index.data(), index.size());
    }
    RgbImage tb;
    art_toolbox_overlay(tb);
    failed += !olay_save_bmp_file("toolbox.bmp", olay_make_bmp_header(tb), tb);
    return failed ? 1 : 0;
}
