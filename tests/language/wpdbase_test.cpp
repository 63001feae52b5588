// The dictionary store: its byte layout, finding, adding, deleting, counting uses, the
// candidate search, and loading and saving its files.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "runtime/status.h"
#include "tests/language/wp_fixture.h"

namespace {

struct WpStore : WpStoreFixture {};

// 28 letters and the end group at 6 bytes each make 174. The size in bytes 4 and 5 counts the
// header itself, so an empty group has size 6, not 0.
TEST_F(WpStore, EmptyEnglishDictionaryIs174BytesOfHeaders) {
    Bytes img = image();
    ASSERT_EQ(img.size(), 174u);
    const char *letters = "'-abcdefghijklmnopqrstuvwxyz";
    for (int i = 0; i < 28; i++) {
        Bytes h(img.begin() + 6 * i, img.begin() + 6 * i + 6);
        EXPECT_EQ(h, (Bytes{uint8_t(letters[i]), 0, 0, 0, 6, 0})) << i;
    }
    EXPECT_EQ(Bytes(img.end() - 6, img.end()), (Bytes{0x7B, 0, 0, 0, 6, 0}));
    EXPECT_EQ(wp_word_count(), 0);
}

// A load that starts the dictionary afresh while it is allocated empties the same memory.
TEST_F(WpStore, StartingAfreshReusesTheMemory) {
    ASSERT_GT(add("apple"), 0);
    uint8_t *entries = wp_user_entries, *recency = wp_recency_block;
    wp_dict_init(1);
    EXPECT_EQ(wp_user_entries, entries);
    EXPECT_EQ(wp_recency_block, recency);
    EXPECT_EQ(wp_word_count(), 0);
    EXPECT_EQ(image().size(), 174u);
}

TEST_F(WpStore, AddingKeepsLayoutNumberingAndRecencyLists) {
    EXPECT_EQ(add("the"), 1);
    // The first word under "th" brings a 6-byte second-letter header, a 4-byte third-letter header
    // and its 4-byte code. The three letters live in the headers, so "the" has no tail bytes.
    EXPECT_EQ(wp_mem_used, 174 + 14);
    // The third-letter header is 32 bits: letter, 1 word, size 8 (header and code).
    Bytes img = image();
    size_t t = 6 * size_t(letter('t'));
    // The sizes nest: 8 for the third-letter group, 14 with the second-letter header, 20 with the
    // first. In the 32-bit header the count starts at bit 8 and the size at bit 17, so a size of 8
    // appears as 16 in the third byte.
    EXPECT_EQ(Bytes(img.begin() + t, img.begin() + t + 20),
              (Bytes{'t', 1, 1, 0, 20, 0, 'h', 1, 1, 0, 14, 0, 'e', 1, 16, 0, 0, 0, 0, 0}));
    EXPECT_EQ(add("then"), 2);
    // The "the" group exists already, so "then" costs just its 4-byte code and the tail "n".
    EXPECT_EQ(wp_mem_used, 174 + 14 + 5);
    EXPECT_EQ(text(2), "then");
    EXPECT_EQ(add("zoo"), 3);
    // Recency entries of 't' and of later letters at or above the new number move up.
    set_slot(letter('t'), 0, 2);
    set_slot(letter('t'), 1, 1);
    set_slot(letter('z'), 0, 3);
    set_slot(letter('a'), 0, 1);  // an earlier letter is never touched
    // "tha" sorts before "the" and takes number 1, so 2 and 1 in the 't' list become 3 and 2, and
    // 3 under 'z' becomes 4.
    EXPECT_EQ(add("tha"), 1);
    EXPECT_EQ(text(1), "tha");
    EXPECT_EQ(text(2), "the");
    EXPECT_EQ(list(letter('t')), (std::vector<int>{3, 2}));
    EXPECT_EQ(list(letter('z')), (std::vector<int>{4}));
    EXPECT_EQ(list(letter('a')), (std::vector<int>{1}));
    EXPECT_EQ(wp_dict_changed, 1);
}

// The results tell the reasons apart: -1 for a word already stored, -4 for fewer than three
// letters, -5 for a first character that has no group, -2 for a word that does not fit. The image
// is compared after each one, so a refusal may not leave a half-built group behind.
TEST_F(WpStore, RefusedAddsChangeNothing) {
    add("the");
    add("thence");
    Bytes before = image();
    struct Case {
        const char *word;
        int result;
    } cases[] = {
        {"the", -1},
        {"th", -4},
        {"", -4},
        {"9ab", -5},
        {"the12345678901234567890123456789012", -2},  // a 31-byte tail fits, 32 does not
    };
    for (const Case &c : cases) {
        EXPECT_EQ(add(c.word), c.result) << c.word;
        EXPECT_EQ(image(), before) << c.word;
    }
    // The tail of 31 letters is the longest that fits. The word sorts between "the" and "thence",
    // hence number 2.
    EXPECT_EQ(add("theabcdefghijklmnopqrstuvwxyzabcde"), 2);
}

TEST_F(WpStore, DeletingTheLastWordsRemovesTheirGroupHeaders) {
    Bytes empty = image();
    add("tea");
    add("the");
    add("then");
    Bytes two = image();
    EXPECT_EQ(wp_delete_word("then"), 1);
    EXPECT_EQ(wp_delete_word("then"), 0);
    EXPECT_EQ(wp_delete_word("th"), 0);
    add("then");
    EXPECT_EQ(image(), two);
    // "the" goes first while "then" still holds their shared group; deleting "then" must remove
    // the third-letter and second-letter headers, and "tea" does the same for its own. The
    // first-letter headers stay, as in the empty image.
    for (const char *w : {"the", "then", "tea"}) EXPECT_EQ(wp_delete_word(w), 1) << w;
    EXPECT_EQ(image(), empty);
}

TEST_F(WpStore, DeletingRenumbersAndDropsTheWordFromItsList) {
    add("tea");
    add("the");
    add("zoo");
    wp_word_used(2);
    wp_word_used(1);
    wp_word_used(3);
    EXPECT_EQ(list(letter('t')), (std::vector<int>{1, 2}));
    // "tea" is word 1, so its entry leaves the 't' list and the 2 behind it becomes 1. The 3 under
    // 'z' becomes 2, because later letters are renumbered too.
    EXPECT_EQ(wp_delete_word("tea"), 1);
    EXPECT_EQ(list(letter('t')), (std::vector<int>{1}));
    EXPECT_EQ(list(letter('z')), (std::vector<int>{2}));
}

TEST_F(WpStore, FindingWordsAndPrefixes) {
    for (const char *w : {"help", "hello", "helmet", "word{rep", "wordy", "abc", "car"}) add(w);
    // abc, car, hello, helmet, help, word{rep, wordy
    EXPECT_EQ(wp_find_word("help"), 5);
    // An exact search does not accept a prefix, while wp_find_word_or_prefix below gives the
    // lowest number among the words that start with it: "hel" gives 3 for "hello".
    EXPECT_EQ(wp_find_word("hel"), 0);
    EXPECT_EQ(wp_find_word("helps"), 0);
    // A stored replacement appendix is not part of the word, on either side.
    int word = wp_find_word("word");
    EXPECT_GT(word, 0);
    EXPECT_EQ(text(word), "word{rep");
    EXPECT_EQ(wp_find_word("car{s"), 2);
    EXPECT_EQ(wp_find_word("abc"), 1);
    struct Case {
        const char *prefix;
        int first;
    } cases[] = {{"h", 3},    {"he", 3}, {"hel", 3}, {"hell", 3},  {"help", 5},
                 {"helq", 0}, {"x", 0},  {"wor", 6}, {"words", 0}, {"9", 0}};
    for (const Case &c : cases) EXPECT_EQ(wp_find_word_or_prefix(c.prefix), c.first) << c.prefix;
    EXPECT_EQ(wp_locate_entry(0), nullptr);
    // Numbers run from 1 to the word count, here 7, so 0 and 8 are the nearest values outside on
    // either side.
    EXPECT_EQ(wp_locate_entry(8), nullptr);
    uint8_t code[4];
    EXPECT_EQ(wp_get_word(99, code, nullptr), 0);
}

TEST_F(WpStore, AUseMovesTheWordFirstAndCountsIt) {
    add("tea", 5);
    add("the", 7);
    wp_word_used(1);
    wp_word_used(2);
    wp_word_used(1);
    // Word 1 was used twice but is listed once: a further use moves its entry to the front instead
    // of adding another. Its frequency still rises by one each time, from 5 to 7.
    EXPECT_EQ(list(letter('t')), (std::vector<int>{1, 2}));
    EXPECT_EQ(freq(1), 7);
    EXPECT_EQ(freq(2), 8);
    EXPECT_EQ(recent_flag(1), 1);
    // German with byte 138 bit 2 set counts no frequency; English ignores that bit.
    status.set_bit(138, 2, true);
    wp_word_used(1);
    EXPECT_EQ(freq(1), 8);
}

TEST_F(WpStore, A255thUseRescalesTheWholeLetterGroup) {
    add("tea", 255);
    add("the", 40);
    add("tie", 10);
    add("zoo", 200);
    // The frequency is a single byte, so a use at 255 cannot simply add one. The used word drops
    // to 136 and "the" from 40 to 24 although it is in another second-letter group, while 10 stays
    // 10. "zoo" has another first letter and keeps its 200.
    wp_word_used(1);
    EXPECT_EQ(freq(1), 136);
    EXPECT_EQ(freq(2), 24);
    EXPECT_EQ(freq(3), 10);
    EXPECT_EQ(freq(4), 200);
}

TEST_F(WpStore, AFullListDropsItsLastWordAndItsFlag) {
    // 'x' has 7 slots in English.
    int y = letter('x');
    ASSERT_EQ(wp_recency_cap(y), 7);
    const char *words[] = {"xaa", "xab", "xac", "xad", "xae", "xaf", "xag", "xah"};
    for (const char *w : words) add(w);
    for (int n = 1; n <= 7; n++) wp_word_used(n);
    EXPECT_EQ(list(y), (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
    // The eighth use pushes word 1 out of the seven slots. Its flag must be cleared with it, since
    // the flag in the entry and the list have to agree.
    wp_word_used(8);
    EXPECT_EQ(list(y), (std::vector<int>{8, 7, 6, 5, 4, 3, 2}));
    EXPECT_EQ(recent_flag(1), 0);
    EXPECT_EQ(recent_flag(8), 1);
}

TEST_F(WpStore, ListsOfDutchAndDanishStayInsideTheBlock) {
    for (int l : {5, 6}) {
        use_language(l);
        int total = 0, n = lang_def[l].num_chars;
        for (int i = 0; i < n; i++) total += wp_recency_cap(i);
        // 8192 slots of two bytes make 16384 bytes, the size of the saved recency file. A larger
        // sum would let the last letters' lists run past the block.
        EXPECT_EQ(total, 8192) << l;
        EXPECT_EQ(wp_recency_cap(n - 1), l == 5 ? 0 : 12) << l;
        EXPECT_EQ(wp_recency_cap(n - 2), l == 5 ? 5 : 30) << l;
    }
    // A letter without a list only counts the word's frequency.
    use_language(5);
    uint8_t c[4] = {0, 0, 3, 0};
    ASSERT_EQ(wp_add_word("\xEFsa", c), 1);
    // With a capacity of 0 there is no slot to write, so the recent flag must stay 0 as well.
    wp_word_used(1);
    EXPECT_EQ(freq(1), 4);
    EXPECT_EQ(recent_flag(1), 0);
}

TEST_F(WpStore, WordNumbersAbove32767AreRenumberedUnsigned) {
    // 33000 words of 'b' to 'e' (a first-letter group holds at most 65535 bytes), then one
    // before them all.
    char w[8];
    int n = 0;
    // The loops run in dictionary order, so each word gets the next number. A first letter gives
    // 26 * 26 * 13 = 8788 words of 5 bytes each, about 46800 bytes with headers; a full last loop
    // would need over 87000.
    for (char f = 'b'; f <= 'e' && n < 33000; f++)
        for (int a = 0; a < 26 && n < 33000; a++)
            for (int b = 0; b < 26 && n < 33000; b++)
                for (int c = 0; c < 13 && n < 33000; c++) {
                    snprintf(w, sizeof w, "%c%c%c%c", f, 'a' + a, 'a' + b, 'a' + c);
                    ASSERT_EQ(add(w), ++n) << w;
                }
    int e = letter('e');
    wp_word_used(33000);
    // Both numbers belong to 'e' words, which start at 26365. 32768 is the first value that turns
    // negative when a slot is read as signed 16 bits, and it would then escape renumbering.
    wp_word_used(32768);
    EXPECT_EQ(list(e), (std::vector<int>{32768, 33000}));
    std::string last = text(33000);
    EXPECT_EQ(add("abc"), 1);
    EXPECT_EQ(list(e), (std::vector<int>{32769, 33001}));
    EXPECT_EQ(text(33001), last);
    EXPECT_EQ(wp_delete_word("abc"), 1);
    EXPECT_EQ(list(e), (std::vector<int>{32768, 33000}));
}

TEST_F(WpStore, GroupFieldLimitsRefuseTheAdd) {
    // 511 words fill a third-letter group's word count.
    char w[8];
    // 511 is the largest value of the 9-bit count. At 6 bytes a word the group holds just 3070
    // bytes, so the count and not the size causes the refusal.
    for (int i = 0; i < 511; i++) {
        snprintf(w, sizeof w, "the%c%c", 'a' + i / 26, 'a' + i % 26);
        ASSERT_GT(add(w), 0) << i;
    }
    Bytes before = image();
    EXPECT_EQ(add("thezzz"), -2);
    EXPECT_EQ(image(), before);
    // A neighbouring third-letter group has its own count, so the next word still goes in.
    EXPECT_EQ(add("thf"), 512);
    // 4095 bytes in one third-letter group: 120 entries of a 30-byte tail reach it.
    std::string tail(28, 'q');
    int k = 0;
    // The bound of 200 ends the loop even if no add is refused, and the check below then fails.
    for (; k < 200; k++) {
        std::string word =
            "qqq" + std::string(1, char('a' + k / 26)) + std::string(1, char('a' + k % 26)) + tail;
        int r = add(word.c_str());
        if (r == -2) break;
        ASSERT_GT(r, 0);
    }
    // Each entry takes 4 code bytes and a 30-byte tail. With the 4-byte header, 120 entries make
    // 4084 bytes and one more would make 4118.
    EXPECT_EQ(k, (4095 - 4) / 34);
}

TEST_F(WpStore, CandidatesComeByRecencyThenFrequency) {
    add("hello", 10);
    add("helmet", 30);
    add("help", 20);
    add("hem", 50);
    // helmet 1? Words are in order hello, helmet, help, hem.
    status.set(137, 1, 3, 5);
    wp_word_used(3);  // help is used: recent
    EXPECT_EQ(wp_predict("hel"), 3);
    ASSERT_EQ(wp_recent_list.count, 1);
    EXPECT_EQ(wp_recent_list.e[0].number, 3);
    // "help" is already in the recent list and must not show up again among the frequent ones.
    // "helmet" with 30 comes before "hello" with 10.
    ASSERT_EQ(wp_frequent_list.count, 2);
    EXPECT_EQ(wp_frequent_list.e[0].number, 2);
    EXPECT_EQ(wp_frequent_list.e[1].number, 1);
    // R = 0: every candidate by frequency.
    status.set(137, 1, 3, 0);
    EXPECT_EQ(wp_predict("he"), 4);
    EXPECT_EQ(wp_recent_list.count, 0);
    std::vector<int> order;
    for (int i = 0; i < wp_frequent_list.count; i++) order.push_back(wp_frequent_list.e[i].number);
    // "help" now ranks by its frequency alone, 21 after its use, between "helmet" with 30 and
    // "hello" with 10.
    EXPECT_EQ(order, (std::vector<int>{4, 2, 3, 1}));
    EXPECT_EQ(wp_predict("x"), 0);
}

TEST_F(WpStore, SixRecentWordsLeaveNoRoomForFrequentOnes) {
    const char *words[] = {"haa", "hab", "hac", "had", "hae", "haf", "hag", "hah"};
    for (const char *w : words) add(w, 100);
    for (int n = 1; n <= 6; n++) wp_word_used(n);
    status.set(137, 1, 3, 6);
    // Both lists share six places. Words 7 and 8 match the prefix and have a frequency of 100, yet
    // find no place left.
    EXPECT_EQ(wp_predict("ha"), 6);
    EXPECT_EQ(wp_frequent_list.count, 0);
    // The most recent first.
    EXPECT_EQ(wp_recent_list.e[0].number, 6);
    EXPECT_EQ(wp_recent_list.e[5].number, 1);
}

TEST_F(WpStore, EqualFrequenciesKeepDictionaryOrder) {
    const char *words[] = {"caa", "cab", "cac", "cad", "cae", "caf", "cag"};
    for (const char *w : words) add(w, 9);
    status.set(137, 1, 3, 0);
    // Seven words match and the last one is dropped, so a tie may neither reorder words nor let a
    // later one displace an earlier one.
    EXPECT_EQ(wp_predict("ca"), 6);
    for (int i = 0; i < 6; i++) EXPECT_EQ(wp_frequent_list.e[i].number, i + 1);
}

TEST_F(WpStore, SaveAndLoadRoundTripByteForByte) {
    add("the", 3);
    add("then", 4);
    add("apple", 1);
    wp_word_used(2);
    Bytes img = image(), rec = recency();
    wp_dict_save();
    EXPECT_EQ(wp_dict_changed, 0);
    std::string file = dir.read("VOC/WP_DICT.ENG");
    EXPECT_EQ(Bytes(file.begin(), file.end()), img);
    EXPECT_EQ(dir.read("VOC/WP_REC.ENG").size(), 16384u);
    // Empties the store in memory, so the comparisons after the load can pass only with data from
    // the files.
    use_language(LA_ENGLISH);
    EXPECT_EQ(wp_dict_load(nullptr), 1);
    EXPECT_EQ(image(), img);
    EXPECT_EQ(recency(), rec);
    EXPECT_EQ(wp_dict_changed, 0);
    // The factory copy loads as changed, so the next save writes it as the working copy.
    dir.write("VOC/Default/WP_DICT.ENG", std::string(img.begin(), img.end()));
    dir.write("VOC/Default/WP_REC.ENG", std::string(rec.begin(), rec.end()));
    use_language(LA_ENGLISH);
    wp_dict_load_default();
    EXPECT_EQ(image(), img);
    EXPECT_EQ(wp_dict_changed, 1);
}

TEST_F(WpStore, AWorkingCopyThatIsThereIsNeverReplacedByTheFactoryCopy) {
    add("factory");
    wp_dict_save();
    std::string f = dir.read("VOC/WP_DICT.ENG"), r = dir.read("VOC/WP_REC.ENG");
    dir.write("VOC/Default/WP_DICT.ENG", f);
    dir.write("VOC/Default/WP_REC.ENG", r);
    use_language(LA_ENGLISH);
    add("mine");
    wp_dict_save();
    Bytes mine = image();
    std::string user = dir.read("VOC/WP_DICT.ENG");

    // No working copy: the factory copy stays, to be written as the working copy.
    std::filesystem::remove(dir.path() + "/VOC/WP_DICT.ENG");
    std::filesystem::remove(dir.path() + "/VOC/WP_REC.ENG");
    use_language(LA_ENGLISH);
    wp_dict_load_default();
    // The 0 alone does not tell a missing working copy from a damaged one. The changed flag does:
    // it stays 1 here and becomes 0 in the damaged case below.
    EXPECT_EQ(wp_dict_load_working_if_present(), 0);
    EXPECT_EQ(wp_dict_changed, 1);

    // A working copy: it is loaded and nothing needs writing.
    dir.write("VOC/WP_DICT.ENG", user);
    // The saved recency file suits either dictionary, as neither word had been used when it was
    // written.
    dir.write("VOC/WP_REC.ENG", r);
    use_language(LA_ENGLISH);
    wp_dict_load_default();
    EXPECT_EQ(wp_dict_load_working_if_present(), 1);
    EXPECT_EQ(image(), mine);
    EXPECT_EQ(wp_dict_changed, 0);

    // A damaged working copy is not loaded, and not overwritten either.
    dir.write("VOC/WP_DICT.ENG", "damaged");
    use_language(LA_ENGLISH);
    wp_dict_load_default();
    EXPECT_EQ(wp_dict_load_working_if_present(), 0);
    // The factory load had set this flag; clearing it means no write is due that would replace the
    // damaged file.
    EXPECT_EQ(wp_dict_changed, 0);
    EXPECT_EQ(dir.read("VOC/WP_DICT.ENG"), "damaged");
}

TEST_F(WpStore, AFailedSaveKeepsTheChangedFlag) {
    add("the");
    // The dictionary file is 188 bytes long, so the write breaks off inside it. No partial file
    // may remain under its name, and the flag must stay set so that a later save tries again.
    file_fail_after_bytes_for_test(10);
    wp_dict_save();
    file_fail_after_bytes_for_test(-1);
    EXPECT_EQ(wp_dict_changed, 1);
    EXPECT_FALSE(dir.exists("VOC/WP_DICT.ENG"));
    wp_dict_save();
    EXPECT_EQ(wp_dict_changed, 0);
}

TEST_F(WpStore, DamagedFilesLeaveTheStoreAsItWas) {
    add("the");
    add("then");
    Bytes good = image();
    Bytes rec(16384, 0);
    auto put = [&](const Bytes &d, const Bytes &r) {
        dir.write("VOC/WP_DICT.ENG", std::string(d.begin(), d.end()));
        dir.write("VOC/WP_REC.ENG", std::string(r.begin(), r.end()));
    };
    auto mutate = [&](size_t at, uint8_t v) {
        Bytes d = good;
        d[at] = v;
        return d;
    };
    // From t on, the first-letter header takes 6 bytes, the second-letter header the next 6 and
    // the third-letter header the 4 from t + 12.
    size_t t = 6 * size_t(letter('t'));
    Bytes rec_big = rec;
    // The dictionary holds two words, so 3 is the smallest number that is out of range.
    rec_big[0] = 3;  // a word number beyond the dictionary
    struct Case {
        const char *what;
        Bytes dict, rec;
    } cases[] = {
        {"a letter out of order", mutate(0, 'x'), rec},
        {"a first-letter size past the end", mutate(t + 4, 0xF0), rec},
        {"a zero group size", mutate(t + 4, 0), rec},
        {"a word count that does not add up", mutate(t + 2, 5), rec},
        {"a third-letter size past its group", mutate(t + 14, 0xFF), rec},
        {"a tail length past its group", mutate(t + 15, 31), rec},
        {"no end group", Bytes(good.begin(), good.end() - 6), rec},
        {"bytes after the end group",
         [&] {
             Bytes d = good;
             d.push_back(0);
             return d;
         }(),
         rec},
        {"a recency entry past the word count", good, rec_big},
        {"a recency file too large", good, Bytes(16386, 0)},
        {"a dictionary file too large", Bytes(WP_MAX_MEM + 1, 0), rec},
    };
    // The store gets a word that the files lack, so a load that copies anything before its checks
    // are complete shows up in the image.
    use_language(LA_ENGLISH);
    add("apple");
    Bytes before = image();
    for (const Case &c : cases) {
        put(c.dict, c.rec);
        // Set again for each case, so that a refused load which clears the flag is noticed.
        wp_dict_changed = 1;
        EXPECT_EQ(wp_dict_load(nullptr), 0) << c.what;
        EXPECT_EQ(image(), before) << c.what;
        EXPECT_EQ(wp_dict_changed, 1) << c.what;
    }
    std::filesystem::remove(dir.path() + "/VOC/WP_REC.ENG");
    put(good, rec);
    // A sound dictionary without its recency file is refused as well: the two load together or not
    // at all.
    std::filesystem::remove(dir.path() + "/VOC/WP_REC.ENG");
    EXPECT_EQ(wp_dict_load(nullptr), 0);
    EXPECT_EQ(image(), before);
    put(good, rec);
    // The same dictionary loads once both files are there, which shows that the refusals came from
    // the damage and not from the test data.
    EXPECT_EQ(wp_dict_load(nullptr), 1);
    EXPECT_EQ(image(), good);
}

}  // namespace
