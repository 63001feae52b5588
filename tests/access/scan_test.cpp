// Switch scanning driven by script: switch events through the ring, idle-pump turns, and
// the scan timers' callbacks called directly; the lights, frames and key codes recorded.

#include "access/scan.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "access/scan_engine.h"
#include "access/scan_menu.h"
#include "access/scan_pump.h"
#include "access/scan_restart.h"
#include "access/scan_wait.h"
#include "host/face.h"
#include "language/wordpred.h"
#include "language/wp_list.h"
#include "platform/pump.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "tests/device_support.h"
#include "tests/support.h"
#include "ui/menu.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

struct Scanning : ::testing::Test {
    void SetUp() override {
        plat_set_pump(&pump);
        reset_device_screen_for_test();
        io_reset_for_test();
        face_reset_for_test();
        status.set(9, 0, 2, 1);  // 128 keys
        for (int c = 0; c < 16; c++) status.b[12 + c] = 0xFF;
        status.set(39, 0, 5, 10);  // 1.0 s
        in_menu = 0;
        notice_up = notice_cancel_up = menu_box_up = 0;
        wp_enabled = 0;
        memset(icon_predict_mask, 0, 16);
        memset(wp_key_mask, 0, 16);
        main_set_startup(false);
        scan_startup_reset();
    }
    void TearDown() override {
        memset(status.b + 1, 0, sizeof status.b - 1);
        scan_reconfigure(1);
        main_set_startup(true);
        io_reset_for_test();
        timer_reset_all_for_test();
        plat_set_pump(nullptr);
    }
    void configure() { scan_reconfigure(1); }
    // One idle-pump turn of the scan duties.
    void turn() {
        if (scan_start_pending && key_ring_empty()) {
            scan_start_pending = 0;
            scan_start_method();
        }
        scan_dispatch_switch();
    }
    void press(int bits) {
        scan_post_switch(bits, 1);
        turn();
    }
    void release(int bits) {
        scan_post_switch(bits, 0);
        turn();
    }
    void click(int bits) {
        press(bits);
        release(bits);
    }
    static void step() { scan_cur_method->advance(); }
    static void select() { scan_cur_method->select(); }
    // The lit block as (row, column, rows, columns); all 0 when nothing is lit.
    static std::vector<int> lit() {
        int r0 = 8, c0 = 16, r1 = -1, c1 = -1;
        for (int c = 0; c < 16; c++)
            for (int r = 0; r < 8; r++)
                if ((scan_light_mask[c] >> r) & 1) {
                    r0 = std::min(r0, r);
                    r1 = std::max(r1, r);
                    c0 = std::min(c0, c);
                    c1 = std::max(c1, c);
                }
        if (r1 < 0) return {0, 0, 0, 0};
        return {r0, c0, r1 - r0 + 1, c1 - c0 + 1};
    }
    static std::vector<int> frame() {
        int f[4];
        scan_current_frame(f);
        return {f[0], f[1], f[2], f[3]};
    }
    // Key codes KeyPress put in the ring, oldest first.
    static std::vector<int> keys() {
        std::vector<int> out;
        for (int i = 0; i < 16; i++) {
            int k = error_screen_key();
            if (k < 0) break;
            out.push_back(k);
        }
        return out;
    }
    TempDataFolder dir;
    FakePump pump;
};

// A menu page of two buttons.
const DevMenuRow rows[2] = {{nullptr, -1, 0x00, 1, 0}, {nullptr, -1, 0x01, 2, 0x40}};

std::vector<int> row_block(int r) {
    return {r, 0, 1, 16};
}
std::vector<int> key_block(int r, int c) {
    return {r, c, 1, 1};
}

}  // namespace

TEST_F(Scanning, FullRingDropsAPressAndKeepsAReleaseAsItsNewestEvent) {
    for (int i = 0; i < 7; i++) scan_post_switch(4, i % 2 == 0);
    scan_post_switch(2, 1);  // full: dropped
    scan_post_switch(4, 0);  // full: replaces the newest unread
    std::vector<int> got;
    for (int ev; (ev = scan_get_switch()) != -1;) got.push_back(ev);
    std::vector<int> want = {
        4, int16_t(0x8004), 4, int16_t(0x8004), 4, int16_t(0x8004), int16_t(0x8004)};
    EXPECT_EQ(got, want);
    EXPECT_EQ(scan_switches_held(), 0);
    scan_post_switch(1, 1);
    scan_repost_switch(8);
    EXPECT_EQ(scan_get_switch(), 8);
    EXPECT_EQ(scan_get_switch(), 1);
    EXPECT_TRUE(scan_switch_ring_empty());
}

TEST_F(Scanning, ReconfigureChoosesTheMethodAndTimerPeriods) {
    struct Case {
        unsigned tech, code, dir, quarter, mode1, type, speed;
        int row, t1, t2;
    } cases[] = {
        {0, 1, 0, 0, 0, 0, 10, -1, 100, 10}, {1, 1, 0, 0, 0, 0, 10, 0, 100, 10},
        {1, 1, 0, 1, 0, 0, 10, 1, 100, 10},  {1, 5, 2, 1, 0, 0, 10, 7, 100, 10},
        {1, 1, 3, 0, 0, 2, 10, 5, 100, 100}, {2, 1, 0, 0, 1, 0, 10, 6, 100, 100},
        {2, 1, 0, 0, 0, 0, 0, 8, 1, 10},     {2, 1, 0, 0, 0, 1, 0, 8, 3, 10},
        {2, 1, 0, 1, 0, 0, 10, 9, 100, 10},  {3, 1, 0, 0, 0, 0, 10, 11, 100, 10},
        {4, 1, 0, 0, 0, 0, 10, 10, 100, 10}, {4, 6, 0, 0, 0, 2, 35, 7, 500, 500},
    };
    for (const Case &c : cases) {
        status.set(37, 0, 3, c.tech);
        status.set(9, 0, 2, c.code);
        status.set(43, 5, 6, c.dir);
        status.set_bit(39, 7, c.quarter);
        status.set_bit(38, 4, c.mode1);
        status.set(38, 5, 6, c.type);
        status.set(39, 0, 5, c.speed);
        configure();
        SCOPED_TRACE(testing::Message() << "technique " << c.tech << " row " << c.row);
        EXPECT_EQ(scan_cur_method_row(), c.row);
        scan_timer_restart(1);
        scan_timer_restart(2);
        EXPECT_EQ(int(timer_count(scan_timer1)), c.t1);
        EXPECT_EQ(int(timer_count(scan_timer2)), c.t2);
        EXPECT_EQ(scan_rescan, -1);
        EXPECT_EQ(scan_phase, 0);
    }
    // Speed 0: 30 ms steps and a 180 ms inactivity time.
    status.set(37, 0, 3, 2);
    status.set(9, 0, 2, 1);
    status.set(39, 0, 5, 0);
    configure();
    scan_timeout_start();
    EXPECT_EQ(int(timer_count(scan_timer3)), 18);
    // The head pointer's adjustments become at least 1.
    status.set(37, 0, 3, 3);
    configure();
    EXPECT_EQ(status.get(42, 3, 7), 1u);
    EXPECT_EQ(status.get(43, 0, 4), 1u);
    EXPECT_EQ(status.get(41, 0, 4), 1u);
}

TEST_F(Scanning, TwoSwitchRowColumnStepsOnPressesAndSelectsWithThePress) {
    status.set(37, 0, 3, 2);
    status.set(37, 4, 7, 1);
    configure();
    click(4);
    EXPECT_EQ(lit(), row_block(0));
    click(4);
    EXPECT_EQ(lit(), row_block(1));
    click(2);  // the row: its first key
    EXPECT_EQ(lit(), key_block(1, 0));
    EXPECT_EQ(keys(), std::vector<int>{});
    click(8);
    EXPECT_EQ(lit(), key_block(1, 1));
    press(1);  // chosen at once; the release follows the switch
    EXPECT_EQ(scan_key_outstanding, 1);
    release(1);
    std::vector<int> k = keys();
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[0], 0x11);
    EXPECT_EQ(scan_phase, 0);
    EXPECT_EQ(lit(), std::vector<int>({0, 0, 0, 0}));
    EXPECT_EQ(scan_selection_released, 1);
    // Stepping past the last row wraps once, the next wrap stops.
    click(4);
    for (int i = 0; i < 8; i++) click(4);
    EXPECT_EQ(lit(), row_block(0));
    for (int i = 0; i < 7; i++) click(4);
    EXPECT_EQ(lit(), row_block(7));
    click(4);
    EXPECT_EQ(scan_rescan, -1);
}

TEST_F(Scanning, OneSwitchAutoRescansWithdrawalAndTimerSelection) {
    status.set(37, 0, 3, 1);
    status.set(38, 5, 6, 0);
    status.set_bit(38, 4, true);  // MODE 1
    for (int rescans : {0, 2}) {
        status.set(37, 4, 7, unsigned(rescans));
        configure();
        click(1);
        EXPECT_EQ(lit(), row_block(0));
        int steps = 0;
        while (scan_rescan >= 0 && steps < 100) {
            step();
            steps++;
        }
        EXPECT_EQ(steps, 8 * (rescans + 1)) << rescans << " rescans";
    }
    // Into row 0, a key chosen by the press, withdrawn by the next press.
    configure();
    click(1);
    click(1);
    EXPECT_EQ(lit(), key_block(0, 0));
    step();
    press(1);
    EXPECT_EQ(scan_phase, 3);
    press(1);  // before timer 2: withdrawn, a new scan
    EXPECT_EQ(scan_phase, 1);
    EXPECT_EQ(lit(), row_block(0));
    release(1);
    release(1);
    click(1);  // into row 0
    step();
    click(1);  // phase 3
    select();  // timer 2 sends press and release together
    std::vector<int> k = keys();
    ASSERT_EQ(k.size(), 2u);
    EXPECT_EQ(k[0], 0x01);
    EXPECT_EQ(scan_phase, 0);
}

TEST_F(Scanning, OneSwitchMode2HoldEndsWithTheInactivityTimer) {
    status.set(37, 0, 3, 1);
    status.set_bit(38, 4, false);
    configure();
    click(1);
    step();
    click(1);  // holds row 1: only its first key is lit
    EXPECT_EQ(scan_phase, 8);
    EXPECT_EQ(lit(), key_block(1, 0));
    scan_timeout_expired();
    EXPECT_EQ(scan_phase, 0);
    EXPECT_EQ(scan_rescan, -1);
    EXPECT_EQ(lit(), std::vector<int>({0, 0, 0, 0}));
}

TEST_F(Scanning, HoldRepostsThePressThatWithdrawsAChoice) {
    status.set(37, 0, 3, 1);
    status.set(38, 5, 6, 1);  // HOLD
    configure();
    press(1);  // rows scan while the switch is held
    EXPECT_EQ(scan_phase, 1);
    release(1);  // row 0 stops, its first key shown
    EXPECT_EQ(lit(), key_block(0, 0));
    press(1);  // its keys scan
    EXPECT_EQ(scan_phase, 2);
    release(1);  // the key waits for timer 2
    EXPECT_EQ(scan_phase, 3);
    press(1);  // withdrawn, and the same press starts the new scan at once
    turn();
    EXPECT_EQ(scan_phase, 1);
    EXPECT_EQ(lit(), row_block(0));
}

TEST_F(Scanning, QuadrantsGoClockwiseAndOnScreenFirstStartsOnTheItem) {
    status.set(37, 0, 3, 1);
    status.set_bit(39, 7, true);
    status.set_bit(38, 4, true);
    configure();
    click(1);
    std::vector<std::vector<int>> seen = {lit()};
    for (int i = 0; i < 3; i++) {
        step();
        seen.push_back(lit());
    }
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{
                        {0, 0, 4, 8}, {0, 8, 4, 8}, {4, 8, 4, 8}, {4, 0, 4, 8}}));
    // On-Screen FIRST inside a menu: the restart rests on the item, lights off.
    status.set(46, 6, 7, 2);
    status.set_bit(39, 7, false);
    in_menu = 1;
    configure();
    EXPECT_EQ(scan_cur_row, 8);
    EXPECT_EQ(lit(), std::vector<int>({0, 0, 0, 0}));
    click(1);
    EXPECT_EQ(frame(), std::vector<int>({24, 0, 214, 639}));
    EXPECT_EQ(scan_rescan, scan_rescans() + 1);
    step();
    EXPECT_EQ(lit(), row_block(0));
    EXPECT_EQ(frame(), std::vector<int>({0, 0, 0, 0}));
    in_menu = 0;
}

TEST_F(Scanning, KeyboardTechniquePostsNoSwitch) {
    configure();
    EXPECT_TRUE(scan_is_direct_fallback());
    EXPECT_EQ(scan_method_active(), 0);
    scan_post_switch(4, 1);
    EXPECT_EQ(scan_dispatch_switch(), 4);  // taken and dropped
    EXPECT_EQ(lit(), std::vector<int>({0, 0, 0, 0}));
}

TEST_F(Scanning, FramesAreSavedAndRestoredAroundOtherDrawing) {
    scan_draw_highlight(60, 140, 118, 359);
    EXPECT_EQ(frame(), std::vector<int>({60, 140, 118, 359}));
    uint32_t edge = disp_pixel(50 + 140 + 20, 22 + 60 + 4);
    led_state_save();
    led_state_save();
    EXPECT_EQ(frame(), std::vector<int>({0, 0, 0, 0}));
    EXPECT_NE(disp_pixel(50 + 140 + 20, 22 + 60 + 4), edge);
    scan_draw_highlight(24, 140, 214, 359);  // a step while saved: drawn at the restore
    led_state_restore();
    EXPECT_EQ(frame(), std::vector<int>({0, 0, 0, 0}));
    led_state_restore();
    EXPECT_EQ(frame(), std::vector<int>({24, 140, 214, 359}));
    // A light block while saved forgets the frame.
    led_state_save();
    scan_light_block(0, 0, 1, 16);
    led_state_restore();
    EXPECT_EQ(frame(), std::vector<int>({0, 0, 0, 0}));
    // Both notice frames lie inside the display.
    in_menu = notice_up = 1;
    for (int cancel : {0, 1}) {
        notice_cancel_up = cancel;
        ReportCatcher reports;
        scan_highlight_screen();
        EXPECT_TRUE(reports.reports().empty());
        EXPECT_EQ(frame(), cancel ? std::vector<int>({24, 140, 214, 359})
                                  : std::vector<int>({60, 140, 118, 359}));
    }
    in_menu = notice_up = notice_cancel_up = 0;
    scan_erase_highlight();
}

TEST_F(Scanning, LightBlockPastTheKeyboardLightsItAll) {
    ReportCatcher reports;
    scan_light_block(6, 0, 4, 16);
    EXPECT_TRUE(reports.saw("row + rows <= MAX_ROW"));
    EXPECT_EQ(lit(), std::vector<int>({0, 0, 8, 16}));
    scan_light_block(0, 0, 0, 0);
    status.set(38, 0, 1, 0);  // CENTER
    scan_first_block(1);
    EXPECT_EQ(lit(), key_block(4, 8));
}

TEST_F(Scanning, SearchesFollowThePredictedKeys) {
    status.set(37, 0, 3, 1);
    status.set_bit(40, 7, true);  // Predictive Selection
    status.set(31, 1, 2, 1);      // icon prediction
    status.set_bit(38, 4, true);
    status.set(37, 4, 7, 2);
    configure();
    // Nothing predicted, no on-screen item: nothing to scan.
    click(1);
    EXPECT_EQ(scan_rescan, -1);
    // Keys (2, 5) and (6, 3): rows 2 and 6, then their keys.
    icon_predict_mask[5] = 1 << 2;
    icon_predict_mask[3] = 1 << 6;
    release(1);
    click(1);
    EXPECT_EQ(lit(), row_block(2));
    step();
    EXPECT_EQ(lit(), row_block(6));
    step();
    EXPECT_EQ(lit(), row_block(2));
    click(1);
    EXPECT_EQ(lit(), key_block(2, 5));
    EXPECT_EQ(scan_location_allowed(0x25), 1);
    EXPECT_EQ(scan_location_allowed(0x24), 0);
    // In icon-sequence mode a key whose icon is a dependent target may always be chosen.
    uint8_t key_was[KEY_REC_SIZE], icon_was[ICON_REC_SIZE];
    memcpy(key_was, keytab[0x24], sizeof key_was);
    memcpy(icon_was, icontab[7], sizeof icon_was);
    keytab[0x24][KEYREC_ICON] = 7;
    keytab[0x24][KEYREC_SEMBLEX] = 0;
    icontab[7][ICONREC_FLAGS] = ICONF_DEP_TARGET;
    status.set(10, 1, 2, 2);
    EXPECT_EQ(scan_location_allowed(0x24), 1);
    status.set(10, 1, 2, 0);
    EXPECT_EQ(scan_location_allowed(0x24), 0);
    memcpy(keytab[0x24], key_was, sizeof key_was);
    memcpy(icontab[7], icon_was, sizeof icon_was);
    // Up from the first key row with the item unavailable: the last key row, never row 8.
    scan_cur_row = 8;
    EXPECT_EQ(scan_predict_next(4), 1);
    EXPECT_EQ(scan_cur_row, 6);
    // Cut-off 3 with two keys switches to linear scanning, more keys hand back.
    status.set(45, 1, 7, 3);
    configure();
    click(1);
    EXPECT_EQ(scan_cur_method_row(), 5);
    turn();
    EXPECT_EQ(lit(), key_block(2, 5));
    step();
    EXPECT_EQ(lit(), key_block(6, 3));
    icon_predict_mask[0] = 0xFF;
    db_count_predicted_keys();
    step();
    EXPECT_EQ(scan_cur_method_row(), 0);
    memset(icon_predict_mask, 0, 16);
}

TEST_F(Scanning, LinearBackwardsAndStep) {
    status.set(37, 0, 3, 2);
    status.set(43, 5, 6, 2);  // LINEAR Left->Rt
    status.set(9, 0, 2, 4);   // 16 keys: 2 by 4 lights each
    configure();
    press(2);  // backwards: one extra cycle
    EXPECT_EQ(scan_rescan, scan_rescans() + 1);
    EXPECT_EQ(lit(), std::vector<int>({0, 0, 2, 4}));
    step();  // below the first key: the on-screen position (framed whatever the setting)
    EXPECT_EQ(scan_cur_row, 8);
    step();
    EXPECT_EQ(lit(), std::vector<int>({6, 12, 2, 4}));
    release(2);
    // STEP: the first press only lights the first key, later presses move one key.
    status.set(38, 5, 6, 2);
    configure();
    click(4);
    EXPECT_EQ(lit(), std::vector<int>({0, 0, 2, 4}));
    click(4);
    EXPECT_EQ(lit(), std::vector<int>({0, 4, 2, 4}));
    click(4);
    EXPECT_EQ(lit(), std::vector<int>({0, 8, 2, 4}));
    keys();
    press(1);  // switch 1 selects at once
    release(1);
    std::vector<int> k = keys();
    ASSERT_GE(k.size(), 1u);
    EXPECT_EQ(k[0], 8);
}

TEST_F(Scanning, BigKeysStepBackPastTheFirstBlockAndSwitch2Selects) {
    status.set(37, 0, 3, 2);
    status.set(9, 0, 2, 5);   // 8 keys, circular list
    status.set(38, 5, 6, 2);  // STEP
    configure();
    EXPECT_EQ(scan_cur_method_row(), 7);
    click(4);  // from the on-screen entry to the first block
    EXPECT_EQ(lit(), std::vector<int>({0, 0, 4, 4}));
    click(4);
    EXPECT_EQ(lit(), std::vector<int>({0, 4, 4, 4}));
    keys();
    press(2);  // selects the lit block at once
    release(2);
    std::vector<int> k = keys();
    ASSERT_GE(k.size(), 1u);
    EXPECT_EQ(k[0], 4);
    // HOLD backwards: before the first block the on-screen entry, then the last key.
    status.set(38, 5, 6, 1);
    configure();
    press(2);
    EXPECT_EQ(scan_block_index, 0);
    step();
    EXPECT_EQ(scan_block_index, 8);
    step();
    EXPECT_EQ(lit(), std::vector<int>({4, 0, 4, 4}));
    release(2);
}

TEST_F(Scanning, DirectionSwitchesAndJoystickDiagonal) {
    status.set(37, 0, 3, 2);
    status.set_bit(38, 4, true);  // MODE 1: direction
    status.set(38, 0, 1, 1);      // TOP LEFT
    configure();
    EXPECT_EQ(lit(), key_block(0, 0));
    press(1);  // rows, turned forward (down)
    step();
    EXPECT_EQ(lit(), key_block(1, 0));
    release(1);
    press(2);  // a second press turns the rows back
    step();
    EXPECT_EQ(lit(), key_block(0, 0));
    release(2);
    press(4);  // columns, forward
    step();
    EXPECT_EQ(lit(), key_block(0, 1));
    release(4);

    status.set(37, 0, 3, 4);  // JOYSTICK
    status.set(38, 0, 1, 0);  // CENTER: key (4, 8)
    configure();
    EXPECT_EQ(lit(), key_block(4, 8));
    press(2);
    press(8);
    step();
    EXPECT_EQ(lit(), key_block(3, 7));
    step();
    EXPECT_EQ(lit(), key_block(2, 6));
    release(2);
    release(8);
}

TEST_F(Scanning, ReleaseOfTheSelectSwitchAfterEnteringARowKeepsScanning) {
    status.set(37, 0, 3, 2);
    configure();
    click(4);
    press(2);
    release(2);
    EXPECT_EQ(scan_phase, 2);
    EXPECT_EQ(lit(), key_block(0, 0));
}

TEST_F(Scanning, TimerThreeMayBeFreedFromItsOwnCallback) {
    status.set(37, 0, 3, 2);
    status.set(39, 0, 5, 0);  // 180 ms of inactivity
    in_menu = 1;
    menutab = rows;
    menu_rows = 2;
    menu_first = 0;
    scan_req_menu = 1;
    configure();
    ASSERT_TRUE(scan_in_menu_row());
    scan_start_method();  // the menu scan waits for the first press, timer 3 running
    EXPECT_EQ(frame(), std::vector<int>({26, 4, 68, 88}));
    ASSERT_GE(scan_timer3, 0);
    for (int i = 0; i < 10; i++) timer_interrupt();
    // It ran out: the mode ended (timer 3 freed inside its own callback) and scanning stopped.
    EXPECT_EQ(scan_cur_method_row(), 8);
    EXPECT_EQ(scan_timer3, -1);
    EXPECT_EQ(scan_phase, 0);
    EXPECT_TRUE(timer_guards_intact_for_test());
    in_menu = 0;
    menutab = nullptr;
    menu_rows = 0;
    scan_erase_highlight();
}

TEST_F(Scanning, MenuScanFramesANoticeOncePressesKey0AndThenEnds) {
    status.set(37, 0, 3, 1);
    status.set_bit(38, 4, true);
    in_menu = notice_up = 1;
    menutab = rows;
    menu_rows = 2;
    menu_first = 0;
    scan_req_menu = 1;
    configure();
    scan_start_method();
    EXPECT_EQ(frame(), std::vector<int>({60, 140, 118, 359}));
    select();
    std::vector<int> k = keys();
    ASSERT_FALSE(k.empty());
    EXPECT_EQ(k[0], 0);
    step();  // the notice framed once
    EXPECT_TRUE(scan_in_menu_row());
    step();  // the next step ends the mode
    EXPECT_EQ(scan_cur_method_row(), 0);
    in_menu = notice_up = 0;
    menutab = nullptr;
    menu_rows = 0;
    scan_erase_highlight();
}

TEST_F(Scanning, AWordThatTurnsThePageKeepsTheWordScan) {
    status.set(37, 0, 3, 1);
    status.set_bit(137, 0, true);
    memset(wp_list, 0, sizeof wp_list);
    for (int i = 0; i < 3; i++) strcpy(wp_list[i].text, "w");
    wp_list[2].more = 1;
    wp_shown_count = 3;
    wp_page_start = 0;
    scan_req_words = 1;
    configure();
    ASSERT_EQ(scan_cur_method_row(), 2);
    scan_cur_col = 2;  // the page-turning cell
    select();
    EXPECT_EQ(scan_cur_method_row(), 2);
    scan_cur_col = 1;
    select();
    EXPECT_EQ(scan_cur_method_row(), 0);
    std::vector<int> k = keys();
    ASSERT_GE(k.size(), 2u);
    EXPECT_EQ(k[0], 226);
    memset(wp_list, 0, sizeof wp_list);
    wp_shown_count = 0;
}
