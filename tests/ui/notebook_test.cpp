/*
 * Checks the notebook store from record keys up to saving, speaking and printing, against files in
 * a test folder. The early tests cover ids, names and the index, the next group the copy file that
 * carries notebooks between areas, and the last ones the editor. They share state that the code
 * under test keeps in globals: the index, the current area, the mode word and the open notebook's
 * lock flag. Dialogs are answered by input queued before the call that asks, and the last question
 * is read back from msgbox_text.
 */
#include "ui/notebook.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/notebook_calls.h"
#include "tests/ui/notebook_fixture.h"
#include "ui/notebook_fn.h"

namespace {

using NotebookRecords = NotebookTest;
using NotebookOpenSave = NotebookTest;

// A key holds the id as two six-bit halves, low half first, each with 0x40 added. Id 2 gives 0x40
// + 2 and 0x40 + 0, and 4095 is 63 + 63 * 64, so both bytes become 0x7F. 4096 needs a thirteenth
// bit and is refused.
TEST_F(NotebookRecords, KeysAndIds) {
    uint8_t key[2];
    ASSERT_EQ(nb_id_to_key(2, key), 1);
    EXPECT_EQ(key[0], 0x42);
    EXPECT_EQ(key[1], 0x40);
    ASSERT_EQ(nb_id_to_key(4095, key), 1);
    EXPECT_EQ(key[0], 0x7F);
    EXPECT_EQ(key[1], 0x7F);
    EXPECT_EQ(nb_key_to_id(0x41, 0x40), 1);
    EXPECT_EQ(nb_key_to_id(0x7F, 0x7F), 4095);
    EXPECT_EQ(nb_id_to_key(4096, key), 0);
}

// Ids 2, 3 and 5 are taken. The search starts after the last allocated id, skips taken ones and
// wraps to 2: after 3 it gives 4, and after 4095 it passes 2 and 3 and also gives 4.
TEST_F(NotebookRecords, FreeIdFollowsTheLastAllocatedOne) {
    add("a", "", 1, 0, 2);
    add("b", "", 1, 0, 3);
    add("c", "", 1, 0, 5);
    nb_build_index(0);
    struct Case {
        const char *name;
        int last;  // -1: no record
        int free;
    } cases[] = {
        {"no record: first free from 2", -1, 4},
        {"after 4095: lowest free from 2", 4095, 4},
        {"after 5", 5, 6},
        {"after 3", 3, 4},
        {"a stored value below 3 starts at 2", 1, 4},
    };
    // Deleting this record first lets the case with -1 run with no stored last id.
    const uint8_t k[1] = {0x40};
    for (const Case &c : cases) {
        db_delete(SPELL_AREA, k, 1);
        if (c.last >= 0) nb_store_last_id(c.last);
        EXPECT_EQ(nb_free_id(), c.free) << c.name;
    }
    // Marking the index entries as used is enough to make the area look full; no records are
    // stored for them. nb_create_record has to pass the -1 on without leaving a record behind.
    for (int i = 2; i <= MAX_NOTEBOOKS; i++) nb_index[i] = {uint16_t(i), 1, 0};
    EXPECT_EQ(nb_free_id(), -1);
    uint8_t rec[NB_RECORD_SIZE] = {};
    nbrec::set_name(rec, "full");
    EXPECT_EQ(nb_create_record(rec), -1);
    EXPECT_EQ(nb_find_by_name("full"), -1);
}

// The record's type field is left 0 here, yet the index entry of id 3 ends up with type 1, which
// marks the slot as used. Creating does not look for a twin, so the same name goes in twice.
TEST_F(NotebookRecords, CreateRecordStoresThroughTheNameAndTheLastId) {
    nb_build_index(0);
    uint8_t rec[NB_RECORD_SIZE] = {};
    nbrec::set_u16(rec, nbrec::SIZE, 48);
    nbrec::set_name(rec, "shop");
    int id = nb_create_record(rec);
    ASSERT_EQ(id, 2);
    uint8_t key[2];
    nb_id_to_key(id, key);
    uint8_t *buf = nullptr;
    // The stored size is 27 plus the length of the name, 31 for "shop", not the full
    // NB_RECORD_SIZE buffer.
    EXPECT_EQ(db_read(NB_AREA, key, 2, &buf, nullptr, nullptr, nullptr), 27 + 4);
    buf_free(&buf);
    EXPECT_EQ(nb_create_record(rec), 3);  // round robin after the last one
    EXPECT_EQ(nb_index[3].type, 1);
}

TEST_F(NotebookRecords, UnreadableRecordsAreNotNotebooks) {
    uint8_t rec[NB_RECORD_SIZE] = {};
    memset(rec + nbrec::NAME, 'x', NB_NAME_FIELD);  // no NUL in the name field
    // nb_store_record accepts bytes that cannot be read back as a notebook, so nb_get_record and
    // the index build have to reject them.
    ASSERT_EQ(nb_store_record(2, rec, NB_RECORD_SIZE), DB_OK);
    nbrec::set_name(rec, "longname");
    // "longname" needs 27 + 8 = 35 bytes; storing 30 cuts the name off.
    ASSERT_EQ(nb_store_record(3, rec, 27 + 3), DB_OK);  // shorter than through the NUL
    uint8_t out[NB_RECORD_SIZE];
    EXPECT_EQ(nb_get_record(out, 2), 0);
    EXPECT_EQ(nb_get_record(out, 3), 0);
    EXPECT_EQ(nb_get_record(nullptr, 2), 0);
    nb_build_index(1);
    for (int s = 2; s <= MAX_NOTEBOOKS; s++) EXPECT_EQ(nb_index[s].type, 0) << s;
    EXPECT_EQ(nb_file_name(nbrec::name(rec), 1, 1) != nullptr, true);
}

// nb_validate_name returns an error text, or null after rewriting its arguments. A leading blank
// or comma and a ".frm" suffix are dropped, and the comma or the suffix makes the type 2: ",x"
// with length 2 comes back as "x", length 1, type 2.
TEST_F(NotebookRecords, NameCheck) {
    add("shop", "milk", 1, 0, 2);
    // The control character case is split into two literals because the b would otherwise be read
    // as another digit of the hex escape.
    struct Case {
        std::string typed;
        const char *error;  // null: accepted
        std::string name;
        int type;
    } cases[] = {
        {"", "You must enter a notebook name.", "", 0},
        {"   ", "Notebook names cannot be all blanks.", "", 0},
        {",x", nullptr, "x", 2},
        {"x.frm", nullptr, "x", 2},
        {" x y", nullptr, "x y", 1},
        {"a/b", "Name contains invalid characters. Try another name.", "", 0},
        {"a\\b", "Name contains invalid characters. Try another name.", "", 0},
        {"..", "Name contains invalid characters. Try another name.", "", 0},
        {"a:b", "Name contains invalid characters. Try another name.", "", 0},
        {"a?b", "Name contains invalid characters. Try another name.", "", 0},
        {"a\x01"
         "b",
         "Name contains invalid characters. Try another name.", "", 0},
        {"SHOP", nullptr, "SHOP", 1},  // a case twin is used: the caller asks
    };
    for (const Case &c : cases) {
        char name[64];
        snprintf(name, sizeof name, "%s", c.typed.c_str());
        int len = int(c.typed.size());
        uint8_t rec[NB_RECORD_SIZE] = {};
        const char *err = nb_validate_name(name, &len, rec);
        if (c.error) {
            ASSERT_NE(err, nullptr) << c.typed;
            EXPECT_STREQ(err, c.error) << c.typed;
            continue;
        }
        EXPECT_EQ(err, nullptr) << c.typed;
        EXPECT_EQ(std::string(name), c.name) << c.typed;
        EXPECT_EQ(len, int(c.name.size())) << c.typed;
        EXPECT_EQ(rec[nbrec::TYPE], c.type) << c.typed;
    }
    // nb_name_used ignores case and nb_find_by_name does not, so a test for a clash cannot rely on
    // the exact lookup.
    EXPECT_TRUE(nb_name_used("SHOP"));
    EXPECT_EQ(nb_find_by_name("SHOP"), -1);  // the exact lookup keeps case
    // Checking names touched no file.
    EXPECT_EQ(dir.read(file("shop")), "milk");
    EXPECT_EQ(files(), std::vector<std::string>{"shop.nbk.txt"});
}

// The type picks the suffix and the area picks the folder. An unusable or overlong name gives null
// instead of a shortened path, so a caller has to test the result.
TEST_F(NotebookRecords, FileNamesOfRecords) {
    EXPECT_STREQ(nb_file_name("shop", 1, 3), "Notebooks\\3\\shop.nbk.txt");
    EXPECT_STREQ(nb_file_name("shop", 2, 3), "Notebooks\\3\\shop.frm.txt");
    EXPECT_EQ(nb_file_name("", 1, 1), nullptr);
    EXPECT_EQ(nb_file_name("..", 1, 1), nullptr);
    EXPECT_EQ(nb_file_name("a|b", 1, 1), nullptr);
    std::string longest(41, 'n');  // 12 + 41 + 8 = 61 characters
    EXPECT_NE(nb_file_name(longest.c_str(), 1, 1), nullptr);
    EXPECT_EQ(nb_file_name((longest + "n").c_str(), 1, 1), nullptr);
}

// Building with 1 sorts by name without regard to case: Alpha, beta, the M name, zeta, which are
// ids 3, 4, 7 and 2. They fill slots 2, 3, 4 and 7 in that order, so a slot number is no longer an
// id and nb_slot_of has to translate. Building with 0 puts id 7 back in slot 7.
TEST_F(NotebookRecords, SortedIndexAndSlotOf) {
    const std::string longest(21, 'M');
    add("zeta", "", 1, 0, 2);
    add("Alpha", "", 1, 0, 3);
    add("beta", "", 2, 0, 4);
    add(longest, "", 1, 0, 7);
    nb_build_index(1);
    std::vector<int> order;
    for (int s = 2; s <= MAX_NOTEBOOKS; s++)
        if (nb_index[s].type) order.push_back(nb_index[s].id);
    EXPECT_EQ(order, (std::vector<int>{3, 4, 7, 2}));
    EXPECT_EQ(nb_slot_of(7), 4);
    EXPECT_EQ(nb_slot_of(2), 7);  // the used slots stay 2, 3, 4 and 7
    EXPECT_EQ(nb_slot_of(9), -1);
    EXPECT_EQ(nb_index[3].type, 2);
    nb_build_index(0);
    EXPECT_EQ(nb_slot_of(7), 7);
}

TEST_F(NotebookRecords, DeleteAndCopyAreaFiles) {
    dir.write("Notebooks/1/a.nbk.txt", "A");
    dir.write("Notebooks/1/b.frm.txt", "B");
    dir.write("Notebooks/1/keep.dat", "K");
    dir.write("Notebooks/2/a.nbk.txt", "old");
    nb_copy_area_files(1, 2);
    EXPECT_EQ(dir.read("Notebooks/2/a.nbk.txt"), "A");
    EXPECT_EQ(dir.read("Notebooks/2/b.frm.txt"), "B");
    EXPECT_FALSE(dir.exists("Notebooks/2/keep.dat"));
    // Area 0 stands for the current area, here area 1; the two files in area 2 stay.
    nb_delete_area_files(0);
    EXPECT_EQ(files(1), std::vector<std::string>{"keep.dat"});
    EXPECT_EQ(files(2).size(), 2u);
}

// ---- the copy file between areas ----

struct NotebookCopy : NotebookTest {
    // Area 1's notebooks, all selected, into the copy file of area 2; then area 2 current
    // with its own notebooks.
    void write_list(const std::vector<std::pair<std::string, std::string>> &notebooks) {
        for (auto &[name, text] : notebooks) add(name, text);
        nb_build_index(0);
        for (int s = 2; s <= MAX_NOTEBOOKS; s++)
            if (nb_index[s].type == 1) nb_index[s].selected = 1;
        // The copy file is made from the selected index entries, so it has to be written before
        // the records are cleared. Area 1's text files stay on disk, because nb_read_copy_list
        // takes the texts from there.
        nb_write_copy_list(2);
        db_clear_area(NB_AREA);
        globals.Area.value = 2;
        nb_build_index(0);
    }
};

TEST_F(NotebookCopy, AllReplacesUnlockedTwinsAndKeepsLockedOnes) {
    write_list({{"shop", "milk"}, {"todo", "call"}, {"keep", "new"}});
    int locked = add("Keep", "mine", 1, 1, 2, 2);
    int twin = add("SHOP", "old", 1, 0, 5, 2);
    // The arguments are the source area, the target area and whether to replace without asking.
    nb_read_copy_list(1, 2, 1);
    EXPECT_EQ(name_of(locked), "Keep");
    EXPECT_EQ(dir.read(file("Keep", 1, 2)), "mine");
    EXPECT_EQ(name_of(twin), "shop");  // the twin's id takes the copy
    EXPECT_EQ(nb_find_by_name_folded("todo") >= 2, true);
    // One file per notebook: the twin's text was replaced, never a second file beside it.
    std::vector<std::string> f = files(2);
    EXPECT_EQ(f.size(), 3u);
    EXPECT_EQ(std::count_if(
                  f.begin(), f.end(),
                  [](const std::string &n) { return crt_stricmp(n.c_str(), "shop.nbk.txt") == 0; }),
              1);
    EXPECT_EQ(dir.read(file("shop", 1, 2)), "milk");
    EXPECT_EQ(dir.read(file("todo", 1, 2)), "call");
    EXPECT_FALSE(dir.exists("Notebooks/NoteCopy.2"));
    EXPECT_EQ(msgbox_text[0], 0);  // copying all asks nothing
}

// With 0 as the last argument a twin leads to a question. No leaves the target's text and name as
// they were, and the copy file is removed all the same.
TEST_F(NotebookCopy, SelectedAsksAndNoKeepsTheTarget) {
    write_list({{"shop", "milk"}});
    int twin = add("shop", "old", 1, 0, 2, 2);
    input(no());
    nb_read_copy_list(1, 2, 0);
    EXPECT_STREQ(msgbox_text, "shop already exists. Do you want to replace it?");
    EXPECT_EQ(dir.read(file("shop", 1, 2)), "old");
    EXPECT_EQ(name_of(twin), "shop");
    EXPECT_FALSE(dir.exists("Notebooks/NoteCopy.2"));
}

// A copy file entry is a two-byte id, low byte first, and a full NB_RECORD_SIZE record. The id is
// kept just if it can be used: 0 is below the first id 2, 5000 is above 4095, and 3 belongs to a
// notebook of another name.
TEST_F(NotebookCopy, AnOutOfRangeIdTakesAFreeId) {
    uint8_t rec[NB_RECORD_SIZE] = {};
    nbrec::set_u16(rec, nbrec::SIZE, 48);
    nbrec::set_name(rec, "far");
    std::string bytes;
    for (int id : {0, 5000, 3}) {
        // 5000 is 0x1388 and goes out as 0x88, 0x13.
        bytes += char(id & 255);
        bytes += char(id >> 8);
        nbrec::set_name(rec, ("n" + std::to_string(id)).c_str());
        bytes += std::string(reinterpret_cast<char *>(rec), NB_RECORD_SIZE);
    }
    bytes += "xyz";  // a broken tail is ignored
    dir.write("Notebooks/NoteCopy.2", bytes);
    // The copy file holds records and no text, so the texts have to be in the source area's
    // folder.
    for (int id : {0, 5000, 3}) dir.write("Notebooks/1/n" + std::to_string(id) + ".nbk.txt", "t");
    globals.Area.value = 2;
    add("here", "", 1, 0, 3, 2);  // id 3 is taken here
    nb_read_copy_list(1, 2, 1);
    int a = nb_find_by_name("n0"), b = nb_find_by_name("n5000"), c = nb_find_by_name("n3");
    EXPECT_GE(a, 2);
    EXPECT_GE(b, 2);
    EXPECT_GE(c, 2);
    EXPECT_NE(c, 3);
    EXPECT_EQ(name_of(3), "here");
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(dir.read(file("n5000", 1, 2)), "t");
}

// When the store refuses a record in the middle of the list, what was already copied stays and the
// copy file is still removed.
TEST_F(NotebookCopy, AFullAreaStopsPartWay) {
    write_list({{"one", "1"}, {"two", "2"}, {"three", "3"}});
    // A spacer of known size, then the block filled until not even one byte more fits;
    // freeing the spacer leaves room for one notebook record, not for two.
    std::vector<uint8_t> filler(8000, 'f');
    // The first byte 0x11 keeps the spacer apart from the filler keys, which begin with 0x10.
    const uint8_t spacer[3] = {0x11, 1, 1};
    ASSERT_EQ(db_store(COMM_AREA, spacer, 3, filler.data(), 60, nullptr, nullptr, 0), DB_OK);
    uint8_t key[3] = {0x10, 0, 0};
    int n = 0;
    // Each size is stored until it no longer fits, then the next smaller one fills what is left.
    for (int size : {8000, 1000, 100, 10, 1})
        for (;;) {
            // The two bytes count in base 250 from 1, so neither is 0: n = 249 gives 250, 1 and n
            // = 250 gives 1, 2.
            key[1] = uint8_t(n % 250 + 1);
            key[2] = uint8_t(n / 250 + 1);
            if (db_store(COMM_AREA, key, 3, filler.data(), size, nullptr, nullptr, 0) != DB_OK)
                break;
            n++;
        }
    db_delete(COMM_AREA, spacer, 3);
    long room = db_block_room(COMM_AREA);
    // These limits check the setup, not the copying: enough room for one record, too little for
    // two.
    ASSERT_GE(room, 60);
    ASSERT_LT(room, 110);
    nb_read_copy_list(1, 2, 1);
    int copied = 0;
    for (const char *name : {"one", "two", "three"}) copied += nb_find_by_name(name) >= 2;
    EXPECT_EQ(copied, 1);
    EXPECT_FALSE(dir.exists("Notebooks/NoteCopy.2"));
}

// ---- open ----

TEST_F(NotebookOpenSave, OpenReadsWhatTheRecordTheFileAndTheEditorAllow) {
    // Record and file can disagree, and nb_open takes the shorter length: 50 against 3 gives 3,
    // and 3 against 6 gives 3. Caret and selection are then brought into that text, so a caret of
    // 99 becomes 3, -4 becomes 0, and a selection from 2 to 40 becomes 2 to 6 with the caret at 6.
    // A missing file opens as empty text.
    struct Case {
        const char *name;
        std::string file;  // "<none>": no file
        int length, caret, anchor, end;
        std::string text;
        int caret_after;
    } cases[] = {
        {"whole", "hello world", 11, 5, 0, 0, "hello world", 5},
        {"missing file", "<none>", 5, 3, 0, 0, "", 0},
        {"record longer than its file", "abc", 50, 1, 0, 0, "abc", 1},
        {"record shorter than its file", "abcdef", 3, 0, 0, 0, "abc", 0},
        {"caret past the text", "abc", 3, 99, 0, 0, "abc", 3},
        {"negative caret", "abc", 3, -4, 0, 0, "abc", 0},
        {"selection past the text", "abcdef", 6, 0, 2, 40, "abcdef", 6},
    };
    int id = 2;
    for (const Case &c : cases) {
        uint8_t rec[NB_RECORD_SIZE] = {};
        nbrec::set_u16(rec, 0, 48);
        std::string name = "n" + std::to_string(id);
        nbrec::set_name(rec, name.c_str());
        rec[nbrec::TYPE] = 1;
        nbrec::set_i32(rec, nbrec::TEXTLEN, c.length);
        nbrec::set_i32(rec, nbrec::CARET, c.caret);
        nbrec::set_i32(rec, nbrec::ANCHOR, c.anchor);
        nbrec::set_i32(rec, nbrec::SELEND, c.end);
        // A first line far beyond the text; opening has to bring it back to 0.
        nbrec::set_i32(rec, nbrec::TOP, 1000);
        nb_store_record(id, rec, NB_RECORD_SIZE);
        if (c.file != "<none>") dir.write(file(name), c.file);
        ASSERT_EQ(nb_open(id, 1, 0), 1) << c.name;
        EXPECT_EQ(text(), c.text) << c.name;
        EXPECT_EQ(notebook->m_iCaretLoc, c.caret_after) << c.name;
        EXPECT_EQ(notebook->m_iFirstLine, 0) << c.name;
        EXPECT_EQ(nb_open_id(), id) << c.name;
        if (c.anchor) {
            int a, e;
            notebook->GetSel(a, e, 1);
            EXPECT_EQ(a, c.anchor) << c.name;
            EXPECT_EQ(e, int(c.text.size())) << c.name;
        }
        id++;
    }
    // A failed open also drops the notebook the loop left open, so the open id becomes 0.
    EXPECT_EQ(nb_open(99, 1, 0), 0);  // no record
    EXPECT_EQ(nb_open_id(), 0);
    EXPECT_EQ(nb_open(0, 1, 0), 0);
}

// The last 5 characters are dropped and the terminator sits at index NOTEBOOK_MAX_LEN, so the
// buffer has to be at least one byte longer than the limit.
TEST_F(NotebookOpenSave, OpenTakesNoMoreThanTheEditorHolds) {
    std::string big(size_t(NOTEBOOK_MAX_LEN) + 5, 'b');
    int id = add("big", big);
    ASSERT_EQ(nb_open(id, 1, 0), 1);
    EXPECT_EQ(notebook->m_iTextLen, NOTEBOOK_MAX_LEN);
    EXPECT_EQ(notebook->m_pText[NOTEBOOK_MAX_LEN], 0);
}

// The low two bits of the mode word tell which editor is in front, 1 for the notebook and 2 for
// the workspace, and crntedit has to agree. Toggling keeps the notebook open; closing clears the
// open id and the lock flag.
TEST_F(NotebookOpenSave, OpenShowsTheNotebookAndKeepsTheLock) {
    int id = add("shop", "milk", 1, 1);
    ASSERT_EQ(nb_open(id, 1, 1), 1);
    EXPECT_EQ(crntedit, notebook);
    EXPECT_EQ(nb_mode_word() & 3, 1);
    EXPECT_EQ(nb_locked, 1);
    EXPECT_TRUE(bOneVisibleOneHidden());
    EXPECT_EQ(nb_toggle_view(), 1);
    EXPECT_EQ(crntedit, workspace);
    EXPECT_EQ(nb_mode_word() & 3, 2);
    EXPECT_TRUE(bOneVisibleOneHidden());
    EXPECT_EQ(nb_close_current(), 1);  // unchanged: closes without asking
    EXPECT_EQ(msgbox_text[0], 0);
    EXPECT_EQ(nb_open_id(), 0);
    EXPECT_EQ(nb_locked, 0);
    EXPECT_EQ(nb_toggle_view(), 0);
    EXPECT_STREQ(status_msg_text(), "No notebook open");
}

// The word packs the mode in bits 0 and 1, the notebook id in bits 2 to 13, and two top bits that
// nb_set_mode must carry over. 4095 << 2 is 0x3FFC, which with 0xC000 and mode 1 gives 0xFFFD.
TEST_F(NotebookOpenSave, TheModeWordKeepsItsTopBits) {
    status.set_u16(166, 0xC002);
    nb_set_mode(1, 4095);
    EXPECT_EQ(nb_mode_word(), 0xC000 | 4095 << 2 | 1);
    nb_set_mode(2, 0);
    EXPECT_EQ(nb_mode_word(), 0xC002);
}

// ---- save ----

TEST_F(NotebookOpenSave, UnchangedSavesNothingAndALockChangeSavesUnasked) {
    int id = add("shop", "milk");
    ASSERT_EQ(nb_open(id, 1, 0), 1);
    // With the file gone, a write by nb_save would show as the file coming back.
    std::filesystem::remove(dir.path() + "/" + file("shop"));
    EXPECT_EQ(nb_save(0), 1);
    EXPECT_FALSE(dir.exists(file("shop")));
    // A changed lock is enough to save. The text is written along with the record, so the removed
    // file reappears.
    nb_locked = 1;
    EXPECT_EQ(nb_lock_changed(), 1);
    EXPECT_EQ(nb_save(0), 1);
    EXPECT_EQ(msgbox_text[0], 0);
    EXPECT_EQ(dir.read(file("shop")), "milk");
    uint8_t rec[NB_RECORD_SIZE];
    ASSERT_TRUE(nb_get_record(rec, id));
    EXPECT_EQ(rec[nbrec::LOCKED], 1);
    EXPECT_EQ(nb_lock_changed(), 0);
}

// Answering No still returns 1, so the caller goes on. The declined text then counts as settled,
// and a second nb_save without a further edit neither asks nor writes.
TEST_F(NotebookOpenSave, DecliningKeepsTheFileAndAsksNoMore) {
    int id = add("shop", "milk");
    ASSERT_EQ(nb_open(id, 1, 0), 1);
    set_text("milk eggs");
    input(no());
    EXPECT_EQ(nb_save(0), 1);
    EXPECT_STREQ(msgbox_text, "Notebook has changed. Do you want to save changes?");
    EXPECT_EQ(dir.read(file("shop")), "milk");
    msgbox_text[0] = 0;
    EXPECT_EQ(nb_save(0), 1);
    EXPECT_EQ(msgbox_text[0], 0);
    EXPECT_EQ(dir.read(file("shop")), "milk");
}

// "cat" and "act" both add up to 99 + 97 + 116 = 312 and have length 3, so a check by sum and
// length would miss the edit. The comparison has to depend on the order of the characters.
TEST_F(NotebookOpenSave, AnEditThatKeepsTheByteSumCountsAsChanged) {
    int id = add("pet", "cat");
    ASSERT_EQ(nb_open(id, 1, 0), 1);
    set_text("act");
    input(yes());
    EXPECT_EQ(nb_save(0), 1);
    EXPECT_STREQ(msgbox_text, "Notebook has changed. Do you want to save changes?");
    EXPECT_EQ(dir.read(file("pet")), "act");
    uint8_t rec[NB_RECORD_SIZE];
    ASSERT_TRUE(nb_get_record(rec, id));
    EXPECT_EQ(nbrec::i32(rec, nbrec::TEXTLEN), 3);
}

TEST_F(NotebookOpenSave, ForceSavesRecordFields) {
    int id = add("shop", "milk");
    ASSERT_EQ(nb_open(id, 1, 0), 1);
    set_text("milk eggs bread");
    // Selects "eggs", so the anchor is saved as 5 and the caret and the selection end as 9.
    notebook->SetSel(5, 9);
    EXPECT_EQ(nb_save(1), 1);
    EXPECT_EQ(msgbox_text[0], 0);
    uint8_t rec[NB_RECORD_SIZE];
    ASSERT_TRUE(nb_get_record(rec, id));
    EXPECT_EQ(nbrec::u16(rec, nbrec::SIZE), 48);
    EXPECT_EQ(nbrec::u16(rec, nbrec::AREA), 1);
    EXPECT_EQ(nbrec::i32(rec, nbrec::CARET), 9);
    EXPECT_EQ(nbrec::i32(rec, nbrec::ANCHOR), 5);
    EXPECT_EQ(nbrec::i32(rec, nbrec::SELEND), 9);
    EXPECT_EQ(nbrec::i32(rec, nbrec::TEXTLEN), 15);
    EXPECT_EQ(dir.read(file("shop")), "milk eggs bread");
    // The save also writes the record area out to its file, which leaves the dirty flag at 0.
    EXPECT_EQ(db_dirty[NB_AREA], 0);
    EXPECT_TRUE(dir.exists("VOC/NB.1"));
}

TEST_F(NotebookOpenSave, UntitledTakesANameAndANewId) {
    add("old", "x", 1, 0, 2);
    ASSERT_EQ(nb_open(NB_UNTITLED, 1, 0), 1);
    set_text("milk eggs");
    // A bad name is asked again with the error as the prompt; Cancel keeps it changed.
    input(name_entry("a/b"));
    EXPECT_EQ(nb_save(1), 0);
    EXPECT_EQ(nb_open_id(), NB_UNTITLED);
    // The checksum is still 0, so the text does not count as saved.
    EXPECT_EQ(nb_saved_checksum, 0u);
    EXPECT_EQ(files(), std::vector<std::string>{"old.nbk.txt"});
    input(name_entry("a/b") + name_entry(" shopping"));
    EXPECT_EQ(nb_save(1), 1);
    int id = nb_open_id();
    EXPECT_EQ(id, 3);
    EXPECT_EQ(name_of(id), "shopping");
    EXPECT_EQ(dir.read(file("shopping")), "milk eggs");
}

// Typed in either case, the name meets "shop" with id 7. Yes gives the untitled text that id and
// the typed spelling, so there are still two files, not three.
TEST_F(NotebookOpenSave, UntitledOverACaseTwinWithYesTakesItsId) {
    for (const char *typed : {"shop", "SHOP"}) {
        SCOPED_TRACE(typed);
        db_clear_area(NB_AREA);
        std::filesystem::remove_all(dir.path() + "/Notebooks");
        int old = add("shop", "old", 1, 0, 7);
        add("other", "o", 1, 0, 8);
        ASSERT_EQ(nb_open(NB_UNTITLED, 1, 0), 1);
        set_text("new");
        // No asks for a name again, Yes takes the notebook over.
        input(name_entry(typed) + no() + name_entry(typed) + yes());
        EXPECT_EQ(nb_save(1), 1);
        EXPECT_STREQ(msgbox_text, "This notebook already exists. Replace existing notebook?");
        EXPECT_EQ(nb_open_id(), old);
        EXPECT_EQ(name_of(old), typed);
        EXPECT_EQ(dir.read(file("shop")), "new");
        EXPECT_EQ(files().size(), 2u);
        // Mode 2 with id 0 leaves no notebook open before the next pass clears the records.
        nb_set_mode(2, 0);
    }
}

// The write is made to fail after 2 bytes. The old text has to survive, and the record must not
// run ahead of the file: its length stays 4 for "milk" instead of 9 for "milk eggs".
TEST_F(NotebookOpenSave, AFailedWriteKeepsTheOldFileAndTheRecord) {
    int id = add("shop", "milk");
    ASSERT_EQ(nb_open(id, 1, 0), 1);
    set_text("milk eggs");
    file_fail_after_bytes_for_test(2);
    EXPECT_EQ(nb_save(1), 0);
    // -1 turns the forced failure off, so the save further down can succeed.
    file_fail_after_bytes_for_test(-1);
    EXPECT_EQ(dir.read(file("shop")), "milk");
    uint8_t rec[NB_RECORD_SIZE];
    ASSERT_TRUE(nb_get_record(rec, id));
    EXPECT_EQ(nbrec::i32(rec, nbrec::TEXTLEN), 4);
    EXPECT_STREQ(status_msg_text(), "A Disk Error has occurred!");
    EXPECT_GE(win.beeps, 1);
    // Still counts as changed, so the next save asks and writes.
    input(yes());
    EXPECT_EQ(nb_save(0), 1);
    EXPECT_EQ(dir.read(file("shop")), "milk eggs");
}

TEST_F(NotebookOpenSave, PowerOffKeepsOnlyASavedNotebookOpen) {
    int id = add("shop", "milk");
    ASSERT_EQ(nb_open(id, 1, 1), 1);
    nb_close_for_power_off(1);
    EXPECT_EQ(nb_open_id(), id);
    ASSERT_EQ(nb_toggle_view(), 1);
    ASSERT_EQ(nb_open(NB_UNTITLED, 1, 0), 1);
    set_text("unnamed");
    input(yes() + std::vector<InputItem>{FN(112)});  // save it? Yes; the name: Cancel
    nb_close_for_power_off(1);
    // Without a name the text has no record to be reopened from, so it is closed, the workspace
    // comes to the front and no file is written.
    EXPECT_EQ(nb_open_id(), 0);
    EXPECT_EQ(nb_mode_word() & 3, 2);
    EXPECT_EQ(files(), std::vector<std::string>{"shop.nbk.txt"});
}

TEST_F(NotebookOpenSave, LockedChecksAndMessages) {
    int locked = add("safe", "s", 1, 1);
    int open = add("free", "f");
    EXPECT_EQ(nb_check_locked(locked), 1);
    EXPECT_STREQ(status_msg_text(), "safe is LOCKED");
    EXPECT_EQ(nb_check_locked(open), 0);
    ASSERT_EQ(nb_open(open, 1, 0), 1);
    nb_locked = 1;  // the open notebook: the flag decides
    EXPECT_EQ(nb_check_locked(open), 1);
    win.beeps = 0;
    nb_set_mode(2, 0);
    nb_print();
    EXPECT_EQ(win.beeps, 1);
    EXPECT_STREQ(status_msg_text(), "No notebook open");
}

// nb_speak works from the record and the file, without opening the notebook. The first 14
// characters are "roses are red,", and the rest is not spoken. The rate changes to the notebook's
// 2 for the output and goes back to 5 afterwards.
TEST_F(NotebookOpenSave, SpeakReadsTheFileAtTheNotebookRate) {
    OutputCalls out;
    int id = add("poem", "roses are red, and more");
    uint8_t rec[NB_RECORD_SIZE];
    ASSERT_TRUE(nb_get_record(rec, id));
    nbrec::set_i32(rec, nbrec::TEXTLEN, 14);  // the record's length bounds what is read
    nb_store_record(id, rec, nb_stored_size(4));
    status.set(127, 4, 7, 5);
    status.set(30, 0, 3, 2);
    EXPECT_EQ(nb_speak(id), 1);
    EXPECT_EQ(out.spoken, std::vector<std::string>{"roses are red,"});
    EXPECT_EQ(out.rates, std::vector<int>{2});
    EXPECT_EQ(status.get(127, 4, 7), 5u);  // the main voice's rate again
    std::filesystem::remove(dir.path() + "/" + file("poem"));
    EXPECT_EQ(nb_speak(id), 0);
    EXPECT_EQ(nb_speak(99), 0);
    EXPECT_EQ(out.spoken.size(), 1u);
}

// The text goes out as one piece with the form feed at its end. An empty text sends nothing, not
// even the form feed, so the count stays at 1.
TEST_F(NotebookOpenSave, PrintSendsTheTextAndAFormFeed) {
    OutputCalls out;
    int id = add("shop", "milk\r\neggs");
    ASSERT_EQ(nb_open(id, 1, 0), 1);
    nb_print();
    EXPECT_EQ(out.printed, std::vector<std::string>{"milk\r\neggs\f"});
    set_text("");
    nb_print();
    EXPECT_EQ(out.printed.size(), 1u);
}

}  // namespace
