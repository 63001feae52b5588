// Copying activities between user areas: the transfer file and reading it into another
// area. The area switch is played by the test: the source area's records go, the target's
// come in, and the current area's digit changes.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/globals.h"
#include "runtime/prompts.h"
#include "tests/device_support.h"
#include "tests/vocabulary/activity_fixture.h"
#include "ui/Editor.h"
#include "vocabulary/activity_fn.h"

namespace {

// The ending is the target area, the 2 that write_and_switch passes to act_copy_write.
const char kFile[] = "VOC/ActCopy.2";

struct ActivityCopy : ActivityFixture {
    void SetUp() override {
        ActivityFixture::SetUp();
        create_workspace_editor();  // the device's boxes need a text window to stand over
        crntedit = workspace;
    }
    // A key left in the script means that a question the test expected was never asked.
    void TearDown() override {
        EXPECT_EQ(getnext_script_left_for_test(), 0);
        ActivityFixture::TearDown();
    }
    // Writes the marked activities of area 1 for area 2, then makes area 2 current and empty.
    void write_and_switch(std::initializer_list<int> positions) {
        // Marks go by position in the directory, not by activity number, and old marks are wiped
        // so that just the given positions are copied.
        memset(act_copy_marks, 0, sizeof act_copy_marks);
        for (int p : positions) act_copy_marks[p] = 1;
        act_copy_write(2);
        ASSERT_TRUE(dir.exists(kFile));
        // Clearing both areas leaves the target without activities and without the spelling
        // records, so the reader can only get its data from the file.
        db_clear_area(ACT_AREA);
        db_clear_area(SPELL_AREA);
        globals.Area.value = 2;
    }
    // Builds one 60-byte record of the transfer file, zero except for the given (offset, bytes)
    // fields. Each field overwrites as many bytes as it has, so it must end by offset 60 or the
    // record would grow. Bytes that include a zero need std::string with an explicit length, as a
    // plain literal would stop there.
    static std::string rec60(std::initializer_list<std::pair<int, std::string>> fields) {
        std::string r(60, '\0');
        for (const auto &f : fields) r.replace(size_t(f.first), f.second.size(), f.second);
        return r;
    }
    // Low byte first, so 2 becomes 02 00 00 00; activity numbers in the records are high byte
    // first instead.
    static std::string u32(uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    }
    static std::string name_of(int number) {
        char label[33] = "";
        act_read_header(number, nullptr, label, nullptr);
        return label;
    }
};

TEST_F(ActivityCopy, TheTransferFileIsByteExact) {
    make(0x102, "Zoo", 1, 1, "zoo");
    put_key(0x102, 0, 0, "", "L");  // a label only: length 0
    put_key(0x102, 0, 3, "hi", nullptr, 1);
    make(9, "Unmarked");
    write_and_switch({0});
    // A header starts with 'H' and the number, 0x102 as 01 02, and has the name at 14 and the icon
    // at 47. A key record has number, frame and key at 0, the message length at 10, the label at
    // 14 and the recording flag at 56. Each message follows its key record directly, so the file
    // is 3 * 60 + 2 = 182 bytes here; the activity at position 1 is not in it.
    std::string header = rec60({{0, "H\x01\x02"}, {6, "\x01\x01"}, {14, "Zoo"}, {47, "zoo"}});
    std::string key0 = rec60({{0, std::string("\x01\x02\x00\x00", 4)}, {14, "L"}});
    std::string key3 = rec60({{0, std::string("\x01\x02\x00\x03", 4)}, {10, u32(2)}, {56, u32(1)}});
    EXPECT_EQ(dir.read(kFile), header + key0 + key3 + "hi");
}

TEST_F(ActivityCopy, AFreeNumberIsKeptAndATakenOneRenumbered) {
    make(7, "A", 2);
    put_key(7, 1, 1, "said", "S", 1);
    put_recording(7, 1, 1, "wav");
    write_and_switch({0});
    act_copy_read(1, 2, 0);
    EXPECT_FALSE(dir.exists(kFile));
    EXPECT_EQ(directory(), std::vector<int>{7});
    EXPECT_EQ(act_frame_count(7), 2);
    EXPECT_EQ(key_msg(7, 1, 1), "said");
    EXPECT_EQ(act_key_recorded(7, 1, 1), 1);
    // The recording was stored under area 1 and must now be found under area 2 with the same
    // number, frame and key.
    EXPECT_EQ(dir.read(rec_name(7, 1, 1, 2)), "wav");

    // Again into an area where 7 is taken: the first free number after the last one.
    globals.Area.value = 1;
    db_clear_area(ACT_AREA);
    make(7, "A", 2);
    put_key(7, 1, 1, "said", "S", 1);
    write_and_switch({0});
    make(7, "Other");
    // The record under 'A' holds the last number given out, low byte first, here 10. As 7 is
    // taken, the copy therefore becomes 11, although lower numbers are free.
    store(SPELL_AREA, {'A'}, std::string("\x0A\x00", 2));
    dir.write(rec_name(11, 1, 1, 2), "kept");  // an existing recording is not overwritten
    act_copy_read(1, 2, 0);
    EXPECT_EQ(directory(), (std::vector<int>{11, 7}));
    EXPECT_EQ(name_of(11), "A");
    EXPECT_EQ(name_of(7), "Other");
    EXPECT_EQ(key_msg(11, 1, 1), "said");
    EXPECT_EQ(dir.read(rec_name(11, 1, 1, 2)), "kept");
}

TEST_F(ActivityCopy, TheSameNameIsReplacedInPlaceOnYes) {
    make(7, "A");
    put_key(7, 0, 0, "new");
    // Each pass rebuilds the source area from scratch, because write_and_switch empties it and the
    // previous pass left its copies there.
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        globals.Area.value = 1;
        db_clear_area(ACT_AREA);
        make(7, "A");
        put_key(7, 0, 0, "new");
        write_and_switch({0});
        make(5, "B");
        make(3, "A");
        put_key(3, 0, 0, "old");
        script({FN(yes ? FN_OK : FN_CANCEL)});
        act_copy_read(1, 2, 0);
        EXPECT_STREQ(msgbox_text, "A exists.  Replace it?");
        if (yes) {
            // On yes the contents go into the existing number 3, which keeps its place in the
            // directory; the source's number 7 is not used.
            EXPECT_EQ(directory(), (std::vector<int>{5, 3}));
            EXPECT_EQ(key_msg(3, 0, 0), "new");
        } else {
            // On no the old activity stays untouched and the copy is added in front under its own
            // number, so two activities named A stand side by side.
            EXPECT_EQ(directory(), (std::vector<int>{7, 5, 3}));
            EXPECT_EQ(key_msg(3, 0, 0), "old");
            EXPECT_EQ(key_msg(7, 0, 0), "new");
        }
    }
}

TEST_F(ActivityCopy, CopiesStandInFrontInTheirSourceOrder) {
    make(1, "One");
    make(2, "Two");
    make(3, "Three");
    write_and_switch({0, 1, 2});
    make(9, "Nine");
    act_copy_read(1, 2, 1);
    // Putting each copy at the very front in turn would give 3, 2, 1, 9; the insert position has
    // to advance with each copy.
    EXPECT_EQ(directory(), (std::vector<int>{1, 2, 3, 9}));
}

TEST_F(ActivityCopy, AnEmptySelectionWritesAnEmptyFileThatTheReaderDeletes) {
    make(1, "One");
    write_and_switch({});
    // The file is written even with nothing marked, which lets the reader treat it as a normal,
    // empty transfer rather than report a missing file.
    EXPECT_EQ(dir.read(kFile), "");
    act_copy_read(1, 2, 0);
    EXPECT_FALSE(dir.exists(kFile));
    EXPECT_EQ(NumberOfActivities(), 0);
}

TEST_F(ActivityCopy, AFullAreaStoresNoKeysWithoutTheirHeader) {
    make(1, "One");
    put_key(1, 0, 0, "k1");
    make(2, "Two");
    put_key(2, 0, 0, "k2");
    write_and_switch({0, 1});
    // Fill the block until nothing more fits.
    int n = 0;
    // Each size is stored until it is refused and then halved, down to 1, so at the end not even a
    // one-byte message fits. n grows only on success and makes each key unique with no zero byte:
    // 450 gives 3 and 51.
    for (int size = DB_MAX_MESSAGE; size >= 1; size /= 2)
        while (store(COMM_AREA, {1, uint8_t(n / 200 + 1), uint8_t(n % 200 + 1)},
                     std::string(size_t(size), 'x')) == DB_OK)
            n++;
    // One OK is scripted for two activities, so the box about the full area may come up only once.
    script({FN(FN_OK)});
    act_copy_read(1, 2, 0);
    EXPECT_STREQ(msgbox_text, prompt_text(487));
    EXPECT_EQ(NumberOfActivities(), 0);
    // Keys stored without a header would belong to no listed activity and only take up space, so
    // none may be left.
    EXPECT_EQ(keys(ACT_AREA).size(), 0u);
    EXPECT_FALSE(dir.exists(kFile));
}

TEST_F(ActivityCopy, ADamagedFileEndsTheReadAndKeepsWhatWasStored) {
    std::string header = rec60({{0, std::string("H\x00\x05", 3)}, {6, "\x01\x01"}, {14, "Five"}});
    // The length field is set apart from the bytes that follow, so a case can promise more message
    // than the file holds.
    auto key = [&](int frame, int k, uint32_t len) {
        return rec60({{0, std::string{'\0', '\x05', char(frame), char(k)}}, {10, u32(len)}});
    };
    struct Case {
        const char *what;
        std::string tail;
    } cases[] = {
        {"frame 16", key(16, 0, 0)},
        {"key 8", key(0, 8, 0)},
        {"too long a message",
         key(0, 0, DB_MAX_MESSAGE + 1) + std::string(DB_MAX_MESSAGE + 1, 'm')},
        {"message past the end", key(0, 0, 10) + "abc"},
        {"a short record", std::string(30, '\0')},
        {"a label without its end",
         rec60({{0, std::string("\x00\x05\x00\x00", 4)}, {14, std::string(33, 'L')}})},
        {"a header number past the range", rec60({{0, "H\x0F\xA0"}, {6, "\x01\x01"}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db_clear_area(ACT_AREA);
        reports.clear();
        // A good header and the key "ok" come before each bad record, so the checks below can show
        // that what was stored earlier survives. The file is written anew each time because the
        // reader deletes it even after a failure.
        dir.write(kFile, header + key(0, 1, 2) + "ok" + c.tail);
        act_copy_read(1, 2, 1);
        EXPECT_TRUE(reports.saw("ActCopy record valid"));
        EXPECT_FALSE(dir.exists(kFile));
        EXPECT_EQ(directory(), std::vector<int>{5});
        EXPECT_EQ(key_msg(5, 0, 1), "ok");
    }
    reports.clear();
    // No file at all is reported as such.
    act_copy_read(1, 2, 1);
    EXPECT_TRUE(reports.saw("hFile != INVALID_HANDLE_VALUE"));
    reports.clear();
}

TEST_F(ActivityCopy, ACancelledAreaChoiceChangesNothing) {
    make(1, "One");
    act_copy_marks[0] = 1;
    script({CH('9')});  // the area list cancelled
    act_copy_to_area(1);
    // The marks are cleared on cancel as well, so a later copy does not start with this selection.
    EXPECT_EQ(act_copy_marks[0], 0);
    EXPECT_FALSE(dir.exists(kFile));
    EXPECT_EQ(notice_up, 0);
    EXPECT_EQ(directory(), std::vector<int>{1});
}

}  // namespace
