// Storing messages under icon sequences, erasing them, and the recording menu.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/pump.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "runtime/exec.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "tests/device_support.h"
#include "tests/vocabulary/icon_keys_fixture.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/smblx.h"
#include "vocabulary/store_menu.h"

namespace {

constexpr int ROW_TYPE = '2', ROW_TEXT = '3', ROW_RECORD = '5';
constexpr int FN_CLEAR_DISPLAY = 58;

struct Store : IconKeysFixture {
    void SetUp() override {
        IconKeysFixture::SetUp();
        plat_set_window(&win);
        status_reset_for_test();
        FlushKeys();
        colour_setting_default(status, -1);
        smblx_init();
        globals.MicGain.value = 4;
        store_rec_info = StoreRecInfo{};
        create_workspace_editor();
        crntedit = workspace;
    }
    void TearDown() override {
        EXPECT_EQ(in_menu, 0);
        status_reset_for_test();
        IconKeysFixture::TearDown();
        plat_set_window(nullptr);
    }

    // The STORE menu on a given sequence, driven by the script.
    static void store_on(const Bytes &seq, std::initializer_list<InputItem> items) {
        script(items);
        store_menu(0, seq.data(), int(seq.size()));
        EXPECT_EQ(getnext_script_left_for_test(), 0);
    }
    static int flag_of(const Bytes &key) {
        uint8_t *buf = nullptr;
        int flag = -1;
        db_read(COMM_AREA, key.data(), int(key.size()), &buf, nullptr, nullptr, &flag);
        if (buf) buf_free(&buf);
        return flag;
    }
    static std::string status_text() { return status_msg_showing() ? status_msg_text() : ""; }
    // Fills the main block from another area until fewer than 8 bytes are left.
    static void fill_database() {
        int i = 0;
        for (int size : {8000, 1000, 100, 10, 1}) {
            std::string m(size_t(size), 'x');
            while (store(SPELL_AREA, {uint8_t(i >> 8), uint8_t(i), 7}, m) == DB_OK) i++;
        }
        ASSERT_LT(db_block_room(COMM_AREA), 8);
    }

    FakeWindow win;
};

const Bytes kSeq = {1, 2};

// ---- storing ----

TEST_F(Store, NewMessageIsStoredUnderTheSequence) {
    store_on(kSeq, {CH(ROW_TEXT), CH('H'), CH('i'), FN(FN_OK), FN(FN_OK)});
    EXPECT_EQ(read(COMM_AREA, kSeq), "Hi");
    EXPECT_EQ(flag_of(kSeq), 0);
    EXPECT_EQ(store_rec_info.letter, 'M');
    EXPECT_EQ(store_rec_info.key_len, 2u);
    EXPECT_EQ(win.beeps, 0);
}

TEST_F(Store, SequencePickedFirstWhenNoneIsGiven) {
    PushKey(1, 1);
    PushKey(2, 1);
    PushKey(129, 1);
    script({CH(ROW_TEXT), CH('a'), FN(FN_OK), FN(FN_OK)});
    store_menu(0, nullptr, -1);
    EXPECT_EQ(read(COMM_AREA, kSeq), "a");
    // A cancelled pick ends before the menu.
    PushKey(1, 1);
    PushKey(130, 1);
    script({});
    store_menu(0, nullptr, -1);
    EXPECT_EQ(smblx_seq_len, 0);
    EXPECT_EQ(keys(COMM_AREA).size(), 1u);
}

TEST_F(Store, EditingReplacesAndEmptyTextErases) {
    store(COMM_AREA, kSeq, "Hi");
    store_on(kSeq, {CH(ROW_TEXT), CH('!'), FN(FN_OK), FN(FN_OK)});
    EXPECT_EQ(read(COMM_AREA, kSeq), "Hi!");
    store_on(kSeq, {CH(ROW_TEXT), FN(FN_CLEAR_DISPLAY), FN(FN_OK), FN(FN_OK)});
    EXPECT_EQ(read(COMM_AREA, kSeq), "<absent>");
    // An empty text on a new sequence stores nothing.
    store_on(kSeq, {FN(FN_OK)});
    EXPECT_TRUE(keys(COMM_AREA).empty());
}

TEST_F(Store, CancelLeavesTheRecord) {
    store(COMM_AREA, kSeq, "Hi", nullptr, nullptr, 1);
    store_on(kSeq, {CH(ROW_TEXT), CH('x'), FN(FN_OK), CH(ROW_TYPE), FN(FN_CANCEL)});
    EXPECT_EQ(read(COMM_AREA, kSeq), "Hi");
    EXPECT_EQ(flag_of(kSeq), 1);
}

TEST_F(Store, ItemsOfAStoredMessageSurviveAnEdit) {
    const std::string msg =
        "A\xA4\x34"
        "B\xA5\x14\x24";  // LEFT, ACTIVATE KEY(D3)
    store(COMM_AREA, kSeq, msg);
    store_on(kSeq, {CH(ROW_TEXT), FN(FN_OK), FN(FN_OK)});
    EXPECT_EQ(read(COMM_AREA, kSeq), msg);
}

// A stored message opens in the text entry only when it fits there whole: a cut copy would
// lose its end when stored again.
TEST_F(Store, LongMessagesAreEditedWholeOrNotAtAll) {
    std::string ups, clears;
    for (int i = 0; i < 600; i++) ups += "\xA4\x33", clears += "\xA4\x3A";  // UP, CLEAR DISPLAY
    // As tokens: 600 x 4 bytes fit the entry's 8149, 600 x 15 and 8150 letters do not.
    struct Case {
        std::string msg;
        bool opens;
    } cases[] = {{ups, true}, {clears, false}, {std::string(DB_MAX_MESSAGE, 'x'), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.msg.substr(0, 2));
        db_clear_area(COMM_AREA);
        ASSERT_EQ(store(COMM_AREA, kSeq, c.msg), DB_OK);
        int beeps = win.beeps;
        status_reset_for_test();
        // Opened, the first OK ends the entry and the second stores; refused, the first OK
        // stores the message as it was.
        script({CH(ROW_TEXT), FN(FN_OK), FN(FN_OK)});
        store_menu(0, kSeq.data(), int(kSeq.size()));
        EXPECT_EQ(getnext_script_left_for_test(), c.opens ? 0 : 1);
        getnext_reset_for_test();
        EXPECT_EQ(read(COMM_AREA, kSeq), c.msg);
        EXPECT_EQ(win.beeps, beeps + (c.opens ? 0 : 1));
        EXPECT_EQ(status_text(), c.opens ? "" : "Maximum text length is 8149");
    }
}

TEST_F(Store, MessageTypeDecidesTheRecordingFlag) {
    // Recorded without any recording: a plain message.
    store_on(kSeq, {CH(ROW_TYPE), CH(ROW_TEXT), CH('a'), FN(FN_OK), FN(FN_OK)});
    EXPECT_EQ(read(COMM_AREA, kSeq), "a");
    EXPECT_EQ(flag_of(kSeq), 0);
    // A recorded message keeps its flag through an edit, and loses it as Synthesized.
    db_delete(COMM_AREA, kSeq.data(), 2);
    store(COMM_AREA, kSeq, "", nullptr, nullptr, 1);
    store_on(kSeq, {CH(ROW_TEXT), CH('b'), FN(FN_OK), FN(FN_OK)});
    EXPECT_EQ(read(COMM_AREA, kSeq), "b");
    EXPECT_EQ(flag_of(kSeq), 1);
    store_on(kSeq, {CH(ROW_TYPE), FN(FN_OK)});
    EXPECT_EQ(read(COMM_AREA, kSeq), "b");
    EXPECT_EQ(flag_of(kSeq), 0);
}

TEST_F(Store, RecordRowOpensOnlyForRecordedMessages) {
    // Synthesized: row 5 does nothing, so OK stores at once.
    store_on(kSeq, {CH(ROW_RECORD), CH(ROW_TEXT), CH('a'), FN(FN_OK), FN(FN_OK)});
    EXPECT_EQ(read(COMM_AREA, kSeq), "a");
    // Recorded: row 5 opens the recording menu, whose OK comes back to the STORE menu.
    store_on(kSeq, {CH(ROW_TYPE), CH(ROW_RECORD), FN(FN_OK), FN(FN_CANCEL)});
    EXPECT_EQ(read(COMM_AREA, kSeq), "a");
}

TEST_F(Store, FullDatabaseKeepsTheOldMessageAndItsRecording) {
    store(COMM_AREA, kSeq, "old", nullptr, nullptr, 1);
    fill_database();
    long room = db_block_room(COMM_AREA);
    store_on(kSeq, {CH(ROW_TEXT), CH('-'), CH('l'), CH('o'), CH('n'), CH('g'), CH('e'), CH('r'),
                    CH('!'), CH('!'), CH('!'), CH('!'), FN(FN_OK), CH(ROW_TYPE), FN(FN_OK)});
    EXPECT_EQ(read(COMM_AREA, kSeq), "old");
    EXPECT_EQ(flag_of(kSeq), 1);
    EXPECT_EQ(db_block_room(COMM_AREA), room);
    EXPECT_EQ(status_text(), "Not enough memory to store this sequence");
    EXPECT_EQ(win.beeps, 1);
    // A message that fits in the old one's place is stored.
    store_on(kSeq,
             {CH(ROW_TEXT), FN(FN_CLEAR_DISPLAY), CH('n'), CH('e'), CH('w'), FN(FN_OK), FN(FN_OK)});
    EXPECT_EQ(read(COMM_AREA, kSeq), "new");
    // A new sequence in a full database stores nothing.
    store_on({3}, {CH(ROW_TEXT), CH('a'), CH('b'), CH('c'), CH('d'), CH('e'), CH('f'), CH('g'),
                   CH('h'), FN(FN_OK), FN(FN_OK)});
    EXPECT_EQ(read(COMM_AREA, {3}), "<absent>");
    EXPECT_EQ(win.beeps, 2);
}

TEST_F(Store, HidingAnotherSequenceAsksFirst) {
    struct Case {
        Bytes stored, picked;
    };
    // A beginning of the picked sequence is stored; the picked one begins a stored one.
    for (const Case &c : {Case{{1}, {1, 2}}, Case{{1, 2, 3}, {1, 2}}}) {
        db_clear_area(COMM_AREA);
        store(COMM_AREA, c.stored, "s");
        int beeps = win.beeps;
        // No: nothing changes and the menu does not open.
        store_on(c.picked, {FN(FN_CANCEL)});
        EXPECT_EQ(keys(COMM_AREA), std::vector<Bytes>{c.stored});
        EXPECT_EQ(win.beeps, beeps + 1);
        EXPECT_STREQ(msgbox_text, prompt_text(478));
        // Yes: the STORE menu runs.
        store_on(c.picked, {FN(FN_OK), CH(ROW_TEXT), CH('p'), FN(FN_OK), FN(FN_OK)});
        EXPECT_EQ(read(COMM_AREA, c.picked), "p");
        EXPECT_EQ(read(COMM_AREA, c.stored), "s");
    }
}

// ---- erasing ----

TEST_F(Store, EraseAsksAndReports) {
    store(COMM_AREA, kSeq, "Hi");
    // No.
    PushKey(1, 1);
    PushKey(2, 1);
    PushKey(129, 1);
    script({FN(FN_CANCEL)});
    store_erase(0);
    EXPECT_STREQ(msgbox_text, "Are you sure you want to erase the sequence I1 I2?");
    EXPECT_EQ(status_text(), "I1 I2 is unchanged!");
    EXPECT_EQ(read(COMM_AREA, kSeq), "Hi");
    EXPECT_EQ(smblx_seq_len, 0);
    // Yes.
    PushKey(1, 1);
    PushKey(2, 1);
    PushKey(129, 1);
    script({FN(FN_OK)});
    store_erase(0);
    EXPECT_EQ(status_text(), "I1 I2 has been erased!");
    EXPECT_EQ(read(COMM_AREA, kSeq), "<absent>");
    EXPECT_EQ(win.beeps, 0);
}

TEST_F(Store, PreselectedEraseTakesTheEnginesSequenceWithoutAsking) {
    store(COMM_AREA, kSeq, "Hi");
    memcpy(smblx_seq, kSeq.data(), 2);
    smblx_seq_len = 2;
    store_erase(1);
    EXPECT_EQ(read(COMM_AREA, kSeq), "<absent>");
    EXPECT_EQ(status_text(), "I1 I2 has been erased!");
    EXPECT_EQ(msgbox_text[0], 0);
}

TEST_F(Store, ErasingASequenceThatIsNotStoredOnlyBeeps) {
    store(COMM_AREA, {1, 2, 3}, "long");
    PushKey(1, 1);
    PushKey(2, 1);
    PushKey(129, 1);
    script({});
    store_erase(0);
    EXPECT_EQ(win.beeps, 1);
    EXPECT_EQ(status_text(), "");
    EXPECT_EQ(msgbox_text[0], 0);
    EXPECT_EQ(read(COMM_AREA, {1, 2, 3}), "long");
}

// ---- the recording menu ----

TEST_F(Store, MicrophoneVolumeWraps) {
    StoreRecInfo rec{};
    globals.MicGain.value = 15;
    globals_dirty = 0;
    script({CH('3')});  // 15 -> 0
    store_record_menu(&rec);
    EXPECT_EQ(globals.MicGain.value, 0);
    EXPECT_EQ(globals_dirty, 1);
    script({FN(FN_DOWN), CH('3'), CH('3')});  // 0 -> 15 -> 14
    store_record_menu(&rec);
    EXPECT_EQ(globals.MicGain.value, 14);
    script({FN(FN_RESET_DEFAULT), CH('3'), FN(FN_CANCEL)});
    store_record_menu(&rec);
    EXPECT_EQ(globals.MicGain.value, 4);
    // Without a recording there is nothing to listen to, and nothing is recorded.
    script({CH('4'), CH('1'), CH('2'), FN(FN_OK)});
    store_record_menu(&rec);
    EXPECT_EQ(rec.rec_exists, 0u);
    EXPECT_EQ(rec.new_rec, 0u);
}

}  // namespace
