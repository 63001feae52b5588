/*
 * Checks whole-file reading and atomic replacement on real files in a temporary folder. After a
 * write through file_write_atomic or an AtomicFile, the tests look at the target's bytes, at what
 * else lies in the folder, and at the error text. For reads, file_read, file_probe and
 * file_open_read have to give the same FileStatus for a path. Two pieces of state outlive a call:
 * the failure armed by file_fail_after_bytes_for_test, which one write uses up, and the paths
 * noted by file_note_refused, which change what the next write to them does.
 */
#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "tests/support.h"

TEST(AtomicWrite, ReplacesTheFileWholeAndKeepsItsMode) {
    TempDataFolder dir;
    dir.write("a.bin", "old");
    std::string p = dir.path() + "/a.bin";
    chmod(p.c_str(), 0600);
    ASSERT_TRUE(file_write_atomic(p, "new data", 8));
    EXPECT_EQ(dir.read("a.bin"), "new data");
    struct stat st;
    stat(p.c_str(), &st);
    // st_mode also carries the file type, so the mask leaves just the permission bits to compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file stays behind.
    int n = 0;
    // Each regular file adds 1: a.bin alone gives 1, and a leftover temporary file would make it
    // 2.
    for (auto &e : std::filesystem::directory_iterator(dir.path())) n += e.is_regular_file();
    EXPECT_EQ(n, 1);
}

TEST(AtomicWrite, AnInterruptedWriteLeavesTheOldFileIntact) {
    TempDataFolder dir;
    dir.write("area", "precious");
    std::string p = dir.path() + "/area";
    // The write is cut off after 3 of its 11 bytes, so a writer working directly in the target
    // would leave a damaged file here instead of "precious".
    file_fail_after_bytes_for_test(3);
    std::string err;
    EXPECT_FALSE(file_write_atomic(p, "replacement", 11, &err));
    // Only the file's name is looked for, so the rest of the message may change freely.
    EXPECT_NE(err.find("area"), std::string::npos);
    EXPECT_EQ(dir.read("area"), "precious");
    int n = 0;
    for (auto &e : std::filesystem::directory_iterator(dir.path())) n += e.is_regular_file();
    EXPECT_EQ(n, 1);
    // The hook is spent: the next write works.
    EXPECT_TRUE(file_write_atomic(p, "ok", 2));
    EXPECT_EQ(dir.read("area"), "ok");
}

TEST(AtomicWrite, AnUncommittedFileChangesNothing) {
    TempDataFolder dir;
    dir.write("x", "keep");
    {
        // The inner block ends the AtomicFile's life without a commit, so its destructor has run
        // before the content is compared and "zzz" must be gone.
        AtomicFile f;
        ASSERT_TRUE(f.open(dir.path() + "/x"));
        f.write("zzz", 3);
    }
    EXPECT_EQ(dir.read("x"), "keep");
}

TEST(AtomicWrite, FailsClearlyInAMissingFolder) {
    TempDataFolder dir;
    std::string err;
    // The writer reports missing parent folders and does not create them; a caller that wants them
    // has to make them first.
    EXPECT_FALSE(file_write_atomic(dir.path() + "/no/such/file", "a", 1, &err));
    EXPECT_FALSE(err.empty());
}

TEST(ReadAll, ReadsBytesAndReportsMissingFiles) {
    TempDataFolder dir;
    // The length is given because the NUL at the start would otherwise end the literal and leave
    // an empty string.
    dir.write("b", std::string("\0\xff", 2));
    std::vector<uint8_t> v;
    ASSERT_TRUE(file_read_all(dir.path() + "/b", v));
    EXPECT_EQ(v, (std::vector<uint8_t>{0, 0xff}));
    std::string err;
    EXPECT_FALSE(file_read_all(dir.path() + "/none", v, &err));
    EXPECT_FALSE(err.empty());
}

// Opening a FIFO that has no writer normally blocks, and /dev/zero never reaches an end, so a
// reader that does not check the file type first would hang here rather than fail.
TEST(ReadAll, RefusesWhatIsNotARegularFileOrTooLargeWithoutBlocking) {
    TempDataFolder dir;
    ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
    dir.write("big", std::string(100, 'x'));
    std::filesystem::create_directory(dir.path() + "/folder");
    struct Case {
        std::string path;
        size_t cap;
    } cases[] = {{dir.path() + "/fifo", kFileReadCap},
                 {"/dev/zero", kFileReadCap},
                 {dir.path() + "/folder", kFileReadCap},
                 {dir.path() + "/big", 99}};
    for (const Case &c : cases) {
        // The vector starts with one byte so that the check below proves a refused read empties
        // it.
        std::vector<uint8_t> v{1};
        std::string err;
        EXPECT_FALSE(file_read_all(c.path, v, &err, c.cap)) << c.path;
        EXPECT_TRUE(v.empty()) << c.path;
        EXPECT_FALSE(err.empty()) << c.path;
    }
    std::vector<uint8_t> v;
    // The cap is inclusive: the 100-byte file is read with a cap of 100 and was refused above with
    // 99.
    EXPECT_TRUE(file_read_all(dir.path() + "/big", v, nullptr, 100));
    EXPECT_EQ(v.size(), 100u);
}

namespace {
// Counts folders and links as well as files, unlike the is_regular_file loops above, but does not
// descend into subfolders.
int count_entries(const std::string &dir) {
    int n = 0;
    for (auto &e : std::filesystem::directory_iterator(dir)) n += bool(e.path().filename() != "");
    return n;
}
}  // namespace

// A path is missing when nothing is there, even if its parent folders are absent too. It is
// refused when something is there that cannot be taken as a file within the cap. Callers need the
// difference because a refused file still holds something worth keeping.
TEST(ReadAll, TellsMissingFromPresentButUnreadable) {
    TempDataFolder dir;
    ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path() + "/folder");
    // The target is never created. The link itself exists, so the result is refused and not
    // missing.
    std::filesystem::create_symlink(dir.path() + "/nowhere", dir.path() + "/dangling");
    // The link is judged by what it leads to, a device, and not by being a link.
    std::filesystem::create_symlink("/dev/zero", dir.path() + "/zero");
    dir.write("big", std::string(100, 'x'));
    dir.write("ok", "x");
    struct Case {
        const char *name;
        size_t cap;
        FileStatus want;
    } cases[] = {
        {"none", kFileReadCap, FileStatus::missing},
        {"no/such/folder/file", kFileReadCap, FileStatus::missing},
        {"dangling", kFileReadCap, FileStatus::refused},
        {"folder", kFileReadCap, FileStatus::refused},
        {"fifo", kFileReadCap, FileStatus::refused},
        {"zero", kFileReadCap, FileStatus::refused},
        {"big", 99, FileStatus::refused},
        {"ok", kFileReadCap, FileStatus::ok},
    };
    for (const Case &c : cases) {
        std::string p = dir.path() + "/" + c.name;
        std::vector<uint8_t> v;
        EXPECT_EQ(file_read(p, v, nullptr, c.cap), c.want) << c.name;
        EXPECT_EQ(file_probe(p, c.cap), c.want) << c.name;
        // Starting from ok means that each failing case proves the call stored its own status.
        FileStatus st = FileStatus::ok;
        int fd = file_open_read(p, nullptr, c.cap, &st);
        EXPECT_EQ(st, c.want) << c.name;
        // A descriptor comes back only with ok, and closing it is the caller's job.
        EXPECT_EQ(fd >= 0, c.want == FileStatus::ok) << c.name;
        if (fd >= 0) close(fd);
    }
}

// Noting a path as refused makes the next write to it move the old content to the same name plus
// ".bad", replacing a ".bad" already there.
TEST(RefusedFiles, AreKeptAsBadBeforeTheFirstWriteReplacesThem) {
    TempDataFolder dir;
    std::string p = dir.path() + "/SEMBLEX.1";
    dir.write("SEMBLEX.1", "old bytes");
    dir.write("SEMBLEX.1.bad", "an older refusal");
    file_note_refused(p);
    ASSERT_TRUE(file_write_atomic(p, "new", 3));
    EXPECT_EQ(dir.read("SEMBLEX.1"), "new");
    EXPECT_EQ(dir.read("SEMBLEX.1.bad"), "old bytes");
    // Only the first write keeps a copy: the file written since is ours.
    ASSERT_TRUE(file_write_atomic(p, "newer", 5));
    // A second copy would have put "new" here and lost the refused bytes.
    EXPECT_EQ(dir.read("SEMBLEX.1.bad"), "old bytes");

    // What cannot be read as a file (a folder here) moves aside whole.
    std::filesystem::create_directories(dir.path() + "/STATUS.1/inside");
    // A file cannot be renamed over a folder, so the folder has to leave its place before the
    // write can succeed.
    file_note_refused(dir.path() + "/STATUS.1");
    ASSERT_TRUE(file_write_atomic(dir.path() + "/STATUS.1", "st", 2));
    EXPECT_EQ(dir.read("STATUS.1"), "st");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/STATUS.1.bad/inside"));

    // A file that was never refused gets no copy.
    dir.write("KEYTAB.1", "k");
    ASSERT_TRUE(file_write_atomic(dir.path() + "/KEYTAB.1", "K", 1));
    EXPECT_FALSE(dir.exists("KEYTAB.1.bad"));
    // The noted paths are not tied to any object in this test, so they are cleared for the tests
    // that follow.
    file_forget_refused_for_test();
}

// A stale name is a non-empty stem, ".tmp-" in lower case, and exactly six ASCII letters or digits
// at the end. The kept names each break one part: "abc" is too short, "1234567" too long,
// ".tmp-abcdef" has no stem, and "ab_def" has an underscore.
TEST(StaleTemps, OnlyTheAtomicWritersNamesAreRemoved) {
    TempDataFolder dir;
    const char *stale[] = {"STATUS.1.tmp-a1B2c3", "registry.reg.tmp-XXXXXX", "x.tmp-000000"};
    const char *kept[] = {"STATUS.1",     "notes.tmp-abc",    "a.tmp-1234567", ".tmp-abcdef",
                          "b.tmp-ab_def", "c.tmp-abcdef.txt", "d.TMP-abcdef",  "e.tmp_abcdef"};
    for (const char *n : stale) dir.write(n, "x");
    for (const char *n : kept) dir.write(n, "x");
    // A folder of that form is not the writer's either.
    std::filesystem::create_directory(dir.path() + "/f.tmp-qwerty");
    EXPECT_EQ(file_remove_stale_temps(dir.path()), 3);
    for (const char *n : stale) EXPECT_FALSE(dir.exists(n)) << n;
    for (const char *n : kept) EXPECT_TRUE(dir.exists(n)) << n;
    EXPECT_TRUE(dir.exists("f.tmp-qwerty"));
    // The eight kept files and the one folder make 9.
    EXPECT_EQ(count_entries(dir.path()), 9);
}

TEST(AtomicWrite, WritesThroughLinksOnlyIntoTheProgramsFolders) {
    std::string outside = (std::filesystem::temp_directory_path() / "kv-outside-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so it needs the string's own
    // buffer, and the string then holds the real path.
    ASSERT_NE(mkdtemp(outside.data()), nullptr);
    TempDataFolder dir;
    dir.write("VOC/real", "inside");
    FILE *f = fopen((outside + "/target").c_str(), "wb");
    fputs("elsewhere", f);
    fclose(f);
    std::filesystem::create_symlink(dir.path() + "/VOC/real", dir.path() + "/in-link");
    std::filesystem::create_symlink(outside + "/target", dir.path() + "/out-link");

    // This link ends inside the data folder, so its target gets the new bytes and the link stays a
    // link.
    ASSERT_TRUE(file_write_atomic(dir.path() + "/in-link", "A", 1));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/in-link"));
    EXPECT_EQ(dir.read("VOC/real"), "A");
    EXPECT_EQ(count_entries(dir.path() + "/VOC"), 1);  // no temporary file left there

    // This link ends outside the data folder, so the link itself is replaced by a regular file and
    // the target keeps its bytes.
    ASSERT_TRUE(file_write_atomic(dir.path() + "/out-link", "B", 1));
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() + "/out-link"));
    EXPECT_EQ(dir.read("out-link"), "B");
    std::vector<uint8_t> v;
    ASSERT_TRUE(file_read_all(outside + "/target", v));
    EXPECT_EQ(std::string(v.begin(), v.end()), "elsewhere");
    std::filesystem::remove_all(outside);
}
