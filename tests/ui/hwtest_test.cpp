/*
 * Runs the Hardware Tests menu from a script of menu keys and checks what its tests speak, draw
 * and leave in the settings. The light, switch and touchscreen tests read the key ring while they
 * run, so StepPump feeds them: a step pushes a key, moves the mouse or looks at the pixels. Checks
 * made inside a step see the page while it is still up; those after hardware_tests_menu() see what
 * it left behind. The fixture empties the shared key table, so that a key means only what the test
 * gives it, and puts it back afterwards.
 */
#include "ui/hwtest.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/scan.h"
#include "host/face.h"
#include "platform/pump.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/timers.h"
#include "runtime/toolbox_keys.h"
#include "tests/ui/setup_fixture.h"
#include "ui/debug.h"
#include "vocabulary/keytab.h"

using namespace setup_test;

namespace {

// The test loops read the key ring and pump between reads: each pump step runs the next
// step of the list (once the ring is empty), then the ending step again and again.
struct StepPump : PumpBackend {
    std::vector<std::function<void()>> steps;
    std::function<void()> end;
    // Goes up as each step is started, so after a run it tells how far the list got. The tests
    // compare it with the list length to see that the hardware test did not end before its last
    // key.
    size_t next = 0;
    void pump(bool) override {
        // Comes before the ring check, so timers move on even while a key is still waiting to be
        // read.
        timer_interrupt();
        // A waiting key holds back the next step. In the list press(17), check, the check
        // therefore runs only after key 17 has been taken from the ring.
        if (!key_ring_empty()) return;
        if (next < steps.size())
            steps[next++]();
        else if (end)
            end();
    }
    void wake() override {}
};
// plat_set_pump() is given this object's address, so SetUp() assigns a fresh StepPump into it
// instead of making another. That also drops the steps of the previous test, which refer to locals
// that are gone.
StepPump pump;

constexpr int KEY = 5;  // row 0, column 5

class HwTests : public SetupPages {
  protected:
    void SetUp() override {
        SetupPages::SetUp();
        memcpy(saved_keys, keytab, sizeof saved_keys);
        // The size comes from saved_keys, which has N_KEYS records of KEY_REC_SIZE bytes;
        // clearing, saving and restoring must all cover the same range.
        memset(keytab, 0, sizeof saved_keys);
        // Starts from entry mode 0 with the toolbox closed. The switch and touchscreen tests
        // change these same bits to choose which key layer counts.
        status.set(10, 1, 2, 0);
        status.set_bit(10, 3, false);
        pump = StepPump{};
        plat_set_pump(&pump);
        io_reset_for_test();
        face_reset_for_test();
    }
    void TearDown() override {
        // Without this the platform would keep calling the steps of a finished test.
        plat_set_pump(nullptr);
        rk_set_marker(0);
        memcpy(keytab, saved_keys, sizeof saved_keys);
        io_reset_for_test();
        face_reset_for_test();
        SetupPages::TearDown();
    }
    // Starts the list at 0 again, so one test can run several cases in a loop. The end function
    // may be null when a key in the list ends the hardware test.
    static void steps(std::vector<std::function<void()>> s, std::function<void()> end) {
        pump.steps = std::move(s);
        pump.end = std::move(end);
        pump.next = 0;
    }
    static std::function<void()> press(int key) {
        // Nothing is pushed here: the key goes into the ring when the pump reaches this step.
        // Adding 0x8000 to the key number makes it a release.
        return [key] { PushKey(key, 1); };
    }
    // The value spoken after a row's label by Speak Display.
    static std::string spoken_value(const char *label) {
        // Looks for three pieces in a row: label, " = ", value. find() also matches part of a
        // text, so "Treble" would fit "Earphone Treble" too; the first match is taken, and the
        // plain row must be spoken before the earphone one.
        for (size_t i = 0; i + 2 < said.size(); i++)
            if (said[i].find(label) != std::string::npos && said[i + 1] == " = ")
                return said[i + 2];
        return "<not spoken>";
    }
    uint8_t saved_keys[N_KEYS][KEY_REC_SIZE];
};

TEST_F(HwTests, NothingOpensWhileRandomKeysRun) {
    rk_set_marker(1);
    script({CH('1')});
    hardware_tests_menu();
    EXPECT_EQ(in_menu, 0);
    // The '1' is still in the script: the menu gave up before reading a key.
    EXPECT_EQ(getnext_script_left_for_test(), 1);
    EXPECT_STRNE(menu_title, "Hardware Tests");
}

TEST_F(HwTests, SpeechAmpForcesVolumesAndVoiceAndRestoresThem) {
    // These start values differ from the 10 that the page is to speak, so 3 -> 10 -> 3 shows both
    // the forcing and the restoring.
    status.b[6] = 3;
    status.b[7] = 14;
    status.b[127] = 0x35;
    // The test's second page spoken, then OK, then OK of Hardware Tests.
    script({CH('4'), FN(FN_MORE_ITEMS), FN(FN_SPEAK_DISPLAY), FN(FN_OK), FN(FN_OK)});
    hardware_tests_menu();
    EXPECT_EQ(spoken_value("Speaker Volume"), "10");
    EXPECT_EQ(spoken_value("Earphone Volume"), "10");
    EXPECT_EQ(status.b[6], 3);
    EXPECT_EQ(status.b[7], 14);
    EXPECT_EQ(status.b[127], 0x35);
    EXPECT_EQ(in_menu, 0);
}

TEST_F(HwTests, TrebleAndBassStepWrapShowAndReset) {
    // Both values start at an end of the range 0 to 12, so a single step is enough to wrap them.
    globals.Treble.value = 12;
    globals.Bass.value = 0;
    globals.EarTreble.value = 0;
    globals_dirty = 0;
    script({CH('4'), FN(FN_MORE_ITEMS), FN(FN_SPEAK_DISPLAY), CH('3'), FN(FN_DOWN), CH('4'),
            CH('5'), FN(FN_SPEAK_DISPLAY)});
    hardware_tests_menu();
    // Speak Display before and after: Treble 12 -> 0, Bass 0 -> 12 (stepping back), Earphone
    // Treble 0 -> 1 (another row ends the stepping back). The shown value is 2 v - 12; its
    // minus sign is spoken as a pause.
    size_t half = said.size() / 2;
    // The split in the middle relies on both readings having the same number of spoken pieces.
    // spoken_value() searches the fixture's said, so said first holds only the second reading and
    // is then set to the first.
    std::vector<std::string> first(said.begin(), said.begin() + long(half));
    said.erase(said.begin(), said.begin() + long(half));
    EXPECT_EQ(spoken_value("Treble"), " 12");
    EXPECT_EQ(spoken_value("Bass"), "12");
    EXPECT_EQ(spoken_value("Earphone Treble"), " 10");
    said = first;
    EXPECT_EQ(spoken_value("Treble"), "12");
    EXPECT_EQ(spoken_value("Bass"), " 12");
    EXPECT_EQ(globals.Treble.value, 0);
    EXPECT_EQ(globals.Bass.value, 12);
    EXPECT_EQ(globals.EarTreble.value, 1);
    // The flag was cleared before the run, so the steps themselves have set it.
    EXPECT_EQ(globals_dirty, 1);

    // Event 4 gives the defaults: treble 5, bass 3.
    script({CH('4'), FN(FN_MORE_ITEMS), FN(FN_RESET_DEFAULT), CH('3'), FN(FN_RESET_DEFAULT),
            CH('4'), FN(FN_RESET_DEFAULT), CH('6')});
    hardware_tests_menu();
    EXPECT_EQ(globals.Treble.value, 5);
    EXPECT_EQ(globals.Bass.value, 3);
    EXPECT_EQ(globals.EarBass.value, 3);
}

TEST_F(HwTests, SerialTestFailsRetriesOnYesAndSetsTheBaudRateAgain) {
    // The 5 stored here is the rate expected back in "baud(5,0)".
    status.set(133, 0, 3, 5);
    // Yes runs the test once more and No gives up, which makes two message boxes.
    box.answers = {IDYES, IDNO};
    script({CH('3')});
    hardware_tests_menu();
    ASSERT_EQ(box.shown.size(), 2u);
    for (const auto &s : box.shown) EXPECT_EQ(s.text, "Serial port test failed. Try again?");
    // One entry although the test ran twice: the rate is set again once, not after each attempt.
    EXPECT_EQ(calls, (std::vector<std::string>{"baud(5,0)"}));
    EXPECT_EQ(notice_up, 0);
}

// The light of location 1..128 drawn lit: its pixels differ from the face's own.
bool light_lit(int loc, const std::vector<uint32_t> &unlit) {
    // Lights stand 16 to a row, 46 pixels apart and 39 down, with locations counted from 1.
    // Location 18 gives 17 % 16 = 1 and 17 / 16 = 1, so its 6 by 6 square starts at x = 53, y =
    // 320.
    int x = 46 * ((loc - 1) % 16) + 7, y = 39 * ((loc - 1) / 16) + 281;
    for (int j = 0; j < 6; j++)
        for (int i = 0; i < 6; i++)
            if (disp_pixel(x + i, y + j) != unlit[size_t(j * 6 + i)]) return true;
    return false;
}
std::vector<uint32_t> light_pixels(int loc) {
    // Must use the same square and the same row by row order as light_lit(), which looks up pixel
    // (i, j) at j * 6 + i.
    int x = 46 * ((loc - 1) % 16) + 7, y = 39 * ((loc - 1) / 16) + 281;
    std::vector<uint32_t> px;
    for (int j = 0; j < 6; j++)
        for (int i = 0; i < 6; i++) px.push_back(disp_pixel(x + i, y + j));
    return px;
}

TEST_F(HwTests, KeyboardLedKeyTurnsItsLightOffAndRowKeyRestores) {
    // Key 17 is row 1, column 1: location 18. Key 18 stays lit.
    std::vector<uint32_t> off18 = light_pixels(18), off19 = light_pixels(19);
    bool lit18 = true, lit19 = false, all_lit = false;
    // The first step only looks, to see both lights on before a key is pressed. Row key 128 is
    // last in the list and ends the test, so no ending step is given.
    steps({[&] { all_lit = light_lit(18, off18) && light_lit(19, off19); }, press(17),
           [&] { lit18 = light_lit(18, off18), lit19 = light_lit(19, off19); }, press(128)},
          nullptr);
    script({CH('6')});
    hardware_tests_menu();
    EXPECT_TRUE(all_lit);
    EXPECT_FALSE(lit18);
    EXPECT_TRUE(lit19);
    EXPECT_FALSE(light_lit(19, off19));  // back to normal: no prediction, nothing lit
    EXPECT_EQ(pump.next, 4u);
}

// ---- switch test

bool box_lit(int x, int y) {
    // One pixel, 2 right and 2 down from the given point, stands for the whole box.
    return disp_pixel(x + 2, y + 2) == palette_rgb(29);
}

struct EndCase {
    const char *what;
    int mode;  // entry mode, or -1 for the toolbox open
    // Gives the key its ending meaning in the layer of this mode. It is a plain function pointer,
    // so the lambdas can't capture and get the key as an argument.
    void (*define)(int key);
};

int toolbox_key_with(int fn, int ch) {
    for (int k = 0; k < 128; k++) {
        uint8_t e[4];
        toolbox_key_entry(k, e);
        // e[0] is compared as the function code and e[1] as the character. With fn 0 only keys
        // without a function code count: (129, 0) finds the first OK key, (0, '9') the first '9'.
        // The result is -1 if there is none, which callers must check.
        if ((fn && e[0] == fn) || (!fn && !e[0] && e[1] == ch)) return k;
    }
    return -1;
}

TEST_F(HwTests, SwitchTestLightsBoxesBeepsAndEndsOnOkInEveryMode) {
    const EndCase cases[] = {
        {"spelling '8'", 0, [](int k) { keytab[k][KEYREC_SPELL] = '8'; }},
        {"spelling OK", 1,
         [](int k) {
             keytab[k][KEYREC_SPELL] = 129;
             // The flag goes with the code 129 in the spelling layer; the computer layer has its
             // own, KEYF_COMPFUN, and the icon layer case sets none.
             keytab[k][KEYREC_FLAGS] = KEYF_SPELLFUN;
         }},
        {"icon layer OK", 2, [](int k) { keytab[k][KEYREC_SEMBLEX] = 129; }},
        {"computer '8'", 3, [](int k) { keytab[k][KEYREC_COMP] = '8'; }},
        {"computer OK", 3,
         [](int k) {
             keytab[k][KEYREC_COMP] = 129;
             keytab[k][KEYREC_FLAGS] = KEYF_COMPFUN;
         }},
    };
    for (const EndCase &c : cases) {
        // Without this the ending key of the previous mode would still be defined in its layer.
        memset(keytab, 0, sizeof saved_keys);
        status.set(10, 1, 2, unsigned(c.mode));
        c.define(KEY);
        keytab[KEY + 1][KEYREC_SPELL] = 'x';
        bool tools_lit = false, tools_dark = false, down_lit = false, running = false;
        // The counter runs on from case to case, so only the difference tells about this one.
        int beeps = win.beeps;
        // KEY must stay last, because it ends the test. The steps before it light and darken the
        // box of key 208, light that of a posted switch, and press a key that only beeps.
        steps({press(208), [&] { tools_lit = box_lit(60, 67); }, press(208 | 0x8000),
               [&] { tools_dark = !box_lit(60, 67); }, [] { scan_post_switch(4, 1); },
               [&] {
                   down_lit = box_lit(333, 205), running = switch_test_running != 0;
                   if (c.mode == 0) save_png("hwtest-switch.png");
               },
               press(KEY + 1), press((KEY + 1) | 0x8000), press(KEY)},
              [] { PushKey(128, 1); });
        script({CH('2')});
        hardware_tests_menu();
        EXPECT_TRUE(tools_lit) << c.what;
        EXPECT_TRUE(tools_dark) << c.what;
        EXPECT_TRUE(down_lit) << c.what;
        EXPECT_TRUE(running) << c.what;
        EXPECT_EQ(win.beeps - beeps, 1) << c.what;  // the other key, not its release
        // A smaller number means that an earlier key ended the test.
        EXPECT_EQ(pump.next, pump.steps.size()) << c.what << ": ended early or late";
        EXPECT_EQ(switch_test_running, 0) << c.what;
    }
    // The toolbox open: its own key table decides.
    status.set_bit(10, 3, true);
    int ok = toolbox_key_with(129, 0);
    ASSERT_GE(ok, 0);
    steps({press(ok)}, [] { PushKey(128, 1); });
    script({CH('2')});
    hardware_tests_menu();
    EXPECT_EQ(pump.next, 1u);
    EXPECT_EQ(switch_test_running, 0);
}

// ---- touchscreen test

int count_colour(int colour, int x1, int y1, int x2, int y2) {
    int n = 0;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) n += disp_pixel(x, y) == palette_rgb(colour);
    return n;
}

TEST_F(HwTests, TouchscreenDrawsInsideTheDisplayClearsAndEnds) {
    keytab[KEY][KEYREC_SPELL] = '8';
    keytab[KEY + 1][KEYREC_SPELL] = '9';
    std::vector<uint32_t> before;
    int page = -1, after_clear = -1, after_row_clear = -1;
    bool at_press = false, at_corner = false, at_far_corner = false, cleared_246 = false;
    // Covers the display area, x 50 to 689 and y 22 to 261. The page may have pixels of this
    // colour itself, so later counts are compared with the first one and not with 0.
    auto dots = [] { return count_colour(29, 50, 22, 689, 261); };
    auto is29 = [](int x, int y) { return disp_pixel(x, y) == palette_rgb(29); };
    steps({[&] {
               const uint32_t *px = disp_face_pixels();
               before.assign(px, px + SCREEN_W * SCREEN_H);
               page = dots();
           },
           [] { io_mouse_button(100, 100, 1); }, [] { io_mouse_motion(52, 24); },
           [] { io_mouse_motion(20, 150); }, [] { io_mouse_motion(300, 300); },
           [] { io_mouse_motion(690, 262); }, [] { io_mouse_button(300, 300, 0); },
           [&] {
               // A touch draws a 5 by 5 square around its point: 100 gives 98 to 102, so 97 and
               // 103 stay clear.
               at_press = is29(98, 98) && is29(102, 102) && !is29(103, 103) && !is29(97, 100);
               // The point (52, 24) gives 50 to 54 by 22 to 26, which just fits into the corner.
               at_corner = is29(50, 26) && is29(54, 22) && !is29(55, 27);
               // The point (690, 262) lies one pixel outside both ways. Of its square, which
               // starts at (688, 260), only 2 by 2 pixels fall inside the area and are drawn.
               at_far_corner = is29(688, 260) && is29(689, 261) && !is29(687, 259);
               save_png("hwtest-touchscreen.png");
           },
           press(KEY),
           [&] {
               after_clear = dots();
               cleared_246 = disp_pixel(100, 100) == palette_rgb(246);
           },
           [] { io_mouse_button(120, 120, 1); }, [] { io_mouse_button(120, 120, 0); }, press(128),
           [&] { after_row_clear = dots(); }, press(KEY + 1)},
          [] { PushKey(129, 1); });
    script({CH('1')});
    hardware_tests_menu();
    EXPECT_EQ(pump.next, pump.steps.size());
    EXPECT_TRUE(at_press);
    EXPECT_TRUE(at_corner);
    EXPECT_TRUE(at_far_corner);
    EXPECT_TRUE(cleared_246);
    EXPECT_EQ(after_clear, page);
    // Row key 128 clears the drawing here, whereas in the light test it ends the test.
    EXPECT_EQ(after_row_clear, page);
    ASSERT_EQ(before.size(), size_t(SCREEN_W * SCREEN_H));
    const uint32_t *px = disp_face_pixels();
    // Compares with the picture taken before the first touch. The points (20, 150) and (300, 300)
    // lie outside the area and must leave no trace.
    int outside_changed = 0;
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++)
            if ((x < 50 || x > 689 || y < 22 || y > 261) &&
                px[y * SCREEN_W + x] != before[size_t(y * SCREEN_W + x)])
                outside_changed++;
    EXPECT_EQ(outside_changed, 0);
}

// A toolbox key that is neither an end key nor the clearing '8'.
int toolbox_key_ending_nothing() {
    for (int k = 0; k < 128; k++) {
        uint8_t e[4];
        toolbox_key_entry(k, e);
        if (e[0] != 112 && e[0] != 129 && e[1] != '8' && e[1] != '9') return k;
    }
    return -1;
}

TEST_F(HwTests, TouchscreenEndKeysWithTheToolboxOpenAndClosed) {
    struct Case {
        const char *what;
        bool toolbox;
        // Finds the key and, for the toolbox-closed table cases, also defines it, so it has to run
        // after the key table is cleared.
        std::function<int()> key;
    };
    const Case cases[] = {
        {"'9'", false, [] { return keytab[KEY][KEYREC_SPELL] = '9', KEY; }},
        {"OK", false,
         [] {
             keytab[KEY][KEYREC_SPELL] = 129;
             keytab[KEY][KEYREC_FLAGS] = KEYF_SPELLFUN;
             return KEY;
         }},
        {"Cancel", false,
         [] {
             keytab[KEY][KEYREC_SPELL] = 112;
             keytab[KEY][KEYREC_FLAGS] = KEYF_SPELLFUN;
             return KEY;
         }},
        {"row key 129", false, [] { return 129; }},
        {"toolbox OK", true, [] { return toolbox_key_with(129, 0); }},
        {"toolbox '9'", true, [] { return toolbox_key_with(0, '9'); }},
    };
    for (const Case &c : cases) {
        memset(keytab, 0, sizeof saved_keys);
        status.set_bit(10, 3, c.toolbox);
        int key = c.key();
        ASSERT_GE(key, 0) << c.what;
        // A key that ends nothing first, then the one under test; the Cancel row would end
        // the test too, but only after the list is through.
        keytab[KEY + 2][KEYREC_SPELL] = 'a';
        // With the toolbox open its own table decides, so the harmless first key must come from
        // there too.
        steps({press(c.toolbox ? toolbox_key_ending_nothing() : KEY + 2), press(key)},
              [] { PushKey(129, 1); });
        script({CH('1')});
        hardware_tests_menu();
        // A count of 1 would mean that the first key had already ended the test.
        EXPECT_EQ(pump.next, 2u) << c.what;
        EXPECT_EQ(in_menu, 0) << c.what;
    }
}

TEST_F(HwTests, LcdSwatchesAndSpeechAmpListenRowLookAsTheyShould) {
    // Pictures while the pages show: taken when Speak Display speaks their title.
    menu_set_say_hook_for_test([](const char *text) {
        // Passes the text on to the fixture's recorder, so that said is still filled while this
        // hook is in place.
        on_say(text);
        if (strstr(text, "LCD Color")) save_png("hwtest-lcd.png");
        if (strstr(text, "Speech Amp Test")) save_png("hwtest-speech-amp.png");
    });
    script({CH('5'), FN(FN_SPEAK_DISPLAY), CH('9'), CH('4'), FN(FN_SPEAK_DISPLAY)});
    hardware_tests_menu();
    EXPECT_EQ(hwtest_recording_made, 0);
}

}  // namespace
