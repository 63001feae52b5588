// The icon-sequence engine, icon prediction, the word search, entry modes, themes, the
// sequence selection and the key prompt.

#include "vocabulary/smblx.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/scan.h"
#include "platform/pump.h"
#include "platform/thread.h"
#include "runtime/exec.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/timers.h"
#include "tests/vocabulary/icon_keys_fixture.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/overlay.h"
#include "vocabulary/smblx_modes.h"

namespace {

constexpr int H = ICON_HIT;
constexpr int HIT_KEY = 100;  // the key that carries the hit

struct Engine : IconKeysFixture {
    void SetUp() override {
        IconKeysFixture::SetUp();
        db_join_flash_for_test();
        db_set_flash_sleep_for_test(nullptr);
        last_pc_key = 0;
        act_dynamic = -1;
        status.set(31, 1, 2, 3);  // icon prediction High
        keytab[HIT_KEY][KEYREC_SEMBLEX] = HIT_KEY_CODE;
        ovl_find_hit_key();
        smblx_init();
        memset(db_lit_mask, 0, sizeof db_lit_mask);
    }
    void TearDown() override {
        db_join_flash_for_test();
        db_set_flash_sleep_for_test(nullptr);
        IconKeysFixture::TearDown();
    }

    // One icon through the engine as the main loop hands it: status and message text.
    static int press(int icon, std::string *text = nullptr) {
        uint8_t *msg = nullptr;
        int key = icon < N_ICONS ? icon : (icon == H ? HIT_KEY : -1);
        int st = smblx_key(icon, key, &msg, 0, 1);
        if (text) *text = msg ? std::string(reinterpret_cast<char *>(msg)) : "";
        if (msg) buf_free(&msg);
        return st;
    }
    static bool lit(int key) { return (db_lit_mask[key & 15] >> (key >> 4)) & 1; }
    static std::vector<int> lit_keys() {
        std::vector<int> v;
        for (int k = 0; k < N_KEYS; k++)
            if (lit(k)) v.push_back(k);
        return v;
    }
    static Bytes seq() { return Bytes(smblx_seq, smblx_seq + smblx_seq_len); }
    static void dependent(int icon, int base, const std::string &ending) {
        icontab[icon][ICONREC_FLAGS] |= ICONF_DEP_ICON;
        icontab[icon][ICONREC_BASE] = uint8_t(base);
        icontab[base][ICONREC_FLAGS] |= ICONF_DEP_TARGET;
        ASSERT_EQ(store(COMM_AREA, {128, uint8_t(icon), uint8_t(base)}, ending), DB_OK);
    }
    static void push_keys(std::initializer_list<int> keys) {
        for (int k : keys) PushKey(k, 1);
    }
};

// ---- the sequence cases ----

struct Step {
    int icon;
    int status;
    const char *msg;  // the message handed back ("" none)
};
struct SeqCase {
    const char *name;
    void (*setup)();
    std::vector<Step> steps;
    Bytes seq_after;         // the engine's sequence at the end
    const char *text_after;  // the sequence text at the end (nullptr: not checked)
};

const std::string kLeft = "\xA4\x34";  // LEFT

TEST_F(Engine, SequenceCases) {
    const SeqCase cases[] = {
        {"{A,B} stored; C starts anew",
         [] {
             store(COMM_AREA, {1, 2}, "ab");
         },
         {{1, 1, ""}, {2, 2, "ab"}, {3, 0, ""}},
         {3},
         "I3 [EMPTY]  "},
        {"{A} and {A,B}: A is both, the hit completes {A}",
         [] {
             store(COMM_AREA, {1}, "a"), store(COMM_AREA, {1, 2}, "ab");
         },
         {{1, 3, ""}, {H, 2, "a"}, {H, 2, "a"}},
         {1},
         "I1 _"},
        {"{A} and {A,B}: B after A gives {A,B}",
         [] {
             store(COMM_AREA, {1}, "a"), store(COMM_AREA, {1, 2}, "ab");
         },
         {{1, 3, ""}, {2, 2, "ab"}},
         {1, 2},
         "I1 I2 _"},
        {"only {A,B}: the hit after A matches nothing",
         [] {
             store(COMM_AREA, {1, 2}, "ab");
         },
         {{1, 1, ""}, {H, 0, ""}},
         {1},
         "I1 [EMPTY]  "},
        {"dependent icon applies its ending to the base word",
         [] {
             store(COMM_AREA, {4}, "walk ");
             dependent(5, 4, kLeft + "ed");
         },
         {{5, 2, "walked "}},
         {5},
         nullptr},
        {"dependent icon after a prefix",
         [] {
             store(COMM_AREA, {1, 4}, "big walk");
             dependent(5, 4, "s");
         },
         {{1, 1, ""}, {5, 2, "big walks"}},
         {1, 5},
         nullptr},
        {"dependent icon without an ending record matches nothing",
         [] {
             store(COMM_AREA, {4}, "walk");
             icontab[5][ICONREC_FLAGS] |= ICONF_DEP_ICON;
             icontab[5][ICONREC_BASE] = 4;
         },
         {{5, 0, ""}},
         {5},
         nullptr},
        {"dependent sequence: P + B completes the word of P + A",
         [] {
             store(COMM_AREA, {1, 6}, "run");
             store(COMM_AREA, {129, 6, 7}, "s");
         },
         {{1, 1, ""}, {7, 2, "runs"}},
         {1, 7},
         nullptr},
        {"dependent sequence of two icons is a prefix until complete",
         [] {
             store(COMM_AREA, {1, 6}, "run");
             store(COMM_AREA, {129, 6, 7, 8}, "ning");
         },
         {{1, 1, ""}, {7, 1, ""}, {8, 2, "running"}},
         {1, 7, 8},
         nullptr},
        {"dependent sequence whose word is missing matches nothing",
         [] {
             store(COMM_AREA, {1, 2}, "x");
             store(COMM_AREA, {129, 6, 7}, "s");
         },
         {{1, 1, ""}, {7, 0, ""}},
         {1, 7},
         nullptr},
        {"one-shot icon after a complete sequence starts a new one",
         [] {
             store(COMM_AREA, {1, 2}, "ab");
             store(COMM_AREA, {9, 2}, "nine");
             icontab[9][ICONREC_FLAGS] |= ICONF_ONE_SHOT;
         },
         {{1, 1, ""}, {2, 2, "ab"}, {9, 1, ""}, {2, 2, "nine"}},
         {9, 2},
         nullptr},
        {"one-shot icon inside a sequence that matches nothing restarts with itself",
         [] {
             store(COMM_AREA, {1, 2}, "ab");
             store(COMM_AREA, {9, 2}, "nine");
             icontab[9][ICONREC_FLAGS] |= ICONF_ONE_SHOT;
         },
         {{1, 1, ""}, {9, 1, ""}, {2, 2, "nine"}},
         {9, 2},
         nullptr},
        {"a sixth icon is refused, the sequence stays",
         [] {
             store(COMM_AREA, {1, 1, 1, 1, 1, 2}, "x");
         },
         {{1, 1, ""}, {1, 1, ""}, {1, 1, ""}, {1, 1, ""}, {1, 1, ""}, {3, 1, ""}},
         {1, 1, 1, 1, 1},
         nullptr},
    };
    for (const SeqCase &c : cases) {
        SCOPED_TRACE(c.name);
        db_clear_area(COMM_AREA);
        smblx_reset_for_test();
        for (int k = 0; k < N_ICONS; k++) {
            icontab[k][ICONREC_FLAGS] = 0;
            icontab[k][ICONREC_BASE] = NO_BASE_ICON;
        }
        c.setup();
        smblx_clear(1, 0);
        int i = 0;
        for (const Step &s : c.steps) {
            SCOPED_TRACE("step " + std::to_string(i++));
            std::string msg;
            EXPECT_EQ(press(s.icon, &msg), s.status);
            EXPECT_EQ(msg, s.msg);
        }
        EXPECT_EQ(seq(), c.seq_after);
        if (c.text_after) { EXPECT_STREQ(smblx_text, c.text_after); }
    }
}

TEST_F(Engine, StatusCharactersOfTheText) {
    store(COMM_AREA, {1}, "a");
    store(COMM_AREA, {1, 2}, "ab");
    store(COMM_AREA, {3, 4}, "cd");
    smblx_clear(0, 0);
    EXPECT_STREQ(smblx_text, ">");
    EXPECT_EQ(smblx_status, SMBLX_EMPTY);
    press(1);
    EXPECT_STREQ(smblx_text, "I1 \xF5");
    press(2);
    EXPECT_STREQ(smblx_text, "I1 I2 _");
    press(3);
    EXPECT_STREQ(smblx_text, "I3 >");
}

TEST_F(Engine, RecordedRecordBecomesThePendingRecording) {
    store(COMM_AREA, {1, 2}, "ab", nullptr, nullptr, 1);
    msg_speak = 1;
    press(1);
    press(2);
    EXPECT_EQ(rec_pending_letter, 'M');
    ASSERT_EQ(rec_pending_count, 2);
    EXPECT_EQ(rec_pending_codes[0], 1);
    EXPECT_EQ(rec_pending_codes[1], 2);
    EXPECT_EQ(msg_speak, 0);
}

TEST_F(Engine, AutoSpellHandsTheKeysBackAsLetters) {
    status.set_bit(29, 0, true);
    store(COMM_AREA, {1, 3}, "x");
    keytab[1][KEYREC_SPELL] = 'h';
    keytab[2][KEYREC_SPELL] = 'i';
    EXPECT_EQ(press(1), 1);
    EXPECT_EQ(press(2), 0);
    EXPECT_EQ(strstr(smblx_text, "[EMPTY]"), nullptr);
    EXPECT_EQ(entry_mode(), MODE_SPELL_WORD);
    EXPECT_EQ(smblx_kept_count, 0);
    EXPECT_EQ(ReadKey(1), 1);
    EXPECT_EQ(ReadKey(1), 2);
    EXPECT_TRUE(key_ring_empty());
}

TEST_F(Engine, AutoSpellStopsAtAKeyThatIsNoLetter) {
    status.set_bit(29, 0, true);
    store(COMM_AREA, {1, 2, 4}, "x");
    keytab[1][KEYREC_SPELL] = 'h';
    keytab[2][KEYREC_SPELL] = 'A';  // upper-case letters are not in the spellable set
    press(1);
    press(2);
    EXPECT_EQ(smblx_kept_count, -1);
    EXPECT_EQ(press(3), 0);
    EXPECT_NE(strstr(smblx_text, "[EMPTY]"), nullptr);
    EXPECT_EQ(entry_mode(), MODE_SEMBLEX);
    EXPECT_TRUE(key_ring_empty());
}

TEST_F(Engine, SpellableSetsFollowTheLanguageSlot) {
    struct Case {
        unsigned slot;
        uint8_t ch;
        int spellable;
    } cases[] = {
        {0, 'a', 1},  {0, 'Z', 0},  {0, 0x1B, 1}, {0, 0x7E, 0}, {0, 0xE4, 0},
        {1, 0xE4, 1}, {1, 0xE9, 0}, {2, 0xE9, 1}, {3, 0xF1, 1}, {6, 0xF8, 1},
        {7, 0x91, 1}, {5, 0xFC, 0}, {4, 0xE5, 1},
    };
    for (const Case &c : cases) {
        status.set_language(c.slot);
        keytab[10][KEYREC_SPELL] = c.ch;
        EXPECT_EQ(smblx_key_spellable(10), c.spellable) << c.slot << " " << int(c.ch);
    }
    // A long assignment counts only when every byte of it is spellable.
    status.set_language(0);
    keytab[10][KEYREC_SPELL] = LONG_FUNC;
    keytab[10][KEYREC_FLAGS] = KEYF_SPELLFUN;
    store(SPELL_AREA, {4, 10}, "the");
    EXPECT_EQ(smblx_key_spellable(10), 1);
    db_delete(SPELL_AREA, Bytes{4, 10}.data(), 2);
    store(SPELL_AREA, {4, 10}, "The");
    EXPECT_EQ(smblx_key_spellable(10), 0);
}

TEST_F(Engine, PeekLeavesNoTrace) {
    store(COMM_AREA, {1, 2}, "ab");
    store(COMM_AREA, {3}, "c");
    press(1);
    std::string text = smblx_text;
    menu_alt_once = 1;
    uint8_t *m = smblx_peek(2);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(m), "ab");
    buf_free(&m);
    EXPECT_EQ(seq(), Bytes({1}));
    EXPECT_EQ(smblx_status, SMBLX_PREFIX);
    EXPECT_EQ(smblx_text, text);
    EXPECT_EQ(menu_alt_once, 1);
    // A peek that clears a finished sequence still forgets nothing of it.
    press(2);
    EXPECT_EQ(smblx_peek(4), nullptr);
    EXPECT_EQ(seq(), Bytes({1, 2}));
    EXPECT_EQ(smblx_status, SMBLX_DONE);
    // Not for keys that run functions, nor with the toolbox shown.
    keytab[3][KEYREC_SEMBLEX] = 20;
    EXPECT_EQ(smblx_peek(3), nullptr);
    keytab[3][KEYREC_SEMBLEX] = 0;
    status.set_bit(10, 3, true);
    EXPECT_EQ(smblx_peek(3), nullptr);
}

TEST_F(Engine, ClearingEndsAShownDynamicActivity) {
    act_dynamic = 7;
    smblx_clear(0, 0);
    EXPECT_EQ(act_dynamic, -1);
    // An icon with no link record ends one too.
    status.set_bit(31, 6, true);
    store(COMM_AREA, {1, 2}, "ab");
    act_dynamic = 7;
    press(1);
    EXPECT_EQ(act_dynamic, -1);
    // A link record of the sequence so far shows its activity instead.
    store(ACT_AREA, {'L', 1}, std::string("\x00\x05", 2));
    smblx_clear(0, 0);
    act_dynamic = 7;
    press(1);
    EXPECT_NE(act_dynamic, -1);
    // A link whose message is no activity number is reported and changes nothing.
    db_delete(ACT_AREA, Bytes{'L', 1}.data(), 2);
    store(ACT_AREA, {'L', 1}, "abc");
    smblx_clear(0, 0);
    press(1);
    EXPECT_TRUE(reports.saw("len == 2"));
    reports.clear();
}

TEST_F(Engine, BackspaceDropsTheLastIconAndItsKey) {
    store(COMM_AREA, {1, 2, 3}, "abc");
    keytab[1][KEYREC_SPELL] = 'a';
    keytab[2][KEYREC_SPELL] = 'b';
    press(1);
    press(2);
    EXPECT_EQ(smblx_kept_count, 2);
    smblx_backspace(0);
    EXPECT_EQ(seq(), Bytes({1}));
    EXPECT_EQ(smblx_kept_count, 1);
    EXPECT_EQ(smblx_status, SMBLX_PREFIX);
    smblx_backspace(0);
    smblx_backspace(0);
    EXPECT_EQ(smblx_seq_len, 0);
    EXPECT_EQ(smblx_status, SMBLX_EMPTY);
    EXPECT_STREQ(smblx_text, ">");
}

// ---- ending programs ----

struct EndingCase {
    const char *word;
    std::string prog;
    int fn;  // the device's current function code
    int result;
    const char *out;
};

TEST_F(Engine, EndingPrograms) {
    const std::string up = "\xA4\x33", left = "\xA4\x34", right = "\xA4\x35", down = "\xA4\x36";
    const std::string edit = "\xA4\x32", del = "\xA4\x37", delword = "\xA4\x38",
                      end = std::string("\xA4\x00", 2);
    const EndingCase cases[] = {
        {"walk", "ed", 0, 1, "walked"},
        {"walk ", left + "ed", 0, 1, "walked "},
        {"walk", up + "re", 0, 1, "rewalk"},
        {"walk", left + left + right + "X", 0, 1, "walXk"},
        {"walk", up + down + "s", 0, 1, "walks"},
        {"walk", del + del + "ed", 0, 1, "waed"},
        {"the big dog", delword + "cat", 0, 1, "the big cat"},
        {"the big ", delword + "x", 0, 1, "the x"},
        {"walk", "s" + end + "xyz", 0, 1, "walks"},
        // Word-wise moves only while the current function code is a cursor code.
        {"one two", edit + left + "X", 52, 1, "one Xtwo"},
        {"one two", edit + left + "X", 0, 1, "one twXo"},
        // Other function items go in whole; DELETE-CHARACTER never splits one.
        {"ab", "\xA4\x63" + del + "c", 0, 1,
         "ab\xA4\x63"
         "c"},
    };
    for (const EndingCase &c : cases) {
        SCOPED_TRACE(c.word + std::string(" / ") + c.prog);
        fn_code = c.fn;
        uint8_t word[256] = {};
        int n = int(strlen(c.word));
        memcpy(word, c.word, size_t(n));
        uint8_t *msg = nullptr;
        EXPECT_EQ(smblx_apply_ending(word, n, reinterpret_cast<const uint8_t *>(c.prog.data()),
                                     int(c.prog.size()), &msg),
                  c.result);
        if (c.result) {
            EXPECT_EQ(msg, word);
            EXPECT_STREQ(reinterpret_cast<char *>(word), c.out);
            EXPECT_EQ(smblx_status, SMBLX_DONE);
            EXPECT_EQ(smblx_msg_len, int(strlen(c.out)));
        }
    }
    fn_code = 0;
}

TEST_F(Engine, EndingsStopAt254Bytes) {
    // Plain bytes stop the program at 254 and keep the word.
    uint8_t word[256];
    memset(word, 'w', sizeof word);
    std::string more(10, 'x');
    uint8_t *msg = nullptr;
    EXPECT_EQ(
        smblx_apply_ending(word, 250, reinterpret_cast<const uint8_t *>(more.data()), 10, &msg), 1);
    EXPECT_EQ(smblx_msg_len, 254);
    EXPECT_EQ(word[253], 'x');
    EXPECT_EQ(word[254], 0);
    EXPECT_EQ(word[255], 'w');  // nothing written past the word's buffer end
    // A function item that would bring the word to 254 refuses the ending.
    memset(word, 'w', sizeof word);
    const uint8_t item[2] = {0xA4, 99};
    EXPECT_EQ(smblx_apply_ending(word, 252, item, 2, &msg), 0);
    EXPECT_EQ(smblx_apply_ending(word, 251, item, 2, &msg), 1);
    EXPECT_EQ(smblx_msg_len, 253);

    // Through the engine the refused ending leaves the sequence unmatched.
    std::string big(252, 'b');
    store(COMM_AREA, {4}, big);
    dependent(5, 4, "\xA4\x63");
    smblx_clear(0, 0);
    EXPECT_EQ(press(5), 0);
    EXPECT_EQ(smblx_msg_len, 0);
}

// ---- icon prediction ----

TEST_F(Engine, PredictionOffClearsTheLights) {
    store(COMM_AREA, {1, 2}, "ab");
    smblx_clear(0, 1);
    EXPECT_FALSE(lit_keys().empty());
    status.set(31, 1, 2, 0);
    db_predict_icons(0);
    EXPECT_TRUE(lit_keys().empty());
    EXPECT_EQ(db_predicted_keys, 300);
}

TEST_F(Engine, LitKeysAfterACompleteSequence) {
    store(COMM_AREA, {1, 2}, "ab");
    store(COMM_AREA, {3}, "c");
    store(ACT_AREA, {'L', 8}, std::string("\x00\x05", 2));
    icontab[9][ICONREC_FLAGS] |= ICONF_ONE_SHOT;
    smblx_clear(0, 0);
    press(1);
    // Inside the sequence: its next icon and the one-shot icon, no hit (not complete).
    EXPECT_EQ(lit_keys(), std::vector<int>({2, 9}));
    press(2);
    // Complete: first icons of stored sequences, activity-link icons, one-shot, hit.
    EXPECT_EQ(lit_keys(), std::vector<int>({1, 3, 8, 9, HIT_KEY}));
    EXPECT_EQ(db_predicted_keys, 5);
}

TEST_F(Engine, LitKeysOfTheExtras) {
    store(COMM_AREA, {1, 2}, "ab");
    store(COMM_AREA, {1, 4}, "walk");
    dependent(5, 4, "s");
    store(ACT_AREA, {'L', 1, 6}, std::string("\x00\x05", 2));
    status.set_language(1);
    store(COMM_AREA, {1, 2, 7}, "abc");
    store(COMM_AREA, {129, 2, 11, 12}, "x");  // P + {11, 12} stands for P + 2
    smblx_clear(0, 0);
    press(1);
    // 2 and 4 continue, 5 through its base 4, 6 leads to a link, 11 begins a dependent
    // sequence for {1} + 2; {1} + 2 is complete, so the hit is lit too.
    EXPECT_EQ(lit_keys(), std::vector<int>({2, 4, 5, 6, 11}));
    press(11);
    EXPECT_EQ(smblx_status, SMBLX_PREFIX);
    EXPECT_TRUE(lit(12));
    // Without extras only the stored sequences' next icons.
    db_predict_icons(1);
    EXPECT_EQ(lit_keys(), std::vector<int>({}));
}

TEST_F(Engine, LitKeysSpreadOverLargerKeys) {
    struct Case {
        int size_code;
        int key;                 // the predicted key (first cell of its key)
        std::vector<int> cells;  // every cell lit for it
    } cases[] = {
        {2, 2, {2, 3}},                       // 64 keys: 1 row by 2 columns
        {2, 0x35, {}},                        // an odd column is no key start of its own
        {3, 0x22, {0x22, 0x23, 0x32, 0x33}},  // 32 keys: 2 by 2
        {3, 0x12, {}},                        // an odd row is no key start either
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size_code * 1000 + c.key);
        db_clear_area(COMM_AREA);
        status.set(9, 0, 2, unsigned(c.size_code));
        store(COMM_AREA, {uint8_t(c.key), 1}, "x");
        smblx_clear(0, 0);
        db_predict_icons(0);
        EXPECT_EQ(lit_keys(), c.cells);
        EXPECT_EQ(db_predicted_keys, c.cells.empty() ? 0 : 1);
    }
}

TEST_F(Engine, CountWhereItDoesNotApply) {
    status.set(45, 1, 7, 3);  // a Linear Scan Cutoff
    status.set(10, 1, 2, MODE_SPELL);
    EXPECT_EQ(db_count_predicted_keys(), 0);
    EXPECT_EQ(db_predicted_keys, 128);
    status.set_bit(40, 7, true);  // with Predictive Selection it counts
    db_lit_mask[0] = 0x03;
    EXPECT_EQ(db_count_predicted_keys(), 2);
    status.set_bit(10, 3, true);
    EXPECT_EQ(db_count_predicted_keys(), 0);
    EXPECT_EQ(db_predicted_keys, 128);
}

TEST_F(Engine, PredictiveSelectionAddsTheModesKeys) {
    status.set_bit(40, 7, true);
    keytab[20][KEYREC_SEMBLEX] = 60;  // a tool key in the icon layer
    keytab[21][KEYREC_SEMBLEX] = 61;
    status.b[47 + (20 & 15)] |= uint8_t(1 << (20 >> 4));  // start-of-sequence mask: key 20
    status.b[63 + (21 & 15)] |= uint8_t(1 << (21 >> 4));  // inside-a-sequence mask: key 21
    store(COMM_AREA, {1, 2}, "ab");
    smblx_clear(0, 1);
    EXPECT_TRUE(lit(20));
    EXPECT_FALSE(lit(21));
    press(1);
    EXPECT_FALSE(lit(20));
    EXPECT_TRUE(lit(21));
    // Spelling: only keys that type something and are in the spelling mask.
    keytab[30][KEYREC_SPELL] = 'a';
    status.b[79 + (30 & 15)] |= uint8_t(1 << (30 >> 4));
    status.b[79 + (31 & 15)] |= uint8_t(1 << (31 >> 4));
    status.set(10, 1, 2, MODE_SPELL);
    db_predict_icons(0);
    EXPECT_EQ(lit_keys(), std::vector<int>({30}));
    // Keys hidden by the active-key mask never light.
    status.b[12 + (30 & 15)] = 0;
    db_predict_icons(0);
    EXPECT_TRUE(lit_keys().empty());
}

// ---- word search and the flash ----

TEST_F(Engine, WordSearchFindsTheShortestSequence) {
    store(COMM_AREA, {1, 2}, "dog ");
    store(COMM_AREA, {3}, "dog");
    store(COMM_AREA, {4, 5}, "dogs");
    press(6);
    Bytes before = seq();
    EXPECT_EQ(db_word_search("Dog barks"), 1);
    EXPECT_NE(strstr(menu_msg, "Stored at:"), nullptr) << menu_msg;
    EXPECT_NE(strstr(menu_msg, "I3"), nullptr) << menu_msg;
    EXPECT_EQ(strstr(menu_msg, "I1"), nullptr) << menu_msg;
    EXPECT_EQ(seq(), before);
    EXPECT_EQ(db_word_search("cat"), 0);
}

TEST_F(Engine, WordSearchThroughDependentIconsAndSequences) {
    store(COMM_AREA, {1, 4}, "walk ");
    dependent(5, 4, kLeft + "ed");
    EXPECT_EQ(db_word_search("walked"), 1);
    EXPECT_NE(strstr(menu_msg, "I1 I5"), nullptr) << menu_msg;

    // The third search only for language slots 1 and 2.
    store(COMM_AREA, {2, 6}, "run");
    store(COMM_AREA, {129, 6, 7}, "s");
    status.set_language(0);
    EXPECT_EQ(db_word_search("runs"), 0);
    status.set_language(1);
    EXPECT_EQ(db_word_search("runs"), 1);
    EXPECT_NE(strstr(menu_msg, "I2 I7"), nullptr) << menu_msg;
}

std::atomic<int> g_sleeps{0};
std::atomic<int> g_stop_after{-1};
void counting_sleep(unsigned) {
    int n = ++g_sleeps;
    if (n == g_stop_after) db_stop_flash();
}

TEST_F(Engine, FlashThreadShowsTheWayAndStopsOnAKey) {
    FakePump pump;
    plat_set_pump(&pump);
    status.set(4, 0, 3, 2);  // the Icon Tutor flashes once
    const uint8_t icons[2] = {0x23, 0x05};
    g_sleeps = 0;
    g_stop_after = -1;
    db_set_flash_sleep_for_test(counting_sleep);
    db_show_sequence(icons, 2);
    db_join_flash_for_test();
    // Per icon: 250, the steps (4 and 6 of 75 ms), 2 blinks of 2 waits, 750; then 1500.
    EXPECT_EQ(g_sleeps, (1 + 4 + 4 + 1) + (1 + 6 + 4 + 1) + 1);
    EXPECT_TRUE(lit_keys().empty());
    plat_run_posted();  // the beeps were posted to the main thread

    // Any key stops it at its next step.
    g_sleeps = 0;
    g_stop_after = 3;
    db_show_sequence(icons, 2);
    db_join_flash_for_test();
    EXPECT_EQ(g_sleeps, 3);
    EXPECT_EQ(db_stop_flash(), 0);
    plat_run_posted();
    plat_set_pump(nullptr);
}

TEST_F(Engine, NoFlashBelowTheTutorsFlashLevels) {
    status.set(4, 0, 3, 1);
    const uint8_t icons[1] = {3};
    g_sleeps = 0;
    db_set_flash_sleep_for_test(counting_sleep);
    db_show_sequence(icons, 1);
    db_join_flash_for_test();
    EXPECT_EQ(g_sleeps, 0);
}

// ---- entry modes and themes ----

TEST_F(Engine, ModeToggles) {
    struct Case {
        int from;
        bool one_word_option;
        bool typed;
        int prev_fn;
        int to;
    } cases[] = {
        {MODE_SEMBLEX, true, false, 0, MODE_SPELL_WORD},
        {MODE_SEMBLEX, false, false, 0, MODE_SPELL},
        {MODE_SPELL_WORD, true, false, 132, MODE_SPELL},
        {MODE_SPELL_WORD, true, true, 132, MODE_SEMBLEX},
        {MODE_SPELL_WORD, true, false, 0, MODE_SEMBLEX},
        {MODE_SPELL, true, false, 132, MODE_SEMBLEX},
        {MODE_COMPUTER, false, false, 0, MODE_SEMBLEX},
    };
    for (const Case &c : cases) {
        status.set(10, 1, 2, unsigned(c.from));
        status.set_bit(29, 7, c.one_word_option);
        smblx_typed_since_word = c.typed;
        fn_prev = c.prev_fn;
        smblx_mode_toggle();
        EXPECT_EQ(entry_mode(), c.to) << c.from << " " << c.typed << " " << c.prev_fn;
    }
    // Pressed twice from icon-sequence entry: one-word spelling, then spelling.
    status.set(10, 1, 2, MODE_SEMBLEX);
    status.set_bit(29, 7, true);
    fn_prev = 0;
    smblx_mode_toggle();
    EXPECT_EQ(entry_mode(), MODE_SPELL_WORD);
    EXPECT_EQ(smblx_typed_since_word, 0);
    fn_prev = 132;
    smblx_mode_toggle();
    EXPECT_EQ(entry_mode(), MODE_SPELL);
    fn_prev = 0;
}

TEST_F(Engine, EnteringIconEntryClearsTheSequence) {
    store(COMM_AREA, {1, 2}, "ab");
    press(1);
    smblx_mode_semblex(0);  // already there: nothing
    EXPECT_EQ(seq(), Bytes({1}));
    smblx_mode_semblex(1);
    EXPECT_EQ(smblx_seq_len, 0);
    smblx_mode_computer(0);
    EXPECT_EQ(entry_mode(), MODE_COMPUTER);
    EXPECT_TRUE(lit_keys().empty());
    InputModeRec rec;
    input_mode_save(&rec);
    smblx_mode_spell(0);
    input_mode_restore(&rec);
    EXPECT_EQ(entry_mode(), MODE_COMPUTER);
}

TEST_F(Engine, ThemePrefillsEverySequence) {
    store(COMM_AREA, {1, 2}, "ab");
    store(COMM_AREA, {1, 3}, "ac");
    fn_p1 = 0x40 + 1;
    fn_p2 = 0;
    smblx_set_theme(1);
    EXPECT_EQ(status.get(9, 3, 4), 1u);
    EXPECT_EQ(status.b[2], 1);
    EXPECT_EQ(fn_p1, 0);
    EXPECT_EQ(seq(), Bytes({1}));
    EXPECT_EQ(smblx_status, SMBLX_PREFIX);
    EXPECT_STREQ(smblx_text, "I1: >");
    // The theme counts as the start: its followers are lit.
    EXPECT_EQ(lit_keys(), std::vector<int>({2, 3}));
    std::string m;
    EXPECT_EQ(press(2, &m), 2);
    EXPECT_EQ(m, "ab");
    EXPECT_EQ(press(3, &m), 2);  // the next sequence starts with the theme again
    EXPECT_EQ(m, "ac");
    EXPECT_EQ(seq(), Bytes({1, 3}));
    // Without pre-fill the theme is skipped once.
    smblx_clear(0, 0);
    EXPECT_EQ(smblx_seq_len, 0);
    // A bad parameter is refused and leaves the theme.
    fn_p1 = 0x20;
    smblx_set_theme(1);
    EXPECT_EQ(status.b[2], 1);
}

TEST_F(Engine, TwoIconThemeText) {
    store(COMM_AREA, {1, 2, 3}, "abc");
    status.b[2] = 1;
    status.b[3] = 2;
    status.set(9, 3, 4, 2);
    smblx_clear(1, 0);
    EXPECT_STREQ(smblx_text, "I1 I2: >");
    press(3);
    EXPECT_STREQ(smblx_text, "I1 I2: I3 _");
}

// ---- sequence selection and the key prompt ----

TEST_F(Engine, SelectionEndsByOkCode) {
    store(COMM_AREA, {1, 2}, "ab");
    store(COMM_AREA, {1}, "a");
    // OK code 0: done as soon as a sequence is complete.
    push_keys({1, 2});
    EXPECT_EQ(smblx_select("Pick", 0, 0, 1), 1);
    EXPECT_EQ(seq(), Bytes({1, 2}));
    EXPECT_EQ(in_menu, 0);
    EXPECT_EQ(smblx_selecting, 0);
    // OK code 129 waits for OK; a complete-and-prefix sequence is taken as complete.
    push_keys({1, 129});
    EXPECT_EQ(smblx_select("Pick", FN_OK, 0, 1), 2);
    EXPECT_EQ(seq(), Bytes({1}));
    EXPECT_EQ(smblx_status, SMBLX_DONE);
    // Delete Icon (row 128) and Cancel (row 130).
    push_keys({1, 2, 128, 130});
    EXPECT_EQ(smblx_select("Pick", FN_OK, 0, 1), 0);
    EXPECT_EQ(seq(), Bytes({1}));
    // An empty sequence with OK gives 0.
    push_keys({129});
    EXPECT_EQ(smblx_select("Pick", FN_OK, 0, 1), 0);
    // PC keys: Tab deletes, Esc cancels; the status key beeps and is waited past.
    push_keys({1, 209, 0});
    pending_pc_key = 27;
    EXPECT_EQ(smblx_select("Pick", FN_OK, 0, 1), 0);
    EXPECT_TRUE(key_ring_empty());
}

TEST_F(Engine, KeyPromptGivesTheKeyOrCancel) {
    push_keys({140, 211 | 0x8000, 37});
    EXPECT_EQ(ovl_prompt_for_key("Select key", 0), 37);
    EXPECT_EQ(accept_every_key, 0);
    EXPECT_EQ(in_menu, 0);
    push_keys({210});
    EXPECT_EQ(ovl_prompt_for_key("Select key", 0), 210);
    push_keys({128});
    EXPECT_EQ(ovl_prompt_for_key("Select key", 0), -1);
    // The entry mode comes back.
    status.set(10, 1, 2, MODE_SPELL);
    push_keys({5});
    EXPECT_EQ(ovl_prompt_for_key("Select key", 0), 5);
    EXPECT_EQ(entry_mode(), MODE_SPELL);
}

TEST_F(Engine, PickingAThemeByKeys) {
    store(COMM_AREA, {7, 8}, "x");
    push_keys({7, 8});
    EXPECT_EQ(smblx_pick_theme(2), 1);
    EXPECT_EQ(fn_p1, 0x40 + 7);
    EXPECT_EQ(fn_p2, 0x40 + 8);
    smblx_set_theme(2);
    EXPECT_EQ(status.get(9, 3, 4), 2u);
    EXPECT_EQ(seq(), Bytes({7, 8}));
    // Cancel keeps the old theme.
    push_keys({128});
    EXPECT_EQ(smblx_pick_theme(1), 0);
    EXPECT_EQ(status.get(9, 3, 4), 2u);
    EXPECT_EQ(seq(), Bytes({7, 8}));
}

}  // namespace

namespace {

TEST_F(Engine, NoThemeInTheThemesMenuClearsTheThemeForGood) {
    status.b[2] = 1;
    status.set(9, 3, 4, 1);
    const InputItem items[] = {{-1, 0, '3', 0}};  // the row with key number 3
    getnext_script_for_test(items, 1);
    theme_menu();
    EXPECT_EQ(status.get(9, 3, 4), 0u);
    EXPECT_NE(strstr(menu_msg, "Theme has been cleared"), nullptr) << menu_msg;
    EXPECT_EQ(in_menu, 0);
}

}  // namespace
