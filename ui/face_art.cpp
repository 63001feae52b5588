// The device face (743 x 578): a graphite housing with the four side keys at the left,
// the text display, the user-area and entry-mode lights at the right and the 16 x 8
// keyboard. The geometry is the device's: side keys x <= 50 (power y 17-76, toolbox 77-136,
// status 137-196, user 197-262), display (50, 22)-(689, 261), keys 46 x 39 at
// (2 + 46c, 263 + 39r) with their lights at (46c + 7, 39r + 281), and the indicator lights
// at their fixed points.

#include <algorithm>
#include <cmath>

#include "ui/res_art.h"

namespace {

const Rgb kBodyTop = rgb_hex(0x3d424b);
const Rgb kBodyBottom = rgb_hex(0x2b2f35);
const Rgb kKeyWell = rgb_hex(0x1c1f23);
const Rgb kLabel = rgb_hex(0xc6ccd4);
const Rgb kSymbol = rgb_hex(0xeef1f4);
const Rgb kBlack = rgb_hex(0x000000);
const Rgb kWhite = rgb_hex(0xffffff);

// Points of the twelve indicator lights (top-left of their 8 x 8 picture).
struct Pt {
    int x, y;
};
const Pt kAreaLights[6] = {{702, 48}, {702, 63}, {702, 78}, {702, 93}, {702, 108}, {702, 123}};
const Pt kPowerLight = {6, 44};
const Pt kToolboxLight = {6, 102};
const Pt kSpellLight = {726, 145};
const Pt kIconLight = {726, 171};
const Pt kComputerLight = {726, 197};
const Pt kShiftLight = {726, 233};

void housing(RgbImage &img) {
    for (int y = 0; y < img.h; y++) {
        Rgb c = rgb_mix(kBodyTop, kBodyBottom, float(y) / float(img.h - 1));
        uint32_t p = rgb_pack(c);
        for (int x = 0; x < img.w; x++) img.px[size_t(y) * img.w + x] = p;
    }
    // A light catch along the top and left edges, a shade along the right and bottom.
    for (int x = 0; x < img.w; x++) {
        art_blend(img, x, 0, kWhite, 0.16f);
        art_blend(img, x, img.h - 1, kBlack, 0.35f);
    }
    for (int y = 0; y < img.h; y++) {
        art_blend(img, 0, y, kWhite, 0.10f);
        art_blend(img, img.w - 1, y, kBlack, 0.35f);
    }
}

// An indicator light's bezel with the light (off) in it.
void light_socket(RgbImage &img, Pt p) {
    float cx = p.x + 4.f, cy = p.y + 4.f;
    art_disc(img, cx, cy + 0.5f, 6.6f, rgb_hex(0x6a717a), 0.5f);  // lower rim catches light
    art_disc(img, cx, cy, 6.2f, rgb_hex(0x0b0c0e));
    art_disc(img, cx, cy, 5.7f, rgb_hex(ART_LED_WELL));
    RgbImage off;
    art_indicator(off, false);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) art_set(img, p.x + x, p.y + y, off.px[size_t(y) * 8 + x]);
}

// One side key: a dark cap with a soft top light.
void side_cap(RgbImage &img, float x0, float y0, float x1, float y1) {
    art_round_rect(img, x0, y0 + 1.5f, x1, y1 + 1.5f, 6, kBlack, kBlack, 0.45f);
    art_round_rect(img, x0, y0, x1, y1, 6, rgb_hex(0x1e2125), rgb_hex(0x1e2125));
    art_round_rect(img, x0 + 1, y0 + 1, x1 - 1, y1 - 1, 5, rgb_hex(0x565c66), rgb_hex(0x3d4249));
    art_round_rect(img, x0 + 1, y0 + 1, x1 - 1, y0 + 2.2f, 1, kWhite, kWhite, 0.14f);
}

void power_symbol(RgbImage &img, float cx, float cy, float r) {
    const float w = 1.7f;
    art_shape_solid(
        img, int(cx - r - 3), int(cy - r - 3), int(cx + r + 3), int(cy + r + 3),
        [=](float px, float py) {
            float ring = std::fabs(sd_circle(px, py, cx, cy, r)) - w / 2;
            // Open the ring at the top, where the bar stands.
            float ang = std::atan2(px - cx, -(py - cy));
            if (std::fabs(ang) < 0.62f) ring = std::max(ring, 1.5f);
            float bar = sd_segment(px, py, cx, cy - r - 1.2f, cx, cy - 1.0f) - w / 2;
            return std::min(ring, bar);
        },
        kSymbol);
}

void toolbox_symbol(RgbImage &img, float cx, float cy) {
    const float s = 5.2f, g = 2.2f;
    for (int i = 0; i < 4; i++) {
        float x0 = cx - s - g / 2 + (i % 2) * (s + g), y0 = cy - s - g / 2 + (i / 2) * (s + g);
        art_round_rect(img, x0, y0, x0 + s, y0 + s, 1.3f, kSymbol, kSymbol);
    }
}

void status_symbol(RgbImage &img, float cx, float cy) {
    art_round_outline(img, cx - 8, cy - 8, cx + 8, cy + 8, 8, 1.6f, kSymbol);
    art_disc(img, cx, cy - 3.7f, 1.2f, kSymbol);
    art_line(img, cx, cy - 0.9f, cx, cy + 4.3f, 1.9f, kSymbol);
}

void user_symbol(RgbImage &img, float cx, float cy) {
    art_disc(img, cx, cy - 3.8f, 3.3f, kSymbol);
    art_shape_solid(
        img, int(cx - 9), int(cy - 1), int(cx + 9), int(cy + 8),
        [=](float px, float py) {
            // Shoulders: the top half of a rounded box.
            float body = sd_round_rect(px, py, cx - 6.5f, cy + 0.6f, cx + 6.5f, cy + 12.f, 5.5f);
            return std::max(body, py - (cy + 6.2f));
        },
        kSymbol);
}

void side_keys(RgbImage &img) {
    side_cap(img, 2, 19, 46, 75);
    side_cap(img, 2, 79, 46, 135);
    side_cap(img, 2, 139, 46, 195);
    side_cap(img, 2, 199, 46, 259);
    light_socket(img, kPowerLight);
    light_socket(img, kToolboxLight);

    power_symbol(img, 31, 41, 5.6f);
    art_text(img, 24.5f, 61, "POWER", 5.5f, 1.15f, kLabel, 1);
    toolbox_symbol(img, 31, 100);
    art_text(img, 24.5f, 121, "TOOLS", 5.5f, 1.15f, kLabel, 1);
    status_symbol(img, 24.5f, 161);
    art_text(img, 24.5f, 181, "STATUS", 5.5f, 1.15f, kLabel, 1);
    user_symbol(img, 24.5f, 222);
    art_text(img, 24.5f, 244, "USER", 5.5f, 1.15f, kLabel, 1);
}

void display_window(RgbImage &img) {
    // A dark recess two pixels wide around the display, then the glass.
    art_rect(img, 48, 20, 692, 263, rgb_pack(rgb_hex(0x0e0f11)));
    art_rect(img, 49, 21, 691, 263, rgb_pack(rgb_hex(0x17191c)));
    for (int y = 22; y < 262; y++) {
        float t = float(y - 22) / 239.f;
        uint32_t p = rgb_pack(rgb_mix(rgb_hex(0xd3d7db), rgb_hex(0xbfc4c9), t));
        for (int x = 50; x < 690; x++) img.px[size_t(y) * img.w + x] = p;
    }
    // The housing above the display holds the name.
    art_text(img, 370, 7, "KELVADOR", 6.0f, 1.2f, rgb_hex(0x9aa2ac), 1);
}

void groove(RgbImage &img, int x0, int x1, int y) {
    for (int x = x0; x < x1; x++) {
        art_blend(img, x, y, kBlack, 0.45f);
        art_blend(img, x, y + 1, kWhite, 0.08f);
    }
}

void right_panel(RgbImage &img) {
    art_text(img, 716.5f, 7, "ZAVO", 6.0f, 1.2f, rgb_hex(0x9aa2ac), 1);
    art_text(img, 716.5f, 33, "AREA", 5.5f, 1.15f, kLabel, 1);
    const char *digits[6] = {"1", "2", "3", "4", "5", "6"};
    for (int i = 0; i < 6; i++) {
        light_socket(img, kAreaLights[i]);
        art_text(img, 720, float(kAreaLights[i].y) + 0.5f, digits[i], 7.0f, 1.3f, kLabel);
    }
    groove(img, 697, 738, 137);
    struct ModeLight {
        Pt p;
        const char *label;
    } modes[] = {
        {kSpellLight, "ABC"}, {kIconLight, "ICON"}, {kComputerLight, "PC"}, {kShiftLight, "SHIFT"}};
    for (const ModeLight &m : modes) {
        light_socket(img, m.p);
        art_text(img, 720.5f, float(m.p.y) + 1.25f, m.label, 5.5f, 1.15f, kLabel, 2);
    }
    groove(img, 697, 738, 217);
}

void keyboard(RgbImage &img) {
    art_rect(img, 1, 262, 742, 577, rgb_pack(kKeyWell));
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 16; c++) {
            float x = 2.f + 46.f * c, y = 263.f + 39.f * r;
            float x0 = x + 2, y0 = y + 2, x1 = x + 44, y1 = y + 37;
            art_round_rect(img, x0, y0 + 1.5f, x1, y1 + 1.5f, 5, kBlack, kBlack, 0.6f);
            art_round_rect(img, x0, y0, x1, y1, 5, rgb_hex(0x8e959d), rgb_hex(0x70777f));
            art_round_rect(img, x0 + 1, y0 + 1, x1 - 1, y1 - 1, 4, rgb_hex(0xf6f7f8),
                           rgb_hex(0xd8dce1));
            art_round_rect(img, x0 + 1, y0 + 1, x1 - 1, y0 + 2, 1, kWhite, kWhite, 0.8f);
            // The key light's lens, level with the light at (x + 5, y + 18): a quiet dimple.
            float lx = x + 5, ly = y + 18;
            art_round_rect(img, lx - 0.5f, ly - 0.5f, lx + 8.5f, ly + 8.5f, 4.2f, rgb_hex(0xa9b0b8),
                           rgb_hex(0xd2d7dc), 0.9f);
            art_round_rect(img, lx + 0.5f, ly + 0.5f, lx + 7.5f, ly + 7.5f, 3.5f, rgb_hex(0xd5dadf),
                           rgb_hex(0xeceef1));
        }
}

}  // namespace

void art_indicator(RgbImage &img, bool on) {
    art_new(img, 8, 8, ART_LED_WELL);
    if (on) {
        art_shape(
            img, 0, 0, 8, 8, [](float px, float py) { return sd_circle(px, py, 4, 4, 3.7f); },
            [](float px, float py) {
                float d = std::hypot(px - 3.4f, py - 3.4f) / 4.2f;
                return rgb_mix(rgb_hex(0xe8ffe4), rgb_hex(0x27b846), std::min(d * 1.6f, 1.f));
            });
    } else {
        art_shape(
            img, 0, 0, 8, 8, [](float px, float py) { return sd_circle(px, py, 4, 4, 3.7f); },
            [](float px, float py) {
                float d = std::hypot(px - 3.2f, py - 3.2f) / 4.2f;
                return rgb_mix(rgb_hex(0x4a5a4f), rgb_hex(0x233028), std::min(d * 1.4f, 1.f));
            });
    }
}

void art_face(RgbImage &img) {
    art_new(img, 743, 578, 0);
    housing(img);
    keyboard(img);
    display_window(img);
    side_keys(img);
    right_panel(img);
}
