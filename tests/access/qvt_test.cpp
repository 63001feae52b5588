/*
 * Runs a notebook's text in from a host file and back out, and checks that nothing on the way
 * alters it or leaves a half-made notebook behind. Answers for the fake file dialog and keystrokes
 * for the name entry are queued before the transfer is called, because the call takes them while
 * it runs. Results are then read from the status line, the notebook records and the test's folder.
 * The last test calls the file name entry directly.
 */
#include "access/qvt.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/quorvel.h"
#include "platform/registry.h"
#include "tests/ui/notebook_fixture.h"

namespace {

// The recent file goes into a registry of the test's own.
struct NotebookTextFiles : NotebookTest {
    void SetUp() override {
        NotebookTest::SetUp();
        ASSERT_TRUE(registry().load(dir.path() + "/cfg/registry.reg"));
    }
    void TearDown() override {
        // The registry outlives the test object, so the recent file of one test would otherwise
        // reach the next.
        registry().clear();
        NotebookTest::TearDown();
    }
};

// Every byte from 1 to 255, with lone LFs and CRs among them.
std::string all_bytes() {
    std::string s;
    // Zero is left out; the 255 values and the 9 bytes of the tail make a text of 264 bytes.
    for (int i = 1; i < 256; i++) s += char(i);
    return s + "a\nb\rc\r\nd\n";
}

TEST_F(NotebookTextFiles, LoadAndSaveKeepEveryByte) {
    const std::string bytes = all_bytes();
    dir.write("outside/My Shopping List.txt", bytes);
    // The load takes the first answer and the save the second, which has no extension, so the save
    // has to add ".txt".
    dialog.answers = {dir.path() + "/outside/My Shopping List.txt", dir.path() + "/outside/back"};
    input(name_entry(""));  // the proposed name as it is
    qvt_load_notebook_file();
    ASSERT_EQ(dialog.open_requests.size(), 1u);
    ASSERT_EQ(dialog.open_requests[0].filters.size(), 2u);
    EXPECT_EQ(dialog.open_requests[0].title, "KV");
    EXPECT_EQ(dialog.open_requests[0].filters[0].name, "Notebook Files (*.txt)");
    EXPECT_EQ(dialog.open_requests[0].filters[0].pattern, "*.txt");
    EXPECT_EQ(dialog.open_requests[0].filters[1].name, "All Files (*.*)");
    EXPECT_EQ(std::string(status_msg_text()), "Memory Transfer Complete.");
    int id = nb_find_by_name("My Shopping L");  // 13 characters, no extension
    ASSERT_GE(id, 2);
    uint8_t rec[NB_RECORD_SIZE];
    ASSERT_TRUE(nb_get_record(rec, id));
    // The length is in bytes, 264 here, so a converted line end would show in the number as well
    // as in the content.
    EXPECT_EQ(nbrec::i32(rec, nbrec::TEXTLEN), int(bytes.size()));
    EXPECT_EQ(dir.read(file("My Shopping L")), bytes);
    ASSERT_EQ(nb_open(id, 1, 0), 1);
    EXPECT_EQ(text(), bytes);

    qvt_save_notebook_text(id);
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(dialog.requests[0].default_name, "My Shopping L.txt");
    EXPECT_EQ(dialog.requests[0].title, "KV");
    ASSERT_EQ(dialog.requests[0].filters.size(), 2u);
    EXPECT_EQ(dialog.requests[0].filters[0].name, "Notebook Files (*.txt)");
    EXPECT_EQ(dir.read("outside/back.txt"), bytes);
    char recent[261];
    EXPECT_STREQ(reg_get_recent_folder(recent, 32716), (dir.path() + "/outside/back.txt").c_str());
    EXPECT_EQ(doing_qvt, 0);
}

TEST_F(NotebookTextFiles, ATooLargeFileIsRefused) {
    dir.write("big.txt", std::string(1000001, 'x'));
    dialog.answers = {dir.path() + "/big.txt"};
    qvt_load_notebook_file();
    EXPECT_EQ(std::string(status_msg_text()), "Error opening file " + dir.path() + "/big.txt.");
    EXPECT_EQ(win.beeps, 1);
    // The index is rebuilt from what is stored; 2 is the lowest notebook id, so finding it free
    // means no record was made.
    nb_build_index(0);
    EXPECT_EQ(nb_free_id(), 2);
    EXPECT_TRUE(files().empty());
}

TEST_F(NotebookTextFiles, CancelsCreateNothing) {
    dir.write("a.txt", "text");
    qvt_load_notebook_file();  // the dialog cancelled
    dialog.answers = {dir.path() + "/a.txt"};
    input({FN(112)});  // the name entry cancelled
    qvt_load_notebook_file();
    nb_build_index(0);
    EXPECT_EQ(nb_free_id(), 2);
    EXPECT_TRUE(files().empty());
    // A name already used is refused with a box and asked again.
    int id = add("a", "old");
    dialog.answers = {dir.path() + "/a.txt"};
    // In order: accept the proposed "a", answer the box, erase that one character, then type "b".
    input(name_entry("") + yes() + std::vector<InputItem>{PC(8)} + name_entry("b"));
    qvt_load_notebook_file();
    EXPECT_STREQ(msgbox_text, "This notebook already exists.");
    EXPECT_EQ(dir.read(file("a")), "old");
    EXPECT_EQ(name_of(id), "a");
    EXPECT_EQ(dir.read(file("b")), "text");
}

}  // namespace

// The file organizer's tests answer the entry through the linker's wrap; this is the entry.
extern "C" int __real__Z19qvt_spell_file_namePcii(char *buf, int maxlen, int prompt_id);

namespace {

TEST_F(NotebookTextFiles, FileNameEntryRefusesCharactersOutsideTheSet) {
    // Room for the 20 characters allowed below and the terminator.
    char buf[21] = "";
    // Enough erasures for all three characters of "a*b".
    const std::vector<InputItem> back = {PC(8), PC(8), PC(8)};
    input(name_entry("a*b") + yes() + back + name_entry("ok $(1)"));
    EXPECT_EQ(__real__Z19qvt_spell_file_namePcii(buf, 20, 293), 1);
    EXPECT_STREQ(buf, "ok $(1)");
    // The first line and its line break take 38 characters, so the comparison stops four letters
    // into the second line.
    EXPECT_EQ(std::string(msgbox_text).substr(0, 42), "* is not a valid file name character.\nVali");
    input({FN(112)});
    EXPECT_EQ(__real__Z19qvt_spell_file_namePcii(buf, 20, 293), 0);
}

}  // namespace
