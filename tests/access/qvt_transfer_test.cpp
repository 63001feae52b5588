/*
 * Saves user areas to a stream file and loads them back through qvt_save and qvt_load, with a fake
 * file dialog naming the file. Streams come either from the save itself or from the small builders
 * stream, rec, m_rec and area_rec, which let a test spoil one field and keep the rest valid. A
 * stream is a header line followed by records of one letter, hex bytes and a checksum. The current
 * area, the load option and the registry are module state shared by the tests, so the fixture
 * resets them around each one. Outcomes are checked in the areas, the data folder, the status line
 * and the beep count.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/qvt.h"
#include "access/qvt_rec.h"
#include "host/quorvel.h"
#include "language/imprtico.h"
#include "platform/filedialog.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "runtime/status.h"
#include "speech/digspch.h"
#include "tests/vocabulary/user_area_fixture.h"
#include "ui/iconpic.h"
#include "ui/notebook.h"

namespace {

namespace fs = std::filesystem;

// The platform layer is handed pointers to the dialog and pump members, so they must stay alive as
// long as the test runs.
struct QvtTransfer : UserAreas {
    void SetUp() override {
        path_set_data_folder(dir.path());
        UserAreas::SetUp();
        // Each pump step is a timer tick, so the pauses between beeps end.
        pump.on_step = [](int, void *) { timer_interrupt(); };
        plat_set_pump(&pump);
        plat_set_file_dialog(&dialog);
        nb_reset_for_test();
        // The dictionary files the save sends.
        for (const char *f : {"WP_DICT.ENG", "WP_REC.ENG"})
            fs::copy_file(std::string(KV_SOURCE_DIR) + "/data/VOC/" + f, dir.path() + "/VOC/" + f,
                          fs::copy_options::overwrite_existing);
        qvt_option = 0;
        import_pending_count = 0;
        // The recent file goes into a registry of the test's own.
        ASSERT_TRUE(registry().load(dir.path() + "/cfg/registry.reg"));
    }
    void TearDown() override {
        // The round-trip test moves the data folder to a second temporary one that is gone by now,
        // so the path is set back before the base class tears down.
        path_set_data_folder(dir.path());
        plat_set_file_dialog(nullptr);
        nb_reset_for_test();
        UserAreas::TearDown();
        registry().clear();
        // The areas' names and the transfer's state are module state that outlives a test.
        area_name[0] = 0;
        qvt_option = 0;
        qvt_one_area = 0;
        import_pending_count = 0;
        globals.Area.value = 1;
    }
    // Saves area (0 the whole device) into the data folder's file name; its bytes.
    std::string save(int area, const std::string &name, const TempDataFolder *in = nullptr) {
        // The second folder serves the round trip, where the data folder is no longer dir.
        const TempDataFolder &d = in ? *in : dir;
        dialog.answers = {d.path() + "/" + name};
        EXPECT_EQ(qvt_save(area), 1);
        // Reads the name exactly as given. A caller that passes a name without a '.' must read the
        // ".qvt" file itself, as the whole-device test does.
        return d.read(name);
    }
    int load(int area, int option, const std::string &host_path) {
        // The option reaches qvt_load through this global and not as an argument, so it has to be
        // set before the call.
        qvt_option = option;
        dialog.answers = {host_path};
        return qvt_load(area, 0);
    }
    // The records of a stream as lines (header included).
    static std::vector<std::string> lines(const std::string &text) {
        std::vector<std::string> out;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find("\r\n", at);
            // A last line without CRLF is kept; at then lands past the size and the loop ends.
            // Text that does end in CRLF gives no empty last line.
            if (end == std::string::npos) end = text.size();
            out.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        return out;
    }
    // The first character of a line is the kind of its record, so this counts the records of one
    // kind.
    static int count_letter(const std::string &text, char letter) {
        int n = 0;
        for (const std::string &l : lines(text))
            if (!l.empty() && l[0] == letter) n++;
        return n;
    }
    static std::string msg() { return status_msg_text(); }

    // A notebook of area 1 with its text file.
    void notebook(const std::string &name, const std::string &text) {
        uint8_t rec[NB_RECORD_SIZE] = {};
        nbrec::set_u16(rec, nbrec::SIZE, NB_RECORD_SIZE);
        nbrec::set_u16(rec, nbrec::AREA, 1);
        // Kept equal to the size of the text file written below, so that record and file agree.
        nbrec::set_i32(rec, nbrec::TEXTLEN, int(text.size()));
        rec[nbrec::TYPE] = NB_TYPE_NOTEBOOK;
        nbrec::set_name(rec, name.c_str());
        nb_build_index(0);
        ASSERT_GE(nb_create_record(rec), 2);
        dir.write("Notebooks/1/" + name + ".nbk.txt", text);
    }
    // An imported icon: its picture and its line in the import list.
    void imported_icon(const std::string &name, const std::string &category) {
        std::string dev = icon_file_path(name.c_str());
        // The icon path comes with backslashes, while the test folder is addressed with forward
        // slashes.
        std::string rel = dev;
        for (char &c : rel)
            if (c == '\\') c = '/';
        dir.write(rel, "picture of " + name);
        // The list is read and written back with one line more, so a second imported icon does not
        // remove the first.
        std::string list = dir.read("ICONS/CATS/IMPORTS");
        dir.write("ICONS/CATS/IMPORTS", list + name + "\t" + category + "\r\n");
    }

    FakeFileDialog dialog;
    FakePump pump;
};

TEST_F(QvtTransfer, TheWholeDeviceIsSavedAreaByAreaAndTheSaveEndsWhereItBegan) {
    two_areas();
    // Starts in area 2, so that ending there cannot be mistaken for stopping at the first or the
    // last area.
    ASSERT_EQ(area_switch(2, 0, 0), 1);
    save(0, "all");  // no '.': ".qvt" is added
    EXPECT_FALSE(dir.exists("all"));
    std::vector<std::string> l = lines(dir.read("all.qvt"));
    ASSERT_FALSE(l.empty());
    // The 6 is the number of areas in the file; a file of one area has 1 in its place.
    EXPECT_EQ(l[0], "v112 6 Kelvador");
    std::vector<int> areas;
    // An area record reads "a1A06...": the letter, the length byte 1A, then the area number in
    // characters 3 and 4, here 0 << 4 | 6 = 6.
    for (const std::string &s : l)
        if (s[0] == 'a') areas.push_back(qvt_hex_value(s[3]) << 4 | qvt_hex_value(s[4]));
    EXPECT_EQ(areas, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(count_letter(dir.read("all.qvt"), 'U'), 24);
    EXPECT_EQ(count_letter(dir.read("all.qvt"), 'K'), 18);
    EXPECT_EQ(count_letter(dir.read("all.qvt"), 'I'), 6 * 128);
    EXPECT_EQ(count_letter(dir.read("all.qvt"), 'N'), 2);  // the dictionary files
    EXPECT_EQ(globals.Area.value, 2);
    EXPECT_EQ(msg(), "Memory Transfer Complete.");
    EXPECT_EQ(qvt_last_error(), 0);
    char buf[261];
    EXPECT_STREQ(reg_get_recent_folder(buf, 32716), (dir.path() + "/all.qvt").c_str());
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(dialog.requests[0].title, "Enter an QVT File Name");
    EXPECT_EQ(dialog.requests[0].default_name, "");
    ASSERT_EQ(dialog.requests[0].filters.size(), 2u);
    EXPECT_EQ(dialog.requests[0].filters[0].name, "QVT Files (*.qvt)");
    EXPECT_EQ(dialog.requests[0].filters[1].pattern, "*.*");
    // A name with a '.' keeps it.
    save(1, "one.area");
    EXPECT_TRUE(dir.exists("one.area"));
    EXPECT_FALSE(dir.exists("one.area.qvt"));
}

// Area 4 is filled and then left, so the save has to visit it and come back to area 1.
TEST_F(QvtTransfer, OneAreaSendsItsOwnRecordsTheDictionaryAndTheIconsItsActivitiesUse) {
    ASSERT_EQ(area_switch(4, 0, 0), 1);
    area_set_name(4, "Fourth");
    put("four", 5);
    store(DICT_AREA, Bytes{'H', 'I'}, "high");
    store(IR_AREA, Bytes{'T', 'V'}, "ir");
    // 300 bytes exceed the 250 that such a record may carry. The entry is left out and counted in
    // the closing message, hence no P record below.
    store(SPELL_AREA, Bytes{0, 9}, std::string(300, 'p'));  // too long for its area's record
    imported_icon("ZAP", "Pets");
    imported_icon("UNUSED", "Pets");
    store(ACT_AREA, Bytes{'H', 0, 1}, "", "Act", "ZAP", 1);
    ASSERT_EQ(area_switch(1, 0, 0), 1);
    std::string text = save(4, "four.qvt");
    std::vector<std::string> l = lines(text);
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(l[0], "v112 1 Kelvador");
    // 1A is the length, 26, and 01 the area number: a file of one area is numbered 1 although it
    // was saved from area 4.
    EXPECT_EQ(l[1].substr(0, 5), "a1A01");  // numbered 1
    EXPECT_NE(l[1].find("466F75727468"), std::string::npos);  // "Fourth"
    EXPECT_EQ(count_letter(text, 'a'), 1);
    EXPECT_EQ(count_letter(text, 'd'), 1);
    EXPECT_EQ(count_letter(text, 'P'), 0);
    // Reads as a zero byte, key length 3 and a key that begins with FF, the form the two-byte IR
    // key would have in the stream.
    EXPECT_EQ(text.find("m0003FF"), std::string::npos);  // no IR record
    // The icon's item comes right before the activity record that uses it.
    size_t item = text.find("N0D1C5A4150");
    // Key length 4, then FE (254), which marks the activity area, and 48, the letter H of the key
    // stored above.
    size_t act = text.find("m0004FE48");
    ASSERT_NE(item, std::string::npos);
    ASSERT_NE(act, std::string::npos);
    EXPECT_LT(item, act);
    EXPECT_EQ(count_letter(text, 'N'), 1);  // not the other import, not the dictionary
    // The count belongs in the status line and must not come up in a message box.
    EXPECT_EQ(std::string(msgbox_text).find("1 key assignments or dictionary entries longer"),
              std::string::npos);
    EXPECT_EQ(msg(), "1 key assignments or dictionary entries longer than 250 bytes were not saved.");
    EXPECT_EQ(globals.Area.value, 1);
}

TEST_F(QvtTransfer, AFullDiskLeavesTheOlderFileAndSaysSo) {
    dir.write("old.qvt", "older");
    // One area that is current: the save is the only write.
    file_fail_after_bytes_for_test(2000);
    dialog.answers = {dir.path() + "/old.qvt"};
    // The call returns 1 even though the disk filled up; the failure shows in the message and in
    // qvt_last_error.
    EXPECT_EQ(qvt_save(1), 1);
    EXPECT_EQ(msg(), "There is not enough space on the disk to complete the transfer!");
    // The old content survives because the new file is written under a temporary name first, and
    // the loop below checks that no such file is left in the folder.
    EXPECT_EQ(dir.read("old.qvt"), "older");
    EXPECT_EQ(qvt_last_error(), QVT_DISK_FULL);
    for (const auto &e : fs::directory_iterator(dir.path()))
        EXPECT_FALSE(file_is_atomic_temp_name(e.path().filename())) << e.path();
    // A cancelled dialog writes nothing and says nothing.
    status_reset_for_test();
    // The one queued answer is used up, so the dialog counts as cancelled and the save returns 0.
    EXPECT_EQ(qvt_save(0), 0);
    EXPECT_EQ(msg(), "");
}

// Writes a stream file of the given records after a header.
std::string stream(const std::string &header, const std::vector<std::string> &records) {
    // The header must bring its own CRLF, while rec ends each record with one.
    std::string s = header;
    for (const std::string &r : records) s += r;
    return s;
}

// Makes one record line: the letter, each byte as two hex digits, and a checksum that brings the
// byte sum to 255 modulo 256. For 'n' with 3, 0, 0, 'x' the sum is 123, the checksum 132, and the
// line "n0300007884". A length byte is not added; the caller puts it first in b where the kind
// needs one.
std::string rec(char letter, const Bytes &b) {
    static const char d[] = "0123456789ABCDEF";
    unsigned sum = 0;
    std::string s(1, letter);
    for (uint8_t x : b) s += d[x >> 4], s += d[x & 15], sum += x;
    uint8_t c = uint8_t(255 - (sum & 255));
    s += d[c >> 4];
    s += d[c & 15];
    return s + "\r\n";
}

// Lays out a zero, the key length, the key, the data length and the data. Key {7} with "\x01seven"
// gives 00 01 07 06 01 and the five letters. Both lengths are single bytes, so neither part may
// exceed 255. The leading 01 is not part of the text that read returns.
Bytes m_rec(const Bytes &key, const std::string &data) {
    Bytes b = {0, uint8_t(key.size())};
    b.insert(b.end(), key.begin(), key.end());
    b.push_back(uint8_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The length 26 covers the area number and 25 bytes of name. The resize pads a short name with
// zeros to 27 bytes in all and would cut a longer one.
Bytes area_rec(int n, const std::string &name) {
    Bytes b = {26, uint8_t(n)};
    b.insert(b.end(), name.begin(), name.end());
    b.resize(27, 0);
    return b;
}

TEST_F(QvtTransfer, ABadRecordIsSkippedAndTheRestLoads) {
    put("old", 5);
    std::string bad = rec('m', m_rec({6}, "\x01six"));
    // Character 5 is the first hex digit of the key, so 06 becomes 16. The sum grows by 16 while
    // the checksum stays, and the record no longer adds up.
    bad[5] = bad[5] == '0' ? '1' : '0';
    dir.write("in.qvt", stream("v112 1 Kelvador\r\n",
                               {rec('a', area_rec(5, "Fifth")), bad, rec('m', m_rec({7}, "\x01seven")),
                                rec('m', m_rec({5}, "\x01new"))}));
    // The current area is neither the target nor the area holding "old", so the load has to switch
    // to area 2 and back to 3.
    ASSERT_EQ(area_switch(3, 0, 0), 1);
    // Into area 2, merging and keeping what exists.
    EXPECT_EQ(load(2, 3, dir.path() + "/in.qvt"), 1);
    EXPECT_EQ(msg(), "Memory Transfer Complete.");
    EXPECT_EQ(globals.Area.value, 3);
    ASSERT_EQ(area_switch(2, 0, 0), 1);
    EXPECT_EQ(read(COMM_AREA, {7}), "seven");
    EXPECT_EQ(read(COMM_AREA, {6}), "<absent>");
    EXPECT_EQ(read(COMM_AREA, {5}), "new");  // nothing was under 5 in area 2
    char name[AREA_NAME_LEN + 1];
    area_get_name(2, name);
    EXPECT_STREQ(name, "Area 2");  // option 3 keeps the name
    ASSERT_EQ(area_switch(1, 0, 0), 1);
    // Area 1 has an entry under the same key 5, which shows that the load wrote to area 2 alone.
    EXPECT_EQ(read(COMM_AREA, {5}), "old");
    EXPECT_EQ(read(COMM_AREA, {7}), "<absent>");
}

TEST_F(QvtTransfer, LoadOptionsOverWhatExists) {
    put("old", 5);
    store(SPELL_AREA, Bytes{0, 9}, "oldP");
    keytab[3][KEYREC_ICON] = 77;
    db_tables_dirty = 1;
    db_save_all(1, 0);
    imported_icon("ZAP", "Pets");
    Bytes k(256, 0);
    k[1 + 15] = 99;  // key 3's icon byte
    // An item is an N record that names it and n records that carry its data. 13 counts the kind
    // byte 28, eight bytes of name and the four of "Pets"; 5 counts two zero bytes and the three
    // of "new".
    std::string icon_item = rec('N', {13, 28, 'Z', 'A', 'P', 0, 0, 0, 0, 0, 'P', 'e', 't', 's'}) +
                            rec('n', {5, 0, 0, 'n', 'e', 'w'});
    std::string text = stream(
        "v112 1 Kelvador\r\n",
        {rec('a', area_rec(1, "Loaded")), rec('K', k), rec('m', m_rec({5}, "\x01new")),
         rec('m', m_rec({6}, "\x01six")), rec('P', {2, 0, 9, 4, 'n', 'e', 'w', 'P'}), icon_item});
    dir.write("in.qvt", text);
    // One row for each option, with what must be found after the load. Option 3 adds what is
    // absent and keeps what exists, 2 lets the file win, and 5 replaces the icon picture and
    // leaves the rest. Option 1 gives the same values as 2 here, since the file has a record for
    // everything that is checked.
    struct Case {
        int option;
        const char *five, *six, *p, *icon, *name;
        int key3;
    } cases[] = {
        {3, "old", "six", "oldP", "picture of ZAP", "Area 1", 77},
        {2, "new", "six", "newP", "new", "Loaded", 99},
        {5, "old", "<absent>", "oldP", "new", "Area 1", 77},
        {1, "new", "six", "newP", "new", "Loaded", 99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        // The area as it was before each load.
        db_erase_vocabulary(0, 0);
        put("old", 5);
        store(SPELL_AREA, Bytes{0, 9}, "oldP");
        // A null name brings back the default "Area 1", which options 3 and 5 must leave in place.
        area_set_name(1, nullptr);
        keytab[3][KEYREC_ICON] = 77;
        db_tables_dirty = 1;
        dir.write("Icons/Z/A/ZAP.TVN", "picture of ZAP");
        imported_icon("ZAP", "Pets");
        std::string rel = icon_file_path("ZAP");
        for (char &ch : rel)
            if (ch == '\\') ch = '/';
        dir.write(rel, "picture of ZAP");
        // The direct changes to keytab are saved first, so the load starts from an area whose
        // stored and current state agree.
        db_save_all(1, 0);
        EXPECT_EQ(load(1, c.option, dir.path() + "/in.qvt"), 1);
        EXPECT_EQ(read(COMM_AREA, {5}), c.five);
        EXPECT_EQ(read(COMM_AREA, {6}), c.six);
        EXPECT_EQ(read(SPELL_AREA, {0, 9}), c.p);
        EXPECT_EQ(dir.read(rel), c.icon);
        char name[AREA_NAME_LEN + 1];
        area_get_name(1, name);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(keytab[3][KEYREC_ICON], c.key3);
    }
}

TEST_F(QvtTransfer, HostileAndMalformedRecordsAreSkipped) {
    // The bytes are 1, the icon number 4, the length 22 and then 22 bytes of 'x', which makes 25.
    Bytes icon(25, 0);
    icon[0] = 1, icon[1] = 4, icon[2] = 22;
    for (int i = 3; i < 25; i++) icon[size_t(i)] = 'x';  // no NUL in either name field
    // The valid records stand among the bad ones, so the test also shows that a refused record
    // does not end the load. An N item that is refused must take the n record after it along, or
    // its data would have nowhere to go.
    std::string text = stream(
        "v112 1 Kelvador\r\n",
        {rec('a', area_rec(1, "")),
         rec('N', {13, 28, '.', '.', 0, 0, 0, 0, 0, 0, 'P', 'e', 't', 's'}), rec('n', {3, 0, 0, 'x'}),
         rec('N', {8, 0xDD, '/', 1, 5, 0, 0, 0, 0}), rec('n', {3, 0, 0, 'x'}),
         rec('M', {2, 1, 2, 2, 'h', 'i'}),            // a key too short
         rec('M', {3, 1, 200, 2, 2, 'h', 'i'}),      // an icon byte of 128 or more
         rec('M', {3, 1, 2, 3, 2, 'o', 'k'}), rec('I', icon),
         rec('m', m_rec({1, 2, 3, 4, 5, 6, 7, 8}, "\x01long key")),  // refused by the area
         rec('m', m_rec({9}, "\x01nine")),
         // An activity header with flag 0 and no label, icon or message is dropped.
         rec('m', m_rec({254, 'H', 0, 7}, std::string("\0\0\0", 3))),
         rec('m', m_rec({254, 'H', 0, 8}, std::string("\1\0\0", 3))),
         // A label longer than its field.
         rec('m', m_rec({254, 'H', 0, 9}, std::string("\1\x30", 2) + std::string(48, 'l') + '\0'))});
    dir.write("in.qvt", text);
    EXPECT_EQ(load(1, 2, dir.path() + "/in.qvt"), 1);
    EXPECT_EQ(read(COMM_AREA, {1, 2, 3}), "ok");
    EXPECT_EQ(read(COMM_AREA, {1, 2}), "<absent>");
    EXPECT_EQ(read(COMM_AREA, {1, 200, 2}), "<absent>");
    EXPECT_EQ(read(COMM_AREA, {9}), "nine");
    // The leading 254 of the stream key selects the activity area and is not part of the key
    // stored there.
    EXPECT_EQ(find(ACT_AREA, {'H', 0, 7}), 0);
    EXPECT_NE(find(ACT_AREA, {'H', 0, 8}), 0);
    EXPECT_EQ(find(ACT_AREA, {'H', 0, 9}), 0);
    // These marks on icons 2 and 3 belong to the accepted sequence 1 2 3.
    EXPECT_EQ(icontab[2][ICONREC_FLAGS] & 8, 8);
    EXPECT_EQ(icontab[2][ICONREC_BASE], 3);
    EXPECT_EQ(icontab[3][ICONREC_FLAGS] & 4, 4);
    // Bytes 8 and 17 close the two name fields. They were 'x' in the record, so the load has to
    // put the terminators in itself.
    EXPECT_EQ(icontab[4][8], 0);
    EXPECT_EQ(icontab[4][17], 0);
    EXPECT_FALSE(dir.exists("RSP/1"));
    // Walks the whole data folder, because a name of ".." could have ended up in a path at any
    // depth.
    for (const auto &e : fs::recursive_directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".."), std::string::npos);
}

TEST_F(QvtTransfer, ABadFileEndsTheLoadBeforeAnythingIsStored) {
    put("old", 5);
    // In order: a control byte in the text, a device file aimed at one area, another product name
    // in the header, version 120 against 112, and a record cut off after 20 characters. Two beeps
    // are expected unless a row says otherwise, as the first one does.
    struct Case {
        std::string text;
        const char *message;
        int beeps = 2;
    } cases[] = {
        {std::string("v112 6 Kelvador\r\n") + '\x01' + "binary", "Not a valid QVT file!", 0},
        {"v112 6 Kelvador\r\n", "The QVT file you are trying to load contains vocabulary from an "
                                "entire device and won't fit in a single user area."},
        {"v112 1 Halvrin\r\n", "The file you are loading is not a Kelvador QVT file."},
        {"v120 1 Kelvador\r\n", "The file you are loading was created with a newer version of "
                                "Kelvador software and cannot be loaded into this Kelvador."},
        {"v112 1 Kelvador\r\n" + rec('a', area_rec(1, "Cut")).substr(0, 20),
         "An error occurred during the transfer! Please try the Memory Transfer again."},
    };
    for (const Case &c : cases) {
        dir.write("bad.qvt", c.text);
        // The counter adds up over the calls, so each case starts it from zero.
        win.beeps = 0;
        // Option 1 erases before it loads, so finding "old" afterwards proves that the file is
        // checked before the area is touched.
        EXPECT_EQ(load(1, 1, dir.path() + "/bad.qvt"), 0);
        EXPECT_EQ(msg(), c.message);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(win.beeps, c.beeps);
        EXPECT_EQ(read(COMM_AREA, {5}), "old");
    }
    dialog.answers = {dir.path() + "/missing.qvt"};
    qvt_option = 1;
    EXPECT_EQ(qvt_load(1, 0), 0);
    EXPECT_EQ(msg(), "Unable to Open File");
}

TEST_F(QvtTransfer, ANotebookWithATakenIdGetsAFreeOne) {
    notebook("mine", "my text");
    int mine = nb_find_by_name("mine");
    uint8_t key[2];
    nb_id_to_key(mine, key);
    // The incoming notebook carries the id that "mine" already has. 51 counts the kind byte B0,
    // the two key bytes and a record of 48 bytes.
    Bytes nb = {51, 0xB0, key[0], key[1]};
    uint8_t r[NB_RECORD_SIZE] = {};
    nbrec::set_u16(r, nbrec::SIZE, NB_RECORD_SIZE);
    r[nbrec::TYPE] = NB_TYPE_NOTEBOOK;
    nbrec::set_name(r, "theirs");
    nb.insert(nb.end(), r, r + NB_RECORD_SIZE);
    dir.write("in.qvt", stream("v112 1 Kelvador\r\n", {rec('a', area_rec(1, "")), rec('N', nb),
                                                       rec('n', {7, 0, 0, 't', 'h', 'e', 'i', 'r'})}));
    EXPECT_EQ(load(1, 2, dir.path() + "/in.qvt"), 1);
    int theirs = nb_find_by_name("theirs");
    EXPECT_GE(theirs, 2);
    EXPECT_NE(theirs, mine);
    // The notebook already present keeps its id; the one from the file has to move.
    EXPECT_EQ(nb_find_by_name("mine"), mine);
    EXPECT_EQ(dir.read("Notebooks/1/theirs.nbk.txt"), "their");
    EXPECT_EQ(dir.read("Notebooks/1/mine.nbk.txt"), "my text");
}

TEST_F(QvtTransfer, AnErasingLoadWithoutIrOrDictionaryTakesTheDefaults) {
    // The string is split after \x01 because the f of "five" is a hex digit and would be read as
    // part of the escape. The header promises six areas but a single one follows, with neither
    // dictionary nor IR records.
    dir.write("in.qvt", stream("v112 6 Kelvador\r\n", {rec('a', area_rec(1, "Only")),
                                                       rec('m', m_rec({5}, "\x01" "five"))}));
    EXPECT_EQ(load(0, 1, dir.path() + "/in.qvt"), 1);
    EXPECT_EQ(read(COMM_AREA, {5}), "five");
    EXPECT_GT(wp_mem_used, 0);  // the factory dictionary
    char name[AREA_NAME_LEN + 1];
    area_get_name(1, name);
    EXPECT_STREQ(name, "Only");
}

// Every record kind: long records of areas 1 and 6, the notebooks, recordings, imported
// icons and dictionary files. Saved, loaded into a fresh data folder, saved again: the same.
TEST_F(QvtTransfer, ASavedDeviceLoadsIntoAFreshFolderAndSavesTheSame) {
    put("one", 5);
    // 300 bytes do not fit a record with a one-byte data length, so this entry needs the long
    // form.
    store(COMM_AREA, Bytes{6, 7}, std::string(300, 'L'), nullptr, nullptr, 1);
    store(SPELL_AREA, Bytes{0, 9}, "assign");
    store(SPELL_AREA, Bytes{0, 10}, std::string(260, 'p'));  // left out of both files
    store(DICT_AREA, Bytes{'H', 'E', 'L', 'L', 'O'}, "heloh");
    store(IR_AREA, Bytes{'T', 'V'}, "irbytes");
    store(ACT_AREA, Bytes{'H', 0, 1}, std::string("\x01\x01", 2), "Act", "ZAP", 1);
    store(ACT_AREA, Bytes{0, 1, 0, 2}, std::string(400, 'a'), "Key", "ZAP", 1);
    // The explicit length keeps the zero byte, which would otherwise end the string.
    store(ACT_AREA, Bytes{'D'}, std::string("\x01\x00", 2));
    imported_icon("ZAP", "Pets");
    notebook("diary", "dear diary");
    dir.write("RSP/1/M0506.WAV", std::string(100, 'w'));
    area_set_name(1, "First");
    // The search database's rebuild rewrites every activity header, which would leave the
    // area changed after each save and keep the area switches from leaving it.
    search_db_stale = 0;
    // A second area gets an entry of its own, so the round trip covers more than the current area.
    ASSERT_EQ(area_switch(3, 0, 0), 1);
    put("three", 8);
    ASSERT_EQ(area_switch(1, 0, 0), 1);
    std::string first = save(0, "first.qvt");
    EXPECT_EQ(msg(), "1 key assignments or dictionary entries longer than 250 bytes were not saved.");

    // From here on the data folder is this one: the load below writes into it although the stream
    // is read from dir.
    TempDataFolder fresh;
    std::error_code ec;
    fs::copy(KV_FACTORY_DIR, fresh.path(), fs::copy_options::recursive, ec);
    seed_factory_overlay(fresh);
    ASSERT_FALSE(ec) << ec.message();
    // Notebook index and database still describe the old folder, so both are started afresh before
    // anything is loaded.
    nb_reset_for_test();
    db_init(0);
    db_erase_vocabulary(1, 1);
    EXPECT_EQ(load(0, 1, dir.path() + "/first.qvt"), 1);
    EXPECT_EQ(msg(), "Memory Transfer Complete.");
    EXPECT_EQ(globals.Area.value, 1);
    EXPECT_EQ(read(COMM_AREA, {6, 7}), std::string(300, 'L'));
    EXPECT_EQ(fresh.read("RSP/1/M0506.WAV"), std::string(100, 'w'));
    EXPECT_EQ(fresh.read("Notebooks/1/diary.nbk.txt"), "dear diary");
    // The 260-byte entry was left out of the first file and so never reached the new folder; the
    // two files can therefore be equal.
    std::string second = save(0, "second.qvt", &fresh);
    EXPECT_EQ(second.size(), first.size());
    // Compared as a plain condition so that a failure does not print both streams in full; the
    // loop below shows at most five differing lines.
    EXPECT_TRUE(second == first);
    if (second != first) {
        std::vector<std::string> a = lines(first), b = lines(second);
        for (size_t i = 0, shown = 0; i < std::min(a.size(), b.size()) && shown < 5; i++)
            if (a[i] != b[i]) {
                ADD_FAILURE() << "line " << i << "\n" << a[i] << "\n" << b[i];
                shown++;
            }
    }
}

}  // namespace

namespace {

// Settings from a file are repaired as a settings file is; the toolbox stays as it was.
TEST_F(QvtTransfer, SettingsFromAFileAreRepairedAndTheToolboxStaysAsItWas) {
    status.set_bit(10, 3, false);
    // A copy of the current settings with two changes, so a difference after the load can be
    // traced to one of them.
    DeviceSettings file = status;
    file.set(37, 0, 3, 9);  // no such Selection Technique
    file.set_bit(10, 3, true);
    // 195 counts the second byte, which numbers the record 0 or 1, and the settings that follow
    // it.
    Bytes b0 = {195, 0}, b1 = {195, 1};
    b0.insert(b0.end(), file.b, file.b + SETTINGS_SIZE);
    b1.insert(b1.end(), file.b, file.b + SETTINGS_SIZE);
    dir.write("in.qvt", stream("v112 1 Kelvador\r\n",
                               {rec('a', area_rec(1, "")), rec('U', b0), rec('U', b1)}));
    EXPECT_EQ(load(1, 2, dir.path() + "/in.qvt"), 1);
    // The 9 has to become 0 both in the saved settings and in those in use.
    EXPECT_EQ(saved_settings[0].get(37, 0, 3), 0u);
    EXPECT_EQ(status.get(37, 0, 3), 0u);
    EXPECT_FALSE(status.bit(10, 3));
}

}  // namespace
