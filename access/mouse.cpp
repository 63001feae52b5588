// Mouse emulation: movements and settings by host type, the button actions, and where they
// go: text commands to the output file for IBM and the MAC types, injected pointer events
// for INTERNAL (only while our window does not have the focus, as for keys).

#include "access/mouse.h"

#include <cstdio>
#include <string>

#include "access/hid.h"
#include "access/review.h"
#include "platform/inject.h"
#include "platform/window.h"
#include "runtime/assert.h"
#include "runtime/settings.h"

namespace {

// Turns numbered mouse functions into pointer actions for the selected host type. mouse_action
// looks up a row of mouse_func_tab. A movement handler only fills in a vector, which the caller
// must pass on, while a setting handler acts at once through mouse_goto, mouse_move, key taps or
// send_text. For a text host, each primitive builds ESC commands ending in a full stop and appends
// them to the output file. For INTERNAL it injects the event into this PC. The host type is read
// from the settings at each step, so no state is kept between calls.
constexpr char ESC = 27;

int host_type() {
    return int(status.get(134, 2, 3));
}
bool internal() {
    return host_type() == HOST_INTERNAL;
}
// When this is false the pointer and button functions drop the event; nothing is queued for later.
bool may_inject() {
    return !plat_window_has_focus();
}

void send_text(const std::string &text) {
    review_file_append(text.c_str());
}
std::string esc_cmd(const char *text) {
    return std::string(1, ESC) + text;
}

// Movement vectors: IBM and INTERNAL, OLDER MAC, NEWER MAC.
struct Vec {
    // Positive dx is to the right and positive dy is down, so LRGUP has a negative dy.
    int dx, dy;
};
// Indexed by movement row: 0..15 are the large steps clockwise from up, 16..23 the small ones,
// also clockwise from up. The diagonals keep about the length of the straight steps: for IBM, (57,
// -57) is about 81 units long, like (0, -81).
const Vec kMoves[NUM_MOUSE_MOVES][3] = {
    {{0, -81}, {0, -90}, {0, -270}},        {{31, -74}, {34, -83}, {104, -249}},
    {{57, -57}, {64, -64}, {190, -190}},    {{74, -31}, {83, -34}, {249, -104}},
    {{81, 0}, {90, 0}, {270, 0}},           {{74, 31}, {83, 34}, {249, 104}},
    {{57, 57}, {64, 64}, {190, 190}},       {{31, 74}, {34, 83}, {104, 249}},
    {{0, 81}, {0, 90}, {0, 270}},           {{-31, 74}, {-34, 83}, {-104, 249}},
    {{-57, 57}, {-64, 64}, {-190, 190}},    {{-74, 31}, {-83, 34}, {-249, 104}},
    {{-81, 0}, {-90, 0}, {-270, 0}},        {{-74, -31}, {-83, -34}, {-249, -104}},
    {{-57, -57}, {-64, -64}, {-190, -190}}, {{-31, -74}, {-34, -83}, {-104, -249}},
    {{0, -11}, {0, -12}, {0, -36}},         {{8, -8}, {8, -8}, {26, -26}},
    {{11, 0}, {12, 0}, {36, 0}},            {{8, 8}, {8, 8}, {26, 26}},
    {{0, 11}, {0, 12}, {0, 36}},            {{-8, 8}, {-8, 8}, {-26, 26}},
    {{-11, 0}, {-12, 0}, {-36, 0}},         {{-8, -8}, {-8, -8}, {-26, -26}},
};
int column() {
    int t = host_type();
    return t == HOST_OLDER_MAC ? 1 : t == HOST_NEWER_MAC ? 2 : 0;
}
// The row is a template argument because a handler receives nothing but dx and dy; each table
// entry is thus its own function.
template <int R> void move_row(int *dx, int *dy) {
    *dx = kMoves[R][column()].dx, *dy = kMoves[R][column()].dy;
}

// Screen positions: x left, centre, right (0..2) and y upper, middle, lower (0..2).
template <int X, int Y> void position_row(int *, int *) {
    int w, h;
    mouse_screen_size(&w, &h);
    // With the INTERNAL size of 639 x 239, the left, centre and right positions are 15, 319 and
    // 616, and the rows are 23, 119 and 231. A stored size of 0 puts every position at (0, 0).
    int x = X == 0 ? int(0.025 * w) : X == 1 ? w / 2 : int(0.965 * w);
    int y = Y == 0 ? h / 10 : Y == 1 ? h / 2 : int(0.97 * h);
    mouse_goto(x, y);
}

// Menu moves: IBM key commands, MAC pointer moves, INTERNAL arrow taps.
struct MenuMove {
    const char *ibm_key;
    // Repeats apply to IBM commands and INTERNAL taps. The MAC vectors already hold the whole
    // distance: DOWN3 is 48 = 3 x 16 or 135 = 3 x 45.
    int times;
    int vk;
    Vec older, newer;
};
const MenuMove kMenuMoves[5] = {
    {"down.", 1, VK_DOWN, {0, 16}, {0, 45}},   {"down.", 3, VK_DOWN, {0, 48}, {0, 135}},
    {"left.", 1, VK_LEFT, {-32, 0}, {-90, 0}}, {"right.", 1, VK_RIGHT, {32, 0}, {90, 0}},
    {"up.", 1, VK_UP, {0, -16}, {0, -45}},
};
template <int K> void menu_move_row(int *, int *) {
    const MenuMove &m = kMenuMoves[K];
    switch (host_type()) {
        case HOST_IBM: {
            std::string t;
            // Gathers the repeats so that they reach the output file in one append.
            for (int i = 0; i < m.times; i++) t += esc_cmd(m.ibm_key);
            send_text(t);
            break;
        }
        case HOST_OLDER_MAC:
            mouse_move(m.older.dx, m.older.dy);
            break;
        case HOST_NEWER_MAC:
            mouse_move(m.newer.dx, m.newer.dy);
            break;
        // The two-bit host type leaves just INTERNAL here.
        default:
            for (int i = 0; i < m.times; i++) kbdemu_tap_vk(m.vk);
    }
}

// MENU k opens the k-th menu of the host's menu bar.
const int kOlderMenuX[8] = {25, 50, 100, 150, 200, 250, 300, 615};
// Indexed by K - 1, in the newer MAC's own units; both position tables need an entry for K = 1 to
// 8.
const int kNewerMenuX[8] = {62, 150, 280, 420, 542, 700, 843, 1715};
template <int K> void comp_menu_row(int *, int *) {
    char t[160];
    switch (host_type()) {
        case HOST_IBM: {
            std::string s = esc_cmd("esc.") + esc_cmd("esc.") + esc_cmd("alt.") + esc_cmd("up.");
            // Counting starts at 1 because the first menu needs no step: K = 1 adds no "right."
            // and K = 4 adds three.
            for (int i = 1; i < K; i++) s += esc_cmd("right.");
            send_text(s);
            break;
        }
        case HOST_OLDER_MAC:
        case HOST_NEWER_MAC: {
            bool older = host_type() == HOST_OLDER_MAC;
            // Homes the pointer, resets, goes to the menu's place, presses the button there and
            // moves down while it is held. The last move equals one DOWN1 step. For K = 3 on the
            // older MAC the target is +100,+10 and the move is +0,+16. The %+d format writes the
            // sign for positive numbers too.
            snprintf(t, sizeof t, "%c,goto,+0,+0.%c,moureset.%c,goto,%+d,%+d.%c,moulock.%c,move,+0,%+d.",
                     ESC, ESC, ESC, older ? kOlderMenuX[K - 1] : kNewerMenuX[K - 1],
                     older ? 10 : 25, ESC, ESC, older ? 16 : 45);
            send_text(t);
            break;
        }
        default:
            for (int vk : {VK_ESCAPE, VK_ESCAPE, VK_LMENU, VK_UP}) kbdemu_tap_vk(vk);
            for (int i = 1; i < K; i++) kbdemu_tap_vk(VK_RIGHT);
    }
}

// Nudges: MAC types only.
template <int Dir> void nudge_row(int *, int *) {
    int t = host_type();
    if (t != HOST_OLDER_MAC && t != HOST_NEWER_MAC) return;
    int h = t == HOST_OLDER_MAC ? 26 : 70;
    int w = status.u16(183);
    // Goes up, sideways and back down by the same height, so the net movement is horizontal. A
    // calibrated width of 640 gives 640 / 30 = 21 units, with the sign of Dir.
    mouse_move(0, -h);
    mouse_move(Dir * (w / 30), 0);
    mouse_move(0, h);
}

// Indexed by the low two bits of the button action; the order must match the press, release, click
// and double-click cases in mouse_button.
const char *const kButtonWords[4] = {"moulock", "mourel", "click", "dblclick"};

}  // namespace

// The order is fixed: mouse_action, the pickers' index tables and kMoves rely on it. The name does
// not identify a row by itself, as eight rows share COMPMENU.
const MouseFunc mouse_func_tab[NUM_MOUSE_MOVES + NUM_MOUSE_SETS] = {
    {move_row<0>, 1117, "LRGUP"},
    {move_row<1>, 1118, "LRGU&R1"},
    {move_row<2>, 1119, "LRGU&R2"},
    {move_row<3>, 1120, "LRGU&R3"},
    {move_row<4>, 1121, "LRGRIGHT"},
    {move_row<5>, 1122, "LRGD&R1"},
    {move_row<6>, 1123, "LRGD&R3"},
    {move_row<7>, 1124, "LRGD&R2"},
    {move_row<8>, 1125, "LRGDOWN"},
    {move_row<9>, 1126, "LRGD&L3"},
    {move_row<10>, 1127, "LRGD&L2"},
    {move_row<11>, 1128, "LRGD&L1"},
    {move_row<12>, 1129, "LRGLEFT"},
    {move_row<13>, 1130, "LRGU&L3"},
    {move_row<14>, 1131, "LRGU&L1"},
    {move_row<15>, 1132, "LRGU&L2"},
    {move_row<16>, 1133, "SMUP"},
    {move_row<17>, 1134, "SMU&R"},
    {move_row<18>, 1135, "SMRIGHT"},
    {move_row<19>, 1136, "SMD&R"},
    {move_row<20>, 1137, "SMDOWN"},
    {move_row<21>, 1138, "SMD&L"},
    {move_row<22>, 1139, "SMLEFT"},
    {move_row<23>, 1140, "SMU&L"},
    {position_row<0, 0>, 1141, "ULEFT"},
    {position_row<1, 0>, 1142, "UCENTER"},
    {position_row<2, 0>, 1143, "URIGHT"},
    {position_row<0, 1>, 1144, "MLEFT"},
    {position_row<1, 1>, 1145, "CENTER"},
    {position_row<2, 1>, 1146, "MRIGHT"},
    {position_row<0, 2>, 1147, "LLEFT"},
    {position_row<1, 2>, 1148, "LCENTER"},
    {position_row<2, 2>, 1149, "LRIGHT"},
    {menu_move_row<0>, 1150, "DOWN1"},
    {menu_move_row<1>, 1151, "DOWN3"},
    {menu_move_row<2>, 1152, "LEFT1"},
    {menu_move_row<3>, 1153, "RIGHT1"},
    {menu_move_row<4>, 1154, "UP1"},
    {comp_menu_row<1>, 1155, "COMPMENU"},
    {comp_menu_row<2>, 1156, "COMPMENU"},
    {comp_menu_row<3>, 1157, "COMPMENU"},
    {comp_menu_row<4>, 1158, "COMPMENU"},
    {comp_menu_row<5>, 1159, "COMPMENU"},
    {comp_menu_row<6>, 1160, "COMPMENU"},
    {comp_menu_row<7>, 1161, "COMPMENU"},
    {comp_menu_row<8>, 1162, "COMPMENU"},
    {nudge_row<-1>, 1173, "NUDGEL"},
    {nudge_row<1>, 1174, "NUDGER"},
};

// Indexed by the button picker's result; the label is what the cell shows and speaks, the name
// gives its icon text.
const MouseButtonLabel mouse_button_tab[MOUSE_BUTTON_CMDS] = {
    {1175, 1176}, {1177, 1178}, {1179, 1180}, {1181, 1182},
    {1183, 1184}, {1185, 1186}, {1187, 1188}, {1189, 1190},
};

// Row 24 is the last movement and returns 1; row 25 is the first setting and returns 0 after
// running. A row out of range leaves dx and dy as they were.
int mouse_action(int row, int *dx, int *dy) {
    if (row < 1 || row > NUM_MOUSE_MOVES + NUM_MOUSE_SETS) return 0;
    mouse_func_tab[row - 1].handler(dx, dy);
    return row <= NUM_MOUSE_MOVES;
}

void mouse_screen_size(int *w, int *h) {
    switch (host_type()) {
        case HOST_IBM:
            *w = status.u16(179), *h = status.u16(181);
            break;
        case HOST_INTERNAL:
            *w = 639, *h = 239;
            break;
        // Both MAC types share one calibrated size, so calibrating one replaces the other's.
        default:
            *w = status.u16(183), *h = status.u16(185);
    }
}

void mouse_move(int dx, int dy) {
    if (internal()) {
        if (may_inject()) plat_inject_move_rel(dx, dy);
        return;
    }
    char t[48];
    // For example, (8, -8) is written as ESC followed by ",move,+8,-8."
    snprintf(t, sizeof t, "%c,move,%+d,%+d.", ESC, dx, dy);
    send_text(t);
}

void mouse_goto(int x, int y) {
    if (internal()) {
        // Scales from a 640 x 240 grid to the 0..65535 range of absolute injection: x = 320
        // becomes 32767.
        if (may_inject()) plat_inject_move_abs(x * 65535 / 640, y * 65535 / 240);
        return;
    }
    char t[48];
    snprintf(t, sizeof t, "%c,goto,%+d,%+d.", ESC, x, y);
    send_text(t);
}

void mouse_button(int button_act) {
    ASSERT(button_act >= 0);
    ASSERT(button_act < MOUSE_BUTTON_CMDS);
    if (button_act < 0 || button_act >= MOUSE_BUTTON_CMDS) return;
    // Bits 0-1 choose the action and bit 2 the right button: 6 is a click (2) with the right
    // button (4).
    int action = button_act & 3;
    bool right = button_act & 4;
    if (!internal()) {
        char t[48];
        snprintf(t, sizeof t, "%c,%s,%s.", ESC, kButtonWords[action], right ? "right" : "left");
        send_text(t);
        return;
    }
    if (!may_inject()) return;
    int b = right ? 3 : 1;
    if (action == 0 || action == 1) {
        plat_inject_button(b, action == 0);
        return;
    }
    // A click is action 2 and runs the loop once; a double click is action 3 and runs it twice,
    // with each press paired with its release.
    for (int i = 0; i < action - 1; i++) {
        plat_inject_button(b, true);
        plat_inject_button(b, false);
    }
}
