// Activities: the records of area 6, numbering, frames, the list of shown activities and
// the activity keys.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/exec.h"
#include "runtime/prompts.h"
#include "tests/vocabulary/activity_fixture.h"
#include "vocabulary/activity_fn.h"
#include "vocabulary/activity_frame.h"

namespace {

using Activities = ActivityFixture;

std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s += char(c);
    return s;
}

TEST_F(Activities, RecordsAreLaidOutByteForByte) {
    ASSERT_EQ(act_create("Zoo", "zoo", 0x123), DB_OK);
    ASSERT_EQ(act_create("Farm", "farm", 5), DB_OK);
    ASSERT_EQ(act_store_more_key(5, 0), DB_OK);
    // The newest activity stands first; numbers are little-endian in the directory.
    EXPECT_EQ(read(ACT_AREA, {'D'}), bytes({5, 0, 0x23, 0x01}));
    // The header: shown, one frame; its key carries the number high byte first.
    EXPECT_EQ(read(ACT_AREA, {'H', 0x01, 0x23}), bytes({1, 1}));
    char label[33], icon[9];
    uint32_t shown = 9;
    EXPECT_EQ(act_read_header(0x123, &shown, label, icon), 2);
    EXPECT_EQ(shown, 1u);
    EXPECT_STREQ(label, "Zoo");
    EXPECT_STREQ(icon, "zoo");
    // The MORE key: MORE-ITEMS as key 7.
    uint8_t *buf = nullptr;
    int flag = -1;
    EXPECT_EQ(db_read(ACT_AREA, key_of(5, 0, 7).data(), 4, &buf, label, icon, &flag), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), 2), bytes({0xA4, 44}));
    EXPECT_STREQ(label, "MORE");
    EXPECT_STREQ(icon, "fastfwrd");
    EXPECT_EQ(flag, 0);
    buf_free(&buf);
    // The number handed out last lives in area 2, little-endian.
    store(SPELL_AREA, {'A'}, bytes({0x22, 0x01}));
    EXPECT_EQ(act_new_number(), 0x124);
    EXPECT_EQ(read(SPELL_AREA, {'A'}), bytes({0x24, 0x01}));
    EXPECT_EQ(NumberOfActivities(), 2);
    EXPECT_EQ(act_position_of(0x123), 1);
    EXPECT_EQ(act_find_by_name("Farm"), 5);
    EXPECT_EQ(act_find_by_name("farm"), -1);
}

TEST_F(Activities, NewNumberSkipsTakenNumbersAndWraps) {
    struct Case {
        const char *what;
        int last;  // -1: no record yet
        std::vector<int> taken;
        bool all_taken;
        int expect;
    } cases[] = {
        {"empty area", -1, {}, false, 0},
        {"after the last", 5, {}, false, 6},
        {"a taken run skipped", 5, {6, 7, 8}, false, 9},
        {"3999 wraps to 0", 3999, {}, false, 0},
        {"wrap skips taken", 3998, {3999, 0, 1}, false, 2},
        {"all taken", 17, {}, true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db_clear_area(ACT_AREA);
        db_clear_area(SPELL_AREA);
        if (c.last >= 0) store(SPELL_AREA, {'A'}, bytes({c.last & 0xFF, c.last >> 8}));
        for (int n : c.taken) ASSERT_EQ(act_write_header(n, 0x101, "t", nullptr), DB_OK);
        if (c.all_taken) {
            for (int n = 0; n < MAX_ACTIVITIES; n++)
                ASSERT_EQ(act_write_header(n, 0x101, nullptr, nullptr), DB_OK);
        }
        EXPECT_EQ(act_new_number(), c.expect);
        if (c.expect >= 0) {
            EXPECT_EQ(read(SPELL_AREA, {'A'}), bytes({c.expect & 0xFF, c.expect >> 8}));
        }
    }
}

TEST_F(Activities, AbsentRecordsReadAsEmpty) {
    EXPECT_EQ(NumberOfActivities(), 0);
    EXPECT_EQ(act_at_position(0), -1);
    EXPECT_EQ(act_frame_count(7), 0);
    char label[33] = "x", icon[9] = "y";
    uint32_t shown = 1, recorded = 1;
    EXPECT_EQ(act_read_header(7, &shown, label, icon), -1);
    EXPECT_EQ(shown, 0u);
    EXPECT_STREQ(label, "");
    EXPECT_STREQ(icon, "");
    uint8_t *buf = static_cast<uint8_t *>(buf_get(1, 64));
    buf[0] = 'q';
    strcpy(label, "x");
    EXPECT_EQ(act_read_key(7, 0, 0, &buf, label, icon, &recorded), -1);
    EXPECT_EQ(buf[0], 0);
    EXPECT_STREQ(label, "");
    EXPECT_EQ(recorded, 0u);
    buf_free(&buf);
    // A header with an empty message has no frames.
    store(ACT_AREA, {'H', 0, 7}, "");
    EXPECT_EQ(act_frame_count(7), 0);
}

TEST_F(Activities, ABadHeaderIsRepairedByCountingFrames) {
    store(ACT_AREA, {'H', 0, 9}, bytes({0, 1, 1}), "Odd", "odd");
    put_key(9, 0, 0, "a");
    put_key(9, 2, 5, "b");
    EXPECT_EQ(act_frame_count(9), 3);
    EXPECT_EQ(read(ACT_AREA, {'H', 0, 9}), bytes({0, 3}));
    char label[33];
    act_read_header(9, nullptr, label, nullptr);
    EXPECT_STREQ(label, "Odd");
    // Without any key record one frame stands.
    store(ACT_AREA, {'H', 0, 10}, "x");
    EXPECT_EQ(act_frame_count(10), 1);
}

TEST_F(Activities, DeletingAFrameMovesTheLaterFramesWithTheirRecordings) {
    make(5, "Three", 3);
    put_key(5, 0, 0, "zero");
    put_key(5, 1, 0, "one", "L1", 1);
    put_key(5, 2, 3, "two", nullptr, 1);
    put_recording(5, 1, 0, "wav-one");
    put_recording(5, 2, 3, "wav-two");
    put_recording(5, 0, 0, "stale");  // a file whose record says no recording stays out
    act_delete_frame(5, 0);
    EXPECT_EQ(act_frame_count(5), 2);
    EXPECT_EQ(key_msg(5, 0, 0), "one");
    EXPECT_EQ(act_key_recorded(5, 0, 0), 1);
    EXPECT_EQ(key_msg(5, 1, 3), "two");
    EXPECT_EQ(key_msg(5, 2, 3), "<absent>");
    EXPECT_EQ(dir.read(rec_name(5, 0, 0)), "wav-one");
    EXPECT_EQ(dir.read(rec_name(5, 1, 3)), "wav-two");
    EXPECT_FALSE(dir.exists(rec_name(5, 1, 0)));
    EXPECT_FALSE(dir.exists(rec_name(5, 2, 3)));
}

TEST_F(Activities, DeletingAnActivityKeepsItsNeighboursRecordings) {
    make(5, "Five", 2);
    make(7, "Seven");  // the same high byte (0)
    put_key(5, 1, 2, "m", nullptr, 1);
    put_key(7, 0, 0, "n", nullptr, 1);
    put_recording(5, 1, 2, "w5");
    put_recording(7, 0, 0, "w7");
    act_delete(5);
    EXPECT_EQ(directory(), std::vector<int>{7});
    EXPECT_EQ(read(ACT_AREA, {'H', 0, 5}), "<absent>");
    EXPECT_EQ(key_msg(5, 1, 2), "<absent>");
    EXPECT_FALSE(dir.exists(rec_name(5, 1, 2)));
    EXPECT_EQ(dir.read(rec_name(7, 0, 0)), "w7");
    EXPECT_EQ(key_msg(7, 0, 0), "n");
}

TEST_F(Activities, SetActivityFollowsTheDynamicRules) {
    enum { CUR = 3, DYN = 4, OTHER = 5, UNKNOWN = 9 };
    // Before each case: CUR current at frame 2; DYN shown as dynamic only for its own case.
    struct Case {
        int from_link, link_flag, temporary, list, number;
        int cur, dyn, list_after, frame_after, beeps;
    } cases[] = {
        // not dynamic
        {0, 0, 0, 0, CUR, CUR, -1, 0, 2, 0},      // the current one: nothing
        {0, 0, 0, 1, CUR, CUR, -1, 0, 0, 0},      // in list mode it is chosen again
        {0, 0, 1, 0, OTHER, OTHER, -1, 0, 0, 0},  // T does not matter
        {0, 0, 0, 1, UNKNOWN, CUR, -1, 1, 2, 1},  // not in the directory: only a beep
        // dynamic, temporary: shown beside the current activity
        {1, 0, 1, 0, OTHER, CUR, OTHER, 0, 2, 0},
        {0, 1, 1, 0, OTHER, CUR, OTHER, 0, 2, 0},  // from a key of the shown dynamic one
        {1, 0, 1, 0, DYN, CUR, DYN, 0, 2, 0},      // already shown: nothing
        {1, 0, 1, 1, UNKNOWN, CUR, -1, 1, 2, 1},
        // dynamic, permanent: it becomes current
        {1, 0, 0, 0, CUR, CUR, -1, 0, 2, 0},
        {1, 0, 0, 1, CUR, CUR, -1, 0, 0, 0},
        {1, 0, 0, 0, OTHER, OTHER, -1, 0, 0, 0},
    };
    make(CUR, "c");
    make(DYN, "d");
    make(OTHER, "o");
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.from_link << c.link_flag << c.temporary << c.list << " n=" << c.number);
        status.set_u16(168, CUR);
        status.b[170] = 2;
        status.set_bit(31, 5, c.temporary);
        status.set_bit(31, 0, c.list);
        act_dynamic = c.number == DYN ? DYN : -1;
        act_link_flag = c.link_flag;
        int beeps = win.beeps;
        act_set_activity(c.number, c.from_link);
        EXPECT_EQ(status.u16(168), c.cur);
        EXPECT_EQ(act_dynamic, c.dyn);
        EXPECT_EQ(status.get_activity(), unsigned(c.list_after));
        EXPECT_EQ(status.b[170], c.frame_after);
        EXPECT_EQ(win.beeps - beeps, c.beeps);
        act_link_flag = 0;
    }
}

TEST_F(Activities, MoreItemsWrapsFrames) {
    make(3, "c", 3);
    make(4, "d", 2);
    status.set_u16(168, 3);
    status.b[170] = 255;  // read as frame 0
    std::vector<int> seen;
    for (int i = 0; i < 4; i++) {
        act_more_items();
        seen.push_back(status.b[170]);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    act_dynamic = 4;
    act_dynamic_frame = 1;
    act_more_items();
    EXPECT_EQ(act_dynamic_frame, 0);
    EXPECT_EQ(status.b[170], 1);
    // Outside icon-sequence entry nothing moves.
    status.set(10, 1, 2, MODE_SPELL);
    act_more_items();
    EXPECT_EQ(act_dynamic_frame, 0);
}

TEST_F(Activities, TheListPagesByEightShownActivities) {
    struct Case {
        int count;
        std::vector<int> hidden;  // directory positions
        std::vector<int> first;   // act_first_shown after each MORE-ITEMS
    } cases[] = {
        {8, {}, {0, 0}},
        {9, {}, {8, 0}},
        {17, {}, {8, 16, 0}},
        // Hidden positions take no cell: the ninth shown one is at position 10.
        {12, {2, 5}, {10, 0}},
    };
    status.set_bit(31, 0, true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        db_clear_area(ACT_AREA);
        for (int i = 0; i < c.count; i++) {
            bool hide = std::find(c.hidden.begin(), c.hidden.end(), i) != c.hidden.end();
            make(100 + i, "a", 1, hide ? 0 : 1);
        }
        act_build_list();
        act_first_shown = -1;
        std::vector<int> seen;
        for (size_t i = 0; i < c.first.size(); i++) {
            act_more_items();
            seen.push_back(act_first_shown);
        }
        EXPECT_EQ(seen, c.first);
    }
}

TEST_F(Activities, ListKeysSkipHiddenActivities) {
    make(10, "a");
    make(11, "b", 1, 0);
    make(12, "c");
    make(13, "d", 1, 0);
    make(14, "e");
    act_build_list();
    status.set_bit(31, 0, true);
    act_first_shown = 0;
    EXPECT_EQ(act_list_pick(0), 10);
    EXPECT_EQ(act_list_pick(1), 12);
    EXPECT_EQ(act_list_pick(2), 14);
    EXPECT_EQ(act_list_pick(3), -1);
    act_first_shown = -1;
    EXPECT_EQ(act_list_pick(0), -1);
    // Choosing from the list makes the activity current at frame 0, list mode off.
    act_first_shown = 1;
    status.b[170] = 4;
    act_choose_from_list(0);
    EXPECT_EQ(status.u16(168), 12);
    EXPECT_EQ(status.b[170], 0);
    EXPECT_EQ(status.get_activity(), 0u);
    status.set_bit(31, 0, true);
    int beeps = win.beeps;
    act_choose_from_list(5);
    EXPECT_EQ(win.beeps - beeps, 1);
    EXPECT_EQ(status.u16(168), 12);
}

TEST_F(Activities, ADamagedDirectoryEntryStaysHidden) {
    make(1, "a");
    // 4000 cannot be a number: it is neither listed nor handed to the numbered operations.
    store(ACT_AREA, {'D'}, bytes({1, 0, 0xA0, 0x0F}));
    act_build_list();
    EXPECT_FALSE(act_list_valid(1));
    status.set_bit(31, 0, true);
    act_first_shown = 0;
    EXPECT_EQ(act_list_pick(1), -1);
    act_show_frame();
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(Activities, HitTestGivesTheActivityKeyAndItsBox) {
    KeyHighlight box;
    EXPECT_EQ(act_list_hit(100, 200, &box), -1);  // no activities
    make(1, "a");
    for (bool bar : {true, false}) {
        status.set_bit(30, 7, bar);
        box = KeyHighlight{};
        box.on = 7;
        EXPECT_EQ(act_list_hit(50 + 80 * 3 + 5, 200, &box), 163);
        EXPECT_EQ(box.x, 290);
        EXPECT_EQ(box.y, bar ? 154 : 182);
        EXPECT_EQ(box.style, 12);
        EXPECT_EQ(box.pos, 3);
        EXPECT_EQ(box.on, 7);  // not touched
    }
    EXPECT_EQ(act_list_hit(50, 200, nullptr), 160);
    EXPECT_EQ(act_list_hit(689, 200, nullptr), 167);
}

TEST_F(Activities, TheFrameDrawsKeysAndMarksEmptyOnes) {
    make(2, "x");
    put_key(2, 0, 0, "hello");
    put_key(2, 0, 1, "", nullptr, 1);  // recorded without text: not empty
    status.set_u16(168, 2);
    status.set_bit(30, 7, true);
    act_frame_drawn = 0;
    act_show_frame();
    EXPECT_EQ(act_frame_drawn, 1);
    // An empty cell is erased to the display colour, a used one shows its cell picture.
    uint32_t empty = palette_rgb(247);
    EXPECT_NE(disp_pixel(50 + 10, 154 + 10), empty);
    EXPECT_NE(disp_pixel(130 + 10, 154 + 10), empty);
    EXPECT_EQ(disp_pixel(50 + 80 * 4 + 10, 154 + 10), empty);
    // In list mode with activities, the list starts at the first position.
    status.set_bit(31, 0, true);
    act_build_list();
    act_show_frame();
    EXPECT_EQ(act_first_shown, 0);
}

}  // namespace
