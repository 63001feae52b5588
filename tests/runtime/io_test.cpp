#include "runtime/io.h"

#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "access/scan.h"
#include "host/face.h"
#include "language/wordpred.h"
#include "platform/pump.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "runtime/getnext.h"
#include "runtime/kbdcom.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "speech/audp_scan.h"
#include "tests/support.h"
#include "ui/debug.h"
#include "ui/menu.h"

namespace {

struct PoweredOff {
    int save;
};
void poweroff_hook(int save, int) {
    throw PoweredOff{save};
}

// Every code the ring holds, oldest first (the ring is emptied).
std::vector<int> drain() {
    std::vector<int> out;
    for (int i = 0; i < 16; i++) {
        int k = error_screen_key();
        if (k < 0) break;
        out.push_back(k);
    }
    return out;
}

class Keys : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir.path() + "/cfg").c_str(), 1);
        ASSERT_TRUE(registry().load(dir.path() + "/cfg/registry.reg"));
        plat_set_main_thread(plat_thread_id());
        plat_set_pump(&pump);
        timer_reset_all_for_test();
        io_reset_for_test();
        face_reset_for_test();
        memset(status.b, 0, sizeof status.b);
        status.b[0] = SETTINGS_MAGIC;
        status.set(9, 0, 2, 1);                                // 128 keys
        for (int c = 0; c < 16; c++) status.b[12 + c] = 0xFF;  // every key shown
        in_menu = 0;
        wp_enabled = 0;
        RandomKeysMarker = 0;
        main_set_startup(false);
        main_set_poweroff_hook_for_test(poweroff_hook);
    }
    void TearDown() override {
        main_set_poweroff_hook_for_test(nullptr);
        main_set_startup(true);
        plat_set_pump(nullptr);
        io_reset_for_test();
        timer_reset_all_for_test();
        RandomKeysMarker = 0;
        in_menu = 0;
        registry().clear();
    }
    // Runs n timer ticks of 50 ms on this thread.
    static void tick(int n) {
        for (int i = 0; i < n; i++) timer_interrupt();
    }
    TempDataFolder dir;
    FakePump pump;
};

}  // namespace

TEST_F(Keys, RingIsFifoWrapsAndUngetsInFront) {
    for (int round = 0; round < 3; round++) {  // 15 codes through 8 slots
        for (int k = 1; k <= 5; k++) EXPECT_EQ(KeyPress(k + round), 1);
        EXPECT_EQ(drain(),
                  (std::vector<int>{1 + round, 2 + round, 3 + round, 4 + round, 5 + round}));
    }
    KeyPress(40);
    KeyPress(41);
    const unsigned char kept[] = {7, 8, 9};
    key_ring_unget(kept, 3);
    unget_key(6);
    EXPECT_EQ(drain(), (std::vector<int>{6, 7, 8, 9, 40, 41}));
    EXPECT_TRUE(key_ring_empty());
}

TEST_F(Keys, AnEighthUnreadCodeIsDroppedAndTheOthersKept) {
    for (int k = 1; k <= 8; k++) KeyPress(k);
    EXPECT_EQ(drain(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    // An unget into a full ring makes room by dropping the newest code.
    for (int k = 1; k <= 7; k++) KeyPress(k);
    unget_key(100);
    EXPECT_EQ(drain(), (std::vector<int>{100, 1, 2, 3, 4, 5, 6}));
    KeyPress(3);
    FlushKeys();
    EXPECT_TRUE(key_ring_empty());
}

TEST_F(Keys, KeyPressFilters) {
    struct Case {
        int code;
        bool toolbox, masked, accept_all, menu, prediction;
        int queued;
    } cases[] = {
        {5, false, false, false, false, false, 1},
        {5, false, true, false, false, false, 0},           // hidden key, toolbox closed
        {5, true, true, false, false, false, 1},            // ... accepted with the toolbox open
        {5, false, true, true, false, false, 1},            // ... and while every key is taken
        {5 | 0x8000, false, true, false, false, false, 0},  // its release too
        {130, false, false, false, false, false, 1},        // codes from 128 on are queued
        {130, false, false, false, true, false, 1},
        {226, false, false, false, false, true, 1},
        {208, false, false, false, false, false, 1},
        {215, false, false, false, false, false, 0},  // not a key code: refused
        {1000, false, false, false, false, false, 0},
        {-3, false, false, false, false, false, 0},
    };
    for (const Case &c : cases) {
        io_reset_for_test();
        status.set_bit(10, 3, c.toolbox);
        status.b[12 + (5 & 15)] = c.masked ? 0xFE : 0xFF;
        accept_every_key = c.accept_all;
        in_menu = c.menu;
        wp_enabled = c.prediction;
        EXPECT_EQ(KeyPress(c.code), c.queued) << c.code;
        std::vector<int> got = drain();
        EXPECT_EQ(got.size(), size_t(c.queued)) << c.code;
        if (c.queued) {
            EXPECT_EQ(got[0], c.code);
        }
    }
}

TEST_F(Keys, KeyboardSelectionWithPromptsSpeaksBeforeItTypes) {
    status.set_bit(135, 4, true);  // auditory prompts, KEYBOARD selection
    EXPECT_EQ(KeyPress(20), 0);
    EXPECT_EQ(prompted_key, 20);
    EXPECT_EQ(audp_prompt_pending, 1);
    audp_prompt_pending = 0;
    EXPECT_EQ(KeyPress(21), 0);  // another key restarts with that key
    EXPECT_EQ(prompted_key, 21);
    EXPECT_EQ(KeyPress(21), 1);  // the second press of the same key gives it
    EXPECT_EQ(prompted_key, -1);
    EXPECT_EQ(drain(), (std::vector<int>{21}));
    audp_prompt_pending = 0;
}

TEST_F(Keys, ReadKeyResults) {
    KeyPress(17 | 0x8000);
    EXPECT_EQ(ReadKey(0), int(int16_t(17 | 0x8000)));  // a release reads negative
    KeyPress(225);
    EXPECT_EQ(ReadKey(0), -1);  // a word choice while prediction is off
    EXPECT_EQ(ReadKey(0), -1);  // nothing waits
    pending_pc_key = 'x';
    EXPECT_EQ(ReadKey(0), 0);
    EXPECT_EQ(last_pc_key, unsigned('x'));
    EXPECT_EQ(pending_pc_key, 0u);
    EXPECT_EQ(ReadKey(0), -1);
    EXPECT_EQ(last_pc_key, 0u);
    // F6 with a device menu open is handed on as a PC key, which nothing uses.
    in_menu = 1;
    pending_pc_key = 0x4000;
    EXPECT_EQ(ReadKey(0), 0);
    in_menu = 0;
    pending_pc_key = 0x4000;
    getnext_script_for_test(nullptr, 0);  // the menu that opens ends at once
    EXPECT_EQ(ReadKey(0), -1);            // the debugging menu
    EXPECT_STREQ(menu_title, "DEBUGGING MENU");
    getnext_reset_for_test();
}

namespace {
void release_power_on_step(int step, void *) {
    if (step == 3) KeyPress(211 | 0x8000);
}
}  // namespace

TEST_F(Keys, ThePowerKeyWaitsForItsReleaseThenSaves) {
    pump.on_step = release_power_on_step;
    KeyPress(211);
    KeyPress(12);  // read and dropped while the key is held
    int save = -1;
    try {
        ReadKey(0);
    } catch (const PoweredOff &p) {
        save = p.save;
    }
    EXPECT_EQ(save, 1);  // the battery is not reported low
    EXPECT_GE(pump.steps, 3);
    EXPECT_TRUE(key_ring_empty());
    // With no_power_wait the key is only returned.
    KeyPress(211);
    EXPECT_EQ(ReadKey(1), 211);
}

TEST_F(Keys, AClickShorterThanTheAcceptanceTimeGivesNoKey) {
    io_init_mouse_delay();
    status.b[40] = 2;           // acceptance 20 ticks
    status.b[44] = 0;           // release 3 ticks: below 10, not delayed
    const int x = 30, y = 300;  // key location 0 of the face
    io_mouse_button(x, y, 1);
    tick(2);
    io_mouse_button(x, y, 0);  // cancels the pending press and is dropped itself
    tick(10);
    EXPECT_TRUE(key_ring_empty());
    io_mouse_button(x, y, 1);
    tick(3);
    EXPECT_TRUE(key_ring_empty());
    tick(1);  // 20 ticks: the press is accepted
    io_mouse_button(x, y, 0);
    EXPECT_EQ(drain(), (std::vector<int>{0, 0x8000}));
}

TEST_F(Keys, ADelayedScreenPressIsHandledOnTheMainThread) {
    ReportCatcher reports;
    io_init_mouse_delay();
    status.b[40] = 2;  // acceptance 20 ticks; the release (3 ticks) is not delayed
    static const DevMenuRow rows[] = {{menu_item_close, 559, 0x00, 1, 0}};
    menutab = rows, menu_rows = 1, menu_first = 0, in_menu = 1;
    io_mouse_button(80, 80, 1);  // the menu's first button, in the display
    std::thread timer([] { tick(4); });
    timer.join();
    EXPECT_TRUE(key_ring_empty());  // the timer thread only handed it over
    plat_run_posted();              // the main thread's next pump
    EXPECT_EQ(drain(), (std::vector<int>{128}));
    io_mouse_button(80, 80, 0);
    EXPECT_EQ(drain(), (std::vector<int>{128 | 0x8000}));
    EXPECT_TRUE(reports.reports().empty());
    menu_reset_for_test();
}

TEST_F(Keys, KeyRepeatRequeuesUntilTheRelease) {
    io_init_key_repeat();
    status.set(173, 0, 5, 2);  // first time 20 ticks, second 100
    KeyPress(9);
    EXPECT_EQ(drain(), (std::vector<int>{9}));
    tick(19);
    EXPECT_TRUE(key_ring_empty());
    tick(1);  // 100 ticks after the press
    EXPECT_EQ(drain(), (std::vector<int>{9}));
    tick(4);  // then every 20
    EXPECT_EQ(drain(), (std::vector<int>{9}));
    KeyPress(9 | 0x8000);
    tick(40);
    EXPECT_EQ(drain(), (std::vector<int>{9 | 0x8000}));
}

TEST_F(Keys, PcKeyboardMapsKeyvalsToKeyWords) {
    struct Case {
        unsigned keysym;
        int ch;
        unsigned word;
    } cases[] = {
        {'a', 'a', 'a'},      {'A', 'A', 'A'},     {0xe9, 0xE9, 0xE9},  // e acute
        {0x20ac, 0x80, 0x80}, {0x3b1, 0, 0},  // alpha has no byte: dropped
        {0xffbe, 0, 0x3B00},  {0xffbf, 0, 0x3C00}, {0xffc0, 0, 0x3D00}, {0xffc1, 0, 0x3E00},
        {0xffc3, 0, 0x4000},  {0xffc6, 0, 0x4300}, {0xffc8, 0, 0x4500}, {0xffc9, 0, 0x4600},
        {0xff51, 0, 0x4B00},  {0xff53, 0, 0x4D00}, {0xff52, 0, 0x4800}, {0xff54, 0, 0x5000},
        {0xff55, 0, 0x4900},  {0xff56, 0, 0x5100}, {0xff50, 0, 0x4700}, {0xff57, 0, 0x4F00},
        {0xff0d, 13, 13},     {0xff1b, 27, 27},    {0xff09, 9, 9},      {0xff08, 8, 8},
        {'1', '1', '1'},      {0xffe1, 0, 0},  // Shift alone types nothing
    };
    for (const Case &c : cases) {
        pending_pc_key = 0;
        io_pc_key(1, c.keysym, 38, 0, c.ch);
        EXPECT_EQ(pending_pc_key, c.word) << std::hex << c.keysym;
        pending_pc_key = 0;
        io_pc_key(0, c.keysym, 38, 0, c.ch);  // key up leaves nothing
        EXPECT_EQ(pending_pc_key, 0u) << std::hex << c.keysym;
    }
    in_menu = 1;
    io_pc_key(1, 0xffc9, 96, 0, 0);  // F12 while a device menu runs
    EXPECT_EQ(pending_pc_key, 0u);
    in_menu = 0;
    io_pc_key(1, 0xffc2, 71, 0, 0);  // F5: location 23 pressed and released
    io_pc_key(1, 0xffc4, 73, 0, 0);  // F7: the user-defined key
    EXPECT_EQ(drain(), (std::vector<int>{23, 23 | 0x8000, 210, 210 | 0x8000}));
}

TEST_F(Keys, DigitsAreSwitchesWhileScanning) {
    status.set(37, 0, 3, 1);  // 1 SWITCH
    scan_reconfigure(1);
    io_pc_key(1, '1', 10, 0, '1');
    EXPECT_EQ(pending_pc_key, 0u);
    io_pc_key(0, '1', 10, 0, '1');
    io_pc_key(1, 'b', 56, 0, 'b');
    EXPECT_EQ(pending_pc_key, unsigned('b'));
    status.set(37, 0, 3, 0);
    scan_reconfigure(1);
}

TEST_F(Keys, ErrorReportKeys) {
    struct Case {
        unsigned word;
        int key;
    } cases[] = {{0x3B00, 208}, {0x3C00, 209}, {0x3D00, 211}, {0x3E00, 210}, {'q', 0}};
    for (const Case &c : cases) {
        pending_pc_key = c.word;
        EXPECT_EQ(error_screen_key(), c.key);
        EXPECT_EQ(last_pc_key, c.word);
        EXPECT_EQ(error_screen_key(), -1);
    }
    KeyPress(211);  // the ring is read as it is: no power-off wait
    EXPECT_EQ(error_screen_key(), 211);
}

TEST_F(Keys, RandomKeysRepeatForTheSameSeed) {
    auto run = [](uint32_t seed) {
        io_reset_for_test();
        rk_seed = seed;
        RandomKeysMarker = 1;
        std::vector<int> keys;
        for (int i = 0; i < 30; i++) keys.push_back(WaitForInput(0));
        return keys;
    };
    std::vector<int> a = run(1234), b = run(1234), c = run(99);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (int k : a) EXPECT_TRUE(k >= 0 && k < 128) << k;
    EXPECT_EQ(rk_count, 30);
    // Esc ends the test after the next key; then the normal input takes over.
    pending_pc_key = 27;
    EXPECT_GE(WaitForInput(0), 0);
    KeyPress(44);
    EXPECT_EQ(WaitForInput(0), 44);
    RandomKeysMarker = 0;
}

TEST_F(Keys, FaceClicksBecomeKeyCodes) {
    struct Case {
        int x, y, size;
        bool toolbox;
        int key;
    } cases[] = {
        {25, 100, 1, false, 208},  {25, 150, 1, false, 209}, {25, 220, 1, false, 210},
        {10, 270, 1, false, 0},    {700, 270, 1, false, 15}, {10, 560, 1, false, 112},
        {700, 560, 1, false, 127}, {253, 300, 2, false, 4},  // 64 keys: pairs of columns
        {253, 390, 3, false, 36},                            // 32 keys: two by two
        {253, 390, 3, true, 53},  // no grouping while the toolbox is open
    };
    for (const Case &c : cases) {
        io_reset_for_test();
        face_reset_for_test();
        status.set(9, 0, 2, unsigned(c.size));
        status.set_bit(10, 3, c.toolbox);
        io_mouse_button(c.x, c.y, 1);
        io_mouse_button(c.x, c.y, 0);
        std::vector<int> want{c.key};
        if (c.key < 128) want.push_back(c.key | 0x8000);
        EXPECT_EQ(drain(), want) << c.x << "," << c.y;
    }
    // The power button powers off, saving.
    int save = -1;
    try {
        io_mouse_button(25, 30, 1);
    } catch (const PoweredOff &p) {
        save = p.save;
    }
    EXPECT_EQ(save, 1);
}
