/*
 * Saves user areas to files below VOC in the fixture's folder, reads the raw bytes back, and loads
 * them again to check the in-memory areas, tables, settings and flags. Control usually runs store,
 * db_save_all, db_init, then a load, because db_init drops the records in memory so that what is
 * read afterwards must come from disk. The areas, keytab, icontab, status and the dirty flags are
 * global state shared by these steps. Other cases damage, remove or replace files between a save
 * and a load, make a write fail, or kill a saving process.
 */
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "tests/vocabulary/db_fixture.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/overlay.h"

namespace {

// Both helpers work below VOC, so a name such as "Coralis1/AREA.1" reaches a subfolder. The raw
// bytes pass through unparsed, which lets a case write files that no save would produce.
struct DbFiles : DbFixture {
    std::string voc(const std::string &name) const { return dir.read("VOC/" + name); }
    void put(const std::string &name, const std::string &bytes) const {
        dir.write("VOC/" + name, bytes);
    }
    // A saved user area 1 to load again: one record in area 1, tables and settings.
    void save_sample_area() {
        // The tables are written directly, which sets no dirty flag, so the save below passes 1 as
        // its first argument to write files that are not marked changed. Key 0 carries icon 7; key
        // 1 holds the hit-key code that a load must find again.
        store(COMM_AREA, {5, 3}, "Hi");
        keytab[0][KEYREC_ICON] = 7;
        keytab[1][KEYREC_SEMBLEX] = HIT_KEY_CODE;
        memcpy(&icontab[7][ICONREC_NAME], "DOG", 4);
        db_save_all(1, 0);
    }
};

// The expected bytes of SEMBLEX.1. A group is 0x80, the first key byte and a 4-byte little-endian
// length that counts its own 6-byte header: 6 + 7 = 13 for group 5, 6 + 9 = 15 for group 9. A
// record starts with its size, and the 0x80 in the second byte marks the last record of the group.
const std::string kSemblex =
    std::string("\x55", 1) +
    // group 5: 13 bytes; record {5, 3} "Hi", last
    std::string("\x80\x05\x0D\x00\x00\x00", 6) + std::string("\x07\x80\x00\x01\x03Hi", 7) +
    // group 9: 15 bytes; record {9} "x " (space dropped), icon "ab", label "L", flag 1
    std::string("\x80\x09\x0F\x00\x00\x00", 6) + std::string("\x09\x80\x01\xE0\x01xabL", 9);

TEST_F(DbFiles, AreaFileIsTheFormatByteAndTheImage) {
    // Key {9} is stored before {5, 3}, yet group 5 comes first in the file, so the image is kept
    // in key order whatever the order of the stores.
    ASSERT_EQ(store(COMM_AREA, {9}, "x ", "L", "ab", 1), DB_OK);
    ASSERT_EQ(store(COMM_AREA, {5, 3}, "Hi"), DB_OK);
    db_save_all(0, 0);
    EXPECT_EQ(voc("SEMBLEX.1"), kSemblex);
    EXPECT_EQ(db_dirty[COMM_AREA], 0);
    // Unchanged areas are not written.
    EXPECT_FALSE(dir.exists("VOC/SPELL.1"));

    // Without this reset the reads below could be answered by the records still in memory.
    db_init(0);
    EXPECT_EQ(db_load_area(COMM_AREA, 1), COMM_AREA - 1);
    EXPECT_EQ(read(COMM_AREA, {5, 3}), "Hi");
    char label[33], icon[9];
    int flag = 0;
    uint8_t *buf = nullptr;
    // The result 2 counts the trailing blank, which the file does not hold as text: the load has
    // to bring it back from the record. The buffer is handed to the caller, hence the buf_free.
    EXPECT_EQ(db_read(COMM_AREA, Bytes{9}.data(), 1, &buf, label, icon, &flag), 2);
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "x ");
    EXPECT_STREQ(label, "L");
    EXPECT_STREQ(icon, "ab");
    EXPECT_EQ(flag, 1);
    buf_free(&buf);
    // mem_used counts the image alone: 1 + 13 + 15 = 29 bytes in the file, 28 in memory without
    // the format byte.
    EXPECT_EQ(mem_used, long(kSemblex.size() - 1));
    EXPECT_EQ(db_check(), 1);
}

TEST_F(DbFiles, EveryAreaGoesToItsOwnFile) {
    globals.Area.value = 3;
    // Indexed by area number, so slot 0 stays unused. DECTALK and IR carry no digit: all user
    // areas share these two files, while the other four follow globals.Area.
    const char *files[] = {nullptr, "SEMBLEX.3", "SPELL.3", "DECTALK", "IR", "NB.3", "ACT.3"};
    for (int a = COMM_AREA; a <= ACT_AREA; a++) ASSERT_EQ(store(a, {uint8_t(a)}, "m"), DB_OK);
    db_save_all(0, 0);
    for (int a = COMM_AREA; a <= ACT_AREA; a++) {
        // One group of 11 bytes (0x0B): the 6-byte header and a 5-byte record, made of 4 bytes of
        // record header and the letter "m". The one-byte key appears in the group header only, so
        // the files differ just in that byte.
        std::string expect = std::string("\x55\x80", 2) + char(a) +
                             std::string("\x0B\x00\x00\x00\x05\x80\x00\x00m", 9);
        EXPECT_EQ(voc(files[a]), expect) << files[a];
    }
    // The settings in use and the three saved copies, one after another: 4 * 194 = 776 bytes.
    EXPECT_EQ(voc("STATUS.3").size(), 4u * SETTINGS_SIZE);
}

TEST_F(DbFiles, AnEmptyAreaIsAOneByteFileAndLoadsEmpty) {
    // The first argument forces the write. With 0, an area that has not changed would leave no
    // file at all.
    db_save_all(1, 0);
    EXPECT_EQ(voc("SEMBLEX.1"), "\x55");
    store(COMM_AREA, {1}, "stays");
    db_clear_area(COMM_AREA);
    EXPECT_EQ(db_load_area(COMM_AREA, 1), 0);
    EXPECT_EQ(image(COMM_AREA), "");
    // A file that does not exist gives -1, which sets it apart from an empty or a refused one;
    // those two both give 0 for COMM_AREA.
    EXPECT_EQ(db_load_area(SPELL_AREA, 4), -1);  // no SPELL.4
}

TEST_F(DbFiles, TablesStatusAndNameAreWrittenRaw) {
    // The modulo leaves icons 0 to 63 on keys and the later ones on none. That is why icon 5 and
    // icon 70 are compared below: the first loses its picture name in the file, the second keeps
    // it.
    for (int k = 0; k < N_KEYS; k++) keytab[k][KEYREC_ICON] = uint8_t(k % 64);
    keytab[3][KEYREC_SEMBLEX] = LONG_FUNC;
    keytab[3][KEYREC_FLAGS] = KEYF_SPELLFUN;
    keytab[3][KEYREC_SPELL] = 12;
    for (int i = 0; i < N_ICONS; i++) {
        icontab[i][ICONREC_KEY] = uint8_t(i);
        icontab[i][ICONREC_BASE] = NO_BASE_ICON;
        memcpy(&icontab[i][ICONREC_FILE], "PICTURE", 8);
    }
    // Each record gets its own pattern, so a swapped or shifted one shows: at offset 0 the four
    // records hold 0, 1, 2 and 3. All 194 offsets fit in a byte without repeating.
    for (int i = 0; i < SETTINGS_SIZE; i++) {
        status.b[i] = uint8_t(i);
        for (int s = 0; s < 3; s++) saved_settings[s].b[i] = uint8_t(i + s + 1);
    }
    snprintf(area_name, sizeof area_name, "Kitchen");
    // Direct writes to the arrays raise no flag, and a save with first argument 0 skips tables and
    // a name that are not marked changed.
    db_tables_dirty = db_name_dirty = 1;
    db_save_all(0, 0);

    EXPECT_EQ(voc("KEYTAB.1"), std::string(reinterpret_cast<char *>(keytab), KEYTAB_SIZE));
    std::string icons = voc("ICONTAB.1");
    ASSERT_EQ(icons.size(), size_t(ICONTAB_SIZE));
    // Icons carried by a key lose their picture name; the others keep it.
    EXPECT_EQ(icons.substr(5 * ICON_REC_SIZE + ICONREC_FILE, 9), std::string(9, '\0'));
    EXPECT_EQ(icons.substr(70 * ICON_REC_SIZE + ICONREC_FILE, 8), std::string("PICTURE\0", 8));
    EXPECT_EQ(icons.substr(70 * ICON_REC_SIZE, ICON_REC_SIZE),
              std::string(reinterpret_cast<char *>(icontab[70]), ICON_REC_SIZE));

    std::string st = voc("STATUS.1");
    ASSERT_EQ(st.size(), 776u);
    EXPECT_EQ(st.substr(0, SETTINGS_SIZE), std::string(reinterpret_cast<char *>(status.b), 194));
    for (int s = 0; s < 3; s++)
        EXPECT_EQ(st.substr(size_t(194 * (s + 1)), 194),
                  std::string(reinterpret_cast<char *>(saved_settings[s].b), 194));
    EXPECT_EQ(voc("AREA.1"), "Kitchen");
    EXPECT_EQ(db_tables_dirty, 0);
    EXPECT_EQ(db_name_dirty, 0);
}

// A name is written as its characters without a terminator, up to 25 of them. An empty name
// becomes 25 zero bytes instead of an empty file.
TEST_F(DbFiles, AreaNameFileLengths) {
    struct {
        const char *name;
        std::string file;
    } cases[] = {
        {"A", "A"},
        {"1234567890123456789012345", "1234567890123456789012345"},
        {"", std::string(25, '\0')},
    };
    for (auto &c : cases) {
        snprintf(area_name, sizeof area_name, "%s", c.name);
        db_name_dirty = 1;
        db_save_all(0, 0);
        EXPECT_EQ(voc("AREA.1"), c.file) << c.name;
    }
    // A 30-byte file is cut to the first 25 characters on loading. STATUS.2 has to be there too,
    // since db_load_user_area gives up without the settings file.
    put("AREA.2", "123456789012345678901234567890");
    put("STATUS.2", std::string(776, '\0'));
    globals.Area.value = 2;
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    EXPECT_STREQ(area_name, "1234567890123456789012345");
}

TEST_F(DbFiles, SaveLoadCycleRestoresTheUserArea) {
    EXPECT_EQ(db_startup_load(), 0);  // nothing on disk: the factory fallback
    // The factory fallback lives in memory only, so everything is marked changed and the next save
    // writes it all.
    for (int a = COMM_AREA; a <= ACT_AREA; a++) EXPECT_EQ(db_dirty[a], 1);
    EXPECT_EQ(db_tables_dirty, 1);
    ASSERT_EQ(store(COMM_AREA, {5, 3}, "Hi"), DB_OK);
    ASSERT_EQ(store(DICT_AREA, Bytes(20, 'w'), "word"), DB_OK);
    // Two keys hold the hit-key code. After loading, ovl_hit_key must be 2, the lower of them, so
    // the search settles on the first match.
    keytab[2][KEYREC_SEMBLEX] = HIT_KEY_CODE;
    keytab[9][KEYREC_SEMBLEX] = HIT_KEY_CODE;
    snprintf(area_name, sizeof area_name, "Home");
    db_save_all(0, 1);
    for (int a = COMM_AREA; a <= ACT_AREA; a++) EXPECT_EQ(db_dirty[a], 0);
    uint8_t keys_saved[KEYTAB_SIZE];
    // Keeps a copy to compare with, because the live table is filled with 0xEE below to prove that
    // the load really replaces it.
    memcpy(keys_saved, keytab, sizeof keys_saved);

    db_init(0);
    memset(keytab, 0xEE, sizeof keytab);
    area_name[0] = 0;
    EXPECT_EQ(db_startup_load(), 1);
    EXPECT_EQ(read(COMM_AREA, {5, 3}), "Hi");
    EXPECT_EQ(read(DICT_AREA, Bytes(20, 'w')), "word");
    EXPECT_EQ(memcmp(keytab, keys_saved, sizeof keys_saved), 0);
    EXPECT_EQ(ovl_hit_key, 2);
    EXPECT_STREQ(area_name, "Home");
    EXPECT_EQ(status.get(187, 0, 3), 0u);
    // A load from disk leaves nothing marked changed, unlike the fallback above, so a save
    // straight after it rewrites no area.
    for (int a = COMM_AREA; a <= ACT_AREA; a++) EXPECT_EQ(db_dirty[a], 0);
    EXPECT_EQ(db_check(), 1);
}

// An area's language comes with its settings; one out of range is English.
TEST_F(DbFiles, TheSettingsBringTheAreasLanguage) {
    for (auto [stored, loaded] : {std::pair{2u, 2u}, {1u, 1u}, {9u, 0u}}) {
        DeviceSettings rec;
        // Starts from valid defaults and changes the language field alone, so nothing else in the
        // record can decide the outcome. The file holds a single record, which is enough for a
        // load.
        settings_factory_defaults(1);
        rec = status;
        rec.set(187, 0, 3, stored);
        put("STATUS.1", std::string(reinterpret_cast<char *>(rec.b), SETTINGS_SIZE));
        // Resets the language in memory, so that the 2 and the 1 expected below can only come from
        // the file.
        status.set(187, 0, 3, 0);
        ASSERT_EQ(db_load_user_area(nullptr), 1);
        EXPECT_EQ(status.get(187, 0, 3), loaded) << stored;
    }
}

TEST_F(DbFiles, ATruncatedSettingsFileLeavesTheUnreadCopies) {
    // 294 bytes: one whole record and 100 of the 194 bytes of the second. A record is taken whole
    // or not at all, so the partial one must not spill into the first saved copy.
    put("STATUS.1", std::string(SETTINGS_SIZE + 100, '\0'));
    for (auto &s : saved_settings) memset(s.b, 0x42, sizeof s.b);
    // Puts a 5 where the file has 0; reading 0 afterwards proves that the first record was applied
    // although the file is short.
    status.set(187, 0, 3, 5);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    EXPECT_EQ(status.get(187, 0, 3), 0u);
    for (auto &s : saved_settings)
        EXPECT_EQ(std::string(reinterpret_cast<char *>(s.b), SETTINGS_SIZE),
                  std::string(SETTINGS_SIZE, '\x42'));
}

// The settings file decides whether a user area exists. SEMBLEX.1 is still on disk here, but the
// load returns 0 before any of its records reach memory.
TEST_F(DbFiles, WithoutStatusNothingIsLoaded) {
    save_sample_area();
    ASSERT_EQ(std::remove((dir.path() + "/VOC/STATUS.1").c_str()), 0);
    db_init(0);
    EXPECT_EQ(db_load_user_area(nullptr), 0);
    EXPECT_EQ(image(COMM_AREA), "");
}

TEST_F(DbFiles, DamagedAreaFilesAreRefusedAndKeptOnDisk) {
    // Each case breaks one thing in good bytes. Byte 0 is the format; byte 3 is the low byte of
    // the first group's length, raised from 13 to 14; byte 7 is the first record's size, raised
    // from 7 to 23, more than its group holds. The last case adds a group marker with no group
    // behind it.
    struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"old format", std::string("\x54", 1) + kSemblex.substr(1)},
        {"truncated", kSemblex.substr(0, kSemblex.size() - 1)},
        {"group length", kSemblex.substr(0, 3) + '\x0E' + kSemblex.substr(4)},
        {"record size", kSemblex.substr(0, 7) + '\x17' + kSemblex.substr(8)},
        {"trailing bytes", kSemblex + "\x80"},
    };
    in_menu = 1;
    for (auto &c : cases) {
        db_init(0);
        box.shown.clear();
        put("SEMBLEX.1", c.bytes);
        // Set by hand so that the 0 expected after the load shows the refusal clearing it. Were it
        // left at 1, the next save would replace the damaged file with an empty area.
        db_dirty[COMM_AREA] = 1;
        // A good load of this area returns 0 as well, so the result alone does not show the
        // refusal; the empty image and the message do.
        EXPECT_EQ(db_load_area(COMM_AREA, 1), 0) << c.what;
        EXPECT_EQ(image(COMM_AREA), "") << c.what;
        EXPECT_EQ(mem_used, 0) << c.what;
        EXPECT_EQ(db_dirty[COMM_AREA], 0) << c.what;
        ASSERT_EQ(box.shown.size(), 1u) << c.what;
        EXPECT_EQ(box.shown[0].text, "Old database! Load aborted! Call TVN Service!");
        EXPECT_EQ(db_check(), 1) << c.what;
        // Nothing changed, so the next save leaves the damaged file for inspection.
        db_save_all(0, 0);
        EXPECT_EQ(voc("SEMBLEX.1"), c.bytes) << c.what;
    }
}

TEST_F(DbFiles, DamagedTablesAreRefusedForBlankTables) {
    save_sample_area();
    std::string keys = voc("KEYTAB.1"), icons = voc("ICONTAB.1");
    struct {
        const char *file;
        std::string bytes;
    } cases[] = {
        {"KEYTAB.1", keys.substr(0, KEYTAB_SIZE - 1)},
        {"KEYTAB.1", keys + "x"},
        {"KEYTAB.1", std::string(1, '\x80') + keys.substr(1)},               // icon 128
        {"KEYTAB.1", keys.substr(0, 1) + '\xA8' + keys.substr(2)},           // function code 168
        {"KEYTAB.1", keys.substr(0, 2) + '\xFD' + '\x80' + keys.substr(4)},  // spell code 253
        {"KEYTAB.1", keys.substr(0, 3) + '\x40' + '\xC8' + keys.substr(5)},  // comp code 200
        {"ICONTAB.1", icons.substr(0, 18) + '\x80' + icons.substr(19)},      // key 128
        {"ICONTAB.1", icons.substr(0, 21) + '\x80' + icons.substr(22)},      // base 128
        {"ICONTAB.1", icons.substr(0, 100)},
    };
    for (auto &c : cases) {
        // Both good tables are put back first, so exactly one file is bad in each round.
        put("KEYTAB.1", keys);
        put("ICONTAB.1", icons);
        put(c.file, c.bytes);
        db_init(0);
        memset(keytab, 0x33, sizeof keytab);  // what the area before left behind
        memset(icontab, 0x33, sizeof icontab);
        // A refused table does not fail the load: the user area still comes in, with its records,
        // as the last check of the loop shows.
        ASSERT_EQ(db_load_user_area(nullptr), 1);
        // Blank tables for the loaded size code, not the tables that were in memory.
        int size = int(status.get(9, 0, 2));
        uint8_t blank_keys[KEYTAB_SIZE], blank_icons[ICONTAB_SIZE];
        // Despite their names these hold the tables the load left. ovl_blank_tables then
        // overwrites the live tables with real blanks for the same size code, and the two must
        // match.
        memcpy(blank_keys, keytab, sizeof blank_keys);
        memcpy(blank_icons, icontab, sizeof blank_icons);
        ovl_blank_tables(size ? size : 1);
        EXPECT_EQ(memcmp(blank_keys, keytab, sizeof blank_keys), 0) << c.file;
        EXPECT_EQ(memcmp(blank_icons, icontab, sizeof blank_icons), 0) << c.file;
        // The blanks are not marked changed, so a later save does not write them over the refused
        // file by itself.
        EXPECT_EQ(db_tables_dirty, 0);
        EXPECT_EQ(read(COMM_AREA, {5, 3}), "Hi");
    }
    // The good tables load as saved.
    put("KEYTAB.1", keys);
    put("ICONTAB.1", icons);
    db_init(0);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    EXPECT_EQ(keytab[0][KEYREC_ICON], 7);
    EXPECT_STREQ(reinterpret_cast<char *>(&icontab[7][ICONREC_NAME]), "DOG");
    EXPECT_EQ(ovl_hit_key, 1);
}

TEST_F(DbFiles, AFailedCheckWritesOnlySettings) {
    store(COMM_AREA, {1}, "old");
    db_save_all(0, 0);
    std::string before = voc("SEMBLEX.1");
    store(COMM_AREA, {2}, "new");
    status.b[5] = 0x5A;
    // Offset 2 of the image is the low byte of the group length, as the format byte exists only in
    // the file. The length goes from 13 (6 + 4 + "old") to 77, past the end of the data, and the
    // check before the save must stop every area from being written.
    db_area_start(COMM_AREA)[2] ^= 0x40;  // damage the first group's length
    db_save_all(0, 0);
    EXPECT_EQ(voc("SEMBLEX.1"), before);
    // The flag stays up because the change has still not reached the disk; the settings do not
    // depend on the check and are written regardless.
    EXPECT_EQ(db_dirty[COMM_AREA], 1);
    EXPECT_EQ(uint8_t(voc("STATUS.1")[5]), 0x5A);
    ASSERT_FALSE(box.shown.empty());
    EXPECT_EQ(box.shown[0].text, prompt_text(251));
}

TEST_F(DbFiles, AFailedWriteKeepsTheOldFileAndTheChangedFlag) {
    store(COMM_AREA, {1}, "old");
    db_save_all(0, 0);
    std::string before = voc("SEMBLEX.1");
    store(COMM_AREA, {2}, "new");
    // The write breaks off after 3 bytes, in the middle of the first group header. Passing -1
    // below ends the simulated failure, without which the later save would fail too.
    file_fail_after_bytes_for_test(3);
    EXPECT_EQ(db_save_area(COMM_AREA), 0);
    file_fail_after_bytes_for_test(-1);
    EXPECT_TRUE(reports.saw("hfile != INVALID_HANDLE_VALUE"));
    EXPECT_EQ(voc("SEMBLEX.1"), before);
    EXPECT_EQ(db_dirty[COMM_AREA], 1);
    // Since the flag survived the failed attempt, an ordinary save picks the area up again without
    // another change.
    db_save_all(0, 0);
    EXPECT_NE(voc("SEMBLEX.1"), before);
    EXPECT_EQ(db_dirty[COMM_AREA], 0);
}

TEST_F(DbFiles, SettingsAsTheFileHoldsThemLeaveItInPlace) {
    db_save_all(0, 0);
    std::string path = dir.path() + "/VOC/STATUS.1";
    // A replaced file gets a different inode, because the new one is created while the old one
    // still exists. An equal inode therefore shows that no write took place, which comparing
    // contents could not. 0 stands for a failed stat.
    auto inode = [&] {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    ino_t first = inode();
    ASSERT_NE(first, ino_t(0));
    db_save_all(0, 0);
    EXPECT_EQ(inode(), first);
    // A changed setting is written (a new file renamed over the old one).
    status.b[5] ^= 0x21;
    db_save_all(0, 0);
    EXPECT_NE(inode(), first);
    EXPECT_EQ(uint8_t(voc("STATUS.1")[5]), status.b[5]);
    // So is a file that holds less, or more, than the records.
    std::string whole = voc("STATUS.1");
    // The comparison covers the length as well as the bytes: a file that merely starts with the
    // right records is rewritten.
    for (const std::string &bad : {whole.substr(0, 100), whole + "xyz"}) {
        put("STATUS.1", bad);
        db_save_all(0, 0);
        EXPECT_EQ(voc("STATUS.1"), whole);
    }
}

TEST_F(DbFiles, VocabularySetFolderUsesDigitOneAndKeepsSharedAreas) {
    save_sample_area();
    std::string sem = voc("SEMBLEX.1");
    // The files of a set always end in digit 1, whichever user area is active. Area is set to 4
    // below, and the load must still find these.
    for (const char *f : {"SEMBLEX.1", "STATUS.1", "KEYTAB.1", "ICONTAB.1", "AREA.1"})
        put(std::string("Coralis1/") + f, voc(f));
    // An empty dictionary in the set folder. If the load took it, the entry stored below would
    // vanish; the shared dictionary has to survive a change of set.
    put("Coralis1/DECTALK", "\x55");
    db_init(0);
    ASSERT_EQ(store(DICT_AREA, {'h', 'i'}, "hai"), DB_OK);
    globals.Area.value = 4;
    EXPECT_EQ(db_load_user_area("Coralis1"), 1);
    EXPECT_EQ(read(COMM_AREA, {5, 3}), "Hi");
    EXPECT_EQ(read(DICT_AREA, {'h', 'i'}), "hai");
    // The folder applies to this one load. Were it left set, later saves would go into the set's
    // folder.
    EXPECT_STREQ(db_subdir, "");
    // Folder names are plain names below VOC.
    for (const char *bad : {"..", "../VOC", "a/b", "x\\..", "\\abs", "1234567890123456789"}) {
        db_init(0);
        EXPECT_EQ(db_load_user_area(bad), 0) << bad;
        EXPECT_EQ(image(COMM_AREA), "") << bad;
    }
}

TEST_F(DbFiles, DefaultDictionaryAndReload) {
    // One entry with key 'a' (0x61) and text "x", in a group of 6 + 5 = 11 bytes.
    put("Default/DECTALK", std::string("\x55\x80\x61\x0B\x00\x00\x00\x05\x80\x00\x00x", 12));
    put("DECTALK", "\x55");
    store(DICT_AREA, {'z'}, "mine");
    db_load_default_dict();
    EXPECT_EQ(read(DICT_AREA, {'a'}), "x");
    // The default dictionary replaces the user's, it is not merged into it. It counts as a change,
    // because VOC/DECTALK still holds something else.
    EXPECT_EQ(read(DICT_AREA, {'z'}), "<absent>");
    EXPECT_EQ(db_dirty[DICT_AREA], 1);
    EXPECT_STREQ(db_subdir, "");
    // Rereads VOC/DECTALK, which is empty, and so drops the default entries that were never saved.
    db_reload_dictionary();
    EXPECT_EQ(image(DICT_AREA), "");
    EXPECT_EQ(db_dirty[DICT_AREA], 0);
}

TEST_F(DbFiles, EraseAllWritesBlankAreasAndEndsInAreaOne) {
    store(COMM_AREA, {1}, "gone");
    globals.Area.value = 3;
    // The first argument extends the erase to every user area, the second includes the tables.
    // Afterwards area 1 is the current one, although the call began in area 3.
    db_erase_vocabulary(1, 1);
    EXPECT_EQ(globals.Area.value, 1);
    for (int a = 1; a <= NUM_USER_AREAS; a++) {
        std::string d = std::to_string(a);
        EXPECT_EQ(voc("SEMBLEX." + d), "\x55") << a;
        EXPECT_EQ(voc("AREA." + d), "Area " + d) << a;
        EXPECT_EQ(voc("KEYTAB." + d).size(), size_t(KEYTAB_SIZE));
        EXPECT_EQ(voc("STATUS." + d).size(), 776u);
    }
    EXPECT_EQ(voc("DECTALK"), "\x55");
    EXPECT_EQ(mem_used, 0);
}

TEST_F(DbFiles, EraseCurrentAreaKeepsTablesUnlessAsked) {
    store(COMM_AREA, {1}, "gone");
    keytab[4][KEYREC_SEMBLEX] = 50;
    put("DASEARCH.1", "x");
    db_erase_vocabulary(0, 0);
    EXPECT_EQ(image(COMM_AREA), "");
    EXPECT_EQ(keytab[4][KEYREC_SEMBLEX], 50);
    // The erase also removes this file of the current area, even when the tables are kept.
    EXPECT_FALSE(dir.exists("VOC/DASEARCH.1"));
    db_erase_vocabulary(0, 1);
    EXPECT_EQ(keytab[4][KEYREC_SEMBLEX], 0);
}

TEST_F(DbFiles, CopyFileNeverOverwrites) {
    put("A.TXT", "source");
    EXPECT_EQ(db_copy_file("VOC\\A.TXT", "VOC\\B.TXT"), 1);
    EXPECT_EQ(voc("B.TXT"), "source");
    put("A.TXT", "changed");
    // The target exists by now, so the copy returns 0 and leaves it alone. A missing source gives
    // 0 as well.
    EXPECT_EQ(db_copy_file("VOC\\A.TXT", "VOC\\B.TXT"), 0);
    EXPECT_EQ(voc("B.TXT"), "source");
    EXPECT_EQ(db_copy_file("VOC\\NONE.TXT", "VOC\\C.TXT"), 0);
    EXPECT_TRUE(reports.saw("result"));
}

}  // namespace

namespace {

// STATUS.1 is left out on purpose: it is the file the cases replace, while these nine must come
// through byte for byte.
const char *const kAreaFiles[] = {"SEMBLEX.1", "SPELL.1",   "DECTALK",  "IR",    "NB.1",
                                  "ACT.1",     "ICONTAB.1", "KEYTAB.1", "AREA.1"};

struct DbFilesOnDisk : DbFiles {
    // A user area of 40 messages with tables, a name and a record in every other area.
    void save_forty() {
        // Spreads the messages over 8 groups of 5 records with no key used twice: i = 0 gives {1,
        // 1}, i = 39 gives {8, 5}.
        for (int i = 0; i < 40; i++)
            ASSERT_EQ(store(COMM_AREA, {uint8_t(1 + i % 8), uint8_t(1 + i / 8)},
                            "message " + std::to_string(i)),
                      DB_OK);
        for (int a = SPELL_AREA; a <= ACT_AREA; a++) ASSERT_EQ(store(a, {uint8_t(a)}, "m"), DB_OK);
        keytab[0][KEYREC_ICON] = 7;
        memcpy(&icontab[7][ICONREC_NAME], "DOG", 4);
        snprintf(area_name, sizeof area_name, "Kitchen");
        db_save_all(1, 0);
        for (const char *f : kAreaFiles) saved[f] = voc(f);
    }
    void expect_forty(const char *what) {
        for (int i = 0; i < 40; i++)
            EXPECT_EQ(read(COMM_AREA, {uint8_t(1 + i % 8), uint8_t(1 + i / 8)}),
                      "message " + std::to_string(i))
                << what;
    }
    std::map<std::string, std::string> saved;
};

}  // namespace

TEST_F(DbFilesOnDisk, ASettingsFileThatIsThereButUnreadableOverwritesNothing) {
    save_forty();
    std::string st = dir.path() + "/VOC/STATUS.1";
    namespace fs = std::filesystem;
    // What can stand in the place of a settings file without being one. Opening a FIFO to read
    // waits for a writer, and /dev/zero never ends, so a plain open-and-read would hang on either.
    struct Case {
        const char *what;
        void (*make)(const std::string &);
    } cases[] = {
        {"a folder", [](const std::string &p) { fs::create_directory(p); }},
        {"a dangling link", [](const std::string &p) { fs::create_symlink(p + ".gone", p); }},
        {"a FIFO", [](const std::string &p) { mkfifo(p.c_str(), 0600); }},
        {"a link to /dev/zero", [](const std::string &p) { fs::create_symlink("/dev/zero", p); }},
        {"missing", [](const std::string &) {}},
    };
    for (const Case &c : cases) {
        for (auto &[name, bytes] : saved) put(name, bytes);
        // remove_all deletes a link itself and does not follow it, so /dev/zero is left alone when
        // the round after it begins.
        fs::remove_all(st);
        fs::remove_all(st + ".bad");
        c.make(st);
        db_init(0);
        memset(keytab, 0, sizeof keytab);
        // Unlike db_load_user_area, the startup load still brings in the messages when the
        // settings cannot be read. Falling back to factory contents here would let the power-off
        // save overwrite the user's vocabulary.
        db_startup_load();
        expect_forty(c.what);
        // The power-off save.
        db_save_all(0, 0);
        for (auto &[name, bytes] : saved) EXPECT_EQ(voc(name), bytes) << c.what << ": " << name;
        EXPECT_EQ(voc("STATUS.1").size(), 4u * SETTINGS_SIZE) << c.what;
        if (std::string(c.what) != "missing") {
            // symlink_status looks at the link and not at its target; the dangling link would
            // otherwise count as missing.
            EXPECT_TRUE(fs::exists(fs::symlink_status(st + ".bad"))) << c.what;
        }
        db_init(0);
        EXPECT_EQ(db_startup_load(), 1) << c.what;
        expect_forty(c.what);
    }
    // The record of refused files outlives the test's folder, so it is emptied here to keep it
    // from affecting the tests that follow.
    file_forget_refused_for_test();
}

TEST_F(DbFilesOnDisk, AnUnreadableAreaFileIsAFailedLoadNeverWrittenUnchanged) {
    save_forty();
    namespace fs = std::filesystem;
    fs::remove(dir.path() + "/VOC/SPELL.1");
    fs::create_directory(dir.path() + "/VOC/SPELL.1");
    fs::remove(dir.path() + "/VOC/NB.1");
    fs::create_symlink("/dev/zero", dir.path() + "/VOC/NB.1");
    db_init(0);
    in_menu = 1;
    box.shown.clear();
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    // One message for each of the two unreadable files; the rest of the user area loads as usual.
    EXPECT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(image(SPELL_AREA), "");
    EXPECT_EQ(db_dirty[SPELL_AREA], 0);
    expect_forty("beside unreadable files");
    db_save_all(0, 0);
    EXPECT_TRUE(fs::is_directory(dir.path() + "/VOC/SPELL.1"));
    EXPECT_TRUE(fs::is_symlink(dir.path() + "/VOC/NB.1"));
    file_forget_refused_for_test();
}

TEST_F(DbFiles, ARefusedFileIsKeptAsBadBeforeASaveReplacesIt) {
    save_sample_area();
    std::string old = std::string("\x54", 1) + kSemblex.substr(1);
    put("SEMBLEX.1", old);
    put("SPELL.1", "\x54");  // refused too, but never changed
    db_init(0);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    // Only this area is changed after the refusal. Its save first moves the refused bytes to
    // SEMBLEX.1.bad, while the unchanged SPELL.1 is neither written nor renamed.
    ASSERT_EQ(store(COMM_AREA, {2, 2}, "new"), DB_OK);
    db_save_all(0, 0);
    EXPECT_EQ(voc("SEMBLEX.1.bad"), old);
    EXPECT_EQ(voc("SPELL.1"), "\x54");
    EXPECT_FALSE(dir.exists("VOC/SPELL.1.bad"));
    db_init(0);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    EXPECT_EQ(read(COMM_AREA, {2, 2}), "new");
    file_forget_refused_for_test();
}

TEST_F(DbFiles, RecordsOutOfOrderLoadWhereAStoreWouldPutThem) {
    // Copies the number in the machine's own byte order, which equals the file's on a
    // little-endian host.
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<char *>(&v), 4); };
    std::string rec53 = std::string("\x07\x00\x00\x01\x03", 5) + "Hi";  // {5, 3}, not last
    std::string rec51 = std::string("\x07\x80\x00\x01\x01", 5) + "Yo";  // {5, 1}, last
    std::string rec9 = std::string("\x05\x80\x00\x00", 4) + "x";        // {9}, last
    std::string group9 = std::string("\x80\x09", 2) + u32(6 + 5) + rec9;
    std::string group5 = std::string("\x80\x05", 2) + u32(6 + 14) + rec53 + rec51;
    // Both levels are out of order: group 9 stands before group 5, and within group 5 key {5, 3}
    // stands before {5, 1}. The lengths are right (11 and 20), so order is the only thing that
    // differs from a stored image.
    put("SEMBLEX.1", "\x55" + group9 + group5);
    put("STATUS.1", std::string(776, '\0'));
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    EXPECT_EQ(read(COMM_AREA, {5, 3}), "Hi");
    EXPECT_EQ(read(COMM_AREA, {5, 1}), "Yo");
    EXPECT_EQ(read(COMM_AREA, {9}), "x");
    EXPECT_EQ(db_check(), 1);
    // Sorting on load does not count as a change, so the file keeps its order until something is
    // stored.
    EXPECT_EQ(db_dirty[COMM_AREA], 0);
    std::string loaded = image(COMM_AREA);
    db_init(0);
    store(COMM_AREA, {9}, "x");
    store(COMM_AREA, {5, 3}, "Hi");
    store(COMM_AREA, {5, 1}, "Yo");
    EXPECT_EQ(loaded, image(COMM_AREA));

    // One key twice is no order a store makes: refused.
    group5 = std::string("\x80\x05", 2) + u32(6 + 14) + rec51.substr(0, 1) + '\0' +
             rec51.substr(2) + rec51;
    put("SEMBLEX.1", "\x55" + group5);
    db_init(0);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    EXPECT_EQ(image(COMM_AREA), "");
    file_forget_refused_for_test();
}

TEST_F(DbFiles, AnIconThatNoKeyCarriesMayHoldAnyKeyByte) {
    save_sample_area();  // the keys carry icons 0 and 7
    std::string icons = voc("ICONTAB.1");
    // Icon 5 is on no key, so its key byte means nothing and even 0xFF is kept as loaded.
    icons[5 * ICON_REC_SIZE + ICONREC_KEY] = '\xFF';
    put("ICONTAB.1", icons);
    db_init(0);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    EXPECT_EQ(icontab[5][ICONREC_KEY], 0xFF);
    EXPECT_STREQ(reinterpret_cast<char *>(&icontab[7][ICONREC_NAME]), "DOG");

    icons[7 * ICON_REC_SIZE + ICONREC_KEY] = '\xFF';  // a carried icon must name its key
    put("ICONTAB.1", icons);
    db_init(0);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    EXPECT_STRNE(reinterpret_cast<char *>(&icontab[7][ICONREC_NAME]), "DOG");
    file_forget_refused_for_test();
}

TEST_F(DbFilesOnDisk, AKillDuringASaveLeavesEveryFileWholeAndTheNextStartNoTempFile) {
    save_forty();
    std::string voc_dir = dir.path() + "/VOC";
    auto temps = [&] {
        int n = 0;
        for (auto &e : std::filesystem::directory_iterator(voc_dir))
            n += file_is_atomic_temp_name(e.path().filename().string());
        return n;
    };
    // A fixed seed repeats the same series of delays, from 1 to about 21 milliseconds, though
    // where a kill lands still depends on the machine.
    std::mt19937 rng(18);
    int left_behind = 0;
    for (int round = 0; round < 40; round++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves a growing area for ever, as fast as it can.
            for (int i = 0;; i++) {
                // First key byte 200 keeps these records apart from the forty, which begin with 1
                // to 8. The flags below are raised on each pass so that every save writes all the
                // tables, the name and KV.INI too.
                store(COMM_AREA, {200, uint8_t(i & 0x7F), uint8_t(i >> 7)}, std::string(50, 'a'));
                globals_dirty = db_tables_dirty = db_name_dirty = 1;
                db_save_all(0, 0);
            }
        }
        usleep(useconds_t(1000 + rng() % 20000));
        // SIGKILL cannot be caught, so the child gets no chance to remove a half-written file.
        // waitpid then makes sure it has ended before the folder is examined.
        kill(child, SIGKILL);
        int st;
        waitpid(child, &st, 0);
        // Leftovers stay for the following rounds and may be counted repeatedly; the final check
        // needs only a total above zero.
        left_behind += temps();
        // Every file is whole: the old one or a new one.
        std::string semblex = voc("SEMBLEX.1");
        ASSERT_FALSE(semblex.empty());
        EXPECT_EQ(semblex[0], '\x55');
        EXPECT_TRUE(db_image_valid(COMM_AREA, reinterpret_cast<const uint8_t *>(semblex.data()) + 1,
                                   long(semblex.size() - 1)))
            << round;
        EXPECT_EQ(voc("STATUS.1").size(), 4u * SETTINGS_SIZE) << round;
        EXPECT_EQ(voc("KEYTAB.1").size(), size_t(KEYTAB_SIZE)) << round;
        EXPECT_EQ(voc("ICONTAB.1").size(), size_t(ICONTAB_SIZE)) << round;
        EXPECT_EQ(voc("AREA.1"), "Kitchen") << round;
        std::string ini = voc("KV.INI");
        EXPECT_EQ(ini.rfind("[Globals]\r\n", 0), 0u) << round;
        EXPECT_NE(ini.find("SysLockPassword="), std::string::npos) << round;
        // Reloading here also means that the next child begins with what the last one managed to
        // save.
        db_init(0);
        ASSERT_EQ(db_load_user_area(nullptr), 1);
        expect_forty("after a kill");
    }
    // The kills did leave temporary files (else this shows nothing); the next start's
    // clean-up removes them all.
    EXPECT_GT(left_behind, 0);
    main_remove_stale_temps();
    EXPECT_EQ(temps(), 0);
}
