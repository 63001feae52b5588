/*
 * Feeds messages, which are byte strings of text and function codes, to the walker, the key
 * translator and the executor, then checks what reaches the workspace editor, the log and the key
 * table. A typical test fills keytab rows, picks a layer with status.set(10, 1, 2, mode), turns a
 * key into a message with ProcessInput and hands that to ExecuteMessage, whose text can then be
 * read with typed(). Nearly all the state involved is global, so the fixture resets it around each
 * test. It also compares the work buffers in use before and after, so a message that is not given
 * back fails its own test.
 */
#include "runtime/exec.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/scan.h"
#include "platform/msgbox.h"
#include "runtime/Datalog.h"
#include "runtime/buffer.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "speech/spch_say.h"
#include "tests/support.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

// A message in a work buffer, as ExecuteMessage and the walker take them.
uint8_t *work_msg(const std::string &bytes) {
    // Messages of up to 59 bytes ask for the BUF64 size, longer ones such as the 600-letter text
    // for BUF8K. The copy brings no terminating zero, so the end of the message rests on the
    // buffer being zero there already.
    uint8_t *m = static_cast<uint8_t *>(buf_get(7, bytes.size() < 60 ? BUF64 : BUF8K));
    memcpy(m, bytes.data(), bytes.size());
    return m;
}

std::string take(uint8_t *m) {
    if (!m) return "<none>";
    std::string s(reinterpret_cast<char *>(m));
    buf_free(&m);
    return s;
}

// The data folder, the report catcher and the message box are members, so they exist before SetUp
// hooks the box in, and TearDown unhooks it before they are destroyed.
struct Exec : ::testing::Test {
    void SetUp() override {
        plat_set_msgbox(&box);
        buf_init_guards();
        std::filesystem::create_directories(dir.path() + "/VOC");
        db_init(1);
        db_tables_dirty = 0;
        globals.Area.value = 1;
        in_menu = 0;
        // The order matters: this clears the whole settings block, so the magic byte and the field
        // after it have to be written afterwards.
        memset(status.b, 0, sizeof status.b);
        status.b[0] = SETTINGS_MAGIC;
        status.set(9, 0, 2, 1);
        memset(keytab, 0, sizeof keytab);
        memset(icontab, 0, sizeof icontab);
        timer_reset_all_for_test();
        disp_reset_for_test();
        led_state_saved = 0;
        nb_locked = 0;
        init_screen();
        exec_reset_for_test();
        io_reset_for_test();
        getnext_reset_for_test();
        last_pc_key = 0;
        globals.SystemLock.value = 0;
        globals.DataLogging.value = 0;
        exec_set_lock_wait_for_test(10);
        spch_flush(1);  // the speech line keeps its buffer from the first use on
        // The baseline is taken last. A buffer that the setup itself took after this point would
        // look like a leak in TearDown.
        for (int i = 0; i < 3; i++) used[i] = buf_used_count(kPools[i]);
    }
    // The resets come before the counts are compared, so buffers they free are not taken for
    // leaks. A buffer error reported during the test fails it here, unless the test has cleared
    // its reports since.
    void TearDown() override {
        exec_reset_for_test();
        editor_reset_for_test();
        free_screen_objects();
        disp_reset_for_test();
        timer_reset_all_for_test();
        EXPECT_FALSE(reports.saw("buffer error"));
        // Every work buffer a message took is given back.
        for (int i = 0; i < 3; i++) EXPECT_EQ(buf_used_count(kPools[i]), used[i]) << kPools[i];
        db_free();
        plat_set_msgbox(nullptr);
    }
    // Files a message under a key of raw bytes. The length is passed explicitly, so the string's
    // terminator is not counted in.
    static int store(int area, const std::vector<uint8_t> &key, const std::string &msg) {
        return db_store(area, key.data(), int(key.size()),
                        reinterpret_cast<const uint8_t *>(msg.data()), int(msg.size()), nullptr,
                        nullptr, 0);
    }
    // Reads the editor's text by its length, not by a terminator, and gives an empty string while
    // no editor is current.
    static std::string typed() {
        return crntedit ? std::string(crntedit->m_pText, size_t(crntedit->m_iTextLen)) : "";
    }
    // Tests that look at typed() call this first, because SetUp leaves no workspace as the current
    // editor.
    static void with_workspace() {
        create_workspace_editor();
        crntedit = workspace;
    }
    static constexpr size_t kPools[3] = {BUF64, BUF256, BUF8K};
    int used[3] = {};
    TempDataFolder dir;
    ReportCatcher reports;
    FakeMsgBox box;
};

// Codes the function hook has seen, in running order. It outlives the fixture, so each test that
// uses it clears it first.
std::vector<int> g_functions;
void record_function(int) {
    g_functions.push_back(fn_code);
}

}  // namespace

TEST_F(Exec, WalkerReadsEveryItemForm) {
    struct Case {
        std::string bytes;
        int advance, fn, ch, p1, p2;
        bool malformed;
    } cases[] = {
        {"a", 1, 0, 'a', 0, 0, false},
        {"\xA4\x33", 2, 51, 0, 0, 0, false},                // no parameter
        {"\xA5\x5A\x41", 3, 90, 0, 0x41, 0, false},         // one
        {"\xA6\x4E\x42\x43", 4, 78, 0, 0x42, 0x43, false},  // two
        {"\xA6\x4E\x42", 3, 78, 0, 0x42, 0, false},         // cut short: stops at the end
        {"\xA4", 1, 0, 0, 0, 0, true},                      // code 0: one byte, reported
        {"", 0, 0, 0, 0, 0, false},                         // the terminator stays put
    };
    // The lead byte sets the length of an item: 0xA4 is followed by a code, 0xA5 by a code and one
    // parameter, 0xA6 by a code and two. So A6 4E 42 43 gives fn_code 0x4E = 78, parameters 0x42
    // and 0x43, and an advance of 4. Any other byte here is a character: it goes to cur_char and
    // fn_code is 0.
    for (const Case &c : cases) {
        reports.clear();
        // Cleared each round so that parameters left by an earlier case cannot fail one whose item
        // carries none.
        fn_p1 = fn_p2 = 0;
        // The zeroed rest of the array is the terminator. In the cut-short case it stands where
        // the second parameter would be, and the walker must stop on it, at 3, and not step over
        // it to 4.
        uint8_t buf[8] = {};
        memcpy(buf, c.bytes.data(), c.bytes.size());
        int continued = -1;
        uint8_t *next = msg_next_item(buf, &continued);
        EXPECT_EQ(next - buf, c.advance) << c.bytes;
        EXPECT_EQ(fn_code, c.fn) << c.bytes;
        EXPECT_EQ(cur_char, c.ch) << c.bytes;
        EXPECT_EQ(fn_p1, c.p1) << c.bytes;
        EXPECT_EQ(fn_p2, c.p2) << c.bytes;
        EXPECT_EQ(continued, 0);
        // Only the lone lead byte is reported. It still advances by one, so a loop over a broken
        // message moves on instead of meeting the same byte forever.
        EXPECT_EQ(reports.saw("FALSE"), c.malformed) << c.bytes;
    }
    reports.clear();
}

TEST_F(Exec, WalkerGoesOnIntoTheFollowOnMessage) {
    status.set(10, 1, 2, 2);  // icon-sequence entry
    uint8_t *first = work_msg("x");
    msg_set_current(first, first);
    msg_set_continuation(work_msg("yz"), nullptr);
    int continued = 0;
    // The walker is called on the terminator of "x". With a continuation pending it does not stay
    // there but makes "yz" current, reads its first item and says so through continued. As 'y' is
    // one byte long, p - 1 is the start of that message.
    uint8_t *p = msg_next_item(first + 1, &continued);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(cur_char, 'y');
    EXPECT_EQ(msg_current(), p - 1);  // the follow-on message is the current one now
    EXPECT_FALSE(msg_continuation_pending());
    // The message is detached before it is freed, so no global keeps pointing at a freed buffer.
    // The test frees only this one, so the count in TearDown holds only if the walker gave back
    // the finished first message.
    uint8_t *m = msg_current();
    msg_set_current(nullptr, nullptr);
    buf_free(&m);
}

TEST_F(Exec, ProcessInputByLayer) {
    // A keytab row has one byte for each layer. It is a character, or a function code if the
    // layer's flag is set, as for key 6 in mode 0: 55 comes out as A4 37. LONG_FUNC sends the
    // lookup to the database. The KEYREC_SEMBLEX byte, read in mode 2, needs no flag: 112 gives A4
    // 70.
    keytab[5][KEYREC_SPELL] = 'x';
    keytab[6][KEYREC_SPELL] = 55, keytab[6][KEYREC_FLAGS] = KEYF_SPELLFUN;
    keytab[7][KEYREC_SPELL] = LONG_FUNC, keytab[7][KEYREC_FLAGS] = KEYF_SPELLFUN;
    keytab[8][KEYREC_SPELL] = LONG_FUNC, keytab[8][KEYREC_FLAGS] = KEYF_SPELLFUN;
    keytab[5][KEYREC_COMP] = 'c';
    // The flag is or-ed in because the byte already holds the spelling bit. A plain assignment
    // would drop that bit and change what mode 0 gives for key 6.
    keytab[6][KEYREC_COMP] = 60, keytab[6][KEYREC_FLAGS] |= KEYF_COMPFUN;
    keytab[8][KEYREC_COMP] = LONG_FUNC, keytab[8][KEYREC_FLAGS] |= KEYF_COMPFUN;
    keytab[5][KEYREC_SEMBLEX] = 112;
    keytab[7][KEYREC_SEMBLEX] = LONG_FUNC;
    keytab[8][KEYREC_SEMBLEX] = LONG_FUNC;
    // The second key byte is the key number; the first tells the layers apart, 4 for mode 0 and 0
    // for mode 2. Key 8 says LONG_FUNC in all three layers but gets no stored message, which is
    // the missing assignment tried further down.
    ASSERT_EQ(store(SPELL_AREA, {4, 7}, "one\r\ntwo"), DB_OK);
    ASSERT_EQ(store(SPELL_AREA, {0, 7}, "icon long"), DB_OK);

    struct Case {
        int mode, key;
        std::string msg;
        int method;
    } cases[] =
        {
            {0, 5, "x", 2},         {0, 6, "\xA4\x37", 2},
            {0, 7, "one\rtwo", 2},  // CR LF keeps only the CR
            {0, 9, "<none>", 2},    // an empty layer byte
            {3, 5, "c", 3},         {3, 6, "\xA4\x3C", 3},
            {3, 8, "<none>", 3},    {2, 5, "\xA4\x70", 5},
            {2, 7, "icon long", 5},
        };
    for (const Case &c : cases) {
        status.set(10, 1, 2, unsigned(c.mode));
        EXPECT_EQ(take(ProcessInput(c.key)), c.msg) << c.mode << "/" << c.key;
        EXPECT_EQ(input_method, c.method) << c.mode << "/" << c.key;
    }
    EXPECT_EQ(keytab[8][KEYREC_COMP], LONG_FUNC);  // the computer layer is left as it is

    // A missing long assignment gives nothing and is cleared from the table.
    db_tables_dirty = 0;
    status.set(10, 1, 2, 0);
    EXPECT_EQ(take(ProcessInput(8)), "<none>");
    EXPECT_EQ(keytab[8][KEYREC_SPELL], 0);
    EXPECT_EQ(keytab[8][KEYREC_FLAGS] & KEYF_SPELLFUN, 0);
    // The flag was zeroed before this lookup, so the 1 shows that dropping the stale entry also
    // marks the tables as changed.
    EXPECT_EQ(db_tables_dirty, 1);
    db_tables_dirty = 0;
    status.set(10, 1, 2, 2);
    EXPECT_EQ(take(ProcessInput(8)), "<none>");
    EXPECT_EQ(keytab[8][KEYREC_SEMBLEX], 0);
    EXPECT_EQ(db_tables_dirty, 1);
}

TEST_F(Exec, ProcessInputOfPcAndFaceButtons) {
    struct Case {
        unsigned pc;
        std::string msg;
    } cases[] = {
        {8, "\xA4\x37"},      {13, "\r"},           {27, "\x1b"},         {'k', "k"},
        {0xE9, "\xE9"},       {0x4800, "\xA4\x33"}, {0x5000, "\xA4\x36"}, {0x4B00, "\xA4\x34"},
        {0x4D00, "\xA4\x35"}, {0x4700, "\xA4\x67"}, {0x4F00, "\xA4\x68"}, {0x4900, "\xA4\x65"},
        {0x5100, "\xA4\x66"}, {0x4300, "\xA4\x95"}, {0x4600, "\xA4\x77"}, {0x4000, "<none>"},
        {0x1234, "<none>"},
    };
    // Key 0 means the PC keyboard, with the code in last_pc_key. A character code comes back as
    // text, except 8, which becomes function 55 (0x37). Codes with a zero low byte are looked up:
    // 0x4800 gives A4 33, function 51, which is UP. A code that is not known gives no message.
    for (const Case &c : cases) {
        last_pc_key = c.pc;
        EXPECT_EQ(take(ProcessInput(0)), c.msg) << std::hex << c.pc;
    }
    last_pc_key = 0;
    EXPECT_EQ(take(ProcessInput(208)), "\xA4\x95");
    EXPECT_EQ(input_method, 1);
    EXPECT_EQ(take(ProcessInput(210)), "<none>");  // no user-defined message
    // Key 210 takes its text from these bytes of the settings. SetUp zeroed them, which is why the
    // first try gave nothing.
    memcpy(status.b + 174, "hi!\0\0", 5);
    EXPECT_EQ(take(ProcessInput(210)), "hi!");
    EXPECT_EQ(take(ProcessInput(140)), "<none>");  // a menu row outside a menu
    EXPECT_EQ(take(ProcessInput(215)), "<none>");  // outside every table
    EXPECT_EQ(take(ProcessInput(5000)), "<none>");
}

TEST_F(Exec, TheSystemLockHoldsKeysBack) {
    globals.SystemLock.value = 1;
    EXPECT_EQ(take(ProcessInput(209)), "<none>");    // the status key gives nothing
    EXPECT_EQ(take(ProcessInput(208)), "\xA4\x95");  // the toolbox key goes on afterwards
    // With a password the question decides; the marker file lasts only as long.
    globals.SystemLock.value = 2;
    globals.SysLockPassword.Set("secret", 0);
    // The third value of an item is a typed character and the fourth a function code; 129 is the
    // OK that ends the entry.
    const InputItem wrong[] = {{-1, 0, 'x', 0}, {-1, 0, 0, 129}};
    getnext_script_for_test(wrong, 2);
    EXPECT_EQ(take(ProcessInput(208)), "<none>");  // the entry was not confirmed
    const InputItem right[] = {{-1, 0, 's', 0}, {-1, 0, 'e', 0}, {-1, 0, 'c', 0}, {-1, 0, 'r', 0},
                               {-1, 0, 'e', 0}, {-1, 0, 't', 0}, {-1, 0, 0, 129}};
    getnext_script_for_test(right, 7);
    EXPECT_EQ(take(ProcessInput(208)), "\xA4\x95");
    EXPECT_FALSE(dir.exists("slp.flg"));
    // SetUp resets SystemLock but not the password, so without this line it would stay set for the
    // tests that follow.
    globals.SysLockPassword.Set("", 0);
    globals.SystemLock.value = 0;
}

TEST_F(Exec, TextReachesTheWindowInChunks) {
    with_workspace();
    // Comparing the whole text shows that no letter is lost, doubled or moved where one chunk
    // meets the next.
    std::string text;
    for (int i = 0; i < 600; i++) text += char('a' + i % 26);
    ExecuteMessage(work_msg(text), 1);
    EXPECT_EQ(typed(), text);
    ExecuteMessage(work_msg("x\ry"), 1);
    // A lone CR in a message becomes CR LF in the editor, so three bytes add four.
    EXPECT_EQ(typed(), text + "x\r\ny");
    EXPECT_EQ(msg_current(), nullptr);
}

TEST_F(Exec, FunctionsRunBetweenTheTextAroundThem) {
    with_workspace();
    exec_set_function_hook_for_test(record_function);
    g_functions.clear();
    edit_mode = 1;
    // The literal is split because a hex escape takes in all hex digits that follow: "\x41cd"
    // would be read as one number. The two items are function 90 with parameter 0x41 and function
    // 56.
    ExecuteMessage(work_msg("ab\xA5\x5A\x41"
                            "cd\xA4\x38"),
                   1);
    // The hook takes the place of the function. Code 56 really run would delete a word, yet "cd"
    // is still there.
    EXPECT_EQ(typed(), "abcd");
    EXPECT_EQ(g_functions, (std::vector<int>{90, 56}));
    EXPECT_EQ(edit_mode, 0);  // plain text: character moves
    edit_mode = 1;
    ExecuteMessage(work_msg("\xA4\x33"), 1);
    EXPECT_EQ(edit_mode, 1);  // a cursor message keeps the edit mode
}

namespace {
// The function of the outer message executes a message of its own.
void nested_function(int) {
    g_functions.push_back(fn_code);
    // Only code 90 starts an inner message, and that message is plain text, so the nesting ends
    // after one level.
    if (fn_code == 90) ExecuteMessage(work_msg("IN"), 0);
}
}  // namespace

TEST_F(Exec, ANestedExecutionEndsTheOuterMessage) {
    with_workspace();
    exec_set_function_hook_for_test(nested_function);
    g_functions.clear();
    ExecuteMessage(work_msg("ab\xA5\x5A\x41"
                            "cd\xA4\x33"),
                   1);
    // "ab" is typed, function 90 runs and types "IN", then the outer message stops: "cd" and
    // function 51 are never reached. TearDown's count shows that both buffers came back.
    EXPECT_EQ(typed(), "abIN");  // nothing after the item that started the inner one
    EXPECT_EQ(g_functions, (std::vector<int>{90}));
    EXPECT_EQ(msg_current(), nullptr);
}

TEST_F(Exec, EveryMessageIsLoggedOnceWithItsKind) {
    with_workspace();
    datalog.Clear(1);
    globals.DataLogging.value = 1;
    keytab[5][KEYREC_SPELL] = 'q';
    status.set(10, 1, 2, 0);
    ExecuteMessage(ProcessInput(5), 1);
    ExecuteMessage(work_msg("a\r\nb"), 1);
    std::string log(datalog.Text());
    EXPECT_NE(log.find("q"), std::string::npos) << log;
    EXPECT_NE(log.find("SPE"), std::string::npos) << log;
    // Each line-end byte is replaced by itself, so CR LF leaves two blanks.
    EXPECT_NE(log.find("a  b"), std::string::npos) << log;  // line ends become spaces
    globals.DataLogging.value = 0;
    datalog.Clear(1);
}

TEST_F(Exec, DeleteLastSelectionTakesBackTheLastText) {
    with_workspace();
    keytab[5][KEYREC_SPELL] = 'q';
    status.set(10, 1, 2, 0);
    ExecuteMessage(work_msg("hello "), 1);
    // The second message starts at position 6, behind "hello ". That mark is what the first
    // deletion cuts back to.
    ExecuteMessage(ProcessInput(5), 1);
    EXPECT_EQ(typed(), "hello q");
    delete_last_selection();
    EXPECT_EQ(typed(), "hello ");
    delete_last_selection();  // nothing marked now: one character
    EXPECT_EQ(typed(), "hello");
}

// A deletion by hand forgets where the last message began, so DELETE-LAST SELECTION does
// not reach back from there: neither when a key runs it through a message nor when a modal
// loop runs it directly.
TEST_F(Exec, HandDeletionsClearTheMarkOfTheLastMessage) {
    struct Case {
        int code;
        const char *after;
    } cases[] = {{55, "hello big worl"}, {56, "hello big "}};
    for (const Case &c : cases) {
        // The same deletion goes two ways: through keytab, ProcessInput and ExecuteMessage, or
        // straight into do_function. Both have to drop the mark.
        for (bool by_key : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.code << (by_key ? " by key" : " direct"));
            with_workspace();
            status.set(10, 1, 2, 0);  // spelling: keys 5 and 6 give their functions
            keytab[5][KEYREC_SPELL] = uint8_t(c.code);
            keytab[5][KEYREC_FLAGS] = KEYF_SPELLFUN;
            keytab[6][KEYREC_SPELL] = 57;
            keytab[6][KEYREC_FLAGS] = KEYF_SPELLFUN;
            ExecuteMessage(work_msg("hello "), 1);
            ExecuteMessage(work_msg("big world"), 1);
            // "hello " has six characters, so the message that followed it began at 6.
            EXPECT_EQ(crntedit->m_iMark, 6);
            if (by_key) {
                ExecuteMessage(ProcessInput(5), 1);
            } else {
                last_sel_kind = 0, last_sel_status = 2;  // the last key gave text
                fn_code = c.code;
                do_function(0);
            }
            EXPECT_EQ(typed(), c.after);
            EXPECT_EQ(crntedit->m_iMark, -1);
            if (by_key) {
                ExecuteMessage(ProcessInput(6), 1);
            } else {
                fn_code = 57;
                do_function(0);
            }
            // With the mark still at 6, code 57 would cut the text back to "hello ". It must
            // change nothing instead.
            EXPECT_EQ(typed(), c.after);
            // Each round begins by creating a workspace, so the old one is dropped here.
            editor_reset_for_test();
        }
    }
}

TEST_F(Exec, KeyFunctionCodeAndIconNames) {
    status.set(10, 1, 2, 2);
    keytab[3][KEYREC_ICON] = 17;
    keytab[4][KEYREC_SEMBLEX] = 112;
    keytab[5][KEYREC_SEMBLEX] = HIT_KEY_CODE;
    // An icon on the key is returned directly. Without one the result is 255, and a function, if
    // the key has one, is left in fn_code, as with 112 for key 4.
    EXPECT_EQ(key_function_code(3), 17);
    EXPECT_EQ(fn_code, 0);
    EXPECT_EQ(key_function_code(4), 255);
    EXPECT_EQ(fn_code, 112);
    EXPECT_EQ(key_function_code(5), ICON_HIT);
    EXPECT_EQ(key_function_code(170), 255);  // activity keys
    memcpy(icontab[17] + ICONREC_NAME, "APPLE", 6);
    char buf[12];
    // The name is written with a blank behind it, and the returned pointer is the place for the
    // next one, so names can be strung together.
    char *end = key_icon_name(buf, buf, sizeof buf, 17);
    EXPECT_STREQ(buf, "APPLE ");
    EXPECT_EQ(end - buf, 6);
    // The size counts the terminator, so 4 leaves room for three letters and none for the blank.
    end = key_icon_name(buf, buf, 4, 17);  // cut to the room left
    EXPECT_STREQ(buf, "APP");
    key_icon_name(buf, buf, sizeof buf, 200);
    EXPECT_STREQ(buf, "");
    // The length leaves out the blank that key_icon_name adds, so it is 5 here against 6 above. A
    // number outside the table gives 0.
    EXPECT_EQ(key_icon_name_len(17), 5);
    EXPECT_EQ(key_icon_name_len(ICON_EMPTY), 7);
    EXPECT_EQ(key_icon_name_len(300), 0);
}
