// Auditory prompts and mid-sequence prompts: the prompt chosen for a key or a menu row,
// character names, the speech text of a message, the end of a prompt, and the mid-sequence
// records.

#include "speech/audp.h"

#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "access/scan.h"
#include "access/scan_pump.h"
#include "language/wordpred.h"
#include "language/wp_list.h"
#include "platform/speech_engine.h"
#include "runtime/buffer.h"
#include "runtime/function.h"
#include "runtime/settings.h"
#include "speech/Speech.h"
#include "speech/audp_scan.h"
#include "speech/mseq.h"
#include "tests/device_support.h"
#include "tests/vocabulary/icon_keys_fixture.h"
#include "ui/menu.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/smblx.h"

namespace {

std::string name_of(int ch) {
    char out[32];
    audp_key_name(ch, out);
    return out;
}

TEST(AudpKeyName, BothTables) {
    struct {
        int ch;
        const char *engine, *other;
    } cases[] = {
        {9, "TAB", "TAB"},
        {13, "return ", "return "},
        {27, "computer escape ", "computer escape "},
        {' ', "space ", "space "},
        {'!', "!!", "exclamation point "},
        {'.', "..", "period "},
        {'?', "??", "question mark "},
        {'"', "\"", "quote "},
        {'#', "#", "number sign "},
        {'(', "left parenthesis ", "left parenthesis "},
        {')', ")", "right parenthesis "},
        {'<', "Left Angle Bracket", "Left Angle Bracket"},
        {'[', "left square bracket ", "left square bracket "},
        {'{', "Left Curly Bracket", "left brace "},
        {'|', "Vertical Bar", "Vertical Bar"},
        {'}', "}", "right brace "},
        {0xF0, "euro", "\xF0"},
        {'a', "a", "a"},
        {'~', "~", "~"},
    };
    int type = spch_synth_type;
    for (const auto &c : cases) {
        spch_synth_type = 0;
        EXPECT_EQ(name_of(c.ch), c.engine) << c.ch;
        spch_synth_type = 1;
        EXPECT_EQ(name_of(c.ch), c.other) << c.ch;
    }
    spch_synth_type = type;
}

TEST(AudpGroups, IndexByKindAndQuarter) {
    struct {
        int kind, loc;
        bool quarter;
        int index;
    } cases[] = {
        {AUDP_ROW, 0x2B, false, 0x20},      {AUDP_ROW, 0x2B, true, 0x28},
        {AUDP_ROW, 0x28, true, 0x28},       {AUDP_COLUMN, 0x5B, false, 0x0B},
        {AUDP_COLUMN, 0x5B, true, 0x4B},    {AUDP_QUADRANT, 0x5B, false, 0x48},
        {AUDP_QUADRANT, 0x17, false, 0x00}, {AUDP_KEY, 0x5B, true, 0x5B},
    };
    for (const auto &c : cases) {
        status.set_bit(39, 7, c.quarter);
        EXPECT_EQ(audp_group_index(c.kind, c.loc), c.index) << c.kind << " " << c.loc;
    }
    status.set_bit(39, 7, false);
}

struct Audp : IconKeysFixture {
    void SetUp() override {
        IconKeysFixture::SetUp();
        status.set_bit(135, 4, true);  // prompts on
        status.set_bit(135, 5, true);  // type Key
        spch_synth_type = 0;
        scan_key_level = 1;
        scan_cur_row = scan_cur_col = 0;
    }
    void TearDown() override {
        in_menu = 0;
        menutab = nullptr;
        IconKeysFixture::TearDown();
    }
    void store(const Bytes &key, const char *text, int area = SPELL_AREA) {
        ASSERT_GT(db_store(area, key.data(), int(key.size()),
                           reinterpret_cast<const uint8_t *>(text), int(strlen(text)), "", "", 0),
                  0);
    }
    std::string prompt_at(int loc) {
        scan_cur_row = loc >> 4;
        scan_cur_col = loc & 15;
        char out[256];
        audp_choose_prompt(out);
        return out;
    }
};

TEST_F(Audp, KeyPromptsAndWhatAKeyDoes) {
    store({AUDP_KEY, 0, 0x12}, "my own prompt");
    store({AUDP_KEY, 4, 0x13}, "spelled prompt");
    keytab[0x14][KEYREC_SEMBLEX] = LONG_FUNC;
    keytab[0x15][KEYREC_SEMBLEX] = 112;  // CANCEL
    keytab[0x16][KEYREC_SEMBLEX] = 131;
    EXPECT_EQ(prompt_at(0x12), "my own prompt");
    EXPECT_EQ(prompt_at(0x13), "I19");  // the spelling layer's prompt is not the icon layer's
    EXPECT_EQ(prompt_at(0x14), "special tool at e2");
    EXPECT_EQ(prompt_at(0x15), fn_names[112]);

    // Spelling layer: its own prompt, a character's spoken name, a function, nothing.
    status.set(10, 1, 2, MODE_SPELL);
    keytab[0x20][KEYREC_SPELL] = ',';
    keytab[0x21][KEYREC_SPELL] = 112;
    keytab[0x21][KEYREC_FLAGS] = KEYF_SPELLFUN;
    keytab[0x22][KEYREC_SPELL] = 0;
    EXPECT_EQ(prompt_at(0x13), "spelled prompt");
    EXPECT_EQ(prompt_at(0x20), ",,");
    EXPECT_EQ(prompt_at(0x21), fn_names[112]);
    EXPECT_EQ(prompt_at(0x22), "empty ");
}

TEST_F(Audp, ContentSaysTheMessageTheSequenceWouldGive) {
    store({0x30}, "Hello, big WORLD", COMM_AREA);
    store({'W', 'O', 'R', 'L', 'D'}, "wurld", DICT_AREA);
    EXPECT_EQ(prompt_at(0x30), "I48");  // type Key
    status.set_bit(135, 5, false);      // type Content
    EXPECT_EQ(prompt_at(0x30), "hello, big wurld");
    // A key that completes nothing falls back to its name.
    EXPECT_EQ(prompt_at(0x31), "I49");
}

TEST_F(Audp, ActivityKeysSayTheirLabelOrMessage) {
    const uint8_t k2[] = {0, 5, 0, 2}, k3[] = {0, 5, 0, 3};
    ASSERT_GT(
        db_store(ACT_AREA, k2, 4, reinterpret_cast<const uint8_t *>("say THIS"), 8, "Lbl", "", 0),
        0);
    ASSERT_GT(
        db_store(ACT_AREA, k3, 4, reinterpret_cast<const uint8_t *>("no label"), 8, "", "", 0), 0);
    act_dynamic = 5;
    act_dynamic_frame = 0;
    EXPECT_EQ(prompt_at(0xA2), "Lbl");       // type Key: the label
    EXPECT_EQ(prompt_at(0xA3), "no label");  // no label: the message
    EXPECT_EQ(prompt_at(0xA4), "empty ");
    status.set_bit(135, 5, false);  // type Content: the message
    EXPECT_EQ(prompt_at(0xA2), "say this");
    act_dynamic = -1;
}

TEST_F(Audp, PredictedWordsSayTheWordOrThePageTurn) {
    for (int i = 0; i < 7; i++) snprintf(wp_list[i].text, sizeof wp_list[i].text, "w%d", i);
    wp_list[2].more = 1;
    wp_active = 1;
    wp_page_start = 0;
    EXPECT_EQ(prompt_at(0xE1), "w1");
    EXPECT_EQ(prompt_at(0xE2), "More\nItems");
    wp_page_start = 5;  // the second page: the first cell pages back
    EXPECT_EQ(prompt_at(0xE0), "Prev\nItems");
    EXPECT_EQ(prompt_at(0xE1), "w5");
    EXPECT_EQ(prompt_at(0xE3), "empty ");
    wp_active = 0;
    wp_page_start = 0;
    wp_list_reset(1);
    for (auto &slot : wp_list) slot = WpSlot{};
}

TEST_F(Audp, MidSequencePromptAfterThePartialSequence) {
    // Icons A B C are those of keys 1, 2, 3; the record is '0' A B C.
    store({'0', 1, 2, 3}, "go on");
    smblx_seq[0] = 1, smblx_seq[1] = 2;
    smblx_seq_len = 2;
    EXPECT_EQ(prompt_at(3), "go on");
    EXPECT_EQ(prompt_at(4), "I4");
    smblx_seq[1] = 0xF2;  // a sequence that ends with 0xF2 takes no mid-sequence prompt
    store({'0', 1, 0xF2, 3}, "never");
    EXPECT_EQ(prompt_at(3), "I3");
    smblx_seq_len = 0;
    std::string out = mseq_output_text(Bytes{'0', 1, 2, 3}.data(), 4);
    EXPECT_EQ(out, "AFTER: I1 I2\r ICON: I3     CHANGES TO: go on\r\r");
}

std::string record(const Bytes &key) {
    uint8_t *msg = nullptr;
    int n = db_read(SPELL_AREA, key.data(), int(key.size()), &msg, nullptr, nullptr, nullptr);
    std::string s = n > 0 && msg ? std::string(reinterpret_cast<char *>(msg), size_t(n)) : "";
    if (msg) buf_free(&msg);
    return s;
}

// The sequence A B C picked with the keys of icons 1, 2, 3 and OK.
void pick_abc() {
    for (int k : {1, 2, 3, 129}) PushKey(k, 1);
}

TEST_F(Audp, AddEditAndDeleteAMidSequencePrompt) {
    store({1, 2, 3, 4}, "longer", COMM_AREA);  // A B C is a partial sequence
    pick_abc();
    script({CH('g'), CH('o'), CH(' '), CH('o'), CH('n'), FN(FN_OK)});
    mseq_add_edit();
    EXPECT_EQ(record({'0', 1, 2, 3}), "go on");
    EXPECT_EQ(smblx_seq_len, 0);  // the sequence is cleared
    // OK with an empty text leaves the prompt as it was; Cancel too.
    pick_abc();
    script({FN(58), FN(FN_OK)});  // CLEAR DISPLAY, OK
    mseq_add_edit();
    EXPECT_EQ(record({'0', 1, 2, 3}), "go on");
    pick_abc();
    script({CH('x'), FN(FN_CANCEL)});
    mseq_add_edit();
    EXPECT_EQ(record({'0', 1, 2, 3}), "go on");
    // Delete asks first; No keeps it, Yes deletes it.
    box.answers = {7, 6};
    pick_abc();
    mseq_delete();
    EXPECT_EQ(record({'0', 1, 2, 3}), "go on");
    pick_abc();
    mseq_delete();
    EXPECT_EQ(record({'0', 1, 2, 3}), "");
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[0].text, "Are you sure you want to delete Mid-Sequence prompt I1 I2 I3?");
}

TEST_F(Audp, MenuEditsPromptsOfKeysAndGroupsInTheirLayers) {
    // Key Prompts, key B2 (keys asked for come from the key ring), Semblex Prompt "hi",
    // Spell Key Prompt "ho", OK; OK.
    PushKey(0x11, 1);
    script({CH('4'), CH('1'), CH('h'), CH('i'), FN(FN_OK), CH('2'), CH('h'), CH('o'), FN(FN_OK),
            CH('8'), CH('8')});
    audp_menu();
    EXPECT_EQ(record({AUDP_KEY, 0, 0x11}), "hi");
    EXPECT_EQ(record({AUDP_KEY, 4, 0x11}), "ho");
    EXPECT_EQ(record({AUDP_KEY, 8, 0x11}), "");

    // Category, Row: a key inside row 3 is refused (beep, asked again), its first key is
    // taken; the computer layer gets "row three"; then the next key's prompt: row 1 cleared.
    store({AUDP_ROW, 4, 0x10}, "old row");
    for (int k : {0x23, 0x20, 0x10}) PushKey(k, 1);
    script({CH('5'), CH('1'), CH('3'), CH('r'), CH('o'), CH('w'), FN(FN_OK), CH('4'), CH('2'),
            FN(58), FN(FN_OK), CH('8'), CH('8'), CH('8')});
    audp_menu();
    EXPECT_EQ(record({AUDP_ROW, 8, 0x20}), "row");
    EXPECT_EQ(record({AUDP_ROW, 4, 0x10}), "");
    EXPECT_EQ(audp_edit_kind(), 0);

    // Cancel in the prompt menu saves nothing.
    PushKey(0x11, 1);
    script({CH('4'), CH('1'), FN(58), CH('x'), FN(FN_OK), CH('9'), CH('8')});
    audp_menu();
    EXPECT_EQ(record({AUDP_KEY, 0, 0x11}), "hi");

    // The two settings rows toggle; OK closes.
    status.set_bit(135, 4, false);
    status.set_bit(135, 5, true);
    script({CH('1'), CH('2'), CH('8')});
    audp_menu();
    EXPECT_TRUE(status.bit(135, 4));
    EXPECT_FALSE(status.bit(135, 5));
}

TEST_F(Audp, ReviewPagesByIconAndEndsAfterTheLastPage) {
    // Seven prompts after icon 1, one after icon 2.
    for (int i = 0; i < 7; i++) store({'0', 1, uint8_t(10 + i)}, "one");
    store({'0', 2, 10}, "two");
    // Review to Display (All): page 1, More, page 2, More: the empty page ends the review.
    script({CH('6'), CH('3'), CH('4'), CH('7'), CH('7'), CH('8'), CH('8'), CH('8')});
    audp_menu();
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    // Prev on the first page beeps and stays; More, Prev, Prev comes back to page 1 and beeps;
    // Cancel ends the review.
    script({CH('6'), CH('3'), CH('4'), CH('8'), CH('7'), CH('8'), CH('8'), CH('9'), CH('8'),
            CH('8'), CH('8')});
    audp_menu();
    EXPECT_EQ(getnext_script_left_for_test(), 0);

    // By Icon (the key of icon 2): its only item is deleted through the item menu.
    box.answers = {6};
    PushKey(2, 1);
    script({CH('6'), CH('3'), CH('1'), CH('4'), CH('1'), CH('2'), CH('8'), CH('8'), CH('8')});
    audp_menu();
    EXPECT_EQ(record({'0', 2, 10}), "");
    EXPECT_EQ(record({'0', 1, 10}), "one");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Are you sure you want to delete Mid-Sequence prompt I2 I10?");
}

// A value row of a scanned menu: its label, " = " and the handler's reply.
void value_handler(int event, int) {
    if (event == ME_PROMPT) audp_set_item_text("Paul");
}
void plain_handler(int event, int) {
    if (event == ME_PROMPT) audp_set_item_text("Handler text");
}
void silent_handler(int, int) {}

TEST_F(Audp, MenuRowsGiveTheirLabelAndValue) {
    const DevMenuRow rows[] = {
        {value_handler, 6, 0x00, 1, 7 | MS_VALUE},  // "Prompt Type"
        {plain_handler, -1, 0x10, 2, 7},
        {plain_handler, 559, 0x20, 3, 7},
        {silent_handler, -1, 0x03, 4, 7},
    };
    in_menu = 1;
    menutab = rows;
    menu_rows = 4;
    menu_first = 0;
    EXPECT_EQ(prompt_at(0x80), "Prompt Type = Paul");
    EXPECT_EQ(prompt_at(0x81), "Handler text");
    EXPECT_EQ(prompt_at(0x82), "OK");
    EXPECT_EQ(prompt_at(0x83), "empty ");
    EXPECT_EQ(QAPBuf, nullptr);
    // Without a lent buffer a reply goes nowhere.
    audp_set_item_text("nothing");
}

TEST_F(Audp, ReplyLongerThanTheBufferIsCut) {
    QAPBuf = static_cast<uint8_t *>(buf_get(4, 256));
    std::string longer(300, 'x');
    audp_set_item_text(longer.c_str());
    EXPECT_TRUE(reports.saw("strlen(txt) < (unsigned int)buf_get_size(QAPBuf) - 1"));
    reports.clear();
    EXPECT_EQ(strlen(reinterpret_cast<char *>(QAPBuf)), 254u);
    buf_free(&QAPBuf);
}

TEST_F(Audp, MessageSpeechTextSkipsFunctionsAndObeysMarkers) {
    struct {
        Bytes msg;
        const char *text;
    } cases[] = {
        {{'G', 'o', ' ', 0xA4, 44, 'n', 'o', 'w'}, "go now"},
        {{'a', 0xA4, 116, 'h', 'i', 'd', 0xA4, 117, 'b'}, "ab"},  // TEXT .. SPEECH MARKER
        {{'a', 0xA4, 116, 'x', 0xA4, 118, 'c'}, "ac"},            // .. TEXT/SPEECH-MARKER
        {{'a', 0xA4, 120, 's', 0xA4, 120, 'd'}, "ad"},            // SERIAL MARKER twice
        {{0xA4, 44, 0xA5, 50, 1}, "macro "},
    };
    for (const auto &c : cases) {
        char out[256];
        audp_message_text(c.msg.data(), int(c.msg.size()), out);
        EXPECT_STREQ(out, c.text);
    }
}

// ---- speaking ----

struct AudpSpeech : Audp {
    void SetUp() override {
        Audp::SetUp();
        plat_set_speech_engine(&eng);
        spch_disabled = 0;
        status.set_bit(9, 6, true);
        tts_start();
        eng.spoken.clear();
    }
    void TearDown() override {
        spch_stop();
        plat_set_speech_engine(nullptr);
        audp_hold = 0;
        Audp::TearDown();
    }
    int queued() const {
        int n = 0;
        for (const auto &s : eng.spoken) n += s.flags == TTS_QUEUED;
        return n;
    }
    FakeSpeechEngine eng;
};

TEST_F(AudpSpeech, NoPromptStartsWhileTheQueueWaitsForASlot) {
    audp_hold = 1;
    audp_speak_scan_prompt();
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(audp_prompt_pending, 1);  // it waits
    audp_hold = 0;
    audp_prompt_pending = 0;
    audp_speak_scan_prompt();
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(audp_speaking.load(), 3);
}

TEST_F(AudpSpeech, PromptEndRunsOnTheMainThread) {
    audp_speak_scan_prompt();
    ASSERT_EQ(audp_speaking.load(), 3);
    // The engine's marks come from its own thread: the end of the prompt only posts.
    std::thread engine([&] { eng.fire_all(); });
    engine.join();
    EXPECT_EQ(audp_speaking.load(), 3);
    ASSERT_GT(spch_posted_task_count(), 0);
    spch_run_posted_tasks();
    EXPECT_EQ(audp_speaking.load(), 0);
}

}  // namespace
