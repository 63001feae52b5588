#include "runtime/main.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>

#include "access/hid.h"
#include "host/quorvel_mixer.h"
#include "platform/mixer.h"
#include "platform/inject.h"
#include "platform/msgbox.h"
#include "platform/pump.h"
#include "platform/registry.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "runtime/globals.h"
#include "runtime/timers.h"
#include "tests/support.h"
#include "vocabulary/dbase.h"

namespace {
struct Ended {};
void throw_on_exit() { throw Ended{}; }

const char kRecent[] = "HKEY_LOCAL_MACHINE\\Software\\Talvenor Company\\Kelvador ZAVO\\recent";

struct Start : ::testing::Test {
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir.path() + "/cfg").c_str(), 1);
        registry().load(dir.path() + "/cfg/kelvador-zavo/registry.reg");
        registry().clear();
        plat_set_window(&win);
        plat_set_msgbox(&box);
        main_set_exit_hook_for_test(throw_on_exit);
        main_set_startup(true);  // as at program start
    }
    void TearDown() override {
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        main_set_exit_hook_for_test(nullptr);
    }
    void save_pos(long x, long y) {
        if (x != -9999) registry().set_dword(kRecent, "WindowUpperLextX", uint32_t(x));
        if (y != -9999) registry().set_dword(kRecent, "WindowUpperLextY", uint32_t(y));
    }
    TempDataFolder dir;
    FakeWindow win;
    FakeMsgBox box;
};
}  // namespace

TEST_F(Start, WindowPositionDecision) {
    struct Case {
        long x, y;
        bool centred;
    } cases[] = {
        {100, 50, false},   {0, 41, false},      {100, 40, true},  // top must be 41 or more
        {-743, 300, true},  // no part of the face's top edge would be seen
        {1900, 300, true},  // beyond the monitor's right edge for 40 pixels
        {1880, 300, false}, {300, 1060, false}, {300, 1061, true},
        {-9999, 50, true},  // a missing value
    };
    for (const Case &c : cases) {
        registry().clear();
        save_pos(c.x, c.y);
        win = FakeWindow();
        ASSERT_EQ(InitInstance(), 1);
        EXPECT_EQ(win.centred, c.centred) << c.x << "," << c.y;
        if (!c.centred) {
            EXPECT_EQ(win.pos_x, c.x);
            EXPECT_EQ(win.pos_y, c.y);
        }
    }
}

TEST_F(Start, PowerOffKeepsThePositionAndSavesOnlyWhenAsked) {
    for (int save : {0, 1}) {
        win = FakeWindow();
        ASSERT_EQ(InitInstance(), 1);
        win.pos_x = 100, win.pos_y = 50;
        globals.Load();
        globals.Brightness.Set(3, 1);  // a change that a save writes
        try {
            PowerOff(0, 1, save, 0, 0);
        } catch (const Ended &) {
        }
        uint32_t x = 0, y = 0;
        EXPECT_TRUE(registry().get_dword(kRecent, "WindowUpperLextX", x));
        EXPECT_TRUE(registry().get_dword(kRecent, "WindowUpperLextY", y));
        EXPECT_EQ(x, 100u);
        EXPECT_EQ(y, 50u);
        EXPECT_EQ(dir.exists("Voc/KV.INI") || dir.exists("VOC/KV.INI"), save == 1) << save;
        EXPECT_EQ(main_nosave(), true);  // set by the first round and kept
        EXPECT_FALSE(win.created);
    }
}

TEST_F(Start, EveryPowerOffPutsTheMixerBack) {
    // A close request, the power key and a reset without saving all end in PowerOff.
    for (int save : {1, 0}) {
        mixer_close();
        FakeMixer m;
        m.min = 0, m.max = 87;
        m.channels = {50, 31};
        plat_set_mixer(&m);
        win = FakeWindow();
        ASSERT_EQ(InitInstance(), 1);
        mixer_open();
        mixer_set_volume(10);  // as the speech task does before speaking
        try {
            PowerOff(1, 0, save, 0, 0);
        } catch (const Ended &) {
        }
        EXPECT_EQ(m.channels, (std::vector<long>{50, 31})) << save;
        plat_set_mixer(nullptr);
    }
}

namespace {
std::atomic<int> g_late_state{0};  // 1 inside the callback, 2 done
uint8_t g_late_byte = 0;
// A callback still at work with the database when the main thread shuts down.
void late_callback() {
    const uint8_t *area = db_area_start(COMM_AREA);
    g_late_state = 1;
    plat_sleep_ms(300);
    g_late_byte = area ? area[0] : 0;
    g_late_state = 2;
}
}  // namespace

TEST_F(Start, ShutdownWaitsForATimerCallbackThatOutlastsTheFirstWait) {
    ASSERT_EQ(InitInstance(), 1);
    db_init(1);
    ASSERT_TRUE(timer_thread_start());
    g_late_state = 0;
    int t = timer_alloc();
    timer_set(t, 1, late_callback);
    timer_restart(t);
    while (g_late_state == 0) plat_sleep_ms(1);
    try {
        Shutdown();
    } catch (const Ended &) {
    }
    EXPECT_EQ(g_late_state.load(), 2);  // ended before anything was freed
    EXPECT_FALSE(timer_thread_running());
    EXPECT_EQ(db_area_start(COMM_AREA), nullptr);  // then freed
    timer_free(&t);
}

TEST_F(Start, ShutdownUnderTheDeviceLockStillEndsTheTimerThread) {
    ASSERT_EQ(InitInstance(), 1);
    db_init(1);
    ASSERT_TRUE(timer_thread_start());
    {
        // A click on the face's power button powers off with the device lock held.
        LockHold hold(device_lock());
        plat_sleep_ms(60);  // the thread's next tick now waits for the lock
        try {
            Shutdown();
        } catch (const Ended &) {
        }
    }
    EXPECT_FALSE(timer_thread_running());
    EXPECT_EQ(db_area_start(COMM_AREA), nullptr);
}

TEST_F(Start, ShutdownLetsGoOfLockedModifiersAndAHeldButton) {
    ASSERT_EQ(InitInstance(), 1);
    db_init(1);
    FakeInjector inj;
    plat_set_injector(&inj);
    win.created = true;
    kbdemu_reset();
    kbdemu_type_text("\x1b,lock,ctrl.");
    plat_inject_button(1, true);  // a Left Down of mouse emulation
    inj.events.clear();
    try {
        Shutdown();
    } catch (const Ended &) {
    }
    std::string sent;
    for (const std::string &e : inj.events) sent += (sent.empty() ? "" : ", ") + e;
    EXPECT_EQ(sent, "up 0x11, button 1 up");
    EXPECT_EQ(kbdemu_held(), 0);
    plat_set_injector(nullptr);
}

namespace {
int g_closes = 0;
void close_on_second_step(int step, void *) {
    if (step == 2) {
        g_closes++;
        main_on_close(0);
    } else if (step > 2) {
        pending_pc_key = 0x3B00;  // F1 continues an error report that waits for a key
    }
}
}  // namespace

TEST_F(Start, StartupRunsToTheLoopAndClosingSaves) {
    FakePump pump;
    pump.on_step = close_on_second_step;
    plat_set_pump(&pump);
    dir.write("VOC/README.txt", "");  // the data folder as the factory files seed it
    ASSERT_EQ(InitInstance(), 1);
    EXPECT_TRUE(main_in_startup());
    try {
        DeviceMainLoop();
    } catch (const Ended &) {
    }
    plat_set_pump(nullptr);
    EXPECT_EQ(g_closes, 1);
    EXPECT_FALSE(main_in_startup());
    EXPECT_NE(win.title.find("Kelvador ZAVO, User Area: 1 - "), std::string::npos) << win.title;
    EXPECT_NE(win.title.find(" - 3.02 Apr 23, 2007"), std::string::npos);
    EXPECT_FALSE(win.rows.empty());  // the PC menu was installed
    // A fresh data folder loads no user area: everything is written complete at power-off.
    EXPECT_TRUE(dir.exists("Voc/KV.INI") || dir.exists("VOC/KV.INI"));
    EXPECT_TRUE(dir.exists("Voc/STATUS.1") || dir.exists("VOC/STATUS.1"));
}

TEST_F(Start, MenuCommandsBecomePendingKeysOnlyOutsideDeviceMenus) {
    ASSERT_EQ(InitInstance(), 1);
    pending_pc_key = 0;
    main_on_command(32718);
    EXPECT_EQ(pending_pc_key, 0x4601u);
    pending_pc_key = 0;
    main_on_command(40006);
    EXPECT_EQ(pending_pc_key, 0x4600u);
    pending_pc_key = 0;
}

TEST_F(Start, HidingTheMenuBarShowsTheHintOnce) {
    ASSERT_EQ(InitInstance(), 1);
    win.shown = true;
    main_toggle_menu_bar();
    EXPECT_FALSE(win.shown);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text,
              "You can make the Menubar visible\nagain by pressing F4 at any time.");
    EXPECT_EQ(box.shown[0].caption, "Kelvador ZAVO");
    main_toggle_menu_bar();
    EXPECT_TRUE(win.shown);
    EXPECT_EQ(box.shown.size(), 1u);
}
