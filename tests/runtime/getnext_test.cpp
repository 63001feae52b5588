/*
 * Checks how the next input item, a character in cur_char or a function code in fn_code, is chosen
 * and decoded. Bytes can come from a fed message, which get_next uses up before it waits for a
 * key, or from scripted PC, device and menu keys that wait_key_input translates. A key may itself
 * yield a message, which then becomes the current one and is split item by item. The results live
 * in shared globals, so the GetNext fixture resets them around its tests and compares buffer pool
 * counts at the end. Refused input shows up as a beep count on the fake window, after which the
 * same call goes on to the next item.
 */
#include "runtime/getnext.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/msgbox.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "runtime/buffer.h"
#include "runtime/exec.h"
#include "runtime/function.h"
#include "runtime/getnext_split.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "runtime/toolbox_keys.h"
#include "tests/support.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/smblx.h"
#include "vocabulary/store.h"
#include "tests/device_support.h"

namespace {


// A work buffer holding bytes, set as the fed message.
void feed(const std::string &bytes) {
    // The bytes must fit one block of the BUF64 pool. No terminator is copied, so the message ends
    // at the first zero byte already in the block behind them.
    uint8_t *m = static_cast<uint8_t *>(buf_get(7, BUF64));
    memcpy(m, bytes.data(), bytes.size());
    msg_set_current(m, m);
}

// One item of wait_key_input, from a clear current item.
void wait_one() {
    // Both halves are cleared because an item sets one of them; a leftover character or code would
    // otherwise look like part of the new item.
    cur_char = fn_code = 0;
    wait_key_input(1);
}

// Gives the menu tables something to put in their function field; the tests look only at the
// number and key columns.
void row(int, int) {}

// Runs a test against fake devices and a temporary data folder. Input state, menu state and status
// bytes are global, so they are reset both before and after the test.
class GetNext : public ::testing::Test {
  protected:
    void SetUp() override {
        s_idThreadMain = plat_thread_id();
        plat_set_main_thread(s_idThreadMain);
        plat_set_msgbox(&box);
        plat_set_window(&win);
        buf_init_guards();
        std::filesystem::create_directories(dir.path() + "/VOC");
        db_init(1);
        db_tables_dirty = 0;
        globals.Area.value = 1;
        globals.SystemLock.value = 0;
        // Clearing everything also leaves zeros behind the few bytes a test writes, and those
        // zeros end a stored item such as the one at offset 174.
        memset(status.b, 0, sizeof status.b);
        status.b[0] = SETTINGS_MAGIC;
        memset(keytab, 0, sizeof keytab);
        timer_reset_all_for_test();
        disp_reset_for_test();
        init_screen();
        menu_reset_for_test();
        exec_reset_for_test();
        io_reset_for_test();
        getnext_reset_for_test();
        status_reset_for_test();
        in_menu = 0;
        in_get_entry = 0;
        // Taken last, so blocks that set-up itself holds belong to the baseline and only what the
        // test body takes or gives back can change the counts.
        for (int i = 0; i < 3; i++) used[i] = buf_used_count(kPools[i]);
    }
    void TearDown() override {
        exec_reset_for_test();
        getnext_reset_for_test();
        menu_reset_for_test();
        in_menu = 0;
        in_get_entry = 0;
        free_screen_objects();
        disp_reset_for_test();
        timer_reset_all_for_test();
        // Compared after the resets, so blocks they release do not count as lost. A message that a
        // test obtains itself, as from ProcessInput, has to be freed in the test.
        for (int i = 0; i < 3; i++) EXPECT_EQ(buf_used_count(kPools[i]), used[i]) << kPools[i];
        db_free();
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
    }
    // Stores the pointer, not the rows, so the array must outlive the waits that follow. first is
    // the table index of the row that key 128 stands for.
    void in_a_menu(const DevMenuRow *rows, int n, int first) {
        in_menu = 1;
        menutab = rows;
        menu_rows = n;
        menu_first = first;
    }
    static void set_entry_mode(unsigned mode) { status.set(10, 1, 2, mode); }
    // Stores msg in SPELL_AREA under a two-byte key, the lead byte followed by the key number. A
    // keytab entry of LONG_FUNC sends the lookup to such a record.
    static int store2(uint8_t lead, int key, const std::string &msg) {
        uint8_t k[2] = {lead, uint8_t(key)};
        return db_store(SPELL_AREA, k, 2, reinterpret_cast<const uint8_t *>(msg.data()),
                        int(msg.size()), nullptr, nullptr, 0);
    }
    static constexpr size_t kPools[3] = {BUF64, BUF256, BUF8K};
    int used[3] = {};
    TempDataFolder dir;
    ReportCatcher reports;
    FakeMsgBox box;
    FakeWindow win;
};

// Needs no fixture: the split works on a plain buffer and the globals. Lead byte 0xA4 brings a
// function code alone, 0xA5 a code and one parameter, 0xA6 a code and two. For A5 11 45 the code
// is 17, fn_p1 becomes 0x45, fn_p2 keeps its old value and the position moves on by 3.
TEST(SplitNextInput, TakesOneItemOffAMessage) {
    struct Case {
        std::string msg;
        int ch, fn, p1, p2;
        size_t next;  // offset of the returned position
    } cases[] = {
        {"ab", 'a', 0, 0x11, 0x22, 1},
        {std::string("\xA4\x81x", 3), 0, 129, 0x11, 0x22, 2},
        {std::string("\xA5\x11\x45x", 4), 0, 17, 0x45, 0x22, 3},
        {std::string("\xA6\x9B\x41\x42x", 5), 0, 155, 0x41, 0x42, 4},
        // A message cut short inside the parameters stops at its terminator.
        {std::string("\xA6\x9B\x41", 3), 0, 155, 0x41, 0x22, 3},
        // A lead byte without a code: the position stays on the zero.
        {std::string("\xA4", 1), 0, 0, 0x11, 0x22, 1},
        {"", 0, 0, 0x11, 0x22, 0},
    };
    for (const Case &c : cases) {
        // The zeros after the copied bytes are the terminator that the cut-short cases run into.
        uint8_t buf[16] = {};
        memcpy(buf, c.msg.data(), c.msg.size());
        // Seeds differ from the expected results, so the test can tell a value that was cleared or
        // set from one left alone. Parameters the item does not carry must keep 0x11 and 0x22.
        fn_p1 = 0x11, fn_p2 = 0x22, cur_char = 'z', fn_code = 7;
        const uint8_t *r = split_next_input(buf);
        EXPECT_EQ(cur_char, c.ch) << c.msg;
        EXPECT_EQ(fn_code, c.fn) << c.msg;
        EXPECT_EQ(fn_p1, c.p1) << c.msg;
        EXPECT_EQ(fn_p2, c.p2) << c.msg;
        EXPECT_EQ(size_t(r - buf), c.next) << c.msg;
    }
}

TEST_F(GetNext, FedMessageComesFirstAndIsGivenBackAtItsEnd) {
    // STORE CORE (114) is refused by a menu with a beep; the characters after it still come.
    feed(
        std::string("a\xA4\x72"
                    "b\xA4\x81",
                    6));
    // Reached by the fourth call only, once the six fed bytes are used up.
    script({CH('z')});
    std::vector<int> got;
    // Four calls cover five items, because the refused 114 is passed over inside the second call,
    // which returns 'b'. Functions are offset by 1000 to keep them apart from characters in one
    // list.
    for (int i = 0; i < 4; i++) {
        get_next(GN_MENU);
        got.push_back(fn_code ? 1000 + fn_code : cur_char);
    }
    EXPECT_EQ(got, (std::vector<int>{'a', 'b', 1000 + 129, 'z'}));
    EXPECT_EQ(win.beeps, 1);
    // The used-up message has been released by the call that moved on to the script, and fn_prev
    // still holds the last function although a character came after it.
    EXPECT_EQ(msg_current(), nullptr);
    EXPECT_EQ(fn_prev, 129);
}

// Each call takes one character, so after 'x' the message stays current with its read position on
// 'y'. Three calls empty it and the fourth turns to the script.
TEST_F(GetNext, RestOfALongMessageWaitsForTheNextCall) {
    feed("xyz");
    get_next(GN_ENTRY);
    EXPECT_EQ(cur_char, 'x');
    ASSERT_NE(msg_current(), nullptr);
    EXPECT_EQ(*msg_read_pos(), 'y');
    get_next(GN_ENTRY);
    get_next(GN_ENTRY);
    EXPECT_EQ(cur_char, 'z');
    script({FN(129)});
    get_next(GN_ENTRY);
    EXPECT_EQ(fn_code, 129);
    EXPECT_EQ(msg_current(), nullptr);
}

TEST_F(GetNext, RunProgramArgumentIsSkipped) {
    // The length is given because the literal is binary: two bytes of function item, ten of
    // bracketed argument and the 'q', 13 in all. The argument must not come back as typed
    // characters, so the second call has to land on 'q'.
    feed(std::string("\xA4\xAD(prog.exe)q", 13));
    get_next(GN_ENTRY);
    EXPECT_EQ(fn_code, 173);
    get_next(GN_ENTRY);
    EXPECT_EQ(cur_char, 'q');
}

TEST_F(GetNext, SpeechRequestsBecomeSpeakDisplay) {
    in_get_entry = 1;
    for (int code : {81, 83, 92, 95}) {
        // Set to 1 beforehand so the test sees it being cleared. All four codes come back as 82,
        // and the flag is what still tells them from a real 82, which sets it.
        speak_display_only = 1;
        script({FN(code)});
        get_next(GN_ENTRY);
        EXPECT_EQ(fn_code, 82) << code;
        EXPECT_EQ(speak_display_only, 0) << code;
    }
    script({FN(82)});
    get_next(GN_ENTRY);
    EXPECT_EQ(speak_display_only, 1);
}

TEST_F(GetNext, ModesHandBackOnlyTheirFunctions) {
    // A menu refuses DELETE WORD; the calculator takes it. A bad mode is reported.
    script({FN(56), FN(44)});
    // The refused 56 costs a beep but not a return: the same call goes on and hands back 44.
    get_next(GN_MENU);
    EXPECT_EQ(fn_code, 44);
    EXPECT_EQ(win.beeps, 1);
    script({FN(56)});
    get_next(GN_CALC);
    EXPECT_EQ(fn_code, 56);
    // An item is queued so that the call with the bad mode has something to read; the mode itself
    // is what gets reported.
    script({CH('a')});
    get_next(3);
    EXPECT_TRUE(reports.saw("FALSE"));
}

// In calculator mode a typed character comes back as a button number in cur_char. The number is
// not limited by the table: 'p' gives 31 with 24 rows. A character without a button, here 'Z',
// beeps and the next one is tried, so 'm' gives 16.
TEST_F(GetNext, CalculatorButtons) {
    DevMenuRow rows[24] = {};
    in_a_menu(rows, 24, 6);
    struct Case {
        int ch, button;
    } cases[] = {{'7', 1}, {'=', 17}, {'p', 31}, {3, 9}, {18, 24}};
    for (const Case &c : cases) {
        script({CH(c.ch)});
        get_next(GN_CALC);
        EXPECT_EQ(cur_char, c.button) << c.ch;
    }
    script({CH('Z'), CH('m')});
    get_next(GN_CALC);
    EXPECT_EQ(cur_char, 16);
    EXPECT_EQ(win.beeps, 1);
}

TEST_F(GetNext, UserKeyFeedsItsStoredItem) {
    // The item for key 210 sits in the status bytes from offset 174: lead byte 0xA4, then code
    // 129. Unlike the message of a device key, it leaves key_msg_sourced at 0.
    status.b[174] = 0xA4;
    status.b[175] = 129;
    script({K(210)});
    get_next(GN_MENU);
    EXPECT_EQ(fn_code, 129);
    EXPECT_EQ(key_msg_sourced, 0);
    // Without an assignment the key gives nothing and the next key is taken.
    memset(status.b + 174, 0, 5);
    script({K(210), CH('k')});
    get_next(GN_MENU);
    EXPECT_EQ(cur_char, 'k');
    EXPECT_EQ(msg_current(), nullptr);
}

TEST_F(GetNext, UserKeyStartsAsSetupKey) {
    settings_factory_defaults(0);
    split_next_input(status.b + 174);
    EXPECT_EQ(fn_code, 119);
    EXPECT_STREQ(fn_names[fn_code], "SETUP-KEY");
}

// A word with a zero low byte carries a scan code in its high byte; the others are characters. 13,
// 8 and 27 turn into functions, while 9 stays a character as long as no menu is open.
TEST_F(GetNext, PcKeys) {
    struct Case {
        unsigned word;
        int ch, fn;
    } cases[] = {
        {13, 0, 129},    {8, 0, 55},      {27, 0, 112},    {0x4300, 0, 149},
        {0x4800, 0, 51}, {0x4B00, 0, 52}, {0x4D00, 0, 53}, {0x5000, 0, 54},
        {'a', 'a', 0},   {0xE9, 0xE9, 0}, {9, 9, 0},
    };
    for (const Case &c : cases) {
        script({PC(c.word)});
        wait_one();
        EXPECT_EQ(cur_char, c.ch) << c.word;
        EXPECT_EQ(fn_code, c.fn) << c.word;
    }
    // Another scan code gives nothing; in a menu a control character is dropped with a beep.
    DevMenuRow rows[1] = {};
    in_a_menu(rows, 1, 0);
    // The one beep expected belongs to the control character 9; the unknown scan code is skipped
    // silently.
    script({PC(0x3B00), PC(9), PC('b')});
    wait_one();
    EXPECT_EQ(cur_char, 'b');
    EXPECT_EQ(win.beeps, 1);
}

// Key 128 + n stands for row menu_first + n. With a first row of 2, key 129 means row 3, whose
// number 559 gives function 129. Key 133 means row 7, a plain row, and gives its place on the
// page, 5 + 1 = 6. Key 159 lies beyond the table and still gives 31 + 1 = 32.
TEST_F(GetNext, MenuRowTouches) {
    const DevMenuRow rows[] = {
        {row, 556, 0x00, 0, 0}, {row, 556, 0x01, 0, 0}, {row, 557, 0x02, 4, 0},
        {row, 559, 0x03, 0, 0}, {row, 560, 0x04, 0, 0}, {row, 621, 0x05, 0, 0},
        {row, 705, 0x06, 0, 0}, {row, -1, 0x07, 0, 0},
    };
    in_a_menu(rows, 8, 2);
    struct Case {
        int key, ch, fn;
    } cases[] = {
        {128, '4', 0},  // row 2: its key number
        {129, 0, 129}, {130, 0, 112}, {131, 0, 115},
        {132, 0, 82},  {133, 6, 0},  // a plain row: its index on the page + 1
        {134, 7, 0},                 // past the table: not looked up
        {159, 32, 0},
    };
    for (const Case &c : cases) {
        speak_display_only = 0;
        script({K(c.key)});
        wait_one();
        EXPECT_EQ(cur_char, c.ch) << c.key;
        EXPECT_EQ(fn_code, c.fn) << c.key;
        EXPECT_EQ(speak_display_only, c.key == 132 ? 1 : 0) << c.key;
    }
    EXPECT_EQ(win.beeps, 0);
}

TEST_F(GetNext, KeysOutsideTheTablesAreNoInput) {
    // Menu rows without a menu, activity keys and the other codes below 208 are skipped,
    // with the toolbox closed or open.
    for (int toolbox = 0; toolbox < 2; toolbox++) {
        status.set_bit(10, 3, toolbox);
        script({K(128), K(140), K(160), K(207), K(211), K(230), CH('n')});
        wait_one();
        EXPECT_EQ(cur_char, 'n') << toolbox;
        EXPECT_EQ(fn_code, 0) << toolbox;
        // An empty script shows that the skipped keys were really read and not left waiting.
        EXPECT_EQ(getnext_script_left_for_test(), 0);
    }
    // The loop ended with the toolbox open, so 208 and 209 are shown to work in that state.
    script({K(208)});
    wait_one();
    EXPECT_EQ(fn_code, 149);
    script({K(209)});
    wait_one();
    EXPECT_EQ(fn_code, 76);
    EXPECT_EQ(win.beeps, 0);
    EXPECT_TRUE(reports.reports().empty());
}

// The entry mode picks which field of the key record is read. In the spelling layer a flag decides
// whether the value is a character or a function code: 'r' without it, 55 with it. The Semblex
// layer needs no flag for 114 to be a function.
TEST_F(GetNext, DeviceKeyLayers) {
    keytab[3][KEYREC_SPELL] = 'r';
    keytab[4][KEYREC_SPELL] = 55;
    keytab[4][KEYREC_FLAGS] = KEYF_SPELLFUN;
    keytab[5][KEYREC_COMP] = 'c';
    keytab[6][KEYREC_SEMBLEX] = 114;
    set_entry_mode(MODE_SPELL);
    script({K(3)});
    wait_one();
    EXPECT_EQ(cur_char, 'r');
    script({K(4)});
    wait_one();
    EXPECT_EQ(fn_code, 55);
    // An empty layer beeps and the wait goes on.
    script({K(5), K(3)});
    wait_one();
    EXPECT_EQ(cur_char, 'r');
    EXPECT_EQ(win.beeps, 1);
    set_entry_mode(MODE_COMPUTER);
    script({K(5)});
    wait_one();
    EXPECT_EQ(cur_char, 'c');
    set_entry_mode(MODE_SEMBLEX);
    script({K(6)});
    wait_one();
    EXPECT_EQ(fn_code, 114);
}

TEST_F(GetNext, LongAssignmentIsFedAndAMissingOneRepaired) {
    set_entry_mode(MODE_SEMBLEX);
    keytab[7][KEYREC_SEMBLEX] = LONG_FUNC;
    // LONG_FUNC is only a marker; the real content is this record. It is fed like any message, so
    // 'h' and 'i' take two calls.
    ASSERT_EQ(store2(0, 7, "hi"), DB_OK);
    script({K(7)});
    get_next(GN_ENTRY);
    EXPECT_EQ(cur_char, 'h');
    EXPECT_EQ(key_msg_sourced, 1);
    get_next(GN_ENTRY);
    EXPECT_EQ(cur_char, 'i');

    // Icon layer and spelling layer: the key becomes a plain key, with a beep.
    keytab[8][KEYREC_SEMBLEX] = LONG_FUNC;
    script({K(8), CH('.')});
    get_next(GN_ENTRY);
    EXPECT_EQ(cur_char, '.');
    EXPECT_EQ(keytab[8][KEYREC_SEMBLEX], 0);
    EXPECT_EQ(db_tables_dirty, 1);
    EXPECT_EQ(win.beeps, 1);

    set_entry_mode(MODE_SPELL);
    db_tables_dirty = 0;
    keytab[9][KEYREC_SPELL] = LONG_FUNC;
    // The extra bit 1 proves that the repair removes only the function flag and leaves the rest of
    // the byte.
    keytab[9][KEYREC_FLAGS] = KEYF_SPELLFUN | 1;
    script({K(9), CH(',')});
    get_next(GN_ENTRY);
    EXPECT_EQ(cur_char, ',');
    EXPECT_EQ(keytab[9][KEYREC_SPELL], 0);
    EXPECT_EQ(keytab[9][KEYREC_FLAGS], 1);
    EXPECT_EQ(db_tables_dirty, 1);
    EXPECT_EQ(win.beeps, 2);
    EXPECT_TRUE(reports.reports().empty());

    // The computer layer keeps its record and reports the missing message.
    set_entry_mode(MODE_COMPUTER);
    db_tables_dirty = 0;
    keytab[10][KEYREC_COMP] = LONG_FUNC;
    keytab[10][KEYREC_FLAGS] = KEYF_COMPFUN;
    script({K(10), CH(';')});
    get_next(GN_ENTRY);
    EXPECT_EQ(cur_char, ';');
    EXPECT_TRUE(reports.saw("len > 0"));
    EXPECT_EQ(keytab[10][KEYREC_COMP], LONG_FUNC);
    EXPECT_EQ(db_tables_dirty, 0);
}

// Entry 0 of every toolbox row: a function by name, a character, or "" for none.
const char *const kToolboxExpected[N_KEYS] = {
    "SPEAK DISPLAY",
    "SPEAK SENTENCE",
    "SPEAK WORD",
    "SPELL SEMBLEX",
    "",
    "",
    "CHOOSE-ACTIVITY",
    "SPEAKER VOLUME-UP",
    "SPEAKER VOLUME-DOWN",
    "RESET DEFAULT",
    "TOOLBOX ON/OFF",
    "INSERT TOOL",
    "HIDE/SHOW NOTEBOOK",
    "HOME",
    "UP",
    "PAGE UP",
    "ACTIVITY-MENU",
    "ASSIGN-KEY MENU",
    "AUDITORY-PROMPT MENU",
    "FEEDBACK MENU",
    "IR SETUP MENU",
    "MAINTENANCE-MENU",
    "NOTEBOOK MENU",
    "OUTPUT MENU",
    "REVIEW-VOCABULARY MENU",
    "SELECTION-TECHNIQUE MENU",
    "SPEECH MENU",
    "TRANSFER-MEMORY MENU",
    "USER-AREA MENU",
    "LEFT",
    "EDIT MODE",
    "RIGHT",
    "\x1B",
    "\xA3",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "WORD PREDICTION-MENU",
    "END",
    "DOWN",
    "PAGE DOWN",
    "\t",
    "=",
    "_",
    "!",
    "@",
    "#",
    "$",
    "%",
    "^",
    "&",
    "(",
    ")",
    "'",
    "",
    "EDIT MENU",
    "DELETE-LAST SELECTION",
    "/",
    "+",
    "q",
    "w",
    "e",
    "r",
    "t",
    "y",
    "u",
    "i",
    "o",
    "p",
    "\"",
    "|",
    "BLOCK MARK",
    "DELETE ICON",
    "*",
    "-",
    "a",
    "s",
    "d",
    "f",
    "g",
    "h",
    "j",
    "k",
    "l",
    ";",
    ":",
    "[",
    "]",
    "DELETE WORD",
    "<",
    ">",
    "CALCULATOR",
    "z",
    "x",
    "c",
    "v",
    "b",
    "n",
    "m",
    ",",
    ".",
    "?",
    "\r",
    "STORE CORE",
    "DELETE-CHARACTER",
    "SPEECH ON/OFF",
    "CAPS LOCK",
    "SHIFT",
    "CTRL",
    "",
    "",
    "",
    " ",
    " ",
    " ",
    "",
    "ERASE CORE",
    "EDIT CORE",
    "OK",
    "Cancel",
    "CLEAR DISPLAY",
};

// An entry has four bytes: function code, plain character, shifted character and a last byte that
// is zero for every key. The function code wins when set, otherwise the character is compared.
// Five keys have a shifted character, for instance key 50 with '_' and '~'.
TEST_F(GetNext, ToolboxKeyTable) {
    for (int k = 0; k < N_KEYS; k++) {
        uint8_t e[4];
        toolbox_key_entry(k, e);
        std::string want = kToolboxExpected[k];
        std::string got;
        if (e[0])
            got = fn_names[e[0]];
        else if (e[1])
            got = std::string(1, char(e[1]));
        EXPECT_EQ(got, want) << "key " << k;
        EXPECT_EQ(e[3], 0) << "key " << k;
        int shifted = k == 33   ? 240
                      : k == 50 ? '~'
                      : k == 77 ? '\\'
                      : k == 93 ? '{'
                      : k == 94 ? '}'
                                : 0;
        EXPECT_EQ(e[2], shifted) << "key " << k;
    }
    for (int k : {-1, 128, 208}) {
        // Filled with ones so the test can see that a key outside the table overwrites the entry
        // with zeros instead of leaving it untouched.
        uint8_t e[4] = {1, 1, 1, 1};
        toolbox_key_entry(k, e);
        EXPECT_EQ(e[0] | e[1] | e[2] | e[3], 0) << k;
    }
}

TEST_F(GetNext, ToolboxKeysWhileTheToolboxIsOpen) {
    status.set_bit(10, 3, true);
    keytab[66][KEYREC_SPELL] = 'Q';  // the key table is not read while the toolbox is open
    script({K(66)});
    wait_one();
    EXPECT_EQ(cur_char, 'q');
    script({K(125)});
    wait_one();
    EXPECT_EQ(fn_code, 129);
    shift_pending = 1;
    script({K(50)});
    wait_one();
    EXPECT_EQ(cur_char, '~');
    script({K(34)});  // no shifted character: the plain one
    wait_one();
    EXPECT_EQ(cur_char, '0');
    shift_pending = 0;
    script({K(4), K(107)});  // an empty entry gives nothing
    wait_one();
    EXPECT_EQ(cur_char, '.');

    // The main loop reads the same table.
    uint8_t *m = ProcessInput(66);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(reinterpret_cast<char *>(m), "q");
    buf_free(&m);
}

TEST_F(GetNext, SetupKeyRefusesPcAndSystemKeys) {
    // Three refusals give three beeps in total, and smblx_selecting staying 0 shows that no
    // selection was started for the key.
    for (InputItem key : {PC('a'), K(208), K(210)}) {
        script({key});
        setup_key();
        EXPECT_EQ(smblx_selecting, 0);
    }
    EXPECT_EQ(win.beeps, 3);
    EXPECT_STREQ(menu_msg, prompt_text(690));
}

}  // namespace
