/*
 * Supplies the program's pictures by id, painting each on its first request and then keeping it.
 * res_bitmap takes the lock, finds or makes the cache slot and has draw_resource choose a painter,
 * which sets the image's size and lays shapes over one another from back to front. Nothing here
 * erases or repaints a cached image, so the references handed out stay valid. The icon coder at
 * the end is a separate path that shares no state with the cache: it packs palette pixels into
 * run-length coded rows behind a header, and the blank icon is made and written through it.
 */
#include "ui/resources.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "platform/file.h"
#include "ui/iconpic.h"
#include "ui/res_art.h"

namespace {

const Rgb kBlack = rgb_hex(0x000000);
const Rgb kWhite = rgb_hex(0xffffff);
constexpr uint32_t kMenuGrey = 0xBBBBBB;  // palette 247, the menu area's background

// Menu buttons: a light grey cap on the menu background, so that black labels and the
// engraved (white over grey 249) ones both read.
void button(RgbImage &img, int w, int h, bool value_field) {
    // Layers go on from back to front: a soft shadow set down and to the right, a dark rim, the
    // light face one pixel inside it and a highlight along the top. The rim stops at x1 - 1 and y1
    // - 1, which leaves the last column and row to the shadow.
    art_new(img, w, h, kMenuGrey);
    float x1 = float(w), y1 = float(h);
    art_round_rect(img, 1, 2, x1, y1, 6, kBlack, kBlack, 0.30f);
    art_round_rect(img, 0, 0, x1 - 1, y1 - 1, 6, rgb_hex(0x6f757c), rgb_hex(0x5c6167));
    art_round_rect(img, 1, 1, x1 - 2, y1 - 2, 5, rgb_hex(0xe2e4e7), rgb_hex(0xb9bdc2));
    art_round_rect(img, 2, 1.2f, x1 - 3, 2.4f, 1, kWhite, kWhite, 0.75f);
    if (value_field) {
        // The recess that the value is written into: (49, 36)-(216, 59).
        art_round_rect(img, 46, 33, 220, 63, 3, kWhite, kWhite, 0.55f);
        // The white shape drawn just before reaches one pixel further right and down, and stays
        // visible as a light lip along those two sides.
        art_round_rect(img, 46, 33, 219, 62, 3, rgb_hex(0x5d6268), rgb_hex(0x7d8288));
        // art_rect leaves out its end coordinates, so 217 and 60 make 216 and 59 the last column
        // and row filled.
        art_rect(img, 49, 36, 217, 60, 0xE4E6E8);
    }
}

// Icon cells: a flat tile of grey 246 (the labels' background) with a quiet bevel.
void cell(RgbImage &img, int w, int h, bool selected) {
    if (selected) {
        art_new(img, w, h, 0);
        for (int y = 0; y < h; y++) {
            // The colour depends on y alone, so it is packed once a row. With h = 80 the mix runs
            // from 0 to 79/80, just short of the second colour.
            uint32_t p = rgb_pack(rgb_mix(rgb_hex(0xffe9a6), rgb_hex(0xf7cf5c), float(y) / h));
            for (int x = 0; x < w; x++) img.px[size_t(y) * w + x] = p;
        }
        for (int x = 0; x < w; x++) {
            art_set(img, x, 0, 0xC98A00);
            art_set(img, x, 1, 0xFFF6D8);
        }
        for (int y = 0; y < h; y++) {
            art_set(img, 0, y, 0xC98A00);
            art_set(img, 1, y, 0xFFF6D8);
        }
        return;
    }
    art_new(img, w, h, 0xDDDDDD);
    for (int x = 0; x < w; x++) {
        art_set(img, x, 0, 0xF6F6F6);
        art_set(img, x, h - 1, 0x9A9A9A);
    }
    // The columns run after the rows and so win the shared corners: the top right pixel ends dark,
    // the bottom left one light.
    for (int y = 0; y < h; y++) {
        art_set(img, 0, y, 0xF6F6F6);
        art_set(img, w - 1, y, 0x9A9A9A);
    }
}

// Scan-highlight edges: a red band whose three outer pixels shade from light to full
// red; in the corner square an edge owns, the two bands meet on a darker mitre.
Rgb frame_shade(int d) {
    // d is the distance in pixels from the outer side of the frame, 0 for the outermost row or
    // column.
    switch (d) {
        case 0:
            return Rgb{255, 153, 153};
        case 1:
            return Rgb{255, 102, 102};
        case 2:
            return Rgb{255, 51, 51};
        default:
            return Rgb{255, 0, 0};
    }
}

// da and db are the pixel's distances from the two outer sides that meet in this corner. The
// smaller one decides first, so the light outer shades turn the corner unbroken. Further in, the
// difference tells how far the pixel lies from the diagonal: (2, 8) takes the shade for 2, (5, 5)
// gives the darkest red, 187, (5, 7) differs by 2 and gives 238, and a difference of 3 or more is
// full red.
Rgb frame_corner(int da, int db) {
    int d = std::min(da, db);
    if (d < 3) return frame_shade(d);
    switch (std::abs(da - db)) {
        case 0:
            return Rgb{187, 0, 0};
        case 1:
            return Rgb{221, 0, 0};
        case 2:
            return Rgb{238, 0, 0};
        default:
            return Rgb{255, 0, 0};
    }
}

void frame_edge(RgbImage &img, int id) {
    bool horizontal = id == RES_FRAME_TOP || id == RES_FRAME_BOTTOM;
    int w = horizontal ? 631 : 9, h = horizontal ? 9 : 231;
    // The loops below write img.px directly, so the image must have all its w x h pixels before
    // they start.
    art_new(img, w, h, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            Rgb c;
            // Each case turns x and y into distances from the outer sides; where that side is at
            // the high end, the coordinate is subtracted from the last index. For the bottom edge,
            // pixel (630, 8) gives 0 and 0, the lightest shade, while (100, 2) is outside the
            // corner square and gives 8 - 2 = 6, full red.
            switch (id) {
                case RES_FRAME_TOP:  // top-left corner square at x 0..8
                    c = x < 9 ? frame_corner(y, x) : frame_shade(y);
                    break;
                case RES_FRAME_RIGHT:  // top-right corner square at y 0..8
                    c = y < 9 ? frame_corner(8 - x, y) : frame_shade(8 - x);
                    break;
                case RES_FRAME_BOTTOM:  // bottom-right corner square at x 622..630
                    c = x >= w - 9 ? frame_corner(8 - y, w - 1 - x) : frame_shade(8 - y);
                    break;
                default:  // left: bottom-left corner square at y 222..230
                    c = y >= h - 9 ? frame_corner(x, h - 1 - y) : frame_shade(x);
                    break;
            }
            img.px[size_t(y) * w + x] = rgb_pack(c);
        }
}

// Key lights: an 8 x 8 lamp with a one-pixel rim and a soft highlight.
void key_light(RgbImage &img, uint32_t lamp, uint32_t rim) {
    art_new(img, 8, 8, rim);
    Rgb base = rgb_hex(lamp);
    Rgb hot = rgb_mix(base, kWhite, 0.55f);
    for (int y = 1; y < 7; y++)
        for (int x = 1; x < 7; x++) {
            // The highlight is centred at (3.2, 3.2), a little up and left of the lamp's middle.
            // Pixel (3, 3) gets d = 0.12 and is nearly the hot colour; pixel (6, 6) gets 1.33, and
            // the min holds its mix at 1, the plain lamp colour.
            float d = std::hypot(x + 0.5f - 3.2f, y + 0.5f - 3.2f) / 3.5f;
            img.px[size_t(y) * 8 + x] = rgb_pack(rgb_mix(hot, base, std::min(d * 1.3f, 1.f)));
        }
}

// Scroll-bar arrow buttons, 19 x 19.
void scroll_arrow(RgbImage &img, bool up, bool enabled) {
    art_new(img, 19, 19, 0x8C9096);
    art_round_rect(img, 1, 1, 18, 18, 2, rgb_hex(0xf3f4f5), rgb_hex(0xd5d8db));
    // The enabled state changes the arrow's colour and nothing else. Both triangles are
    // symmetrical about x = 9.5, the middle of the 19 pixels.
    Rgb a = enabled ? rgb_hex(0x2f3338) : rgb_hex(0xa7abb0);
    if (up)
        art_triangle(img, 9.5f, 6.0f, 14.0f, 12.0f, 5.0f, 12.0f, a);
    else
        art_triangle(img, 5.0f, 7.0f, 14.0f, 7.0f, 9.5f, 13.0f, a);
}

// The thumb, 19 x 240: drawn as its upper part down to its length less two, then rows
// 238-239 as its lower end, so both ends are finished.
void scroll_thumb(RgbImage &img) {
    art_new(img, 19, 240, 0);
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 19; x++) {
            // Dividing by 18, the last column's index, makes the mix run across the full range
            // from 0 to 1. The two outer columns are then replaced by the dark border.
            float t = x / 18.f;
            Rgb c = rgb_mix(rgb_hex(0x9fb7d6), rgb_hex(0x6f8fb8), t);
            if (x == 0 || x == 18) c = rgb_hex(0x4a6587);
            img.px[size_t(y) * 19 + x] = rgb_pack(c);
        }
    for (int x = 0; x < 19; x++) {
        art_set(img, x, 0, 0x4A6587);
        art_set(img, x, 239, 0x4A6587);
        // Rows 1 and 238 leave out the first and last columns so that the dark side borders run
        // through to the ends.
        if (x > 0 && x < 18) {
            art_set(img, x, 1, 0xC9D8EA);
            art_set(img, x, 238, 0x5B7799);
        }
    }
    // Grip lines in the middle of the upper part.
    for (int i = 0; i < 3; i++)
        for (int x = 5; x < 14; x++) {
            // Each grip line is a dark row with a light one under it, at rows 8-9, 11-12 and
            // 14-15. With the upper part cut at the thumb's length less two, all three show from a
            // length of 18 on.
            art_set(img, x, 8 + 3 * i, 0x4A6587);
            art_set(img, x, 9 + 3 * i, 0xC9D8EA);
        }
}

void play_stop(RgbImage &img, bool play) {
    art_new(img, 23, 21, 0xFFFFFF);
    Rgb c = play ? rgb_hex(0x1f9d4a) : rgb_hex(0x3a3f46);
    if (play)
        art_triangle(img, 7, 4.5f, 17.5f, 10.5f, 7, 16.5f, c);
    else
        art_round_rect(img, 6.5f, 5, 16.5f, 15, 1.5f, c, c);
}

void check_box(RgbImage &img, bool on) {
    art_new(img, 20, 16, kMenuGrey);
    // This dark shape remains as a one-pixel rim, because either state then draws its fill one
    // pixel smaller on each side.
    art_round_rect(img, 3, 1, 17, 15, 3, rgb_hex(0x4f555c), rgb_hex(0x4f555c));
    if (on) {
        art_round_rect(img, 4, 2, 16, 14, 2.2f, rgb_hex(0x3f86de), rgb_hex(0x2563b5));
        // The two strokes of the tick share the point (9.0, 10.8), so there is no gap at the bend.
        art_line(img, 6.4f, 8.2f, 9.0f, 10.8f, 1.9f, kWhite);
        art_line(img, 9.0f, 10.8f, 13.8f, 4.9f, 1.9f, kWhite);
    } else {
        art_round_rect(img, 4, 2, 16, 14, 2.2f, rgb_hex(0xf2f3f4), rgb_hex(0xffffff));
    }
}

// Blank keys of the overlays: a white key face with a grey edge.
void blank_key(RgbImage &img, int w, int h) {
    art_new(img, w, h, 0xFFFFFF);
    art_round_outline(img, 0.5f, 0.5f, w - 0.5f, h - 0.5f, 4, 1.2f, rgb_hex(0x8d949c));
    // The second outline is one pixel further in and its radius one smaller, which keeps the two
    // curves parallel at the corners.
    art_round_outline(img, 1.5f, 1.5f, w - 1.5f, h - 1.5f, 3, 1, rgb_hex(0xe4e7ea));
}

// Status-line marks on white (see-through when drawn transparent).
void padlock(RgbImage &img) {
    art_new(img, 19, 24, 0xFFFFFF);
    Rgb c = rgb_hex(0x3a3f46);
    art_shape_solid(
        img, 0, 0, 19, 14,
        [](float px, float py) {
            // Taking the absolute distance and subtracting 1.1 turns the rectangle's edge into a
            // band 2.2 pixels wide: a point on the edge gives -1.1, inside. The max with py - 11
            // keeps the part of the band above y = 11, which leaves an arch with two legs.
            float ring = std::fabs(sd_round_rect(px, py, 4.5f, 2, 14.5f, 20, 5)) - 1.1f;
            return std::max(ring, py - 11.f);
        },
        c);
    // The body must follow the shackle: it starts at y = 10 and so covers the legs' cut ends at
    // 11.
    art_round_rect(img, 2, 10, 17, 23, 2.5f, rgb_hex(0xe0a526), rgb_hex(0xb87d0b));
    art_round_outline(img, 2, 10, 17, 23, 2.5f, 1, rgb_hex(0x7a5205));
    art_disc(img, 9.5f, 15.3f, 1.8f, rgb_hex(0x4a3303));
    art_line(img, 9.5f, 15.5f, 9.5f, 19.5f, 1.4f, rgb_hex(0x4a3303));
}

void notebook(RgbImage &img) {
    art_new(img, 22, 24, 0xFFFFFF);
    art_round_rect(img, 3, 1, 20, 23, 2, rgb_hex(0x3f7fd1), rgb_hex(0x2a5ea6));
    art_rect(img, 8, 3, 18, 21, 0xF7F8FA);
    for (int y = 6; y < 20; y += 3) art_rect(img, 10, y, 17, y + 1, 0x9DB2CC);
    for (int y = 3; y < 22; y += 4) {
        art_disc(img, 4.5f, y + 1.0f, 1.6f, rgb_hex(0xdfe3e8));
        // The smaller dark disc on the same centre leaves a light ring of the one before.
        art_disc(img, 4.5f, y + 1.0f, 0.8f, rgb_hex(0x5a6068));
    }
}

// The window icon: a small device whose display holds a speech bubble, keys below it.
void window_icon(RgbImage &img) {
    art_new(img, 48, 48, 0xFFFFFF);
    art_round_rect(img, 2, 3, 46, 46, 8, kBlack, kBlack, 0.25f);
    art_round_rect(img, 2, 2, 46, 45, 8, rgb_hex(0x444a53), rgb_hex(0x2b2f35));
    art_round_rect(img, 7, 7, 41, 22, 2, rgb_hex(0xd6dade), rgb_hex(0xbfc4c9));
    art_round_rect(img, 14, 9, 34, 18, 4.5f, rgb_hex(0x2f80d8), rgb_hex(0x2f80d8));
    // The bubble's tail starts at y = 16, inside the bubble, which ends at 18, and has the same
    // colour, so the two join without a seam.
    art_triangle(img, 17, 16, 23, 16, 16, 21, rgb_hex(0x2f80d8));
    for (int i = 0; i < 3; i++) art_disc(img, 19.5f + 4.5f * i, 13.5f, 1.3f, kWhite);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++) {
            // The key grid fits the device: the last column ends at 7 + 3 * 8.8 + 7.4 = 40.8,
            // under the display's right edge at 41, and the last row at 26 + 2 * 6.4 + 5 = 43.8,
            // above the body's end at 45.
            float x = 7 + c * 8.8f, y = 26 + r * 6.4f;
            bool lit = r == 1 && c == 2;
            art_round_rect(img, x, y, x + 7.4f, y + 5, 1.4f,
                           lit ? rgb_hex(0xffd36a) : rgb_hex(0xf1f3f5),
                           lit ? rgb_hex(0xf2a81c) : rgb_hex(0xcfd4d9));
        }
}

// The face is the largest picture by far and is needed before the first frame: the build
// drew it, start-up only copies it.
void face(RgbImage &img) {
    size_t n = 0;
    const uint32_t *px = res_face_pixels(&n);
    // The copy is used only when the count is exactly 743 x 578 = 429454 words, so that px always
    // matches w and h set below. With another count the face is drawn on the spot instead.
    if (n != size_t(743) * 578) {
        art_face(img);
        return;
    }
    img.w = 743;
    img.h = 578;
    img.px.assign(px, px + n);
}

void draw_resource(int id, RgbImage &img) {
    // Sizes and colours are chosen here, while the painters take them as parameters. A new
    // resource needs a case here and an entry in res_ids. An id without a case leaves the image as
    // it came, which from res_bitmap is empty.
    switch (id) {
        case RES_WINDOW_ICON:
            window_icon(img);
            break;
        case RES_PADLOCK:
            padlock(img);
            break;
        case RES_VALUE_BUTTON:
            button(img, 267, 68, true);
            break;
        case RES_SMALL_BUTTON:
            button(img, 88, 68, false);
            break;
        case RES_WIDE_BUTTON:
            button(img, 267, 68, false);
            break;
        case RES_NOTEBOOK:
            notebook(img);
            break;
        case RES_CELL_OUTSIDE:
            cell(img, 81, 80, false);
            break;
        case RES_CELL_MENU:
            cell(img, 69, 68, false);
            break;
        case RES_CELL_SELECTED:
            cell(img, 81, 80, true);
            break;
        case RES_FRAME_TOP:
        case RES_FRAME_RIGHT:
        case RES_FRAME_LEFT:
        case RES_FRAME_BOTTOM:
            frame_edge(img, id);
            break;
        case RES_FACE:
            face(img);
            break;
        case RES_LIGHT_ON:
            art_indicator(img, true);
            break;
        case RES_LIGHT_OFF:
            art_indicator(img, false);
            break;
        case RES_KEY_LIGHT_RED:
            key_light(img, 0xC60021, 0x4A000C);
            break;
        case RES_KEY_LIGHT_ORANGE:
            key_light(img, 0xFF7505, 0x000000);
            break;
        case RES_KEY_LIGHT_ORANGE_GREY:
            key_light(img, 0xFF7505, 0x595959);
            break;
        case RES_KEY_LIGHT_AMBER:
            key_light(img, 0xFAAE00, 0x5C3F00);
            break;
        case RES_SCROLL_DOWN:
            scroll_arrow(img, false, true);
            break;
        case RES_SCROLL_UP:
            scroll_arrow(img, true, true);
            break;
        case RES_SCROLL_UP_OFF:
            scroll_arrow(img, true, false);
            break;
        case RES_SCROLL_DOWN_OFF:
            scroll_arrow(img, false, false);
            break;
        case RES_SCROLL_THUMB:
            scroll_thumb(img);
            break;
        case RES_PLAY:
            play_stop(img, true);
            break;
        case RES_STOP:
            play_stop(img, false);
            break;
        case RES_CHECK_ON:
            check_box(img, true);
            break;
        case RES_CHECK_OFF:
            check_box(img, false);
            break;
        case RES_BLANK_KEY_1:
            blank_key(img, 45, 38);
            break;
        case RES_BLANK_KEY_2:
            blank_key(img, 91, 38);
            break;
        case RES_BLANK_KEY_4:
            blank_key(img, 91, 77);
            break;
        default:
            break;
    }
}

// Guards s_res_cache, both the look-up and the drawing of a new image.
std::mutex s_res_mutex;
std::map<int, std::unique_ptr<RgbImage>> s_res_cache;

// Overwrites four bytes that must already exist, lowest byte first; it does not grow the vector.
// 74 becomes 4A 00 00 00.
void put_le32(std::vector<uint8_t> &out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) out[at + i] = uint8_t(v >> (8 * i));
}

void put_literal(std::vector<uint8_t> &out, const uint8_t *p, int n) {
    // In RLE8 a zero byte followed by 0, 1 or 2 is an escape code, so a literal block needs at
    // least three pixels, and it is padded to an even length. Five pixels become 00 05, the five
    // bytes and a 00; two pixels a, b go out as runs of one, 01 a 01 b. With n = 0 nothing is
    // written.
    if (n >= 3) {
        out.push_back(0);
        out.push_back(uint8_t(n));
        out.insert(out.end(), p, p + n);
        if (n & 1) out.push_back(0);
    } else {
        for (int k = 0; k < n; k++) {
            out.push_back(1);
            out.push_back(p[k]);
        }
    }
}

}  // namespace

const RgbImage &res_bitmap(int id) {
    // The lock is held while the picture is drawn, so two threads cannot draw the same one. The
    // mutex is not recursive: a painter that called res_bitmap would deadlock.
    std::lock_guard<std::mutex> hold(s_res_mutex);
    // Indexing makes an empty slot for a new id. An unknown id also gets a slot, holding an empty
    // image.
    std::unique_ptr<RgbImage> &slot = s_res_cache[id];
    if (!slot) {
        slot = std::make_unique<RgbImage>();
        draw_resource(id, *slot);
    }
    return *slot;
}

const std::vector<int> &res_ids() {
    static const std::vector<int> ids = {
        RES_WINDOW_ICON,
        RES_PADLOCK,
        RES_VALUE_BUTTON,
        RES_SMALL_BUTTON,
        RES_WIDE_BUTTON,
        RES_NOTEBOOK,
        RES_CELL_OUTSIDE,
        RES_CELL_MENU,
        RES_CELL_SELECTED,
        RES_FRAME_TOP,
        RES_FRAME_RIGHT,
        RES_FRAME_LEFT,
        RES_FRAME_BOTTOM,
        RES_FACE,
        RES_LIGHT_ON,
        RES_LIGHT_OFF,
        RES_KEY_LIGHT_RED,
        RES_KEY_LIGHT_ORANGE,
        RES_KEY_LIGHT_ORANGE_GREY,
        RES_KEY_LIGHT_AMBER,
        RES_SCROLL_DOWN,
        RES_SCROLL_UP,
        RES_SCROLL_UP_OFF,
        RES_SCROLL_DOWN_OFF,
        RES_SCROLL_THUMB,
        RES_PLAY,
        RES_STOP,
        RES_CHECK_ON,
        RES_CHECK_OFF,
        RES_BLANK_KEY_1,
        RES_BLANK_KEY_2,
        RES_BLANK_KEY_4,
    };
    return ids;
}

std::vector<uint8_t> res_icon_encode(const uint8_t *pixels) {
    // The header's bytes are reserved first and filled in place, so row data can simply be
    // appended.
    std::vector<uint8_t> out(ICON_HEADER_SIZE, 0);
    out[0] = 'T';
    out[1] = 'V';
    put_le32(out, 2, uint32_t(ICON_HEADER_SIZE));
    put_le32(out, 6, ICON_WIDTH);
    put_le32(out, 10, ICON_HEIGHT);
    for (int row = ICON_HEIGHT - 1; row >= 0; row--) {
        // Rows are ICON_STRIDE bytes apart, but just the first ICON_WIDTH bytes of each are coded;
        // the padding is dropped.
        const uint8_t *px = pixels + size_t(row) * ICON_STRIDE;
        int p = 0;
        while (p < ICON_WIDTH - 2) {
            // p is the first pixel not yet written and i looks for the next three equal ones;
            // stopping at ICON_WIDTH - 2 keeps px[i + 2] within the row. For 9 9 5 5 5 5 7, i
            // stops at 2, the two 9s go out as literals, e stops at 6, the run is written as 04 05
            // and the search goes on from p = 6.
            int i = p;
            while (i < ICON_WIDTH - 2 && !(px[i] == px[i + 1] && px[i] == px[i + 2])) i++;
            if (i >= ICON_WIDTH - 2) break;
            put_literal(out, px + p, i - p);
            int e = i + 1;
            while (e < ICON_WIDTH && px[e] == px[i]) e++;
            out.push_back(uint8_t(e - i));
            out.push_back(px[i]);
            p = e;
        }
        // What is left has no run of three that was found, so it goes out as literals. A run that
        // reached the row's end leaves nothing.
        if (p < ICON_WIDTH) put_literal(out, px + p, ICON_WIDTH - p);
        // Two zeros end the row, the last one too; 00 01 after the loop ends the picture.
        out.push_back(0);
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(1);
    // The length is known only now. It counts the coded bytes after the header, end marker
    // included.
    put_le32(out, 14, uint32_t(out.size() - ICON_HEADER_SIZE));
    return out;
}

std::vector<uint8_t> res_blank_icon_file() {
    // Each of the 62 rows is one run, 4A FF 00 00. With the end marker that makes 250 coded bytes
    // and a file of 268.
    std::vector<uint8_t> pixels(ICON_PIXELS_SIZE, 255);
    return res_icon_encode(pixels.data());
}

bool res_write_blank_icon(const std::string &host_path) {
    std::vector<uint8_t> data = res_blank_icon_file();
    return file_write_atomic(host_path, data.data(), data.size());
}
