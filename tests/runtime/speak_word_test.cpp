// PLURAL, the word finder and the word, time and date speakers.

#include "runtime/speak_word.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/speech_engine.h"
#include "runtime/getnext.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "speech/Speech.h"
#include "tests/device_support.h"
#include "tests/ui/notebook_calls.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"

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

// The host's copy: back to the word end, the deleted letters, the ending, the text after.
TEST_F(Plural, MirrorsTheChangeToTheHost) {
    status.set_bit(133, 4, true);
    status.set_bit(133, 5, false);
    memset(&status.b[140], 0, 20);
    status.b[140] = 8;
    OutputCalls out;
    msg_host_output = 1;
    put("my knife, ok", 9);
    morph_word();
    EXPECT_EQ(text(), "my knives, ok");
    EXPECT_EQ(workspace->m_iCaretLoc, 10);
    std::vector<std::string> sent = {"\b", "\b", "\b", "v", "e", "s", ","};
    EXPECT_EQ(out.printed, sent);
    EXPECT_EQ(msg_host_output, 1);

    // A failed send ends the mirroring and clears the message's flag; the edit goes on.
    out.printed.clear();
    out.send_result = 0;
    put("cat", 3);
    morph_word();
    EXPECT_EQ(text(), "cats");
    EXPECT_EQ(out.printed, std::vector<std::string>{"s"});
    EXPECT_EQ(msg_host_output, 0);
    status.set_bit(133, 4, false);
    status.b[140] = 0;
}

TEST_F(Plural, WordBounds) {
    struct Case {
        const char *in;
        int caret, code;
        const char *word;  // null: no word
    } cases[] = {
        {"hello, you", 2, 95, "hello"},
        {"hello, you", 5, 95, "hello"},
        {"hello you", 5, 95, nullptr},  // a blank with SPEAK WORD
        {"hello you", 5, 0, "hello"},
        {"wait... no", 1, 95, "wait..."},
        {"wait...", 7, 95, "wait."},
        {"pi 3.14 ok", 4, 95, "3.14"},
        {"pi 3.14", 7, 95, "3.14"},
        {"\xAB"
         "SAY\xBB"
         "x",
         0, 95,
         "\xAB"
         "SAY"},
        {"a \x80word", 4, 95, "\x80word"},
        {"end", 3, 95, "end"},
        {".", 0, 95, nullptr},
        {".", 1, 95, nullptr},
    };
    for (const Case &c : cases) {
        put(c.in, c.caret);
        fn_code = c.code;
        const char *start = nullptr;
        int length = 0;
        int r = find_word_bounds(workspace->m_pText + c.caret, start, length);
        if (!c.word) {
            EXPECT_EQ(r, 0) << c.in << " at " << c.caret;
            continue;
        }
        ASSERT_EQ(r, 1) << c.in << " at " << c.caret;
        EXPECT_EQ(std::string(start, size_t(length)), c.word) << c.in << " at " << c.caret;
    }
    fn_code = 0;
}

struct Speaking : Plural {
    FakeSpeechEngine eng;
    void SetUp() override {
        Plural::SetUp();
        eng.auto_marks = true;
        plat_set_speech_engine(&eng);
        spch_disabled = 0;
        spch_synth_type = 0;
        status.set_bit(9, 6, true);
        tts_start();
    }
    void TearDown() override {
        spch_stop();
        plat_set_speech_engine(nullptr);
        clock_clear_for_test();
        menu_alt_once = 0;
        Plural::TearDown();
    }
    std::string said() {
        spch_flush(1);
        spch_run_posted_tasks();
        std::string all;
        for (const auto &t : eng.spoken) all += t.text;
        eng.spoken.clear();
        return all;
    }
};

TEST_F(Speaking, SpeakNextWordWalksTheText) {
    put("one two, three", 0);
    std::vector<std::string> words;
    for (int i = 0; i < 3; i++) {
        fn_code = 90;
        speak_word(90);
        words.push_back(said());
    }
    ASSERT_EQ(words.size(), 3u);
    EXPECT_NE(words[0].find("one"), std::string::npos);
    EXPECT_NE(words[1].find("two"), std::string::npos);
    EXPECT_EQ(words[1].find(","), std::string::npos);
    EXPECT_NE(words[2].find("three"), std::string::npos);
    // On a blank SPEAK NEXT WORD neither speaks nor moves.
    put("a  b", 2);
    fn_code = 90;
    speak_word(90);
    EXPECT_EQ(said().find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(workspace->m_iCaretLoc, 2);
    fn_code = 0;
}

TEST_F(Speaking, NotebookRateIsPutBack) {
    // The workspace stands in for the notebook.
    Editor *was = notebook;
    notebook = workspace;
    status.set(127, 4, 7, 3);
    status.set(30, 0, 3, 7);
    speak_word(95);  // empty
    EXPECT_EQ(status.get(127, 4, 7), 3u);
    put("word", 1);
    speak_word(95);
    EXPECT_NE(said().find("word"), std::string::npos);
    EXPECT_EQ(status.get(127, 4, 7), 3u);
    notebook = was;
}

TEST_F(Speaking, TimeAndDate) {
    struct Case {
        int y, mon, d, h, m, which, fmt;
        const char *text;
    } cases[] = {
        {2007, 4, 23, 0, 5, 2, 1, "12:05 AM"},      {2007, 4, 23, 12, 0, 2, 1, "12:00 PM"},
        {2007, 4, 23, 13, 7, 2, 1, "1:07 PM"},      {2007, 4, 23, 0, 5, 2, 0, "0:05"},
        {2007, 4, 23, 12, 0, 2, 0, "12:00"},        {2007, 4, 23, 13, 7, 2, 0, "13:07"},
        {2007, 4, 23, 9, 0, 3, 1, "April 23 2007"}, {2007, 4, 23, 9, 0, 3, 0, "23 April 2007"},
    };
    for (const Case &c : cases) {
        struct tm t = {};
        t.tm_year = c.y - 1900, t.tm_mon = c.mon - 1, t.tm_mday = c.d;
        t.tm_hour = c.h, t.tm_min = c.m, t.tm_isdst = -1;
        clock_set_for_test(mktime(&t));
        status.set_bit(136, c.which == 2 ? 0 : 1, c.fmt);
        speak_time_date(c.which);
        EXPECT_NE(said().find(c.text), std::string::npos) << c.text;
    }
    // CTRL with speech off: nothing, and CTRL is taken.
    status.set_bit(9, 6, false);
    menu_alt_once = 1;
    speak_time_date(2);
    EXPECT_EQ(menu_alt_once, 0);
    EXPECT_EQ(said(), "");
}

}  // namespace
