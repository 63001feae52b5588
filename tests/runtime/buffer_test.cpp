/*
 * Takes and gives back buffers from pools of 64, 256 and 8192 byte slots, and reads the reports
 * made on misuse. The pools are shared by the whole process, so a test has to return what it took:
 * take notes a buffer in held for TearDown to free, while a direct buf_get leaves that to the
 * test. ReportCatcher collects the reports, which are then compared by their text.
 */
#include "runtime/buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support.h"

namespace {
struct Pools : ::testing::Test {
    void SetUp() override { buf_init_guards(); }
    void TearDown() override {
        for (void *p : held) buf_free(&p);
    }
    void *take(unsigned id, size_t n) {
        void *p = buf_get(id, n);
        if (p) held.push_back(p);
        return p;
    }
    std::vector<void *> held;
    ReportCatcher reports;
};
}  // namespace

TEST_F(Pools, SizeBoundariesChooseThePool) {
    struct Case {
        size_t ask, got;
    } cases[] = {{1, 64}, {64, 64}, {65, 256}, {256, 256}, {257, 8192}, {8192, 8192}};
    for (const Case &c : cases) {
        void *p = buf_get(7, c.ask);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(buf_get_size(p), c.got) << c.ask;
        buf_free(&p);
        EXPECT_EQ(p, nullptr);
    }
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(Pools, TakenBuffersAreZeroFilled) {
    char *p = static_cast<char *>(buf_get(1, 200));
    // Fills all 256 bytes of the slot, not just the 200 asked for, because the loop below expects
    // the whole slot to be cleared.
    memset(p, 'x', 256);
    buf_free(&p);
    p = static_cast<char *>(take(2, 200));
    for (int i = 0; i < 256; i++) ASSERT_EQ(p[i], 0);
}

TEST_F(Pools, AFullPoolFallsThroughToTheNextLarger) {
    for (int i = 0; i < BUF64_SLOTS; i++) take(3, 10);
    void *p = take(3, 10);
    EXPECT_EQ(buf_get_size(p), 256u);
    // Starts at 1 because p already holds one of the 256-byte slots.
    for (int i = 1; i < BUF256_SLOTS; i++) take(3, 10);
    EXPECT_EQ(buf_get_size(take(3, 10)), 8192u);
    EXPECT_EQ(buf_any_8k_free(), 1);
}

TEST_F(Pools, ExhaustionReportsTheUsersAndGivesNull) {
    for (int i = 0; i < BUF8K_SLOTS; i++) take(40 + i, 5000);
    EXPECT_EQ(buf_any_8k_free(), 0);
    EXPECT_EQ(buf_get(99, 5000), nullptr);
    ASSERT_EQ(reports.reports().size(), 1u);
    const Report &r = reports.reports()[0];
    // The report gives the failed request first and then the id of each holder, 40 to 43.
    EXPECT_EQ(r.expr, "caller: 99 size: 5000 40 41 42 43 ");
    EXPECT_EQ(r.file, "\\");
    EXPECT_EQ(r.line, "");
    // A request no pool can ever hold ends the same way.
    reports.clear();
    EXPECT_EQ(buf_get(5, 9000), nullptr);
    EXPECT_EQ(reports.reports().size(), 1u);
}

TEST_F(Pools, AnOverrunIsReportedOnceWithTheOverrunnersId) {
    uint8_t *a = static_cast<uint8_t *>(take(11, 64));
    take(12, 64);
    a[64] = 0xAA;  // one byte past the end lands on the next slot's guard
    // The damage is found by the next take, which names the holder of the slot before the broken
    // guard: 11, not 12.
    take(13, 8);
    ASSERT_EQ(reports.reports().size(), 1u);
    EXPECT_EQ(reports.reports()[0].expr, "buffer error");
    EXPECT_EQ(reports.reports()[0].file, "\\buf64");
    EXPECT_EQ(reports.reports()[0].line, "11");
    take(14, 8);
    EXPECT_EQ(reports.reports().size(), 1u);  // the guard was written back
}

TEST_F(Pools, ForeignDoubleAndNullGiveBacksAreReported) {
    int local = 0;
    void *foreign = &local;
    EXPECT_EQ(buf_free(&foreign), 1);
    EXPECT_EQ(foreign, nullptr);
    EXPECT_TRUE(reports.saw("found"));

    char *p = static_cast<char *>(buf_get(1, 100));
    char *inner = p + 4;
    buf_free(&inner);  // not at a slot's start: nothing freed
    EXPECT_EQ(buf_used_count(256), 1);
    char *copy = p;
    buf_free(&p);
    // copy still holds the old address, as buf_free cleared only p, so this gives the same slot
    // back a second time.
    buf_free(&copy);
    EXPECT_TRUE(reports.saw("p256->in_use"));

    void *none = nullptr;
    EXPECT_EQ(buf_free(&none), 0);
    EXPECT_TRUE(reports.saw("*bptr != NULL"));
    EXPECT_EQ(buf_used_count(256), 0);
}

TEST_F(Pools, ReallocKeepsAFittingBufferAndReplacesASmallOne) {
    char *p = nullptr;
    p = static_cast<char *>(buf_realloc(&p, 30));
    ASSERT_NE(p, nullptr);
    strcpy(p, "keep");
    EXPECT_EQ(buf_realloc(&p, 64), p);
    EXPECT_STREQ(p, "keep");
    // 100 bytes do not fit the 64-byte slot, so a larger one is taken and p is cleared. "keep" is
    // not carried over: q starts zeroed.
    char *q = static_cast<char *>(buf_realloc(&p, 100));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(buf_get_size(q), 256u);
    EXPECT_EQ(q[0], 0);
    held.push_back(q);
    int local;
    int *lp = &local;
    EXPECT_EQ(buf_realloc(&lp, 1000), &local);  // not a pool buffer: itself
}

TEST_F(Pools, CallerIdMustBeBelow255) {
    take(0xff, 4);
    EXPECT_TRUE(reports.saw("caller_id < 0xff"));
}
