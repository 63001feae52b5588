/*
 * Drives store_enter_text, the text entry behind a stored message, with scripted keys and checks
 * the text, length and result it hands back. Input is built by joining typed letters, function
 * keys and tool picks, then enter() loads the script, runs one entry and keeps the buffer in out.
 * The entry works on shared globals such as crntedit, in_get_entry and in_menu, so SetUp puts them
 * in a known state and TearDown checks that each entry restored them. A speech hook snapshots that
 * state while an entry is still open.
 */
#include "vocabulary/store_text.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/globals.h"

#include "platform/msgbox.h"
#include "platform/window.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/status.h"
#include "tests/device_support.h"
#include "tests/support.h"
#include "ui/Editor.h"
#include "ui/menu.h"

namespace {

// The literal is split because a hex escape takes every hex digit that follows: "\xABC" would
// swallow the C of CLEAR.
const std::string TOKEN_CLEAR =
    "\xAB"
    "CLEAR-DISPLAY\xBB";
// The stored form of the same function: 0xA4, then the function code as one byte, 0x3A = 58 =
// FN_CLEAR.
const std::string ITEM_CLEAR = "\xA4\x3A";
constexpr int FN_CLEAR = 58;

// Reading through unsigned char keeps token brackets such as 0xAB at 171; a signed char would pass
// a negative code to CH.
std::vector<InputItem> typed(const std::string &s) {
    std::vector<InputItem> v;
    for (unsigned char c : s) v.push_back(CH(c));
    return v;
}
std::vector<InputItem> operator+(std::vector<InputItem> a, const std::vector<InputItem> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The script that picks tool code in the TOOLS MENU: MORE ITEMS to its page, then its key.
std::vector<InputItem> pick_tool(int code) {
    // tools_sorted must be filled before the search, since the position found there decides the
    // keys. The code has to be one of the tools.
    tools_sort();
    int i = 0;
    while (i < NUM_TOOLS && tools_sorted[i] != code) i++;
    // A page shows six tools. Position 8, for example, gives 8 / 6 = 1 MORE ITEMS and then '1' +
    // 2, the key '3'.
    std::vector<InputItem> v(size_t(i / 6), FN(FN_MORE_ITEMS));
    v.push_back(CH('1' + i % 6));
    return v;
}

// What the entry looked like when its title was spoken.
struct Seen {
    std::string title;
    int kind;
    int entry;
    bool active;
};
std::vector<Seen> g_seen;
void on_say(const char *text) {
    // Only the title is recorded; rows and message text also reach the hook and would add entries
    // to g_seen.
    if (strcmp(text, menu_title) == 0)
        g_seen.push_back(
            {text, crntedit ? crntedit->m_iKind : 0, in_get_entry, store_menu_active()});
}

class StoreText : public ::testing::Test {
  protected:
    void SetUp() override {
        seed_factory_overlay(olay_data);
        globals.Area.value = 1;
        reset_device_screen_for_test();
        plat_set_msgbox(&box);
        plat_set_window(&win);
        menu_reset_for_test();
        getnext_reset_for_test();
        status_reset_for_test();
        in_get_entry = 0;
        g_seen.clear();
        create_workspace_editor();
        // A fatal failure here skips the test body, which would otherwise use a null workspace.
        ASSERT_NE(workspace, nullptr);
        crntedit = workspace;
    }
    void TearDown() override {
        // These checks come before the resets below, which would hide an entry that left a counter
        // raised or its own editor current.
        EXPECT_EQ(in_get_entry, 0);
        EXPECT_EQ(in_menu, 0);
        EXPECT_EQ(crntedit, workspace);
        EXPECT_EQ(workspace->iHideCount(), 0);
        EXPECT_FALSE(store_menu_active());
        editor_reset_for_test();
        menu_reset_for_test();
        getnext_reset_for_test();
        status_reset_for_test();
        // The fakes are members of the fixture, so the platform must let go of them before they
        // are destroyed.
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        free_screen_objects();
        disp_reset_for_test();
    }

    // Runs one entry on initial with the scripted input; out gets the buffer afterwards.
    int enter(const std::string &initial, int maxlen, int kind, int tools, int keep,
              const std::vector<InputItem> &input) {
        // The extra zero byte terminates initial, which is copied without its own terminator and
        // must not be longer than maxlen.
        std::vector<char> buf(size_t(maxlen) + 1, 0);
        memcpy(buf.data(), initial.data(), initial.size());
        // Drops keys that an earlier run left unread, such as the y after Enter in a one-line
        // entry, so they can't leak into this one.
        getnext_reset_for_test();
        getnext_script_for_test(input.data(), int(input.size()));
        // A value no text length can have, so a test can tell that a cancelled entry never wrote
        // the length.
        len = -7;
        int r = store_enter_text(maxlen, buf.data(), &len, FN_OK, "Outer", 0, tools, kind, keep);
        out = buf.data();
        return r;
    }

    std::string out;
    int len = -7;
    FakeMsgBox box;
    FakeWindow win;
    TempDataFolder olay_data;  // the overlay that mode changes draw
    ReportCatcher reports;
};

// Typing goes on at the end of the initial text: "ab" plus c gives "abc". Without tools key 128 is
// OK and 129 is Cancel; with tools the rows move down by one and 129 becomes OK. A script that
// runs out counts as a cancel, and a cancel leaves the caller's buffer as it was, even after the
// display was cleared.
TEST_F(StoreText, EndsAndText) {
    const std::string long_text(300, 'q');
    struct Case {
        const char *name;
        std::string initial;
        int kind;
        int tools;
        std::vector<InputItem> input;
        int result;
        std::string text;
    } cases[] = {
        {"OK", "ab", 1, 0, typed("c") + std::vector{FN(FN_OK)}, 1, "abc"},
        {"Enter ends one line", "", 1, 0, typed("x\ry"), 1, "x"},
        {"Enter breaks a box", "", 2, 0, typed("a\rb") + std::vector{FN(FN_OK)}, 1, "a\r\nb"},
        {"PC Enter is OK", "", 2, 0, typed("a") + std::vector{PC(13)}, 1, "a"},
        {"OK row", "", 1, 0, typed("9") + std::vector{K(128)}, 1, "9"},
        {"OK row with tools", "", 1, 1, typed("9") + std::vector{K(129)}, 1, "9"},
        {"Cancel row", "ab", 1, 0, typed("z") + std::vector{K(129)}, 0, "ab"},
        {"Cancel keeps a long text", long_text, 2, 1,
         std::vector{FN(FN_CLEAR)} + typed("z") + std::vector{FN(FN_CANCEL)}, 0, long_text},
        {"no more input", "ab", 1, 0, typed("z"), 0, "ab"},
    };
    for (const Case &c : cases) {
        int r = enter(c.initial, 400, c.kind, c.tools, 1, c.input);
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_EQ(out, c.text) << c.name;
        // Box text counts a line break as two characters, so "a\r\nb" has length 4.
        EXPECT_EQ(len, r ? int(c.text.size()) : -7) << c.name;
        EXPECT_EQ(win.beeps, 0) << c.name;
    }
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(StoreText, TypingBeyondTheMaximumBeepsAndKeepsWhatFits) {
    // The fourth letter is refused with a beep, yet the entry stays open and OK still returns the
    // first three.
    EXPECT_EQ(enter("", 3, 1, 0, 1, typed("abcd") + std::vector{FN(FN_OK)}), 1);
    EXPECT_EQ(out, "abc");
    EXPECT_EQ(win.beeps, 1);
    EXPECT_STREQ(status_msg_text(), "Maximum text length is 3");
}

TEST_F(StoreText, InsertToolOnlyWithTools) {
    EXPECT_EQ(enter("", 50, 2, 0, 1,
                    std::vector{FN(FN_INSERT_TOOL)} + typed("a") + std::vector{FN(FN_OK)}),
              1);
    EXPECT_EQ(out, "a");
    // Without tools the key is refused with one beep, and the letter after it is still typed.
    EXPECT_EQ(win.beeps, 1);

    // With tools: the chosen tool is typed as a token and typing goes on after it; a
    // cancelled TOOLS MENU inserts nothing.
    std::vector<InputItem> input = std::vector{FN(FN_INSERT_TOOL)} + pick_tool(58) + typed("x") +
                                   std::vector{FN(FN_INSERT_TOOL), FN(FN_CANCEL)} + typed("y") +
                                   std::vector{FN(FN_OK)};
    EXPECT_EQ(enter("", 50, 2, 1, 1, input), 1);
    EXPECT_EQ(out, TOKEN_CLEAR + "xy");
    // The same keys with keep 0: the token shown while typing is returned as the two-byte item.
    EXPECT_EQ(enter("", 50, 2, 1, 0, input), 1);
    EXPECT_EQ(out, ITEM_CLEAR + "xy");
    // The count is still the one from the run without tools, so neither picking nor cancelling a
    // tool beeps.
    EXPECT_EQ(win.beeps, 1);
}

TEST_F(StoreText, MarkerFunctionsAreInsertedNotRun) {
    struct Case {
        int code;
        std::string token;
    } cases[] = {
        {116,
         "\xAB"
         "TEXT-MARKER\xBB"},
        {117,
         "\xAB"
         "SPEECH-MARKER\xBB"},
        {28,
         "\xAB"
         "WAIT-ANY-KEY\xBB"},
        {120,
         "\xAB"
         "SERIAL-MARKER\xBB"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(enter("a", 50, 2, 1, 1, std::vector{FN(c.code)} + std::vector{FN(FN_OK)}), 1);
        EXPECT_EQ(out, "a" + c.token) << c.code;
    }
}

// Tokens turn into items only with tools on and keep 0; either setting alone leaves the typed
// brackets and name as plain text. In the last case the initial item and the typed token both come
// back as items, hence two of them.
TEST_F(StoreText, FunctionTokensBecomeItemsOnOK) {
    struct Case {
        std::string initial;
        int tools;
        int keep;
        std::string text;
    } cases[] = {
        {"", 1, 0, ITEM_CLEAR + "hi"},
        {"", 1, 1, TOKEN_CLEAR + "hi"},
        {"", 0, 0, TOKEN_CLEAR + "hi"},
        // A stored message with an item is shown as its token and comes back unchanged.
        {ITEM_CLEAR, 1, 0, ITEM_CLEAR + ITEM_CLEAR + "hi"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(enter(c.initial, 100, 2, c.tools, c.keep,
                        typed(TOKEN_CLEAR + "hi") + std::vector{FN(FN_OK)}),
                  1);
        EXPECT_EQ(out, c.text) << c.tools << c.keep;
    }
}

TEST_F(StoreText, SpeakDisplaySaysTheMenuFirstUnlessFlagged) {
    // SPEAK DISPLAY itself speaks only the text; SPEAK SENTENCE turned into it says the
    // entry's title and rows first.
    menu_set_say_hook_for_test(on_say);
    // Run first, while g_seen is empty, so the single record expected below can come only from the
    // second run.
    EXPECT_EQ(enter("hi", 50, 2, 0, 1, std::vector{FN(FN_SPEAK_DISPLAY), FN(FN_OK)}), 1);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(enter("hi", 50, 2, 0, 1, std::vector{FN(83), FN(FN_OK)}), 1);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].title, "Outer");
    EXPECT_TRUE(g_seen[0].active);
}

TEST_F(StoreText, AnEntryInsideAnEntry) {
    // PHONE-DIAL-NUMBER asks for its number in a one-line entry of its own; SPEAK SENTENCE
    // speaks the entry's title, which shows who is current at that moment.
    menu_set_say_hook_for_test(on_say);
    // Text in the workspace shows at the end that both entries typed into editors of their own.
    workspace->TypeText("keep");
    // The first OK ends the inner entry and returns to the outer one, where the second 83 speaks
    // its title and "!" lands after the inserted item.
    std::vector<InputItem> input =
        std::vector{FN(FN_INSERT_TOOL)} + pick_tool(188) + std::vector{FN(83)} + typed("123") +
        std::vector{FN(FN_OK), FN(83)} + typed("!") + std::vector{FN(FN_OK)};
    EXPECT_EQ(enter("", 100, 2, 1, 0, input), 1);
    // 0xBC is 188, the tool's code, and the number from the inner entry follows in parentheses.
    EXPECT_EQ(out, "\xA4\xBC(123)!");
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0].title, "Enter Phone Number");
    EXPECT_EQ(g_seen[0].kind, EDIT_ENTRY_LINE);
    EXPECT_TRUE(g_seen[0].active);
    // Back in the outer entry, which is still an entry.
    EXPECT_EQ(g_seen[1].title, "Outer");
    EXPECT_EQ(g_seen[1].kind, EDIT_ENTRY_BOX);
    EXPECT_EQ(g_seen[1].entry, 1);
    EXPECT_TRUE(g_seen[1].active);
    EXPECT_EQ(std::string(workspace->m_pText), "keep");
    EXPECT_TRUE(reports.reports().empty());
}

}  // namespace
