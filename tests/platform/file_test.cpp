#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file stays behind.
    int n = 0;
    for (auto &e : std::filesystem::directory_iterator(dir.path())) n += e.is_regular_file();
    EXPECT_EQ(n, 1);
}

TEST(AtomicWrite, AnInterruptedWriteLeavesTheOldFileIntact) {
    TempDataFolder dir;
    dir.write("area", "precious");
    std::string p = dir.path() + "/area";
    file_fail_after_bytes_for_test(3);
    std::string err;
    EXPECT_FALSE(file_write_atomic(p, "replacement", 11, &err));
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
        AtomicFile f;
        ASSERT_TRUE(f.open(dir.path() + "/x"));
        f.write("zzz", 3);
    }
    EXPECT_EQ(dir.read("x"), "keep");
}

TEST(AtomicWrite, FailsClearlyInAMissingFolder) {
    TempDataFolder dir;
    std::string err;
    EXPECT_FALSE(file_write_atomic(dir.path() + "/no/such/file", "a", 1, &err));
    EXPECT_FALSE(err.empty());
}

TEST(ReadAll, ReadsBytesAndReportsMissingFiles) {
    TempDataFolder dir;
    dir.write("b", std::string("\0\xff", 2));
    std::vector<uint8_t> v;
    ASSERT_TRUE(file_read_all(dir.path() + "/b", v));
    EXPECT_EQ(v, (std::vector<uint8_t>{0, 0xff}));
    std::string err;
    EXPECT_FALSE(file_read_all(dir.path() + "/none", v, &err));
    EXPECT_FALSE(err.empty());
}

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
        std::vector<uint8_t> v{1};
        std::string err;
        EXPECT_FALSE(file_read_all(c.path, v, &err, c.cap)) << c.path;
        EXPECT_TRUE(v.empty()) << c.path;
        EXPECT_FALSE(err.empty()) << c.path;
    }
    std::vector<uint8_t> v;
    EXPECT_TRUE(file_read_all(dir.path() + "/big", v, nullptr, 100));
    EXPECT_EQ(v.size(), 100u);
}
