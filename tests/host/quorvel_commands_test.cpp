// The main menu's commands, the Find dialog, Write with Icons' page and program starts.

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/VocList.h"
#include "host/quorvel.h"
#include "platform/clipboard.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/window.h"
#include "runtime/globals.h"
#include "tests/device_support.h"
#include "tests/support.h"
#include "ui/menu.h"

namespace {

// The display control every new display gets: the fixture's own, made fresh.
FakeRichText *g_control = nullptr;
// Hands out the fixture's own control after wiping it, so a test reads through `control` what the
// program writes to a display it has just made. Text, counters and recorded finds from before are
// gone at that moment. g_control must already be set, because the wipe writes through it.
RichText *make_control() {
    *g_control = FakeRichText();
    return g_control;
}

const std::string kPrefs =
    "HKEY_LOCAL_MACHINE\\Software\\Talvenor Company\\Kelvador ZAVO\\Preferences";

void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The fake window, message box, dialogs and display control over a data folder, a
// registry and a PATH of their own.
class Commands : public ::testing::Test {
  protected:
    // The order matters. The registry, the PATH and the fakes are in place before app_early_init
    // runs, so whatever it reads or calls meets the test's own. The area is changed last, after
    // its old value has been kept for TearDown.
    void SetUp() override {
        reset_device_screen_for_test();
        setenv("XDG_CONFIG_HOME", (dir.path() + "/cfg").c_str(), 1);
        ASSERT_TRUE(registry().load(dir.path() + "/cfg/registry.reg"));
        seed_factory_overlay(dir);  // Core Key Assignments shows the area's overlay
        std::filesystem::create_directories(dir.path() + "/bin");
        // getenv answers null for a missing variable, and a std::string must not be built from
        // null, so an empty text stands in for it.
        old_path = getenv("PATH") ? getenv("PATH") : "";
        // The test's bin folder comes first, so a script written there is found ahead of a system
        // program of the same name. The system folders stay because the scripts themselves call
        // sed, cut and dirname.
        setenv("PATH", (dir.path() + "/bin:/usr/bin:/bin").c_str(), 1);
        plat_set_window(&win);
        plat_set_msgbox(&box);
        plat_set_dialogs(&dialogs);
        plat_set_clipboard(&clipboard);
        g_control = &control;
        // The second callback leaves the control alone: it is a member of the fixture and goes
        // away with it, so deleting it here would be an error.
        plat_set_richtext_maker({make_control, [](RichText *) {}});
        app_early_init();
        reset_state();
        old_area = globals.Area.value;
        // The expected box texts name this area, as in "No Activities for Area 3", so a change
        // here means changing the command table too.
        globals.Area.value = 3;
    }
    // The fakes are members of the fixture, so the platform layer must let go of their addresses
    // before they are destroyed. The program's globals are reset first, which also drops the
    // pointer to the control.
    void TearDown() override {
        globals.Area.value = old_area;
        reset_state();
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        plat_set_dialogs(nullptr);
        plat_set_clipboard(nullptr);
        plat_set_richtext_maker({});
        setenv("PATH", old_path.c_str(), 1);
        registry().clear();
    }
    // These globals belong to the process and outlive a test, so both SetUp and TearDown clear
    // them, and the command table does so before each cell. The result is no display, no kept
    // face, no open Find dialog and no earlier search.
    void reset_state() {
        vl_richedit = nullptr;
        vl_shown = vl_read_only = 0;
        vl_report_cmd = 0;
        vl_body_start = 0;
        vl_device_picture.Clear();
        wwi_core_only = 0;
        bVocabDisplayDisabled = 0;
        in_menu = 0;
        hFindDialog = nullptr;
        // Both records are emptied together. A leftover in either one could carry flags or a text
        // pointer from one test into the next.
        frFind = frFindSaved = FindRecord{0, 0, nullptr, 0, nullptr};
        memset(szFindWhat, 0, sizeof szFindWhat);
        nLastFindCommand = 0;
    }
    // The mode 0755 is what lets a script be started as a program; a file that is merely written
    // would be refused.
    void make_executable(const std::string &rel, const std::string &text) {
        dir.write(rel, text);
        chmod((dir.path() + "/" + rel).c_str(), 0755);
    }
    // Waits for a file a started program writes, ended by a line break.
    bool wait_for(const std::string &rel) {
        // 500 turns of 10 ms give a started program about five seconds. Existence alone is not
        // enough, since a shell creates the file of a redirection before anything is written to
        // it; hence the look for a line break.
        for (int i = 0; i < 500; i++) {
            if (dir.exists(rel) && dir.read(rel).find('\n') != std::string::npos) return true;
            sleep_ms(10);
        }
        return false;
    }
    std::vector<std::string> box_texts() {
        std::vector<std::string> t;
        for (const FakeMsgBox::Shown &s : box.shown) t.push_back(s.text);
        return t;
    }
    // A display with text in it, shown over the face.
    void show_display(const std::string &text) {
        // Sets the globals directly instead of going through a command, so no face is saved and no
        // paint happens here. A test that needs a kept picture has to save one itself.
        control.text = text;
        vl_richedit = &control;
        vl_shown = 1;
    }

    // Declared first and so destroyed last: the folder outlives the fakes declared below it.
    TempDataFolder dir;
    FakeWindow win;
    FakeMsgBox box;
    FakeDialogs dialogs;
    FakeRichText control;
    FakeClipboard clipboard;
    std::string old_path;
    int old_area = 0;
};

// Every command under every display state: what it does, and the face kept only while
// the display is not shown.
TEST_F(Commands, CommandTableUnderEveryDisplayState) {
    // Each value serves twice, as an index into names[] and as a bit number in the masks below, so
    // the order here and in names[] must stay the same.
    enum State { Disabled, Absent, Hidden, Shown, ReadOnly, InMenu };
    const char *names[] = {"disabled", "absent", "hidden", "shown", "read-only", "in menu"};
    // With bits 1, 2, 4, 8, 16 and 32 for the six states, WRITABLE is 1 + 4 + 8 + 32 = 45, leaving
    // out the absent and the read-only display. AVAILABLE is 62, which is all but the disabled
    // state.
    enum : unsigned {
        D = 1 << Disabled,
        A = 1 << Absent,
        H = 1 << Hidden,
        S = 1 << Shown,
        R = 1 << ReadOnly,
        M = 1 << InMenu,
        ALL = D | A | H | S | R | M,
        CONTROL = D | H | S | R | M,
        WRITABLE = D | H | S | M,
        AVAILABLE = A | H | S | R | M,
    };
    // A row with 0 in `acts` expects no box, no report and no edit in any of the six states, while
    // the command's id is still recorded.
    struct Row {
        int id;
        unsigned acts;    // the states in which the action shows
        const char *box;  // the box it shows, or null
        bool report;      // it prepares a report
        int edits;        // control operations counted (cut, copy, paste, clear, undo)
    } rows[] = {
        {32707, WRITABLE, "Nothing to undo.", false, 0},
        {32708, WRITABLE, nullptr, false, 1},
        {32709, WRITABLE, nullptr, false, 1},
        {32710, WRITABLE, nullptr, false, 1},
        {32711, WRITABLE, nullptr, false, 1},
        {32722, AVAILABLE, nullptr, true, 0},
        {32730, AVAILABLE, "No Core Vocabulary for Area 3", true, 0},
        {32732, AVAILABLE, "No Core Vocabulary for Area 3", true, 0},
        {32733, AVAILABLE, "No Dynamic Activities for Area 3", true, 0},
        {32735, AVAILABLE, "No Dynamic Activities for Area 3", true, 0},
        {32728, AVAILABLE, "No Activities for Area 3", true, 0},
        {32724, ALL, nullptr, true, 0},
        {32749, ALL, "Dump Icons complete!", false, 0},
        {32746, ALL, "Load Activities failed!", false, 0},
        {32759, ALL, "Dump Dynamic Activities complete!", false, 0},
        {32752, 0, nullptr, false, 0},
        {32775, 0, nullptr, false, 0},
        {32717, 0, nullptr, false, 0},
        {32741, 0, nullptr, false, 0},  // no command
        {40010, 0, nullptr, false, 0},
    };
    // Twenty commands times six states make 120 cells. Each starts from a fresh state, since a
    // command may leave globals, boxes or control text behind that would spoil the next cell.
    for (const Row &r : rows) {
        for (int st = Disabled; st <= InMenu; st++) {
            SCOPED_TRACE(std::to_string(r.id) + " " + names[st]);
            reset_state();
            control = FakeRichText();
            control.text = "some text";
            box.shown.clear();
            // In the absent state the pointer simply stays null, as reset_state left it.
            if (st != Absent) vl_richedit = &control;
            // The disabled state counts as shown here, with its control up. Absent, hidden and
            // in-menu leave vl_shown at 0, and those three are the ones that reach the face check
            // at the end of the loop.
            vl_shown = st == Shown || st == ReadOnly || st == Disabled;
            vl_read_only = st == ReadOnly;
            // A shown display took the face when it came.
            if (vl_shown) vl_device_picture.Save(0, 0, 743, 578);
            bVocabDisplayDisabled = st == Disabled;
            in_menu = st == InMenu;
            // These values are markers. Preparing a report leaves 1.0 and 1 in the two variables,
            // so starting from 2.5 and 0 makes it visible whether that happened. wwi_core_only
            // starts at 1 for the same reason, as 32724 has to clear it.
            vl_icon_scale = 2.5;
            vl_key_background = 0;
            wwi_core_only = 1;
            // Remembered so that the check below sees a paint made by this command and not by an
            // earlier cell.
            int paints = win.paints;

            app_menu_command(r.id);

            // Example: 32707 has the mask 45. For the shown state 45 & 8 is nonzero, so the box is
            // expected; for read-only 45 & 16 is 0, so nothing may appear.
            bool acts = r.acts & (1u << st);
            EXPECT_EQ(nLastMenuCommand, unsigned(r.id));
            if (r.box && acts) {
                // An ASSERT, because the next line reads the first box and must not run on an
                // empty list.
                ASSERT_EQ(box.shown.size(), 1u);
                EXPECT_EQ(box.shown[0].text, r.box);
            } else {
                // The streamed text is evaluated only when the check fails, and then there is at
                // least one box to read.
                EXPECT_TRUE(box.shown.empty()) << box.shown[0].text;
            }
            // Checks both directions: a report command that acts must have moved both markers, and
            // any other cell must not end with both at the report's values.
            EXPECT_EQ(vl_icon_scale == 1.0 && vl_key_background == 1, r.report && acts);
            // The five counters are added up, so a command that did two operations, such as a copy
            // followed by a clear, would show as 2 and fail.
            EXPECT_EQ(
                control.cuts + control.copies + control.pastes + control.clears + control.undos,
                acts ? r.edits : 0);
            if (r.id == 32724) {
                EXPECT_EQ(wwi_core_only, 0);
            }
            // The invariant: the whole face is kept, after a paint, unless the display
            // covers it.
            if (!vl_shown) {
                EXPECT_TRUE(vl_device_picture.held());
                EXPECT_EQ(vl_device_picture.width(), 743);
                EXPECT_EQ(vl_device_picture.height(), 578);
                EXPECT_GT(win.paints, paints);
            }
        }
    }
}

TEST_F(Commands, SelectAllAndUndoActOnTheControl) {
    show_display("abc");
    app_menu_command(32712);
    EXPECT_EQ(control.sel_start, 0);
    EXPECT_EQ(control.sel_end, 3);

    // Typing "d" at the end gives "abcd" and one step to take back. The first undo uses it up, so
    // the second finds nothing, leaves the counter at 1 and shows the notification.
    control.set_sel(3, 3);
    control.replace_sel("d");
    app_menu_command(32707);
    EXPECT_EQ(control.undos, 1);
    EXPECT_EQ(control.text, "abc");
    EXPECT_TRUE(box.shown.empty());
    app_menu_command(32707);
    EXPECT_EQ(control.undos, 1);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].caption, "Undo notification");
}

TEST_F(Commands, ClearTakesTheNextCharacterAndWaitsForTheFindDialog) {
    show_display("abcdef");
    // With an empty selection the character after the caret goes: at 2 in "abcdef" that is the
    // "c". With the selection 1 to 3 in "abdef" the selected "bd" goes instead, leaving "aef".
    control.set_sel(2, 2);
    app_menu_command(32711);
    EXPECT_EQ(control.text, "abdef");
    control.set_sel(1, 3);
    app_menu_command(32711);
    EXPECT_EQ(control.text, "aef");
    // The caret at the end: nothing follows it.
    control.set_sel(3, 3);
    app_menu_command(32711);
    EXPECT_EQ(control.text, "aef");

    app_menu_command(32713);
    ASSERT_TRUE(dialogs.open);
    // At position 0 an "a" follows the caret, so a Clear that did act would change the text. The
    // open Find dialog is what holds it back.
    control.set_sel(0, 0);
    app_menu_command(32711);
    EXPECT_EQ(control.text, "aef");
}

TEST_F(Commands, DumpAllShowsEachDumpThenItsOwnMessage) {
    // The activities dump fails in this folder, yet the run goes on to the closing message, so one
    // failed dump does not stop the command.
    app_menu_command(32751);
    EXPECT_EQ(box_texts(),
              (std::vector<std::string>{"Dump Icons complete!", "Dump Keys complete!",
                                        "Dump Dynamic Activities complete!",
                                        "Dump Core Vocabulary complete!",
                                        "Dump Activities failed!  No Activities?",
                                        "Dump All complete."}));
    EXPECT_EQ(box.shown.back().caption, "Dump All");
}

// ---- Find

TEST_F(Commands, FindNextBeforeAnySearchDoesNothing) {
    // The text holds two matches, so a search that did run would leave a trace in control.finds.
    // reset_state has left the search text empty and no last find command.
    show_display("cat and cat");
    app_menu_command(32714);
    EXPECT_TRUE(control.finds.empty());
    EXPECT_TRUE(box.shown.empty());
    EXPECT_TRUE(dialogs.opens.empty());
    // Without a control neither Find nor Find Next does anything.
    vl_richedit = nullptr;
    app_menu_command(32713);
    app_menu_command(32714);
    EXPECT_TRUE(dialogs.opens.empty());
}

TEST_F(Commands, FindThenFindNextRepeatsTextAndFlags) {
    // "cat" in lower case stands at 4 and at 12, with "Cat" at 0 and "CAT" at 8 between them.
    // Matching case therefore has to skip two words, which shows that the flag reaches both
    // searches.
    show_display("Cat cat CAT cat");
    app_menu_command(32713);
    ASSERT_EQ(dialogs.opens.size(), 1u);
    EXPECT_EQ(dialogs.opens[0].flags, unsigned(FR_DOWN));
    EXPECT_EQ(dialogs.opens[0].max_len, 79);
    // Find Next becomes available once a Find has been opened, even before anything was searched
    // for.
    EXPECT_TRUE(win.enabled[32714]);
    ASSERT_NE(hFindDialog, nullptr);
    // While it is open, a second Find does not open another.
    app_menu_command(32713);
    EXPECT_EQ(dialogs.opens.size(), 1u);

    dialogs.reply(FR_FINDNEXT | FR_DOWN | FR_MATCHCASE, "cat");
    EXPECT_EQ(control.sel_start, 4);
    EXPECT_EQ(control.sel_end, 7);
    // The search closes the dialog.
    EXPECT_FALSE(dialogs.open);
    EXPECT_EQ(hFindDialog, nullptr);
    EXPECT_STREQ(szFindWhat, "cat");

    // F3: the same text and choices, from one after the match's start.
    app_menu_command(32714);
    ASSERT_EQ(control.finds.size(), 2u);
    EXPECT_EQ(control.finds[1].text, "cat");
    EXPECT_EQ(control.finds[1].from, 5);
    // The request bit FR_FINDNEXT is gone here: the control gets the choices alone, direction and
    // case.
    EXPECT_EQ(control.finds[1].flags, unsigned(FR_DOWN | FR_MATCHCASE));
    EXPECT_EQ(control.sel_start, 12);
    // The last match: F3 finds nothing more and, without the dialog, says nothing.
    app_menu_command(32714);
    // This search starts at 13, behind the last match's first letter, and finds nothing. The
    // selection stays on the match it had.
    EXPECT_EQ(control.sel_start, 12);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(nLastFindCommand, 32714u);
    // The text stays for the next Find.
    app_menu_command(32713);
    ASSERT_EQ(dialogs.opens.size(), 2u);
    EXPECT_EQ(dialogs.opens[1].text, "cat");
}

TEST_F(Commands, AMissIsReportedOnlyWhileTheDialogIsOpen) {
    show_display("a cat");
    app_menu_command(32713);
    dialogs.reply(FR_FINDNEXT | FR_DOWN, "dog");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "The search text is not found.");
    EXPECT_EQ(box.shown[0].caption, "Find Vocabulary Text");
    // The dialog is given the focus once, and a miss closes it just as a hit does.
    EXPECT_EQ(dialogs.focuses, 1);
    EXPECT_FALSE(dialogs.open);
    app_menu_command(32714);
    // Find Next did search a second time; it is the box that is left out, since no dialog is open
    // any more.
    EXPECT_EQ(control.finds.size(), 2u);
    EXPECT_EQ(box.shown.size(), 1u);
}

TEST_F(Commands, SearchUpCollapsesBeforeTheSelection) {
    // The matches stand at 0, 4 and 8. From the selection 8 to 11 the search up starts at 7 and
    // takes the match at 4; the next one starts at 3 and takes the match at 0.
    show_display("cat cat cat");
    control.set_sel(8, 11);
    app_menu_command(32713);
    dialogs.reply(FR_FINDNEXT, "cat");  // Up
    ASSERT_EQ(control.finds.size(), 1u);
    EXPECT_EQ(control.finds[0].from, 7);
    EXPECT_EQ(control.sel_start, 4);
    app_menu_command(32714);
    EXPECT_EQ(control.finds[1].from, 3);
    EXPECT_EQ(control.sel_start, 0);
    // An empty selection searches from the caret.
    control.set_sel(6, 6);
    app_menu_command(32714);
    // The start is 6 and not 5, as nothing is selected to step away from. The "cat" at 4 ends at
    // 7, beyond the caret, so the one at 0 is found.
    EXPECT_EQ(control.finds[2].from, 6);
    EXPECT_EQ(control.sel_start, 0);
}

TEST_F(Commands, CancelEndsTheDialogAndKeepsTheSearch) {
    show_display("cat");
    app_menu_command(32713);
    dialogs.reply(FR_FINDNEXT | FR_DOWN, "cat");
    app_menu_command(32713);
    // The ending dialog sends an empty text, which must not replace the remembered "cat". It must
    // not start a search either, so the count of finds stays at 1.
    dialogs.reply(FR_DIALOGTERM, "");
    EXPECT_EQ(hFindDialog, nullptr);
    EXPECT_EQ(dialogs.closes, 1);  // only the search closed it
    EXPECT_EQ(control.finds.size(), 1u);
    app_menu_command(32713);
    EXPECT_EQ(dialogs.opens.size(), 3u);
    EXPECT_EQ(dialogs.opens[2].text, "cat");
}

TEST_F(Commands, LookUpTwiceKeepsTextAndChoices) {
    app_find_command(32724, 0);
    ASSERT_EQ(dialogs.opens.size(), 1u);
    EXPECT_EQ(dialogs.opens[0].flags, unsigned(FR_HIDEUPDOWN));
    // The pixel's colour is noted, the face is saved, and then the corner is painted over. Only a
    // restore from the saved picture can bring the first colour back.
    uint32_t before = disp_pixel(5, 5);
    vl_device_picture.Save(0, 0, 743, 578);
    disp_fill_rect(0, 0, 10, 10, 3);
    // Guards the test itself: had the fill used the colour already there, the later comparison
    // would prove nothing.
    ASSERT_NE(disp_pixel(5, 5), before);
    dialogs.reply(FR_FINDNEXT | FR_WHOLEWORD | FR_MATCHCASE, "Hello");
    // Nothing found: the face comes back; the look-up closed its dialog.
    EXPECT_EQ(disp_pixel(5, 5), before);
    EXPECT_FALSE(dialogs.open);
    EXPECT_EQ(hFindDialog, nullptr);

    app_find_command(32724, 0);
    ASSERT_EQ(dialogs.opens.size(), 2u);
    EXPECT_EQ(dialogs.opens[1].text, "Hello");
    EXPECT_EQ(dialogs.opens[1].flags & (FR_WHOLEWORD | FR_MATCHCASE | FR_HIDEUPDOWN),
              unsigned(FR_WHOLEWORD | FR_MATCHCASE | FR_HIDEUPDOWN));
    // The look-up remembers the choices but not the bit that says a dialog has ended; carried
    // over, it would be part of the next dialog's opening flags.
    EXPECT_EQ(dialogs.opens[1].flags & FR_DIALOGTERM, 0u);
    // After another Find the look-up starts afresh.
    dialogs.reply(FR_DIALOGTERM, "");
    show_display("x");
    app_menu_command(32713);
    dialogs.reply(FR_DIALOGTERM, "");
    app_find_command(32724, 0);
    // The whole word and match case choices are gone, because 32713 was the last find command in
    // between. Compare the second opening above, which kept them.
    EXPECT_EQ(dialogs.opens.back().flags, unsigned(FR_HIDEUPDOWN));
}

TEST_F(Commands, AReplaceRecordDoesNotChangeWhatFindNextRepeats) {
    show_display("one two one");
    app_menu_command(32713);
    dialogs.reply(FR_FINDNEXT | FR_DOWN, "one");
    // The record brings its own text buffer, apart from the remembered search text. Its length of
    // 4 covers the three letters and the closing zero.
    char what[] = "two";
    FindRecord report{FR_FINDNEXT | FR_DOWN | FR_REPLACE, 1, what, 4, "2"};
    control.set_sel(0, 0);
    app_find_next(&report);
    EXPECT_EQ(control.text, "one 2 one");
    app_menu_command(32714);
    EXPECT_EQ(control.finds.back().text, "one");
    // After the replacement the text is "one 2 one" with its second "one" at 6. Reaching it shows
    // that Find Next still looks for "one" and goes on from behind the replacement.
    EXPECT_EQ(control.sel_start, 6);
}

TEST_F(Commands, FindTextIsCutToTheEntry) {
    // The text is longer than the 90 letters asked for, so the search would succeed with or
    // without the cut. It is the recorded length of 79 that shows the cut.
    show_display(std::string(100, 'a'));
    app_menu_command(32713);
    dialogs.reply(FR_FINDNEXT | FR_DOWN, std::string(90, 'a'));
    EXPECT_EQ(strlen(szFindWhat), 79u);
    EXPECT_EQ(control.finds[0].text.size(), 79u);
}

// ---- Write with Icons

TEST_F(Commands, WriteWithIconsPageWithAndWithoutInstructions) {
    show_display("");
    // The control exists but is not shown, so the page is written into a hidden display.
    vl_shown = 0;
    app_wwi_start_page();
    const char *first =
        " *\tA space, punctuation, or return at the end of each typed word is "
        "needed to display the icon(s).\n\n *\tIf you selected \"Core "
        "Only\"";
    // rfind with position 0 can match nowhere but at the start, so this reads as "the text begins
    // with".
    EXPECT_EQ(control.text.rfind(first, 0), 0u);
    for (const char *part : {"\"Icon Sequence Choices\"", "\"Icons Only (no typed words)\"",
                             "phrases up to 5 words", "WANT + YOU.", "then F8 to indicate"})
        EXPECT_NE(control.text.find(part), std::string::npos) << part;
    const std::string last =
        "*\tGo to File->Save and Open to save this information for editing or printing.\n\n ";
    // The distance from the last match to the end equals the length of the piece, so the text ends
    // with it.
    EXPECT_EQ(control.text.size() - control.text.rfind(last), last.size());
    size_t paragraphs = 0;
    // Counts the breaks between paragraphs. Each turn moves one past the start of the last hit,
    // otherwise the same break would be found for ever.
    for (size_t p = 0; (p = control.text.find("\n\n ", p)) != std::string::npos; p++)
        paragraphs++;
    EXPECT_EQ(paragraphs, 8u);
    // The body begins right behind the instructions, and at 0 when there are none, as the next
    // part checks.
    EXPECT_EQ(vl_body_start, long(control.text.size()));
    EXPECT_FALSE(win.enabled[32706]);

    // Instructions off: an empty page.
    pref_show_instructions(0);
    control = FakeRichText();
    // Set back by hand, so that the graying seen below is the work of this call and not of the
    // first one.
    win.enabled[32706] = true;
    app_wwi_start_page();
    EXPECT_EQ(control.text, "");
    EXPECT_EQ(vl_body_start, 0);
    EXPECT_FALSE(win.enabled[32706]);

    // No display can be made: only Play WAV File is grayed.
    vl_richedit = nullptr;
    win.enabled[32706] = true;
    app_wwi_start_page();
    EXPECT_FALSE(win.enabled[32706]);
}

TEST_F(Commands, WriteWithIconsPutsTheTextRegionBack) {
    // The options dialog does not end with OK: the device text is as it was.
    disp_fill_rect(100, 100, 120, 120, 3);
    // The point lies inside the block just painted, so it would lose its colour if the command
    // drew over the region without putting it back.
    uint32_t px = disp_pixel(110, 110);
    app_menu_command(32727);
    EXPECT_EQ(disp_pixel(110, 110), px);
    EXPECT_TRUE(control.text.empty());
    bVocabDisplayDisabled = 1;
    app_menu_command(32727);
    EXPECT_TRUE(box.shown.empty());
}

// ---- Welcome, help and programs

TEST_F(Commands, WelcomeTextAfterConversion) {
    app_menu_command(32738);
    ASSERT_EQ(dialogs.welcomes.size(), 1u);
    EXPECT_EQ(dialogs.welcomes[0].title, "Welcome - Kelvador ZAVO");
    EXPECT_EQ(dialogs.welcomes[0].heading, "Welcome to the Kelvador ZAVO!");
    const char *expected =
        "This program will help you to work with Kelvador by giving you easy ways to:\n\n"
        "\u00b7 Make vocabulary changes on your computer, then QVT the vocabulary to a "
        "device.\n\n"
        "\u00b7 Print manual boards for training and implementation by using the \"Screen "
        "Capture\" feature of this program.\n\n"
        "\u00b7 Aid in planning customized vocabulary or planning teaching strategies.  You "
        "can analyze vocabulary\n"
        "  from different perspectives, using the Vocabulary Menu > Vocabulary Display "
        "Options:\n\n"
        "        - If you want to know an icon's name and location in core vocabulary,\n"
        "             select \"Core Key Assignment.\"\n\n"
        "        - If you want to find all vocabulary sequences starting with, containing, or "
        "ending with a specific icon,\n"
        "             select \"Core Vocabulary (Sequences)\" or \"Dynamic Activities.\"\n\n"
        "        - If you want to see all the items in a single activity,\n"
        "             select \"Specific Activity\"\n\n"
        "\u00b7 Assist you in finding the icon sequence for a stored word.\n"
        "     Select \"Look Up Vocabulary Location.\"\n\n"
        "\u00b7 Generate text paired with icons for classroom labels, books, and general "
        "literacy teaching materials.\n"
        "     Select \"Write with Icons.\"\n\n"
        "\u00b7 Share your work with others.  An integrated e-mail function is included,\n"
        "     making it simple for you to share screen captures, QVT's, or vocabulary "
        "files.\n\n"
        "For further assistance, refer to the \"Help\" menu in this program or the "
        "accompanying manual.\n";
    // The dialog gets its text in code page 1252, where the bullet is the single byte 0xB7, so it
    // is converted before it is compared with the UTF-8 text above.
    EXPECT_EQ(cp1252_to_utf8(dialogs.welcomes[0].text), expected);
}

TEST_F(Commands, ShowTipsOpensTheWelcomeWhenOn) {
    // The argument 1 reads the preference and creates it as on when it is missing; being on, it
    // opens the Welcome. Switching off and reading an off value open nothing, so the count rises
    // to 2 with the last toggle alone.
    pref_show_tips(1);  // fresh: created on
    EXPECT_EQ(dialogs.welcomes.size(), 1u);
    app_menu_command(32737);  // off
    EXPECT_EQ(dialogs.welcomes.size(), 1u);
    pref_show_tips(1);
    EXPECT_EQ(dialogs.welcomes.size(), 1u);
    app_menu_command(32737);  // on again
    EXPECT_EQ(dialogs.welcomes.size(), 2u);
    EXPECT_EQ(win.labels[32737], "&Turn Welcome Message Off");
}

TEST_F(Commands, HelpOpensThePageOrSaysItIsMissing) {
    app_menu_command(32739);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, dir.path() + "/Help/KVHELP.html not found.");

    // The script stands in for the system's opener. It writes the number of its arguments and the
    // first of them to a file beside itself.
    make_executable("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.args\"\n");
    dir.write("help/kvhelp.html", "<html></html>");
    app_menu_command(32739);
    ASSERT_TRUE(wait_for("bin/xdg-open.args"));
    // The page was written in lower case while the box above names it in mixed case, so the
    // look-up ignores case and passes on the name as it is on disk.
    EXPECT_EQ(dir.read("bin/xdg-open.args"), "1\n" + dir.path() + "/help/kvhelp.html\n");
    EXPECT_EQ(box.shown.size(), 1u);
}

TEST_F(Commands, RudoDizStartsFromTheInstallLocation) {
    std::string loc = dir.path() + "/install";
    std::filesystem::create_directories(loc);
    registry().set_string("HKEY_LOCAL_MACHINE\\Software\\Talvenor Company\\Kelvador ZAVO\\Install",
                          "Location", loc);
    // The folder exists but holds no program yet, so this start fails without a word. The same
    // command succeeds below once the file is there.
    app_menu_command(32717);  // no program there: nothing is shown
    EXPECT_TRUE(box.shown.empty());
    make_executable("install/RudoDiz.exe", "#!/bin/sh\necho started > \"$0.out\"\n");
    app_menu_command(32717);
    EXPECT_TRUE(wait_for("install/RudoDiz.exe.out"));
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(Commands, RunProgramPassesArgumentsAsTheyAre) {
    std::string prog = dir.path() + "/with space/run it.sh";
    // The script writes six lines: argument count, first argument, working folder, whether
    // descriptor 77 is open, its process group and its own id. sed strips everything up to the
    // closing bracket of the program's name, which may hold spaces, so the group is then the third
    // field. The final mv makes the file appear complete.
    make_executable("with space/run it.sh",
                    "#!/bin/sh\n"
                    "o=\"$(dirname \"$0\")/out\"\n"
                    "{ echo \"$#\"; printf '%s\\n' \"$1\"; pwd -P; } > \"$o.tmp\"\n"
                    "if [ -e /proc/$$/fd/77 ]; then echo leak; else echo none; fi >> \"$o.tmp\"\n"
                    "sed 's/.*) //' /proc/$$/stat | cut -d' ' -f3 >> \"$o.tmp\"\n"
                    "echo $$ >> \"$o.tmp\"\n"
                    "mv \"$o.tmp\" \"$o\"\n");
    // A descriptor opened without close-on-exec must not reach the program.
    int fd = open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    // dup2 gives the copy without the close-on-exec flag, so it would pass into a started program
    // by itself. The fixed number 77 is what the script looks for.
    ASSERT_EQ(dup2(fd, 77), 77);
    close(fd);
    // Were this text ever handed to a shell, the touch inside it would run and leave a file called
    // pwned. The checks below look for that file in both folders where it could land.
    const std::string arg = "a b; $(touch pwned) `id` | & > x '\"";
    std::string folder = dir.path() + "/cwd";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(app_run_program({prog, arg}, folder.c_str()), 1);
    close(77);
    ASSERT_TRUE(wait_for("with space/out"));
    std::string out = dir.read("with space/out");
    std::vector<std::string> lines;
    // Cuts the output at its line breaks. The argument contains none, so it stays one line and the
    // count of six holds.
    for (size_t p = 0, q; (q = out.find('\n', p)) != std::string::npos; p = q + 1)
        lines.push_back(out.substr(p, q - p));
    ASSERT_EQ(lines.size(), 6u) << out;
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], arg);
    // pwd -P prints the folder with symbolic links resolved, so the expected path has to be
    // resolved too, in case the temporary folder lies behind a link.
    EXPECT_EQ(lines[2], std::filesystem::canonical(folder).string());
    EXPECT_EQ(lines[3], "none");
    EXPECT_EQ(lines[4], lines[5]);  // a process group of its own
    EXPECT_FALSE(dir.exists("cwd/pwned"));
    EXPECT_FALSE(dir.exists("with space/pwned"));

    // Its end is collected: no zombie stays.
    std::string proc = "/proc/" + lines[5];
    // A finished process keeps its entry under /proc until its parent has collected it, so the
    // entry's disappearance shows the collecting. The wait is bounded at about five seconds.
    bool gone = false;
    for (int i = 0; i < 500 && !gone; i++) {
        gone = !std::filesystem::exists(proc);
        if (!gone) sleep_ms(10);
    }
    EXPECT_TRUE(gone);

    // A program that cannot start answers at once.
    errno = 0;
    // errno was cleared just before, so ENOENT comes from this call. A failure to start reaches
    // the caller as -1 with the reason in errno.
    EXPECT_EQ(app_run_program({dir.path() + "/missing"}), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(app_run_program({"no-such-program-here"}), -1);
    // The program itself is fine here; the missing working folder alone makes the start fail, so
    // it is not run in some other folder instead.
    EXPECT_EQ(app_run_program({prog}, (dir.path() + "/no-folder").c_str()), -1);
}

}  // namespace
