/*
 * Takes a DataLog through its life: Add puts timed entries under a day line, Write saves them
 * behind a fixed header in VOC/DATA.LOG, a new object loads them without it, and Export copies the
 * saved file to a chosen name. Building a DataLog reads the file and destroying it writes changes,
 * so the fixture sets up the folder, clock and fake dialogs first, and block scopes decide when
 * the exit write happens. The later tests use the global log, which has to be emptied and loaded
 * again around each of them.
 */
#include "runtime/Datalog.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "runtime/exec.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "tests/support.h"
#include "ui/debug.h"

namespace {

const std::string k_header =
    "        ### CAUTION ###\r\n"
    "The following data represents personal communication.\r\n"
    "Please respect privacy accordingly.\r\n\r\n"
    "Zolscope Kelvador ZOL-2\r\n"
    "Version 2.00\r\n\r\n\r\n";

time_t local_time(int y, int mo, int d, int h, int mi, int s) {
    struct tm t = {};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    // Lets mktime work out daylight saving, so the local time read back is the one asked for.
    t.tm_isdst = -1;
    return mktime(&t);
}

std::string day(const char *date) {
    return std::string("*[YY-MM-DD=") + date + "]*\r\n";
}

// A 100-byte entry line.
std::string entry100(int n) {
    // Seven characters of head and 76 of x make a body of 83. With 9 for the time, 4 for the tag,
    // 2 quotes and CR LF that is 100.
    char head[16];
    snprintf(head, sizeof head, "e%06d", n);
    std::string body = head + std::string(76, 'x');
    return "10:00:00 SPE \"" + body + "\"\r\n";
}

class DataLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tmp.write("VOC/.keep", "");
        plat_set_msgbox(&box);
        plat_set_file_dialog(&dialog);
        clock_set_for_test(local_time(2007, 4, 23, 10, 20, 30));
        globals.DataLogging.value = 1;
        globals.Area.value = 1;
    }
    void TearDown() override {
        // What SetUp installed is process-wide, and box and dialog die with the fixture, so the
        // pointers to them must be taken back here.
        plat_set_msgbox(nullptr);
        plat_set_file_dialog(nullptr);
        clock_clear_for_test();
        file_fail_after_bytes_for_test(-1);
        globals.DataLogging.value = 0;
        RandomKeysMarker = 0;
        msg_set_current(nullptr, nullptr);
    }
    std::string log_file() const { return tmp.read("VOC/DATA.LOG"); }

    TempDataFolder tmp;
    FakeMsgBox box;
    FakeFileDialog dialog;
};

TEST_F(DataLogTest, EntriesFollowTheirDayLine) {
    DataLog log;
    // 28 is the entry alone: 9 for the time, 4 for the tag, 13 for the quoted text and 2 for the
    // line end. The day line put before it is not counted.
    EXPECT_EQ(log.Add("hello there", "SPE"), 28);
    clock_advance_for_test(5);
    log.Add("RECORD ON", "");
    // The record messages get neither tag nor quotes, even when a tag such as WPR is passed.
    log.Add("RECORD OFF", "WPR");
    log.Add("mid \"quote\"", "SEM");
    EXPECT_EQ(log.Text(), day("07-04-23") +
                              "10:20:30 SPE \"hello there\"\r\n"
                              "10:20:35 RECORD ON\r\n"
                              "10:20:35 RECORD OFF\r\n"
                              "10:20:35 SEM \"mid \"quote\"\"\r\n");
}

TEST_F(DataLogTest, MidnightStartsANewDay) {
    clock_set_for_test(local_time(1999, 12, 31, 23, 59, 59));
    DataLog log;
    log.Add("a", "ACT");
    // 23:59:59 plus 2 seconds is 00:00:01 of the next day, so b gets a day line, with 00 for the
    // year, and c in the same second does not.
    clock_advance_for_test(2);
    log.Add("b", "DWP");
    log.Add("c", "???");
    EXPECT_EQ(log.Text(), day("99-12-31") + "23:59:59 ACT \"a\"\r\n" + day("00-01-01") +
                              "00:00:01 DWP \"b\"\r\n00:00:01 ??? \"c\"\r\n");
}

TEST_F(DataLogTest, WriteThenReloadKeepsTextAndDay) {
    {
        DataLog log;
        log.Add("first", "SPE");
        EXPECT_EQ(log.Write(1), 1);
        EXPECT_EQ(log_file(), k_header + day("07-04-23") + "10:20:30 SPE \"first\"\r\n");
        EXPECT_EQ(k_header.size(), 162u);
    }
    DataLog again;
    EXPECT_EQ(again.Text(), day("07-04-23") + "10:20:30 SPE \"first\"\r\n");
    // The day line is found again: a later entry of the same day gets none.
    again.Add("second", "SPE");
    EXPECT_EQ(again.Text(),
              day("07-04-23") + "10:20:30 SPE \"first\"\r\n" + "10:20:30 SPE \"second\"\r\n");
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(DataLogTest, FileWithoutHeaderIsReadFromItsStart) {
    std::string text = day("07-04-22") + "09:00:00 SPE \"old\"\r\n";
    tmp.write("VOC/DATA.LOG", text);
    DataLog log;
    EXPECT_EQ(log.Text(), text);
    log.Add("new", "SPE");
    EXPECT_EQ(log.Text(), text + day("07-04-23") + "10:20:30 SPE \"new\"\r\n");
}

TEST_F(DataLogTest, ShortOrHugeFilesLoadSafely) {
    tmp.write("VOC/DATA.LOG", k_header.substr(0, 40));  // a cut header: nothing after it
    {
        DataLog log;
        EXPECT_EQ(log.Length(), 0u);
    }
    // The load keeps no more than DATALOG_SIZE bytes, which leaves the log full, so Add has to
    // drop old text to fit.
    tmp.write("VOC/DATA.LOG", k_header + std::string(DATALOG_SIZE + 5000, 'z'));
    DataLog big;
    EXPECT_EQ(big.Length(), DATALOG_SIZE);
    big.Add("still fits", "SPE");
    EXPECT_LE(big.Length(), DATALOG_SIZE);
    EXPECT_NE(big.Text().find("10:20:30 SPE \"still fits\"\r\n"), std::string::npos);
}

// A full log built from 100-byte entries, with day lines at the given offsets (rounded to
// entry boundaries); its length leaves no room for one more entry.
struct FullLog {
    std::string text;
    std::vector<size_t> starts;  // line starts
};
FullLog full_log(bool day_first, size_t second_day_at, size_t third_day_at) {
    FullLog f;
    auto add = [&](const std::string &line) {
        f.starts.push_back(f.text.size());
        f.text += line;
    };
    add(day_first ? day("07-04-20") : entry100(0));
    int n = 1;
    // A second_day_at of 0 counts as already placed. One past the end, such as 1 << 30, is never
    // reached, so that line is left out as well.
    bool second = second_day_at == 0, third = false;
    while (f.text.size() + 100 <= 249980) {
        if (!second && f.text.size() >= second_day_at) {
            add(day("07-04-21"));
            second = true;
        } else if (!third && f.text.size() >= third_day_at) {
            add(day("07-04-23"));
            third = true;
        } else {
            add(entry100(n++));
        }
    }
    size_t fill = 249980 - f.text.size();
    // Tops the text up to 249980 bytes with one last line. A rest of 1 byte is too short for CR LF
    // and is left.
    if (fill >= 2) add(std::string(fill - 2, 'y') + "\r\n");
    return f;
}
// Gives the first line start at or after DATALOG_TRIM. The kept text is expected to begin there,
// so trimming must not cut a line in two.
size_t boundary(const FullLog &f) {
    for (size_t s : f.starts)
        if (s >= DATALOG_TRIM) return s;
    return f.text.size();
}

TEST_F(DataLogTest, FullLogKeepsTheLastDroppedDayLineInFront) {
    FullLog f = full_log(true, 5000, 20000);
    tmp.write("VOC/DATA.LOG", k_header + f.text);
    DataLog log;
    ASSERT_EQ(log.Length(), f.text.size());
    log.Add("newest", "SPE");
    // Of the dropped day lines, at 0 and near 5000, the later one goes in front, so the first kept
    // entries still have their day. The line of the 23rd near 20000 is kept, so the new entry
    // needs none.
    std::string want = day("07-04-21") + f.text.substr(boundary(f)) + "10:20:30 SPE \"newest\"\r\n";
    EXPECT_EQ(log.Text(), want);
}

TEST_F(DataLogTest, FullLogWithOnlyItsFirstDayLineKeepsThatOne) {
    FullLog f = full_log(true, 1u << 30, 30000);
    tmp.write("VOC/DATA.LOG", k_header + f.text);
    DataLog log;
    log.Add("newest", "SPE");
    EXPECT_EQ(log.Text(),
              day("07-04-20") + f.text.substr(boundary(f)) + "10:20:30 SPE \"newest\"\r\n");
}

TEST_F(DataLogTest, FullLogWithoutDayLineInFrontDropsTheOldestPart) {
    FullLog f = full_log(false, 1u << 30, 1u << 30);
    tmp.write("VOC/DATA.LOG", k_header + f.text);
    DataLog log;
    // No day line was ever loaded, so none goes in front of the kept text, and the new entry
    // brings its own.
    log.Add("newest", "SPE");
    EXPECT_EQ(log.Text(),
              f.text.substr(boundary(f)) + day("07-04-23") + "10:20:30 SPE \"newest\"\r\n");
}

TEST_F(DataLogTest, ClearAsksAndRemovesTheFileAtTheNextWrite) {
    {
        DataLog log;
        log.Add("private", "SPE");
        ASSERT_EQ(log.Write(1), 1);
        box.answers = {IDNO};
        // Clear(0) asks first and a no changes nothing; Clear(1), used further down, does not ask.
        log.Clear(0);
        EXPECT_NE(log.Length(), 0u);
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].text, "Delete all logged data?");
        box.answers = {IDYES};
        log.Clear(0);
        EXPECT_EQ(log.Length(), 0u);
        EXPECT_TRUE(tmp.exists("VOC/DATA.LOG"));
    }  // the exit write of a cleared log
    EXPECT_FALSE(tmp.exists("VOC/DATA.LOG"));
    DataLog restarted;
    EXPECT_EQ(restarted.Length(), 0u);
    restarted.Clear(1);
    EXPECT_EQ(restarted.Write(1), 1);
    EXPECT_FALSE(tmp.exists("VOC/DATA.LOG"));  // no file is made for an empty log
}

TEST_F(DataLogTest, FailedWriteIsReportedAndRetried) {
    DataLog log;
    log.Add("one", "SPE");
    ASSERT_EQ(log.Write(1), 1);
    std::string before = log_file();
    log.Add("two", "SPE");
    // Ten bytes end inside the header, so a write straight over the old file would ruin it and
    // fail the comparison below.
    file_fail_after_bytes_for_test(10);
    EXPECT_EQ(log.Write(1), 0);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Error opening file VOC\\DATA.LOG.");
    EXPECT_EQ(log_file(), before);
    // Still changed: the next write goes through.
    EXPECT_EQ(log.Write(1), 1);
    EXPECT_EQ(log_file(), k_header + std::string(log.Text()));
}

TEST_F(DataLogTest, ExportCopiesTheWrittenLog) {
    DataLog log;
    log.Export();  // empty: no dialog
    EXPECT_TRUE(dialog.requests.empty());

    log.Add("to export", "SPE");
    // With the marker at this value Export stops before the dialog, although the log has text.
    RandomKeysMarker = 0x5372766F;
    log.Export();
    EXPECT_TRUE(dialog.requests.empty());
    RandomKeysMarker = 0;

    dialog.answers = {""};  // cancel
    log.Export();
    ASSERT_EQ(dialog.requests.size(), 1u);
    const SaveFileRequest &r = dialog.requests[0];
    EXPECT_EQ(r.title, "Save As");
    EXPECT_EQ(r.default_name, "kvzol.txt");
    EXPECT_EQ(r.filter_name, "All Files (*.*)");
    EXPECT_EQ(r.filter_pattern, "*.*");
    EXPECT_TRUE(r.confirm_overwrite);
    EXPECT_FALSE(tmp.exists("VOC/DATA.LOG"));
    EXPECT_TRUE(box.shown.empty());

    std::string target = tmp.path() + "/out zol.txt";
    tmp.write("out zol.txt", "old contents");
    dialog.answers = {target};
    log.Export();
    // DATA.LOG did not exist after the cancelled export, so this one has to write it before
    // copying it.
    EXPECT_EQ(tmp.read("out zol.txt"), log_file());
    EXPECT_EQ(log_file(), k_header + std::string(log.Text()));
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "ZOL data saved to " + target);

    dialog.answers = {tmp.path() + "/no such folder/x.txt"};
    log.Export();
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[1].text, "Error creating " + tmp.path() + "/no such folder/x.txt");
}

class DataLogGlobalTest : public DataLogTest {
  protected:
    void SetUp() override {
        DataLogTest::SetUp();
        // The global log was built before this test's folder existed, so it is emptied without a
        // question and loaded again.
        datalog.Clear(1);
        datalog.Load();  // the global log now lives in the temporary folder
    }
    void TearDown() override {
        // Empties and writes the global log while the folder still exists, so that no change is
        // left for the write at process exit.
        datalog.Clear(1);
        datalog.Write(0);
        DataLogTest::TearDown();
    }
};

TEST_F(DataLogGlobalTest, MarkerLogsTheTextUpToTheNextItem) {
    uint8_t msg[] = {'a', 0xA4, 18, 'l', 'e', 's', 's', 'o', 'n', 0xA4, 18, 0xA4, 30, 'z', 0};
    msg_set_current(msg, msg + 3);
    // Reading starts at the l. The text runs to the 0xA4 at index 9, and the 18 after it makes
    // this the closing marker, so both bytes are passed.
    EXPECT_EQ(datalog_key_text(), msg + 11);  // past the second marker
    EXPECT_EQ(msg_read_pos(), msg + 11);
    EXPECT_EQ(datalog.Text(), day("07-04-23") + "10:20:30 CTL \"lesson\"\r\n");

    uint8_t other[] = {0xA4, 18, 'h', 'i', 0xA5, 30, 0x41, 'x', 0};
    msg_set_current(other, other + 2);
    EXPECT_EQ(datalog_key_text(), other + 4);  // stops at the other item
    uint8_t tail[] = {0xA4, 18, 'e', 'n', 'd', 0};
    msg_set_current(tail, tail + 2);
    // Without a closing marker the text ends at the zero byte, which is not passed.
    EXPECT_EQ(datalog_key_text(), tail + 5);
    EXPECT_EQ(datalog.Text(), day("07-04-23") + "10:20:30 CTL \"lesson\"\r\n" +
                                  "10:20:30 CTL \"hi\"\r\n10:20:30 CTL \"end\"\r\n");
}

TEST_F(DataLogGlobalTest, MarkerDoesNothingWhenOffOrIdle) {
    uint8_t msg[] = {0xA4, 18, 't', 'e', 'x', 't', 0};
    msg_set_current(msg, msg + 2);
    globals.DataLogging.value = 0;
    EXPECT_EQ(datalog_key_text(), msg + 2);
    globals.DataLogging.value = 1;
    msg_set_current(nullptr, nullptr);
    EXPECT_EQ(datalog_key_text(), nullptr);
    msg_set_current(msg, msg + 6);  // at the end: no text
    EXPECT_EQ(datalog_key_text(), msg + 6);
    EXPECT_EQ(datalog.Length(), 0u);
}

TEST_F(DataLogGlobalTest, UserAreaSwitchIsLoggedOnlyWhenOn) {
    globals.DataLogging.value = 0;
    datalog_user_area(3);
    EXPECT_EQ(datalog.Length(), 0u);
    globals.DataLogging.value = 1;
    globals.Area.value = 2;
    datalog_user_area(5);
    EXPECT_EQ(datalog.Text(),
              day("07-04-23") + "10:20:30 CTL \"Switch User Area from Area 2 to Area 5\"\r\n");
}

void exit_from_poweroff(int, int) {
    std::exit(0);
}

TEST_F(DataLogGlobalTest, ExitWritesTheChangedLogUnlessPowerOffSavedNothing) {
    // The statement runs in a child process that leaves through std::exit, so the log object here
    // stays empty and only the file shows what the exit wrote.
    EXPECT_EXIT(
        {
            datalog.Add("kept", "SPE");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(log_file(), k_header + day("07-04-23") + "10:20:30 SPE \"kept\"\r\n");

    // This child also ends in std::exit, through the hook, but after PowerOff with these zeros the
    // changed log must not reach the file, which still holds just "kept".
    EXPECT_EXIT(
        {
            datalog.Load();
            datalog.Add("dropped", "SPE");
            main_set_poweroff_hook_for_test(exit_from_poweroff);
            PowerOff(0, 0, 0, 0, 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(log_file(), k_header + day("07-04-23") + "10:20:30 SPE \"kept\"\r\n");
}

}  // namespace
