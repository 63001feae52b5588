// The word-search image: the area's layout, adding and deleting words, sequences under the
// build limits, the word of a message, the files and the builds.

#include "language/tutor.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/path.h"
#include "runtime/io.h"
#include "platform/pump.h"
#include "runtime/buffer.h"
#include "tests/vocabulary/activity_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes area() {
    return Bytes(ITAreaStart, EndOfIT);
}
const uint8_t *u(const char *s) {
    return reinterpret_cast<const uint8_t *>(s);
}
int add(const char *w, const std::string &data) {
    return it_add_word(u(w), int(strlen(w)), u(data.c_str()), int(data.size()));
}
std::string lookup(const char *w) {
    uint8_t *out = nullptr;
    int n = it_lookup_word(u(w), int(strlen(w)), &out);
    std::string s = n > 0 ? std::string(reinterpret_cast<char *>(out), size_t(n)) : "";
    if (out) buf_free(&out);
    return s;
}
// The sequences of a word, each as its costs' text: "1,2" for core icons 0 and 1.
std::vector<Bytes> sequences(const char *w) {
    std::vector<Bytes> out(1);
    for (uint8_t c : lookup(w)) {
        if (c == 255)
            out.emplace_back();
        else
            out.back().push_back(c);
    }
    return out;
}

struct Tutor : ActivityFixture {
    void SetUp() override {
        ActivityFixture::SetUp();
        it_area_init(1);
        search_db_stale = 0;
        globals.Area.Set(1, 1);
    }
    void TearDown() override {
        it_search_build = 0;
        it_area_free();
        search_db_stale = 0;
        ActivityFixture::TearDown();
    }
};

TEST_F(Tutor, WordsOfOneGroupKeepTheirOrderAndDeletingAllLeavesTheEndLink) {
    EXPECT_EQ(area(), (Bytes{0xFF, 0, 0, 0, 0, 0}));
    ASSERT_EQ(add("ab", "\x01"), 1);
    ASSERT_EQ(add("a", "\x02"), 1);
    ASSERT_EQ(add("abc", "\x03"), 1);
    EXPECT_EQ(add("ab", "\x04"), -1);
    EXPECT_EQ(add("", "x"), -10);
    EXPECT_EQ(add(std::string(33, 'a').c_str(), "x"), -10);
    EXPECT_TRUE(reports.saw("ilen"));
    reports.clear();
    // One group: a, ab, abc; the last carries the flag.
    // clang-format off
    EXPECT_EQ(area(), (Bytes{0x80, 'a', 6 + 5 + 6 + 7, 0, 0, 0,  // link
                             5, 0, 0, 0, 2,                      // a
                             6, 0, 0, 1, 'b', 1,                 // ab
                             7, 0x80, 0, 2, 'b', 'c', 3,         // abc, the last
                             0xFF, 0, 0, 0, 0, 0}));
    // clang-format on
    EXPECT_EQ(it_find_word(u("ab"), 2), 3);  // present, and abc begins with it
    EXPECT_EQ(it_find_word(u("b"), 1), 0);
    // A second group goes in order of its character.
    ASSERT_EQ(add("0", "z"), 1);
    EXPECT_EQ(ITAreaStart[1], '0');
    EXPECT_EQ(lookup("abc"), "\x03");
    for (const char *w : {"ab", "0", "abc", "a"})
        EXPECT_EQ(it_delete_word(u(w), int(strlen(w))), 1);
    EXPECT_EQ(it_delete_word(u("a"), 1), 0);
    EXPECT_EQ(area(), (Bytes{0xFF, 0, 0, 0, 0, 0}));
    EXPECT_EQ(it_mem_used, 6);
}

TEST_F(Tutor, NoRoomLeavesTheAreaAsItWas) {
    std::string big(DB_MAX_MESSAGE, 'x');
    int added = 0;
    for (int i = 0; i < 100; i++) {
        std::string w = "w" + std::to_string(i);
        int r = add(w.c_str(), big);
        if (r == -2) break;
        ASSERT_EQ(r, 1);
        added++;
    }
    EXPECT_EQ(added, 36);  // 36 x 8155 bytes fit in 300000
    Bytes before = area();
    EXPECT_EQ(add("zz", big), -2);
    EXPECT_EQ(area(), before);
}

TEST_F(Tutor, TheTutorKeepsTheFiveCheapestSequences) {
    const Bytes costs[] = {{1, 2, 3}, {1}, {1, 2, 3, 4}, {1, 2}, {1, 2, 3, 4, 5}};
    for (const Bytes &s : costs) it_add_key("w", 1, s.data(), int(s.size()));
    it_add_key("w", 1, costs[1].data(), 1);  // already there
    EXPECT_EQ(sequences("w").size(), 5u);
    // A cheaper sixth replaces the dearest; a dearer one is dropped.
    Bytes dear = {1, 2, 3, 4, 5, 6}, cheap = {7, 8};
    it_add_key("w", 1, dear.data(), int(dear.size()));
    it_add_key("w", 1, cheap.data(), int(cheap.size()));
    EXPECT_EQ(sequences("w"), (std::vector<Bytes>{{1}, {1, 2}, {7, 8}, {1, 2, 3}, {1, 2, 3, 4}}));
    // The search build keeps up to 40.
    it_search_build = 1;
    it_add_key("w", 1, dear.data(), int(dear.size()));
    EXPECT_EQ(sequences("w").size(), 6u);
}

// A PC key typed during a build arrives through the window messages: the build pumps them,
// without blocking, and stops.
TEST_F(Tutor, APcKeyTypedDuringABuildStopsIt) {
    FakePump pump;
    pump.on_step = [](int, void *) { io_pc_key(1, 'x', 0, 0, 'x'); };
    plat_set_pump(&pump);
    it_abort = 0;
    const Bytes seq{1, 2};
    for (int i = 0; i < 1000 && !it_abort; i++) it_add_key("w", 1, seq.data(), 2);
    plat_set_pump(nullptr);
    EXPECT_EQ(it_abort, 1);
    EXPECT_GT(pump.steps, 0);
    EXPECT_EQ(pump.peeks, pump.steps);
    while (!key_ring_empty()) ReadKey(1);
    it_abort = 0;
}

TEST_F(Tutor, TheWordOfAMessage) {
    const struct {
        std::string msg;
        int search;
        std::string word;
        int target;
    } cases[] = {
        {"Hello, World!", 0, "hello, world", -1},
        {"...!?", 0, "", -1},
        {"  -Dog-  ", 0, "dog", -1},
        {std::string(33, 'a'), 0, "", -1},
        {std::string(33, 'a'), 1, std::string(32, 'a'), -1},
        {"go\xA6\x4E\x41\x42", 0, "go", 2 * 64 + 1},  // SET ACTIVITY (65, 66)
        {"a\xA5\x75\x41x\xA5\x74\x41"
         "b",
         0, "ab", -1},  // SPEECH MARKER .. TEXT MARKER
        {"a\xA5\x12\x41zz\xA4\x50"
         "b",
         0, "ab", -1},  // ZOL-MARKER skips to another item
    };
    for (const auto &c : cases) {
        char word[IT_MAX_WORD + 1];
        int target;
        Bytes m(c.msg.begin(), c.msg.end());
        m.push_back(0);
        int n = it_message_word(m.data(), c.search, word, &target);
        EXPECT_EQ(std::string(word, size_t(n)), c.word) << c.msg;
        EXPECT_EQ(target, c.target) << c.msg;
    }
}

TEST_F(Tutor, FilesSaveLoadAndADamagedOneIsRebuilt) {
    // An empty area is a one-byte file; loading it gives an empty search database.
    it_is_search_db = 1;
    it_save();
    ASSERT_EQ(dir.read("VOC/DASEARCH.1"), "\xFF");
    ASSERT_EQ(it_load_search_db(1), 1);
    EXPECT_EQ(it_mem_used, 6);
    EXPECT_EQ(it_is_search_db, 1);

    ASSERT_EQ(add("cat", "\x05"), 1);
    it_is_search_db = 1;
    it_save();
    Bytes saved = area();
    ASSERT_EQ(it_load_search_db(1), 1);
    EXPECT_EQ(area(), saved);

    // Damaged files do not load: a bad marker, a distance past the end, a short group.
    std::string good = dir.read("VOC/DASEARCH.1");
    for (std::string bad :
         {good.substr(0, good.size() - 1), std::string("\xFF\x81") + good.substr(2),
          good.substr(0, 3) + "\x7F" + good.substr(4)}) {
        dir.write("VOC/DASEARCH.1", bad);
        EXPECT_EQ(it_load_search_db(1), 0);
    }
    // Readiness rebuilds it from the vocabulary (here: one activity key) and saves it.
    make(3, "Pets");
    put_key(3, 0, 2, "Fish");
    act_build_list();
    EXPECT_EQ(it_search_db_ready(), 1);
    EXPECT_EQ(sequences("fish"), (std::vector<Bytes>{{240, 4, 1, 3}}));
    std::string rebuilt = dir.read("VOC/DASEARCH.1");
    EXPECT_GT(rebuilt.size(), 1u);
    EXPECT_EQ(rebuilt[0], '\xFF');
}

TEST_F(Tutor, BothBuildsOverTheVocabulary) {
    ASSERT_EQ(store(COMM_AREA, {5, 6}, "Apple"), DB_OK);
    ASSERT_EQ(store(COMM_AREA, {7}, std::string(33, 'q')), DB_OK);
    // A key that opens an activity whose key holds a word.
    make(2, "Food");
    put_key(2, 0, 0, "Pear");
    ASSERT_EQ(store(COMM_AREA, {9}, "\xA6\x4E\x42\x40"), DB_OK);  // SET ACTIVITY 2
    act_build_list();
    it_rebuild_tutor();
    EXPECT_EQ(it_is_search_db, 0);
    EXPECT_EQ(sequences("apple"), (std::vector<Bytes>{{6, 7}}));
    EXPECT_EQ(lookup(std::string(32, 'q').c_str()), "");  // 33 characters: no word
    // From the list (empty path) and through key 9: cheapest first.
    EXPECT_EQ(sequences("pear"), (std::vector<Bytes>{{240, 3, 1, 1}, {10, 240, 3, 1, 1}}));

    it_rebuild_search_db();
    EXPECT_EQ(it_is_search_db, 1);
    EXPECT_EQ(lookup(std::string(32, 'q').c_str()), "\x08");  // cut to 32
    EXPECT_TRUE(dir.exists("VOC/DASEARCH.1"));
}

}  // namespace
