// User areas over a temporary data folder: switching saves the area left before anything
// is emptied, a never-used area starts from the factory, names, and the USER AREA MENU's
// Copy and Erase and COMPUTER ACCESS MENU driven by scripted input.

#include "vocabulary/user_area.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/scan.h"
#include "language/wpdbase.h"
#include "platform/file.h"
#include "platform/pump.h"
#include "platform/window.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "tests/device_support.h"
#include "tests/vocabulary/user_area_fixture.h"
#include "ui/Editor.h"
#include "ui/menu.h"
#include "vocabulary/activity.h"
#include "vocabulary/user_area_menu.h"

namespace {

TEST_F(UserAreas, SwitchSavesTheAreaLeftAndANewAreaStartsFromTheFactory) {
    put("hello", 5);
    status.b[40] = 77;  // a setting of area 1
    db_tables_dirty = 1;
    ASSERT_EQ(area_switch(3, 0, 0), 1);
    EXPECT_EQ(globals.Area.value, 3);
    // What area 1 held in memory reached its files before the images were emptied.
    EXPECT_TRUE(dir.exists("VOC/SEMBLEX.1"));
    EXPECT_NE(dir.read("VOC/SEMBLEX.1").find("hello"), std::string::npos);
    EXPECT_EQ(uint8_t(dir.read("VOC/STATUS.1")[40]), 77);
    // Area 3 was never used: empty, factory settings, blank tables, everything to be written.
    EXPECT_EQ(read(COMM_AREA, {5}), "<absent>");
    EXPECT_EQ(status.get(9, 0, 2), 1u);
    EXPECT_EQ(keytab[0x11][KEYREC_ICON], 0x11);
    EXPECT_STREQ(reinterpret_cast<char *>(&icontab[0x11][ICONREC_NAME]), "ICON_B2");
    for (int a = COMM_AREA; a <= ACT_AREA; a++) EXPECT_EQ(db_dirty[a], 1) << a;
    EXPECT_EQ(db_tables_dirty, 1);
    EXPECT_EQ(db_name_dirty, 1);
    EXPECT_EQ(status.get(187, 0, 3), 0u);
    char name[AREA_NAME_LEN + 1];
    area_get_name(3, name);
    EXPECT_STREQ(name, "Area 3");  // not the name of the area left

    ASSERT_EQ(area_switch(1, 0, 0), 1);
    EXPECT_EQ(read(COMM_AREA, {5}), "hello");
    EXPECT_EQ(status.b[40], 77);
    EXPECT_TRUE(dir.exists("VOC/STATUS.3"));  // the switch back wrote the new area
}

TEST_F(UserAreas, SwitchingToTheCurrentAreaStillSavesAndReloads) {
    put("hello", 5);
    ASSERT_EQ(area_switch(1, 0, 0), 1);
    EXPECT_NE(dir.read("VOC/SEMBLEX.1").find("hello"), std::string::npos);
    EXPECT_EQ(read(COMM_AREA, {5}), "hello");
    EXPECT_EQ(db_dirty[COMM_AREA], 0);
}

TEST_F(UserAreas, AFailedWriteStopsTheSwitchWithNothingLost) {
    put("hello", 5);
    file_fail_after_bytes_for_test(0);
    EXPECT_EQ(area_switch(2, 0, 0), 0);
    EXPECT_TRUE(reports.saw("hfile != INVALID_HANDLE_VALUE"));
    reports.clear();
    EXPECT_EQ(globals.Area.value, 1);
    EXPECT_EQ(read(COMM_AREA, {5}), "hello");
    EXPECT_EQ(db_dirty[COMM_AREA], 1);
    ASSERT_EQ(area_switch(2, 0, 0), 1);  // the next switch writes what was kept
}

// The save before a switch rebuilds the search index, which walks every activity: that
// must leave nothing changed behind, or the switch would be refused.
TEST_F(UserAreas, AnAreaWithActivitiesIsLeftAfterAChange) {
    ASSERT_EQ(act_create("Zoo", "zoo", 5), DB_OK);
    db_save_all(0, 0);
    put("hello", 5);  // a change the index must follow
    ASSERT_EQ(area_switch(2, 0, 0), 1);
    EXPECT_EQ(globals.Area.value, 2);
    ASSERT_EQ(area_switch(1, 0, 0), 1);
    EXPECT_EQ(read(COMM_AREA, {5}), "hello");
    EXPECT_EQ(act_frame_count(5), 1);
}

TEST_F(UserAreas, NamesOfTheCurrentAndOtherAreas) {
    char out[AREA_NAME_LEN + 1];
    area_get_name(4, out);
    EXPECT_STREQ(out, "Area 4");
    const char *full = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
    area_set_name(1, full);
    area_get_name(1, out);
    EXPECT_STREQ(out, full);
    EXPECT_EQ(area_name[AREA_NAME_LEN], 0);
    EXPECT_EQ(dir.read("VOC/AREA.1"), full);
    area_set_name(4, "Fourth");
    area_get_name(4, out);
    EXPECT_STREQ(out, "Fourth");
    EXPECT_STREQ(area_name, full);  // another area's name leaves the current one alone
    area_set_name(4, nullptr);
    area_get_name(4, out);
    EXPECT_STREQ(out, "Area 4");
}

TEST_F(UserAreas, AreaListChoosesOrCancels) {
    script({CH('5')});
    EXPECT_EQ(area_select(402), 5);
    script({CH('9')});
    EXPECT_EQ(area_select(402), 0);
}

TEST_F(UserAreas, MenuTitleNamesTheCurrentArea) {
    area_set_name(1, "Home");
    area_menu_title();
    EXPECT_STREQ(menu_title, "USER AREA MENU - Home - Area 1");
}

TEST_F(UserAreas, CopyMakesTheTargetACopyOfTheSource) {
    two_areas();
    dir.write("RSP/1/M05.WAV", "rec one");
    dir.write("RSP/2/M06.WAV", "rec two");
    dir.write("Notebooks/1/a.nbk.txt", "note one");
    dir.write("Notebooks/2/b.nbk.txt", "note two");
    dir.write("VOC/OVERLAY.1", "Blank64.BMP");
    pattern();
    // Copy, from area 1 to area 2, Yes; then the menu's Cancel.
    script({CH('3'), CH('1'), CH('2'), CH(YES), CH('9')});
    user_area_menu();
    EXPECT_EQ(msgbox_text, std::string("Are you sure you want to erase everything in Second?"));
    EXPECT_EQ(globals.Area.value, 1);
    EXPECT_EQ(read(COMM_AREA, {5}), "one");
    EXPECT_EQ(dir.read("VOC/AREA.2"), "Copy of First");
    EXPECT_TRUE(dir.exists("RSP/2/M05.WAV"));
    EXPECT_FALSE(dir.exists("RSP/2/M06.WAV"));
    EXPECT_TRUE(dir.exists("Notebooks/2/a.nbk.txt"));
    EXPECT_FALSE(dir.exists("Notebooks/2/b.nbk.txt"));
    EXPECT_EQ(dir.read("VOC/OVERLAY.2"), "Blank64.BMP");
    ASSERT_EQ(area_switch(2, 0, 0), 1);
    EXPECT_EQ(read(COMM_AREA, {5}), "one");
    EXPECT_EQ(read(COMM_AREA, {6}), "<absent>");
}

TEST_F(UserAreas, CopyIntoTheCurrentAreaKeepsItCurrent) {
    two_areas();
    pattern();
    script({CH('3'), CH('2'), CH('1'), CH(YES), CH('9')});
    user_area_menu();
    EXPECT_EQ(globals.Area.value, 1);
    EXPECT_STREQ(area_name, "Copy of Second");
    EXPECT_EQ(read(COMM_AREA, {6}), "two");
    EXPECT_EQ(read(COMM_AREA, {5}), "<absent>");
    EXPECT_EQ(db_dirty[COMM_AREA], 1);  // written at the next save
}

TEST_F(UserAreas, CopyRefusalsChangeNothing) {
    two_areas();
    std::string one = dir.read("VOC/SEMBLEX.1"), two = dir.read("VOC/SEMBLEX.2");
    // No at the question; then the same area as source and target: a beep.
    pattern();
    script({CH('3'), CH('1'), CH('2'), CH(NO), CH('9')});
    user_area_menu();
    pattern();
    int beeps = win.beeps;
    script({CH('3'), CH('2'), CH('2'), CH('9')});
    user_area_menu();
    EXPECT_EQ(win.beeps, beeps + 1);
    EXPECT_EQ(globals.Area.value, 1);
    EXPECT_EQ(dir.read("VOC/SEMBLEX.1"), one);
    EXPECT_EQ(dir.read("VOC/SEMBLEX.2"), two);
    EXPECT_EQ(dir.read("VOC/AREA.2"), "Second");
}

TEST_F(UserAreas, EraseTheCurrentOrAnotherArea) {
    two_areas();
    dir.write("RSP/2/M06.WAV", "rec two");
    // Another area: it is blanked and area 1 stays as it was.
    pattern();
    script({CH('4'), CH('2'), CH(YES), CH('9')});
    user_area_menu();
    EXPECT_EQ(globals.Area.value, 1);
    EXPECT_EQ(read(COMM_AREA, {5}), "one");
    EXPECT_EQ(dir.read("VOC/AREA.2"), "Area 2");
    EXPECT_FALSE(dir.exists("RSP/2/M06.WAV"));
    ASSERT_EQ(area_switch(2, 0, 0), 1);
    EXPECT_EQ(read(COMM_AREA, {6}), "<absent>");
    ASSERT_EQ(area_switch(1, 0, 0), 1);

    // The current area: it stays current, empty, with factory settings and 128 keys.
    status.b[40] = 99;
    status.set(9, 0, 2, 3);
    pattern();
    script({CH('4'), CH('1'), CH(YES), CH('9')});
    user_area_menu();
    EXPECT_EQ(globals.Area.value, 1);
    EXPECT_EQ(read(COMM_AREA, {5}), "<absent>");
    EXPECT_STREQ(area_name, "Area 1");
    EXPECT_EQ(status.get(9, 0, 2), 1u);
    EXPECT_NE(status.b[40], 99);
    EXPECT_EQ(status.get(187, 0, 3), 0u);
    EXPECT_EQ(keytab[0x01][KEYREC_ICON], 0x01);
}

TEST_F(UserAreas, HostTypeCyclesAmongThreeAndGreysCalibration) {
    struct Case {
        int stored;
        std::vector<InputItem> input;
        int want;
    } cases[] = {
        {0, {CH('1')}, 1},
        {2, {CH('1')}, 0},
        {0, {FN(FN_DOWN), CH('1')}, 2},
        {1, {FN(FN_DOWN), CH('1')}, 0},
        {3, {CH('1')}, 0},
        {2, {FN(FN_RESET_DEFAULT), CH('1')}, 0},
    };
    for (const Case &c : cases) {
        status.set(134, 2, 3, unsigned(c.stored));
        std::vector<InputItem> in = {CH('6')};
        in.insert(in.end(), c.input.begin(), c.input.end());
        in.push_back(CH('9'));  // COMPUTER ACCESS MENU Cancel
        in.push_back(CH('9'));  // USER AREA MENU Cancel
        getnext_script_for_test(in.data(), int(in.size()));
        user_area_menu();
        EXPECT_EQ(int(status.get(134, 2, 3)), c.want) << c.stored;
    }
    // INTERNAL: choosing "Calibrate Mouse" does nothing (no calibration menu opens, so the
    // two Cancels close the access menu and the user area menu).
    status.set(134, 2, 3, 3);
    int beeps = win.beeps;
    script({CH('6'), CH('2'), CH('9'), CH('9')});
    user_area_menu();
    EXPECT_EQ(win.beeps, beeps);
    EXPECT_EQ(in_menu, 0);
    EXPECT_EQ(status.u16(179) | status.u16(181) | status.u16(183) | status.u16(185), 0);
}

}  // namespace
