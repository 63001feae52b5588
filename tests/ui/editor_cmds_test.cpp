/*
 * Checks an editor's caret moves, deletions, marks and editing mode by loading a text, running a
 * command and comparing the text and caret offset afterwards. The move and deletion tests are
 * tables whose rows name an editor kind, a text and a member-function pointer, so one loop covers
 * what differs between kinds. The load and text helpers work straight on the editor's buffer,
 * which keeps typing out of the setup. Flags such as nb_locked and edit_mode and the language
 * setting are global, so the fixture resets them around the tests. Offsets count bytes, with CR LF
 * taking two.
 */
#include "ui/Editor_cmds.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "tests/device_support.h"
#include "ui/Editor.h"
#include "ui/Editor_speech.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/notebook.h"

namespace {

using Cmd = void (Editor::*)();
using Del = int (Editor::*)();

class EditorCmdsTest : public ::testing::Test {
  protected:
    // Status settings outlive an editor. The abbreviation test ends with language 1, for example,
    // while the speech test after it expects language 0, so it depends on this reset.
    void SetUp() override {
        status_reset_for_test();
        nb_locked = 0;
        in_menu = 0;
        menu_alt_once = 0;
        edit_mode = 0;
        reset_device_screen_for_test(true);
    }
    // Runs even when an ASSERT has ended the test early, so a flag set halfway, such as nb_locked,
    // does not reach the next test.
    void TearDown() override {
        editor_reset_for_test();
        free_screen_objects();
        disp_reset_for_test();
        timer_reset_all_for_test();
        nb_locked = 0;
        menu_alt_once = 0;
        edit_mode = 0;
    }

    // Gives e the text with the caret at caret and no selection.
    static void load(Editor &e, const std::string &text, int caret) {
        // SetTextFromBuffer is given no length, so the closing zero must be in place before it is
        // called. The text has to fit the size the editor was created with.
        memcpy(e.m_pText, text.data(), text.size());
        e.m_pText[text.size()] = 0;
        e.SetTextFromBuffer();
        e.SetSel(caret, caret);
    }
    // Takes the length from m_iTextLen instead of the closing zero, so a command that edits the
    // buffer but leaves the count wrong fails the comparison.
    static std::string text(const Editor &e) {
        return std::string(e.m_pText, size_t(e.m_iTextLen));
    }
};

struct MoveCase {
    int kind;
    const char *text;
    int caret;
    Cmd cmd;
    int want;
};

// The lines start at 0, 5 and 9 and the text is 14 long. Going up from 12, column 3 of the last
// line, therefore gives 7, the end of the two-character middle line.
const char kLines[] = "abc\r\nde\r\nfghij";
// The token runs from \xAB at 1 to \xBB at 5, with b at 6. The literal is split because a hex
// escape takes every hex digit that follows, so an unsplit \xBBb would be read as one escape.
const char kToken[] =
    "a\xABX-Y\xBB"
    "b";

TEST_F(EditorCmdsTest, MovesPerKindAndAtTheTextEnds) {
    // Rows that look alike may differ in kind: from 6 in kToken the workspace steps back one byte
    // to 5, while an entry box jumps the whole token to 1. In the three-sentence text the starts
    // are 0, 5 and 10, so going left from 7 gives 5 but from 5 gives 0. The lone period in "A.  .
    // B" makes no sentence of its own, so 7 goes back to 0.
    const MoveCase cases[] = {
        // Characters: CR LF is one unit everywhere, a token only in the entry editors.
        {EDIT_WORKSPACE, kLines, 5, &Editor::SelectLeft, 3},
        {EDIT_WORKSPACE, kLines, 3, &Editor::SelectRight, 5},
        {EDIT_WORKSPACE, kToken, 6, &Editor::SelectLeft, 5},
        {EDIT_NOTEBOOK, kToken, 1, &Editor::SelectRight, 2},
        {EDIT_ENTRY_BOX, kToken, 6, &Editor::SelectLeft, 1},
        {EDIT_ENTRY_LINE, kToken, 1, &Editor::SelectRight, 6},
        {EDIT_ENTRY_LINE, "a\rb", 2, &Editor::SelectLeft, 1},
        {EDIT_WORKSPACE, "a\nb", 2, &Editor::SelectLeft, 1},
        {EDIT_WORKSPACE, kLines, 0, &Editor::SelectLeft, 0},
        {EDIT_WORKSPACE, kLines, 14, &Editor::SelectRight, 14},
        {EDIT_ENTRY_BOX, "", 0, &Editor::SelectRight, 0},
        {EDIT_WORKSPACE, kLines, 7, &Editor::TextStart, 0},
        {EDIT_WORKSPACE, kLines, 7, &Editor::TextEnd, 14},
        // Home and End stay on the caret's line, End before its CR LF.
        {EDIT_WORKSPACE, kLines, 7, &Editor::Home, 5},
        {EDIT_WORKSPACE, kLines, 5, &Editor::Home, 5},
        {EDIT_WORKSPACE, kLines, 5, &Editor::End, 7},
        {EDIT_ENTRY_BOX, kLines, 0, &Editor::End, 3},
        {EDIT_WORKSPACE, kLines, 10, &Editor::End, 14},
        {EDIT_WORKSPACE, kLines, 14, &Editor::Home, 9},
        // Vertical moves; at the first and last line to the text's ends.
        {EDIT_WORKSPACE, kLines, 2, &Editor::LineUp, 0},
        {EDIT_WORKSPACE, kLines, 0, &Editor::LineUp, 0},
        {EDIT_WORKSPACE, kLines, 11, &Editor::LineDown, 14},
        {EDIT_WORKSPACE, kLines, 1, &Editor::LineDown, 6},
        {EDIT_WORKSPACE, kLines, 6, &Editor::LineDown, 10},
        {EDIT_ENTRY_BOX, kLines, 12, &Editor::LineUp, 7},
        {EDIT_WORKSPACE, kLines, 7, &Editor::PageUp, 2},
        {EDIT_WORKSPACE, kLines, 1, &Editor::PageDown, 14},
        // Words: punctuation stays with its word, a token is one word, a hard space leads one.
        {EDIT_WORKSPACE, "Hello, world", 0, &Editor::WordRight, 7},
        {EDIT_WORKSPACE, "Hello, world", 12, &Editor::WordLeft, 7},
        {EDIT_WORKSPACE, "Hello, world", 7, &Editor::WordLeft, 0},
        {EDIT_WORKSPACE, "Hello, world", 3, &Editor::WordLeft, 0},
        {EDIT_WORKSPACE, "Hello, world", 7, &Editor::WordRight, 12},
        {EDIT_WORKSPACE, "Hello, world", 0, &Editor::WordLeft, 0},
        {EDIT_WORKSPACE, "Hello, world", 12, &Editor::WordRight, 12},
        {EDIT_ENTRY_BOX, "go \xABSPEAK\xBB now", 3, &Editor::WordRight, 11},
        {EDIT_ENTRY_BOX, "go \xABSPEAK\xBB now", 11, &Editor::WordLeft, 3},
        {EDIT_ENTRY_BOX,
         "\xABX\xBB"
         "ab",
         5, &Editor::WordLeft, 3},
        {EDIT_WORKSPACE,
         "ab\x80"
         "cd",
         0, &Editor::WordRight, 2},
        {EDIT_WORKSPACE,
         "ab\x80"
         "cd",
         5, &Editor::WordLeft, 2},
        {EDIT_WORKSPACE, "ab\r\ncd", 0, &Editor::WordRight, 4},
        {EDIT_WORKSPACE, "ab\r\ncd", 4, &Editor::WordLeft, 0},
        // Sentences: a caret at a sentence start moves into the one before.
        {EDIT_WORKSPACE, "One. Two? Three!", 0, &Editor::SentenceRight, 5},
        {EDIT_WORKSPACE, "One. Two? Three!", 5, &Editor::SentenceRight, 10},
        {EDIT_WORKSPACE, "One. Two? Three!", 10, &Editor::SentenceRight, 16},
        {EDIT_WORKSPACE, "One. Two? Three!", 16, &Editor::SentenceRight, 16},
        {EDIT_WORKSPACE, "One. Two? Three!", 16, &Editor::SentenceLeft, 10},
        {EDIT_WORKSPACE, "One. Two? Three!", 10, &Editor::SentenceLeft, 5},
        {EDIT_WORKSPACE, "One. Two? Three!", 7, &Editor::SentenceLeft, 5},
        {EDIT_WORKSPACE, "One. Two? Three!", 5, &Editor::SentenceLeft, 0},
        {EDIT_WORKSPACE, "One. Two? Three!", 0, &Editor::SentenceLeft, 0},
        {EDIT_WORKSPACE, "A.  .  B", 7, &Editor::SentenceLeft, 0},
        {EDIT_ENTRY_LINE,
         "Hi. \x80"
         "Yo",
         0, &Editor::SentenceRight, 4},
    };
    for (const MoveCase &c : cases) {
        // A new editor for each row keeps one row's goal column or selection from affecting the
        // next.
        Editor e(c.kind, 100, nullptr);
        load(e, c.text, c.caret);
        (e.*c.cmd)();
        EXPECT_EQ(e.m_iCaretLoc, c.want)
            << "kind " << c.kind << " '" << c.text << "' from " << c.caret;
        // An anchor of -1 means no selection. Despite their names, SelectLeft and SelectRight just
        // move the caret while block marking is off.
        EXPECT_EQ(e.m_iAnchor, -1);
        EXPECT_EQ(text(e), c.text);
    }
}

// The goal is the column that vertical moves return to after a line too short to hold it. Reaching
// the text's start or making a character move drops it.
TEST_F(EditorCmdsTest, VerticalMovesKeepTheirGoalUntilAnotherMoveForgetsIt) {
    Editor e(EDIT_WORKSPACE, 100, nullptr);
    // The lines start at 0, 8 and 12, so 17 is column 5 of the third line.
    load(e, "abcdef\r\nab\r\nabcdef", 17);  // after the fifth character of the third line
    e.LineUp();
    EXPECT_EQ(e.m_iCaretLoc, 10);  // end of 'ab'
    e.LineUp();
    // The first line has room for column 5 again, although the caret stood at column 2 on the line
    // between.
    EXPECT_EQ(e.m_iCaretLoc, 5);
    e.LineUp();
    EXPECT_EQ(e.m_iCaretLoc, 0);
    EXPECT_EQ(e.m_iGoalX, -1);
    // A character move forgets the goal: the next DOWN aims at the new caret.
    e.SetSel(9, 9);
    // From 9, column 1 of the second line, the move lands on 12 + 1 = 13 and sets a goal of column
    // 1.
    e.LineDown();
    EXPECT_EQ(e.m_iCaretLoc, 13);
    e.SelectLeft();
    EXPECT_EQ(e.m_iGoalX, -1);
    e.LineUp();
    EXPECT_EQ(e.m_iCaretLoc, 8);  // the old goal would give 9
}

// Language 0 knows "Dr." as an abbreviation and moves on to 16, the start of "He". Language 1
// takes its period as a sentence end and stops at 4, before "Smith".
TEST_F(EditorCmdsTest, SentenceEndsAfterAbbreviationsOnlyInEnglish) {
    Editor e(EDIT_WORKSPACE, 100, nullptr);
    status.set_language(1);
    load(e, "Dr. Smith came. He left.", 0);
    e.SentenceRight();
    EXPECT_EQ(e.m_iCaretLoc, 4);
    status.set_language(0);
    e.SetSel(0, 0);
    e.SentenceRight();
    EXPECT_EQ(e.m_iCaretLoc, 16);
    e.SentenceLeft();
    EXPECT_EQ(e.m_iCaretLoc, 0);
}

// want is what match_word_list returns and after is the buffer it leaves. A null after means the
// buffer must come out unchanged.
struct WordListCase {
    const char *text;
    int replace;
    int want;
    const char *after;  // with replace
};

// Return value and rewrite are separate results: spaced forms are closed up in the buffer while
// the call still returns 0. Closing up adds blanks behind to keep the length, so "A. M. " becomes
// "A.M.  " and later offsets still hold. A lone "Mrs." instead loses its period and shrinks from 4
// to 3 characters.
TEST_F(EditorCmdsTest, AbbreviationsAndTheirRewrite) {
    const WordListCase cases[] = {
        {"Mrs.", 0, 1, nullptr},
        {"mrs.", 0, 0, nullptr},  // case counts
        {"\x80"
         "Dr.",
         0, 1, nullptr},
        {"U.S.A.", 0, 1, nullptr},
        {"Mrsx.", 0, 0, nullptr},
        {"Mrs.", 1, 1, "Mrs"},
        {"at 10 A. M. today ", 1, 0, "at 10 A.M.  today "},
        {"p. p. d. and P. O. box", 1, 0, "p.p.d.   and P.O.  box"},
        {"So.", 1, 0, "So."},
    };
    for (const WordListCase &c : cases) {
        // The call edits the text in place when replace is set, so it needs a writable copy of the
        // literal.
        char buf[64];
        strcpy(buf, c.text);
        EXPECT_EQ(match_word_list(buf, int(strlen(buf)), c.replace), c.want) << c.text;
        EXPECT_STREQ(buf, c.after ? c.after : c.text) << c.text;
    }
    char empty[] = "";
    EXPECT_EQ(match_word_list(empty, 0, 1), 0);
    status.set_language(1);
    char spaced[] = "A. M. x";
    EXPECT_EQ(match_word_list(spaced, 7, 1), 0);
    EXPECT_STREQ(spaced, "A. M. x");
}

// The sentence comes back as a start offset and a length that counts the closing punctuation but
// not the blanks around it. Here the second one covers 16 to 24, so a caret at 26, behind the two
// trailing blanks, still gets 16 and 8.
TEST_F(EditorCmdsTest, TheSentenceSpeechReadsAroundTheCaret) {
    Editor e(EDIT_WORKSPACE, 100, nullptr);
    const char kText[] = "Dr. Smith came. He left?  ";
    struct {
        int caret, start, len;
    } cases[] = {
        {0, 0, 15},  {2, 0, 15},  {3, 0, 15},
        {9, 0, 15},  {15, 16, 8},  // just after a sentence end: the next sentence
        {18, 16, 8}, {26, 16, 8},
    };
    for (const auto &c : cases) {
        load(e, kText, c.caret);
        int start = -1, len = -1;
        EXPECT_EQ(speak_sentence_text(&e, &start, &len), 1) << c.caret;
        EXPECT_EQ(start, c.start) << c.caret;
        EXPECT_EQ(len, c.len) << c.caret;
    }
    // Text made of blanks and line breaks counts as empty. The return value and length are fixed
    // for that case, but start is not checked.
    for (const char *none : {"", "  \r\n "}) {
        load(e, none, 0);
        int start = -1, len = -1;
        EXPECT_EQ(speak_sentence_text(&e, &start, &len), 0);
        EXPECT_EQ(len, 0);
    }
    load(e, kText, 0);
    editor_sentence_right(&e);
    EXPECT_EQ(e.m_iCaretLoc, 16);
}

// selFrom equal to caret means no selection; otherwise the selection runs from selFrom to caret,
// in either direction. want is the caret after the deletion.
struct DelCase {
    int kind;
    const char *text;
    int selFrom, caret;
    Del cmd;
    const char *after;
    int want;
};

// DeleteChar removes the unit before the caret, or the selection if there is one. DeleteWord also
// takes the blanks after the word but leaves a line break that follows them: "ab \r\ncd" from 2
// keeps "\r\ncd". From just behind the break, the break goes together with the word before it.
TEST_F(EditorCmdsTest, DeletionsPerKindAndAtTheTextEnds) {
    const DelCase cases[] = {
        {EDIT_WORKSPACE, "abc", 0, 0, &Editor::DeleteChar, "abc", 0},
        {EDIT_WORKSPACE, "abc", 3, 3, &Editor::DeleteChar, "ab", 2},
        {EDIT_WORKSPACE, "ab\r\ncd", 4, 4, &Editor::DeleteChar, "abcd", 2},
        {EDIT_ENTRY_BOX, "ab\r\ncd", 4, 4, &Editor::DeleteChar, "abcd", 2},
        {EDIT_WORKSPACE, "a\nb", 2, 2, &Editor::DeleteChar, "ab", 1},
        {EDIT_WORKSPACE, kToken, 6, 6, &Editor::DeleteChar, "a\xABX-Yb", 5},
        {EDIT_ENTRY_LINE, kToken, 6, 6, &Editor::DeleteChar, "ab", 1},
        {EDIT_ENTRY_LINE,
         "ab\xBB"
         "cd",
         2, 2, &Editor::DeleteChar,
         "a\xBB"
         "cd",
         1},
        {EDIT_WORKSPACE, "abcd", 3, 1, &Editor::DeleteChar, "ad", 1},
        {EDIT_NOTEBOOK, "abcd", 1, 3, &Editor::DeleteChar, "ad", 1},
        {EDIT_WORKSPACE, "the cat   ", 10, 10, &Editor::DeleteWord, "the ", 4},
        {EDIT_WORKSPACE, "hello world", 2, 2, &Editor::DeleteWord, "world", 0},
        {EDIT_WORKSPACE, "hello world", 6, 6, &Editor::DeleteWord, "world", 0},
        {EDIT_WORKSPACE, "hello world", 0, 0, &Editor::DeleteWord, "hello world", 0},
        {EDIT_WORKSPACE, "ab  ", 2, 2, &Editor::DeleteWord, "", 0},
        {EDIT_WORKSPACE, "ab \r\ncd", 2, 2, &Editor::DeleteWord, "\r\ncd", 0},
        {EDIT_WORKSPACE, "  ", 2, 2, &Editor::DeleteWord, "", 0},
        {EDIT_WORKSPACE, "ab\r\ncd", 4, 4, &Editor::DeleteWord, "cd", 0},
        {EDIT_ENTRY_BOX,
         "go \xAB"
         "A-B\xBB",
         8, 8, &Editor::DeleteWord, "go ", 3},
        {EDIT_ENTRY_BOX,
         "go \xAB"
         "A-B\xBB x",
         9, 9, &Editor::DeleteWord, "go x", 3},
    };
    for (const DelCase &c : cases) {
        Editor e(c.kind, 100, nullptr);
        load(e, c.text, c.caret);
        if (c.selFrom != c.caret) e.SetSel(c.selFrom, c.caret);
        // The result is 1 even at offset 0, where nothing lies before the caret. The locked
        // notebook is a case that gives 0.
        EXPECT_EQ((e.*c.cmd)(), 1);
        EXPECT_EQ(text(e), c.after) << "kind " << c.kind << " '" << c.text << "' at " << c.caret;
        EXPECT_EQ(e.m_iCaretLoc, c.want) << "'" << c.text << "'";
        EXPECT_EQ(e.m_iAnchor, -1);
        // Works because no expected text holds more than one LF. It catches a joined line whose
        // line count was not brought up to date.
        EXPECT_EQ(e.m_iLineCount, 1 + int(text(e).find('\n') != std::string::npos));
    }
}

// SetMark stores offset 6, typing moves the caret to 15, and the deletion removes what lies
// between. That uses up the mark, so a second call returns 0 and deletes nothing more.
TEST_F(EditorCmdsTest, DeleteFromMarkRemovesTheLastMessageTyped) {
    Editor e(EDIT_WORKSPACE, 100, nullptr);
    load(e, "hello ", 6);
    EXPECT_EQ(e.DeleteFromMark(), 0);  // no mark
    e.SetMark();
    e.TypeText("big world");
    EXPECT_EQ(e.DeleteFromMark(), 1);
    EXPECT_EQ(text(e), "hello ");
    EXPECT_EQ(e.m_iCaretLoc, 6);
    EXPECT_EQ(e.m_iMark, -1);
    EXPECT_EQ(e.DeleteFromMark(), 0);
    EXPECT_EQ(text(e), "hello ");
}

TEST_F(EditorCmdsTest, LockedNotebookKeepsItsTextButItsCaretMoves) {
    show_text_area(1);
    ASSERT_NE(notebook, nullptr);
    crntedit = notebook;
    load(*notebook, "one two", 7);
    // With the mark at 4 and the caret at 7 there is "two" to remove, so the 0 from DeleteFromMark
    // comes from the lock and not from an absent mark.
    notebook->m_iMark = 4;
    nb_locked = 1;
    EXPECT_EQ(notebook->DeleteChar(), 0);
    EXPECT_EQ(notebook->DeleteWord(), 0);
    EXPECT_EQ(notebook->DeleteFromMark(), 0);
    notebook->ClearDisplay();
    notebook->ClearAll();
    EXPECT_EQ(text(*notebook), "one two");
    notebook->WordLeft();
    EXPECT_EQ(notebook->m_iCaretLoc, 4);
    nb_locked = 0;
    notebook->ClearDisplay();  // never the notebook
    EXPECT_EQ(text(*notebook), "one two");
    notebook->ClearAll();
    EXPECT_EQ(text(*notebook), "");
    load(*workspace, "abc", 1);
    workspace->ClearDisplay();
    EXPECT_EQ(text(*workspace), "");
    EXPECT_EQ(workspace->m_iCaretLoc, 0);
}

// While marking is on, the anchor stays where BlockMark was called and ordinary moves extend the
// selection. A second call drops the selection, keeps the caret and sets the mark there.
TEST_F(EditorCmdsTest, BlockMarkExtendsMovesUntilToggledOff) {
    Editor e(EDIT_ENTRY_BOX, 100, nullptr);
    e.BlockMark();  // empty text: nothing
    EXPECT_EQ(e.m_bBlockMark, 0);
    load(e, "abcdef", 1);
    e.BlockMark();
    EXPECT_EQ(e.m_bBlockMark, 1);
    EXPECT_EQ(e.m_iMark, 1);
    e.SelectRight();
    e.SelectRight();
    int a, b;
    e.GetSel(a, b, 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    e.TextStart();  // backwards past the anchor
    // The anchor is 1 and the caret 0, yet the lower offset comes back first.
    e.GetSel(a, b, 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    e.TextEnd();
    e.BlockMark();
    EXPECT_EQ(e.m_bBlockMark, 0);
    EXPECT_EQ(e.m_iAnchor, -1);
    EXPECT_EQ(e.m_iCaretLoc, 6);
    EXPECT_EQ(e.m_iMark, 6);
    // After CTRL it only ends marking.
    e.SetSel(2, 2);
    menu_alt_once = 1;
    // Marking is already off, so this call has nothing to end. It must not start marking, but it
    // uses up the one-time flag, and the next call does start, at 2.
    e.BlockMark();
    EXPECT_EQ(e.m_bBlockMark, 0);
    EXPECT_EQ(menu_alt_once, 0);
    e.BlockMark();
    e.WordLeft();
    EXPECT_EQ(e.DeleteChar(), 1);  // deletes the selection
    EXPECT_EQ(text(e), "cdef");
    EXPECT_EQ(e.m_bBlockMark, 0);
}

TEST_F(EditorCmdsTest, EditModeCyclesAndLastsOnlyForCursorFunctions) {
    edit_mode_cycle();
    EXPECT_EQ(edit_mode, 1);
    EXPECT_STREQ(status_msg_text(), prompt_text(875));
    edit_mode_cycle();
    EXPECT_STREQ(status_msg_text(), prompt_text(876));
    edit_mode_cycle();
    EXPECT_EQ(edit_mode, 0);
    EXPECT_STREQ(status_msg_text(), prompt_text(874));

    show_text_area(1);
    ASSERT_EQ(crntedit, workspace);
    // The function to run is passed in the global fn_code, which must be set before the call.
    auto run = [](int code) {
        fn_code = code;
        do_function(1);
    };
    // With no sentence punctuation in the text, a sentence move from 0 goes to its end, 11.
    load(*workspace, "abc\r\nde\r\nfg", 0);
    run(50);
    run(50);
    run(54);  // SENTENCE DOWN: the text end
    EXPECT_EQ(workspace->m_iCaretLoc, 11);
    workspace->SetSel(0, 0);
    run(50);
    run(50);
    run(103);  // HOME returns the mode to CHARACTER
    run(54);
    // 5 is the start of the second line, one plain line down from 0.
    EXPECT_EQ(workspace->m_iCaretLoc, 5);
}

}  // namespace
