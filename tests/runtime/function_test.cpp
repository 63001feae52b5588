/*
 * Runs function codes one at a time and checks what they leave in the settings, the key ring and
 * the current message; further tests cover the name and class tables, the text form of functions
 * and the tools list. Most go through run(), which loads fn_code and its two parameters, calls
 * do_function and returns the beeps, the usual sign of a refusal. Menus and prompts read scripted
 * items or pushed keys, so these have to be queued before the call. The last two tests carry one
 * value through the item builder, the namer, the parser and the running function, which must agree
 * on its encoding.
 */
#include "runtime/function.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/scan.h"
#include "platform/msgbox.h"
#include "platform/speech_engine.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "runtime/buffer.h"
#include "runtime/exec.h"
#include "runtime/getnext.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "speech/Speech.h"
#include "tests/support.h"
#include "tests/vocabulary/activity_calls.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/tokens.h"
#include "vocabulary/keytab.h"
#include "tests/device_support.h"

namespace {

// Every code that has a function name.
const std::map<int, std::string> kNamed = {
    {3, "DATE DISPLAY"},
    {5, "OUTPUT MENU"},
    {6, "SYSTEM-FUNCTION MENU"},
    {7, "SELECTION-TECHNIQUE MENU"},
    {9, "CALCULATOR"},
    {10, "SPEECH MENU"},
    {11, "FEEDBACK MENU"},
    {12, "REVIEW-VOCABULARY MENU"},
    {14, "TRANSFER-MEMORY MENU"},
    {15, "USER-AREA MENU"},
    {16, "RANDOM CHOICE"},
    {17, "ROLL DICE"},
    {18, "ZOL-MARKER"},
    {19, "ASSIGN-KEY MENU"},
    {20, "ACTIVATE KEY"},
    {21, "MAINTENANCE-MENU"},
    {23, "START-SCAN"},
    {24, "AUDITORY-PROMPT MENU"},
    {25, "WORD PREDICTION-MENU"},
    {28, "WAIT ANY KEY"},
    {29, "SING"},
    {33, "EAR VOLUME DOWN"},
    {34, "EAR VOLUME UP"},
    {35, "SPEAKER VOLUME-DOWN"},
    {36, "SPEAKER VOLUME-UP"},
    {37, "AUDITORY-PROMPTS ON"},
    {38, "AUDITORY-PROMPTS OFF"},
    {39, "AUDITORY-PROMPTS ON/OFF"},
    {42, "ACTIVITY-MENU"},
    {43, "CHOOSE-ACTIVITY"},
    {44, "MORE-ITEMS"},
    {47, "BACKLIGHT-INTENSITY UP"},
    {48, "BACKLIGHT-INTENSITY DOWN"},
    {49, "VOICE"},
    {50, "EDIT MODE"},
    {51, "UP"},
    {52, "LEFT"},
    {53, "RIGHT"},
    {54, "DOWN"},
    {55, "DELETE-CHARACTER"},
    {56, "DELETE WORD"},
    {57, "DELETE-LAST SELECTION"},
    {58, "CLEAR DISPLAY"},
    {60, "BLOCK MARK"},
    {63, "PLURAL"},
    {64, "IR SETUP MENU"},
    {65, "IR COMMAND"},
    {67, "SERIAL ON"},
    {68, "SERIAL OFF"},
    {69, "SERIAL ON/OFF"},
    {70, "INTERNATIONAL CHARACTERS"},
    {71, "EDIT CORE"},
    {72, "SETTINGS MENU"},
    {73, "SETTINGS 1"},
    {74, "SETTINGS 2"},
    {75, "SETTINGS 3"},
    {78, "SET ACTIVITY"},
    {79, "ERASE CORE"},
    {80, "SPEECH ON/OFF"},
    {81, "SPEAK-LAST SELECTION"},
    {82, "SPEAK DISPLAY"},
    {83, "SPEAK SENTENCE"},
    {84, "SPEECH ON"},
    {85, "SPEECH OFF"},
    {90, "SPEAK NEXT WORD"},
    {91, "SPEAK NEXT-SENTENCE"},
    {92, "SPEAK ALL"},
    {93, "SPEAK NOTEBOOK"},
    {94, "SPEAK TIME"},
    {95, "SPEAK WORD"},
    {96, "DISABLE HEADPTR"},
    {97, "SPEAK DATE"},
    {98, "SAVE CHANGES"},
    {100, "RESET DEFAULT"},
    {101, "PAGE UP"},
    {102, "PAGE DOWN"},
    {103, "HOME"},
    {104, "END"},
    {105, "BEEP ON"},
    {106, "BEEP OFF"},
    {107, "BEEP ON/OFF"},
    {108, "MORPH NOUN"},
    {109, "MORPH VERB"},
    {110, "MORPH ADJECTIVE"},
    {111, "MORPH ADVERB"},
    {112, "Cancel"},
    {113, "SMBSERT"},
    {114, "STORE CORE"},
    {115, "INSERT TOOL"},
    {116, "TEXT MARKER"},
    {117, "SPEECH MARKER"},
    {118, "TEXT/SPEECH-MARKER"},
    {119, "SETUP-KEY"},
    {120, "SERIAL MARKER"},
    {121, "FIND/REPLACE"},
    {124, "CUT BLOCK"},
    {125, "COPY BLOCK"},
    {126, "PASTE BLOCK"},
    {127, "EDIT MENU"},
    {129, "OK"},
    {130, "SHIFT"},
    {131, "CTRL"},
    {132, "SPELL SEMBLEX"},
    {133, "GO TO SPELL"},
    {134, "GO TO SEMBLEX"},
    {135, "CAPS ON"},
    {136, "CAPS OFF"},
    {137, "CAPS LOCK"},
    {138, "DELETE ICON"},
    {139, "ICON"},
    {140, "EXIT THEME"},
    {142, "SET 1 ICON THEME"},
    {143, "SET 2 ICON THEME"},
    {144, "THEMES MENU"},
    {145, "PICK 1 ICON THEME"},
    {146, "PICK 2 ICON THEME"},
    {147, "POWER OFF"},
    {148, "CALL"},
    {149, "TOOLBOX ON/OFF"},
    {150, "OPEN TOOLBOX"},
    {151, "CLOSE TOOLBOX"},
    {152, "GO TO COMPUTER"},
    {153, "IBM MARKER"},
    {154, "MAC MARKER"},
    {155, "MOUSE MOVE"},
    {156, "MOUSE SET"},
    {157, "SAVE NOTEBOOK"},
    {158, "MOUSE BUTTON"},
    {159, "MP3-PLAYER-MENU"},
    {160, "HIDE/SHOW NOTEBOOK"},
    {161, "OPEN NOTEBOOK"},
    {162, "CLOSE NOTEBOOK"},
    {163, "NOTEBOOK MENU"},
    {165, "FNFLG_MASK/FNFLG1"},
    {166, "FNFLG2"},
    {167, "FNFLG3"},
    {168, "TIME DISPLAY"},
    {169, "HIDE TEXT AREA"},
    {170, "HIDE KELVADOR"},
    {171, "SHOW KELVADOR"},
    {172, "HIDE/SHOW KELVADOR"},
    {173, "RUN PROGRAM"},
    {174, "CONTRAST DOWN"},
    {175, "CONTRAST UP"},
    {176, "FILE-ORGANIZER"},
    {177, "MP3-PLAY-DRIVE"},
    {178, "MP3-PLAY-PLAYLIST"},
    {179, "MP3-PLAY-FILE"},
    {180, "MP3-STOP"},
    {181, "MP3-PREVIOUS"},
    {182, "MP3-NEXT"},
    {183, "MP3-PLAY/PAUSE"},
    {184, "PHONE-SEND-TEXT-MESSAGE"},
    {185, "PHONE-TEXT-MESSAGES"},
    {186, "PHONE-DIAL-PAD"},
    {188, "PHONE-DIAL-NUMBER"},
    {189, "PHONE-SEND/END"},
};

// The fake window and message box are members, and the platform layer is given pointers to them.
// TearDown has to take these back before the objects are destroyed.
class Functions : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_device_screen_for_test();
        plat_set_msgbox(&box);
        plat_set_window(&win);
        menu_reset_for_test();
        getnext_reset_for_test();
        function_reset_for_test();
        globals.ResetDefaults(1);
        // Cleared after the defaults are loaded, so a test that expects 0 starts from 0 whatever
        // loading them did.
        globals_dirty = 0;
        edit_mode = 0;
        shift_pending = 0;
        msg_set_current(nullptr, nullptr);
        FlushKeys();
        spch_init_buffers();  // the speech line holds its buffer for good
        // Counted at the end of the setup, so buffers held by then belong to the baseline and not
        // to the test.
        for (size_t pool : {BUF64, BUF256, BUF8K}) used[pool] = buf_used_count(pool);
    }
    void TearDown() override {
        // The current message may point into an array of the test that has just ended. It is
        // dropped first, before another reset could follow the pointer.
        msg_set_current(nullptr, nullptr);
        function_reset_for_test();
        for (size_t pool : {BUF64, BUF256, BUF8K})
            EXPECT_EQ(buf_used_count(pool), used[pool]) << pool;
        menu_reset_for_test();
        getnext_reset_for_test();
        FlushKeys();
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        free_screen_objects();
        disp_reset_for_test();
    }
    // Runs code with parameters; the beeps it gave.
    int run(int code, int p1 = 0, int p2 = 0, int interactive = 0) {
        // The window adds its beeps up over the whole test, so only the difference belongs to this
        // call.
        int before = win.beeps;
        fn_code = code;
        fn_p1 = uint8_t(p1);
        fn_p2 = uint8_t(p2);
        do_function(interactive);
        return win.beeps - before;
    }
    // Style 0 puts the name between the 0xAB and 0xBB marks that the parser reads, style 1 between
    // hyphens, style 2 between angle brackets. max is the room with the terminator included.
    std::string name(int code, int p1 = 0, int p2 = 0, int style = 2, int max = 120) {
        fn_code = code;
        fn_p1 = uint8_t(p1);
        fn_p2 = uint8_t(p2);
        // Filled with 'x' so that the terminator strlen finds must have been written by
        // func_code_name; the eight spare bytes lie outside the room it is told of.
        std::vector<char> out(size_t(max) + 8, 'x');
        int n = func_code_name(out.data(), max, style);
        EXPECT_EQ(n, int(strlen(out.data())));
        return out.data();
    }
    // A message given here ends at its first zero byte, since only a pointer is passed on.
    static std::string text(const std::string &msg, int max = 200, int style = 2) {
        std::vector<char> out(size_t(max) + 8, 'x');
        msg_to_text(reinterpret_cast<const uint8_t *>(msg.c_str()), max, out.data(), style);
        return out.data();
    }
    FakeWindow win;
    FakeMsgBox box;
    ReportCatcher reports;
    std::map<size_t, int> used;
};

TEST_F(Functions, NameTableHoldsEveryNamedCodeAndUnknownElsewhere) {
    // All 256 entries are compared, so a new name has to be added to kNamed as well, and a name
    // that slips to another code fails twice.
    for (int code = 0; code < 256; code++) {
        auto it = kNamed.find(code);
        EXPECT_STREQ(fn_names[code], it == kNamed.end() ? "UNKNOWN" : it->second.c_str()) << code;
    }
    // The dispatched codes without a name of their own.
    for (int code : {66, 76, 87}) EXPECT_STREQ(fn_names[code], "UNKNOWN");
}

TEST_F(Functions, CharacterClasses) {
    // One table serves both text bytes and function codes. The lead bytes 0xA4 to 0xA6 are classed
    // as such, even though 165 and 166 also have function names.
    for (int b : {0, 9, 10, 13, 32, 128, 187}) EXPECT_EQ(char_class[b], CC_SEPARATOR) << b;
    for (int b : {0xA4, 0xA5, 0xA6}) EXPECT_EQ(char_class[b], CC_LEAD) << b;
    // Dispatched but not marked, and marked but running nothing.
    for (int c : {23, 66, 76, 87, 168, 169}) EXPECT_EQ(char_class[c], 0) << c;
    for (int c : {86, 115, 123, 3, 189, 170}) EXPECT_EQ(char_class[c], CC_ISFUNC) << c;
    int marked = 0;
    for (int b = 0; b < 256; b++) marked += char_class[b] == CC_ISFUNC;
    // The checks above touch only a few codes. The total catches a mark gained or lost anywhere
    // else, though not one of each at once.
    EXPECT_EQ(marked, 148);
}

TEST_F(Functions, LockListRefusesOnlyInsideTheToolbox) {
    const uint8_t order[] = {12, 114, 19, 15, 24, 11, 7,  10, 5,  14, 115,
                             71, 72,  73, 74, 75, 79, 64, 25, 42, 0};
    // The comparison takes in the closing 0, so a code added at the end fails just as a changed
    // order does.
    EXPECT_EQ(memcmp(fn_lock_list, order, sizeof order), 0);
    EXPECT_EQ(fn_is_locked(0), 1);
    EXPECT_EQ(fn_is_locked(113), 0);

    globals.SystemLock.value = 1;
    edit_mode = 1;
    fn_prev = 58;
    // This bit and SystemLock together make the lock list count. Code 114 is on the list, so it is
    // refused without a beep, and with the bit off again the same call goes through.
    status.set_bit(10, 3, true);  // toolbox open
    EXPECT_EQ(run(114), 0);
    EXPECT_EQ(fn_prev, 58);  // refused: neither the previous code nor edit_mode change
    EXPECT_EQ(edit_mode, 1);
    status.set_bit(10, 3, false);
    PushKey(130, 1);  // STORE runs and its sequence pick is cancelled
    run(114);
    EXPECT_EQ(fn_prev, 114);
    EXPECT_EQ(edit_mode, 0);
}

TEST_F(Functions, EditModeSurvivesOnlyTheCursorFunctions) {
    for (int keep : {51, 52, 53, 54, 127}) {
        edit_mode = 1;
        // Code 127 opens a menu that reads input, so its answer has to be waiting before the call.
        if (keep == 127) script({FN(FN_CANCEL)});  // the EDIT MENU opens; Cancel ends it
        run(keep);
        EXPECT_EQ(edit_mode, 1) << keep;
    }
    edit_mode = 1;
    run(50);  // EDIT MODE steps on from the mode it found
    EXPECT_EQ(edit_mode, 2);
    // Codes that do nothing useful clear the mode too: 4 has no name and is no function, yet
    // edit_mode still ends at 0.
    for (int reset : {95, 101, 55, 100, 4}) {
        edit_mode = 2;
        run(reset);
        EXPECT_EQ(edit_mode, 0) << reset;
    }
}

TEST_F(Functions, ExitThemeTwiceClearsTheTheme) {
    status.set(9, 3, 4, 2);
    // A repeat is recognised by the previous code. With 140 left here from elsewhere, the first
    // call would already count as the second.
    fn_prev = 0;
    run(140, 0, 0, 1);
    EXPECT_EQ(status.get(9, 3, 4), 2u);
    EXPECT_STREQ(menu_msg, "Theme ignored for one selection");
    // This makes 100 the previous code, so the next 140 is a first one again. Only the one after
    // that finds 140 before it and sets the field from 2 to 0.
    run(100);  // another function in between: only skipped again
    run(140);
    EXPECT_EQ(status.get(9, 3, 4), 2u);
    run(140, 0, 0, 1);
    EXPECT_EQ(status.get(9, 3, 4), 0u);
    EXPECT_STREQ(menu_msg, "Theme has been cleared");
}

TEST_F(Functions, DefaultBranchBeepsAndReportsCodesThatAreNoFunction) {
    // Code 86 is marked as a function but runs nothing, so it beeps without a report. Codes 200
    // and 4 are not marked and give both. Code 0 is unmarked as well but is let off the report.
    EXPECT_EQ(run(86), 1);
    EXPECT_TRUE(reports.reports().empty());
    EXPECT_EQ(run(0), 1);
    EXPECT_TRUE(reports.reports().empty());
    EXPECT_EQ(run(200), 1);
    EXPECT_TRUE(reports.saw("isfunc(fn_code)"));
    // Without this the report on 200 would satisfy the check for 4.
    reports.clear();
    EXPECT_EQ(run(4), 1);
    EXPECT_TRUE(reports.saw("isfunc(fn_code)"));
}

TEST_F(Functions, RollDiceTakesBothEncodings) {
    // The number may come bare, 1 to 6, or with 0x40 added: 0x43 - 0x40 is 3, which is named just
    // like 3. The second list holds the values next to both ranges, such as 0x40, which would be a
    // throw of 0.
    for (int p : {1, 6, 0x41, 0x46}) EXPECT_EQ(run(17, p), 0) << p;
    for (int p : {0, 7, 0x40, 0x47, 0xFF}) EXPECT_EQ(run(17, p), 1) << p;
    EXPECT_EQ(name(17, 0x43), "<ROLL-DICE(3)>");
    EXPECT_EQ(name(17, 3), "<ROLL-DICE(3)>");
    EXPECT_EQ(name(17, 9), "<ROLL-DICE(UNKNOWN)>");
}

TEST_F(Functions, OutOfRangeParametersOnlyBeep) {
    struct Case {
        int code, p1, p2;
    } bad[] = {
        {20, 0, 0},       {20, 129, 0},     {155, 0, 0},      {155, 25, 0},
        {156, 25, 0},     {158, 0, 0},      {158, 9, 0},      {139, 0, 0},
        {139, 129, 0},    {29, 0x58, 0},    {29, 0x3F, 0},    {49, 0x4B, 0},
        {16, 0x30, 0x41}, {78, 0x41, 0x20}, {93, 0x41, 0x40}, {161, 0, 0},
    };
    // Many of these pairs lie one step outside what their function takes. Code 20, for one, takes
    // 1 to 128, so 0 and 129 have to fail.
    for (const Case &c : bad) {
        EXPECT_EQ(run(c.code, c.p1, c.p2), 1) << c.code << " " << c.p1;
        // A refused ACTIVATE KEY must leave no key behind, or the next read would act on it.
        EXPECT_TRUE(key_ring_empty()) << c.code;
    }
    // MOUSE SET without the host screen size beeps too.
    status.set(134, 2, 3, 0);
    EXPECT_EQ(run(156, 1), 1);
    // The parameter is the same as before, so the beep above came from the missing screen size
    // alone.
    status.set(134, 2, 3, 3);
    EXPECT_EQ(run(156, 1), 0);
    // A bad parameter can come from a message, so it is answered with a beep and must not raise a
    // failed check.
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(Functions, ActivateKeyPushesTheKeyAndClearsTheParameters) {
    // The parameter counts keys from 1 and the ring from 0, so 1 is read back as 0 and 128 as 127.
    // The second parameter has no use here but is cleared with the first.
    EXPECT_EQ(run(20, 1, 7), 0);
    EXPECT_FALSE(key_ring_empty());
    EXPECT_EQ(fn_p1, 0);
    EXPECT_EQ(fn_p2, 0);
    EXPECT_EQ(ReadKey(1), 0);
    run(20, 128);
    EXPECT_EQ(ReadKey(1), 127);
}

TEST_F(Functions, ContrastAndBacklightMarkGlobalsOnlyOnAChange) {
    globals.Contrast.value = 10;
    // Contrast is at its upper end, so a step up changes nothing and must not mark the settings
    // for saving. The same holds at 0 for a step down, and at 10 for the backlight.
    run(175);
    EXPECT_EQ(globals.Contrast.value, 10);
    EXPECT_EQ(globals_dirty, 0);
    globals.Contrast.value = 0;
    run(174);
    EXPECT_EQ(globals.Contrast.value, 0);
    EXPECT_EQ(globals_dirty, 0);
    globals.Brightness.value = 10;
    run(47);
    EXPECT_EQ(globals.Brightness.value, 10);
    EXPECT_EQ(globals_dirty, 0);
    run(48);
    EXPECT_EQ(globals.Brightness.value, 9);
    EXPECT_EQ(globals_dirty, 1);
    // Zeroed again so that the contrast step has to set the flag itself and cannot pass on the
    // backlight's mark.
    globals_dirty = 0;
    globals.Contrast.value = 5;
    run(175);
    EXPECT_EQ(globals.Contrast.value, 6);
    EXPECT_EQ(globals_dirty, 1);
}

TEST_F(Functions, ModifiersCapsAndSerialWithCtrl) {
    run(130);
    EXPECT_EQ(shift_pending, 1);
    run(135);
    EXPECT_TRUE(status.bit(10, 4));
    // CAPS ON also uses up the pending SHIFT, so it does not carry over to the next key.
    EXPECT_EQ(shift_pending, 0);
    run(137);
    EXPECT_FALSE(status.bit(10, 4));
    run(131);
    // CTRL holds for one function only. The first SERIAL ON uses it up, so the second, with the
    // same code, changes the lasting setting.
    EXPECT_EQ(menu_alt_once, 1);
    msg_host_output = 0;
    run(67);  // CTRL pending: the message's flag, not the setting
    EXPECT_EQ(menu_alt_once, 0);
    EXPECT_EQ(msg_host_output, 1);
    EXPECT_FALSE(status.bit(133, 4));
    run(67);
    EXPECT_TRUE(status.bit(133, 4));
    msg_host_output = 0;
}

TEST_F(Functions, PhoneDialNumberReadsTheParenthesisedArgument) {
    std::string m = std::string("\xA4\xBC") + "(5551234)rest";
    std::vector<uint8_t> msg(m.begin(), m.end());
    msg.push_back(0);
    // The reading position is set behind the two item bytes, where it stands when a function runs
    // from a message.
    msg_set_current(msg.data(), msg.data() + 2);
    run(188);
    // Two item bytes and nine bytes of argument with its parentheses make 11, so reading goes on
    // at "rest".
    EXPECT_EQ(msg_read_pos(), msg.data() + 11);

    // Room for 260 characters and the terminator. An argument of 300 is refused, one of exactly
    // 260 is taken.
    char buf[261];
    std::string open = "(" + std::string(300, '7') + ")";
    std::vector<uint8_t> longmsg(open.begin(), open.end());
    longmsg.push_back(0);
    msg_set_current(longmsg.data(), longmsg.data());
    EXPECT_EQ(read_paren_arg(buf), 0);
    // On refusal only the opening parenthesis is passed over; the position does not jump to the
    // closing one.
    EXPECT_EQ(msg_read_pos(), longmsg.data() + 1);  // the rest runs as text

    std::string fits = "(" + std::string(260, '7') + ")x";
    std::vector<uint8_t> fitmsg(fits.begin(), fits.end());
    fitmsg.push_back(0);
    msg_set_current(fitmsg.data(), fitmsg.data());
    EXPECT_EQ(read_paren_arg(buf), 1);
    EXPECT_EQ(strlen(buf), 260u);
    EXPECT_EQ(*msg_read_pos(), 'x');

    uint8_t plain[] = "abc";
    msg_set_current(plain, plain);
    // Without a parenthesis nothing is used up, so the position stays at the 'a'. With no message
    // at all the result is 0 as well.
    EXPECT_EQ(read_paren_arg(buf), 0);
    EXPECT_EQ(msg_read_pos(), plain);
    msg_set_current(nullptr, nullptr);
    EXPECT_EQ(read_paren_arg(buf), 0);
}

TEST_F(Functions, InsertSequenceModeHoldsTheRestOfTheMessage) {
    // The message has to be a real work buffer, because the mode takes it over and Cancel frees
    // it.
    uint8_t *msg = static_cast<uint8_t *>(buf_get(1, 64));
    ASSERT_NE(msg, nullptr);
    // Seven bytes: the two of the item (0x71 is 113), the four of "rest" and the terminator.
    memcpy(msg, "\xA4\x71rest", 7);
    msg_set_current(msg, msg + 2);
    EXPECT_EQ(run(113), 0);
    EXPECT_EQ(sx_mode, 1);
    EXPECT_EQ(sx_buf, msg);
    EXPECT_EQ(sx_out, msg + 2);
    // Ownership has passed to sx_buf. Were the message still current as well, two places could
    // free the same buffer.
    EXPECT_EQ(msg_current(), nullptr);
    EXPECT_EQ(msg_read_pos(), nullptr);
    EXPECT_EQ(run(113), 1);  // already on
    // The refused second call must not overwrite the held buffer, or nobody could give it back.
    EXPECT_EQ(sx_buf, msg);
    run(112);
    EXPECT_EQ(sx_mode, 0);
    EXPECT_EQ(sx_buf, nullptr);
    EXPECT_EQ(sx_out, nullptr);
    EXPECT_EQ(buf_used_count(BUF64), used[BUF64]);
    EXPECT_EQ(run(112), 0);  // Cancel with the mode off
}

TEST_F(Functions, WaitAnyKeyOnlyInsideAMessage) {
    // With no current message the call returns at once instead of waiting for a key.
    EXPECT_EQ(wait_any_key(), -1);
    uint8_t msg[] = "\xA4\x1C";
    msg_set_current(msg, msg + 2);
    // The key is put back beforehand, so the wait finds it and the test does not block.
    unget_key(5);
    scan_running = 1;
    EXPECT_EQ(wait_any_key(), 5);
    // The wait leaves scanning switched on and marks the selection as done. Both flags are plain
    // globals, so the test zeroes them itself.
    EXPECT_EQ(scan_running, 1);
    EXPECT_EQ(scan_selection_done, 1);
    scan_running = 0;
    scan_selection_done = 0;
}

TEST_F(Functions, FunctionNamesAndStyles) {
    EXPECT_EQ(name(20, 0x24), "<ACTIVATE-KEY(D3)>");
    // The table says "CLEAR DISPLAY"; blanks in a name turn into hyphens in all three styles.
    EXPECT_EQ(name(58, 0, 0, 1), "-CLEAR-DISPLAY-");
    EXPECT_EQ(name(58, 0, 0, 0),
              "\xAB"
              "CLEAR-DISPLAY\xBB");
    EXPECT_EQ(name(155, 1), "<MOUSE-MOVE(LG Up)>");  // blanks inside the argument stay
    EXPECT_EQ(name(156, 24), "<MOUSE-SET(Nudge Rt)>");
    EXPECT_EQ(name(158, 8), "<MOUSE-BUTTON(R Dbl-Click)>");
    EXPECT_EQ(name(29, 0x41), "<SING(Amazing Grace)>");
    EXPECT_EQ(name(49, 0x40), "<VOICE(PAUL)>");
    EXPECT_EQ(name(49, 0x41), "<VOICE(HARRY)>");
    EXPECT_EQ(name(49, 0x49), "<VOICE(VAL)>");
    EXPECT_EQ(name(49, 0x4A), "<VOICE(UNKNOWN)>");
    EXPECT_EQ(name(65, 16, 32), "<IR-COMMAND(DELETED DEVICE,DELETED FUNC.)>");
    // The pair means activity 31 + 62 * 64 = 3999, which has no name here.
    EXPECT_EQ(name(78, 0x5F, 0x7E), "<SET-ACTIVITY(UNKNOWN)>");
    EXPECT_EQ(name(20, 0xA1), "<ACTIVATE-KEY(UNKNOWN)>");
    // The parser's sentinels are named, never checked.
    EXPECT_EQ(name(139, 129), "<ICON(UNKNOWN)>");
    EXPECT_EQ(name(29, 0x58), "<SING(UNKNOWN)>");
    EXPECT_EQ(name(158, 9), "<MOUSE-BUTTON(UNKNOWN)>");
    EXPECT_EQ(name(156, 25), "<MOUSE-SET(UNKNOWN)>");
    EXPECT_EQ(name(200), "<UNKNOWN>");
    EXPECT_TRUE(reports.reports().empty());
    // Cut to the room: the name first, the argument only with 5 bytes left.
    EXPECT_EQ(name(20, 0x24, 0, 2, 8), "<ACTIV>");
    // "<ACTIVATE-KEY" takes 13 bytes. A room of 19 leaves 6 for "(D3)>" and the terminator. With
    // 18 there are 5, just enough for "(D)>". With 17 there are 4, so the argument is dropped
    // whole.
    EXPECT_EQ(name(20, 0x24, 0, 2, 19), "<ACTIVATE-KEY(D3)>");
    EXPECT_EQ(name(20, 0x24, 0, 2, 18), "<ACTIVATE-KEY(D)>");
    EXPECT_EQ(name(20, 0x24, 0, 2, 17), "<ACTIVATE-KEY>");
}

TEST_F(Functions, MessageTextWholeTextsAndCut) {
    // A message that is empty, or is just one blank or one return, gets a word of its own, since
    // it would show as nothing. In a longer text a blank stays a blank, as in "Hi ".
    EXPECT_EQ(text(""), "<EMPTY>");
    EXPECT_EQ(text(" "), "<SPACE>");
    EXPECT_EQ(text("\r"), "<RETURN>");
    EXPECT_EQ(text("\xAA", 200, 2), "<NULL>");
    EXPECT_EQ(text("a\xAA", 200, 1), "a NULL ");
    EXPECT_EQ(text("a\xAA", 200, 0), "a\xAA");
    EXPECT_EQ(text("Hi \xA4\x3A!"), "Hi <CLEAR-DISPLAY>!");
    EXPECT_EQ(text("\xA5\x14\x24", 200, 0),
              "\xAB"
              "ACTIVATE-KEY(D3)\xBB");
    // A text that does not fit ends in byte 0x85. Room 6 holds five characters and the terminator,
    // so ten letters become four and the mark, while "abcde" fits whole. A function name may be
    // cut in the middle in the same way.
    EXPECT_EQ(text("abcdefghij", 6), "abcd\x85");
    EXPECT_EQ(text("abcde", 6), "abcde");
    EXPECT_EQ(text("ab\xA4\x3A", 8), "ab<CLE\x85");
    // The current item survives.
    fn_code = 51, fn_p1 = 3, fn_p2 = 4, cur_char = 0;
    // Turning a message into text loads fn_code and its parameters for function 78 on the way.
    // They are restored, because the text may be wanted while another function is running.
    text("x\xA6\x4E\x41\x41y");
    EXPECT_EQ(fn_code, 51);
    EXPECT_EQ(fn_p1, 3);
    EXPECT_EQ(fn_p2, 4);
}

TEST_F(Functions, ToolsSortByNameWithBlanksForHyphens) {
    tools_sort();
    std::vector<int> first(tools_sorted, tools_sorted + NUM_TOOLS);
    // Sorting the sorted list must leave it as it is, so running the sort twice does no harm.
    tools_sort();
    EXPECT_EQ(std::vector<int>(tools_sorted, tools_sorted + NUM_TOOLS), first);
    // Maps each code to its place in the list. Having as many entries as there are tools also
    // shows that no code is listed twice.
    std::map<int, int> at;
    for (int i = 0; i < NUM_TOOLS; i++) at[tools_sorted[i]] = i;
    EXPECT_EQ(at.size(), size_t(NUM_TOOLS));
    EXPECT_EQ(at.count(173), 0u);  // RUN PROGRAM is no tool
    // DELETE-CHARACTER, DELETE ICON, DELETE-LAST SELECTION, DELETE WORD
    EXPECT_EQ(at[138], at[55] + 1);
    // By its raw value a hyphen (0x2D) sorts behind a blank (0x20), and DELETE-CHARACTER and
    // DELETE-LAST SELECTION would both follow DELETE WORD.
    EXPECT_EQ(at[57], at[138] + 1);
    EXPECT_EQ(at[56], at[57] + 1);
    // CALCULATOR, CALL, Cancel, CAPS LOCK: case does not count.
    EXPECT_EQ(at[148], at[9] + 1);
    // By raw bytes the small 'a' of "Cancel" would put it behind CAPS LOCK.
    EXPECT_EQ(at[112], at[148] + 1);
    EXPECT_EQ(at[137], at[112] + 1);
    for (int i = 1; i < NUM_TOOLS; i++)
        EXPECT_LE(toupper(fn_names[tools_sorted[i - 1]][0]), toupper(fn_names[tools_sorted[i]][0]));
}

// An input item that carries a typed character and no function code.
InputItem CH(int c) {
    return {-1, 0, c, 0};
}

TEST_F(Functions, ToolsMenuPagesWrapAndLettersJump) {
    tools_sort();
    struct Case {
        std::vector<InputItem> keys;
        int index;  // of the chosen tool in the sorted list
    } cases[] = {
        {{CH('1')}, 0},
        {{CH('6')}, 5},
        {{CH('7'), CH('2')}, 7},
        {{CH('8'), CH('1')}, 138},  // Prev Items from the first page
        {{CH('8'), CH('5')}, 142},
        {{CH('8'), CH('7'), CH('1')}, 0},  // More Items on the last page
    };
    // Keys 1 to 6 pick a tool on the page, 7 turns forward and 8 back. So 7 then 2 is 6 + 1 = 7.
    // Back from the first page leads to the last, which starts at 138, so 5 picks 142 there; 7 on
    // that page leads to the start again.
    for (const Case &c : cases) {
        getnext_reset_for_test();
        getnext_script_for_test(c.keys.data(), int(c.keys.size()));
        EXPECT_EQ(tools_menu(), tools_sorted[c.index]) << c.index;
    }
    // Stays below zero until the first name in S is met, which also ends the search.
    int first_s = -1;
    for (int i = 0; i < NUM_TOOLS && first_s < 0; i++)
        if (fn_names[tools_sorted[i]][0] == 'S') first_s = i;
    getnext_reset_for_test();
    InputItem s[] = {CH('s'), CH('1')};
    getnext_script_for_test(s, 2);
    // A letter turns to the page that holds its first tool, not to the tool itself. Dividing by 6
    // and multiplying again gives the start of that page, and 1 picks the tool there.
    EXPECT_EQ(tools_menu(), tools_sorted[first_s / 6 * 6]);
    getnext_reset_for_test();
    InputItem cancel[] = {CH('9')};
    getnext_script_for_test(cancel, 1);
    EXPECT_EQ(tools_menu(), 0);
    // The menu hangs in a key hook for its letters. It has to be gone after a cancel too, or later
    // menus would still call it.
    EXPECT_EQ(menu_key_hook, nullptr);
}

TEST_F(Functions, InsertToolBuildsPlainItemsAndRefusesWhatDoesNotFit) {
    uint8_t item[5] = {9, 9, 9, 9, 9};
    fn_code = 58;
    // The result is the length without the terminator, which is written too: item[2] turns from 9
    // to 0.
    EXPECT_EQ(store_insert_tool(item, 5), 2);
    EXPECT_EQ(item[0], 0xA4);
    EXPECT_EQ(item[1], 58);
    EXPECT_EQ(item[2], 0);
    uint8_t small[1] = {9};
    int before = win.beeps;
    // When the item does not fit, nothing is written at all, not even a part; the 9 is still
    // there.
    EXPECT_EQ(store_insert_tool(small, 1), 0);
    EXPECT_EQ(win.beeps, before + 1);
    EXPECT_EQ(small[0], 9);
    // A cancelled pick inserts nothing.
    uint8_t keep[5] = {9, 9, 9, 9, 9};
    PushKey(128, 1);  // the key prompt's Cancel row
    fn_code = 20;
    EXPECT_EQ(store_insert_tool(keep, 5), 0);
    EXPECT_EQ(keep[0], 9);
    fn_code = 0;
    EXPECT_EQ(store_insert_tool(keep, 5), 0);
}

// The parser rewrites the text in place, so it gets a copy of its own. Going through c_str() drops
// what is left of the longer token behind the new terminator.
std::string parsed(std::string text) {
    parse_function_tokens(text.data());
    return text.c_str();
}
// Wraps a name in the marks of style 0, the form the parser reads.
std::string tok(const std::string &body) {
    return "\xAB" + body + "\xBB";
}

// One activity number through every place that writes or reads its parameter pair: the
// tools list builds the item, the namer writes its token, the parser reads the token back,
// and SET ACTIVITY and RANDOM CHOICE hand the number on.
TEST_F(Functions, ActivityNumbersSurviveEveryWriterAndReader) {
    // Takes the place of the activities: names serves the namer and the parser, select is the
    // answer to the pick, set and random collect the numbers that arrive.
    ActivityCalls calls;
    for (int n : {0, 63, 64, 3999}) calls.names[n] = "Act " + std::to_string(n);
    // The numbers lie on both sides of the split into six low bits and the rest: 63 gives 0x7F
    // 0x40, 64 gives 0x40 0x41, and 3999 = 31 + 62 * 64 gives 0x5F 0x7E.
    for (int n : {0, 63, 64, 3999}) {
        for (int code : {78, 16}) {
            SCOPED_TRACE(testing::Message() << "activity " << n << " code " << code);
            // Adding 0x40 keeps both bytes away from zero, which would end the message in the
            // middle of the item.
            const std::string item = {char(0xA6), char(code), char((n & 63) + 0x40),
                                      char((n >> 6) + 0x40)};
            calls.select = n;
            fn_code = code;
            // Cleared so that the number in the built item can come only from the pick.
            fn_p1 = fn_p2 = 0;
            uint8_t built[5] = {};
            ASSERT_EQ(store_insert_tool(built, 5), 4);
            EXPECT_EQ(std::string(reinterpret_cast<char *>(built), 4), item);

            fn_code = code;
            fn_p1 = uint8_t(item[2]);
            fn_p2 = uint8_t(item[3]);
            char token[128];
            func_code_name(token, sizeof token, 0);
            const std::string fn = code == 78 ? "SET-ACTIVITY" : "RANDOM-CHOICE";
            EXPECT_EQ(std::string(token), tok(fn + "(Act " + std::to_string(n) + ")"));
            EXPECT_EQ(parsed(token), item);

            // Both lists are emptied for each code, so the checks below see this one call and
            // nothing from an earlier round.
            calls.set.clear();
            calls.random.clear();
            EXPECT_EQ(run(code, uint8_t(item[2]), uint8_t(item[3])), 0);
            if (code == 78) {
                EXPECT_EQ(calls.set, (std::vector<std::pair<int, int>>{{n, 0}}));
            } else {
                EXPECT_EQ(calls.random, std::vector<int>{n});
            }
        }
    }
    // Pairs that are no activity of 0..3999 beep and reach nothing.
    calls.set.clear();
    calls.random.clear();
    // 0x3F and 0x80 lie just outside the 64 values a low byte may have, and 0x3F is too small for
    // the high byte. 0x60 0x7E is 32 + 62 * 64 = 4000, the first number past the end.
    const int bad[][2] = {{0x3F, 0x40}, {0x80, 0x40}, {0x40, 0x3F}, {0x60, 0x7E}, {0, 0}};
    for (const auto &b : bad) {
        EXPECT_EQ(run(78, b[0], b[1]), 1) << b[0] << "," << b[1];
        EXPECT_EQ(run(16, b[0], b[1]), 1) << b[0] << "," << b[1];
        EXPECT_EQ(name(78, b[0], b[1]), "<SET-ACTIVITY(UNKNOWN)>");
    }
    EXPECT_TRUE(calls.set.empty());
    EXPECT_TRUE(calls.random.empty());
    // A name no activity has gives the last activity, as the parser's sentinel.
    EXPECT_EQ(parsed(tok("SET-ACTIVITY(Nowhere)")), std::string("\xA6\x4E\x5F\x7E"));
    EXPECT_TRUE(reports.reports().empty());
}

// VOICE carries 0x40 + the voice index wherever it is written or read.
TEST_F(Functions, VoiceItemFromToolsListToEngineAndBack) {
    FakeSpeechEngine eng;
    eng.auto_marks = true;
    plat_set_speech_engine(&eng);
    spch_disabled = 0;
    spch_synth_type = 0;
    status.set_bit(9, 6, true);  // speech on
    status.set(127, 0, 3, 0);    // the VOICE MENU starts on PAUL
    // Started after the engine is in place and speech is switched on.
    tts_start();
    // What reaches the engine when the item runs and the utterance ends.
    auto spoken_by = [&](const std::string &item) {
        // Emptied first, so that an earlier voice command cannot answer for this item.
        eng.spoken.clear();
        run(uint8_t(item[1]), uint8_t(item[2]));
        spch_flush(1);
        spch_run_posted_tasks();
        std::string all;
        // The pieces are joined, so the search does not depend on how the text was divided up for
        // the engine.
        for (const auto &t : eng.spoken) all += t.text;
        return all;
    };

    // The tools list: VOICE MENU, one step on to HARRY, OK.
    InputItem pick[] = {CH('1'), CH('8')};
    getnext_script_for_test(pick, 2);
    fn_code = 49;
    fn_p1 = fn_p2 = 0;
    uint8_t built[5] = {};
    ASSERT_EQ(store_insert_tool(built, 5), 3);
    const std::string harry(reinterpret_cast<char *>(built), 3);
    // 0x31 is code 49, and 0x41 is 0x40 plus index 1, HARRY. The engine gets that as "[:nh]", and
    // index 0, PAUL, as "[:np]".
    EXPECT_EQ(harry, "\xA5\x31\x41");
    EXPECT_NE(spoken_by(harry).find("[:nh]"), std::string::npos);
    fn_code = 49;
    fn_p1 = uint8_t(harry[2]);
    char token[64];
    func_code_name(token, sizeof token, 0);
    EXPECT_EQ(std::string(token), tok("VOICE(HARRY)"));
    EXPECT_EQ(parsed(token), harry);

    // A typed token speaks the voice it names.
    const std::string paul = parsed(tok("VOICE(PAUL)"));
    EXPECT_EQ(paul, "\xA5\x31\x40");
    EXPECT_NE(spoken_by(paul).find("[:np]"), std::string::npos);

    // The engine is local to this test, so speech is stopped and the pointer taken back before it
    // goes out of scope.
    spch_stop();
    plat_set_speech_engine(nullptr);
    EXPECT_TRUE(reports.reports().empty());
}

}  // namespace
