// Copying and erasing sequence families from a menu, by scripted input: the selections come
// from the key ring, the boxes and menu rows from the script.

#include "vocabulary/seq_family.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/window.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/status.h"
#include "tests/device_support.h"
#include "tests/vocabulary/icon_keys_fixture.h"
#include "ui/Editor.h"
#include "ui/menu.h"

namespace {

int g_first_page_hits = 0;
void first_page_row(int event, int) {
    if (event == ME_ACTIVATE) g_first_page_hits++;
}

// Two pages like the USER AREA MENU's: the family rows on keys 4 and 5 of the second.
const DevMenuRow kMenu[] = {
    {first_page_row, 559, 0x00, 1, 7},
    {menu_more_items, 583, 0x06, 7, 0},
    {menu_item_close, 560, 0x26, 9, MS_PAGE_END},
    {seq_family_copy_row, 687, 0x03, 4, 7},
    {seq_family_erase_row, 688, 0x13, 5, 7},
    {menu_more_items, 583, 0x06, 7, 0},
    {menu_item_close, 560, 0x26, 9, MS_PAGE_END},
};

constexpr int OK_KEY = 129, CANCEL_KEY = 130;
constexpr char YES = '8', NO = '9', BOX_OK = '8';

struct Family : IconKeysFixture {
    void SetUp() override {
        IconKeysFixture::SetUp();
        plat_set_window(&win);
        status_reset_for_test();
        FlushKeys();
        create_workspace_editor();
        crntedit = workspace;
        g_first_page_hits = 0;
    }
    void TearDown() override {
        EXPECT_EQ(in_menu, 0);
        status_reset_for_test();
        IconKeysFixture::TearDown();
        plat_set_window(nullptr);
    }
    // Opens page 2, runs the row (key '4' copy, '5' erase) with the sequences pressed on
    // the key ring (each ended by OK) and the box answers; then checks that the menu came
    // back on its first page and closes it.
    void run_row(char row, const std::vector<Bytes> &sequences, const std::string &answers) {
        for (const Bytes &s : sequences) {
            for (uint8_t k : s) PushKey(k, 1);
            if (s.back() != CANCEL_KEY) PushKey(OK_KEY, 1);
        }
        std::vector<InputItem> items = {CH('7'), CH(row)};
        for (char a : answers) items.push_back(CH(a));
        items.push_back(CH('1'));
        items.push_back(CH('9'));
        getnext_script_for_test(items.data(), int(items.size()));
        int hits = g_first_page_hits;
        menu_run(kMenu, 7, "USER AREA MENU", 1, 1, 0);
        EXPECT_EQ(getnext_script_left_for_test(), 0) << msgbox_text;
        EXPECT_EQ(g_first_page_hits, hits + 1) << "not back on the first page";
        EXPECT_EQ(status.get(10, 1, 2), unsigned(MODE_SEMBLEX));
        EXPECT_EQ(smblx_seq_len, 0);
        getnext_reset_for_test();
        FlushKeys();
    }
    FakeWindow win;
};

const std::string kLink1 = {0, 5}, kLink2 = {0, 9};

TEST_F(Family, CopyLengthensEachSequenceAndRefusesOneTooLong) {
    store(COMM_AREA, {1}, "a");
    store(COMM_AREA, {1, 3}, "b");
    store(COMM_AREA, {1, 3, 4}, "c");
    store(COMM_AREA, {1, 2, 3, 4, 5}, "e");
    store(COMM_AREA, {2, 3}, "other");
    store(ACT_AREA, {'L', 1}, kLink1);
    store(ACT_AREA, {'L', 1, 3}, kLink2);
    store(ACT_AREA, {'L', 1, 3, 4, 2}, kLink1);  // its copy would be 6 bytes long
    run_row('4', {{1}, {6, 7}}, {BOX_OK});
    EXPECT_EQ(read(COMM_AREA, {6, 7}), "a");
    EXPECT_EQ(read(COMM_AREA, {6, 7, 3}), "b");
    EXPECT_EQ(read(COMM_AREA, {6, 7, 3, 4}), "c");
    EXPECT_EQ(read(COMM_AREA, {1, 3}), "b");  // the sources stay
    EXPECT_EQ(keys(COMM_AREA).size(), 8u);
    EXPECT_STREQ(msgbox_text, "Cannot copy to\nI6 I7 I2 I3 I4 I5\nToo many icons.");
    EXPECT_EQ(win.beeps, 1);
    EXPECT_EQ(read(ACT_AREA, {'L', 6, 7}), kLink1);
    EXPECT_EQ(read(ACT_AREA, {'L', 6, 7, 3}), kLink2);
    EXPECT_EQ(keys(ACT_AREA).size(), 5u);
}

TEST_F(Family, CopyStopsBeforeWritingWhenToEqualsFromOrIsStored) {
    store(COMM_AREA, {1, 3}, "b");
    store(COMM_AREA, {6}, "stored");
    std::string before = image(COMM_AREA);
    run_row('4', {{1}, {1}}, {BOX_OK});
    EXPECT_STREQ(msgbox_text, prompt_text(491));
    run_row('4', {{1}, {6}}, {BOX_OK});
    EXPECT_STREQ(msgbox_text, prompt_text(493));
    EXPECT_EQ(image(COMM_AREA), before);
    // A cancelled selection ends it too.
    run_row('4', {{1}, {6, CANCEL_KEY}}, {});
    EXPECT_EQ(image(COMM_AREA), before);
}

TEST_F(Family, SequencesThatWouldBeHiddenAreCountedAndSkipped) {
    store(COMM_AREA, {1}, "a");
    store(COMM_AREA, {1, 3}, "b");
    store(COMM_AREA, {6, 9}, "z");  // TO's first icon already begins a stored sequence
    run_row('4', {{1}, {6, 8}}, {BOX_OK});
    EXPECT_STREQ(msgbox_text,
                 "2 of 2 sequences not copied because they would be hidden by other sequences.");
    EXPECT_EQ(keys(COMM_AREA).size(), 3u);
}

// FROM itself is not stored here: its copy would be TO, which stops a second copy at once.
TEST_F(Family, ASecondCopyAsksOnceAndNoLeavesEverything) {
    store(COMM_AREA, {1, 3}, "b");
    store(COMM_AREA, {1, 4}, "c");
    store(ACT_AREA, {'L', 1}, kLink1);
    run_row('4', {{1}, {6, 7}}, {});
    ASSERT_EQ(read(COMM_AREA, {6, 7, 3}), "b");
    // Changed sources, copied again: one question for both sequences and the link.
    for (const Bytes &k : {Bytes{1, 3}, Bytes{1, 4}, Bytes{'L', 1}})
        db_delete(k[0] == 'L' ? ACT_AREA : COMM_AREA, k.data(), int(k.size()));
    store(COMM_AREA, {1, 3}, "b2");
    store(COMM_AREA, {1, 4}, "c2");
    store(ACT_AREA, {'L', 1}, kLink2);
    std::string comm = image(COMM_AREA), act = image(ACT_AREA);
    run_row('4', {{1}, {6, 7}}, {NO});
    EXPECT_STREQ(msgbox_text, prompt_text(492));
    EXPECT_EQ(image(COMM_AREA), comm);
    EXPECT_EQ(image(ACT_AREA), act);
    run_row('4', {{1}, {6, 7}}, {YES});
    EXPECT_EQ(read(COMM_AREA, {6, 7, 3}), "b2");
    EXPECT_EQ(read(COMM_AREA, {6, 7, 4}), "c2");
    EXPECT_EQ(read(ACT_AREA, {'L', 6, 7}), kLink2);
}

TEST_F(Family, OverwritingInAFullAreaKeepsTheOldRecord) {
    store(COMM_AREA, {1, 3}, "a");
    run_row('4', {{1}, {6}}, {});
    db_delete(COMM_AREA, Bytes{1, 3}.data(), 2);
    store(COMM_AREA, {1, 3}, std::string(40, 'n'));
    int i = 0;
    for (int size : {8000, 1000, 100, 10, 1}) {
        std::string m(size_t(size), 'x');
        while (store(SPELL_AREA, {uint8_t(i >> 8), uint8_t(i), 7, 7}, m) == DB_OK) i++;
    }
    run_row('4', {{1}, {6}}, {YES});
    EXPECT_EQ(read(COMM_AREA, {6, 3}), "a");
    EXPECT_STREQ(status_msg_text(), prompt_text(480));
    EXPECT_EQ(win.beeps, 1);
}

TEST_F(Family, ARecordingIsCopiedWithItsSequence) {
    std::filesystem::create_directories(dir.path() + "/RSP/1");
    std::ofstream(dir.path() + "/RSP/1/M01.WAV") << "RIFF-sound";
    store(COMM_AREA, {1}, "", nullptr, nullptr, 1);
    store(COMM_AREA, {1, 3}, "no file", nullptr, nullptr, 1);
    run_row('4', {{1}, {6}}, {});
    uint8_t *buf = nullptr;
    int flag = -1;
    db_read(COMM_AREA, Bytes{6}.data(), 1, &buf, nullptr, nullptr, &flag);
    if (buf) buf_free(&buf);
    EXPECT_EQ(flag, 1);
    std::ifstream copy(dir.path() + "/RSP/1/M06.WAV");
    std::string content((std::istreambuf_iterator<char>(copy)), {});
    EXPECT_EQ(content, "RIFF-sound");
    // A source without its file is copied as a plain message.
    db_read(COMM_AREA, Bytes{6, 3}.data(), 2, &buf, nullptr, nullptr, &flag);
    if (buf) buf_free(&buf);
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/RSP/1/M0603.WAV"));
}

TEST_F(Family, EraseTakesThePrefixItsFamilyAndTheirLinks) {
    store(COMM_AREA, {1}, "a");
    store(COMM_AREA, {1, 3}, "b");
    store(COMM_AREA, {1, 3, 4}, "c");
    store(COMM_AREA, {2}, "kept");
    store(ACT_AREA, {'L', 1}, kLink1);
    store(ACT_AREA, {'L', 1, 3}, kLink1);
    store(ACT_AREA, {'L', 2}, kLink2);
    std::string comm = image(COMM_AREA);
    run_row('5', {{1}}, {NO});
    EXPECT_EQ(image(COMM_AREA), comm);
    EXPECT_EQ(std::string(msgbox_text),
              "Do you really want to erase all sequences beginning with\nI1?");
    run_row('5', {{1}}, {YES});
    EXPECT_EQ(keys(COMM_AREA), (std::vector<Bytes>{{2}}));
    EXPECT_EQ(keys(ACT_AREA), (std::vector<Bytes>{{'L', 2}}));
    EXPECT_EQ(win.beeps, 0);
}

}  // namespace
