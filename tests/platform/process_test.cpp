// Running a program for its output: what it prints, and how a slow or failing one ends.

#include "platform/process.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

// Only standard output is collected, so "err" does not appear. Reaching the cap still counts as
// success, with the output cut to 4 bytes. A non-zero exit gives false but keeps what was printed,
// and a program that reads its input meets the end at once.
TEST(Process, RunForOutputTakesItsOutputAndItsEnd) {
    struct Case {
        const char *what, *script;
        size_t cap;
        bool ok;
        std::string out;
    } cases[] = {
        {"output", "printf 'a b\\n'; echo err >&2", 100, true, "a b\n"},
        {"capped", "printf 0123456789", 4, true, "0123"},
        {"failed", "echo partial; exit 3", 100, false, "partial\n"},
        {"no input", "read x || echo eof", 100, true, "eof\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string out = "stale";
        EXPECT_EQ(plat_run_for_output({"/bin/sh", "-c", c.script}, out, c.cap, 5000), c.ok);
        EXPECT_EQ(out, c.out);
    }
    std::string out;
    EXPECT_FALSE(plat_run_for_output({"no-such-program-here"}, out, 100, 5000));
    // One that runs too long is ended at the time limit.
    auto t0 = std::chrono::steady_clock::now();
    // The shell also leaves a sleep in the background that holds the output open, so ending the
    // shell alone would not end a read that waits for the output to close.
    EXPECT_FALSE(plat_run_for_output({"/bin/sh", "-c", "sleep 30 & sleep 30"}, out, 100, 300));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
}

TEST(Process, FakeSpawnerRecordsInsteadOfStarting) {
    FakeSpawner fake;
    plat_set_fake_spawner(&fake);
    EXPECT_TRUE(plat_spawn({"/no/such/program", "a b"}, "/tmp"));
    fake.result = false;
    EXPECT_FALSE(plat_spawn({"x"}, ""));
    // The spawner is held by pointer, so it is unset before fake goes out of scope.
    plat_set_fake_spawner(nullptr);
    // The call answered with false is recorded as well.
    ASSERT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[0].argv, (std::vector<std::string>{"/no/such/program", "a b"}));
    EXPECT_EQ(fake.calls[0].folder, "/tmp");
}
