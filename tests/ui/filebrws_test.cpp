/*
 * Checks the file browser and the delete, copy and move operations built on it, against real files
 * in a temporary data folder. The medium, the typed folder name and, for the operations, the
 * browse step are replaced by fakes that are steered through the g_ variables and record how they
 * were called. The list tests call ReadDir and SetPath directly, while the menu tests run the
 * browser itself on scripted keys. All of them share the one file_browser object, so its list has
 * to be freed between tests.
 */
#include "ui/filebrws.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/qvt.h"
#include "tests/ui/setup_fixture.h"
#include "ui/menu_fn.h"

using namespace setup_test;

// The medium the transfer layer picks, as the test sets it; the calls are counted.
namespace {
int g_medium = 0;
int g_connects = 0;
}  // namespace
// The typed folder name: the answer and the name it gives, and the room it was given.
namespace {
int g_spell_answer = 0;
std::string g_spell_name;
int g_spell_maxlen = -1;
}  // namespace
// Stands in for qvt_spell_file_name through the linker's wrap option, which sends calls to the
// __wrap_ name. The rest is the mangled C++ name, with Pcii for the parameters char *, int, int,
// and extern "C" keeps it from being mangled again. If the parameters of the real function change,
// this name has to change too.
extern "C" int __wrap__Z19qvt_spell_file_namePcii(char *buf, int maxlen, int prompt_id) {
    EXPECT_EQ(prompt_id, 315);
    g_spell_maxlen = maxlen;
    // maxlen is recorded but not applied, so a test can hand back a name longer than it was
    // allowed. A cancelled entry leaves an empty string.
    snprintf(buf, 129, "%s", g_spell_answer ? g_spell_name.c_str() : "");
    return g_spell_answer;
}
// Replaces qvt_connect in the same way. The medium is 0 for none, 2 for USB Storage and 4 for the
// SD Card, as the SetPath cases further down show.
extern "C" int __wrap__Z11qvt_connectii(int answer, int storage) {
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(storage, 1);
    g_connects++;
    return g_medium;
}

namespace {

// One answer of the browse step: the folder it leaves and the names it marks (a destination
// choice marks none); no answers left means nothing chosen.
struct BrowseAnswer {
    std::string folder;
    std::vector<std::string> marked, unmarked;
};
std::vector<BrowseAnswer> g_answers;
struct BrowseCall {
    std::string root, prompt;
    // busy is the busy count at the moment of the call, which can't be seen once the operation has
    // ended.
    int multiple, folders, busy;
};
std::vector<BrowseCall> g_browsed;

// Does to file_browser what a user's choice would: sets the folder, builds the list and marks
// names. The call is recorded before the answer is looked up, so calls that end with nothing
// chosen are counted too.
int fake_browse(const char *root, const char *pattern, const char *prompt, int multiple,
                int folders, int) {
    EXPECT_STREQ(pattern, "*.*");
    g_browsed.push_back({root, prompt, multiple, folders, qvt_busy_count()});
    if (g_answers.empty()) return 0;
    BrowseAnswer a = g_answers.front();
    // Answers are used up in order. A copy or move takes two: the source files first, then the
    // destination folder.
    g_answers.erase(g_answers.begin());
    FileBrowser &fb = file_browser;
    snprintf(fb.m_szFilePath, sizeof fb.m_szFilePath, "%s", a.folder.c_str());
    fb.NewList(int(a.marked.size() + a.unmarked.size()));
    int i = 0;
    // Unmarked names go in first and the marked ones after them, with i running on through both
    // loops, so an operation that ignored the marks would start with the wrong names.
    for (const std::string &n : a.unmarked) snprintf(fb.m_aNames[i++].name, 129, "%s", n.c_str());
    for (const std::string &n : a.marked) {
        fb.m_aNames[i].flags = 1;
        snprintf(fb.m_aNames[i++].name, 129, "%s", n.c_str());
    }
    // The count is set by hand because the flags were written directly into the entries.
    fb.m_nSelected = int(a.marked.size());
    return 1;
}

// Runs the three operations with message boxes answered from box.answers and browse steps from
// g_answers. With the default medium 0 an operation ends before browsing.
class FileOrganizer : public SetupPages {
  protected:
    void SetUp() override {
        SetupPages::SetUp();
        g_medium = g_connects = 0;
        g_answers.clear();
        g_browsed.clear();
        fb_set_browse_for_test(fake_browse);
        data.write("USB Storage/a.txt", "A");
        data.write("USB Storage/b.txt", "B");
        // Differs from the b.txt above it, so the contents tell whether it was replaced.
        data.write("USB Storage/sub/b.txt", "old B");
        data.write("outside.txt", "keep");
    }
    void TearDown() override {
        // The hook is global; left in place, it would answer the browsing of later tests too.
        fb_set_browse_for_test(nullptr);
        file_browser.FreeList();
        // Checked after each test of this fixture: an operation has to give back its busy count on
        // all the ways out that are tried.
        EXPECT_EQ(qvt_busy_count(), 0);
        SetupPages::TearDown();
    }
    // The texts of the questions in the order they were shown, so one comparison covers wording,
    // number and order.
    std::vector<std::string> asked() const {
        std::vector<std::string> t;
        for (const auto &s : box.shown) t.push_back(s.text);
        return t;
    }
    void expect_tree_unchanged() {
        EXPECT_EQ(data.read("USB Storage/a.txt"), "A");
        EXPECT_EQ(data.read("USB Storage/b.txt"), "B");
        EXPECT_EQ(data.read("USB Storage/sub/b.txt"), "old B");
        EXPECT_FALSE(data.exists("USB Storage/sub/a.txt"));
        EXPECT_EQ(data.read("outside.txt"), "keep");
    }
    TempDataFolder data;
};

TEST_F(FileOrganizer, EveryOperationEndsWithoutAMediumAndDrawingStartsNone) {
    // Five keys but three connections: the redraw and the OK must not start an operation.
    run({FN(FN_SPEAK_DISPLAY), CH('1'), CH('2'), CH('3'), FN(FN_OK)}, file_organizer);
    EXPECT_EQ(g_connects, 3);
    EXPECT_TRUE(g_browsed.empty());
    EXPECT_EQ(qvt_busy_count(), 0);
    EXPECT_STREQ(menu_title, "File Organizer");
    expect_tree_unchanged();
    // With a medium but the browse step of this system: nothing is chosen.
    g_medium = 4;
    fb_set_browse_for_test(nullptr);
    run({CH('1'), CH('2'), CH('3')}, file_organizer);
    // The counter is not set back between the two runs, so this is 3 and 3 more.
    EXPECT_EQ(g_connects, 6);
    expect_tree_unchanged();
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(FileOrganizer, DeleteAsksForEachChosenNameAndSkipsNamesOutsideTheFolder) {
    g_medium = 2;
    // The middle name would lead out of the folder. It has to be passed over without a question,
    // so the two answers fall to a.txt and b.txt. "sub" is listed but not marked and must not be
    // asked about either.
    g_answers = {{"\\USB Storage", {"a.txt", "..\\outside.txt", "b.txt"}, {"sub"}}};
    box.answers = {IDYES, IDNO};
    file_delete();
    ASSERT_EQ(g_browsed.size(), 1u);
    EXPECT_EQ(g_browsed[0].root, "\\USB Storage");
    EXPECT_EQ(g_browsed[0].prompt, "Select the files to delete. Then select ok.");
    EXPECT_EQ(g_browsed[0].multiple, 1);
    EXPECT_EQ(g_browsed[0].busy, 1);
    EXPECT_EQ(asked(),
              (std::vector<std::string>{"Are you sure you want to delete \\USB Storage\\a.txt?",
                                        "Are you sure you want to delete \\USB Storage\\b.txt?"}));
    EXPECT_FALSE(data.exists("USB Storage/a.txt"));
    EXPECT_EQ(data.read("USB Storage/b.txt"), "B");
    EXPECT_EQ(data.read("outside.txt"), "keep");
    EXPECT_EQ(file_browser.m_nEntries, 0);  // the list freed at its end
    EXPECT_FALSE(file_browser.m_aNames);
}

TEST_F(FileOrganizer, CopyAsksBeforeReplacingAndNoGoesOnWithTheNextName) {
    g_medium = 2;
    struct Case {
        const char *what;
        std::vector<std::string> names;
        std::vector<int> answers;
        std::string sub_b;
    };
    // b.txt comes first on purpose: after a No for it, a.txt must still be copied.
    const Case cases[] = {
        {"No keeps the destination", {"b.txt", "a.txt"}, {IDNO}, "old B"},
        {"Yes replaces it", {"b.txt", "a.txt"}, {IDYES}, "B"},
    };
    for (const Case &c : cases) {
        data.write("USB Storage/sub/b.txt", "old B");
        // The case before has copied a.txt there. Left in place, it would bring a second question
        // that has no answer prepared.
        std::filesystem::remove(data.path() + "/USB Storage/sub/a.txt");
        g_answers = {{"\\USB Storage", c.names, {}}, {"\\USB Storage\\sub", {}, {}}};
        g_browsed.clear();
        box.shown.clear();
        box.answers = c.answers;
        file_copy();
        ASSERT_EQ(g_browsed.size(), 2u) << c.what;
        EXPECT_EQ(g_browsed[0].prompt, "Select the files to copy, then select OK.");
        EXPECT_EQ(g_browsed[1].prompt, "Select destination, then select OK.");
        EXPECT_EQ(g_browsed[1].folders, 1);
        // One question for two names, because a.txt does not exist in the destination yet.
        EXPECT_EQ(asked(), (std::vector<std::string>{"\\USB Storage\\sub\\b.txt already exists. "
                                                     "Do you want to replace it?"}))
            << c.what;
        EXPECT_EQ(data.read("USB Storage/sub/b.txt"), c.sub_b) << c.what;
        EXPECT_EQ(data.read("USB Storage/sub/a.txt"), "A") << c.what;
        EXPECT_EQ(data.read("USB Storage/a.txt"), "A") << c.what;
        EXPECT_EQ(data.read("USB Storage/b.txt"), "B") << c.what;
        EXPECT_EQ(notice_up, 0) << c.what;
    }
    // No destination chosen: nothing is copied.
    data.write("USB Storage/sub/a.txt", "");
    g_answers = {{"\\USB Storage", {"a.txt"}, {}}};
    file_copy();
    EXPECT_EQ(data.read("USB Storage/sub/a.txt"), "");
}

TEST_F(FileOrganizer, MoveAsksFirstThenBeforeReplacing) {
    g_medium = 2;
    // b.txt is listed twice so that it can be asked about again after its replacement was refused;
    // the refusal leaves the source in place.
    g_answers = {{"\\USB Storage", {"a.txt", "b.txt", "b.txt"}, {}},
                 {"\\USB Storage\\sub", {}, {}}};
    // a: move Yes (no replace question); b: move Yes, replace No; b again: move No.
    box.answers = {IDYES, IDYES, IDNO, IDNO};
    file_move();
    EXPECT_EQ(g_browsed[0].prompt, "Select the files to move, then select OK.");
    EXPECT_EQ(asked(), (std::vector<std::string>{
                           "Are you sure you want to move \\USB Storage\\a.txt?",
                           "Are you sure you want to move \\USB Storage\\b.txt?",
                           "\\USB Storage\\sub\\b.txt already exists. Do you want to replace it?",
                           "Are you sure you want to move \\USB Storage\\b.txt?"}));
    EXPECT_FALSE(data.exists("USB Storage/a.txt"));
    EXPECT_EQ(data.read("USB Storage/sub/a.txt"), "A");
    EXPECT_EQ(data.read("USB Storage/b.txt"), "B");
    EXPECT_EQ(data.read("USB Storage/sub/b.txt"), "old B");
    // A move onto itself would delete the file: it is left alone.
    g_answers = {{"\\USB Storage", {"b.txt"}, {}}, {"\\USB Storage", {}, {}}};
    box.shown.clear();
    box.answers = {IDYES, IDYES};
    file_move();
    EXPECT_EQ(data.read("USB Storage/b.txt"), "B");
    // The two answers prepared above stay unused: a move onto itself asks nothing.
    EXPECT_TRUE(box.shown.empty());
}

}  // namespace

namespace {

// The names a listing holds, folders marked with a trailing '/'.
std::vector<std::string> listed() {
    std::vector<std::string> out;
    for (int i = 0; i < file_browser.m_nEntries; i++) {
        const FbEntry &e = file_browser.m_aNames[i];
        out.push_back(std::string(e.name) + ((e.flags & FBE_FOLDER) ? "/" : ""));
    }
    return out;
}

class BrowserList : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Puts the browser back to an empty list with the filter "*.*". Show All Files has to be
    // cleared by hand, because ReadDir turns it on for "*.*" and a later filter would then seem
    // not to work.
    static void reset() {
        file_browser.FreeList();
        file_browser.m_bShowAll = file_browser.m_bFoldersOnly = 0;
        snprintf(file_browser.m_szFilter, sizeof file_browser.m_szFilter, "*.*");
    }
    // Resets first, so a filter has to be set before ReadDir and not after it.
    static void filter(const char *f, int folders_only = 0) {
        reset();
        snprintf(file_browser.m_szFilter, sizeof file_browser.m_szFilter, "%s", f);
        file_browser.m_bFoldersOnly = folders_only;
    }
    TempDataFolder data;
};

TEST_F(BrowserList, FoldersFirstCaseBlindFilteredAndOutsideNamesSkipped) {
    const std::string d = "SD Card/docs/";
    // Names on disk are UTF-8 and the list holds one byte per character: C3 89 becomes C9. The
    // last name has no such byte and is skipped, as is the one with a backslash, which would read
    // as a folder separator. Literals are split where a following letter would be taken as part of
    // the hex escape.
    for (const char *f : {"a.txt", "Z.txt",
                          "\xC3\x89"
                          "a.txt",
                          "\xC3\xA9"
                          "b.txt",
                          "D.TXT", "c.doc", "x\\y.txt", "\xE6\x97\xA5.txt"})
        data.write(d + f, "");
    // Writing a file creates its folder, which is what the listing is to show.
    data.write(d + "beta/k", "");
    data.write(d + "Alpha/k", "");
    data.write(d + std::string(124, 'n') + ".txt", "");  // 128 characters: kept
    data.write(d + std::string(125, 'n') + ".txt", "");  // 129: skipped
    // 124 letters and ".txt" make 128, the longest name kept.
    const std::string n128 = std::string(124, 'n') + ".txt";

    filter("*.txt");
    file_browser.ReadDir("\\SD Card\\docs");
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"Alpha/", "beta/", "a.txt", "D.TXT", n128, "Z.txt",
                                        "\xC9"
                                        "a.txt",
                                        "\xE9"
                                        "b.txt"}));
    // The medium is set from the path that was read: 4 is the SD Card.
    EXPECT_EQ(file_browser.m_nMedium, 4);
    EXPECT_EQ(file_browser.m_bShowAll, 0);

    filter("*.doc;*.TXT");
    file_browser.ReadDir("\\SD Card\\docs");
    // Two patterns, matched without regard to case: the two folders, the six .txt files from
    // before and c.doc make nine.
    EXPECT_EQ(listed().size(), 9u);

    // "*.*" turns Show All Files on.
    filter("*.*");
    file_browser.ReadDir("\\SD Card\\docs");
    EXPECT_EQ(file_browser.m_bShowAll, 1);
    EXPECT_EQ(listed().size(), 9u);
    // Behind Alpha, beta and a.txt, so files of different types are sorted together by name.
    EXPECT_EQ(listed()[3], "c.doc");

    // Folders only: files only with Show All Files.
    filter("*.txt", 1);
    file_browser.ReadDir("\\SD Card\\docs");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Alpha/", "beta/"}));
    filter("*.*", 1);
    file_browser.ReadDir("\\SD Card\\docs");
    EXPECT_EQ(listed().size(), 9u);
}

TEST_F(BrowserList, TopLevelKeepsTheTwoMediaAndLongPathsListNothing) {
    data.write("USB Storage/a", "");
    data.write("SD Card/b", "");
    data.write("VOC/c", "");
    data.write("top.txt", "");
    // An empty path and a single backslash both stand for the top level. VOC and top.txt exist
    // there but must not be listed.
    for (const char *top : {"", "\\"}) {
        filter("*.*");
        file_browser.ReadDir(top);
        EXPECT_EQ(file_browser.m_bTopLevel, 1) << top;
        EXPECT_EQ(listed(), (std::vector<std::string>{"SD Card/", "USB Storage/"})) << top;
    }
    std::string deep = "\\USB Storage\\" + std::string(251, 'x');  // 264 characters
    ASSERT_EQ(deep.size(), 264u);
    // "\USB Storage\" is 13 characters and 251 more make 264. Too long a path must empty the list,
    // not leave the entries of the folder read before.
    file_browser.ReadDir(deep.c_str());
    EXPECT_EQ(file_browser.m_nEntries, 0);
    // A normal path works again at once, so the refusal leaves nothing behind.
    file_browser.ReadDir("\\USB Storage");
    EXPECT_EQ(listed(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(file_browser.m_bTopLevel, 0);
}

TEST_F(BrowserList, SetPathTellsTheMediumAndTheTopLevel) {
    struct Case {
        const char *path;
        int medium, top;
    };
    // The medium follows from the first folder of the path, without regard to case. Another folder
    // gives 0 but is not the top level; that takes an empty path or a lone backslash.
    const Case cases[] = {{"\\USB Storage\\x", 2, 0},
                          {"\\usb storage", 2, 0},
                          {"\\SD Card", 4, 0},
                          {"\\Storage Card", 0, 0},
                          {"", 0, 1},
                          {"\\", 0, 1}};
    for (const Case &c : cases) {
        file_browser.SetPath(c.path);
        EXPECT_EQ(file_browser.m_nMedium, c.medium) << c.path;
        EXPECT_EQ(file_browser.m_bTopLevel, c.top) << c.path;
        char out[FB_PATH_MAX + 1];
        file_browser.GetFilePath(out);
        // The path comes back exactly as given, in its own case, and "\" is not shortened to "".
        EXPECT_STREQ(out, c.path);
    }
}

}  // namespace

namespace {

// Runs the browser's own menu. The scripted folder name starts out as cancelled, and -1 in
// g_spell_maxlen means that it was not asked for.
class BrowserMenu : public SetupPages {
  protected:
    void SetUp() override {
        SetupPages::SetUp();
        g_spell_answer = 0;
        g_spell_maxlen = -1;
    }
    void TearDown() override {
        file_browser.FreeList();
        SetupPages::TearDown();
    }
    // Loads the keys and runs the browser until it ends by itself or the script runs out, which
    // gives 0 like a Cancel. The path and list stay in file_browser, so the tests look at them
    // afterwards. items is a copy that lives until Run returns, as the script needs.
    int browse(std::vector<InputItem> items, const char *root, int single = 0, int folders = 0) {
        getnext_reset_for_test();
        getnext_script_for_test(items.data(), int(items.size()));
        return file_browser.Run(root, "*.*", single, folders);
    }
    std::string path() const {
        char p[FB_PATH_MAX + 1];
        file_browser.GetFilePath(p);
        return p;
    }
    std::vector<std::string> chosen() {
        std::vector<std::string> out;
        // NextSelected hands out one marked name per call and returns 0 after the last, so calling
        // this a second time for the same run is not a way to read the names again.
        char n[FB_NAME_MAX + 1];
        while (file_browser.NextSelected(n)) out.push_back(n);
        return out;
    }
    TempDataFolder data;
};

TEST_F(BrowserMenu, PagesOfFiveOnlyFromSixEntriesWrappingBothWays) {
    // Pages start at 0, 5 and 10. With 11 entries a third MORE wraps from 10 to 0, and PREV from 0
    // goes to 10, the start of the last page, not to 6. With five entries there is nothing to page
    // through, so both keys beep.
    struct Case {
        int entries;
        std::vector<InputItem> items;
        int first, beeps;
    };
    const InputItem MORE = FN(FN_MORE_ITEMS), PREV = CH('1');
    const Case cases[] = {
        {5, {MORE}, 0, 1},         {5, {PREV}, 0, 1},
        {6, {MORE}, 5, 0},         {6, {MORE, MORE}, 0, 0},
        {6, {PREV}, 5, 0},         {11, {PREV}, 10, 0},
        {11, {MORE, MORE}, 10, 0}, {11, {MORE, MORE, MORE}, 0, 0},
        {11, {PREV, PREV}, 5, 0},
    };
    for (const Case &c : cases) {
        std::string dir = "USB Storage/p" + std::to_string(c.entries) + "/";
        // Numbers from 10 up have two digits, so the names sort in the order they are made.
        for (int i = 0; i < c.entries; i++) data.write(dir + "f" + std::to_string(10 + i), "");
        int beeps = win.beeps;
        std::string root = "\\USB Storage\\p" + std::to_string(c.entries);
        EXPECT_EQ(browse(c.items, root.c_str()), 0);
        EXPECT_EQ(file_browser.m_nFirst, c.first) << c.entries << " entries";
        // Compared with the count before the run, since the beeps add up over all the cases.
        EXPECT_EQ(win.beeps - beeps, c.beeps) << c.entries << " entries";
    }
    save_png("file-browser-page.png");
}

TEST_F(BrowserMenu, FoldersAreEnteredAndUpDirectoryGoesBackToTheTop) {
    data.write("USB Storage/d/f.txt", "");
    data.write("USB Storage/a.txt", "");
    data.write("SD Card/x", "");
    // Key 2 shows the first entry: the folder d; 'u' goes up, at the top it beeps.
    EXPECT_EQ(browse({CH('2')}, "\\USB Storage"), 0);
    EXPECT_EQ(path(), "\\USB Storage\\d");
    EXPECT_EQ(file_browser.m_nEntries, 1);
    EXPECT_EQ(browse({CH('2'), CH('u')}, "\\USB Storage"), 0);
    EXPECT_EQ(path(), "\\USB Storage");
    EXPECT_EQ(browse({CH('u'), CH('U')}, "\\USB Storage"), 0);
    EXPECT_EQ(path(), "");
    EXPECT_EQ(file_browser.m_bTopLevel, 1);
    // The first 'u' leaves USB Storage for the top level, and the second, a capital, has nowhere
    // to go and beeps.
    EXPECT_EQ(win.beeps, 1);
    // From the top: key 3 is the second entry, "USB Storage".
    EXPECT_EQ(browse({CH('3')}, ""), 0);
    EXPECT_EQ(path(), "\\USB Storage");
    // OK at the top level ends as Cancel.
    EXPECT_EQ(browse({CH('8')}, ""), 0);
}

TEST_F(BrowserMenu, SingleFileSingleFolderAndMarkedFiles) {
    data.write("USB Storage/d/f.txt", "");
    data.write("USB Storage/a.txt", "");
    data.write("USB Storage/b.txt", "");
    // Entries: d, a.txt, b.txt on keys 2, 3, 4.
    EXPECT_EQ(browse({CH('4'), CH('3')}, "\\USB Storage", 1), 1);
    EXPECT_EQ(getnext_script_left_for_test(), 1);
    EXPECT_EQ(chosen(), (std::vector<std::string>{"b.txt"}));
    // OK with a single file to choose ends as Cancel.
    EXPECT_EQ(browse({CH('8')}, "\\USB Storage", 1), 0);
    // When a folder is to be chosen, taking one ends the menu with 1, and the folder is found in
    // the path instead of among the marks.
    EXPECT_EQ(browse({CH('2')}, "\\USB Storage", 0, 1), 1);
    EXPECT_EQ(path(), "\\USB Storage\\d");
    // Marking twice unmarks; OK accepts the marks.
    EXPECT_EQ(browse({CH('3'), CH('4'), CH('3'), CH('8')}, "\\USB Storage"), 1);
    EXPECT_EQ(chosen(), (std::vector<std::string>{"b.txt"}));
    // Key 9 cancels: the result is 0 although a.txt had been marked.
    EXPECT_EQ(browse({CH('3'), CH('9')}, "\\USB Storage"), 0);
    // Only folders to choose: a file beeps (Show All Files lists it).
    int beeps = win.beeps;
    // 'a' opens the further choices, 3 there is Show All Files and 8 returns to the list. The
    // second 3 then lands on a file, which beeps, and 9 ends the menu.
    EXPECT_EQ(browse({CH('a'), CH('3'), CH('8'), CH('3'), CH('9')}, "\\USB Storage", 0, 1), 0);
    EXPECT_EQ(win.beeps - beeps, 1);
}

TEST_F(BrowserMenu, CreateDirectoryRefusesBadNamesCancelAndNamesTooLong) {
    data.write("USB Storage/a.txt", "");
    g_spell_answer = 1;
    g_spell_name = "New";
    // Row 1 behind 'a' creates a directory under the spelled name. The browser then moves into it,
    // as the path shows.
    EXPECT_EQ(browse({CH('a'), CH('1'), CH('8')}, "\\USB Storage"), 0);
    EXPECT_TRUE(data.exists("USB Storage/New"));
    EXPECT_EQ(path(), "\\USB Storage\\New");
    EXPECT_EQ(g_spell_maxlen, 128);
    // Names with a separator or ".." would reach another folder than the one shown. They cost one
    // beep and the path stays.
    for (const char *bad : {"a/b", "..", "a\\b"}) {
        g_spell_name = bad;
        int beeps = win.beeps;
        browse({CH('a'), CH('1'), CH('8')}, "\\USB Storage");
        EXPECT_EQ(win.beeps - beeps, 1) << bad;
        EXPECT_EQ(path(), "\\USB Storage") << bad;
    }
    // "a/b" must not leave a half-made folder "a" behind.
    EXPECT_FALSE(data.exists("USB Storage/a"));
    g_spell_answer = 0;
    browse({CH('a'), CH('1'), CH('8')}, "\\USB Storage");
    EXPECT_EQ(path(), "\\USB Storage");
    // A deep path leaves room for a short name only; at the top level the row beeps.
    std::string deep = "\\USB Storage\\" + std::string(237, 'x');
    ASSERT_EQ(deep.size(), 250u);
    g_spell_answer = 1;
    g_spell_name = "0123456789";
    int beeps = win.beeps;
    browse({CH('a'), CH('1'), CH('8')}, deep.c_str());
    // 250 characters, a separator and 9 more make 260. The fake returns ten characters all the
    // same, so the browser has to check the length itself, and it beeps.
    EXPECT_EQ(g_spell_maxlen, 9);
    EXPECT_EQ(win.beeps - beeps, 1);
    g_spell_maxlen = -1;
    browse({CH('a'), CH('1'), CH('8')}, "");
    // Still -1: at the top level the row beeps before a name is asked for.
    EXPECT_EQ(g_spell_maxlen, -1);
    EXPECT_EQ(win.beeps - beeps, 2);
}

TEST_F(BrowserMenu, SelectAllThenUnselectAllLeavesFoldersUnmarked) {
    data.write("USB Storage/d/f.txt", "");
    data.write("USB Storage/a.txt", "");
    data.write("USB Storage/b.txt", "");
    const InputItem A = CH('a'), TWO = CH('2'), OK = CH('8');
    // Ends without a final OK, so the result is 0, but the marks stay in the list for the checks.
    // Entry 0 is the folder d, and the two selected entries are the files.
    EXPECT_EQ(browse({A, TWO, OK, FN(FN_SPEAK_DISPLAY)}, "\\USB Storage"), 0);
    EXPECT_EQ(file_browser.m_nSelected, 2);
    EXPECT_EQ(file_browser.m_aNames[0].flags, FBE_FOLDER);
    EXPECT_EQ(file_browser.m_aNames[1].flags & FBE_SELECTED, 1);
    EXPECT_EQ(file_browser.m_bAllSelected, 1);
    save_png("file-browser-all-selected.png");
    // The second A, TWO, OK takes the marks off again and the last OK accepts the menu. The result
    // is 1 even with nothing marked, so callers can't take 1 to mean that there are names.
    EXPECT_EQ(browse({A, TWO, OK, A, TWO, OK, OK}, "\\USB Storage"), 1);
    EXPECT_EQ(file_browser.m_nSelected, 0);
    EXPECT_EQ(file_browser.m_aNames[0].flags, FBE_FOLDER);
    // No flag is left on a file, which shows that the mark bit itself was cleared and not just the
    // count.
    EXPECT_EQ(file_browser.m_aNames[2].flags, 0);
    // With a single entry to choose, the row beeps.
    int beeps = win.beeps;
    browse({A, TWO, OK}, "\\USB Storage", 1);
    EXPECT_EQ(win.beeps - beeps, 1);
    EXPECT_EQ(file_browser.m_nSelected, 0);
}

}  // namespace
