#pragma once
// The program's bitmap resources: the device face, buttons, lights, frames and the small
// pictures that the screens draw. All are drawn by our own code (nothing is loaded from
// files): the face once by the build, which links its pixels in, the others on first use.
// Each is kept for the life of the program.

#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
    int w = 0, h = 0;
    std::vector<uint32_t> px;  // 0xRRGGBB, w x h, top row first
};

enum {
    RES_WINDOW_ICON = 110,
    RES_PADLOCK = 120,       // 19 x 24
    RES_VALUE_BUTTON = 121,  // 267 x 68, a recessed value field in its lower half
    RES_SMALL_BUTTON = 122,  // 88 x 68
    RES_WIDE_BUTTON = 123,   // 267 x 68
    RES_NOTEBOOK = 124,      // 22 x 24
    RES_CELL_OUTSIDE = 125,  // 81 x 80, icon cell outside a menu
    RES_CELL_MENU = 126,     // 69 x 68, icon cell inside a menu
    RES_CELL_SELECTED = 129,
    RES_FRAME_TOP = 130,     // 631 x 9, scan highlight edges
    RES_FRAME_RIGHT = 131,   // 9 x 231
    RES_FRAME_LEFT = 132,    // 9 x 231
    RES_FRAME_BOTTOM = 133,  // 631 x 9
    RES_FACE = 134,          // 743 x 578
    RES_LIGHT_ON = 135,      // 8 x 8 indicator lights
    RES_LIGHT_OFF = 136,
    RES_KEY_LIGHT_RED = 137,  // 8 x 8 key lights
    RES_KEY_LIGHT_ORANGE = 138,
    RES_KEY_LIGHT_ORANGE_GREY = 139,
    RES_KEY_LIGHT_AMBER = 142,
    RES_SCROLL_DOWN = 145,  // 19 x 19 arrow buttons
    RES_SCROLL_UP = 146,
    RES_SCROLL_UP_OFF = 147,
    RES_SCROLL_DOWN_OFF = 149,
    RES_SCROLL_THUMB = 150,  // 19 x 240; rows 238-239 are the thumb's lower end
    RES_PLAY = 152,          // 23 x 21
    RES_STOP = 153,
    RES_CHECK_ON = 154,  // 20 x 16
    RES_CHECK_OFF = 155,
    RES_BLANK_KEY_1 = 156,  // 45 x 38 blank key of the 128- and 64-key overlays
    RES_BLANK_KEY_2 = 157,  // 91 x 38, 32 keys
    RES_BLANK_KEY_4 = 158,  // 91 x 77, 16 keys
};

// The resource with that id, drawn on first use and cached (safe from any thread). An
// id that is not a resource gives an empty image (w = h = 0), which draws nothing.
const RgbImage &res_bitmap(int id);

// Ids of every resource, ascending.
const std::vector<int> &res_ids();

// The factory's blank icon picture ("BLANK", a white 74 x 62 picture) in the icon file
// format, and a writer of it to a host path (true when written).
std::vector<uint8_t> res_blank_icon_file();
bool res_write_blank_icon(const std::string &host_path);

// Icon file coding of 74 x 62 palette pixels (76-byte rows, top row first): the 18-byte
// header, then RLE8 rows bottom row first. The generator's own coder.
std::vector<uint8_t> res_icon_encode(const uint8_t *pixels);
