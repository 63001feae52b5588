// The keyboard-emulation interpreter: the output text for the host computer type INTERNAL is
// typed into the program that has the keyboard focus. Plain characters become the keys of a
// US English keyboard; ESC ... '.' commands name keys and hold, lock, release or combine the
// modifiers. State lives for the whole run, so a command may span several texts and a locked
// modifier stays down until ",rel".

#include <cstring>

#include "access/hid.h"
#include "platform/inject.h"
#include "platform/window.h"

namespace {

// Turns a text into injected key events, one character at a time. The parser hands back either
// nothing or a text to type; that text is looked up as a character or key name, becomes a virtual
// key, and goes out wrapped in the modifiers that are on. Commands that only change modifiers hand
// back nothing: they press or release keys at once, or mark a modifier for the next key. The parse
// state and the two modifier masks are shared by these steps and survive between calls.
constexpr int CMD_MAX = 62;
constexpr uint8_t ESC = 27;

int s_state = 0;  // 0 plain characters, 2 collecting a command after ESC
char s_cmd[CMD_MAX + 1];
int s_len = 0;
// Held modifiers have had their key-down sent and stay down until released; one-shot bits only
// wait, are pressed around the next key and are then cleared.
uint8_t s_held = 0, s_oneshot = 0;

struct KeyName {
    const char *name;
    int code;
};
// The offset keeps the two kinds of code apart: VK_DELETE is 0x2E, which is also the character
// '.', so the named key becomes 0x12E.
constexpr int N(int vk) {
    return KEY_NAMED + vk;
}
const KeyName kbdemu_key_names[] = {
    {"backspace", N(VK_BACK)},     {"bspace", N(VK_BACK)},        {"enter", N(VK_RETURN)},
    {"ret", N(VK_RETURN)},         {"return", N(VK_RETURN)},      {"kpenter", N(VK_RETURN)},
    {"escape", N(VK_ESCAPE)},      {"esc", N(VK_ESCAPE)},         {"tab", N(VK_TAB)},
    {"space", N(VK_SPACE)},        {"comma", N(VK_OEM_COMMA)},    {"~", '~'},
    {"capslk", N(VK_CAPITAL)},     {"capslock", N(VK_CAPITAL)},   {"numlk", N(VK_NUMLOCK)},
    {"numlock", N(VK_NUMLOCK)},    {"scroll", N(VK_SCROLL)},      {"scrolllock", N(VK_SCROLL)},
    {"print", N(VK_SNAPSHOT)},     {"printscreen", N(VK_SNAPSHOT)}, {"prtscr", N(VK_SNAPSHOT)},
    {"del", N(VK_DELETE)},         {"delete", N(VK_DELETE)},      {"kpdel", N(VK_DELETE)},
    {"kpdelete", N(VK_DELETE)},    {"ins", N(VK_INSERT)},         {"insert", N(VK_INSERT)},
    {"kpins", N(VK_INSERT)},       {"kpinsert", N(VK_INSERT)},    {"home", N(VK_HOME)},
    {"kphome", N(VK_HOME)},        {"end", N(VK_END)},            {"kpend", N(VK_END)},
    {"pageup", N(VK_PRIOR)},       {"pgup", N(VK_PRIOR)},         {"kppageup", N(VK_PRIOR)},
    {"kppgup", N(VK_PRIOR)},       {"pagedown", N(VK_NEXT)},      {"pgdn", N(VK_NEXT)},
    {"kppagedown", N(VK_NEXT)},    {"kppgdn", N(VK_NEXT)},        {"up", N(VK_UP)},
    {"kpup", N(VK_UP)},            {"down", N(VK_DOWN)},          {"kpdown", N(VK_DOWN)},
    {"left", N(VK_LEFT)},          {"kpleft", N(VK_LEFT)},        {"right", N(VK_RIGHT)},
    {"kpright", N(VK_RIGHT)},      {"f1", N(VK_F1)},              {"f2", N(VK_F1 + 1)},
    {"f3", N(VK_F1 + 2)},          {"f4", N(VK_F1 + 3)},          {"f5", N(VK_F1 + 4)},
    {"f6", N(VK_F1 + 5)},          {"f7", N(VK_F1 + 6)},          {"f8", N(VK_F1 + 7)},
    {"f9", N(VK_F1 + 8)},          {"f10", N(VK_F1 + 9)},         {"f11", N(VK_F1 + 10)},
    {"f12", N(VK_F1 + 11)},        {"kp0", N(VK_NUMPAD0)},        {"kp1", N(VK_NUMPAD0 + 1)},
    {"kp2", N(VK_NUMPAD0 + 2)},    {"kp3", N(VK_NUMPAD0 + 3)},    {"kp4", N(VK_NUMPAD0 + 4)},
    {"kp5", N(VK_NUMPAD0 + 5)},    {"kp6", N(VK_NUMPAD0 + 6)},    {"kp7", N(VK_NUMPAD0 + 7)},
    {"kp8", N(VK_NUMPAD0 + 8)},    {"kp9", N(VK_NUMPAD0 + 9)},    {"divide", N(VK_DIVIDE)},
    {"kpdivide", N(VK_DIVIDE)},    {"kpslash", N(VK_DIVIDE)},     {"multiply", N(VK_MULTIPLY)},
    {"kpstar", N(VK_MULTIPLY)},    {"kpplus", N(VK_ADD)},         {"kpminus", N(VK_SUBTRACT)},
    {"kpdp", N(VK_DECIMAL)},       {"kpmidl", N(VK_CLEAR)},       {"alt", N(VK_MENU)},
    {"lalt", N(VK_MENU)},          {"leftalt", N(VK_MENU)},       {"ralt", N(VK_MENU)},
    {"rightalt", N(VK_MENU)},      {"ctrl", N(VK_CONTROL)},       {"lctrl", N(VK_CONTROL)},
    {"lcontrol", N(VK_CONTROL)},   {"leftctrl", N(VK_CONTROL)},   {"leftcontrol", N(VK_CONTROL)},
    {"rctrl", N(VK_CONTROL)},      {"rcontrol", N(VK_CONTROL)},   {"rightctrl", N(VK_CONTROL)},
    {"rightcontrol", N(VK_CONTROL)}, {"lshift", N(VK_SHIFT)},     {"leftshift", N(VK_SHIFT)},
    {"rshift", N(VK_SHIFT)},       {"rightshift", N(VK_SHIFT)},
};
// A name added or removed above needs this count changed too.
static_assert(sizeof kbdemu_key_names / sizeof kbdemu_key_names[0] == 98);

// Modifier names in the order they are tried; left and right forms press the same key.
struct ModName {
    const char *name;
    uint8_t bit;
};
const ModName kbdemu_mod_names[] = {
    {"alt", KM_ALT},      {"ralt", KM_ALT},      {"lalt", KM_ALT},      {"ctrl", KM_CTRL},
    {"lctrl", KM_CTRL},   {"rctrl", KM_CTRL},    {"control", KM_CTRL},  {"lcontrol", KM_CTRL},
    {"rcontrol", KM_CTRL}, {"shift", KM_SHIFT},  {"lshift", KM_SHIFT},  {"rshift", KM_SHIFT},
};

int lower(int c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}
// Only the text is folded to lower case, so prefix must be given in lower case. A text that ends
// early fails at its NUL and is not read beyond it.
bool starts_with(const char *text, const char *prefix) {
    for (; *prefix; text++, prefix++)
        if (lower(uint8_t(*text)) != *prefix) return false;
    return true;
}
bool same_name(const char *a, const char *b) {
    for (; *a && *b; a++, b++)
        if (lower(uint8_t(*a)) != lower(uint8_t(*b))) return false;
    return !*a && !*b;
}

// The modifier whose name the text begins with (its length in *len), else 0.
uint8_t mod_prefix(const char *text, size_t *len) {
    for (const ModName &m : kbdemu_mod_names)
        if (starts_with(text, m.name)) return *len = strlen(m.name), m.bit;
    return 0;
}

// Calls fn for each leading modifier name (a ',' after a name skipped); the rest of the text.
template <class Fn> const char *each_modifier(const char *p, Fn fn) {
    // In "ctrl,alt,del" fn gets Ctrl and Alt and the result points at "del". The loop stops at the
    // first text that is no modifier name.
    size_t len;
    while (uint8_t bit = mod_prefix(p, &len)) {
        fn(bit);
        p += len;
        if (*p == ',') p++;
    }
    return p;
}

int modifier_vk(uint8_t bit) {
    return bit == KM_CTRL ? VK_CONTROL : bit == KM_SHIFT ? VK_SHIFT : VK_MENU;
}

bool our_window_focused() {
    return plat_window_has_focus();
}

// The command text is done: what it hands back for typing goes to out.
void run_command(char *out) {
    const char *t = s_cmd;
    out[0] = 0;
    if (starts_with(t, ",lock")) {
        // A bare ",lock" is 5 characters long, and t + 6, which skips the comma, would lie past
        // its NUL.
        if (strlen(t) <= 5) return;
        each_modifier(t + 6, [](uint8_t bit) {
            if (s_held & bit) return;
            kbdemu_key_event(0, modifier_vk(bit));
            s_held |= bit;
        });
    } else if (starts_with(t, ",rel")) {
        // Without a recognised name the mask stays 0, which kbdemu_release takes as all modifiers.
        uint8_t mask = 0;
        if (strlen(t) > 4) each_modifier(t + 5, [&](uint8_t bit) { mask |= bit; });
        kbdemu_release(mask);
    } else if (starts_with(t, ",hold,")) {
        // The toggle means that a second ",hold,shift" before the next key takes the first one
        // back.
        each_modifier(t + 6, [](uint8_t bit) { s_oneshot ^= bit; });
    } else if (starts_with(t, ",combine,")) {
        // ",combine,ctrl,alt,del" marks Ctrl and Alt and hands back "del", the key they are to go
        // with.
        const char *rest = each_modifier(t + 9, [](uint8_t bit) { s_oneshot ^= bit; });
        strcpy(out, rest);
    } else {
        strcpy(out, t);
    }
}

// The key and Shift state of a printable character on a US English keyboard.
struct UsKey {
    char c;
    uint8_t vk;
    bool shift;
};
// Digit keys have the digit's own character code as virtual key, so '!' is key '1' with Shift.
const UsKey us_symbols[] = {
    {'!', '1', true},         {'@', '2', true},         {'#', '3', true},
    {'$', '4', true},         {'%', '5', true},         {'^', '6', true},
    {'&', '7', true},         {'*', '8', true},         {'(', '9', true},
    {')', '0', true},         {'-', VK_OEM_MINUS, false}, {'_', VK_OEM_MINUS, true},
    {'=', VK_OEM_PLUS, false}, {'+', VK_OEM_PLUS, true}, {'[', VK_OEM_4, false},
    {'{', VK_OEM_4, true},    {']', VK_OEM_6, false},   {'}', VK_OEM_6, true},
    {'\\', VK_OEM_5, false},  {'|', VK_OEM_5, true},    {';', VK_OEM_1, false},
    {':', VK_OEM_1, true},    {'\'', VK_OEM_7, false},  {'"', VK_OEM_7, true},
    {',', VK_OEM_COMMA, false}, {'<', VK_OEM_COMMA, true}, {'.', VK_OEM_PERIOD, false},
    {'>', VK_OEM_PERIOD, true}, {'/', VK_OEM_2, false}, {'?', VK_OEM_2, true},
    {'`', VK_OEM_3, false},   {'~', VK_OEM_3, true},
};

}  // namespace

void kbdemu_key_event(int up, int vk) {
    plat_inject_key(vk, !up);
}

// Key-ups are sent only for modifiers that are held, but waiting one-shot bits in the mask are
// dropped too.
void kbdemu_release(uint8_t mask) {
    if (!mask) mask = KM_CTRL | KM_SHIFT | KM_ALT;
    for (uint8_t bit : {KM_CTRL, KM_SHIFT, KM_ALT})
        if ((s_held & bit) && (mask & bit)) kbdemu_key_event(1, modifier_vk(bit));
    s_held &= uint8_t(~mask);
    s_oneshot &= uint8_t(~mask);
}

void kbdemu_tap_vk(int vk) {
    if (our_window_focused()) return;
    plat_inject_key(vk, true);
    plat_inject_key(vk, false);
}

int kbdemu_vk(int code) {
    // Named codes just lose their offset and add no Shift. Letter keys have the capital's code, so
    // 'a' (97) gives 65, and 'A' gives 65 with the one-shot Shift set.
    if (code >= KEY_NAMED) return code - KEY_NAMED;
    if (code >= 'a' && code <= 'z') return code - 32;
    if (code >= 'A' && code <= 'Z') return s_oneshot |= KM_SHIFT, code;
    if (code >= '0' && code <= '9') return code;
    if (code == ' ') return VK_SPACE;
    for (const UsKey &k : us_symbols)
        if (k.c == code) {
            if (k.shift) s_oneshot |= KM_SHIFT;
            return k.vk;
        }
    if (code == 9) return VK_TAB;
    if (code == 13) return VK_RETURN;
    if (code == ESC) return VK_ESCAPE;
    if (code == 127 || code == 8) return VK_BACK;
    return code;
}

void kbdemu_type_key(int code) {
    // This must come first, since kbdemu_vk may add Shift to s_oneshot and the next line reads it.
    // With Ctrl locked, 'A' sends Ctrl down, Shift down, A down, A up, Shift up; Ctrl stays down
    // because it is held.
    int vk = kbdemu_vk(code);
    uint8_t down = s_held | s_oneshot;
    for (uint8_t bit : {KM_ALT, KM_CTRL, KM_SHIFT})
        if (down & bit) kbdemu_key_event(0, modifier_vk(bit));
    kbdemu_key_event(0, vk);
    kbdemu_key_event(1, vk);
    for (uint8_t bit : {KM_SHIFT, KM_CTRL, KM_ALT})
        if ((s_oneshot & bit) && !(s_held & bit)) kbdemu_key_event(1, modifier_vk(bit));
    s_oneshot = 0;
}

int kbdemu_key_code(const char *text) {
    // A single character is taken as itself, so a lone '-' is not skipped as a prefix.
    if (text[0] && !text[1]) return uint8_t(text[0]);
    if (text[0] == '-') text++;
    for (const KeyName &k : kbdemu_key_names)
        if (same_name(text, k.name)) return k.code;
    return uint8_t(text[0]);
}

void kbdemu_type_name(const char *text) {
    kbdemu_type_key(kbdemu_key_code(text));
}

void kbdemu_parse(uint8_t c, char *out) {
    out[0] = 0;
    if (s_state == 0) {
        if (c == ESC) {
            s_len = 0, s_cmd[0] = 0, s_state = 2;
            return;
        }
        // The remaining control codes get the bits 0x60 added, so 1 becomes 'a' and 26 becomes
        // 'z'; backspace, tab, line feed, form feed and carriage return pass unchanged.
        if (c >= 0x01 && c <= 0x1F && c != 8 && c != 9 && c != 10 && c != 12 && c != 13)
            c |= 0x60;
        out[0] = char(c), out[1] = 0;
        return;
    }
    if (c == ESC) {
        s_len = 0, s_cmd[0] = 0;
        return;
    }
    // Spaces inside a command are ignored, so "page up" reads as "pageup".
    if (c == ' ') return;
    if (c != '.' && s_len < CMD_MAX) {
        s_cmd[s_len++] = char(c), s_cmd[s_len] = 0;
        return;
    }
    // A '.' ends the command; so does a character at a full buffer, which is dropped.
    s_state = 0;
    run_command(out);
}

void kbdemu_feed_char(uint8_t c) {
    // The longest command is CMD_MAX characters and its NUL, so the copy in run_command fits; any
    // other caller of kbdemu_parse needs as much room.
    char text[CMD_MAX + 2];
    kbdemu_parse(c, text);
    if (text[0]) kbdemu_type_name(text);
}

void kbdemu_type_text(const char *text) {
    // Focus is tested once for the whole text. A text refused here does not reach the parser, so a
    // command begun earlier stays open.
    if (our_window_focused()) return;
    for (const char *p = text; *p; p++) kbdemu_feed_char(uint8_t(*p));
}

uint8_t kbdemu_held() {
    return s_held;
}
uint8_t kbdemu_oneshot() {
    return s_oneshot;
}
int kbdemu_parse_state() {
    return s_state;
}
void kbdemu_reset() {
    // Only the records are cleared; no key-up is sent for a modifier that is still down.
    s_state = 0, s_len = 0, s_cmd[0] = 0, s_held = 0, s_oneshot = 0;
}
