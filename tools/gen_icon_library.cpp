// Generates the factory icon library under a data folder: one picture for every emoji of
// Unicode's emoji-test.txt that is a single code point (FE0F set aside), drawn from the
// Noto Color Emoji font with FreeType, over white, box-filtered to fit 74 x 62, mapped to
// the import palette and encoded as icon files; category folders by emoji group, category
// files by subgroup, display names, and letter files under "Alphabet". The output depends
// only on the two input files.
//
//   gen_icon_library DATA_FOLDER [emoji-test.txt] [NotoColorEmoji.ttf]

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "language/Icon_names.h"
#include "language/imprtico.h"
#include "platform/file.h"
#include "platform/path.h"
#include "ui/iconpic.h"

namespace {

// Reads the emoji list in one pass and draws in a second. The first pass in main keeps the lines
// whose group is in kGroups and gives each a unique name. The second renders each kept emoji,
// writes its picture and, only when that worked, adds it to the maps for the category and letter
// files. Those listings are written last, so they name no picture that failed to draw.
struct Group {
    const char *unicode, *folder, *shown;
};
// Two groups share SYMBOLS.007, so their subgroups are numbered together in one folder and its
// display name is written twice with the same text. A group with no row here is dropped.
const Group kGroups[] = {
    {"Smileys & Emotion", "FEELINGS.000", "Smileys & Emotion"},
    {"People & Body", "PEOPLE.001", "People & Body"},
    {"Animals & Nature", "ANIMALS.002", "Animals & Nature"},
    {"Food & Drink", "FOOD.003", "Food & Drink"},
    {"Travel & Places", "PLACES.004", "Travel & Places"},
    {"Activities", "ACTIVITY.005", "Activities"},
    {"Objects", "OBJECTS.006", "Objects"},
    {"Symbols", "SYMBOLS.007", "Symbols & Flags"},
    {"Flags", "SYMBOLS.007", "Symbols & Flags"},
};

// Entries live in the vector all, and the letter lists point into it, so that vector must not grow
// once drawing has begun.
struct Emoji {
    uint32_t cp;
    std::string name, label, folder, subgroup;
};

// Takes a path with backslashes and makes the folders up to the last one before writing; a path
// without a backslash needs no folder.
bool write(const std::string &dev, const std::string &text) {
    size_t slash = dev.rfind('\\');
    if (slash != std::string::npos) path_make_dirs(dev.substr(0, slash).c_str());
    return file_write_atomic(path_host(dev.c_str()), text.data(), text.size());
}

// The picture of one glyph: BGRA premultiplied, over white, box-filtered into 74 x 62.
bool render(FT_Face face, uint32_t cp, IconDib *d) {
    FT_UInt g = FT_Get_Char_Index(face, cp);
    // Glyph index 0 means the font has no such character. FT_LOAD_COLOR asks for the colour
    // bitmap, which the BGRA test below depends on.
    if (!g || FT_Load_Glyph(face, g, FT_LOAD_COLOR)) return false;
    const FT_Bitmap &b = face->glyph->bitmap;
    if (b.pixel_mode != FT_PIXEL_MODE_BGRA || !b.width || !b.rows) return false;
    int w = int(b.width), h = int(b.rows);
    // The smaller ratio fits both sides and keeps the shape. A 136 x 128 glyph gives s = 62/128,
    // so tw = 66, th = 62, and the left margin ox is 4.
    double s = std::min(74.0 / w, 62.0 / h);
    int tw = std::max(1, std::min(74, int(std::lround(w * s))));
    int th = std::max(1, std::min(62, int(std::lround(h * s))));
    int ox = (74 - tw) / 2, oy = (62 - th) / 2;
    d->width = 74;
    d->height = 62;
    // Every pixel starts as background; those outside the tw x th box are never touched and keep
    // 255.
    d->work.assign(ICON_PIXELS_SIZE, 255);
    for (int y = 0; y < th; y++)
        for (int x = 0; x < tw; x++) {
            // Each target pixel averages the source block it covers: with w = 136 and tw = 66,
            // column 0 takes source columns 0 and 1, column 65 takes 133 to 135. The max keeps at
            // least one source pixel when a small glyph is enlarged, so n is never 0.
            int x0 = x * w / tw, x1 = std::max(x0 + 1, (x + 1) * w / tw);
            int y0 = y * h / th, y1 = std::max(y0 + 1, (y + 1) * h / th);
            long sum[3] = {0, 0, 0}, n = 0;
            for (int sy = y0; sy < y1; sy++)
                for (int sx = x0; sx < x1; sx++) {
                    const uint8_t *p = b.buffer + sy * b.pitch + sx * 4;
                    int a = p[3];
                    // The colours are already multiplied by alpha, so adding 255 - a lays them
                    // over white. A fully transparent pixel gives 0 + 255 - 0 = 255.
                    sum[0] += p[2] + 255 - a;
                    sum[1] += p[1] + 255 - a;
                    sum[2] += p[0] + 255 - a;
                    n++;
                }
            // Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3.
            int r = int((sum[0] + n / 2) / n), gg = int((sum[1] + n / 2) / n),
                bl = int((sum[2] + n / 2) / n);
            int idx = import_nearest_index(std::min(r, 255), std::min(gg, 255), std::min(bl, 255));
            if (idx == 255) idx = 245;  // opaque white stays apart from the background
            // Rows are stored bottom up, so the top row of the picture goes to row 61 of the
            // buffer.
            d->work[size_t(61 - (oy + y)) * ICON_STRIDE + size_t(ox + x)] = uint8_t(idx);
        }
    return true;
}

// Changes ASCII letters only; other bytes, such as those of accented UTF-8 letters, pass through.
std::string upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s DATA_FOLDER [emoji-test.txt] [font]\n", argv[0]);
        return 2;
    }
    const char *test = argc > 2 ? argv[2] : "/usr/share/unicode/emoji/emoji-test.txt";
    const char *font = argc > 3 ? argv[3] : "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    path_set_data_folder(argv[1]);

    std::ifstream in(test);
    if (!in) {
        fprintf(stderr, "cannot read %s\n", test);
        return 1;
    }
    FT_Library lib;
    FT_Face face;
    // The tests run left to right and each needs the one before. A bitmap font has fixed sizes
    // only, so one must exist before size 0 can be selected.
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, font, 0, &face) || face->num_fixed_sizes < 1 ||
        FT_Select_Size(face, 0)) {
        fprintf(stderr, "cannot load %s\n", font);
        return 1;
    }

    // Starts with the picker's own names, and each name given out is added, so icon_library_name
    // sees all names already in use.
    std::set<std::string> taken(icon_picker_names, icon_picker_names + ICON_PICKER_NAME_COUNT);
    std::vector<Emoji> all;
    std::string line, group, subgroup;
    while (std::getline(in, line)) {
        // Group and subgroup headings stay in force for the lines after them. They start with #
        // themselves, so the test below then skips them.
        if (line.rfind("# group: ", 0) == 0) group = line.substr(9);
        if (line.rfind("# subgroup: ", 0) == 0) subgroup = line.substr(12);
        size_t semi = line.find(';');
        if (line.empty() || line[0] == '#' || semi == std::string::npos) continue;
        // The other statuses list variants of the same emoji, which would come out as duplicates.
        if (line.find("; fully-qualified") == std::string::npos) continue;
        std::istringstream cps(line.substr(0, semi));
        std::vector<uint32_t> points;
        std::string hex;
        while (cps >> hex) {
            uint32_t v = uint32_t(std::stoul(hex, nullptr, 16));
            // "2764 FE0F" leaves one point and is kept; a country flag is a pair of points and is
            // dropped below.
            if (v != 0xFE0F) points.push_back(v);
        }
        if (points.size() != 1) continue;
        // "# <emoji> E<version> <short name>"
        size_t hash = line.find('#', semi);
        // In "# (emoji) E1.0 grinning face", e finds the space before E1.0 and sp the one after
        // it, so the name starts at sp + 1.
        size_t e = line.find(" E", hash);
        size_t sp = e == std::string::npos ? e : line.find(' ', e + 2);
        if (sp == std::string::npos) continue;
        const Group *gr = nullptr;
        for (const Group &g : kGroups)
            if (group == g.unicode) gr = &g;
        if (!gr) continue;
        Emoji em;
        em.cp = points[0];
        em.label = line.substr(sp + 1).substr(0, 32);
        em.folder = gr->folder;
        em.subgroup = subgroup;
        // The name is made from the full short name, not from the label cut to 32 bytes.
        em.name = icon_library_name(line.substr(sp + 1).c_str(), taken);
        taken.insert(em.name);
        all.push_back(em);
    }

    int pictures = 0;
    std::map<std::string, std::vector<std::string>> sub_files;  // folder -> subgroups in order
    std::map<std::string, std::string> lines;                   // category path -> its lines
    std::map<char, std::vector<const Emoji *>> letters;
    for (const Emoji &em : all) {
        IconDib d;
        if (!render(face, em.cp, &d)) {
            // A missing glyph is only reported, and its name stays taken; a failed picture write
            // below ends the run.
            fprintf(stderr, "no picture for U+%04X\n", em.cp);
            continue;
        }
        std::vector<uint8_t> out(10000);
        out.resize(icon_encode(&d, out.data()));
        std::string dev = icon_file_path(em.name.c_str());
        size_t slash = dev.rfind('\\');
        path_make_dirs(dev.substr(0, slash).c_str());
        if (!file_write_atomic(path_host(dev.c_str()), out.data(), out.size())) return 1;
        pictures++;
        // Subgroups keep the order of first appearance, because their position becomes the number
        // in the file name.
        auto &subs = sub_files[em.folder];
        if (std::find(subs.begin(), subs.end(), em.subgroup) == subs.end())
            subs.push_back(em.subgroup);
        lines[em.folder + "\\" + em.subgroup] += em.name + " " + em.label + "\r\n";
        letters[em.name[0]].push_back(&em);
    }

    const std::string cats = "Icons\\CATS\\";
    for (const Group &g : kGroups) {
        // FEELINGS.000 becomes FEELINGS, so the display name goes to FEELINGS.NAM beside the
        // folder.
        std::string base = std::string(g.folder).substr(0, std::string(g.folder).find('.'));
        write(cats + base + ".NAM", std::string(g.shown) + "\r\n");
    }
    for (const auto &[folder, subs] : sub_files) {
        for (size_t i = 0; i < subs.size(); i++) {
            char num[24];
            snprintf(num, sizeof num, ".%03zu", i);
            // A first subgroup "food-fruit" gives FOOD-FRUIT.000 for the list and FOOD-FRUIT.NAM
            // holding "food fruit".
            std::string file = upper(subs[i]).substr(0, 30);
            write(cats + folder + "\\" + file + num, lines[folder + "\\" + subs[i]]);
            std::string shown = subs[i];
            std::replace(shown.begin(), shown.end(), '-', ' ');
            write(cats + folder + "\\" + file + ".NAM", shown + "\r\n");
        }
    }
    for (char c = 'A'; c <= 'Z'; c++) {
        // A letter without pictures still gets a file, with no lines. Names that start with
        // anything but A to Z appear in no letter file.
        std::vector<const Emoji *> list = letters[c];
        // Case is ignored, and equal labels keep the order of the input, so the result is
        // repeatable.
        std::stable_sort(list.begin(), list.end(), [](const Emoji *a, const Emoji *b) {
            return upper(a->label) < upper(b->label);
        });
        std::string text;
        for (const Emoji *e : list) text += e->name + " " + e->label + "\r\n";
        char file[16];
        snprintf(file, sizeof file, "%c.%03d", c, c - 'A');
        write(cats + "Alphabet\\" + file, text);
    }
    printf("%d pictures\n", pictures);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
