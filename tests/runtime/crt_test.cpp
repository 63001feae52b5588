/*
 * Checks small runtime helpers: case-blind compares, a line reader over file handles, file access
 * and removal, overlapping memory moves, and the key grid of an overlay. The file tests create a
 * TempDataFolder first, and the names they use are then looked up there with backslashes and in
 * either case. A helper that meets a broken precondition reports it and goes on, and ReportCatcher
 * records that.
 */
#include "runtime/crt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/stubs.h"
#include "tests/support.h"

TEST(CaseBlindCompare, DeviceFolding) {
    // Folding leaves 0xDD and 0xDE alone, so they sort below 0xFD and 0xFE, while \xC9 and \xE9
    // are equal.
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"APPLE", "apple", 0}, {"\xC9t\xE9", "\xE9T\xC9", 0}, {"\xDE", "\xFE", -1},
        {"\xDD", "\xFD", -1},  {"abc", "abd", -1},           {"b", "A", 1},
        {"", "", 0},           {"ab", "a", 1},
    };
    for (const Case &c : cases) {
        int r = crt_stricmp(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }
    EXPECT_EQ(crt_stricmp("\xC9", "\xE9"), 0);
    EXPECT_NE(crt_stricmp("\xDE", "\xFE"), 0);
    EXPECT_EQ(crt_strnicmp("VOCx", "vocY", 3), 0);
    EXPECT_NE(crt_strnicmp("VOCx", "vocY", 4), 0);
    EXPECT_EQ(crt_strnicmp("a", "b", 0), 0);
}

TEST(CaseConversion, UpperLowerAndLastByte) {
    char s[] = "Hello, W\xE9rld";
    crt_strupr(s);
    // crt_strupr leaves \xE9 as it is, though the compare above treats it as equal to its capital.
    EXPECT_STREQ(s, "HELLO, W\xE9RLD");
    EXPECT_STREQ(crt_strlwr(s), "hello, w\xE9rld");
    EXPECT_STREQ(crt_strrchr("a\\b\\c", '\\'), "\\c");
    EXPECT_EQ(crt_strrchr("abc", 'x'), nullptr);
}

TEST(Atof, ParsesOrGivesZero) {
    EXPECT_DOUBLE_EQ(crt_atof("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(crt_atof("  -2.25e1x"), -22.5);
    EXPECT_DOUBLE_EQ(crt_atof("abc"), 0.0);
    EXPECT_DOUBLE_EQ(crt_atof(""), 0.0);
}

namespace {
std::vector<std::string> read_lines(const std::string &content, int max) {
    // The file is written as f.txt and opened as F.TXT, so the open has to ignore case. max must
    // not pass the 256 bytes of buf.
    TempDataFolder dir;
    dir.write("f.txt", content);
    HFILE_T h = crt_open("F.TXT", "r");
    EXPECT_NE(h, CRT_INVALID_HANDLE);
    std::vector<std::string> out;
    char buf[256];
    while (crt_fgets_handle(buf, max, h)) out.push_back(buf);
    crt_close(h);
    return out;
}
}  // namespace

TEST(LineReader, LineEnds) {
    using V = std::vector<std::string>;
    struct Case {
        std::string in;
        int max;
        V out;
    } cases[] = {
        {"ab\r\ncd", 100, {"ab", "cd"}},
        {"ab\ncd", 100, {"ab", "cd"}},
        {"ab\rcd\r\n", 100, {"ab", "cd"}},  // a lone CR keeps the next byte
        {"ab\r\r\ncd", 100, {"ab", "", "cd"}},
        {"\n\nx", 100, {"", "", "x"}},
        {"last", 100, {"last"}},
        {"abcdefgh\n", 5, {"abcd", "efgh", ""}},  // max is the buffer size
        {"abc\r\nd", 5, {"abc", "d"}},  // CR at the end of what was read: LF in the file
        {"abc\rd", 5, {"abc", "d"}},
        {"", 100, {}},
    };
    // With max 5 a read takes at most 4 bytes. "abcdefgh" and LF gives abcd, efgh, then an empty
    // line for the LF alone. For abc, CR, LF, d the read ends on the CR, so the LF still in the
    // file must be skipped or an empty line would appear.
    for (const Case &c : cases) EXPECT_EQ(read_lines(c.in, c.max), c.out) << c.in;
}

TEST(LineReader, PositionAfterCrLf) {
    TempDataFolder dir;
    dir.write("g", "ab\r\ncd");
    HFILE_T h = crt_open("g", "r");
    char buf[16];
    ASSERT_NE(crt_fgets_handle(buf, 16, h), nullptr);
    EXPECT_STREQ(buf, "ab");
    // Two letters plus CR and LF: the file has to stand right after the LF, wherever a longer read
    // had ended.
    EXPECT_EQ(crt_tell(h), 4);
    ASSERT_NE(crt_fgets_handle(buf, 16, h), nullptr);
    EXPECT_STREQ(buf, "cd");
    EXPECT_EQ(crt_fgets_handle(buf, 16, h), nullptr);
    crt_close(h);
}

TEST(Access, ExistenceLengthAndMode) {
    TempDataFolder dir;
    ReportCatcher reports;
    dir.write("Voc/REPORTING.OFF", "");
    EXPECT_EQ(_access("VOC\\reporting.off", 0), 0);
    EXPECT_EQ(_access("VOC\\none", 0), -1);
    EXPECT_EQ(_access("VOC", 0), -1);  // a folder is not a file
    EXPECT_EQ(_access("VOC\\REPORTING.OFF", 2), -1);
    EXPECT_TRUE(reports.saw("mode == 0"));

    // Four characters of folder and 256 of name make 260, the longest path that is not reported.
    std::string p260 = "VOC\\" + std::string(256, 'a');
    std::string p261 = p260 + "a";
    ASSERT_EQ(p260.size(), 260u);
    reports.clear();
    EXPECT_EQ(_access(p260.c_str(), 0), -1);  // too long for the disk, but no report
    EXPECT_TRUE(reports.reports().empty());
    EXPECT_EQ(_access(p261.c_str(), 0), -1);
    EXPECT_TRUE(reports.saw("strlen(path) <= MAX_PATH"));
}

TEST(Remove, DeletesFilesOnly) {
    TempDataFolder dir;
    dir.write("Voc/x", "1");
    EXPECT_EQ(crt_remove("voc\\X"), 0);
    EXPECT_FALSE(dir.exists("Voc/x"));
    EXPECT_EQ(crt_remove("voc\\X"), -1);
    EXPECT_EQ(crt_remove("voc"), -1);
}

TEST(StorageMemory, MovesAndRecords) {
    ReportCatcher reports;
    uint8_t m[16];
    for (int i = 0; i < 16; i++) m[i] = uint8_t(i);
    // The areas overlap: a plain copy from the first byte up would give 0 1 0 1 0 1, as bytes 2
    // and 3 would be overwritten before they are read.
    mem_move_up(m + 2, m, 4);
    EXPECT_EQ(std::vector<uint8_t>(m, m + 6), (std::vector<uint8_t>{0, 1, 0, 1, 2, 3}));
    mem_move_down(m, m + 2, 4);
    EXPECT_EQ(std::vector<uint8_t>(m, m + 4), (std::vector<uint8_t>{0, 1, 2, 3}));
    EXPECT_TRUE(reports.reports().empty());
    mem_move_up(m, m + 1, 1);
    EXPECT_TRUE(reports.saw("source < dest"));

    uint8_t rec[6] = {1, 0, 0, 0, 0x34, 0x12};
    Record6 r6;
    EXPECT_EQ(mem_read_record6(rec, &r6), 0x1234);
    EXPECT_EQ(r6.a, 1u);
    mem_write_word(m, 0xBEEF);
    EXPECT_EQ(mem_read_word(m), 0xBEEF);
    EXPECT_EQ(m[0], 0xEF);  // little-endian, as stored
}

TEST(U16Arrays, BumpAndFind) {
    uint16_t a[] = {1, 5, 3, 0xFFFF, 5};
    // Adds 1 to the values from 3 up: 5 becomes 6 and 3 becomes 4. The 1 is too small, and 0xFFFF
    // stays instead of wrapping to 0.
    u16_bump_from(a, 5, 3);
    EXPECT_EQ(std::vector<uint16_t>(a, a + 5), (std::vector<uint16_t>{1, 6, 4, 0xFFFF, 6}));
    EXPECT_EQ(u16_find(a, 6, 5), 1);
    EXPECT_EQ(u16_find(a, 7, 5), -1);
    EXPECT_EQ(u16_find(a, 1, 0), -1);
}

TEST(OverlayGrid, RowsAndColumnsPerKeyboardSize) {
    ReportCatcher reports;
    // Row 0 only fills the place before size 1. Rows times columns halve from 128 at size 1 to 2
    // at size 7.
    int expect[8][2] = {{0, 0}, {8, 16}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
    for (int size = 1; size <= 7; size++) {
        int rows = 0, cols = 0;
        overlay_key_grid(size, &rows, &cols);
        EXPECT_EQ(rows, expect[size][0]) << size;
        EXPECT_EQ(cols, expect[size][1]) << size;
    }
    int rows, cols;
    // A size past the end is reported and still gets the 8 by 16 grid of size 1.
    overlay_key_grid(8, &rows, &cols);
    EXPECT_EQ(rows, 8);
    EXPECT_EQ(cols, 16);
    EXPECT_TRUE(reports.saw("locations >= KEYS128 && locations < OVERLAY_SIZES"));
}

TEST(Stubs, FixedAnswers) {
    EXPECT_EQ(stub_return1(), 1);
    EXPECT_EQ(stub_return0_1arg(5), 0);
    EXPECT_EQ(stub_return_ffff(), 0xFFFFu);
}
