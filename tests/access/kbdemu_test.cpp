#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/hid.h"
#include "platform/inject.h"
#include "platform/window.h"

namespace {

struct KeyboardEmulation : ::testing::Test {
    void SetUp() override {
        kbdemu_reset();
        win.created = true;
        plat_set_window(&win);
        plat_set_injector(&inj);
    }
    void TearDown() override {
        kbdemu_reset();
        plat_set_injector(nullptr);
        plat_set_window(nullptr);
    }
    std::string events() {
        std::string s;
        for (const std::string &e : inj.events) s += (s.empty() ? "" : ", ") + e;
        inj.events.clear();
        return s;
    }
    FakeInjector inj;
    FakeWindow win;
};

// A tap of vk.
std::string T(const char *vk) {
    return std::string("down ") + vk + ", up " + vk;
}

TEST_F(KeyboardEmulation, TextsBecomeKeyEvents) {
    struct Case {
        std::vector<std::string> texts;
        std::string events;
    };
    const Case cases[] = {
        {{"a1 "}, T("0x41") + ", " + T("0x31") + ", " + T("0x20")},
        {{"A"}, "down 0x10, " + T("0x41") + ", up 0x10"},
        {{"~"}, "down 0x10, " + T("0xC0") + ", up 0x10"},
        {{":;"}, "down 0x10, " + T("0xBA") + ", up 0x10, " + T("0xBA")},
        {{"!?"}, "down 0x10, " + T("0x31") + ", up 0x10, down 0x10, " + T("0xBF") + ", up 0x10"},
        // Control bytes become letters, apart from BS, TAB, LF, FF and CR.
        {{"\x01\x1a"}, T("0x41") + ", " + T("0x5A")},
        {{"\x08\x09\x0d\x7f"}, T("0x08") + ", " + T("0x09") + ", " + T("0x0D") + ", " + T("0x08")},
        // Combine shift and ctrl, then a: Ctrl+Shift+A, nothing left down.
        {{"\x1b,combine,shift,ctrl,a."},
         "down 0x11, down 0x10, " + T("0x41") + ", up 0x10, up 0x11"},
        {{"\x1b,COMBINE,Alt,del."}, "down 0x12, " + T("0x2E") + ", up 0x12"},
        // Hold shift once, then twice (which cancels it).
        {{"\x1b,hold,shift.a"}, "down 0x10, " + T("0x41") + ", up 0x10"},
        {{"\x1b,hold,shift.\x1b,hold,shift.a"}, T("0x41")},
        {{"\x1b,hold,shift,shift.a"}, T("0x41")},
        // A lock of alt holds it through every key until a bare rel.
        {{"\x1b,lock,alt.ab\x1b,rel.c"},
         "down 0x12, down 0x12, " + T("0x41") + ", down 0x12, " + T("0x42") + ", up 0x12, " +
             T("0x43")},
        {{"\x1b,lock,alt,alt.\x1b,lock,lalt."}, "down 0x12"},
        {{"\x1b,lock,ctrl,shift.\x1b,rel,shift."}, "down 0x11, down 0x10, up 0x10"},
        // Key names, blanks inside a command ignored.
        {{"\x1b" "esc.\x1b" "F12.\x1b" "kp midl.\x1b" "-up.\x1b" "comma.\x1b" "lshift."},
         T("0x1B") + ", " + T("0x7B") + ", " + T("0x0C") + ", " + T("0x26") + ", " + T("0xBC") +
             ", " + T("0x10")},
        {{"\x1b~."}, "down 0x10, " + T("0xC0") + ", up 0x10"},
        // "shift" is a modifier name only: as a key it types its first letter; so does an
        // unknown name.
        {{"\x1bshift.\x1bhello."}, T("0x53") + ", " + T("0x48")},
        // ESC inside a command starts it again.
        {{"\x1bhel\x1btab."}, T("0x09")},
        // A command split over two texts.
        {{"\x1b,comb", "ine,ctrl,c."}, "down 0x11, " + T("0x43") + ", up 0x11"},
        // 62 characters are kept; the 63rd ends the command and is dropped, so the '.' after
        // it is a plain character.
        {{"\x1bq" + std::string(61, 'x') + "Z."}, T("0x51") + ", " + T("0xBE")},
    };
    for (const Case &c : cases) {
        kbdemu_reset();
        inj.events.clear();
        for (const std::string &t : c.texts) kbdemu_type_text(t.c_str());
        EXPECT_EQ(events(), c.events) << c.texts[0];
    }
}

TEST_F(KeyboardEmulation, OneShotModifiersAreClearedAndHeldOnesKept) {
    kbdemu_type_text("\x1b,lock,ctrl.\x1b,hold,alt.");
    EXPECT_EQ(kbdemu_held(), KM_CTRL);
    EXPECT_EQ(kbdemu_oneshot(), KM_ALT);
    kbdemu_type_text("x");
    EXPECT_EQ(kbdemu_held(), KM_CTRL);
    EXPECT_EQ(kbdemu_oneshot(), 0);
    EXPECT_EQ(events(), "down 0x11, down 0x12, down 0x11, " + T("0x58") + ", up 0x12");
}

TEST_F(KeyboardEmulation, NothingIsTypedWhileOurWindowHasTheFocus) {
    win.focused = true;
    kbdemu_type_text("\x1b,lock,ctrl.ab");
    kbdemu_tap_vk(VK_DOWN);
    EXPECT_EQ(events(), "");
    EXPECT_EQ(kbdemu_parse_state(), 0);
    EXPECT_EQ(kbdemu_held(), 0);
    // A command begun before the focus came stays begun.
    win.focused = false;
    kbdemu_type_text("\x1b" "ta");
    win.focused = true;
    kbdemu_type_text("x.");
    win.focused = false;
    kbdemu_type_text("b.");
    EXPECT_EQ(events(), T("0x09"));
    kbdemu_tap_vk(VK_DOWN);
    EXPECT_EQ(events(), T("0x28"));
}

TEST_F(KeyboardEmulation, ExitLetsGoOfLockedModifiers) {
    kbdemu_type_text("\x1b,lock,ctrl,alt.\x1b,hold,shift.");
    events();
    kbdemu_release(0);
    EXPECT_EQ(events(), "up 0x11, up 0x12");
    EXPECT_EQ(kbdemu_held(), 0);
    EXPECT_EQ(kbdemu_oneshot(), 0);
    kbdemu_release(0);
    EXPECT_EQ(events(), "");
}

TEST_F(KeyboardEmulation, KeyCodes) {
    EXPECT_EQ(kbdemu_key_code("x"), 'x');
    EXPECT_EQ(kbdemu_key_code("-"), '-');
    EXPECT_EQ(kbdemu_key_code("PgDn"), KEY_NAMED + VK_NEXT);
    EXPECT_EQ(kbdemu_key_code("-kpenter"), KEY_NAMED + VK_RETURN);
    EXPECT_EQ(kbdemu_key_code("control"), 'c');
    EXPECT_EQ(kbdemu_key_code("rightcontrol"), KEY_NAMED + VK_CONTROL);
    EXPECT_EQ(kbdemu_key_code("kp7"), KEY_NAMED + VK_NUMPAD0 + 7);
    EXPECT_EQ(kbdemu_key_code("kpslash"), KEY_NAMED + VK_DIVIDE);
    EXPECT_EQ(kbdemu_key_code("ups"), 'u');
}

}  // namespace
