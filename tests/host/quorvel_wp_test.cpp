// Saving the Vocabulary Display as a document and handing it to the word processor.

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "host/VocList.h"
#include "host/quorvel.h"
#include "platform/clipboard.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "tests/device_support.h"
#include "tests/support.h"

namespace {

// The .RTF value under this key holds the registered word processor: the program's path followed
// by " ^.RTF". An absent value means that none has been chosen yet.
const std::string kExtensions =
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Extensions";
const std::string kRecent = "HKEY_LOCAL_MACHINE\\Software\\Talvenor Company\\Kelvador ZAVO\\recent";

// A global because the maker lambda in SetUp captures nothing. SetUp points it at the control of
// the fixture in use before the maker can be called.
FakeRichText *g_control = nullptr;

// Each test runs the application code against fakes for window, boxes, file dialogs, process
// start, clipboard and rich text, with registry, desktop entries and PATH all inside one temporary
// folder. SetUp installs the fakes and TearDown takes them out again, so no test depends on the
// machine's own desktop settings.
class WordProcessor : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_device_screen_for_test();
        setenv("XDG_CONFIG_HOME", (dir.path() + "/cfg").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir.path() + "/share").c_str(), 1);
        ASSERT_TRUE(registry().load(dir.path() + "/cfg/registry.reg"));
        std::filesystem::create_directories(dir.path() + "/bin");
        std::filesystem::create_directories(dir.path() + "/docs");
        // The old value is copied before PATH is replaced, and TearDown puts it back. With only
        // the temporary bin folder on PATH, a search for xdg-mime finds the script from
        // desktop_writer() or nothing.
        old_path = getenv("PATH") ? getenv("PATH") : "";
        setenv("PATH", (dir.path() + "/bin").c_str(), 1);
        plat_set_window(&win);
        plat_set_msgbox(&box);
        plat_set_file_dialog(&files);
        plat_set_fake_spawner(&runner);
        plat_set_clipboard(&clip);
        g_control = &control;
        // The release function does nothing because the control is a member of the fixture, which
        // destroys it itself.
        plat_set_richtext_maker({[]() -> RichText * { return g_control; }, [](RichText *) {}});
        app_early_init();
        bAssocFound = 0;
        vl_richedit = nullptr;
        vl_read_only = vl_shown = 0;
        vl_body_start = 0;
        bVocabDisplayDisabled = 0;
    }
    // The fakes are members that die with the fixture, so the global hooks must let go of them
    // here. The write limit is lifted here too, because a failed ASSERT may leave a test before
    // its own reset.
    void TearDown() override {
        vl_richedit = nullptr;
        vl_read_only = vl_shown = 0;
        plat_set_richtext_maker({});
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        plat_set_file_dialog(nullptr);
        plat_set_fake_spawner(nullptr);
        plat_set_clipboard(nullptr);
        setenv("PATH", old_path.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        file_fail_after_bytes_for_test(-1);
        registry().clear();
    }
    std::string make_executable(const std::string &rel, const std::string &text = "#!/bin/sh\n") {
        dir.write(rel, text);
        chmod((dir.path() + "/" + rel).c_str(), 0755);
        return dir.path() + "/" + rel;
    }
    // The desktop's default word processor, in a folder whose name has a space.
    std::string desktop_writer() {
        std::string prog = make_executable("apps/my writer/writer");
        // The script answers just this one query: "$*" joins the arguments with spaces for the
        // comparison. It uses an absolute interpreter path and shell built-ins, so it runs
        // although PATH holds nothing but the temporary bin folder.
        make_executable("bin/xdg-mime",
                        "#!/bin/sh\n[ \"$*\" = 'query default application/rtf' ] && echo "
                        "writer.desktop\n");
        // The quotes in Exec keep the spaced path together as one argument. %U stands for the
        // documents: the tests expect it to vanish when there is none and to become the document's
        // path otherwise.
        dir.write("share/applications/writer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Writer\nExec=\"" + prog +
                      "\" --norestore %U\n");
        return prog;
    }
    // Gives an empty string when there is no registration, which the tests use to check that
    // nothing was stored.
    std::string registration() {
        std::string v;
        registry().get_string(kExtensions, ".RTF", v);
        return v;
    }
    std::string recent(const char *name) {
        std::string v;
        registry().get_string(kRecent, name, v);
        return v;
    }
    // The display holding an older report above the current one.
    void two_reports() {
        vl_richedit = &control;
        control.replace_sel("old report\r\n");
        // The body start is taken between the two reports, so a save has to begin after "old
        // report". The new report then brings a character above 127 and a picture, the two things
        // the formats treat differently.
        vl_body_start = control.length();
        control.replace_sel("new \xE9\r\n");
        RtPicture p;
        p.w = p.h = 2;
        p.px = {1, 2, 3, 4};
        control.insert_picture(p);
        control.replace_sel(" end");
    }

    TempDataFolder dir;
    FakeWindow win;
    FakeMsgBox box;
    FakeFileDialog files;
    FakeSpawner runner;
    FakeClipboard clip;
    FakeRichText control;
    std::string old_path;
};

TEST_F(WordProcessor, SaveWritesOnlyTheLastReportInTheChosenFormat) {
    two_reports();
    char docs[261];
    snprintf(docs, sizeof docs, "%s/docs", dir.path().c_str());
    reg_my_docs_dir(0, docs);
    // filter is the zero-based choice in the dialog, name what the user types and file what must
    // appear on disk. "plain" with filter 0 becomes plain.txt, while "textized.TXT" keeps its
    // ending. An empty content means that the RTF checks below are used instead. The picture
    // leaves nothing in plain text but one extra space in textized text, hence the two spaces
    // before "end".
    struct Case {
        int filter;
        const char *name, *file;
        std::string content;
    } cases[] = {
        {0, "plain", "plain.txt", "new \xE9\r\n end"},
        {3, "textized.TXT", "textized.TXT", "new \xE9\r\n  end"},
        {2, "nopics", "nopics.rtf", ""},
        {1, "rich.rtf", "rich.rtf", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        files.answers = {dir.path() + "/docs/" + c.name};
        files.filter_answers = {c.filter};
        // Set before each save because the save must give the display back in the state it found
        // it.
        vl_read_only = 1;
        EXPECT_EQ(app_save_display(0), 1);
        ASSERT_TRUE(dir.exists(std::string("docs/") + c.file));
        std::string saved = dir.read(std::string("docs/") + c.file);
        if (!c.content.empty()) EXPECT_EQ(saved, c.content);
        if (c.filter >= 1 && c.filter <= 2) {
            // A search limited to position 0 is a test for how the file starts.
            EXPECT_EQ(saved.rfind("{\\rtf1\\ansi", 0), 0u);
            EXPECT_EQ(saved.find("old report"), std::string::npos);
            // RTF escapes the byte E9 as \'e9 and turns the line end into \par. Both RTF filters
            // write the same text, and only filter 1 adds the picture.
            EXPECT_NE(saved.find("new \\'e9\\par\r\n"), std::string::npos);
            EXPECT_EQ(saved.find("\\pngblip") != std::string::npos, c.filter == 1);
        }
        EXPECT_EQ(recent("RTFfile"), dir.path() + "/docs/" + c.file);
        // The display as it was: read-only, nothing selected.
        EXPECT_TRUE(control.read_only);
        EXPECT_EQ(control.sel_start, control.length());
        EXPECT_EQ(control.sel_end, control.length());
    }
    ASSERT_EQ(files.requests.size(), 4u);
    const SaveFileRequest &r = files.requests[0];
    EXPECT_EQ(r.title, "Save Selection As");
    // The index counts from zero, so the dialog proposes Rich Text Format, the second entry.
    EXPECT_EQ(r.filter_index, 1);
    ASSERT_EQ(r.filters.size(), 4u);
    EXPECT_EQ(r.filters[0].name, "Text Files (*.TXT)");
    EXPECT_EQ(r.filters[1].name, "Rich Text Format  (*.RTF)");
    EXPECT_EQ(r.filters[2].name, "RTF w/o Objects  (*.RTF)");
    EXPECT_EQ(r.filters[3].name, "Textized (*.TXT)");
    EXPECT_EQ(r.start_folder, dir.path() + "/docs");
    EXPECT_TRUE(r.confirm_overwrite);
    EXPECT_TRUE(box.shown.empty());
    // Mode 0 only saves; mode 1, used in the tests below, also starts the word processor after a
    // successful save.
    EXPECT_TRUE(runner.calls.empty());
}

TEST_F(WordProcessor, CancelAndAFailedWriteKeepTheDisplayAndTheOldFile) {
    two_reports();
    // An empty answer stands for Cancel, which returns 0 without an error box.
    files.answers = {""};
    EXPECT_EQ(app_save_display(1), 0);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(control.sel_start, control.length());

    dir.write("docs/kept.rtf", "old document");
    // The folder is remembered already, so the registry is not written again.
    char docs[261];
    snprintf(docs, sizeof docs, "%s/docs", dir.path().c_str());
    reg_my_docs_dir(0, docs);
    // Writing breaks off after ten bytes, well inside the RTF document, and is reported as ENOSPC.
    // The existing file must stay whole, so the new text may not go straight over it. Neither the
    // recent file nor the word processor may be touched after such a failure.
    file_fail_after_bytes_for_test(10);
    files.answers = {dir.path() + "/docs/kept.rtf"};
    EXPECT_EQ(app_save_display(1), 0);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Error saving document [" + std::to_string(ENOSPC) + "]");
    EXPECT_EQ(dir.read("docs/kept.rtf"), "old document");
    EXPECT_EQ(recent("RTFfile"), "");
    EXPECT_TRUE(runner.calls.empty());
    file_fail_after_bytes_for_test(-1);

    // A folder that is not there.
    box.shown.clear();
    files.answers = {dir.path() + "/no such/doc.rtf"};
    EXPECT_EQ(app_save_display(0), 0);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Error saving document [" + std::to_string(ENOENT) + "]");
}

TEST_F(WordProcessor, SaveAndOpenHandsTheFileToTheWordProcessor) {
    std::string prog = desktop_writer();
    registry().set_string(kExtensions, ".RTF", prog + " ^.RTF");
    two_reports();
    std::string doc = dir.path() + "/docs/a doc.rtf";
    files.answers = {doc};
    EXPECT_EQ(app_save_display(1), 1);
    ASSERT_EQ(runner.calls.size(), 1u);
    // The registered program is also the desktop default, so its option from the desktop entry is
    // passed along. The marker " ^.RTF" is dropped, and the document stays one argument in spite
    // of its space.
    EXPECT_EQ(runner.calls[0].argv, (std::vector<std::string>{prog, "--norestore", doc}));
}

TEST_F(WordProcessor, DecisionTable) {
    std::string prog = desktop_writer();
    std::string other = make_executable("apps/other wp");
    const std::string question =
        "Writer is the default Word Processor.\n\nDo you want to choose your own Word "
        "Processor to use?";
    std::string doc = dir.path() + "/docs/my doc.rtf";
    dir.write("docs/my doc.rtf", "{\\rtf1}");
    // Each row gives the starting registration, the mode (0 starts the program alone, 1 asks for a
    // document first) and the user's answers, then what must follow. Take "Yes, then a choice":
    // nothing is registered, the question box gets Yes, the chooser returns the other program, and
    // that program is started and registered. A program that is not the desktop default gets no
    // --norestore.
    struct Case {
        const char *what;
        std::string registered;  // "" none
        int mode;
        std::vector<int> answers;
        std::vector<std::string> dialog;  // chooser / open answers
        std::vector<std::string> argv;    // empty: nothing started
        std::string box;                  // the last box, "" none
        std::string after;
    } cases[] = {
        {"new, no registration, No",
         "",
         0,
         {IDNO},
         {},
         {prog, "--norestore"},
         question,
         prog + " ^.RTF"},
        {"new, registered default", prog, 0, {}, {}, {prog, "--norestore"}, "", prog + " ^.RTF"},
        {"open a path with spaces",
         prog,
         1,
         {},
         {doc},
         {prog, "--norestore", doc},
         "",
         prog + " ^.RTF"},
        {"open cancelled", prog, 1, {}, {""}, {}, "", prog + " ^.RTF"},
        {"another program", other, 1, {}, {doc}, {other, doc}, "", other + " ^.RTF"},
        {"Yes, then a choice", "", 0, {IDYES}, {other}, {other}, question, other + " ^.RTF"},
        {"Yes, then Cancel", "", 0, {IDYES}, {""}, {}, "Cannot locate Word Processor.", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Registration and remembered folder are wiped so that no row inherits the result of the
        // one before.
        registry().clear();
        if (!c.registered.empty())
            registry().set_string(kExtensions, ".RTF", c.registered + " ^.RTF");
        box.shown.clear();
        box.answers = c.answers;
        files.answers = c.dialog;
        files.open_requests.clear();
        runner.calls.clear();
        app_open_in_word_processor(c.mode, nullptr);
        if (c.argv.empty()) {
            EXPECT_TRUE(runner.calls.empty());
        } else {
            ASSERT_EQ(runner.calls.size(), 1u);
            EXPECT_EQ(runner.calls[0].argv, c.argv);
        }
        if (c.box.empty()) {
            // The streamed text is evaluated only when the check fails, so box.shown[0] is not
            // read from an empty list.
            EXPECT_TRUE(box.shown.empty()) << box.shown[0].text;
        } else {
            ASSERT_FALSE(box.shown.empty());
            EXPECT_EQ(box.shown.back().text, c.box);
        }
        EXPECT_EQ(registration(), c.after);
        // In mode 1 there is exactly one open dialog even when it is cancelled. The folder is
        // checked only for rows that started a program, since a cancelled dialog yields no
        // document.
        if (c.mode == 1) {
            ASSERT_EQ(files.open_requests.size(), 1u);
            EXPECT_EQ(files.open_requests[0].title, "Open Vocabulary Display Document");
            EXPECT_EQ(files.open_requests[0].filters[0].name, "Rich Text Format  (*.RTF)");
            // The folder of an opened document is remembered.
            if (!c.argv.empty()) EXPECT_EQ(recent("MyDocsDir"), dir.path() + "/docs");
        }
    }
    // A program that cannot start.
    registry().set_string(kExtensions, ".RTF", other + " ^.RTF");
    // The spawner now reports failure. That gives a different message from the one for a program
    // that was never found.
    runner.result = false;
    box.shown.clear();
    app_open_in_word_processor(0, nullptr);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Cannot open Word Processor.");
}

TEST_F(WordProcessor, MenuChooserSetsTheDefaultFirstThenAsks) {
    std::string prog = desktop_writer();
    std::string other = make_executable("apps/other wp");
    // With nothing registered, the first call stores the desktop default and succeeds without a
    // dialog. Later calls open the chooser, and cancelling it returns 0 and leaves the
    // registration alone.
    EXPECT_EQ(app_choose_word_processor(nullptr), 1);
    EXPECT_TRUE(files.open_requests.empty());
    EXPECT_EQ(registration(), prog + " ^.RTF");
    files.answers = {other};
    EXPECT_EQ(app_choose_word_processor(nullptr), 1);
    ASSERT_EQ(files.open_requests.size(), 1u);
    EXPECT_EQ(files.open_requests[0].title, "Select a Word Processor");
    EXPECT_TRUE(files.open_requests[0].filters[0].executables_only);
    EXPECT_EQ(registration(), other + " ^.RTF");
    files.answers = {""};
    EXPECT_EQ(app_choose_word_processor(nullptr), 0);
    EXPECT_EQ(registration(), other + " ^.RTF");
}

}  // namespace
