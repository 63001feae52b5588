// The factory overlay pictures: blank keyboards of each size and the toolbox keyboard.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/toolbox_keys.h"
#include "ui/res_art.h"
#include "ui/resources.h"

namespace {

constexpr int kW = 739, kH = 315;
constexpr uint32_t kBoard = 0x2b2f36;

struct Cell {
    int keys, w, h, y0;
};
// The key cells of each size, as the key-image swaps cut them.
constexpr Cell kCells[] = {{128, 46, 39, 2}, {64, 91, 38, 1},  {32, 91, 77, 2}, {16, 183, 77, 2},
                           {8, 183, 155, 2}, {4, 367, 155, 2}, {2, 367, 311, 2}};

void board(RgbImage &img) {
    art_new(img, kW, kH, kBoard);
}

void key_cell(RgbImage &img, int x, int y, int w, int h) {
    art_round_rect(img, x + 1.5f, y + 1.5f, x + w - 1.5f, y + h - 1.5f, 4, rgb_hex(0xfbfbfa),
                   rgb_hex(0xe3e5e8));
    art_round_outline(img, x + 1.5f, y + 1.5f, x + w - 1.5f, y + h - 1.5f, 4, 1, rgb_hex(0x8d949c));
}

// The label of a toolbox key: its function's name, else its character.
std::string toolbox_label(int key) {
    uint8_t e[4];
    toolbox_key_entry(key, e);
    char buf[64] = "";
    if (e[0]) {
        fn_code = e[0], fn_p1 = fn_p2 = 0;
        func_code_name(buf, sizeof buf, 1);
    } else if (e[1] == 27) {
        snprintf(buf, sizeof buf, "ESC");
    } else if (e[1] == ' ') {
        snprintf(buf, sizeof buf, "SPACE");
    } else if (e[1] == 8) {
        snprintf(buf, sizeof buf, "BKSP");
    } else if (e[1] == 13) {
        snprintf(buf, sizeof buf, "ENTER");
    } else if (e[1] >= 33 && e[1] < 127) {
        snprintf(buf, sizeof buf, "%c", e[1]);
    }
    std::string s = buf;
    // Names join their words with '-' (and frame them with it): the label breaks there.
    if (e[0])
        for (char &ch : s)
            if (ch == '-' || ch == '_') ch = ' ';
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Up to three lines of a label that fit the width at the cap height, cut into words.
void label(RgbImage &img, int x, int y, int w, int h, const std::string &text) {
    if (text.empty()) return;
    float cap = 7;
    std::string lines[3];
    int n = 0;
    std::string word, rest = text + " ";
    for (char ch : rest) {
        if (ch != ' ') {
            word += ch;
            continue;
        }
        if (word.empty()) continue;
        std::string joined = lines[n].empty() ? word : lines[n] + " " + word;
        if (!lines[n].empty() && art_text_width(joined.c_str(), cap, 1) > w - 6 && n < 2)
            lines[++n] = word;
        else
            lines[n] = joined;
        word.clear();
    }
    float lh = cap + 3;
    float top = y + (h - lh * float(n + 1)) / 2;
    for (int i = 0; i <= n; i++) {
        std::string t = lines[i];
        while (t.size() > 1 && art_text_width(t.c_str(), cap, 1) > w - 4) t.pop_back();
        art_text(img, x + w / 2.f, top + lh * float(i), t.c_str(), cap, 1, rgb_hex(0x1d2126), 1);
    }
}

}  // namespace

void art_blank_overlay(RgbImage &img, int keys) {
    board(img);
    for (const Cell &c : kCells) {
        if (c.keys != keys) continue;
        int across = kW / c.w, down = (kH - 2) / c.h;
        across = std::min(across, 16), down = std::min(down, 8);
        for (int r = 0; r < down; r++)
            for (int col = 0; col < across; col++)
                key_cell(img, 2 + col * c.w, c.y0 + r * c.h, c.w, c.h);
    }
}

void art_toolbox_overlay(RgbImage &img) {
    board(img);
    for (int k = 0; k < 128; k++) {
        int x = 2 + (k % 16) * 46, y = 2 + (k / 16) * 39;
        key_cell(img, x, y, 46, 39);
        label(img, x, y, 46, 39, toolbox_label(k));
    }
}
