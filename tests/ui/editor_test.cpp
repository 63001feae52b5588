/*
 * Drives the text editor through its calls and compares the stored text, the table of line starts,
 * the caret and the drawn pixels with what the input should give. The visible windows are globals
 * (workspace, notebook, crntedit, edit_caret, status), so tests that draw first call
 * show_text_area(1), and the fixture tears the state down afterwards. Other tests build an Editor
 * of their own, and some of these write straight into its buffer and call SetTextFromBuffer to get
 * the lines broken. The token tests turn function item bytes into readable tokens and back. The
 * last test repeats thousands of pseudo-random edits and compares the line table with one broken
 * from scratch.
 */
#include "ui/Editor.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/scan.h"
#include "platform/png.h"
#include "runtime/exec.h"
#include "runtime/getnext.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "tests/device_support.h"
#include "tests/support.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "ui/resources.h"
#include "ui/tokens.h"
#include "vocabulary/keytab.h"

namespace {

// The value disp_pixel gives for an empty spot of the text area. ink() and ink_right() treat
// whatever differs from it as drawn, borders and the caret included.
constexpr uint32_t WHITE = 0xFFFFFF;

class EditorTest : public ::testing::Test {
  protected:
    // Clears the globals that change how an editor behaves: a set nb_locked stops typing into the
    // notebook, and in_menu changes what show_text_area does. menu_msg is emptied because a test
    // below reads the message left there.
    void SetUp() override {
        nb_locked = 0;
        in_menu = 0;
        menu_msg[0] = 0;
        reset_device_screen_for_test(true);
        Rect r;
        disp_take_dirty(&r);
    }
    // Drops the editors, then the screen objects, the display and the timers. The caret runs on a
    // timer of its own, so the timers have to go as well.
    void TearDown() override {
        editor_reset_for_test();
        free_screen_objects();
        disp_reset_for_test();
        timer_reset_all_for_test();
    }

    // Takes m_iTextLen characters rather than stopping at the terminator, so a wrong length shows
    // up as a wrong string.
    static std::string text(const Editor *e) {
        return std::string(e->m_pText, size_t(e->m_iTextLen));
    }
    // Copies the first m_iLineCount entries, the offsets in the text where the display lines
    // begin. A text on a single line gives {0}.
    static std::vector<int> lines(const Editor *e) {
        return std::vector<int>(e->m_piLineStart, e->m_piLineStart + e->m_iLineCount);
    }
    // Pixels of (x, y, w, h) that are not white.
    static int ink(int x, int y, int w, int h) {
        // Both ranges are half-open: a width of 400 from x covers the columns x to x + 399.
        int n = 0;
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++) n += disp_pixel(i, j) != WHITE;
        return n;
    }
    // Rightmost non-white column of a row band, -1 when none.
    static int ink_right(int x, int y, int w, int h) {
        int r = -1;
        for (int j = y; j < y + h; j++)
            for (int i = x; i < x + w; i++)
                if (disp_pixel(i, j) != WHITE && i > r) r = i;
        return r;
    }
    // Saves the whole screen as a picture for looking at. Nothing compares it with a stored one;
    // the check covers the writing alone.
    static void write_png(const std::string &name) {
        ScreenDC dc;
        std::string path = test_output_dir() + "/" + name;
        EXPECT_TRUE(png_write_rgb(path, SCREEN_W, SCREEN_H, dc.px())) << path;
    }
};

TEST_F(EditorTest, StartUpShowsTheWorkspaceAndHidesTheNotebook) {
    show_text_area(1);
    // ASSERT rather than EXPECT, because the checks that follow dereference both pointers.
    ASSERT_NE(workspace, nullptr);
    ASSERT_NE(notebook, nullptr);
    EXPECT_EQ(crntedit, workspace);
    EXPECT_EQ(workspace->m_iKind, EDIT_WORKSPACE);
    EXPECT_EQ(workspace->m_iMaxLen, WORKSPACE_MAX_LEN);
    EXPECT_EQ(notebook->m_iKind, EDIT_NOTEBOOK);
    EXPECT_EQ(notebook->m_iMaxLen, NOTEBOOK_MAX_LEN);
    EXPECT_EQ(bOneVisibleOneHidden(), 1);
    EXPECT_EQ(workspace->iHideCount(), 0);
    EXPECT_EQ(notebook->iHideCount(), 1);
    // The low two bits of this status word tell which window is current; 2 is the workspace.
    EXPECT_EQ(status.u16(166) & 3, 2);
    // The text area is drawn: white inside its black border, scroll bar on its right.
    const Editor *w = workspace;
    EXPECT_EQ(disp_pixel(w->m_iLeft + 10, w->m_iTop + 10), WHITE);
    EXPECT_EQ(disp_pixel(w->m_iLeft, w->m_iTop + 10), 0u);
    EXPECT_NE(disp_pixel(w->m_iLeft + w->m_iWidth + 9, w->m_iTop + 60), WHITE);
    EXPECT_LE(w->VisibleLines(), MAX_VIS_LINES);
}

TEST_F(EditorTest, SavedNotebookThatCannotOpenFallsBackToTheWorkspace) {
    // This is 0xC01D: 1 in the low two bits for the notebook window, 7 above them for the
    // notebook, and the two top bits, which belong to others. The fallback must leave 0xC002, so
    // the 7 is cleared and the 1 becomes 2, while 0xC000 survives.
    status.set_u16(166, uint16_t(0xC000 | (7 << 2) | 1));
    show_text_area(1);
    EXPECT_EQ(crntedit, workspace);
    EXPECT_EQ(bOneVisibleOneHidden(), 1);
    // Window 2, no notebook; the two bits of others stay.
    EXPECT_EQ(status.u16(166), 0xC000 | 2);
}

TEST_F(EditorTest, TypedTextShowsInTheTextWindowWithTheCaretAfterIt) {
    show_text_area(1);
    Editor *w = workspace;
    int lh = w->LineHeight();
    // The text begins 5 pixels inside the top left corner of the box. The same 5 appears in the
    // position checks of the other tests.
    int x0 = w->m_iLeft + 5, y0 = w->m_iTop + 5;
    // Starts 5 pixels right of the text origin, since the caret of the empty editor stands at the
    // origin and would count as ink.
    EXPECT_EQ(ink(x0 + 5, y0, 400, lh), 0);
    w->TypeText("hello world");
    EXPECT_EQ(text(w), "hello world");
    EXPECT_EQ(w->m_iCaretLoc, 11);
    EXPECT_EQ(lines(w), std::vector<int>{0});

    int width = w->TextWidth("hello world", 11, 0);
    // Glyphs in the first row, from the text origin to about the text's width.
    EXPECT_GT(ink(x0, y0, width, lh), 100);
    // The caret stands right after the text and is shown (inverted: black on white).
    EXPECT_EQ(edit_caret.x, x0 + width);
    EXPECT_EQ(edit_caret.y, y0);
    EXPECT_EQ(edit_caret.height, lh);
    EXPECT_EQ(edit_caret.shown, 1);
    EXPECT_EQ(disp_pixel(edit_caret.x, edit_caret.y + lh / 2), 0u);
    // The caret is lh / 7 pixels wide, so its last column is x + lh / 7 - 1; a line height of 21
    // would give 3 columns ending at x + 2. Finding the rightmost ink there shows that nothing is
    // drawn past the caret.
    EXPECT_EQ(ink_right(x0, y0, 600, lh), edit_caret.x + lh / 7 - 1);
    // Nothing in the second row.
    EXPECT_EQ(ink(x0, y0 + lh, 600, lh), 0);
    write_png("editor_typed.png");
}

TEST_F(EditorTest, LineBreaksAreCrLfAndALoneCrBecomesOne) {
    show_text_area(1);
    Editor *w = workspace;
    int lh = w->LineHeight();
    w->TypeText("one\rtwo\r\nthree\r");
    EXPECT_EQ(text(w), "one\r\ntwo\r\nthree\r\n");
    // Offsets count both characters of a line break: "one" ends at 3 and its CR LF at 5, "two"
    // brings 10 and "three" 17. 17 is also the text length, so the fourth line is empty.
    EXPECT_EQ(lines(w), (std::vector<int>{0, 5, 10, 17}));
    // A text ending in CR LF puts the caret at the start of a new, empty last line.
    EXPECT_EQ(w->LineOf(w->m_iCaretLoc), 3);
    EXPECT_EQ(edit_caret.x, w->m_iLeft + 5);
    EXPECT_EQ(edit_caret.y, w->m_iTop + 5 + 3 * lh);
    for (int row = 0; row < 3; row++)
        EXPECT_GT(ink(w->m_iLeft + 5, w->m_iTop + 5 + row * lh, 200, lh), 20) << row;
    write_png("editor_lines.png");
}

TEST_F(EditorTest, LongTextWrapsAtBlanksAndCutsOverlongWords) {
    show_text_area(1);
    Editor *w = workspace;
    // The width a line has to stay below. A line that reaches it exactly does not fit, hence the
    // LT and GE pairs below.
    int avail = w->m_iWidth - 20;
    std::string words;
    for (int i = 0; i < 40; i++) words += "word" + std::to_string(i) + " ";
    w->TypeText(words.c_str());
    ASSERT_GT(w->m_iLineCount, 1);
    for (int i = 0; i + 1 < w->m_iLineCount; i++) {
        int s = w->m_piLineStart[i], e = w->m_piLineStart[i + 1];
        // Each line ends after a blank, fits, and the next word would not have fitted.
        EXPECT_EQ(w->m_pText[e - 1], ' ') << i;
        EXPECT_LT(w->TextWidth(w->m_pText + s, e - s, 0), avail) << i;
        int next_end = e;
        while (next_end < w->m_iTextLen && w->m_pText[next_end] != ' ') next_end++;
        // The + 1 takes in the blank after the next word, because a word moves to a line together
        // with its blank. The typed text ends in a blank, so the reach stays within the text even
        // for the last word.
        EXPECT_GE(w->TextWidth(w->m_pText + s, next_end - s + 1, 0), avail) << i;
    }

    // A word wider than a line is cut at the character that reaches the width.
    editor_reset_for_test();
    show_text_area(1);
    // The pointer is fetched again because the reset did away with the editor it pointed to.
    w = workspace;
    std::string wide(200, 'm');
    w->TypeText(wide.c_str());
    ASSERT_GE(w->m_iLineCount, 2);
    // The start of the second line is also the number of characters kept on the first. That many
    // must fit and one more must not.
    int cut = w->m_piLineStart[1];
    EXPECT_LT(w->TextWidth(w->m_pText, cut, 0), avail);
    EXPECT_GE(w->TextWidth(w->m_pText, cut + 1, 0), avail);
    write_png("editor_wrapped.png");
}

TEST_F(EditorTest, ScrollsToKeepTheCaretVisibleAndShowsTheThumb) {
    show_text_area(1);
    Editor *w = workspace;
    int x = w->m_iLeft + w->m_iWidth, top = w->m_iTop;
    // Pictures are stored row by row, so the pixel in column 9 of row 9 is at 9 * w + 9. The same
    // spot is read on the screen to tell the enabled arrow from the disabled one.
    const RgbImage &off = res_bitmap(RES_SCROLL_UP_OFF), &on = res_bitmap(RES_SCROLL_UP);
    ASSERT_GT(off.w, 0);
    // All lines fit: the disabled arrows.
    EXPECT_EQ(disp_pixel(x + 9, top + 9), off.px[size_t(9 * off.w + 9)]);
    std::string many;
    for (int i = 0; i < 15; i++) many += "line " + std::to_string(i) + "\r";
    w->TypeText(many.c_str());
    int n = w->VisibleLines();
    EXPECT_EQ(w->m_iLineCount, 16);
    // 15 lines closed by a CR and the empty one after them make 16. The view moves just far enough
    // to show the last: with 10 visible rows the first line shown would be 6, and the caret would
    // stand in row 9.
    EXPECT_EQ(w->m_iFirstLine, 16 - n);
    EXPECT_EQ(w->LineOf(w->m_iCaretLoc) - w->m_iFirstLine, n - 1);
    EXPECT_EQ(w->FirstVisibleLineStart(), w->m_piLineStart[16 - n]);
    EXPECT_EQ(w->LastVisibleLineEnd(), w->m_iTextLen);
    EXPECT_EQ(disp_pixel(x + 9, top + 9), on.px[size_t(9 * on.w + 9)]);
    // The thumb sits at the bottom of the track, drawn from its picture.
    const RgbImage &thumb = res_bitmap(RES_SCROLL_THUMB);
    // The lower arrow takes the last EDIT_SCROLL_W pixels of the bar's height, so the track ends
    // above it.
    int track_bottom = top + w->m_iHeight - EDIT_SCROLL_W;
    EXPECT_EQ(disp_pixel(x + 9, track_bottom - 1), thumb.px[size_t(239 * thumb.w + 9)]);
    write_png("editor_scrolled.png");
}

TEST_F(EditorTest, TheActivityRowIsReservedBelowTheTextArea) {
    status.set_bit(30, 7, true);  // status bar
    status.set_bit(137, 0, false);
    status.set_bit(31, 6, false);  // no dynamic activities
    // The activity row costs 80 pixels, 212 against 132. Without acts nothing is reserved. With
    // acts the row is reserved in mode 0 if resize is off, while with resize on mode 0 keeps the
    // full height and mode 2 gives it up.
    struct Case {
        bool resize, acts;
        int mode, height;
    } cases[] = {
        {false, false, 0, 212}, {false, true, 0, 132}, {true, true, 0, 212},
        {true, true, 2, 132},   {true, false, 2, 212},
    };
    for (const Case &c : cases) {
        status.set_bit(30, 6, c.resize);
        status.set_bit(31, 7, c.acts);
        // A new editor for each case, so no height is carried over from the case before.
        Editor e(EDIT_WORKSPACE, 100, nullptr);
        e.Hide();
        e.Layout(c.mode);
        EXPECT_EQ(e.m_iHeight, c.height) << c.resize << c.acts << c.mode;
    }
}

TEST_F(EditorTest, ShowTextAreaLaterGoesBackToAClearedWorkspace) {
    show_text_area(1);
    workspace->TypeText("old text");
    // A menu runs over the workspace: the hide counts are swapped, not drawn.
    workspace->Hide();
    in_menu = 1;
    status.set_u16(166, 2);
    show_text_area(0);
    EXPECT_EQ(crntedit, workspace);
    EXPECT_EQ(workspace->m_iTextLen, 0);
    // The menu's Hide still counts for the workspace after the switch, so both windows are hidden
    // here. The single Show below brings the count back to 0.
    EXPECT_EQ(workspace->iHideCount(), 1);
    EXPECT_EQ(notebook->iHideCount(), 1);
    in_menu = 0;
    workspace->Show();
    EXPECT_EQ(bOneVisibleOneHidden(), 1);
}

TEST_F(EditorTest, AFunctionItemTypesItsToken) {
    show_text_area(1);
    // The literal is split because a hex escape swallows all hex digits after it, and "b" is one:
    // "\x71b" would be a single escape. The item is two bytes, and its token is the name between
    // 0xAB and 0xBB.
    workspace->TypeText(
        "a\xA4\x71"
        "b");
    EXPECT_EQ(text(workspace),
              "a\xAB"
              "SMBSERT\xBB"
              "b");
    // Parameter bytes are not text; a malformed item ends the text.
    editor_reset_for_test();
    show_text_area(1);
    // An item led by 0xA5 has a parameter byte here, 0x41, which must not come out as the letter
    // A. The closing 0xA4 lacks its second byte, so the text ends before it.
    workspace->TypeText("x\xA5\x71\x41y\xA4");
    EXPECT_EQ(text(workspace),
              "x\xAB"
              "SMBSERT\xBB"
              "y");
}

TEST_F(EditorTest, ExpandMessageTextStaysWithinMax) {
    char out[8];
    // Filled with a letter so that a missing terminator makes the string comparisons fail.
    memset(out, 'Z', sizeof out);
    EXPECT_EQ(expand_message_text("abc\rdefgh", out, 5), 5);
    EXPECT_STREQ(out, "abc\r\n");
    // Four letters leave room for one character. The CR is then kept without its LF, whereas "abc"
    // above left room for both.
    EXPECT_EQ(expand_message_text("abcd\r", out, 5), 5);
    EXPECT_STREQ(out, "abcd\r");
    // A token is cut to the room left, its name first.
    EXPECT_EQ(expand_message_text("\xA4\x71", out, 3), 3);
    EXPECT_STREQ(out, "\xABS\xBB");
    // Two characters of room are left, too few for the two delimiters and a letter of the name.
    // The token is dropped whole and the result is 2, not 4.
    EXPECT_EQ(expand_message_text("ab\xA4\x71", out, 4), 2);
    EXPECT_STREQ(out, "ab");
}

// Editing a stored message keeps its function items: the editor text's tokens, with their
// arguments, parse back into the same items.
TEST_F(EditorTest, StoredItemsComeBackFromTheirTokens) {
    memset(icontab, 0, sizeof icontab);
    // One icon record gets a name so that the ICON item in the list has something to show in its
    // token.
    strncpy(reinterpret_cast<char *>(&icontab[7][ICONREC_NAME]), "CAT", 8);
    const std::string item_bytes[] = {
        "\xA5\x14\x24",                   // ACTIVATE KEY D3
        "\xA6\x41\x10\x20",               // IR COMMAND of a deleted device
        "\xA5\x1D\x4E",                   // SING with a two-line title
        "\xA5\x8B\x08",                   // ICON
        "\xA5\x9B\x11",                   // MOUSE MOVE
        "\xA4\xAD(\"C:\\Apps\\x.exe\")",  // RUN PROGRAM and its path text
        "\xA4\x38",                       // DELETE WORD
    };
    // The " x" after each item is ordinary text. If an item took too many or too few of its bytes,
    // this text would be damaged and the final comparison would fail.
    std::string msg = "Hi ";
    for (const std::string &b : item_bytes) msg += b + " x";
    // Values no item of the list should leave behind. Expanding has to keep the current function
    // code and its parameters, since a caller may be in the middle of handling one.
    fn_code = 99, cur_char = 0, fn_p1 = 7, fn_p2 = 8;
    char out[1000];
    int n = expand_message_text(msg.c_str(), out, int(sizeof out) - 1);
    EXPECT_EQ(fn_code, 99);
    EXPECT_EQ(fn_p1, 7);
    EXPECT_EQ(fn_p2, 8);
    std::string shown(out, size_t(n));
    EXPECT_NE(shown.find("\xAB"
                         "ACTIVATE-KEY(D3)\xBB x"),
              std::string::npos)
        << shown;
    // The path stays outside the delimiters because it is plain text following the item, not one
    // of its parameters.
    EXPECT_NE(shown.find("\xAB"
                         "RUN-PROGRAM\xBB(\"C:\\Apps\\x.exe\") x"),
              std::string::npos)
        << shown;
    // Works in place: out holds the tokens before the call and the item bytes after it.
    parse_function_tokens(out);
    EXPECT_EQ(std::string(out), msg);
    // The tools list's dice count comes back in the parser's form, as the same count.
    expand_message_text("\xA5\x11\x43", out, int(sizeof out) - 1);
    EXPECT_STREQ(out,
                 "\xAB"
                 "ROLL-DICE(3)\xBB");
    parse_function_tokens(out);
    // This round trip changes a byte: 0x43 goes in, is shown as 3 and comes back as 0x03.
    EXPECT_STREQ(out, "\xA5\x11\x03");
    memset(icontab, 0, sizeof icontab);
    getnext_reset_for_test();
}

// A French word chosen from the prediction window writes its blanks as '_'; they are typed
// as hard spaces, and only then.
TEST_F(EditorTest, ChosenFrenchWordsTypeHardSpaces) {
    show_text_area(1);
    // The four cases cross languages and input methods in part: language 2 with method 4 turns '_'
    // into 0x80, while changing either one leaves the '_' alone. The real blank at the end stays a
    // blank in all of them.
    struct {
        int language, method;
        const char *typed;
    } cases[] = {
        {2, 4,
         "pomme\x80"
         "de\x80"
         "terre "},
        {2, 1, "pomme_de_terre "},
        {0, 4, "pomme_de_terre "},
    };
    for (const auto &c : cases) {
        workspace->ClearDisplay();
        status.set_language(c.language);
        input_method = c.method;
        workspace->TypeText("pomme_de_terre ");
        EXPECT_EQ(text(workspace), c.typed) << c.language << " " << c.method;
    }
    // The fixture does not set these two globals back, so the test has to.
    input_method = 0;
    status.set_language(0);
}

// The word just completed is not taken from inside a token or a line break.
TEST_F(EditorTest, NoLastWordWhereTheCaretSplitsAUnit) {
    show_text_area(1);
    workspace->Hide();
    Editor entry(EDIT_ENTRY_BOX, 40, nullptr);
    Editor *saved = crntedit;
    // LastWordStart is called without an editor and works on the current one, so the local editor
    // has to be made current first.
    crntedit = &entry;
    // The 18 bytes are "say " at 0 to 3, the token at 4 to 10, CR at 11, LF at 12 and "hello" at
    // 13 to 17. Caret 7 therefore falls inside the token's name and caret 12 between CR and LF,
    // and both must give no word.
    memcpy(entry.m_pText, "say \xABGO-ON\xBB\r\nhello", 18);
    entry.m_pText[18] = 0;
    entry.SetTextFromBuffer();
    char word[32];
    struct {
        int caret;
        const char *word;
    } cases[] = {{18, "hello"}, {3, "say"}, {7, ""}, {12, ""}};
    for (const auto &c : cases) {
        entry.SetSel(c.caret, c.caret);
        EXPECT_EQ(TextBuf::LastWordStart(word, 31), int(strlen(c.word))) << c.caret;
        if (c.word[0]) EXPECT_STREQ(word, c.word);
    }
    // Has to happen before entry goes out of scope, or crntedit would point to a dead object.
    crntedit = saved;
}

TEST_F(EditorTest, WorkspaceDropsWholeLeadingLines) {
    show_text_area(1);
    Editor *w = workspace;
    std::string text1;
    while (text1.size() < 1995) text1 += "line of text number\r\n";
    // A line is 19 characters and CR LF, so 95 of them make exactly 1995. Ten more characters are
    // then enough to make the workspace drop text.
    text1.resize(1995);
    w->TypeText(text1.c_str());
    ASSERT_EQ(w->m_iTextLen, 1995);
    std::vector<int> before = lines(w);
    w->TypeText("0123456789");
    // More goes than the ten characters need: from 2005 down to below 1800 takes at least ten
    // lines of 21.
    EXPECT_LT(w->m_iTextLen, 1800);
    EXPECT_EQ(w->m_iCaretLoc, w->m_iTextLen);
    EXPECT_EQ(text(w).substr(size_t(w->m_iTextLen - 10)), "0123456789");
    // What went was whole display lines: the rest starts where an old line started.
    int cut = 1995 + 10 - w->m_iTextLen;
    EXPECT_NE(std::find(before.begin(), before.end(), cut), before.end());
    EXPECT_EQ(text(w), (text1 + "0123456789").substr(size_t(cut)));
}

TEST_F(EditorTest, AFullEntryKeepsItsMaximumAndSaysSo) {
    show_text_area(1);
    workspace->Hide();
    // 25 characters in an editor of at most 30 leave room for five of the ten typed below. These
    // five are kept and the rest is refused with the message.
    Editor entry(EDIT_ENTRY_LINE, 30, "0123456789012345678901234");
    Editor *saved = crntedit;
    crntedit = &entry;
    entry.TypeText("abcdefghij");
    EXPECT_EQ(entry.m_iTextLen, 30);
    EXPECT_EQ(text(&entry), "0123456789012345678901234abcde");
    EXPECT_STREQ(menu_msg, "Maximum text length is 30");
    crntedit = saved;
}

TEST_F(EditorTest, SelectionAndMark) {
    show_text_area(1);
    Editor *w = workspace;
    w->TypeText("0123456789");
    // An end of -1 means the end of the text, and positions past it are pulled back to 10. Equal
    // ends give no selection, so the anchor is -1, unless block marking is on, when the anchor is
    // set at the caret. For {99, 99} the pulling back makes both ends 10, hence again no anchor.
    struct Case {
        int beg, end, block;
        int anchor, caret;
    } cases[] = {
        {5, 5, 0, -1, 5},  {5, 5, 1, 5, 5},     {2, -1, 0, 2, 10},
        {3, 99, 0, 3, 10}, {99, 99, 0, -1, 10},
    };
    for (const Case &c : cases) {
        w->m_bBlockMark = c.block;
        w->SetSel(c.beg, c.end);
        EXPECT_EQ(w->m_iAnchor, c.anchor) << c.beg << "," << c.end;
        EXPECT_EQ(w->m_iCaretLoc, c.caret) << c.beg << "," << c.end;
    }
    w->m_bBlockMark = 0;
    w->SetSel(7, 7);
    w->SetMark();
    EXPECT_EQ(w->m_iMark, 7);
    // A selection made backwards, with the caret at 3 and the anchor at 8. The mark goes to 3 and
    // the length is still 5.
    w->SetSel(8, 3);
    w->SetMark();
    EXPECT_EQ(w->m_iMark, 3);
    EXPECT_EQ(w->SelLength(), 5);
    // Typing replaces the selection.
    w->TypeText("X");
    // Characters 3 to 7 give way to the "X". The mark stays at 3 and the caret is now at 4, so the
    // marked span is the "X" alone.
    EXPECT_EQ(text(w), "012X89");
    EXPECT_EQ(w->m_iAnchor, -1);
    const char *p;
    int len;
    ASSERT_EQ(w->GetMarkedSpan(p, len), 1);
    EXPECT_EQ(std::string(p, size_t(len)), "X");
    editor_clear_mark();
    EXPECT_EQ(w->m_iMark, -1);
    EXPECT_EQ(w->GetMarkedSpan(p, len), 0);
}

TEST_F(EditorTest, SelectedTextIsDrawnInTheMarkedColours) {
    show_text_area(1);
    Editor *w = workspace;
    w->TypeText("marked text here");
    w->SetSel(0, 6);
    uint32_t back = palette_rgb(colour_pair_back(CP_MARKED));
    // If the marked background were white, the checks below could not tell selected text from
    // plain text.
    ASSERT_NE(back, WHITE);
    int y = w->m_iTop + 5 + 1;
    EXPECT_EQ(disp_pixel(w->m_iLeft + 5, y), back);
    // A spot 20 pixels past the end of the whole text, where the selection's colour must not
    // reach.
    int after = w->m_iLeft + 5 + w->TextWidth("marked text here", 16, 0) + 20;
    EXPECT_EQ(disp_pixel(after, y), WHITE);
}

TEST_F(EditorTest, MenusHideAndShowTheTextWindow) {
    show_text_area(1);
    workspace->TypeText("abc");
    workspace->Hide();
    EXPECT_EQ(bOneVisibleOneHidden(), 0);
    EXPECT_EQ(edit_caret.shown, 0);
    // Hide and Show nest: the count goes 1, 2, then back to 1 with the first Show, and the window
    // reappears when it reaches 0.
    workspace->Hide();
    workspace->Show();
    EXPECT_EQ(workspace->iHideCount(), 1);
    workspace->Show();
    EXPECT_EQ(bOneVisibleOneHidden(), 1);
    EXPECT_EQ(edit_caret.shown, 1);
    EXPECT_GT(ink(workspace->m_iLeft + 5, workspace->m_iTop + 5, 100, workspace->LineHeight()), 20);
}

TEST_F(EditorTest, CaretBlinksOnlyWhileShown) {
    show_text_area(1);
    workspace->TypeText("ab");
    int x = edit_caret.x, y = edit_caret.y + 3;
    ASSERT_EQ(disp_pixel(x, y), 0u);
    // A blink inverts the caret, so two of them restore it. The timer is set to 50 again for the
    // next one.
    caret_blink();
    EXPECT_EQ(disp_pixel(x, y), WHITE);
    EXPECT_EQ(edit_caret.shown, 0);
    caret_blink();
    EXPECT_EQ(disp_pixel(x, y), 0u);
    EXPECT_EQ(timer_count(edit_caret.timer), 50u);
    // Hiding takes the caret off the screen, and a blink that comes later must not draw it back.
    workspace->Hide();
    EXPECT_EQ(disp_pixel(x, y), WHITE);
    caret_blink();
    EXPECT_EQ(disp_pixel(x, y), WHITE);
}

TEST_F(EditorTest, LockedNotebookTakesNoText) {
    show_text_area(1);
    workspace->Hide();
    notebook->Show();
    crntedit = notebook;
    nb_locked = 1;
    notebook->TypeText("nothing");
    EXPECT_EQ(notebook->m_iTextLen, 0);
    // The same call now gets through, which shows that the lock was what held the text back.
    nb_locked = 0;
    notebook->TypeText("some");
    EXPECT_EQ(text(notebook), "some");
}

TEST_F(EditorTest, ALongRowOfNarrowCharactersDrawsWithoutAReport) {
    ReportCatcher reports;
    show_text_area(1);
    Editor *w = workspace;
    // Characters of no width put a whole long text on one row.
    int zero = -1;
    // Looks for a control character of zero width, leaving out tab, CR and LF because they are
    // handled as layout. If the font has none, the row is made of 'i' instead.
    for (int c = 1; c < 32 && zero < 0; c++)
        if (c != '\t' && c != '\r' && c != '\n' && w->m_piCharWidth[c] == 0) zero = c;
    std::string row(300, zero > 0 ? char(zero) : 'i');
    row += "end";
    w->TypeText(row.c_str());
    EXPECT_TRUE(reports.reports().empty());
    EXPECT_EQ(w->m_iTextLen, 303);
}

TEST_F(EditorTest, LineTableGrowsForManyShortLines) {
    Editor e(EDIT_ENTRY_BOX, 40, nullptr);
    std::string crs(40, '\r');
    // Written straight into the buffer: TypeText would make CR LF of each CR, and 80 characters do
    // not fit into 40. SetTextFromBuffer leaves the lone CRs, so 40 of them give 41 lines.
    memcpy(e.m_pText, crs.data(), crs.size());
    e.m_pText[40] = 0;
    e.SetTextFromBuffer();
    EXPECT_EQ(e.m_iLineCount, 41);
    EXPECT_EQ(e.m_piLineStart[40], 40);
}

}  // namespace

TEST_F(EditorTest, ADeletionDrawnBeforeItsLineBreakingReadsOnlyTheText) {
    show_text_area(1);
    Editor *w = workspace;
    std::string many;
    for (int i = 0; i < 8; i++) many += "line " + std::to_string(i) + "\r\n";
    w->TypeText(many.c_str());
    ASSERT_GE(w->m_iLineCount, 8);
    // DeleteSel leaves the line breaking to its caller; its own redraw comes first.
    w->SetSel(2, -1);
    w->DeleteSel();
    EXPECT_EQ(text(w), "li");
    w->Rewrap(0);
    EXPECT_EQ(w->m_iLineCount, 1);
}

TEST_F(EditorTest, LineTableAfterEditsEqualsAFreshBreaking) {
    // Line breaking after an edit stops where the old lines resume, moved by the change;
    // the table must stay what breaking the whole text anew gives.
    Editor e(EDIT_NOTEBOOK, 20000, nullptr);
    Editor fresh(EDIT_NOTEBOOK, 20000, nullptr);
    // A fixed seed gives the same edits on each run, so the step number in a failure can be
    // reached again.
    std::mt19937 rng(19);
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    auto chunk = [&](int n) {
        // Repeated letters and blanks make words and line ends likely. The size less one leaves
        // the terminator out of the choice.
        static const char kinds[] = "aaaaaaaabcdeiou   \t\x80.,\r";
        std::string s;
        for (int i = 0; i < n; i++) {
            char c = kinds[pick(int(sizeof kinds) - 1)];
            s += c;
            // Two CRs in three get their LF, so lone CRs are broken at as well.
            if (c == '\r' && pick(3)) s += '\n';
        }
        if (!pick(8)) s += std::string(size_t(80 + pick(80)), 'w');  // longer than a line
        return s;
    };
    auto check = [&](int step) {
        memcpy(fresh.m_pText, e.m_pText, size_t(e.m_iTextLen) + 1);
        fresh.SetTextFromBuffer();
        ASSERT_EQ(lines(&e), lines(&fresh)) << "step " << step;
        // When the table has room, the entry after the last line holds -1. A table that shrank
        // without it would keep a stale start there.
        if (e.m_iLineCount < e.m_iLineCap) {
            ASSERT_EQ(e.m_piLineStart[e.m_iLineCount], -1) << "step " << step;
        }
    };
    std::string start = chunk(3000);
    memcpy(e.m_pText, start.data(), start.size() + 1);
    e.SetTextFromBuffer();
    for (int step = 0; step < 3000; step++) {
        int len = e.m_iTextLen;
        int at = pick(len + 1);
        switch (pick(6)) {
            case 0:  // type at a place
            case 1:
                e.SetSel(at, at);
                // The second argument 1 makes the insertion break the lines itself; the cases
                // below that pass 0 must call Rewrap.
                e.InsertText(chunk(1 + pick(pick(4) ? 3 : 40)).c_str(), 1);
                break;
            case 2: {  // delete a range
                int to = std::min(len, at + 1 + pick(pick(4) ? 3 : 200));
                e.SetSel(at, to);
                e.DeleteSel();
                e.Rewrap(at);
                break;
            }
            case 3:  // replace a selection
                e.SetSel(at, std::min(len, at + pick(30)));
                e.InsertText(chunk(pick(30)).c_str(), 1);
                break;
            case 4:  // delete before the caret
                e.SetSel(at, at);
                e.DeleteChar();
                break;
            default: {  // two edits, one breaking from the first
                // Chosen within the old length, which is still valid after the first insertion
                // because that one makes the text longer.
                int other = pick(len + 1);
                e.SetSel(at, at);
                e.InsertText(chunk(1 + pick(10)).c_str(), 0);
                e.SetSel(other, other);
                e.InsertText(chunk(1 + pick(10)).c_str(), 0);
                // One breaking has to mend both edits, so it starts from the lower of the two
                // places.
                e.Rewrap(std::min(at, other));
                break;
            }
        }
        check(step);
        // An ASSERT inside the lambda leaves just the lambda, so the test itself has to stop here.
        if (HasFatalFailure()) return;
        // Keeps the text well below the editor's 20000 characters, since a refused insertion would
        // test nothing.
        if (e.m_iTextLen > 15000) {
            e.SetSel(0, 10000);
            e.DeleteSel();
            e.Rewrap(0);
        }
        if (step == 1500) {  // another font breaks everything anew
            // New character widths make all old line starts useless, so both editors change font
            // and the breaking begins at 0.
            e.SetFont(6);
            fresh.SetFont(6);
            e.Rewrap(0);
        }
    }
    EXPECT_GT(e.m_iLineCount, 20);
}
