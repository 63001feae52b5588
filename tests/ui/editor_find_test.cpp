// Find and replace, the clipboard commands, the edit menus and date and time insertion.

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/globals.h"

#include "access/serial.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/window.h"
#include "runtime/buffer.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "tests/device_support.h"
#include "tests/support.h"
#include "tests/ui/notebook_calls.h"
#include "ui/Editor.h"
#include "ui/Editor_cmds.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "vocabulary/store.h"
#include "vocabulary/store_text.h"

namespace {

// Runs the commands on the real workspace and notebook with a fake window and clipboard, scripted
// keys and recorded host output. Global state ties these together: crntedit is the current editor,
// edit_target the one the menus work on, and search holds the texts and options that Find and
// Replace use.
class EditorFind : public ::testing::Test {
  protected:
    void SetUp() override {
        seed_factory_overlay(olay_data);
        globals.Area.value = 1;
        reset_device_screen_for_test(true);
        status_reset_for_test();
        menu_reset_for_test();
        getnext_reset_for_test();
        editor_search_reset_for_test();
        plat_set_window(&win);
        plat_set_clipboard(&clip);
        nb_locked = 0;
        serial_output_mirror = 0;
        // Remembers how many pool buffers are in use before the test takes its own, so TearDown
        // can tell whether each one was given back.
        for (size_t pool : {BUF64, BUF256, BUF8K}) used[pool] = buf_used_count(pool);
        show_text_area(1);
        ASSERT_NE(workspace, nullptr);
        crntedit = workspace;
    }
    void TearDown() override {
        // The resets come before the buffer counts are compared, because set_texts takes the
        // search texts from the buffer pool and they would otherwise still count as used.
        editor_search_reset_for_test();
        editor_reset_for_test();
        menu_reset_for_test();
        getnext_reset_for_test();
        clock_clear_for_test();
        for (size_t pool : {BUF64, BUF256, BUF8K})
            EXPECT_EQ(buf_used_count(pool), used[pool]) << pool;
        // The fakes are members of the fixture and are destroyed after TearDown, so the platform
        // layer must let go of them here.
        plat_set_clipboard(nullptr);
        plat_set_window(nullptr);
        free_screen_objects();
        disp_reset_for_test();
        timer_reset_all_for_test();
        nb_locked = 0;
        serial_output_mirror = 0;
        // No failed check or error report along the way.
        for (const Report &r : reports.reports()) ADD_FAILURE() << r.expr;
    }

    static void load(Editor &e, const std::string &t, int anchor, int caret) {
        memcpy(e.m_pText, t.data(), t.size());
        e.m_pText[t.size()] = 0;
        e.SetTextFromBuffer();
        e.SetSel(anchor, caret);
    }
    static std::string text(const Editor &e) {
        return std::string(e.m_pText, size_t(e.m_iTextLen));
    }
    // Fills the search texts directly, without the menu. A buffer is taken on first use and kept
    // for later calls; of its 256 bytes one is for the closing zero, hence the size of 255. A null
    // repl leaves the replacement text as it was.
    static void set_texts(const char *find, const char *repl) {
        if (!search.search_txt) {
            search.search_txt = static_cast<char *>(buf_get(119, 256));
            search.srch_bufsize = 255;
        }
        strcpy(search.search_txt, find);
        if (repl) {
            if (!search.replace_txt) {
                search.replace_txt = static_cast<char *>(buf_get(118, 256));
                search.rplc_bufsize = 255;
            }
            strcpy(search.replace_txt, repl);
        }
    }
    // Drops whatever an earlier script left over, so the count of items left afterwards belongs to
    // this script alone.
    static void input(std::vector<InputItem> items) {
        getnext_reset_for_test();
        getnext_script_for_test(items.data(), int(items.size()));
    }
    void clip_text(const std::string &utf8) {
        clip.text = utf8;
        clip.has = true;
    }

    std::map<size_t, int> used;  // buffers others hold for good
    TempDataFolder olay_data;  // the overlay that mode changes draw
    ReportCatcher reports;
    FakeWindow win;
    FakeClipboard clip;
    OutputCalls out;  // host output, recorded
    // Members are initialised in declaration order, so out has to stand above the reference bound
    // to its list.
    std::vector<std::string> &sent = out.printed;
};

struct FindCase {
    const char *name;
    const char *text;
    int anchor, caret;
    const char *find;
    int options;
    int finds;                    // how many finds in a row
    int want_anchor, want_caret;  // -2: not found
};

// A find starts from the edge of the selection that lies in its direction and does not wrap. With
// 3 to 5 selected in "ab ab ab", backward finds the match at 0 and forward the one at 6. The caret
// ends on the side the search was heading for, so a backward match has its anchor at 2 and its
// caret at 0, and the next find goes on from there.
TEST_F(EditorFind, FindSelectsTheNextMatchInItsDirection) {
    const FindCase cases[] = {
        {"forward at the very end", "abcabc", 6, 6, "abc", 0, 1, -2, 0},
        {"two forward finds give two occurrences", "abcabc", 0, 0, "abc", 0, 2, 3, 6},
        {"forward from the caret", "xxab", 1, 1, "ab", 0, 1, 2, 4},
        {"backward after forward finds the one before", "ab ab ab", 3, 5, "ab", SRCH_BACKWARD, 1, 2,
         0},
        {"forward after backward finds the one after", "ab ab ab", 5, 3, "ab", 0, 1, 6, 8},
        {"backward at the start", "abab", 0, 0, "ab", SRCH_BACKWARD, 1, -2, 0},
        {"two backward finds", "abab", 4, 4, "ab", SRCH_BACKWARD, 2, 2, 0},
        {"case folded", "x\xC9x", 0, 0, "\xE9", 0, 1, 1, 2},
        {"case folded ASCII", "Hello", 0, 0, "hELLO", 0, 1, 0, 5},
        {"match case", "x\xC9x", 0, 0, "\xE9", SRCH_MATCH_CASE, 1, -2, 0},
        {"match case exact", "x\xC9x\xE9", 0, 0, "\xE9", SRCH_MATCH_CASE, 1, 3, 4},
        {"longer than the text", "ab", 0, 0, "abc", 0, 1, -2, 0},
    };
    for (const FindCase &c : cases) {
        SCOPED_TRACE(c.name);
        load(*workspace, c.text, c.anchor, c.caret);
        set_texts(c.find, nullptr);
        search.options = c.options;
        status_reset_for_test();
        // The fake window counts beeps over the whole test, so each row compares with the count it
        // started from.
        int beeps = win.beeps;
        int r = 0;
        for (int i = 0; i < c.finds; i++) r = workspace->Find(0);
        // -2 marks a row that must fail, as -1 is already the anchor value for no selection.
        if (c.want_anchor == -2) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(win.beeps, beeps + 1);
            EXPECT_STREQ(status_msg_text(), "Text not found.");
            EXPECT_EQ(workspace->m_iCaretLoc, c.caret) << "a failed find moves nothing";
        } else {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(workspace->m_iAnchor, c.want_anchor);
            EXPECT_EQ(workspace->m_iCaretLoc, c.want_caret);
            EXPECT_EQ(win.beeps, beeps);
        }
    }
    // Quiet: no beep, no message.
    load(*workspace, "abc", 3, 3);
    // The search text is still "abc" from the last row, and the caret at 3 is behind its one
    // match, so this find has to fail.
    status_reset_for_test();
    int beeps = win.beeps;
    EXPECT_EQ(workspace->Find(1), 0);
    EXPECT_EQ(win.beeps, beeps);
    EXPECT_FALSE(status_msg_showing());
}

struct ReplaceCase {
    const char *name;
    const char *text;
    const char *find, *repl;
    int options;
    std::vector<InputItem> answers;  // the confirmation boxes' answers
    const char *want;
    int count;
};

// Each replacement goes on behind the text it inserted, so replacing a by abc in "aaa" ends after
// 3 and does not match the new a again. The caret starts at 1, yet the match at 0 is replaced too:
// Replace All begins at the text's start, not at the caret.
TEST_F(EditorFind, ReplaceAllReplacesEachMatchOnce) {
    const InputItem no = FN(FN_CANCEL), yes = FN(FN_OK);
    const ReplaceCase cases[] = {
        {"a by abc", "aaa", "a", "abc", 0, {}, "abcabcabc", 3},
        {"to nothing", "abab", "b", "", 0, {}, "aa", 2},
        {"confirm, No each time", "aaa", "a", "abc", SRCH_CONFIRM, {no, no, no}, "aaa", 0},
        {"confirm, Yes then No", "a-a", "a", "bb", SRCH_CONFIRM, {yes, no}, "bb-a", 1},
        {"backward option ignored", "xax", "a", "b", SRCH_BACKWARD, {}, "xbx", 1},
    };
    for (const ReplaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        load(*workspace, c.text, 1, 1);
        set_texts(c.find, c.repl);
        search.options = c.options | SRCH_REPLACE_ALL;
        std::vector<InputItem> script = c.answers;
        // If a box more than expected opened, it would take this key and nothing would be left. If
        // a box fewer opened, an answer would be left as well and the count would exceed 1.
        script.push_back(CH('z'));  // left over when no further box asked
        input(script);
        EXPECT_EQ(workspace->Replace(), c.count);
        EXPECT_EQ(text(*workspace), c.want);
        EXPECT_EQ(getnext_script_left_for_test(), 1) << "one box per occurrence";
        // The backward bit is ignored during the run but must be there again afterwards, since
        // search.options is the user's lasting choice.
        EXPECT_EQ(search.options, c.options | SRCH_REPLACE_ALL) << "options restored";
        EXPECT_LE(workspace->m_iCaretLoc, workspace->m_iTextLen);
    }
}

TEST_F(EditorFind, ReplaceAllWithoutAMatchOrRoomLeavesTheRest) {
    // No match: caret and first visible line as they were, the backward option kept.
    std::string lines;
    for (int i = 0; i < 30; i++) lines += "line\r\n";
    load(*workspace, lines, 40, 40);
    workspace->m_iFirstLine = 5;
    set_texts("zz", "y");
    search.options = SRCH_REPLACE_ALL | SRCH_BACKWARD;
    EXPECT_EQ(workspace->Replace(), 0);
    EXPECT_EQ(workspace->m_iCaretLoc, 40);
    EXPECT_EQ(workspace->m_iFirstLine, 5);
    EXPECT_EQ(search.options, SRCH_REPLACE_ALL | SRCH_BACKWARD);

    // A full editor stops before the match that would not fit.
    Editor box(EDIT_ENTRY_BOX, 5, nullptr);
    // The box holds 5 characters. The first replacement grows "aaa" to "abcaa", exactly 5; a
    // second would need 7, so the count stays at 1 and the rest is left alone.
    load(box, "aaa", 0, 0);
    set_texts("a", "abc");
    search.options = SRCH_REPLACE_ALL;
    EXPECT_EQ(box.Replace(), 1);
    EXPECT_EQ(text(box), "abcaa");
    EXPECT_LE(box.m_iCaretLoc, box.m_iTextLen);
}

// Declining leaves the match as it is and returns 0. The next call does not ask about the match at
// 0 again but takes the one at 8, so repeated calls walk through the text.
TEST_F(EditorFind, OneReplacementAsksWhenConfirmIsOn) {
    load(*workspace, "one two one", 0, 0);
    set_texts("one", "1");
    search.options = SRCH_CONFIRM;
    input({FN(FN_CANCEL)});
    EXPECT_EQ(workspace->Replace(), 0);
    EXPECT_EQ(text(*workspace), "one two one");
    EXPECT_STREQ(msgbox_text, "Replace highlighted text?");
    input({FN(FN_OK)});
    EXPECT_EQ(workspace->Replace(), 1) << "goes on after the match it was asked about";
    EXPECT_EQ(text(*workspace), "one two 1");
}

TEST_F(EditorFind, TheMenuFindsReplacesAndReports) {
    // Find: the selection is offered the first time, the previous text later.
    load(*workspace, "cat and cat", 0, 3);
    input({CH('4'), FN(FN_OK)});
    // The menu works on edit_target, so it must be set before the call. The selected "cat" at 0
    // supplies the search text, and the find goes on from its end to the one at 8.
    edit_target = workspace;
    find_replace_menu();
    EXPECT_STREQ(search.search_txt, "cat");
    EXPECT_EQ(search.srch_bufsize, 255);
    EXPECT_EQ(workspace->m_iAnchor, 8);
    EXPECT_EQ(workspace->m_iCaretLoc, 11);
    EXPECT_EQ(in_menu, 0);
    // A hide count of 0 means that each hiding of the editor during the menu was matched by a
    // showing.
    EXPECT_EQ(workspace->m_iHideCount, 0);
    workspace->SetSel(4, 7);  // "and"
    input({CH('4'), FN(FN_OK)});
    find_replace_menu();
    EXPECT_STREQ(search.search_txt, "cat");
    EXPECT_EQ(workspace->m_iAnchor, 8);

    // Replace All, with the count on the message line; the texts typed in the entries.
    load(*workspace, "aaa", 0, 0);
    // The first entry opens with the previous text "cat", which takes three deletions before a is
    // typed. The replacement entry starts empty.
    input({CH('6'), FN(FN_DELETE_CHAR), FN(FN_DELETE_CHAR), FN(FN_DELETE_CHAR), CH('a'), FN(FN_OK),
           CH('a'), CH('b'), CH('c'), FN(FN_OK)});
    find_replace_menu();
    EXPECT_EQ(text(*workspace), "abcabcabc");
    EXPECT_STREQ(status_msg_text(), "3 occurrences replaced.");
    EXPECT_EQ(findrepl_busy, 0);

    // Replace: one, "Text replaced."; an empty replacement gives up.
    load(*workspace, "xax", 0, 0);
    // The search entry offers a from before and is accepted as it is. The replacement entry offers
    // "abc", so three deletions clear it for y.
    input({CH('5'), FN(FN_OK), FN(FN_DELETE_CHAR), FN(FN_DELETE_CHAR), FN(FN_DELETE_CHAR), CH('y'),
           FN(FN_OK)});
    find_replace_menu();
    EXPECT_EQ(text(*workspace), "xyx");
    EXPECT_STREQ(status_msg_text(), "Text replaced.");
    load(*workspace, "xax", 0, 0);
    // One deletion empties the y offered as replacement. The menu then gives up, although Replace
    // itself accepts an empty replacement, as the table above shows.
    input({CH('5'), FN(FN_OK), FN(FN_DELETE_CHAR), FN(FN_OK)});
    find_replace_menu();
    EXPECT_EQ(text(*workspace), "xax");
    EXPECT_EQ(getnext_script_left_for_test(), 0);

    // The value rows toggle their bits; Cancel ends the menu with nothing done.
    search.options = 0;
    input({CH('1'), CH('2'), CH('3'), FN(FN_CANCEL)});
    find_replace_menu();
    // The mask limits the comparison to the three option bits that rows 1 to 3 toggle.
    EXPECT_EQ(search.options & 7, SRCH_BACKWARD | SRCH_MATCH_CASE | SRCH_CONFIRM);
    edit_target = nullptr;
}

// With the lock on, Cut must not even copy, or the clipboard would change although nothing was
// cut. Copy alters no text and stays allowed.
TEST_F(EditorFind, TheLockedNotebookRefusesReplaceCutAndPaste) {
    ASSERT_NE(notebook, nullptr);
    crntedit = notebook;
    status.b[166] |= 4;  // a notebook is open
    load(*notebook, "abc abc", 0, 3);
    nb_locked = 1;
    clip_text("zz");
    notebook->Cut();
    notebook->Paste();
    EXPECT_EQ(text(*notebook), "abc abc");
    EXPECT_TRUE(clip.sets.empty());
    set_texts("abc", "x");
    edit_target = notebook;
    // The refusal has to come before any entry reads a key, which leaves the z in the script.
    input({CH('5'), CH('z')});
    find_replace_menu();
    EXPECT_EQ(getnext_script_left_for_test(), 1) << "no text entry opened";
    EXPECT_EQ(text(*notebook), "abc abc");
    // Copy still works there.
    EXPECT_EQ(notebook->Copy(), 1);
    EXPECT_EQ(clip.text, "abc");
    edit_target = nullptr;
}

// Editor text has one byte per character and the clipboard holds UTF-8, so \x80 goes out as the
// three bytes of the euro sign and \xFC as the two bytes of u umlaut. With nothing selected, Copy
// still returns 1; 0 is for a clipboard that failed.
TEST_F(EditorFind, CopyCutAndPasteGoThroughTheClipboard) {
    load(*workspace, "one\r\ntwo \x80\xFC", 0, 0);
    EXPECT_EQ(workspace->Copy(), 1);
    EXPECT_TRUE(clip.sets.empty()) << "nothing selected leaves the clipboard alone";
    workspace->SetSel(3, 11);
    EXPECT_EQ(workspace->Copy(), 1);
    EXPECT_EQ(clip.text, "\r\ntwo \xE2\x82\xAC\xC3\xBC");
    workspace->SetSel(0, 3);
    workspace->Cut();
    EXPECT_EQ(clip.text, "one");
    EXPECT_EQ(text(*workspace), "\r\ntwo \x80\xFC");

    // Pasted text replaces the selection; LF becomes CR LF and item lead bytes are dropped.
    load(*workspace, "[sel]", 1, 4);
    clip_text(
        "a\nb\xC2\xA4\xC2\xA5\xC2\xA6"
        "c");
    workspace->Paste();
    EXPECT_EQ(text(*workspace), "[a\r\nbc]");
    // The selection began at 1 and the pasted text is 5 bytes long once LF has become CR LF and
    // the three lead bytes are gone, so the caret ends at 6.
    EXPECT_EQ(workspace->m_iCaretLoc, 6);
    EXPECT_EQ(workspace->m_iAnchor, -1);

    // A failing clipboard says why in an OK box and changes nothing.
    clip.fail_get = "The clipboard is busy.";
    input({FN(FN_OK)});
    workspace->Paste();
    EXPECT_STREQ(msgbox_text, "The clipboard is busy.");
    EXPECT_EQ(text(*workspace), "[a\r\nbc]");
    clip.fail_set = "Cannot set.";
    workspace->SetSel(0, 2);
    input({FN(FN_OK)});
    EXPECT_EQ(workspace->Copy(), 0);
    workspace->SetSel(0, 2);
    input({FN(FN_OK)});
    // Cut deletes the selection after the copy has succeeded, so text is not lost when the
    // clipboard refuses it.
    workspace->Cut();
    EXPECT_EQ(text(*workspace), "[a\r\nbc]") << "a failed copy cuts nothing";
}

// The box holds 10 characters and has 5, so 10 more do not fit and the user is asked. Cancel
// pastes nothing; OK pastes as much as there is room for, here "abcde". With all 5 characters
// selected, their room is freed and the whole text fits without a question.
TEST_F(EditorFind, PasteAsksWhenTheTextDoesNotFit) {
    Editor box(EDIT_ENTRY_BOX, 10, nullptr);
    crntedit = &box;
    load(box, "12345", 5, 5);
    clip_text("abcdefghij");
    input({FN(FN_CANCEL)});
    box.Paste();
    EXPECT_STREQ(msgbox_text, prompt_text(941));
    EXPECT_EQ(text(box), "12345");
    input({FN(FN_OK)});
    box.Paste();
    EXPECT_EQ(text(box), "12345abcde");
    // The selection's room counts.
    load(box, "12345", 0, 5);
    input({CH('z')});
    box.Paste();
    EXPECT_EQ(text(box), "abcdefghij");
    EXPECT_EQ(getnext_script_left_for_test(), 1) << "no question when it fits";
    // box ends with this function, before TearDown runs, so crntedit must stop pointing at it.
    crntedit = workspace;
}

TEST_F(EditorFind, PastedTextGoesOutInPiecesOnlyInImmediateMode) {
    std::string big;
    for (int i = 0; i < 20000; i++) big += char('a' + i % 26);
    crntedit = notebook;
    load(*notebook, "", 0, 0);
    clip_text(big);
    status.set_bit(133, 4, true);
    serial_output_mirror = 1;
    notebook->Paste();
    EXPECT_EQ(text(*notebook), big);
    // 20000 characters go out as 8149, 8149 and the remaining 3702. The pieces follow each other
    // without gap or overlap, while the notebook gets the text whole.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], big.substr(0, 8149));
    EXPECT_EQ(sent[1], big.substr(8149, 8149));
    EXPECT_EQ(sent[2], big.substr(16298));

    // Output needs the Output bit and the mirror flag set, DELAYED clear and an editor that is not
    // a text entry. Each row breaks just one of these conditions, so a failure names the check
    // that went wrong.
    struct Case {
        const char *name;
        bool out, mirror, delayed;
        bool entry;
    } none[] = {
        {"DELAYED", true, true, true, false},
        {"Output off", false, true, false, false},
        {"mirror clear", true, false, false, false},
        {"in a text entry", true, true, false, true},
    };
    for (const Case &c : none) {
        SCOPED_TRACE(c.name);
        sent.clear();
        status.set_bit(133, 4, c.out);
        status.set_bit(133, 5, c.delayed);
        serial_output_mirror = c.mirror;
        Editor entry(EDIT_ENTRY_BOX, 100, nullptr);
        Editor *e = c.entry ? &entry : workspace;
        crntedit = e;
        clip_text("xyz");
        load(*e, "", 0, 0);
        e->Paste();
        EXPECT_EQ(text(*e), "xyz");
        EXPECT_TRUE(sent.empty());
    }
    // The last row made crntedit point at an entry editor that ended with its pass through the
    // loop.
    crntedit = workspace;
}

TEST_F(EditorFind, DateAndTimeAreTypedWithATrailingBlank) {
    setenv("TZ", "UTC", 1);
    // The C library has to reread TZ, or the expected hour would depend on the time zone of the
    // machine.
    tzset();
    clock_set_for_test(1772636820);  // 2026-03-04 15:07:00 UTC
    // which is 2 for the time and 3 for the date. The 12-hour form turns 15:07 into 3:07P, and
    // date parts carry no leading zeros.
    struct Case {
        int which;
        bool h12, month_first;
        const char *want;
    } cases[] = {
        {2, false, false, "15:07 "},
        {2, true, false, "3:07P "},
        {3, false, false, "4/3/26 "},
        {3, false, true, "3/4/26 "},
    };
    status.set_bit(133, 4, true);
    serial_output_mirror = 1;
    for (const Case &c : cases) {
        status.set_bit(136, 0, c.h12);
        status.set_bit(136, 1, c.month_first);
        load(*workspace, "", 0, 0);
        // Cleared after the text is loaded, so the one entry expected below is the inserted text,
        // sent to the host with its trailing blank.
        sent.clear();
        fn_code = c.which == 3 ? 3 : 168;
        do_function(1);
        EXPECT_EQ(text(*workspace), c.want);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], c.want);
    }
}

// Row 2 copies, row 3 pastes and row 4 opens Find and Replace. When the menu closes, edit_target,
// in_menu and the editor's hide count must be back at their resting values.
TEST_F(EditorFind, TheEditMenuRunsItsRowAndPutsBackWhatItChanged) {
    load(*workspace, "copy me", 0, 4);
    input({CH('2')});
    fn_code = 127;
    do_function(1);
    EXPECT_EQ(clip.text, "copy");
    EXPECT_EQ(edit_target, nullptr);
    EXPECT_EQ(in_menu, 0);
    EXPECT_EQ(workspace->m_iHideCount, 0);

    // Paste through the menu; a nested Find and Replace row does nothing.
    workspace->SetSel(7, 7);
    clip_text(" now");
    input({CH('3')});
    edit_menu();
    EXPECT_EQ(text(*workspace), "copy me now");
    // Pretends a Find and Replace is already under way. Row 4 then does nothing and leaves the
    // menu open, which is why the script needs Cancel to end it. The flag must stay set, as it
    // belongs to the outer run.
    findrepl_busy = 1;
    input({CH('4'), FN(FN_CANCEL)});
    edit_menu();
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    EXPECT_EQ(findrepl_busy, 1);
    findrepl_busy = 0;

    // Cancel puts the settings back as they were when the menu opened; the text-entry
    // flag is cleared while it runs and comes back.
    static int entry_inside;
    // -1 is neither flag value, so the check below also fails if the hook never ran.
    entry_inside = -1;
    // The lambda captures nothing and can still write entry_inside because that variable is
    // static.
    menu_fn_hook = [](int) { entry_inside = in_get_entry; };
    uint8_t before = status.b[40];
    in_get_entry = 1;
    input({FN(FN_CANCEL)});
    edit_menu();
    menu_fn_hook = nullptr;
    EXPECT_EQ(in_get_entry, 1);
    EXPECT_EQ(entry_inside, 0);
    in_get_entry = 0;
    EXPECT_EQ(status.b[40], before);
}

// Function 127 opens the edit menu between two typed keys. The X must land behind "ab" in the
// entry, typing must go on with c, and closing the entry must make the workspace current again.
TEST_F(EditorFind, TheEditMenuInsideATextEntryPastesIntoTheEntry) {
    clip_text("X");
    // Room for the 20 characters the entry allows and the closing zero.
    char buf[21] = "";
    int len = 0;
    input({CH('a'), CH('b'), FN(127), CH('3'), CH('c'), FN(FN_OK)});
    ASSERT_EQ(store_enter_text(20, buf, &len, FN_OK, "Entry", 0, 0, 1, 1), 1);
    EXPECT_STREQ(buf, "abXc");
    EXPECT_EQ(in_get_entry, 0);
    EXPECT_EQ(edit_target, nullptr);
    EXPECT_EQ(crntedit, workspace);
    EXPECT_EQ(workspace->m_iHideCount, 0);
}

}  // namespace
