#pragma once
// Keyboard emulation toward a host computer: the USB keyboard layouts and link, and the
// interpreter that types the output text into the other programs of this PC (the host
// computer type INTERNAL).

#include <cstdint>

// ---- USB keyboard layouts ----
constexpr int NUM_KBD_LAYOUTS = 7;
// One character of a layout: its key usage and modifiers, and the dead key typed before it
// (usage 0: none). Usage 0 means the layout cannot type the character.
struct HidKey {
    uint8_t usage, mods, dead_usage, dead_mods;
};
enum : uint8_t { HID_LSHIFT = 0x02, HID_ALTGR = 0x40 };
// The tables by layout index (US, UK, German, Swiss, French, French Canadian, Dutch), each
// indexed by the Windows-1252 character code.
extern const HidKey hid_layouts[NUM_KBD_LAYOUTS][256];
// The layout names' prompt ids, by index.
extern const int hid_layout_names[NUM_KBD_LAYOUTS];
// Selects the computer-access keyboard layout (the [Globals] KbdLayout value).
void hid_set_layout(int layout);
// The current layout's table.
const HidKey *hid_current_layout();
// 1 while the USB keyboard link is present; it never is here.
int hid_link_present();
// The USB send of count bytes: nothing goes anywhere, and the result is 1.
int hid_send(const uint8_t *bytes, int count);

// ---- the keyboard-emulation interpreter ----
// Virtual-key codes the interpreter and the mouse functions press.
enum {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
    VK_CONTROL = 0x11, VK_MENU = 0x12, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
    VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
    VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D,
    VK_DELETE = 0x2E, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91, VK_LMENU = 0xA4, VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB,
    VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF,
    VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
};
// Modifier bits of the held and one-shot modifiers.
enum : uint8_t { KM_CTRL = 1, KM_SHIFT = 2, KM_ALT = 4 };
// Codes of named keys: KEY_NAMED + the virtual key, apart from the character codes 0..255.
constexpr int KEY_NAMED = 0x100;

// Types the NUL-terminated text into the program that has the keyboard focus; nothing while
// our own window has it.
void kbdemu_type_text(const char *text);
// One character through the command parser; what it hands back is typed.
void kbdemu_feed_char(uint8_t c);
// The parser: a text to type in out (empty: nothing), one character per call.
void kbdemu_parse(uint8_t c, char *out);
void kbdemu_type_name(const char *text);
// A one-character text's character, else the code of a key name (a leading '-' skipped),
// else the name's first character.
int kbdemu_key_code(const char *text);
// The virtual key that types code; sets the one-shot Shift where the character needs it.
int kbdemu_vk(int code);
// Presses the modifiers, taps the key, lets the one-shot modifiers go.
void kbdemu_type_key(int code);
void kbdemu_key_event(int up, int vk);
// Lets go of the held modifiers in mask (0: all) and clears those bits.
void kbdemu_release(uint8_t mask);
// A single tap of a virtual key, under the same focus condition as typing.
void kbdemu_tap_vk(int vk);
// The interpreter's state, for tests: held and one-shot modifiers, the parse state.
uint8_t kbdemu_held();
uint8_t kbdemu_oneshot();
int kbdemu_parse_state();
// Back to the start-up state, with nothing pressed (tests).
void kbdemu_reset();
