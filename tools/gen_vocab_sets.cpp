// Build step: writes the factory vocabulary sets (the folders Qaps.def names, and one demo
// vocabulary) through the program's own area-file writers, each with its overlay picture
// in OverlayBMP drawn with the resource art: the blank keys of its size, each key's word in
// its cell.
//
// usage: gen_vocab_sets WORDS_FILE OUTPUT_FOLDER

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/Kbd_Olay.h"
#include "language/tutor.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/settings.h"
#include "ui/res_art.h"
#include "ui/resources.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/overlay.h"
#include "vocabulary/smblx.h"

namespace {

struct Theme {
    std::string name;
    std::vector<std::string> words;
};

struct SetDef {
    const char *folder;  // under VOC
    const char *name;    // the area name of the set
    int size_code;       // 1 (128 keys) or 3 (32 keys)
    bool sequenced;      // theme key, then word key
    int themes;          // themes used
};

const SetDef kSets[] = {
    {"Coralis1", "Coralis 128 Single Hit", 1, false, 8},
    {"Coralis2", "Coralis 128 Sequenced", 1, true, 8},
    {"32Loc1", "32 Location Single Hit", 3, false, 8},
    {"32Loc2", "32 Location Sequenced", 3, true, 4},
    {"DemoVOC\\Starter", "Starter Demo", 3, false, 8},
};

constexpr int kPictureW = 739, kPictureH = 315;

bool read_themes(const char *path, std::vector<Theme> *out) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        Theme t;
        t.name = line.substr(0, colon);
        std::istringstream words(line.substr(colon + 1));
        for (std::string w; words >> w;) t.words.push_back(w);
        out->push_back(t);
    }
    return !out->empty();
}

std::string upper(const std::string &s) {
    std::string u = s;
    for (char &c : u)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return u;
}

// Key positions of a size, row by row.
std::vector<int> key_positions(int size_code) {
    int rows, cols;
    overlay_key_grid(size_code, &rows, &cols);
    std::vector<int> keys;
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++) keys.push_back(((8 / rows) * r) * 16 | (16 / cols) * c);
    return keys;
}

// The word shown on each key position (empty for none).
std::vector<std::string> key_words(const SetDef &s, const std::vector<Theme> &themes) {
    std::vector<std::string> out(N_KEYS);
    std::vector<int> keys = key_positions(s.size_code);
    int rows, cols;
    overlay_key_grid(s.size_code, &rows, &cols);
    if (!s.sequenced) {
        size_t i = 0;
        int per_theme = int(keys.size()) / s.themes;
        for (int t = 0; t < s.themes; t++)
            for (int w = 0; w < per_theme && i < keys.size(); w++)
                out[keys[i++]] = themes[t].words[w];
        return out;
    }
    // The first column holds the themes; each theme's words go on the other keys of its row.
    for (int r = 0; r < rows && r < s.themes; r++) {
        out[size_t(keys[size_t(r * cols)])] = themes[size_t(r)].name;
        for (int c = 1; c < cols; c++)
            out[size_t(keys[size_t(r * cols + c)])] = themes[size_t(r)].words[size_t(c - 1)];
    }
    return out;
}

void draw_picture(const SetDef &s, const std::vector<std::string> &words, RgbImage *img) {
    int rows, cols;
    overlay_key_grid(s.size_code, &rows, &cols);
    art_blank_overlay(*img, rows * cols);
    int cw = 46 * (16 / cols), ch = 39 * (8 / rows);
    for (int p : key_positions(s.size_code)) {
        std::string text = upper(words[size_t(p)]);
        if (text.empty()) continue;
        float x0 = float(46 * (p & 15)), y0 = float(39 * (p >> 4));
        float cap = ch > 40 ? 12.f : 8.f;
        // The key's light sits at the cell's left edge: the word keeps right of it.
        while (cap > 4 && art_text_width(text.c_str(), cap, cap / 5) > float(cw - 18)) cap -= 0.5f;
        art_text(*img, x0 + float(cw + 12) / 2, y0 + float(ch) / 2 - cap / 2, text.c_str(), cap,
                 cap / 5, rgb_hex(0x202020), 1);
    }
}

int store(const std::vector<uint8_t> &key, const std::string &word) {
    return db_store(COMM_AREA, key.data(), int(key.size()),
                    reinterpret_cast<const uint8_t *>(word.data()), int(word.size()), word.c_str(),
                    nullptr, 0);
}

bool write_set(const SetDef &s, const std::vector<Theme> &themes) {
    db_init(0);
    settings_factory_defaults(0);
    status.set(9, 0, 2, unsigned(s.size_code));
    status.set(10, 1, 2, MODE_SEMBLEX);
    status.set_bit(10, 3, false);  // toolbox closed
    for (int c = 0; c < 16; c++) status.b[12 + c] = 0xFF;
    ovl_blank_tables(s.size_code);

    std::vector<std::string> words = key_words(s, themes);
    std::vector<int> keys = key_positions(s.size_code);
    if (!s.sequenced) {
        for (int p : keys)
            if (!words[size_t(p)].empty() && store({uint8_t(p)}, words[size_t(p)]) != DB_OK)
                return false;
    } else {
        // A theme key, then a word key of the theme's row.
        int rows, cols;
        overlay_key_grid(s.size_code, &rows, &cols);
        for (int r = 0; r < rows && r < s.themes; r++) {
            uint8_t theme_key = uint8_t(keys[size_t(r * cols)]);
            for (int c = 1; c < cols; c++) {
                int k = keys[size_t(r * cols + c)];
                if (store({theme_key, uint8_t(k)}, words[size_t(k)]) != DB_OK) return false;
            }
        }
    }

    snprintf(area_name, sizeof area_name, "%s", s.name);
    snprintf(db_subdir, sizeof db_subdir, "%s", s.folder);
    for (int a : {COMM_AREA, SPELL_AREA, NB_AREA, ACT_AREA}) db_dirty[a] = 1;
    db_tables_dirty = db_name_dirty = 1;
    search_db_stale = 0;  // a set brings no search file
    db_save_all(0, 0);
    bool ok = db_tables_dirty == 0 && db_name_dirty == 0 && db_dirty[COMM_AREA] == 0;
    db_subdir[0] = 0;

    std::string last = s.folder;
    if (size_t b = last.rfind('\\'); b != std::string::npos) last = last.substr(b + 1);
    std::string bmp = last + ".BMP";
    RgbImage picture;
    draw_picture(s, words, &picture);
    ok = ok && olay_save_bmp_file(bmp.c_str(), olay_make_bmp_header(picture), picture);
    ok = ok && olay_write_icon_index(bmp.c_str(), icontab);
    std::string overlay_file = std::string("VOC\\") + s.folder + "\\OVERLAY.1";
    ok = ok && file_write_atomic(path_host(overlay_file.c_str()), bmp.data(), bmp.size());
    if (!ok) fprintf(stderr, "gen_vocab_sets: could not write %s\n", s.folder);
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s WORDS_FILE OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<Theme> themes;
    if (!read_themes(argv[1], &themes) || themes.size() < 8) {
        fprintf(stderr, "gen_vocab_sets: %s needs eight themes\n", argv[1]);
        return 1;
    }
    for (const Theme &t : themes)
        if (t.words.size() < 16) {
            fprintf(stderr, "gen_vocab_sets: theme %s needs sixteen words\n", t.name.c_str());
            return 1;
        }
    std::filesystem::create_directories(std::string(argv[2]) + "/VOC");
    std::filesystem::create_directories(std::string(argv[2]) + "/OverlayBMP");
    path_set_data_folder(argv[2]);
    buf_init_guards();
    db_init(1);
    globals.Area.value = 1;
    int failed = 0;
    for (const SetDef &s : kSets) failed += write_set(s, themes) ? 0 : 1;
    db_free();
    // The save also writes the [Globals] file; the factory files bring none of their own.
    std::filesystem::remove(std::string(argv[2]) + "/VOC/KV.INI");
    return failed ? 1 : 0;
}
