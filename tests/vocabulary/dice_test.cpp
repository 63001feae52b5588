// ROLL DICE, the dice-count menu and RANDOM CHOICE with a scripted random source.

#include <string>

#include <gtest/gtest.h>

#include "runtime/exec.h"
#include "runtime/globals.h"
#include "runtime/main.h"
#include "runtime/timers.h"
#include "tests/device_support.h"
#include "tests/vocabulary/activity_fixture.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/activity_fn.h"

namespace {

struct Dice : ActivityFixture {
    void SetUp() override {
        ActivityFixture::SetUp();
        create_workspace_editor();
        crntedit = workspace;
        status.set_bit(9, 6, false);
        globals.DataLogging.value = 1;
    }
    void TearDown() override {
        dice_script_for_test(nullptr, 0);
        globals.DataLogging.value = 0;
        rec_pending_letter = 0;
        editor_reset_for_test();
        ActivityFixture::TearDown();
    }
    static std::string text() {
        return std::string(workspace->m_pText, size_t(workspace->m_iTextLen));
    }
    static void rolls(std::initializer_list<int> v) {
        dice_script_for_test(v.begin(), int(v.size()));
    }
};

TEST_F(Dice, RollTypesOneDigitAndABlankPerDie) {
    rolls({2, 11, 6});
    roll_dice(3);
    EXPECT_EQ(text(), "3 6 1 ");
    roll_dice(0);
    EXPECT_EQ(text(), "3 6 1 ");
}

TEST_F(Dice, CountRowWrapsSixToOne) {
    reset_device_screen_for_test(true);
    ::script({CH('1'), CH('1'), CH('8')});
    EXPECT_EQ(dice_menu(), 3);
    ::script({CH('1'), CH('1'), CH('1'), CH('1'), CH('1'), CH('1'), CH('9')});
    EXPECT_EQ(dice_menu(), 1);  // six steps from 1 come back to 1; Cancel keeps the count
}

TEST_F(Dice, RandomChoiceRunsOnlyTheText) {
    make(5, "Talk", 2);
    put_key(5, 1, 3, "yes\xA4\x27");  // text, then an item that must not run
    rolls({0, 5, 11});               // empty keys first, then frame 1 key 3
    EXPECT_EQ(random_choice(5), 11);
    EXPECT_EQ(text(), "yes");
    EXPECT_EQ(globals.DataLogging.value, 1);

    make(6, "Items");
    put_key(6, 0, 0, "\xA4\x27");
    EXPECT_EQ(random_choice(6), -1);
    EXPECT_EQ(random_choice(77), -1);  // no such activity
    EXPECT_EQ(text(), "yes");
}

TEST_F(Dice, RandomChoiceQueuesTheKeysRecording) {
    make(5, "Talk");
    put_key(5, 0, 2, "\xA4\x27", nullptr, 1);  // a recording and no text
    rolls({2});
    msg_speak = 1;
    EXPECT_EQ(random_choice(5), 2);
    EXPECT_EQ(msg_speak, 0);
    // Speech off: the recording is not queued, and nothing stays pending.
    EXPECT_EQ(rec_pending_letter, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(rec_pending_codes), 4),
              std::string("\0\5\0\2", 4));
}

}  // namespace
