// The zip writer and the e-mail commands that hand an archive to the mail program.

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "host/Kbd_Olay.h"
#include "host/quorvel.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "tests/support.h"

// The overlay dialog answers from the test while one is scripted (the link wraps the call).
namespace {
// What the scripted dialog returns, the bitmap's name; a null pointer stands for nothing chosen.
// These are globals because the wrapper below is a free function and cannot reach the fixture.
const char *g_overlay_choice = nullptr;
// The display name that the scripted dialog leaves in olay_chosen_list_name. It may differ from
// the bitmap's name.
const char *g_overlay_listed = nullptr;
bool g_overlay_scripted = false;
}  // namespace
// The linker's --wrap option sends calls of olay_choose_bitmap(int) to the __wrap_ function and
// gives the real one the __real_ name. The rest of the name is the mangled C++ symbol, and extern
// "C" keeps it from being mangled again. A change of the function's name or parameters needs the
// same change here and in the link options.
extern "C" const char *__real__Z18olay_choose_bitmapi(int mode);
extern "C" const char *__wrap__Z18olay_choose_bitmapi(int mode) {
    if (!g_overlay_scripted) return __real__Z18olay_choose_bitmapi(mode);
    EXPECT_EQ(mode, 2);
    // The dialog has two results: the return value and this global, which app_email_overlay reads
    // and is expected to clear.
    olay_chosen_list_name = g_overlay_listed;
    return g_overlay_choice;
}

namespace {

// Low byte first, with casts against sign extension. The caller checks the range.
uint32_t u16(const std::string &b, size_t at) {
    return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8;
}
// The bytes 50 4B 03 04 give 0x04034B50, the form in which the signatures are compared below.
uint32_t u32(const std::string &b, size_t at) {
    return u16(b, at) | u16(b, at + 2) << 16;
}

// One entry as the central directory describes it, with its data already unpacked. The offset is
// that of the entry's local header.
struct ReadEntry {
    std::string name, data;
    uint32_t offset, crc, flags;
};

// Our own reader: the central directory, each entry raw-inflated and its CRC checked.
std::vector<ReadEntry> read_zip(const std::string &b) {
    std::vector<ReadEntry> out;
    EXPECT_GE(b.size(), 22u);
    // EXPECT records a failure but goes on, and ASSERT cannot be used in a function that returns a
    // value. So the return is needed to keep the subtraction below from wrapping around.
    if (b.size() < 22) return out;
    // The end record is 22 bytes when it has no comment, so it is looked for at exactly that
    // distance from the end.
    size_t end = b.size() - 22;
    EXPECT_EQ(u32(b, end), 0x06054B50u);
    uint32_t n = u16(b, end + 10), dir = u32(b, end + 16);
    EXPECT_EQ(u16(b, end + 8), n);
    // The directory must reach right up to the end record. In the one-file archive below, 37 + 51
    // = 88, where the end record starts.
    EXPECT_EQ(dir + u32(b, end + 12), end);
    size_t at = dir;
    for (uint32_t i = 0; i < n; i++) {
        EXPECT_EQ(u32(b, at), 0x02014B50u);
        ReadEntry e;
        uint32_t clen = u32(b, at + 20), ulen = u32(b, at + 24), nlen = u16(b, at + 28);
        e.flags = u16(b, at + 8);
        e.crc = u32(b, at + 16);
        e.offset = u32(b, at + 42);
        e.name = b.substr(at + 46, nlen);
        size_t local = e.offset;
        EXPECT_EQ(u32(b, local), 0x04034B50u);
        EXPECT_EQ(b.substr(local + 30, nlen), e.name);
        // The local header has these fields at 10 and the directory at 12, because a directory
        // entry has one more version field of two bytes. The 20 bytes also take in the extra
        // field's length.
        EXPECT_EQ(b.substr(local + 10, 20), b.substr(at + 12, 20));  // time .. name length
        // Data is taken to follow the name at once, so this reader suits archives without extra
        // fields.
        std::string packed = b.substr(local + 30 + nlen, clen);
        e.data.resize(ulen);
        z_stream z{};
        // Negative window bits mean a raw deflate stream without the zlib header and checksum,
        // which is how zip stores it.
        inflateInit2(&z, -15);
        z.next_in = reinterpret_cast<Bytef *>(packed.data());
        z.avail_in = uInt(packed.size());
        z.next_out = reinterpret_cast<Bytef *>(e.data.data());
        // The output has exactly the promised size, so a stream that unpacks to more cannot reach
        // Z_STREAM_END.
        z.avail_out = uInt(ulen);
        EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << e.name;
        EXPECT_EQ(z.total_out, ulen);
        inflateEnd(&z);
        EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef *>(e.data.data()), uInt(ulen)), e.crc);
        out.push_back(e);
        // Steps over the fixed 46 bytes and the name. An extra field or a comment would put the
        // next signature check off.
        at += 46 + nlen;
    }
    return out;
}

// Fixture for the archive and mail tests, with a private data folder, fakes for the platform, a
// stub mail program and the time zone set to UTC. The mail command is recorded by the fake
// spawner, so the tests read its arguments and then open the archive that it names.
class Email : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir.path() + "/cfg").c_str(), 1);
        ASSERT_TRUE(registry().load(dir.path() + "/cfg/registry.reg"));
        std::filesystem::create_directories(dir.path() + "/bin");
        old_path = getenv("PATH") ? getenv("PATH") : "";
        // The test's bin folder comes first, so its xdg-email is found before an installed one;
        // the system folders stay for ordinary tools.
        setenv("PATH", (dir.path() + "/bin:/usr/bin:/bin").c_str(), 1);
        old_tz = getenv("TZ") ? getenv("TZ") : "";
        // An unset TZ means the system's own zone, while an empty one does not. So TearDown has to
        // know which of the two it was.
        had_tz = getenv("TZ") != nullptr;
        setenv("TZ", "UTC", 1);
        // Makes the C library take up the changed TZ; the DOS times expected below are worked out
        // for UTC.
        tzset();
        // The stub just has to be found as an executable. Handing over an archive goes to the fake
        // spawner and does not run it.
        dir.write("bin/xdg-email", "#!/bin/sh\n");
        chmod((dir.path() + "/bin/xdg-email").c_str(), 0755);
        plat_set_window(&win);
        plat_set_msgbox(&box);
        plat_set_file_dialog(&files);
        plat_set_fake_spawner(&runner);
        app_early_init();
        // The list is a global of the program, so entries of an earlier test could otherwise end
        // up in this test's archive.
        zip_clear_list(zip_file_list);
    }
    void TearDown() override {
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        plat_set_file_dialog(nullptr);
        plat_set_fake_spawner(nullptr);
        setenv("PATH", old_path.c_str(), 1);
        if (had_tz)
            setenv("TZ", old_tz.c_str(), 1);
        else
            unsetenv("TZ");
        // Needed again after TZ is put back, or later tests in this process would go on with UTC.
        tzset();
        // From here on the wrapper passes calls to the real dialog again.
        g_overlay_scripted = false;
        olay_chosen_list_name = nullptr;
        registry().clear();
    }
    std::string path(const std::string &rel) { return dir.path() + "/" + rel; }
    // Sets the access and modification times to a whole second, so that the DOS time in an archive
    // can be predicted.
    void set_mtime(const std::string &rel, time_t t) {
        struct timespec ts[2] = {{t, 0}, {t, 0}};
        utimensat(AT_FDCWD, path(rel).c_str(), ts, 0);
    }
    std::string zip(const std::string &rel) { return path("EmailZIPs/" + rel); }

    TempDataFolder dir;
    FakeWindow win;
    FakeMsgBox box;
    FakeFileDialog files;
    FakeSpawner runner;
    std::string old_path, old_tz;
    bool had_tz = false;
};

// Fixes the complete layout with the smallest case. The local part is 30 + 5 bytes of header and
// name plus 2 of data, so the directory starts at 37 and is 46 + 5 = 51 bytes long.
TEST_F(Email, ArchiveOfOneEmptyFileByteForByte) {
    dir.write("e.txt", "");
    // As DOS date, (2021 - 1980) << 9 | 3 << 5 | 4 is 0x5264. As DOS time, 5 << 11 | 6 << 5 | 8 /
    // 2 is 0x28C4. Both are stored low byte first, as C4 28 64 52 in the table.
    set_mtime("e.txt", 1614834368);  // 2021-03-04 05:06:08 UTC
    // Slots whose path stays empty are left out: the end record below counts one entry.
    ZipEntry list[ZIP_LIST_SIZE];
    list[0].path = path("e.txt");
    ASSERT_TRUE(zip_write_archive(list, zip("e.zip")));
    const uint8_t want[] = {
        // local header, name, the empty deflate stream
        0x50, 0x4B, 0x03, 0x04, 20, 0, 2, 0, 8, 0, 0xC4, 0x28, 0x64, 0x52, 0, 0, 0, 0, 2, 0, 0, 0,
        0, 0, 0, 0, 5, 0, 0, 0, 'e', '.', 't', 'x', 't', 0x03, 0x00,
        // central directory entry: versions, flags, method, time, date, CRC, sizes, name
        // length, then extra, comment, disk, internal and external attributes, offset 0
        0x50, 0x4B, 0x01, 0x02, 20, 0, 20, 0, 2, 0, 8, 0, 0xC4, 0x28, 0x64, 0x52, 0, 0, 0, 0, 2, 0,
        0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'e', '.', 't', 'x',
        't',
        // end record: 1 entry, directory of 51 bytes at 37
        0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 1, 0, 1, 0, 51, 0, 0, 0, 37, 0, 0, 0, 0, 0};
    std::string got = dir.read("EmailZIPs/e.zip");
    // The length is passed because the array is full of zero bytes, and a string made from the
    // pointer alone would end at the first of them.
    EXPECT_EQ(got, std::string(reinterpret_cast<const char *>(want), sizeof want));
    // The writer puts the CRC and the packed size back into the caller's list. The next test works
    // out its offsets from them.
    EXPECT_EQ(list[0].crc, 0u);
    EXPECT_EQ(list[0].compressed_size, 2u);
}

TEST_F(Email, ThreeFilesReadBackWithTheirOffsets) {
    std::string hex, noise;
    // 4000 lines of 15 bytes, 60000 in all, and so repetitive that they must pack to less than a
    // quarter.
    for (int i = 0; i < 4000; i++) hex += "0A1B2C3D4E5F" + std::to_string(i % 10) + "\r\n";
    // The fixed seed gives the same bytes on every run with one C library. Noise hardly shrinks,
    // so this covers the opposite of the text above.
    srand(7);
    for (int i = 0; i < 30000; i++) noise += char(rand());
    dir.write("AREA.qvt", hex);
    dir.write("noise.bin", noise);
    dir.write("sub/caf\xc3\xa9.txt", "caf\xc3\xa9");  // the name holds é
    ZipEntry list[ZIP_LIST_SIZE];
    list[0].path = path("AREA.qvt");
    list[1].path = path("noise.bin");
    list[2].path = path("sub/caf\xc3\xa9.txt");
    list[3].path = path("missing.txt");  // cannot be opened: an empty entry
    // Opening a pipe for reading normally blocks until someone writes to it, so a writer that
    // simply opened this path would hang the test.
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0644), 0);
    list[4].path = path("pipe");  // not a regular file: refused without waiting for a writer
    ASSERT_TRUE(zip_write_archive(list, zip("three.zip")));
    std::string b = dir.read("EmailZIPs/three.zip");
    std::vector<ReadEntry> e = read_zip(b);
    ASSERT_EQ(e.size(), 5u);
    // 8 and 9 are the lengths of the names "AREA.qvt" and "noise.bin".
    uint32_t a = 8, x = list[0].compressed_size, bl = 9, y = list[1].compressed_size;
    EXPECT_LT(x, hex.size() / 4);
    EXPECT_EQ(e[0].offset, 0u);
    EXPECT_EQ(e[1].offset, 30 + a + x);
    // Two local headers of 30 bytes, two names and two packed streams come before the third entry.
    EXPECT_EQ(e[2].offset, 60 + a + x + bl + y);
    EXPECT_EQ(e[0].name, "AREA.qvt");
    EXPECT_EQ(e[0].data, hex);
    EXPECT_EQ(e[1].data, noise);
    // In the name, the two UTF-8 bytes C3 A9 become the single byte E9; the same bytes in the
    // file's contents are left as they are.
    EXPECT_EQ(e[2].name, "caf\xe9.txt");  // Windows-1252
    EXPECT_EQ(e[2].data, "caf\xc3\xa9");
    EXPECT_EQ(e[3].name, "missing.txt");
    EXPECT_EQ(e[3].data, "");
    EXPECT_EQ(e[3].crc, 0u);
    // An empty entry still holds the two bytes of an empty deflate stream, so its packed size is 2
    // and not 0.
    EXPECT_EQ(list[3].compressed_size, 2u);
    EXPECT_EQ(e[4].name, "pipe");
    EXPECT_EQ(e[4].data, "");
    // The bit that marks a name as UTF-8 (0x800) must therefore be clear, which fits the one-byte
    // é above.
    for (const ReadEntry &r : e) EXPECT_EQ(r.flags, 2u);

    // A standard tool agrees, where one is installed.
    if (access("/usr/bin/unzip", X_OK) == 0) {
        std::string out;
        EXPECT_TRUE(
            plat_run_for_output({"/usr/bin/unzip", "-tq", zip("three.zip")}, out, 4096, 10000))
            << out;
    }
}

TEST_F(Email, DosTimeIsLocalAndHeldTo1980Onwards) {
    dir.write("f", "x");
    // A DOS date counts years from 1980 in seven bits, so it ends in 2107, and seconds are stored
    // halved: 59 becomes 29. A time outside that range gives 1980-01-01 00:00 and the result 0.
    // The rows stand on both sides of each limit.
    struct Case {
        time_t t;
        uint16_t date, time;
        int read;
    } cases[] = {
        {1614834368, 0x5264, 0x28C4, 1},  // 2021-03-04 05:06:08
        {315532800, (1 << 5) | 1, 0, 1},  // 1980-01-01 00:00:00
        {315532799, (1 << 5) | 1, 0, 0},  // 1979-12-31 23:59:59
        {4354819199, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29, 1},  // 2107-12-31
        {4354819200, (1 << 5) | 1, 0, 0},                                           // 2108
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        set_mtime("f", c.t);
        // Starting from 1 shows that both values are written even when the result is 0, since 1 is
        // not an expected value.
        uint16_t d = 1, t = 1;
        EXPECT_EQ(zip_file_dos_time(path("f"), &d, &t), c.read);
        EXPECT_EQ(d, c.date);
        EXPECT_EQ(t, c.time);
    }
    uint16_t d = 1, t = 1;
    // A missing file gets the same fallback date as one out of range, so the caller has usable
    // values either way.
    EXPECT_EQ(zip_file_dos_time(path("none"), &d, &t), 0);
    EXPECT_EQ(d, (1 << 5) | 1);
    EXPECT_EQ(t, 0);
}

TEST_F(Email, FailedArchiveLeavesTheOldOne) {
    dir.write("EmailZIPs/big.zip", "old archive");
    // A file of 4 GiB does not fit the 32-bit sizes (sparse: nothing is really written).
    int fd = open(path("big.qvt").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // 2^32 bytes is one more than the largest size that 32 bits can hold.
    ASSERT_EQ(ftruncate(fd, off_t(1) << 32), 0);
    close(fd);
    ZipEntry list[ZIP_LIST_SIZE];
    list[0].path = path("big.qvt");
    EXPECT_FALSE(zip_write_archive(list, zip("big.zip")));
    EXPECT_EQ(dir.read("EmailZIPs/big.zip"), "old archive");
    // The disk fills.
    dir.write("small.qvt", "abc");
    list[0].path = path("small.qvt");
    // The local header and the name "small.qvt" take 30 + 9 = 39 bytes, so the write fails one
    // byte into the packed data.
    file_fail_after_bytes_for_test(40);
    EXPECT_FALSE(zip_write_archive(list, zip("big.zip")));
    file_fail_after_bytes_for_test(-1);
    EXPECT_EQ(dir.read("EmailZIPs/big.zip"), "old archive");
}

// The chosen file's archive is named for it and handed to the mail program.
TEST_F(Email, EmailFileZipsTheChoiceAndHandsItOver) {
    // The archive takes the file's name with its last extension replaced: "a.b.BMP" becomes
    // "a.b.zip", and "notes", which has none, becomes "notes.zip". The id selects the first filter
    // of the dialog.
    struct Case {
        int id;
        const char *file, *zip_name, *filter;
    } cases[] = {
        {32736, "docs/vocab.rtf", "vocab.zip", "RTF files (*.rtf)"},
        {32716, "notes", "notes.zip", "QVT files  (*.qvt)"},
        {32721, "a.b.BMP", "a.b.zip", "BMP files (*.bmp)"},
        // Chosen from the archive folder itself: read whole before it is replaced.
        {32716, "EmailZIPs/x.zip", "x.zip", "QVT files  (*.qvt)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        dir.write(c.file, std::string("content of ") + c.file);
        files.answers = {path(c.file)};
        files.open_requests.clear();
        runner.calls.clear();
        box.shown.clear();
        app_email_file(c.id);
        ASSERT_EQ(files.open_requests.size(), 1u);
        const OpenFileRequest &r = files.open_requests[0];
        EXPECT_EQ(r.title, "Select a file to e-mail");
        ASSERT_EQ(r.filters.size(), 2u);
        EXPECT_EQ(r.filters[0].name, c.filter);
        std::string label = c.filter;
        // The pattern is the five characters after the bracket in the label, for example "*.rtf".
        EXPECT_EQ(r.filters[0].pattern, label.substr(label.find('(') + 1, 5));
        EXPECT_EQ(r.filters[1].name, "All Files (*.*)");
        EXPECT_EQ(r.filters[1].pattern, "*.*");
        EXPECT_TRUE(box.shown.empty());
        // Checks that there was one call before calls[0] is read; a missing hand-over then fails
        // here and does not index an empty list.
        ASSERT_EQ(runner.calls.size(), 1u);
        EXPECT_EQ(runner.calls[0].argv,
                  (std::vector<std::string>{"xdg-email", "--attach", zip(c.zip_name)}));
        std::vector<ReadEntry> e = read_zip(dir.read(std::string("EmailZIPs/") + c.zip_name));
        ASSERT_EQ(e.size(), 1u);
        // The entry carries the name without its folder. In the last row, x.zip is thus both the
        // archive and the one entry in it, which holds the old file's contents.
        std::string base = strrchr(c.file, '/') ? strrchr(c.file, '/') + 1 : c.file;
        EXPECT_EQ(e[0].name, base);
        EXPECT_EQ(e[0].data, std::string("content of ") + c.file);
    }
}

TEST_F(Email, DialogStartsAtTheRecentFile) {
    dir.write("ScreenCapture/SCREENDUMP.BMP", "BM");
    reg_set_recent_folder(path("ScreenCapture/SCREENDUMP.BMP").c_str(), 32721);
    // No answer is scripted, which the fake dialog treats as cancelled, so the request can be
    // looked at without mail being sent.
    app_email_file(32721);  // cancelled
    ASSERT_EQ(files.open_requests.size(), 1u);
    EXPECT_EQ(files.open_requests[0].start_file, path("ScreenCapture/SCREENDUMP.BMP"));
    EXPECT_EQ(files.open_requests[0].start_folder, path("ScreenCapture/"));
    EXPECT_TRUE(runner.calls.empty());
    // No recent file (or one that is gone): the data folder.
    app_email_file(32716);
    ASSERT_EQ(files.open_requests.size(), 2u);
    EXPECT_EQ(files.open_requests[1].start_file, "");
    EXPECT_EQ(files.open_requests[1].start_folder, "");
}

TEST_F(Email, NoMailProgramOrNoArchiveMeansNoHandOff) {
    dir.write("vocab.rtf", "{\\rtf1}");
    // No xdg-email: nothing is asked.
    std::filesystem::remove(path("bin/xdg-email"));
    // Cuts the system folders off, so that an xdg-email installed there is not found either.
    setenv("PATH", path("bin").c_str(), 1);
    // An answer is ready, so the empty request list below shows that the dialog was not opened at
    // all.
    files.answers = {path("vocab.rtf")};
    app_email_file(32736);
    app_email_overlay();
    EXPECT_TRUE(files.open_requests.empty());
    EXPECT_TRUE(runner.calls.empty());
    // 2 is the result without a mail program; once the stub is back, the same call returns 0.
    EXPECT_EQ(app_load_mapi(), 2);

    // The archive folder cannot be made: the message, and no mail.
    dir.write("bin/xdg-email", "#!/bin/sh\n");
    chmod(path("bin/xdg-email").c_str(), 0755);
    EXPECT_EQ(app_load_mapi(), 0);
    // A plain file under the folder's name keeps the folder from being created, so the archive
    // cannot be written.
    dir.write("EmailZIPs", "a file in the way");
    app_email_file(32736);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Error creating " + zip("vocab.zip"));
    EXPECT_EQ(box.shown[0].caption, "Kelvador ZAVO");
    EXPECT_TRUE(runner.calls.empty());
}

// The archive is named for the name shown in the list, while the files in it follow the bitmap's
// name. "My Vocab" therefore gives "My VocabOverlayBMP.zip" with Blank128.BMP inside.
TEST_F(Email, OverlayArchiveHoldsBitmapIndexAndReadMe) {
    dir.write("OverlayBMP/Blank128.BMP", "BM overlay");
    dir.write("Blank128Icons.txt", "icon index");
    dir.write("ReadMeFirst.txt", "read me");
    struct Case {
        // A shown name that is not a plain file name is not used; the archive is then named for
        // the bitmap, as in the last row.
        const char *listed, *zip_name;
    } cases[] = {
        {"Blank128", "Blank128OverlayBMP.zip"},
        {"My Vocab", "My VocabOverlayBMP.zip"},
        {"../evil", "Blank128OverlayBMP.zip"},  // a display name from a file, not a plain name
    };
    g_overlay_scripted = true;
    g_overlay_choice = "Blank128";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.listed);
        g_overlay_listed = c.listed;
        runner.calls.clear();
        app_email_overlay();
        // The global must be cleared after use, or a later command could pick up this overlay's
        // name.
        EXPECT_EQ(olay_chosen_list_name, nullptr);
        ASSERT_EQ(runner.calls.size(), 1u);
        EXPECT_EQ(runner.calls[0].argv,
                  (std::vector<std::string>{"xdg-email", "--attach", zip(c.zip_name)}));
        std::vector<ReadEntry> e = read_zip(dir.read(std::string("EmailZIPs/") + c.zip_name));
        ASSERT_EQ(e.size(), 3u);
        EXPECT_EQ(e[0].name, "Blank128.BMP");
        EXPECT_EQ(e[0].data, "BM overlay");
        EXPECT_EQ(e[1].name, "Blank128Icons.txt");
        EXPECT_EQ(e[1].data, "icon index");
        EXPECT_EQ(e[2].name, "ReadMeFirst.txt");
        EXPECT_EQ(e[2].data, "read me");
    }
    // Nothing chosen, or a bitmap name that is not a plain name: nothing is sent.
    runner.calls.clear();
    // The cast gives both elements the same type, without which the list's type could not be
    // deduced. A bad bitmap name has no fallback, unlike a bad display name, because the files to
    // pack are found by it.
    for (const char *choice : {(const char *)nullptr, "../x"}) {
        g_overlay_choice = choice;
        app_email_overlay();
    }
    EXPECT_TRUE(runner.calls.empty());
}

}  // namespace
