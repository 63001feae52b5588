/*
 * Drives the menus for learned infrared functions with scripted keys, then checks the database
 * records, the selected device and function, and the packets sent. Device names are stored under
 * {IR_DEVICE_PREFIX, device} and functions under {device, function}; devices 0 and 1 are the
 * built-in ones. run() queues the input before it opens the menu and expects the menu to use up
 * all of it. Sending goes through two hooks that record packets and pauses in globals, which SetUp
 * clears and longer tests clear again between steps.
 */
#include "access/learnir_fn.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/learnir_codec.h"
#include "runtime/exec.h"
#include "runtime/getnext.h"
#include "tests/ui/notebook_fixture.h"
#include "vocabulary/dbase.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One call of the send hook; the data is copied, so it outlives the sender's buffer.
struct Packet {
    uint8_t flags, type;
    std::string data;
};
std::vector<Packet> g_packets;
std::vector<unsigned> g_pauses;
// Returned for each packet until a test changes it: 1 stands for success, -1 makes every try fail.
int g_send_result = 1;

int fake_send(uint8_t flags, uint8_t type, const uint8_t *data, int n) {
    g_packets.push_back(
        {flags, type, std::string(reinterpret_cast<const char *>(data), size_t(n))});
    return g_send_result;
}
// Records the wait instead of sleeping, so tests can check the retry timing without taking that
// long.
void fake_pause(unsigned ms) {
    g_pauses.push_back(ms);
}

inline std::vector<InputItem> keys(const std::string &digits) {
    return typed(digits);
}

// Fixture with two built-in devices, RINGLET (0) and REZ (1), having two functions each. A device
// that a test adds gets number 2.
struct IrMenus : NotebookTest {
    void SetUp() override {
        NotebookTest::SetUp();
        db_clear_area(IR_AREA);
        put({IR_DEVICE_PREFIX, 0}, text("RINGLET"));
        put({IR_DEVICE_PREFIX, 1}, text("REZ"));
        put({0, 0}, function("DIAL", "D"));
        put({0, 1}, function("ANSWER/HANG-UP", "A"));
        put({1, 0}, function("UC-01-ON", "U011"));
        put({1, 1}, function("UC-01-OFF", "U010"));
        learnir_device = 0;
        learnir_function = 255;
        learnir_selected = 0;
        g_packets.clear();
        g_pauses.clear();
        g_send_result = 1;
        learnir_set_send_hook_for_test(fake_send);
        learnir_set_delay_hook_for_test(fake_pause);
    }
    // The hooks and the current message are globals, so they are reset before the base fixture is
    // torn down.
    void TearDown() override {
        learnir_set_send_hook_for_test(nullptr);
        learnir_set_delay_hook_for_test(nullptr);
        msg_set_current(nullptr, nullptr);
        NotebookTest::TearDown();
    }
    static Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }
    // Builds a function record: name, zero byte, optional command text with its own zero byte,
    // zeros up to a multiple of 4, then the signal. "POWER" without a command takes 6 bytes,
    // padded to 8; "ANSWER/HANG-UP" with "A" takes 17, padded to 20.
    static Bytes function(const std::string &name, const std::string &cmd,
                          const Bytes &signal = {}) {
        Bytes m = text(name);
        m.push_back(0);
        if (!cmd.empty()) {
            m.insert(m.end(), cmd.begin(), cmd.end());
            m.push_back(0);
        }
        while (m.size() % 4) m.push_back(0);
        m.insert(m.end(), signal.begin(), signal.end());
        return m;
    }
    // ASSERT_EQ returns from its function without a value, so this has to stay void.
    static void put(const Bytes &key, const Bytes &msg) {
        ASSERT_EQ(
            db_store(IR_AREA, key.data(), int(key.size()), msg.data(), int(msg.size()), "", "", 0),
            DB_OK);
    }
    // A missing record and an empty one both come back as an empty vector; use has() to tell
    // whether a key exists.
    static Bytes get(const Bytes &key) {
        uint8_t *buf = nullptr;
        int n = db_read_raw(IR_AREA, key.data(), int(key.size()), &buf, nullptr, nullptr, nullptr);
        Bytes out;
        if (n > 0 && buf) out.assign(buf, buf + n);
        if (buf) buf_free(&buf);
        return out;
    }
    static bool has(const Bytes &key) {
        // Only the bit of value 2 means that this very key is stored. After a deletion {2, 3, 0}
        // exists while {2, 3} must count as absent.
        return (db_find(IR_AREA, key.data(), int(key.size())) & 2) != 0;
    }
    // Device 2 "TV" with n functions F0.. (with a small signal each).
    static void tv(int n) {
        put({IR_DEVICE_PREFIX, 2}, text("TV"));
        for (int f = 0; f < n; f++)
            put({2, uint8_t(f)}, function("F" + std::to_string(f), "", signal()));
    }
    // A carrier record of five words: period 10, on-time 3 and one last burst of 2 cycles. It
    // becomes 20 bytes.
    static Bytes signal() {
        const uint32_t sig[5] = {1, 5, 10, 3, IR_LAST_BURST | 2};
        Bytes b(20);
        ir_sig_to_bytes(sig, 5, b.data());
        return b;
    }
    // The script must end with the key that leaves the menu. The check for leftover input catches
    // a menu that closed too early or skipped a question.
    static void run(const std::vector<InputItem> &items) {
        input(items);
        learnir_setup_menu();
        EXPECT_EQ(getnext_script_left_for_test(), 0);
    }
};

TEST_F(IrMenus, AddADeviceAndAFunctionWithoutSignal) {
    // Add A Device "tv"; its function menu starts Add A Function: "power", learning answered
    // No; OK, OK.
    run(keys("1") + name_entry("tv") + name_entry("power") + no() + keys("8") + keys("8"));
    EXPECT_EQ(get({IR_DEVICE_PREFIX, 2}), text("TV"));
    EXPECT_EQ(get({2, 0}), function("POWER", ""));
    EXPECT_EQ(learnir_device, 2);
    EXPECT_EQ(learnir_function, 0);
    // The function menu's OK goes back to the device menu: its Device row steps on.
    run(keys("1") + name_entry("vcr") + name_entry("play") + no() + keys("8") + keys("5") +
        keys("8"));
    EXPECT_EQ(learnir_device, 0);  // 3, on to 0
    EXPECT_EQ(get({3, 0}), function("PLAY", ""));
    char name[16];
    EXPECT_EQ(learnir_find_device_link(2, name), 1);
    EXPECT_STREQ(name, "TV");
    EXPECT_EQ(learnir_find_function_link(2, 0, name), 1);
    EXPECT_STREQ(name, "POWER");
    // A number without a function gives 0 and also empties the name, which still held "POWER".
    EXPECT_EQ(learnir_find_function_link(2, 1, name), 0);
    EXPECT_STREQ(name, "");
}

TEST_F(IrMenus, LearningAsksAgainUntilNo) {
    tv(1);
    learnir_device = 2;
    learnir_function = 0;
    // Each Yes leads back to the question, and No ends the learning with null.
    input(yes() + yes() + no());
    EXPECT_EQ(learnir_learn_signal("F0"), nullptr);
    EXPECT_EQ(getnext_script_left_for_test(), 0);
}

TEST_F(IrMenus, ANameInUseIsAskedAgainInAnyCase) {
    tv(0);
    // "Tv" is "TV": refused (OK), then "radio".
    run(keys("1") + name_entry("Tv") + keys("8") + name_entry("radio") + keys("8") + keys("8"));
    EXPECT_EQ(get({IR_DEVICE_PREFIX, 3}), text("RADIO"));
    // The refused name must not have used up a number.
    EXPECT_FALSE(has({IR_DEVICE_PREFIX, 4}));
}

TEST_F(IrMenus, ADeletedFunctionsNumberIsNeverGivenOutAgain) {
    tv(4);
    learnir_device = 2;
    learnir_function = 3;
    // Modify Device, Delete Function (Yes), Add A Function "new" (no signal), OK, OK.
    run(keys("2") + keys("3") + yes() + keys("1") + name_entry("new") + no() + keys("8") +
        keys("8"));
    EXPECT_FALSE(has({2, 3}));
    // Deleting leaves a one-blank record under the longer key {2, 3, 0}. It marks number 3 as
    // used, so the next function gets 4.
    EXPECT_EQ(get({2, 3, 0}), text(" "));
    EXPECT_EQ(get({2, 4}), function("NEW", ""));
    EXPECT_EQ(learnir_function, 4);
}

TEST_F(IrMenus, TheLimitsOfDevicesAndFunctions) {
    tv(IR_MAX_FUNCTIONS);
    // The first argument chooses what is numbered: a device number for its functions,
    // IR_DEVICE_PREFIX for the devices themselves. With 0 to the limit less one taken, the result
    // is -1.
    EXPECT_EQ(learnir_new_number(2, IR_MAX_FUNCTIONS), -1);
    learnir_device = 2;
    // Modify Device, Add A Function: refused with a beep and the notice (OK); OK, OK.
    run(keys("2") + keys("1") + keys("8") + keys("8") + keys("8"));
    EXPECT_GE(win.beeps, 1);
    EXPECT_FALSE(has({2, IR_MAX_FUNCTIONS}));
    for (int d = 3; d < IR_MAX_DEVICES; d++)
        put({IR_DEVICE_PREFIX, uint8_t(d)}, text("D" + std::to_string(d)));
    EXPECT_EQ(learnir_new_number(IR_DEVICE_PREFIX, IR_MAX_DEVICES), -1);
    win.beeps = 0;
    run(keys("1") + keys("8") + keys("8"));
    EXPECT_EQ(win.beeps, 1);
    EXPECT_FALSE(has({IR_DEVICE_PREFIX, IR_MAX_DEVICES}));
}

TEST_F(IrMenus, BuiltInDevicesCannotBeDeletedOrGetFunctions) {
    learnir_device = 1;
    // Delete and rename the device, then enter Modify Device and add and delete a function: four
    // refusals, one beep each. The script has no Yes, name or OK for them, so each must be refused
    // before anything is asked.
    run(keys("3") + keys("4") + keys("2") + keys("1") + keys("3") + keys("8") + keys("8"));
    EXPECT_EQ(win.beeps, 4);
    EXPECT_TRUE(has({IR_DEVICE_PREFIX, 1}));
    EXPECT_TRUE(has({1, 0}));
}

TEST_F(IrMenus, DeletingADeviceDeletesItsFunctions) {
    tv(3);
    learnir_device = 2;
    run(keys("3") + yes() + keys("8"));
    EXPECT_FALSE(has({IR_DEVICE_PREFIX, 2}));
    // The device and each of its functions leave their own marker, so the next new device is 3 and
    // not 2 again.
    EXPECT_TRUE(has({IR_DEVICE_PREFIX, 2, 0}));
    for (uint8_t f = 0; f < 3; f++) {
        EXPECT_FALSE(has({2, f}));
        EXPECT_TRUE(has({2, f, 0}));
    }
    EXPECT_EQ(learnir_new_number(IR_DEVICE_PREFIX, IR_MAX_DEVICES), 3);
    // The selection must not stay on a device that is gone.
    EXPECT_NE(learnir_device, 2);
}

TEST_F(IrMenus, RenameKeepsTheCommandTextAndTheSignal) {
    tv(1);
    learnir_device = 0;
    learnir_function = 1;
    run(keys("2") + keys("2") + name_entry("pick up") + keys("8") + keys("8"));
    // A shorter name moves the command text and changes the padding: the record shrinks from 20
    // bytes to 12.
    EXPECT_EQ(get({0, 1}), function("PICK UP", "A"));
    learnir_device = 2;
    learnir_function = 0;
    run(keys("2") + keys("2") + name_entry("on") + keys("8") + keys("8"));
    // This function has no command, so the signal follows the padded name directly and must come
    // through unchanged.
    EXPECT_EQ(get({2, 0}), function("ON", "", signal()));
    learnir_device = 2;
    run(keys("4") + name_entry("telly") + keys("8"));
    EXPECT_EQ(get({IR_DEVICE_PREFIX, 2}), text("TELLY"));
}

TEST_F(IrMenus, TheDeviceRowStepsThroughExistingDevices) {
    tv(0);
    learnir_device = 0;
    run(keys("5") + keys("5") + keys("5") + keys("8"));
    EXPECT_EQ(learnir_device, 0);  // 1, 2, back to 0
    run(keys("5") + keys("5") + keys("8"));
    EXPECT_EQ(learnir_device, 2);
}

TEST_F(IrMenus, ThePickerPagesBySix) {
    tv(9);
    struct Case {
        std::vector<InputItem> keys;
        int picked;
    };
    // Nine functions fill one page of six and leave three on the second, where key 3 means 6 + 3 -
    // 1 = 8. Key 9 leaves without a choice, giving -1.
    const Case cases[] = {
        {keys("1"), 0},
        {keys("6"), 5},
        {keys("7") + keys("1"), 6},
        {keys("7") + keys("3"), 8},
        {keys("7") + keys("4") + keys("9"), -1},  // no fourth entry on page 2
        {keys("7") + keys("7") + keys("2"), 1},   // back to the first page
        {keys("9"), -1},
    };
    for (const Case &c : cases) {
        input(c.keys);
        EXPECT_EQ(learnir_pick_function(2), c.picked);
        EXPECT_EQ(getnext_script_left_for_test(), 0);
    }
    input(keys("2"));
    // With 255 instead of a device number the picker lists the devices.
    EXPECT_EQ(learnir_pick_function(255), 1);  // REZ
}

TEST_F(IrMenus, TheExtendedMenuChangesTheUnitSettings) {
    // Both fields start from zero, so the values checked below come from the key presses alone.
    status.set(10, 5, 7, 0);
    status.set(11, 4, 7, 0);
    menu_alt_once = 1;
    run(keys("1") + keys("1") + keys("3") + keys("5") + keys("2") + keys("8"));
    // The flag opens the extended menu for one call only and is used up by it.
    EXPECT_EQ(menu_alt_once, 0);
    EXPECT_EQ(status.get(10, 5, 6), 2u);
    EXPECT_TRUE(status.bit(10, 7));  // Ringlet Baud 1200
    EXPECT_TRUE(status.bit(11, 7));  // PACKET
    EXPECT_EQ(status.get(11, 4, 5), 1u);
}

TEST_F(IrMenus, SendingALearnedOrUnlearnedFunction) {
    tv(1);
    put({2, 1}, function("MUTE", ""));
    // Learned: encoded and sent by the (absent) send hook, then 500 ms.
    fn_p1 = 3, fn_p2 = 1;
    // fn_p1 and fn_p2 count from 1, so 3 and 1 mean device 2, function 0. Zero is left free to
    // mean that nothing is selected.
    learnir_send_command(1);
    EXPECT_EQ(g_pauses, std::vector<unsigned>{500});
    // Not learned: the notice names it.
    input(keys("8"));
    // The notice waits for a key, so its OK has to be queued before the command is sent.
    fn_p1 = 3, fn_p2 = 2;
    learnir_send_command(1);
    EXPECT_EQ(std::string(msgbox_text), "The IR signal for TV, MUTE has not yet been learned!");
    // Deleted device: a beep.
    win.beeps = 0;
    input(keys("8"));
    fn_p1 = 9, fn_p2 = 1;
    learnir_send_command(1);
    EXPECT_EQ(win.beeps, 1);
    EXPECT_EQ(std::string(msgbox_text), "INVALID COMMAND! IR Device has been Deleted.");
    // Nothing selected: a beep.
    fn_p1 = fn_p2 = 0;
    learnir_send_command(1);
    EXPECT_EQ(win.beeps, 2);
}

TEST_F(IrMenus, RingletAndRezCommandsArePackets) {
    status.set(10, 5, 6, 2);
    status.set(11, 4, 5, 1);
    fn_p1 = 1, fn_p2 = 2;  // Ringlet ANSWER/HANG-UP
    learnir_send_command(1);
    ASSERT_EQ(g_packets.size(), 1u);
    EXPECT_EQ(g_packets[0].data, "A");
    EXPECT_EQ(g_packets[0].type, 0x8A);
    EXPECT_EQ(g_packets[0].flags, 0x61);
    g_packets.clear();
    g_send_result = -1;  // three tries, 500 ms apart
    learnir_send_command(1);
    // Three tries have only two pauses, as none follows the last. g_pauses was not cleared after
    // the successful send above, so this also shows that a send that works at once does not wait.
    EXPECT_EQ(g_packets.size(), 3u);
    EXPECT_EQ(g_pauses, (std::vector<unsigned>{500, 500}));
    g_packets.clear();
    g_pauses.clear();
    g_send_result = 1;
    fn_p1 = 2, fn_p2 = 1;  // REZ UC-01-ON: the command, then the built-in signal
    learnir_send_command(1);
    ASSERT_EQ(g_packets.size(), 1u);
    EXPECT_EQ(g_packets[0].data, "U011");
    // The 250 ms come with the built-in signal that follows the command packet; the Ringlet
    // command above had no such pause.
    EXPECT_EQ(g_pauses, std::vector<unsigned>{250});
    EXPECT_GE(win.beeps, 1);  // the record has no signal of its own
}

TEST_F(IrMenus, DialTextsBecomePackets) {
    struct Case {
        const char *text;
        int result;
        std::vector<std::string> packets;
        std::vector<unsigned> pauses;
        int consumed;
    };
    // A number goes out as "D", the digits and words in capitals, and a dot. Other characters are
    // dropped, and a dot in the text ends the number and is consumed: "555 12x3." is 9 characters.
    // Fifteen digits split into 11 and 4, with 3000 ms between the packets. Words are never cut:
    // after 29 characters WAIT would make 33, so it moves to the next packet. In the last case the
    // first packet fails twice, 1000 ms apart, and the rest is not sent, though the text is still
    // read to its end.
    const Case cases[] = {
        {"(555) 123-4567", 1, {"D5551234567."}, {}, 14},
        {"555 12x3.tail", 1, {"D555123."}, {}, 9},
        {"tone 12 Pause 3", 1, {"DTONE12PAUSE3."}, {}, 15},
        {"123456789012345", 1, {"D12345678901.", "D2345."}, {3000}, 15},
        {"PAUSEPAUSEPAUSEPAUSEPAUSE1234WAIT",
         1,
         {"DPAUSEPAUSEPAUSEPAUSEPAUSE1234.", "DWAIT."},
         {3000},
         33},
        {"PAUSEPAUSEPAUSEPAUSEPAUSE12TONE",
         1,
         {"DPAUSEPAUSEPAUSEPAUSEPAUSE12.", "DTONE."},
         {3000},
         31},
        {"123456789012345", -1, {"D12345678901.", "D12345678901."}, {1000}, 15},
    };
    for (const Case &c : cases) {
        g_packets.clear();
        g_pauses.clear();
        g_send_result = c.result;
        std::string s = c.text;
        Bytes msg(s.begin(), s.end());
        msg.push_back(0);
        msg_set_current(msg.data(), msg.data());
        // Device 0, function 0 is DIAL, whose command "D" takes its number from the current
        // message.
        fn_p1 = 1, fn_p2 = 1;
        learnir_send_command(1);
        std::vector<std::string> got;
        for (const Packet &p : g_packets) got.push_back(p.data);
        EXPECT_EQ(got, c.packets) << c.text;
        EXPECT_EQ(g_pauses, c.pauses) << c.text;
        // The read position stops at the closing zero byte, which is not counted as consumed.
        EXPECT_EQ(msg_read_pos() - msg.data(), c.consumed) << c.text;
        // msg is about to go out of scope, so the global must let go of it first.
        msg_set_current(nullptr, nullptr);
    }
    // A function item ends the number; without a message there is nothing to dial.
    Bytes msg = {'1', '2', 0xA4, 120, '3', 0};
    msg_set_current(msg.data(), msg.data());
    g_packets.clear();
    g_send_result = 1;
    learnir_send_command(1);
    ASSERT_EQ(g_packets.size(), 1u);
    EXPECT_EQ(g_packets[0].data, "D12.");
    // Unlike a dot, the function item is left unread, at offset 2, for whoever reads the message
    // next.
    EXPECT_EQ(msg_read_pos(), msg.data() + 2);
    msg_set_current(nullptr, nullptr);
    win.beeps = 0;
    // fn_p1 and fn_p2 still select DIAL here; only the message is gone.
    learnir_send_command(1);
    EXPECT_EQ(win.beeps, 1);
}

}  // namespace
