/*
 * Checks the record store from the outside, through return codes and messages read back, and from
 * the inside, through key order, raw images and memory counters. Most tests store a few short
 * keys, do one operation and then call db_check, which returns 1 while the chains of groups and
 * records are consistent. The later tests cover the size limits, the prefix walk and the text
 * search, which keep their position between calls, and finally how damaged images are recognised.
 * Each test starts from the empty database of the fixture.
 */
#include "vocabulary/dbase.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "runtime/prompts.h"
#include "tests/vocabulary/db_fixture.h"
#include "ui/debug.h"

namespace {

struct Dbase : DbFixture {};

TEST_F(Dbase, RecordsSortInsideTheirGroupWhateverTheStoreOrder) {
    std::vector<Bytes> stored = {{5}, {5, 9}, {5, 3, 1}};
    // next_permutation visits all 3! = 6 store orders only when it starts from the sorted one.
    std::sort(stored.begin(), stored.end());
    do {
        db_init(0);
        for (const Bytes &k : stored) ASSERT_EQ(store(COMM_AREA, k, "m"), DB_OK);
        EXPECT_EQ(keys(COMM_AREA), (std::vector<Bytes>{{5}, {5, 3, 1}, {5, 9}}));
        // The result of db_find is a pair of bits: 2 for a record with exactly this key, 1 for
        // longer keys that begin with it. So {5} gives 3, {5, 3} gives 1 because only {5, 3, 1}
        // continues it, and {5, 9} gives 2.
        struct {
            Bytes key;
            int result;
        } cases[] = {
            {{5}, 3},       {{5, 3}, 1}, {{5, 9}, 2}, {{5, 3, 1}, 2},    {{5, 4}, 0},
            {{5, 9, 1}, 0}, {{4}, 0},    {{6}, 0},    {{5, 3, 1, 7}, 0},
        };
        for (auto &c : cases) EXPECT_EQ(find(COMM_AREA, c.key), c.result) << int(c.key.size());
        EXPECT_EQ(db_check(), 1);
    } while (std::next_permutation(stored.begin(), stored.end()));
}

TEST_F(Dbase, GroupsSortByFirstKeyByteAcrossAreas) {
    // First bytes compare as unsigned values: 128 has to come after 9, not before 2 as a negative
    // char would.
    for (uint8_t first : {9, 2, 128, 5}) ASSERT_EQ(store(COMM_AREA, {first, 1}, "x"), DB_OK);
    ASSERT_EQ(store(SPELL_AREA, {0, 3}, "spell"), DB_OK);
    ASSERT_EQ(store(ACT_AREA, {1}, "act"), DB_OK);
    ASSERT_EQ(store(IR_AREA, {0xFE, 1}, "tv"), DB_OK);
    EXPECT_EQ(keys(COMM_AREA), (std::vector<Bytes>{{2, 1}, {5, 1}, {9, 1}, {128, 1}}));
    EXPECT_EQ(read(SPELL_AREA, {0, 3}), "spell");
    EXPECT_EQ(read(ACT_AREA, {1}), "act");
    EXPECT_EQ(read(IR_AREA, {0xFE, 1}), "tv");
    EXPECT_EQ(read(COMM_AREA, {0, 3}), "<absent>");
    EXPECT_EQ(db_check(), 1);
    // Every area keeps a six-byte end mark even when empty. The counters leave these out, so an
    // empty database counts as 0 bytes used; the IR block has its own counter and a single mark.
    EXPECT_EQ(mem_used, long(EndOfDB - (MinAreaStart + 6 * NUM_AREAS)));
    EXPECT_EQ(ir_mem_used, long(EndOfIrDB - (IrAreaStart + 6)));
    for (int a : {1, 2, 4, 6}) EXPECT_EQ(db_dirty[a], 1) << a;
    EXPECT_EQ(db_dirty[DICT_AREA], 0);
    EXPECT_EQ(search_db_stale, 1);
}

TEST_F(Dbase, DeletingAGroupsOnlyRecordRemovesTheGroup) {
    ASSERT_EQ(store(COMM_AREA, {5, 1}, "five"), DB_OK);
    // The image and the counter are taken with one group present. Equality after the delete shows
    // that the group header went along with its only record, not just the record itself.
    std::string before = image(COMM_AREA);
    long used = mem_used;
    ASSERT_EQ(store(COMM_AREA, {7, 2, 3}, "seven"), DB_OK);
    EXPECT_EQ(db_delete(COMM_AREA, Bytes{7, 2, 3}.data(), 3), DB_OK);
    EXPECT_EQ(image(COMM_AREA), before);
    EXPECT_EQ(mem_used, used);

    ASSERT_EQ(db_delete(COMM_AREA, Bytes{5, 1}.data(), 2), DB_OK);
    EXPECT_EQ(image(COMM_AREA), "");
    EXPECT_EQ(mem_used, 0);
    // Deleting a key that is not there is no error: the result is 0, neither DB_OK nor a refusal.
    EXPECT_EQ(db_delete(COMM_AREA, Bytes{5, 1}.data(), 2), 0);
    EXPECT_EQ(db_check(), 1);
}

// A walk through a group stops at the record that carries the last mark. When {5, 9} goes, {5, 3}
// must take the mark over, or the group would have no end. Removing the first record afterwards
// must leave the mark alone, and a new last record must take it again.
TEST_F(Dbase, DeletingTheLastRecordPassesTheLastMarkBack) {
    for (const Bytes &k : std::vector<Bytes>{{5}, {5, 3}, {5, 9}}) store(COMM_AREA, k, "m");
    ASSERT_EQ(db_delete(COMM_AREA, Bytes{5, 9}.data(), 2), DB_OK);
    EXPECT_EQ(keys(COMM_AREA), (std::vector<Bytes>{{5}, {5, 3}}));
    EXPECT_EQ(db_check(), 1);
    ASSERT_EQ(db_delete(COMM_AREA, Bytes{5}.data(), 1), DB_OK);
    EXPECT_EQ(keys(COMM_AREA), (std::vector<Bytes>{{5, 3}}));
    EXPECT_EQ(db_check(), 1);
    EXPECT_EQ(store(COMM_AREA, {5, 9}, "again"), DB_OK);
    EXPECT_EQ(read(COMM_AREA, {5, 9}), "again");
    EXPECT_EQ(db_check(), 1);
}

TEST_F(Dbase, TrailingSpaceLabelIconAndFlagComeBack) {
    ASSERT_EQ(store(COMM_AREA, {3, 4}, "hello ", "Greeting", "WAVE", 1), DB_OK);
    ASSERT_EQ(find(COMM_AREA, {3, 4}), 2);
    // One trailing space is kept as a mark instead of a byte: "hello " is stored with length 5,
    // and db_read puts the space back and returns 6.
    EXPECT_EQ(FoundSecondaryLink.iMessageLen(), 5);
    EXPECT_TRUE(FoundSecondaryLink.bSpaceDropped());

    uint8_t *buf = nullptr;
    char label[DB_MAX_LABEL + 1], icon[DB_MAX_ICON_NAME + 1];
    int flag = -1;
    EXPECT_EQ(db_read(COMM_AREA, Bytes{3, 4}.data(), 2, &buf, label, icon, &flag), 6);
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "hello ");
    EXPECT_STREQ(label, "Greeting");
    EXPECT_STREQ(icon, "WAVE");
    EXPECT_EQ(flag, 1);

    uint8_t copy[8];
    // This function returns the stored length, 5, even when it adds the space. Its limit does not
    // count the closing zero: with limit 7 the text takes 6 bytes plus the zero, and with limit 5
    // the zero replaces the space left in copy[5] by the first call.
    EXPECT_EQ(dbrec_copy_message(FoundSecondaryLink, copy, 7), 5);
    EXPECT_STREQ(reinterpret_cast<char *>(copy), "hello ");
    EXPECT_EQ(dbrec_copy_message(FoundSecondaryLink, copy, 5), 5);
    EXPECT_STREQ(reinterpret_cast<char *>(copy), "hello");

    ASSERT_EQ(store(COMM_AREA, {3, 5}, ""), DB_OK);
    // The variables still hold the values of the previous record, so this also shows that a record
    // without label, icon or flag overwrites them.
    EXPECT_EQ(db_read(COMM_AREA, Bytes{3, 5}.data(), 2, &buf, label, icon, &flag), 0);
    EXPECT_STREQ(label, "");
    EXPECT_STREQ(icon, "");
    EXPECT_EQ(flag, 0);
    buf_free(&buf);
}

TEST_F(Dbase, StoringAnExistingKeyKeepsTheFirstRecord) {
    ASSERT_EQ(store(COMM_AREA, {1, 2}, "first"), DB_OK);
    // Cleared after the first store, so that the check at the end shows that a refused store does
    // not mark the area as changed.
    db_dirty[COMM_AREA] = 0;
    EXPECT_EQ(store(COMM_AREA, {1, 2}, "second"), DB_EXISTS);
    EXPECT_EQ(read(COMM_AREA, {1, 2}), "first");
    EXPECT_EQ(db_dirty[COMM_AREA], 0);
}

TEST_F(Dbase, RefusedArgumentsChangeNothing) {
    Bytes k8(8, 1), k32(32, 2), k33(33, 3);
    // The cases stand in pairs around each limit: keys of 7 and 8 bytes outside the dictionary, 32
    // and 33 inside it, labels of 32 and 33 characters, icon names of 8 and 9. Key {9} is refused
    // twice before it is accepted, so the last case also shows that the refusals left no record.
    struct {
        int area;
        Bytes key;
        const char *label, *icon;
        int result;
    } cases[] = {
        {COMM_AREA, {}, nullptr, nullptr, DB_BAD_KEY},
        {COMM_AREA, k8, nullptr, nullptr, DB_BAD_KEY},
        {COMM_AREA, Bytes(7, 1), nullptr, nullptr, DB_OK},
        {DICT_AREA, k32, nullptr, nullptr, DB_OK},
        {DICT_AREA, k33, nullptr, nullptr, DB_BAD_KEY},
        {0, {1}, nullptr, nullptr, DB_BAD_KEY},
        {7, {1}, nullptr, nullptr, DB_BAD_KEY},
        {COMM_AREA, {9}, "123456789012345678901234567890123", nullptr, DB_BAD_KEY},
        {COMM_AREA, {9}, "12345678901234567890123456789012", "123456789", DB_BAD_KEY},
        {COMM_AREA, {9}, "12345678901234567890123456789012", "12345678", DB_OK},
    };
    for (auto &c : cases) {
        long used = mem_used;
        EXPECT_EQ(store(c.area, c.key, "msg", c.label, c.icon), c.result) << c.key.size();
        if (c.result != DB_OK) { EXPECT_EQ(mem_used, used); }
    }
    EXPECT_EQ(db_find(COMM_AREA, k33.data(), 33), DB_BAD_KEY);
    EXPECT_EQ(db_delete(COMM_AREA, k33.data(), 33), DB_BAD_KEY);
    EXPECT_EQ(db_delete(COMM_AREA, k8.data(), 0), DB_BAD_KEY);
    // An empty key or an unknown area just finds nothing here, whereas db_delete, db_read and
    // db_store refuse an empty key with DB_BAD_KEY.
    EXPECT_EQ(db_find(COMM_AREA, k8.data(), 0), 0);
    EXPECT_EQ(db_find(9, k8.data(), 1), 0);
    uint8_t *buf = nullptr;
    EXPECT_EQ(db_read(COMM_AREA, k33.data(), 33, &buf, nullptr, nullptr, nullptr), DB_BAD_KEY);
    EXPECT_EQ(db_read(COMM_AREA, k33.data(), 0, &buf, nullptr, nullptr, nullptr), DB_BAD_KEY);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(db_check(), 1);
}

TEST_F(Dbase, AFullBlockRefusesTheStoreThatWouldNotFit) {
    std::string big(DB_MAX_MESSAGE, 'x');
    int n = 0;
    // Two key bytes below 128 give each n its own key: n = 300 becomes {2, 44}.
    int r;
    // Keys 0..127 x 0..127 in area 6 until the block is nearly full.
    while ((r = store(ACT_AREA, {uint8_t(n / 128), uint8_t(n % 128)}, big)) == DB_OK) n++;
    EXPECT_EQ(r, DB_NO_MEMORY);
    EXPECT_LE(EndOfDB - MinAreaStart, DB_MAX_MEM);
    long room = db_block_room(ACT_AREA);
    ASSERT_GT(room, 4 + 1);
    // A record that fills the block exactly is still admitted; one byte more is not.
    Bytes key{uint8_t((n - 1) / 128), 127, 1};
    std::string fits(size_t(room - (4 + 2)), 'y');
    EXPECT_EQ(store(ACT_AREA, key, fits + "z"), DB_NO_MEMORY);
    EXPECT_EQ(store(ACT_AREA, key, fits), DB_OK);
    EXPECT_EQ(EndOfDB - MinAreaStart, DB_MAX_MEM);
    // Even an empty message needs space for its record, so a full block refuses it.
    EXPECT_EQ(store(COMM_AREA, {1}, ""), DB_NO_MEMORY);
    EXPECT_EQ(db_check(), 1);
    // The IR block is separate and still takes records.
    EXPECT_EQ(store(IR_AREA, {1}, "ir"), DB_OK);
}

TEST_F(Dbase, AnOverlongMessageIsCutBeforeAFunctionItem) {
    // The item takes bytes 8148 to 8151. Cutting inside it would leave a function code without its
    // parameters, so the message ends before the item. The store still returns DB_OK; only the
    // report tells of the cut.
    std::string msg(8148, 'a');
    msg += "\xA6\x10\x41\x42";  // a two-parameter item over the limit
    msg += std::string(100, 'b');
    ASSERT_EQ(store(COMM_AREA, {1}, msg), DB_OK);
    EXPECT_TRUE(reports.saw("dlen <= DB_MAX_MESSAGE"));
    EXPECT_EQ(read(COMM_AREA, {1}), std::string(8148, 'a'));

    std::string plain(9000, 'c');
    ASSERT_EQ(store(COMM_AREA, {2}, plain), DB_OK);
    EXPECT_EQ(read(COMM_AREA, {2}), std::string(DB_MAX_MESSAGE, 'c'));
}

TEST_F(Dbase, FirstWithAMaskCountsAndMarksFollowingBytes) {
    for (const Bytes &k : std::vector<Bytes>{{5}, {5, 3, 1}, {5, 9}, {6, 2}})
        store(COMM_AREA, k, "m");
    uint8_t mask[128] = {};
    // An entry set beforehand must survive: db_first adds marks to the mask and does not clear it,
    // so a caller has to zero it first.
    mask[100] = 1;
    EXPECT_EQ(db_first(Bytes{5}.data(), 1, mask, COMM_AREA), 3);
    // The marks are the bytes that follow the prefix: 3 from {5, 3, 1} and 9 from {5, 9}. The
    // record {5} is counted but has no following byte to mark.
    for (int i = 0; i < 128; i++) EXPECT_EQ(mask[i], (i == 3 || i == 9 || i == 100) ? 1 : 0) << i;

    uint8_t mask2[128] = {};
    EXPECT_EQ(db_first(Bytes{5, 3}.data(), 2, mask2, COMM_AREA), 1);
    EXPECT_EQ(mask2[1], 1);
    EXPECT_EQ(db_first(Bytes{7}.data(), 1, mask2, COMM_AREA), 0);
    EXPECT_EQ(db_first(Bytes{5}.data(), 0, nullptr, COMM_AREA), DB_BAD_KEY);
    EXPECT_EQ(db_first(Bytes{5}.data(), 1, nullptr, 8), DB_BAD_KEY);
}

TEST_F(Dbase, NextWalksThePrefixAndStaysEnded) {
    for (const Bytes &k : std::vector<Bytes>{{5}, {5, 3, 1}, {5, 9}, {6, 2}})
        store(COMM_AREA, k, "m");
    Bytes prefix{5};
    // db_first sets up the walk that db_next continues, so it has to be called before each new
    // one.
    EXPECT_EQ(db_first(prefix.data(), 1, nullptr, COMM_AREA), 3);
    std::vector<Bytes> seen;
    uint8_t key[DB_MAX_WORD];
    int len = 0;
    while (db_next(prefix.data(), 1, key, &len) == 1) seen.push_back(Bytes(key, key + len));
    EXPECT_EQ(seen, (std::vector<Bytes>{{5}, {5, 3, 1}, {5, 9}}));
    EXPECT_EQ(db_next(prefix.data(), 1, key, &len), 0);
    EXPECT_EQ(db_next(prefix.data(), 1, key, &len), 0);

    // Prefix without an exact record: the walk starts at the first longer key.
    Bytes p53{5, 3};
    EXPECT_EQ(db_first(p53.data(), 2, nullptr, COMM_AREA), 1);
    ASSERT_EQ(db_next(p53.data(), 2, key, &len), 1);
    EXPECT_EQ(Bytes(key, key + len), (Bytes{5, 3, 1}));
    EXPECT_EQ(db_next(p53.data(), 2, key, &len), 0);

    // A store moves the records: the iteration ends rather than read stale addresses.
    EXPECT_EQ(db_first(prefix.data(), 1, nullptr, COMM_AREA), 3);
    store(COMM_AREA, {5, 0}, "new");
    EXPECT_EQ(db_next(prefix.data(), 1, key, &len), 0);
    EXPECT_EQ(db_next(prefix.data(), 0, key, &len), DB_BAD_KEY);
}

// The two texts are the upper and lower case forms of the same letters, and each position may
// match either. The result is the number of leading characters that match, so "APricot" gives 2,
// "axe" still gives 1 for its a, and "Banana" is passed over.
TEST_F(Dbase, MatchNextFindsMessagesThatBeginWithTheText) {
    store(COMM_AREA, {1}, "apple");
    store(COMM_AREA, {2, 1}, "Banana");
    store(COMM_AREA, {2, 2}, "APricot");
    store(COMM_AREA, {3}, "axe");
    struct Hit {
        Bytes key;
        int n;
    };
    std::vector<Hit> hits;
    uint8_t key[DB_MAX_WORD];
    // A length of -1 starts the search at the beginning of the area. After that, key and len hold
    // the last hit and must be passed back unchanged to get the next one.
    int len = -1, n;
    while ((n = db_match_next(COMM_AREA, key, &len, "AP", "ap")) > 0)
        hits.push_back({Bytes(key, key + len), n});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].key, (Bytes{1}));
    EXPECT_EQ(hits[0].n, 2);
    EXPECT_EQ(hits[1].key, (Bytes{2, 2}));
    EXPECT_EQ(hits[1].n, 2);
    EXPECT_EQ(hits[2].key, (Bytes{3}));
    EXPECT_EQ(hits[2].n, 1);
    EXPECT_EQ(db_match_next(COMM_AREA, key, &len, "AP", "ap"), 0);
    len = -1;
    EXPECT_EQ(db_match_next(COMM_AREA, key, &len, "AP", "ap"), 2);
    EXPECT_EQ(db_match_next(NB_AREA, key, &len, "A", "a"), -3);
    EXPECT_TRUE(reports.saw("FALSE && \"bogus match area\""));
}

TEST_F(Dbase, ClearAreaMovesTheLaterAreasDown) {
    store(COMM_AREA, {1}, "one");
    store(SPELL_AREA, {0, 1}, "two");
    store(ACT_AREA, {4}, "six");
    // The records of this area move in memory when the area before it is cleared, but their
    // content stays the same, so the flag must remain 0.
    db_dirty[SPELL_AREA] = 0;
    db_clear_area(COMM_AREA);
    EXPECT_EQ(image(COMM_AREA), "");
    EXPECT_EQ(read(SPELL_AREA, {0, 1}), "two");
    EXPECT_EQ(read(ACT_AREA, {4}), "six");
    EXPECT_EQ(db_dirty[COMM_AREA], 1);  // left as it was
    EXPECT_EQ(db_dirty[SPELL_AREA], 0);
    EXPECT_EQ(db_check(), 1);
}

TEST_F(Dbase, CheckFindsADamagedImageAndSaysSo) {
    store(COMM_AREA, {1}, "one");
    store(COMM_AREA, {1, 2}, "two");
    EXPECT_EQ(db_check(), 1);
    EXPECT_TRUE(box.shown.empty());
    // Byte 2 belongs to the length in the first group's header, so the group now claims one byte
    // more than its records fill.
    db_area_start(COMM_AREA)[2] += 1;  // group length one too long
    EXPECT_EQ(db_check(), 0);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, prompt_text(251));
    EXPECT_FALSE(reports.saw("FALSE && \"corrupt dbase\""));
    // The user sees the message box in either case; the report is added only while this marker is
    // set. SetUp does not reset it, so the test has to put it back to 0 itself.
    RandomKeysMarker = 1;
    EXPECT_EQ(db_check(), 0);
    EXPECT_TRUE(reports.saw("FALSE && \"corrupt dbase\""));
    RandomKeysMarker = 0;
}

TEST_F(Dbase, ImageCheckRefusesMalformedImages) {
    store(COMM_AREA, {1, 2}, "ab");
    store(COMM_AREA, {3}, "c", "L", "I");
    std::string good = image(COMM_AREA);
    // The check runs on a loose copy of the bytes, so the damaged images below never enter the
    // database itself.
    auto valid = [](const std::string &img) {
        return db_image_valid(COMM_AREA, reinterpret_cast<const uint8_t *>(img.data()),
                              long(img.size()));
    };
    EXPECT_TRUE(valid(good));
    EXPECT_TRUE(valid(""));
    struct {
        size_t at;
        uint8_t value;
    } damage[] = {
        {0, 0x81},  // group marker
        {1, 3},     // groups out of order
        {2, 0xFF},  // group past the image
        {6, 0x30},  // record past its group
        {7, 0x00},  // last-record bit missing
        {9, 0x1F},  // key of 32 bytes outside the dictionary
    };
    for (auto &d : damage) {
        std::string bad = good;
        bad[d.at] = char(d.value);
        EXPECT_FALSE(valid(bad)) << d.at;
    }
    // An image one byte short must fail as well, since its last record would run past the end.
    EXPECT_FALSE(valid(good.substr(0, good.size() - 1)));
}

}  // namespace
