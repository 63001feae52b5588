#include "access/headptr.h"

#include <gtest/gtest.h>

#include "access/headptr_disable.h"
#include "access/qvt.h"
#include "access/scan.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "runtime/io.h"
#include "runtime/settings.h"
#include "tests/device_support.h"
#include "tests/support.h"
#include "ui/menu.h"

namespace {

struct HeadPointer : ::testing::Test {
    void SetUp() override {
        reset_device_screen_for_test(true);
        plat_set_window(&win);
        menu_reset_for_test();
        io_reset_for_test();
        headptr_reset_for_test();
        status.set(41, 0, 4, 0);  // no dead band
        status.set(9, 0, 2, 1);   // 128 keys
        status.set_bit(10, 3, false);
        status.set(173, 0, 5, 0);
    }
    void TearDown() override {
        headptr_reset_for_test();
        io_reset_for_test();
        menu_reset_for_test();
        plat_set_window(nullptr);
        timer_reset_all_for_test();
    }
    static void adjust(int h, int v) {
        status.set(42, 3, 7, unsigned(h));
        status.set(43, 0, 4, unsigned(v));
    }
    static void packet(int raw_x, int raw_y) {
        headptr_packet_byte(uint8_t(0x80 | ((raw_x >> 13) & 0x0F) | (((raw_y >> 13) & 7) << 4)));
        headptr_packet_byte(uint8_t((raw_x >> 6) & 0x7F));
        headptr_packet_byte(uint8_t(raw_x & 0x3F));
        headptr_packet_byte(uint8_t((raw_y >> 6) & 0x7F));
        headptr_packet_byte(uint8_t(raw_y & 0x3F));
    }
    // Three equal packets fill the averages with the position.
    static void settle(int raw_x, int raw_y) {
        for (int i = 0; i < 3; i++) packet(raw_x, raw_y);
    }
    static void mouse(int dx, int dy, int left = 0) {
        uint8_t x = uint8_t(dx), y = uint8_t(dy);
        mouse_packet_byte(uint8_t(0x40 | (left << 5) | (x >> 6) | ((y >> 6) << 2)));
        mouse_packet_byte(x & 0x3F);
        mouse_packet_byte(y & 0x3F);
    }
    // Moves the mouse pointer to an absolute place (from the origin, gain 1).
    static void mouse_to(int x, int y) {
        const HeadPtrState &s = headptr_state();
        while (s.last_x != x || s.last_y != y) {
            int dx = std::max(-100, std::min(100, x - s.last_x));
            int dy = std::max(-100, std::min(100, y - s.last_y));
            mouse(dx, dy);
        }
    }
    static int lit(int col) { return scan_light_mask[col]; }
    FakeWindow win;
    ReportCatcher reports;
};

TEST_F(HeadPointer, PositionsFromTheRawValues) {
    struct Case {
        int h, v, raw_x, raw_y, x, y;
    };
    const Case cases[] = {
        {4, 5, 17528, 21712, 1012, 758},   // (22528 - x) / 10 + 512, 2000 / 7.8065 + 502
        {0, 0, 23000, 19500, 40, 290},     // 23040 - x, y - 19210
        {10, 10, 22528, 19712, 512, 502},  // the centre
        {2, 3, 22000, 19000, 549, 436},    // 528 / 14.0127 -> 37, -712 / 10.6994 -> -66
    };
    for (const Case &c : cases) {
        headptr_reset_for_test();
        adjust(c.h, c.v);
        settle(c.raw_x, c.raw_y);
        EXPECT_EQ(headptr_state().last_x, c.x) << c.h << "/" << c.v;
        EXPECT_EQ(headptr_state().last_y, c.y) << c.h << "/" << c.v;
    }
}

TEST_F(HeadPointer, FramingDropsStrayBytesAndRestartsOnBit7) {
    adjust(0, 0);
    headptr_packet_byte(0x10);  // before any start: dropped
    settle(23000, 19500);
    EXPECT_EQ(headptr_state().last_x, 40);
    headptr_packet_byte(0x11);  // after 5 held bytes: dropped
    EXPECT_EQ(headptr_state().last_x, 40);
    // A start byte in the middle begins a new packet.
    headptr_packet_byte(0x80);
    headptr_packet_byte(0x01);
    for (int i = 0; i < 3; i++) packet(23000 - 100, 19500);
    EXPECT_EQ(headptr_state().last_x, 140);
}

TEST_F(HeadPointer, TheCutOffPartMovesTheReference) {
    adjust(0, 0);
    settle(23040 - 1300, 19500);  // x 1300 is held at 1174
    EXPECT_EQ(headptr_state().last_x, 1174);
    // The head comes back 126 units: the pointer moves back by as much from the edge.
    for (int i = 0; i < 3; i++) packet(23040 - 1174, 19500);
    EXPECT_EQ(headptr_state().last_x, 1174 - 126);
}

TEST_F(HeadPointer, AveragesAndTheDeadBand) {
    adjust(4, 4);             // divisor 10 for x
    status.set(41, 0, 4, 5);  // band of A x H = 20 units
    settle(22528, 19712);     // x 512: the band is 492..512, the pointer its middle
    EXPECT_EQ(headptr_state().last_x, 502);
    // Moves inside the band leave the pointer.
    for (int i = 0; i < 3; i++) packet(22528 + 70, 19712);  // x 505
    EXPECT_EQ(headptr_state().last_x, 502);
    // A jump of more than 4 x H replaces the average at once and drags the band.
    packet(22528 - 1000, 19712);  // x 612
    EXPECT_EQ(headptr_state().last_x, 602);
}

TEST_F(HeadPointer, TheMouseStepsWithSignAndGain) {
    adjust(7, 9);  // gains 2.1 and 3.5
    mouse(-10, 10);
    EXPECT_EQ(headptr_state().last_x, -21);
    EXPECT_EQ(headptr_state().last_y, 35);
    EXPECT_EQ(headptr_state().inactivity, -1);
    // A packet whose later byte has bit 6 is no packet.
    mouse_packet_byte(0x40);
    mouse_packet_byte(0x40);
    EXPECT_EQ(headptr_state().last_x, -21);
    // The left button is switch 1 and holds the pointer's cell.
    mouse(0, 0, 1);
    EXPECT_EQ(headptr_state().button_down, 1);
    EXPECT_FALSE(scan_switch_ring_empty());
}

TEST_F(HeadPointer, CellsOfTheKeyboard) {
    adjust(1, 1);
    struct Case {
        int size, x, y, cell;
    };
    const Case cases[] = {
        {3, 3 * 64 + 10, 300 + 88 + 10, 0x02},  // 32 keys: the key's top-left location
        {1, 3 * 64 + 10, 300 + 88 + 10, 0x13},
        {2, 3 * 64 + 10, 300 + 10, 0x02},
        {1, 15 * 64 + 10, 300 + 7 * 88 + 10, 0x7F},
    };
    for (const Case &c : cases) {
        headptr_reset_for_test();
        status.set(9, 0, 2, unsigned(c.size));
        mouse_to(c.x, c.y);
        EXPECT_EQ(headptr_cell(), c.cell) << c.size;
    }
    // 32 keys: the block of the key at 0x02 is lit.
    status.set(9, 0, 2, 3);
    headptr_reset_for_test();
    mouse_to(3 * 64 + 10, 300 + 88 + 10);
    EXPECT_EQ(lit(2), 0x03);
    EXPECT_EQ(lit(3), 0x03);
    EXPECT_EQ(lit(4), 0);
}

TEST_F(HeadPointer, SmallKeyboardsAreLitInsideTheField) {
    status.set(9, 0, 2, 4);  // 16 keys: 2 rows by 4 columns a key
    adjust(1, 1);
    mouse_to(15 * 64 + 10, 300 + 7 * 88 + 10);
    EXPECT_EQ(headptr_cell(), 0x7F);
    for (int c = 0; c < 16; c++) EXPECT_EQ(lit(c), c >= 12 ? 0xC0 : 0) << c;
    headptr_start();
    headptr_select(0x7F);
    headptr_highlight();
    for (int c = 0; c < 16; c++) EXPECT_EQ(lit(c), c >= 12 ? 0xC0 : 0) << c;
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(HeadPointer, TheEdgesLightAColumnOrTheBottomRow) {
    adjust(1, 1);
    mouse_to(500, 1155);  // below the keyboard
    EXPECT_EQ(headptr_cell(), -1);
    for (int c = 0; c < 16; c++) EXPECT_EQ(lit(c), 0x80) << c;
    mouse_to(-151, 600);
    EXPECT_EQ(headptr_cell(), -1);
    EXPECT_EQ(lit(0), 0xFF);
    EXPECT_EQ(lit(1), 0);
    mouse_to(1175, 600);
    EXPECT_EQ(lit(15), 0xFF);
}

TEST_F(HeadPointer, InAMenuTheCellIsTheRowUnderThePointer) {
    static const DevMenuRow rows[2] = {
        {menu_noop_item, P_OK, 0x00, 1, 7},
        {menu_noop_item, P_CANCEL, 0x26, 9, MS_PAGE_END},
    };
    menutab = rows;
    menu_rows = 2;
    menu_first = 0;
    in_menu = 1;
    adjust(1, 1);
    // Face point (150, 80) over the first row: display (100, 58).
    mouse_to(100 + 192, 73);
    EXPECT_EQ(headptr_cell(), 128);
    EXPECT_EQ(headptr_state().draw_x, 100);
    // Face point (640, 252) over Cancel (column 6, row 2): display (590, 230).
    mouse_to(590 + 192, 288);
    EXPECT_EQ(headptr_cell(), 129);
    mouse_to(100 + 192, 235);  // between the rows of the first column
    EXPECT_EQ(headptr_cell(), -1);
    in_menu = 0;
}

TEST_F(HeadPointer, DwellSelectsOnTheThirteenthTick) {
    adjust(1, 1);
    status.set(46, 0, 5, 2);  // acceptance time 100: half is 50
    headptr_start();
    headptr_dwell_start();
    mouse_to(5 * 64 + 10, 300 + 2 * 88 + 10);
    ASSERT_EQ(headptr_cell(), 0x25);
    for (int tick = 1; tick <= 12; tick++) {
        mouse(0, 0);  // a packet keeps the pointer active
        dwell_tick();
        EXPECT_EQ(headptr_state().selected, -1) << tick;
    }
    EXPECT_EQ(headptr_state().dwell[0x25], 49u);
    mouse(0, 0);
    dwell_tick();
    EXPECT_EQ(headptr_state().selected, 0x25);
    EXPECT_EQ(ReadKey(1), 0x25);
    EXPECT_EQ(ReadKey(1) & 0xFFFF, 0x25 | 0x8000);
    // The selected cell accumulates nothing more.
    mouse(0, 0);
    dwell_tick();
    EXPECT_EQ(headptr_state().dwell[0x25], 0u);
}

TEST_F(HeadPointer, WithoutPacketsNothingAccumulates) {
    adjust(1, 1);
    status.set(46, 0, 5, 2);
    headptr_start();
    headptr_dwell_start();
    mouse_to(5 * 64 + 10, 300 + 2 * 88 + 10);
    for (int tick = 0; tick < 40; tick++) dwell_tick();
    EXPECT_EQ(headptr_state().selected, -1);
    EXPECT_EQ(headptr_state().inactivity, 31);
}

TEST_F(HeadPointer, DisableHeadptrSuppressesKeysWhileItsBoxIsOpen) {
    adjust(1, 1);
    headptr_start();
    headptr_suppress = 1;  // as while the box is open
    headptr_select(0x25);
    EXPECT_EQ(headptr_state().selected, 0x25);
    EXPECT_TRUE(key_ring_empty());
    headptr_suppress = 0;
    FakeMsgBox box;
    plat_set_msgbox(&box);
    box.answers = {1};
    EXPECT_EQ(disable_headptr(), 1);
    EXPECT_EQ(headptr_suppress, 0);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Disable Headpointer.  Select OK to continue...");
    plat_set_msgbox(nullptr);
}

TEST_F(HeadPointer, NothingDuringAMemoryTransfer) {
    adjust(0, 0);
    doing_qvt = 1;
    settle(23000, 19500);
    mouse(10, 10);
    doing_qvt = 0;
    EXPECT_EQ(headptr_state().last_x, 0);
    EXPECT_EQ(headptr_state().last_y, 0);
}

}  // namespace
