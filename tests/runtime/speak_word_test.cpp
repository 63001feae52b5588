// PLURAL on the current editor.

#include "runtime/speak_word.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "tests/device_support.h"
#include "ui/Editor.h"
#include "ui/display.h"

namespace {

struct Plural : ::testing::Test {
    void SetUp() override {
        reset_device_screen_for_test(true);
        create_workspace_editor();
        crntedit = workspace;
        status.set_bit(9, 6, false);
        status.set_bit(10, 4, false);
        shift_pending = 0;
    }
    void TearDown() override {
        status.set_bit(10, 4, false);
        shift_pending = 0;
        editor_reset_for_test();
        free_screen_objects();
        disp_reset_for_test();
        timer_reset_all_for_test();
    }
    static void put(const std::string &text, int caret) {
        workspace->SetSel(0, workspace->m_iTextLen);
        workspace->DeleteSel();
        workspace->InsertText(text.c_str(), 1);
        workspace->SetSel(caret, caret);
    }
    static std::string text() {
        return std::string(workspace->m_pText, size_t(workspace->m_iTextLen));
    }
};

TEST_F(Plural, TurnsTheWordAtOrBeforeTheCaretIntoItsPlural) {
    struct Case {
        const char *in;
        int caret;
        const char *out;
        int caret_after;
    } cases[] = {
        {"day", 3, "days", 4},
        {"box", 3, "boxes", 5},
        {"church", 6, "churches", 8},
        {"buzz", 4, "buzzes", 6},
        {"potato", 6, "potatoes", 8},
        {"baby", 4, "babies", 6},
        {"knife", 5, "knives", 6},
        {"wolf", 4, "wolves", 6},
        {"cat", 3, "cats", 4},
        {"yeah", 4, "yeahes", 6},
        {"zinc", 4, "zinces", 6},
        // The comma stays after the word and the caret between it and the blank.
        {"a cat, b", 6, "a cats, b", 7},
        // Inside a word: the whole word, the caret left where it was.
        {"my knife is", 5, "my knives is", 5},
        // Trailing blanks and marks are passed going back from the caret.
        {"one box.  ", 10, "one boxes.  ", 12},
        // A one-letter word takes the character before it: " I" occurs in "IY".
        {"so I", 4, "so Is", 5},
        // At the text's start the letter alone: no rule, "s".
        {"I", 1, "Is", 2},
        // A function item at the word start is skipped.
        {"\xAB"
         "BEEP\xBB"
         "cat",
         9,
         "\xAB"
         "BEEP\xBB"
         "cats",
         10},
    };
    for (const Case &c : cases) {
        put(c.in, c.caret);
        morph_word();
        EXPECT_EQ(text(), c.out) << c.in;
        EXPECT_EQ(workspace->m_iCaretLoc, c.caret_after) << c.in;
        EXPECT_EQ(edit_redraw_hold, 0) << c.in;
    }
}

TEST_F(Plural, RefusesWithoutChange) {
    struct Case {
        const char *in;
        int caret;
    } cases[] = {
        {"", 0},
        {"cat", 0},
        {"   ", 3},  // separators only back to the start
        {"ca\xAB"
         "BEEP\xBB",
         8},  // a function item inside the word (the token ends it)
        {"\xAB"
         "BEEP\xBB",
         6},  // nothing but an item
    };
    for (const Case &c : cases) {
        put(c.in, c.caret);
        morph_word();
        EXPECT_EQ(text(), c.in) << c.in;
        EXPECT_EQ(workspace->m_iCaretLoc, c.caret) << c.in;
        EXPECT_EQ(edit_redraw_hold, 0) << c.in;
    }
}

TEST_F(Plural, EndingTakesShiftAndCapsLock) {
    status.set_bit(10, 4, true);
    put("cat", 3);
    morph_word();
    EXPECT_EQ(text(), "catS");
    status.set_bit(10, 4, false);
    shift_pending = 1;
    put("box", 3);
    morph_word();
    EXPECT_EQ(text(), "boxEs");
    EXPECT_EQ(shift_pending, 0);
}

}  // namespace
