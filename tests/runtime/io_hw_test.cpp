/*
 * Runs the keyboard, battery, light and beep code without a device. Serial bytes, timer interrupts
 * and status bits go in; getters, indicator lights, fake window counters and display pixels show
 * the result. The fixture makes the test thread the main thread and builds the screen over a known
 * status block. Time moves only through timer_interrupt and bytes pass the framer one at a time,
 * so blinking, tones and partial packets can be checked step by step.
 */
#include "runtime/io_hw.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/face.h"
#include "platform/pump.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "runtime/globals.h"
#include "runtime/kbdcom.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "tests/support.h"
#include "ui/debug.h"
#include "ui/display.h"
#include "ui/resources.h"
#include "tests/device_support.h"

namespace {

class IoHw : public ::testing::Test {
  protected:
    void SetUp() override {
        plat_set_window(&win);
        plat_set_main_thread(plat_thread_id());
        timer_reset_all_for_test();
        disp_reset_for_test();
        face_reset_for_test();
        olay_editing = 0;
        memset(status.b, 0, sizeof status.b);
        status.b[0] = SETTINGS_MAGIC;
        status.set(9, 0, 2, 1);
        globals.Area.value = 1;
        shift_pending = 0;
        RandomKeysMarker = 0;
        io_hw_reset_for_test();
        KbdStatus::ResetForTest();
        kbd_com.ResetFramer();
        // Packets are ignored during start-up, so feed would have no effect without this.
        main_set_startup(false);
        init_screen();
    }
    void TearDown() override {
        io_hw_reset_for_test();
        KbdStatus::ResetForTest();
        face_reset_for_test();
        free_screen_objects();
        disp_reset_for_test();
        timer_reset_all_for_test();
        plat_set_window(nullptr);
        shift_pending = 0;
        main_set_startup(true);
    }

    static int light(int n) { return indicator_light(n); }
    // The division rounds down, so n should be a multiple of 5: 45 gives 9 interrupts, and so
    // would 49.
    static void ticks(int n) {  // in 10 ms units, 5 per interrupt
        for (int i = 0; i < n / 5; i++) timer_interrupt();
    }
    static void feed(const std::vector<int> &bytes) {
        for (int b : bytes) kbd_com.OnByte(b);
    }
    // The voltage goes high byte first: 11600 is 0x2D50 and is sent as 0x2D, 0x50. The flags are
    // the sixth and last byte.
    static std::vector<int> battery(int millivolts, int flags) {
        return {0x83, millivolts >> 8, millivolts & 0xFF, 0, 0, flags};
    }

    FakeWindow win;
};

// The upper digit of a key is its row, the lower its column, and the result is the top left key of
// its group. Size 3 groups two by two, so 0x35 gives 0x24; size 2 joins pairs of columns, giving
// 0x34. Size 4 takes two rows by four columns, so 0x7F gives 0x6C. With raw set, the grouping
// applies even while the toolbox is open.
TEST_F(IoHw, KeyCellTable) {
    struct Case {
        int key, raw, size, toolbox, want;
    } cases[] = {
        {0x35, 0, 3, 0, 0x24}, {0x35, 0, 1, 0, 0x35}, {0x35, 1, 1, 0, 0x35},
        {0x35, 0, 3, 1, 0x35},  // the toolbox is a 128-key overlay
        {0x35, 1, 3, 1, 0x24}, {0x35, 0, 2, 0, 0x34}, {0x7F, 0, 4, 0, 0x6C},
        {0x7F, 0, 7, 0, 0x08}, {0x00, 0, 7, 0, 0x00},
    };
    for (const Case &c : cases) {
        status.set(9, 0, 2, unsigned(c.size));
        status.set_bit(10, 3, c.toolbox);
        EXPECT_EQ(kbd_key_cell(c.key, c.raw), c.want) << std::hex << c.key << " size " << c.size;
    }
    ReportCatcher reports;
    kbd_key_cell(0x80, 1);
    EXPECT_TRUE(reports.saw("key < 0x80"));
}

TEST_F(IoHw, KeyboardSizeInForce) {
    status.set(9, 0, 2, 3);
    kbd_update_size();
    EXPECT_EQ(kbd_size_code, 2);
    status.set_bit(10, 3, true);
    kbd_update_size();
    EXPECT_EQ(kbd_size_code, 0);
}

// Level 255 and -1 volts mean that no status has arrived, so 255 must not be taken for a
// percentage.
TEST_F(IoHw, NoStatusGetters) {
    EXPECT_EQ(KbdStatus::GetLevel(), 255);
    EXPECT_FLOAT_EQ(KbdStatus::GetVoltage(), -1.0f);
    EXPECT_EQ(KbdStatus::IsLow(), 0);
    EXPECT_EQ(KbdStatus::IsCharging(), 0);
    EXPECT_EQ(KbdStatus::GetFlag2(), 0);
    KbdStatus::CheckBattery();  // nothing to do without a status
    EXPECT_EQ(win.beeps, 0);
}

// The level is the voltage's place between 10.8 V and 12.0 V, limited to 0 and 100. Flag 2 moves
// the top to 12.37 V, so 12200 gives 1.4 / 1.57, or 89. Flag 1 means charging, and flag 4 sets
// flag2.
TEST_F(IoHw, BatteryPackets) {
    struct Case {
        int mv, flags, level, low, charging, flag2;
    } cases[] = {
        {11600, 0, 66, 0, 0, 0},   // 0.8 / 1.2 x 100, truncated
        {12200, 0, 100, 0, 0, 0},  // clamped
        {12200, 2, 89, 0, 0, 0},   // high capacity: full is 12.37 V
        {10900, 1, 8, 1, 1, 0},   {10500, 4, 0, 1, 0, 1},
    };
    for (const Case &c : cases) {
        feed(battery(c.mv, c.flags));
        EXPECT_EQ(KbdStatus::GetLevel(), c.level) << c.mv;
        EXPECT_NEAR(KbdStatus::GetVoltage(), c.mv / 1000.0, 1e-4);
        EXPECT_EQ(KbdStatus::IsLow(), c.low) << c.mv;
        EXPECT_EQ(KbdStatus::IsCharging(), c.charging) << c.mv;
        EXPECT_EQ(KbdStatus::GetFlag2(), c.flag2) << c.mv;
    }
}

// Each level is compared with the one at the last warning, not the last reading: after 12, 11 is
// silent and 10 sounds.
TEST_F(IoHw, LowBatteryWarnsOnEachDropOfTwo) {
    io_init_hardware();
    feed(battery(10950, 0));  // low, 12 %
    KbdStatus::CheckBattery();
    EXPECT_EQ(io_light_requests(1), 0x10);  // the warning tone
    ticks(175);
    EXPECT_EQ(io_light_requests(1), 0);
    feed(battery(10940, 0));  // 11 %: not yet
    KbdStatus::CheckBattery();
    EXPECT_EQ(io_light_requests(1), 0);
    feed(battery(10920, 0));  // 10 %
    KbdStatus::CheckBattery();
    EXPECT_EQ(io_light_requests(1), 0x10);
    // Lets the tone run out, so a set bit below could only come from a new one. The next level, 8,
    // is again two below the last warning, which leaves charging as the reason for silence.
    ticks(175);
    feed(battery(10900, 1));  // charging: no tone
    KbdStatus::CheckBattery();
    EXPECT_EQ(io_light_requests(1), 0);
}

TEST_F(IoHw, PacketFramer) {
    // Ignored during start-up.
    main_set_startup(true);
    feed(battery(11600, 0));
    EXPECT_EQ(KbdStatus::GetLevel(), 255);
    main_set_startup(false);

    // 255 resets the framer in the middle of a packet.
    feed({0x83, 0x2D, 0x50, 255});
    feed(battery(11600, 0));
    EXPECT_EQ(KbdStatus::GetLevel(), 66);

    // A 14-byte status packet keeps no data, but the status is valid.
    KbdStatus::ResetForTest();
    std::vector<int> p84(14, 1);
    p84[0] = 0x84;
    feed(std::vector<int>(p84.begin(), p84.end() - 1));
    EXPECT_EQ(KbdStatus::GetLevel(), 255);
    feed({1});
    // The level now reads 100 instead of 255, although no voltage has come in.
    EXPECT_EQ(KbdStatus::GetLevel(), 100);

    // An unknown type swallows bytes until the next reset.
    KbdStatus::ResetForTest();
    feed({0x11});
    feed(battery(11600, 0));
    EXPECT_EQ(KbdStatus::GetLevel(), 255);
    feed({255});
    feed(battery(11600, 0));
    EXPECT_EQ(KbdStatus::GetLevel(), 66);

    // The toolbox key held by the controller.
    feed({0x40, 208});
    EXPECT_EQ(kbd_toolbox_key_held, 1);
    feed({0x20, 208});
    EXPECT_EQ(kbd_toolbox_key_held, 0);
}

TEST_F(IoHw, IndicatorLights) {
    globals.Area.value = 3;
    status.set(10, 1, 2, 2);  // icon-sequence entry
    status.set_bit(10, 3, true);
    io_refresh_lights();
    // Area n lights 18 + n and no other light in this range, so area 3 gives 21.
    for (int n = 19; n <= 24; n++) EXPECT_EQ(light(n), n == 21) << n;
    EXPECT_EQ(light(26), 1);
    EXPECT_EQ(light(25), 0);
    EXPECT_EQ(light(29), 0);
    EXPECT_EQ(light(27), 1);
    EXPECT_EQ(light(30), 1);
    EXPECT_EQ(light(28), 0);

    struct Mode {
        unsigned mode;
        int l25, l26, l29;
    } modes[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 1, 0}, {3, 1, 0, 0}};
    // Nothing is reset between rows, so each call also has to put out the light of the mode before
    // it.
    for (const Mode &m : modes) {
        status.set(10, 1, 2, m.mode);
        io_mode_lights();
        EXPECT_EQ(light(25), m.l25) << m.mode;
        EXPECT_EQ(light(26), m.l26) << m.mode;
        EXPECT_EQ(light(29), m.l29) << m.mode;
    }
}

// The light comes on at once and changes every 50 units, or every 25 with caps lock: still on at
// 45, off at 50, on at 100. When shift is no longer pending it follows caps lock.
TEST_F(IoHw, ShiftLightBlinks) {
    shift_pending = 1;
    io_blink_indicator();
    EXPECT_EQ(light(28), 1);
    ticks(45);
    EXPECT_EQ(light(28), 1);
    ticks(5);
    EXPECT_EQ(light(28), 0);
    ticks(50);
    EXPECT_EQ(light(28), 1);

    status.set_bit(10, 4, true);  // caps lock: faster steps
    io_blink_indicator();
    EXPECT_EQ(light(28), 1);
    ticks(25);
    EXPECT_EQ(light(28), 0);
    ticks(25);
    EXPECT_EQ(light(28), 1);

    shift_pending = 0;  // steady: caps lock on
    io_blink_indicator();
    ticks(100);
    EXPECT_EQ(light(28), 1);
    status.set_bit(10, 4, false);
    io_blink_indicator();
    EXPECT_EQ(light(28), 0);
}

TEST_F(IoHw, BeepsAndTheRandomKeysTest) {
    EXPECT_EQ(io_beep(), 1);
    io_beep_default();
    EXPECT_EQ(win.beeps_exclamation, 1);
    EXPECT_EQ(win.beeps_default, 1);
    RandomKeysMarker = 1;
    EXPECT_EQ(io_beep(), 1);
    io_beep_default();
    EXPECT_EQ(win.beeps, 2);
    RandomKeysMarker = 0;

    // A beep asked for on another thread waits for the main thread's pump.
    std::thread t([] { io_beep(); });
    // Joining first shows that the beep is queued, not merely late.
    t.join();
    EXPECT_EQ(win.beeps, 2);
    plat_run_posted();
    EXPECT_EQ(win.beeps_exclamation, 2);
}

TEST_F(IoHw, LevelsAndRequests) {
    io_init_hardware();
    status.b[7] = 13;
    status.b[6] = 4;
    EXPECT_EQ(io_set_speaker_gain(), 13);  // the PC reads as the newer hardware: raw values
    EXPECT_EQ(io_set_earphone_level(), 4);
    EXPECT_EQ(io_apply_treble(1), 1);
    EXPECT_EQ(io_free_memory(0), 5000000);
    EXPECT_EQ(io_check_memory(), 1);

    // The first argument is a mask of lights, the second a mask of request bits. Light 1 collects
    // 1 and 2, making 3; releasing bit 1 on both lights leaves 2 and 0.
    io_light_request(3, 1);
    io_light_request(1, 2);
    EXPECT_EQ(io_light_requests(1), 3);
    EXPECT_EQ(io_light_requests(2), 1);
    io_light_release(3, 1);
    EXPECT_EQ(io_light_requests(1), 2);
    EXPECT_EQ(io_light_requests(2), 0);
    EXPECT_EQ(io_light_source(), 0);

    io_light_release(1, 0xFF);
    io_warning_tone();  // the tone's request ends with its timer
    EXPECT_EQ(io_light_requests(1), 0x10);
    ticks(175);
    EXPECT_EQ(io_light_requests(1), 0);
}

TEST_F(IoHw, FileSearch) {
    TempDataFolder dir;
    dir.write("VOC/A.TVN", "abc");
    dir.write("VOC/B.TVN", "");
    // The file inside makes SUB.TVN a directory that fits the pattern, which a search with
    // attribute 0 must pass over and one with 0x10 must find.
    dir.write("VOC/SUB.TVN/x", "");
    IoFindRec rec;
    std::vector<std::string> names;
    for (int r = io_find_first("VOC\\*.TVN", 0, &rec); r == 0; r = io_find_next(&rec)) {
        names.push_back(rec.name);
        EXPECT_EQ(rec.is_dir, 0);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A.TVN", "B.TVN"}));
    ASSERT_EQ(io_find_first("VOC\\A.TVN", 0, &rec), 0);
    EXPECT_EQ(rec.size_low, 3u);
    EXPECT_EQ(rec.size_high, 0u);

    names.clear();
    for (int r = io_find_first("VOC\\*.*", 0x10, &rec); r == 0; r = io_find_next(&rec))
        names.push_back(rec.name);
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(io_find_first("VOC\\*.XYZ", 0x10, &rec), 1);
    EXPECT_EQ(io_find_next(&rec), 1);
}

TEST_F(IoHw, KeyLightsFromMasks) {
    uint8_t mask[16] = {};
    // Each mask byte is a column and each bit a row. Locations count from 1, so this is 2 x 16 + 3
    // + 1.
    mask[3] = 1 << 2;  // key row 2, column 3: location 36
    std::string off;
    {
        const int x = 46 * 3 + 7, y = 39 * 2 + 281;
        for (int j = 0; j < 8; j++)
            for (int i = 0; i < 8; i++) off += char(disp_pixel(x + i, y + j) & 0xFF);
    }
    auto here = [] {
        std::string s;
        const int x = 46 * 3 + 7, y = 39 * 2 + 281;
        for (int j = 0; j < 8; j++)
            for (int i = 0; i < 8; i++) s += char(disp_pixel(x + i, y + j) & 0xFF);
        return s;
    };
    kbd_leds_refresh(mask);
    EXPECT_NE(here(), off);
    // A changed block does not tell which light was drawn, so the middle pixel is compared with
    // the amber bitmap.
    EXPECT_EQ(disp_pixel(46 * 3 + 7 + 4, 39 * 2 + 281 + 4),
              res_bitmap(RES_KEY_LIGHT_AMBER).px[4 * 8 + 4] & 0xFFFFFF);
    kbd_leds_refresh(nullptr);  // nothing selected or predicted: the face again
    EXPECT_EQ(here(), off);

    led_lit_key = 36;  // the pressed key's light is left alone
    // The mask still asks for this key, so an unchanged face shows that led_lit_key takes
    // precedence.
    kbd_leds_refresh(mask);
    EXPECT_EQ(here(), off);
}

}  // namespace
