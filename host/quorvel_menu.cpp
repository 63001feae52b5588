// The main menu (resource 112) and the accelerator tables 114 and 115.

#include "host/quorvel.h"

namespace {

using K = MenuRow::Kind;
// The grayed argument is only the state a row starts in. It is true for four commands: 32702,
// 32703, 32706 and 32720.
MenuRow cmd(int id, const char *label, bool grayed = false) {
    return {K::Command, id, label, grayed};
}
// A separator has id 0 and a null label, so a reader of the table must check the kind before using
// the label as text.
MenuRow sep() {
    return {K::Separator, 0, nullptr, false};
}
// The menu is one flat list, and nesting comes from order alone: the rows after a popup belong to
// it until its matching end(). "&File" opens one level and "&Preferences" a second; the first
// end() closes the second, which puts "E&xit" back under File.
MenuRow popup(const char *label) {
    return {K::Popup, 0, label, false};
}
// Closes the innermost open popup. One end() too few or too many would move the rows that follow
// into the wrong menu.
MenuRow end() {
    return {K::PopupEnd, 0, nullptr, false};
}

// The resource as it is, with its own grayed-at-start rows.
// clang-format off
const std::vector<MenuRow> kMenu112 = {
    popup("&File"),
        cmd(32700, "&New...\tCtrl+N"),
        cmd(32701, "&Open...\tCtrl+O"),
        cmd(32702, "&Save...\tCtrl+S", true),
        cmd(32703, "Save &and Open...", true),
        sep(),
        popup("&Preferences"),
            cmd(32704, "Set &Graphics Program..."),
            cmd(32705, "Set &Word Processor..."),
            sep(),
            cmd(32790, "Turn &Activation Beeps On"),
            cmd(32764, "Turn &Sequence Choices Off"),
            cmd(32737, "&Turn Welcome Message Off"),
            cmd(32726, "Turn &Vocabulary Output Labels Off"),
            cmd(32769, "Turn Vocabulary &Instructions Off"),
        end(),
        sep(),
        cmd(40001, "E&xit"),
    end(),
    popup("&Edit"),
        cmd(32707, "&Undo\tCtrl+Z"),
        sep(),
        cmd(32708, "Cu&t\tCtrl+X"),
        cmd(32709, "&Copy\tCtrl+C"),
        cmd(32710, "&Paste\tCtrl+V"),
        cmd(32711, "Cle&ar\tDel"),
        cmd(32712, "Select A&ll\tCtrl+A"),
        sep(),
        cmd(32713, "&Find...\tCtrl+F"),
        cmd(32714, "Find &Next\tF3"),
    end(),
    popup("&Options"),
        cmd(40002, "Go to &Toolbox\tF9"),
        cmd(40004, "User &Defined Key\tF7"),
        cmd(40005, "&Status Key\tF8"),
        cmd(40006, "Setup &Key\tF12"),
        sep(),
        cmd(40003, "&Hide Menu Bar\tF4"),
    end(),
    popup("&Tools"),
        cmd(32718, "&Memory Transfer (QVT)"),
        cmd(32715, "Screen &Capture\tCtrl+G"),
        popup("&Email"),
            cmd(32716, "&Memory Transfer File (QVT)..."),
            cmd(32779, "&Overlay and Icon Index..."),
            cmd(32721, "&Screen Capture File (BMP)..."),
            cmd(32736, "&Vocabulary File (RTF)..."),
        end(),
        sep(),
        cmd(32725, "&Browse Icons"),
        popup("&Keyboard Overlay"),
            cmd(32772, "&Create/Edit Standard..."),
            cmd(32773, "Se&t..."),
            cmd(32776, "Cust&omize..."),
            cmd(32775, "&Print..."),
            cmd(32774, "&Restore Default..."),
            cmd(32777, "&Delete Unused..."),
            cmd(32778, "Create &Icon Index..."),
        end(),
        sep(),
        cmd(32770, "Go to Plankmoor\tCtrl+Shift+S"),
        cmd(32771, "Go to Vistrel/Forewyn\tCtrl+Shift+V"),
    end(),
    popup("&Vocabulary"),
        cmd(32720, "Return to &Emulator\tF2", true),
        popup("Vocabulary &Display Options"),
            cmd(32722, "Core &Key Assignments"),
            popup("&Core Vocabulary (Sequences)"),
                cmd(32730, "&Starts with..."),
                cmd(32731, "&Ends with..."),
                cmd(32732, "&Contains..."),
            end(),
            popup("&Dynamic Activities"),
                cmd(32733, "&Starts with..."),
                cmd(32734, "&Ends with..."),
                cmd(32735, "&Contains..."),
            end(),
            cmd(32728, "Specific &Activity..."),
            cmd(32706, "Play &WAV File...", true),
            cmd(32724, "Look up &Vocabulary Location..."),
            cmd(32727, "&Write with Icons...\tF11"),
        end(),
        popup("Vocabulary &Building"),
            popup("&Dump Vocabulary"),
                cmd(32751, "Dump A&ll Vocab"),
                sep(),
                // Kept doing nothing: the dictionary has its own export on the device.
                cmd(32752, "Dump &Word Prediction"),
                cmd(32761, "Dump &Search Database"),
                cmd(32723, "Dump Speec&h Dictionary"),
                sep(),
                cmd(32762, "View Dump &Files"),
            end(),
            popup("&Load Vocabulary"),
                cmd(32743, "Load A&ll Vocab"),
                cmd(32763, "Load Speec&h Dictionary"),
            end(),
        end(),
    end(),
    popup("&Help"),
        cmd(32739, "&Kelvador ZAVO Help\tF1"),
        sep(),
        cmd(32738, "&Welcome Message..."),
        sep(),
        cmd(40008, "&About Kelvador ZAVO..."),
    end(),
};
// clang-format on

constexpr unsigned XK_F2 = 0xffbf, XK_F3 = 0xffc0, XK_F7 = 0xffc4, XK_F8 = 0xffc5,
                   XK_Delete = 0xffff;
// Letters stay lower case in both tables, even with Shift. Ctrl+V and Ctrl+Shift+V are both 'v'
// and differ only in the PK_SHIFT bit.
constexpr unsigned C = PK_CTRL, CS = PK_CTRL | PK_SHIFT;

// Has no editing keys: Ctrl+Z, X, C, V and F, Del, F3 and Ctrl+S are missing here. Ctrl+G, F7 and
// F8 are in this table only.
const std::vector<Accel> kAccel114 = {
    {'n', C, 32700},  {'o', C, 32701},  {'g', C, 32715},   {XK_F2, 0, 32720},
    {'s', CS, 32770}, {'v', CS, 32771}, {XK_F7, 0, 40004}, {XK_F8, 0, 40005},
};

// Repeats the New, Open, F2 and sibling application rows of table 114, so a change to one of those
// must be made in both. The text after a tab in a menu label binds nothing by itself; a key listed
// in these tables needs its own row.
const std::vector<Accel> kAccel115 = {
    {'n', C, 32700},  {'o', C, 32701},  {'s', C, 32702},       {XK_F2, 0, 32720}, {XK_F3, 0, 32714},
    {'s', CS, 32770}, {'v', CS, 32771}, {'z', C, 32707},       {'x', C, 32708},   {'c', C, 32709},
    {'v', C, 32710},  {'f', C, 32713},  {XK_Delete, 0, 32711},
};

}  // namespace

// The rows are constant and hold the wording for the default preferences: beeps are off by
// default, so that row offers to turn them on. Later label changes go through plat_menu_set_label
// and never show up here. The table is built during static initialisation, so another file's
// static initialiser must not call this.
const std::vector<MenuRow> &app_main_menu() {
    return kMenu112;
}

// An unknown id gets a reference to an empty static table, which stays valid after the return, so
// a caller can loop over the result without a check.
const std::vector<Accel> &app_accel_table(int resource_id) {
    static const std::vector<Accel> none;
    if (resource_id == 114) return kAccel114;
    if (resource_id == 115) return kAccel115;
    return none;
}
