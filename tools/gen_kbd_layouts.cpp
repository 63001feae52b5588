// Writes the USB keyboard layout tables (access/hid_layouts.inc): for each national layout,
// how each Windows-1252 character is typed as a HID key usage with modifiers, read from the
// layouts of xkb-data through libxkbcommon. Dead keys come from the compose table of the
// C.UTF-8 locale (libx11-data's Compose file). The rows that the device fixes are applied
// last and win over what the layouts say.
//
// Usage: gen_kbd_layouts OUTPUT.inc

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/text.h"

namespace {

struct Entry {
    int usage = 0, mods = 0, dead_usage = 0, dead_mods = 0;
};

// Key positions (xkb names) and their HID usage ids (Keyboard/Keypad page).
struct Pos {
    const char *name;
    int usage;
};
const Pos kPositions[] = {
    {"TLDE", 53}, {"AE01", 30}, {"AE02", 31}, {"AE03", 32}, {"AE04", 33}, {"AE05", 34},
    {"AE06", 35}, {"AE07", 36}, {"AE08", 37}, {"AE09", 38}, {"AE10", 39}, {"AE11", 45},
    {"AE12", 46}, {"AD01", 20}, {"AD02", 26}, {"AD03", 8},  {"AD04", 21}, {"AD05", 23},
    {"AD06", 28}, {"AD07", 24}, {"AD08", 12}, {"AD09", 18}, {"AD10", 19}, {"AD11", 47},
    {"AD12", 48}, {"AC01", 4},  {"AC02", 22}, {"AC03", 7},  {"AC04", 9},  {"AC05", 10},
    {"AC06", 11}, {"AC07", 13}, {"AC08", 14}, {"AC09", 15}, {"AC10", 51}, {"AC11", 52},
    {"BKSL", 49}, {"LSGT", 100}, {"AB01", 29}, {"AB02", 27}, {"AB03", 6},  {"AB04", 25},
    {"AB05", 5},  {"AB06", 17}, {"AB07", 16}, {"AB08", 54}, {"AB09", 55}, {"AB10", 56},
    {"SPCE", 44},
};
const int kLevelMods[4] = {0, 0x02, 0x40, 0x42};

struct Layout {
    const char *xkb, *name;
    bool iso;
};
const Layout kLayouts[7] = {
    {"us", "US", false},  {"gb", "UK", true},     {"de", "German", true},
    {"ch", "Swiss", true}, {"fr", "French", true}, {"ca", "French Canadian", true},
    {"nl", "Dutch", true},
};

// The rows the device fixes: layout, character, usage, modifiers, dead usage, dead modifiers.
struct Fixed {
    int layout;
    uint8_t c;
    Entry e;
};
const Fixed kFixed[] = {
    {1, 0x80, {33, 0x40, 0, 0}}, {1, 0xE9, {8, 0x40, 0, 0}},  {2, 0xE9, {8, 0, 46, 0}},
    {2, 0xEA, {8, 0, 53, 0}},    {4, 0xE4, {20, 0, 47, 0x02}}, {6, 0xE4, {4, 0, 47, 0}},
    {2, 'z', {28, 0, 0, 0}},     {2, 'y', {29, 0, 0, 0}},     {3, 'z', {28, 0, 0, 0}},
    {3, 'y', {29, 0, 0, 0}},     {4, 'a', {20, 0, 0, 0}},     {4, 'q', {4, 0, 0, 0}},
    {4, 'z', {26, 0, 0, 0}},     {4, '1', {30, 0x02, 0, 0}},  {4, '!', {56, 0, 0, 0}},
    {0, '@', {31, 0x02, 0, 0}},  {1, '@', {52, 0x02, 0, 0}},  {2, '@', {20, 0x40, 0, 0}},
    {3, '@', {31, 0x40, 0, 0}},  {5, '@', {31, 0x40, 0, 0}},  {4, '@', {39, 0x40, 0, 0}},
    {6, '@', {53, 0, 0, 0}},
};
// What the UK table holds beyond ASCII, and nothing else.
const char kUkExtra[] = "\x80\xA3\xAC\xE1\xE9\xED\xF3\xFA\xC1\xC9\xCD\xD3\xDA";
// The characters a dead key is combined with.
const char kDeadBases[] = "aeiouyAEIOUY ";

int cp1252_of(uint32_t cp) {
    static std::map<uint32_t, int> rev;
    if (rev.empty())
        for (int b = 0; b < 256; b++) rev.emplace(cp1252_code_point(uint8_t(b)), b);
    auto it = rev.find(cp);
    return it == rev.end() ? -1 : it->second;
}
uint32_t first_code_point(const char *utf8) {
    std::string s = utf8_to_cp1252(utf8);
    return s.size() == 1 ? cp1252_code_point(uint8_t(s[0])) : 0;
}

struct DeadKey {
    xkb_keysym_t sym;
    Entry e;
};

bool build(xkb_context *ctx, xkb_compose_table *compose, const Layout &lay, Entry *tab) {
    xkb_rule_names names{"evdev", "pc105", lay.xkb, "", ""};
    xkb_keymap *km = xkb_keymap_new_from_names(ctx, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!km) return false;
    std::vector<DeadKey> dead;
    // Simplest first: every key at level 1, then level 2, and so on.
    for (int level = 0; level < 4; level++) {
        for (const Pos &p : kPositions) {
            xkb_keycode_t kc = xkb_keymap_key_by_name(km, p.name);
            if (kc == XKB_KEYCODE_INVALID) continue;
            const xkb_keysym_t *syms;
            int n = xkb_keymap_key_get_syms_by_level(km, kc, 0, xkb_level_index_t(level), &syms);
            if (n != 1) continue;
            int usage = p.usage == 49 && lay.iso ? 50 : p.usage;
            Entry e{usage, kLevelMods[level], 0, 0};
            if (syms[0] >= XKB_KEY_dead_grave && syms[0] <= XKB_KEY_dead_greek) {
                dead.push_back({syms[0], e});
                continue;
            }
            int c = cp1252_of(xkb_keysym_to_utf32(syms[0]));
            if (c > 0 && !tab[c].usage) tab[c] = e;
        }
    }
    for (const DeadKey &d : dead) {
        for (const char *b = kDeadBases; *b; b++) {
            const Entry &base = tab[uint8_t(*b)];
            if (!base.usage || base.dead_usage) continue;
            xkb_compose_state *st = xkb_compose_state_new(compose, XKB_COMPOSE_STATE_NO_FLAGS);
            xkb_compose_state_feed(st, d.sym);
            xkb_compose_state_feed(st, xkb_utf32_to_keysym(uint32_t(uint8_t(*b))));
            if (xkb_compose_state_get_status(st) == XKB_COMPOSE_COMPOSED) {
                char out[16];
                xkb_compose_state_get_utf8(st, out, sizeof out);
                int c = cp1252_of(first_code_point(out));
                if (c > 0 && !tab[c].usage)
                    tab[c] = {base.usage, base.mods, d.e.usage, d.e.mods};
            }
            xkb_compose_state_unref(st);
        }
    }
    xkb_keymap_unref(km);
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT.inc\n", argv[0]);
        return 2;
    }
    xkb_context *ctx = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_compose_table *compose = ctx ? xkb_compose_table_new_from_locale(
                                           ctx, "C.UTF-8", XKB_COMPOSE_COMPILE_NO_FLAGS)
                                     : nullptr;
    if (!compose) {
        fprintf(stderr, "no keymap context or compose table\n");
        return 1;
    }
    std::string text =
        "// The USB keyboard layout tables, written by tools/gen_kbd_layouts.cpp (scripts/"
        "gen-kbd-layouts)\n// from xkb-data's layouts; do not edit. Per character: usage, "
        "modifiers, dead-key usage,\n// dead-key modifiers.\n";
    for (int l = 0; l < 7; l++) {
        Entry tab[256] = {};
        if (!build(ctx, compose, kLayouts[l], tab)) {
            fprintf(stderr, "layout %s not found\n", kLayouts[l].xkb);
            return 1;
        }
        for (int c = 128; c < 256; c++) {
            bool keep = l != 0 && (l != 1 || (strchr(kUkExtra, c) && c));
            if (!keep) tab[c] = {};
        }
        for (int c = 1; c < 32; c++) tab[c] = {};
        tab[8] = {42, 0, 0, 0}, tab[9] = {43, 0, 0, 0}, tab[13] = {40, 0, 0, 0};
        tab[27] = {41, 0, 0, 0};
        tab[127] = {};
        if (l == 1) {
            // The UK acute vowels follow its fixed é: AltGr with the vowel, AltGr and Shift
            // for the capital (xkb's gb reaches them through a dead key instead).
            const uint8_t lower[5] = {0xE1, 0xE9, 0xED, 0xF3, 0xFA};
            const int usages[5] = {4, 8, 12, 18, 24};
            for (int i = 0; i < 5; i++) {
                tab[lower[i]] = {usages[i], 0x40, 0, 0};
                tab[lower[i] - 32] = {usages[i], 0x42, 0, 0};
            }
        }
        for (const Fixed &f : kFixed)
            if (f.layout == l) tab[f.c] = f.e;
        int ascii = 0, extra = 0;
        for (int c = 32; c < 127; c++) ascii += tab[c].usage != 0;
        for (int c = 128; c < 256; c++) extra += tab[c].usage != 0;
        char line[160];
        snprintf(line, sizeof line, "// %d %s (\"%s\"): %d of the 95 printable ASCII, %d beyond\n{\n",
                 l, kLayouts[l].name, kLayouts[l].xkb, ascii, extra);
        text += line;
        for (int c = 0; c < 256; c++) {
            const Entry &e = tab[c];
            snprintf(line, sizeof line, "%s{%d, 0x%02X, %d, 0x%02X},%s", c % 4 ? " " : "    ",
                     e.usage, e.mods, e.dead_usage, e.dead_mods, c % 4 == 3 ? "\n" : "");
            text += line;
        }
        text += "},\n";
        fprintf(stderr, "%s: %d ASCII, %d beyond\n", kLayouts[l].name, ascii, extra);
    }
    FILE *f = fopen(argv[1], "w");
    if (!f || fwrite(text.data(), 1, text.size(), f) != text.size() || fclose(f) != 0) {
        fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    xkb_compose_table_unref(compose);
    xkb_context_unref(ctx);
    return 0;
}
