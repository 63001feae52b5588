#include "runtime/status.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/globals.h"

#include "access/scan.h"
#include "host/face.h"
#include "language/language.h"
#include "platform/msgbox.h"
#include "platform/pump.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "runtime/buffer.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/io_hw.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/settings_menu.h"
#include "runtime/timers.h"
#include "runtime/toolbox.h"
#include "tests/support.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/resources.h"
#include "vocabulary/smblx.h"
#include "tests/device_support.h"

namespace {

class StatusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        seed_factory_overlay(olay_data);
        globals.Area.value = 1;
        s_idThreadMain = plat_thread_id();
        plat_set_main_thread(s_idThreadMain);
        plat_set_window(&win);
        plat_set_msgbox(&box);
        timer_reset_all_for_test();
        disp_reset_for_test();
        face_reset_for_test();
        memset(status.b, 0, sizeof status.b);
        status.b[0] = SETTINGS_MAGIC;
        status.set(9, 0, 2, 1);
        colour_setting_default(status, -1);
        for (DeviceSettings &s : saved_settings) memset(s.b, 0, sizeof s.b);
        led_state_saved = 0;
        buf_init_guards();
        main_set_startup(false);
        io_hw_reset_for_test();
        init_screen();
        menu_reset_for_test();
        getnext_reset_for_test();
        function_reset_for_test();
        smblx_reset_for_test();
        status_reset_for_test();
        smblx_text[0] = 0;
    }
    void TearDown() override {
        status_reset_for_test();
        editor_reset_for_test();
        menu_reset_for_test();
        getnext_reset_for_test();
        io_hw_reset_for_test();
        face_reset_for_test();
        free_screen_objects();
        disp_reset_for_test();
        timer_reset_all_for_test();
        plat_set_msgbox(nullptr);
        plat_set_window(nullptr);
        main_set_startup(true);
    }
    void with_workspace() {
        create_workspace_editor();
        ASSERT_NE(workspace, nullptr);
        crntedit = workspace;
    }
    static void script(std::initializer_list<InputItem> items) {
        getnext_reset_for_test();
        getnext_script_for_test(items.begin(), int(items.size()));
    }

    static int light(int n) { return indicator_light(n); }

    TempDataFolder olay_data;  // the overlay that mode changes draw
    ReportCatcher reports;
    FakeWindow win;
    FakeMsgBox box;
};

// ---- modifier keys ----

TEST_F(StatusTest, CtrlMapsTheNextCharacter) {
    struct Case {
        int in, menu, out, still_pending, beeps;
    };
    const Case cases[] = {
        {'c', 0, 3, 0, 0},     {'C', 0, 3, 0, 0},     {'A', 0, 1, 0, 0},    {'_', 0, 0x1F, 0, 0},
        {'`', 0, '`', 0, 1},   {0x7F, 0, 0x1F, 0, 0}, {'@', 0, 0xAA, 0, 0}, {' ', 0, 0x80, 0, 0},
        {'1', 0, '1', 0, 1},   {'1', 1, '1', 1, 0},   {'x', 1, 0x18, 0, 0}, {0x3F, 0, 0x3F, 0, 1},
        {0xE4, 0, 0xE4, 0, 1}, {0x80, 0, 0x80, 0, 1},
    };
    for (const Case &c : cases) {
        win.beeps = 0;
        in_menu = c.menu;
        menu_alt_once = 1;
        EXPECT_EQ(apply_modifiers(c.in), c.out) << c.in << " menu " << c.menu;
        EXPECT_EQ(menu_alt_once, c.still_pending) << c.in << " menu " << c.menu;
        EXPECT_EQ(win.beeps, c.beeps) << c.in << " menu " << c.menu;
    }
    in_menu = 0;
}

TEST_F(StatusTest, ShiftAndCapsLastForTheirCharacters) {
    // SHIFT: one character only.
    shift_pending = 1;
    EXPECT_EQ(apply_modifiers('a'), 'A');
    EXPECT_EQ(shift_pending, 0);
    EXPECT_EQ(apply_modifiers('a'), 'a');
    shift_pending = 1;
    EXPECT_EQ(apply_modifiers('1'), '1');  // consumed by a non-letter too
    EXPECT_EQ(shift_pending, 0);

    // CAPS LOCK: upper case for every letter; SHIFT then gives lower case.
    status.set_bit(10, 4, true);
    EXPECT_EQ(apply_modifiers('a'), 'A');
    EXPECT_EQ(apply_modifiers('1'), '1');
    EXPECT_EQ(apply_modifiers('Z'), 'Z');
    shift_pending = 1;
    EXPECT_EQ(apply_modifiers('a'), 'a');
    shift_pending = 1;
    EXPECT_EQ(apply_modifiers('A'), 'a');
    EXPECT_EQ(apply_modifiers('b'), 'B');
    EXPECT_EQ(apply_modifiers(0xE4), 0xE4);  // plain ASCII letters only

    // SHIFT and CTRL together: SHIFT first, then CTRL; both are gone after.
    status.set_bit(10, 4, false);
    shift_pending = 1;
    menu_alt_once = 1;
    EXPECT_EQ(apply_modifiers('a'), 1);
    EXPECT_EQ(shift_pending, 0);
    EXPECT_EQ(menu_alt_once, 0);
    EXPECT_EQ(apply_modifiers('a'), 'a');
    EXPECT_EQ(win.beeps, 0);
}

// ---- status messages ----

TEST_F(StatusTest, MessageLastsFiveSecondsFromItsLastShowing) {
    ASSERT_GE(status_msg_timer, 0);
    show_status_msg("Theme has been cleared");
    EXPECT_EQ(status_msg_showing(), 1);
    EXPECT_STREQ(menu_msg, "Theme has been cleared");
    // 50 ms per tick: 4.5 seconds, then a second showing restarts the five seconds.
    for (int i = 0; i < 90; i++) timer_interrupt();
    show_status_msg_id(224);
    std::string second = menu_msg;
    EXPECT_EQ(second, prompt_text(224));
    for (int i = 0; i < 99; i++) timer_interrupt();
    EXPECT_EQ(status_msg_showing(), 1);
    status_line_refresh();
    EXPECT_EQ(std::string(menu_msg), second);
    timer_interrupt();
    EXPECT_EQ(status_msg_showing(), 0);
    EXPECT_STREQ(menu_msg, "");  // the timer rewrote the line
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(StatusTest, TheTimeoutRewritesTheLineOnTheMainThreadWhileTheSequenceChanges) {
    status.set(10, 1, 2, MODE_SEMBLEX);
    // Long texts whose cut falls inside a word with the next blank far on, and short ones.
    const char *texts[] = {
        "[aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa] [b]",
        "[one] [two]", "", "[one] [two] [three] [four] [five] [six] [seven] [eight] [nine] [x]",
    };
    for (int round = 0; round < 20; round++) {
        show_status_msg("Volume");
        std::atomic<bool> ticked{false};
        // The timer thread: 5 seconds of ticks, the status timer's end among them.
        std::thread ticker([&] {
            for (int i = 0; i < 101; i++) timer_interrupt();
            ticked = true;
        });
        // Meanwhile icon keys change the sequence text on the main thread.
        for (int i = 0; !ticked; i++)
            snprintf(smblx_text, sizeof smblx_text, "%s", texts[i % 4]);
        ticker.join();
        snprintf(smblx_text, sizeof smblx_text, "%s", texts[round % 4]);
        // Nothing was drawn from the timer thread; the main thread's next pump ends it.
        EXPECT_STREQ(menu_msg, "Volume");
        plat_run_posted();
        EXPECT_EQ(status_msg_showing(), 0);
        std::string want = texts[round % 4];
        if (round % 4 == 0) want = "\x1B[b]";
        if (round % 4 == 3) want = "\x1B[five] [six] [seven] [eight] [nine] [x]";
        EXPECT_EQ(std::string(menu_msg), want) << round;
    }
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(StatusTest, CancelEndsTheMessageAndLongTextsAreCut) {
    show_status_msg("Volume");
    status_msg_cancel();
    EXPECT_EQ(status_msg_showing(), 0);
    EXPECT_EQ(timer_count(status_msg_timer), 0u);
    status_line_refresh();
    EXPECT_STREQ(menu_msg, "");

    std::string longer(300, 'x');
    show_status_msg(longer.c_str());
    EXPECT_TRUE(reports.saw("strlen(str) <= MAX_STAT_MSG"));
    EXPECT_EQ(strlen(status_msg_text()), 256u);
}

TEST_F(StatusTest, MenuOwnsTheLine) {
    set_menu_msg("MENU");
    in_menu = 1;
    show_status_msg("hidden");
    status_line_refresh();
    EXPECT_STREQ(menu_msg, "MENU");
    in_menu = 0;
    status_line_refresh();
    EXPECT_STREQ(menu_msg, "hidden");
}

TEST_F(StatusTest, LongSequenceTextShowsItsLastWords) {
    status.set(10, 1, 2, MODE_SEMBLEX);
    // 50 characters each; the cut falls on index 11 (the twelfth character).
    struct Case {
        const char *text;
        int from;
    };
    const Case cases[] = {
        {"[one] [tw] [four] [five] [six] [seven] [eight]xxxx", 11},  // a word starts there
        {"[one] [two] [four] [five] [six] [seven] [eight]xxx", 12},  // a blank: after it
        {"[one] [twoo] [four] [five] [six] [seven] [eight]xx", 13},  // inside: next word
        {"[one] [twoo][four][five][six][seven][eight]xxxxxxx", 11},  // no blank after: as cut
    };
    for (const Case &c : cases) {
        ASSERT_EQ(strlen(c.text), 50u);
        snprintf(smblx_text, sizeof smblx_text, "%s", c.text);
        status_line_refresh();
        EXPECT_EQ(std::string(menu_msg), std::string("\x1B") + (c.text + c.from)) << c.text;
    }

    // 39 characters fit as they are; an open toolbox or another mode shows nothing.
    std::string fits(39, 'y');
    snprintf(smblx_text, sizeof smblx_text, "%s", fits.c_str());
    status_line_refresh();
    EXPECT_EQ(std::string(menu_msg), fits);
    status.set_bit(10, 3, true);
    status_line_refresh();
    EXPECT_STREQ(menu_msg, "");
    status.set_bit(10, 3, false);
    status.set(10, 1, 2, MODE_SPELL);
    status_line_refresh();
    EXPECT_STREQ(menu_msg, "");

    // A showing status message comes before the sequence.
    status.set(10, 1, 2, MODE_SEMBLEX);
    show_status_msg(">");
    status_line_refresh();
    EXPECT_STREQ(menu_msg, ">");
}

// ---- letters ----

TEST_F(StatusTest, LettersOfEachLanguage) {
    const int counts[MAX_LANG] = {28, 33, 43, 39, 34, 30, 33, 32};
    for (int l = 0; l < MAX_LANG; l++) {
        EXPECT_EQ(lang_def[l].num_chars, counts[l]) << l;
        status.set(187, 0, 3, unsigned(l));
        EXPECT_EQ(get_wfc('E'), get_wfc('e')) << l;
        EXPECT_EQ(get_wfc('\''), 0) << l;
        EXPECT_EQ(get_wfc('1'), -1) << l;
        EXPECT_EQ(get_wfc(0), -1) << l;
        // Every letter of the set is found at its own place.
        for (int i = 0; i < lang_def[l].num_chars; i++)
            EXPECT_EQ(get_wfc(uint8_t(lang_def[l].letters[i])), i) << l << " " << i;
    }
    status.set(187, 0, 3, 0);
    EXPECT_EQ(get_wfc('a'), 2);
    EXPECT_EQ(get_wfc('z'), 27);
    EXPECT_EQ(get_wfc('~'), -1);
    EXPECT_EQ(get_wfc(0xFC), -1);  // u-umlaut is German, not English
    status.set(187, 0, 3, 1);
    EXPECT_EQ(get_wfc('~'), 28);
    EXPECT_EQ(get_wfc(0xDF), 29);
    EXPECT_EQ(get_wfc(0xFC), 32);
    status.set(187, 0, 3, 2);
    EXPECT_EQ(get_wfc('_'), 2);
    status.set(187, 0, 3, 4);
    EXPECT_EQ(get_wfc(0xE0), 3);  // Swedish a-grave after 'a'
    status.set(187, 0, 3, 7);
    EXPECT_EQ(get_wfc(0xF8), 31);
    EXPECT_EQ(get_wfc(0xFC), -1);  // the Danish letters without the final one
    status.set(187, 0, 3, 9);      // no such language
    EXPECT_EQ(get_wfc('a'), -1);
}

// ---- saved settings ----

TEST_F(StatusTest, SaveThenUseACopyFromTheMenu) {
    with_workspace();
    status.b[6] = 7;  // earphone level, one of the kept fields
    // Save #2: the row with key 2, Yes, then OK on the note; Cancel ends the menu.
    script({CH('2'), FN(FN_OK), FN(FN_OK), FN(FN_CANCEL)});
    settings_menu();
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    EXPECT_STREQ(msgbox_text, "Saved current settings under #2");
    EXPECT_EQ(memcmp(saved_settings[1].b, status.b, SETTINGS_SIZE), 0);
    EXPECT_EQ(saved_settings[0].b[0], 0);

    status.b[6] = 15;
    // Use #2 (key 5), Yes, OK.
    script({CH('5'), FN(FN_OK), FN(FN_OK), FN(FN_CANCEL)});
    settings_menu();
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    EXPECT_STREQ(msgbox_text, "Using #2 Settings");
    EXPECT_EQ(status.b[6], 7);
    EXPECT_EQ(in_menu, 0);
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(StatusTest, NoKeepsEverything) {
    with_workspace();
    status.b[6] = 7;
    memcpy(saved_settings[0].b, status.b, SETTINGS_SIZE);
    status.b[6] = 15;
    DeviceSettings before = status;
    // Use #1 answered No; Save #3 answered No.
    script({CH('4'), FN(FN_CANCEL), CH('3'), FN(FN_CANCEL), FN(FN_CANCEL)});
    settings_menu();
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    EXPECT_EQ(memcmp(before.b, status.b, SETTINGS_SIZE), 0);
    EXPECT_EQ(saved_settings[2].b[0], 0);
    EXPECT_EQ(status_msg_showing(), 0);
}

TEST_F(StatusTest, UseOutsideMenusSaysSoOnTheStatusLine) {
    with_workspace();
    script({FN(FN_OK)});
    EXPECT_EQ(use_settings(3, 1), 1);
    EXPECT_STREQ(msgbox_text,
                 "Are you sure you want to replace your current settings with Settings #3?");
    EXPECT_EQ(status_msg_showing(), 1);
    EXPECT_STREQ(status_msg_text(), "Using #3 Settings");
    // Without apply the answer does not take the copy.
    script({FN(FN_OK)});
    EXPECT_EQ(use_settings(1, 0), 0);
    script({FN(FN_CANCEL)});
    EXPECT_EQ(use_settings(1, 1), 0);
}

TEST_F(StatusTest, DigitPromptNeedsItsMark) {
    char buf[512];
    fill_digit_prompt(2, 217, buf);
    EXPECT_STREQ(buf, "Save #2 Settings");
    fill_digit_prompt(1, 559, buf);  // "OK": no mark
    EXPECT_STREQ(buf, "OK");
    EXPECT_FALSE(reports.reports().empty());
}

// ---- toolbox ----

TEST_F(StatusTest, ToolboxOpensFullSizeAndClosesBack) {
    with_workspace();
    status.set(9, 0, 2, 3);  // 32 keys
    kbd_update_size();
    EXPECT_EQ(kbd_size_code.load(), 2);
    open_toolbox();
    EXPECT_TRUE(status.bit(10, 3));
    EXPECT_EQ(light(30), 1);
    EXPECT_EQ(kbd_size_code.load(), 0);
    open_toolbox();  // again: stays open
    EXPECT_TRUE(status.bit(10, 3));
    EXPECT_EQ(light(30), 1);
    close_toolbox();
    EXPECT_FALSE(status.bit(10, 3));
    EXPECT_EQ(light(30), 0);
    EXPECT_EQ(kbd_size_code.load(), 2);

    DeviceSettings before = status;
    toggle_toolbox();
    EXPECT_TRUE(status.bit(10, 3));
    toggle_toolbox();
    EXPECT_EQ(memcmp(before.b, status.b, SETTINGS_SIZE), 0);
    EXPECT_EQ(light(30), 0);
    EXPECT_EQ(kbd_size_code.load(), 2);
}

}  // namespace
