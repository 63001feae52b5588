#pragma once
// Vocabulary set-up for end-to-end tests of icon keys: the program's data folder loaded in
// this process, icon-sequence entry, and keys that carry their own icons.

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/path.h"
#include "runtime/settings.h"
#include "ui/iconpic.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

// Loads the start user area of data_folder (written by a first start of the program) and
// sets icon-sequence entry on 128 active keys without toolbox or theme; each of keys carries
// the icon of its own number. 1 when the area loaded; db_save_all and db_free follow.
inline int load_with_icon_keys(const std::string &data_folder, std::initializer_list<int> keys) {
    path_set_data_folder(data_folder);
    db_init(1);
    if (db_load_user_area(nullptr) != 1) return 0;
    status.set(10, 1, 2, 2);       // icon-sequence entry
    status.set_bit(10, 3, false);  // toolbox closed
    status.set(9, 0, 2, 1);        // 128 keys
    status.set(9, 3, 4, 0);        // no theme
    for (int c = 0; c < 16; c++) status.b[12 + c] = 0xFF;
    for (int k : keys) {
        keytab[k][KEYREC_ICON] = uint8_t(k);
        keytab[k][KEYREC_SEMBLEX] = 0;
        icontab[k][ICONREC_KEY] = uint8_t(k);
        icontab[k][ICONREC_FLAGS] = 0;
    }
    db_tables_dirty = 1;
    return 1;
}

// The first count icon names of the library shipped in data_folder whose pictures the
// device reads (after load_with_icon_keys has set the data folder).
inline std::vector<std::string> library_icons(const std::string &data_folder, size_t count) {
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::recursive_directory_iterator(data_folder + "/Icons")) {
        std::string name = e.path().stem().string();
        if (e.path().extension() != ".TVN" || name.size() > 8 ||
            name.find('!') != std::string::npos)
            continue;
        std::vector<uint8_t> px(ICON_PIXELS_SIZE);
        if (read_icon_file(icon_file_path(name.c_str()), px.data()) == 1) out.push_back(name);
        if (out.size() == count) break;
    }
    return out;
}
