// Activity menus by scripted input: the activity list, Create, Move and Delete, the grid
// key hook and the key editor.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/io.h"
#include "runtime/prompts.h"
#include "tests/device_support.h"
#include "tests/vocabulary/activity_fixture.h"
#include "ui/Editor.h"
#include "vocabulary/activity_edit.h"
#include "vocabulary/activity_fn.h"
#include "vocabulary/smblx.h"

namespace {

// The activity list's rows: three buttons, then the cells; a cell is chosen by its index.
constexpr int CELL0 = 4;  // the character that activates row index 3, the first cell
constexpr int FN_DELETE_ALL = 58;

struct ActivityMenus : ActivityFixture {
    void SetUp() override {
        ActivityFixture::SetUp();
        create_workspace_editor();
        crntedit = workspace;
    }
    void TearDown() override {
        EXPECT_EQ(in_menu, 0);
        EXPECT_EQ(getnext_script_left_for_test(), 0);
        ActivityFixture::TearDown();
    }
    // Runs one row of the DYNAMIC ACTIVITY MENU the way the menu does.
    static void run_dynamic_row(int row) {
        in_menu = 1;
        dyn_menu_row_for_test(row)(ME_ACTIVATE, 0);
        in_menu = 0;
    }
    static void many(int n, int first_number = 100) {
        for (int i = 0; i < n; i++) {
            char name[16];
            snprintf(name, sizeof name, "A%d", i);
            make(first_number + i, name);
        }
    }
};

TEST_F(ActivityMenus, TheListShowsTwentyFourAPageAndWraps) {
    many(25);
    // More Items: page 2 holds the 25th activity alone.
    script({CH('7'), CH(CELL0)});
    EXPECT_EQ(act_select(1089), 124);
    // Prev Items from page 1 jumps to the last page.
    script({CH('8'), CH(CELL0)});
    EXPECT_EQ(act_select(1089), 124);
    // A second cell on page 2 is past the rows: a beep, and nothing is chosen.
    int beeps = win.beeps;
    script({CH('7'), CH(CELL0 + 1)});
    EXPECT_EQ(act_select(1089), -1);
    EXPECT_EQ(win.beeps - beeps, 1);
    // The title row's Cancel chooses nothing; a cell of page 1 its own activity.
    script({CH('9')});
    EXPECT_EQ(act_select(1089), -1);
    script({CH(CELL0 + 9)});
    EXPECT_EQ(act_select(1089), 109);
}

TEST_F(ActivityMenus, NoActivitiesIsABoxInsideAMenuAndAStatusMessageOutside) {
    script({});
    EXPECT_EQ(act_select(1089), -1);
    EXPECT_TRUE(status_msg_showing());
    EXPECT_STREQ(status_msg_text(), prompt_text(1077));
    msgbox_text[0] = 0;
    in_menu = 1;
    script({FN(FN_OK)});
    EXPECT_EQ(act_select(1089), -1);
    EXPECT_STREQ(msgbox_text, prompt_text(1077));
    in_menu = 0;
}

TEST_F(ActivityMenus, CreateWithTheIconChoiceCancelledMakesAnActivityWithoutAnIcon) {
    // The name, then the key editor opens on the new activity and is cancelled.
    script({CH('Z'), CH('o'), CH('o'), FN(FN_OK), FN(FN_CANCEL)});
    act_create_menu();
    ASSERT_EQ(NumberOfActivities(), 1);
    int a = act_at_position(0);
    EXPECT_EQ(a, 0);
    char label[33], icon[9] = "x";
    uint32_t shown = 0;
    EXPECT_EQ(act_read_header(a, &shown, label, icon), 2);
    EXPECT_STREQ(label, "Zoo");
    EXPECT_STREQ(icon, "");
    EXPECT_EQ(shown, 1u);
    EXPECT_EQ(act_frame_count(a), 1);
    EXPECT_EQ(key_msg(a, 0, 7), std::string("\xA4\x2C", 2));
    EXPECT_EQ(act_first_shown, -1);
    // An empty name creates nothing.
    script({FN(FN_OK)});
    act_create_menu();
    EXPECT_EQ(NumberOfActivities(), 1);
}

TEST_F(ActivityMenus, MovePutsTheActivityLeftOfTheTarget) {
    make(1, "A");
    make(2, "B");
    make(3, "C");
    make(4, "D");
    // A before C (moved forward): B A C D.
    script({CH(CELL0), CH(CELL0 + 2), FN(FN_OK)});
    act_move();
    EXPECT_STREQ(msgbox_text, "Move A to left of C?");
    EXPECT_EQ(directory(), (std::vector<int>{2, 1, 3, 4}));
    // D before B (moved back): D B A C.
    script({CH(CELL0 + 3), CH(CELL0), FN(FN_OK)});
    act_move();
    EXPECT_EQ(directory(), (std::vector<int>{4, 2, 1, 3}));
    // No to the question, or the same activity twice, changes nothing.
    script({CH(CELL0), CH(CELL0 + 2), FN(FN_CANCEL)});
    act_move();
    script({CH(CELL0), CH(CELL0)});
    act_move();
    EXPECT_EQ(directory(), (std::vector<int>{4, 2, 1, 3}));
}

TEST_F(ActivityMenus, DeletingTheCurrentActivityTurnsListModeOn) {
    make(1, "A");
    make(2, "B");
    status.set_u16(168, 2);
    script({CH(CELL0 + 1), FN(FN_OK)});
    act_delete_menu();
    EXPECT_STREQ(msgbox_text, "Are you sure you want to delete the activity B?");
    EXPECT_EQ(directory(), std::vector<int>{1});
    EXPECT_EQ(status.get_activity(), 1u);
    EXPECT_EQ(act_first_shown, 0);
    // Another activity deleted leaves list mode as it is.
    status.set_bit(31, 0, false);
    status.set_u16(168, 9);
    script({CH(CELL0), FN(FN_OK)});
    act_delete_menu();
    EXPECT_EQ(NumberOfActivities(), 0);
    EXPECT_EQ(status.get_activity(), 0u);
    EXPECT_EQ(act_first_shown, -1);
}

TEST_F(ActivityMenus, TheGridHookMovesTheFrameWithinTheCells) {
    many(10);
    int beeps = win.beeps;
    // OK before any cell is selected beeps; the first arrow frames cell 0; moves that
    // leave the cells do nothing; OK takes the framed cell.
    script({FN(FN_OK), FN(FN_RIGHT), FN(FN_RIGHT), FN(FN_DOWN), FN(FN_DOWN), FN(FN_LEFT),
            FN(FN_LEFT), FN(FN_OK)});
    EXPECT_EQ(act_select(1089), 108);
    EXPECT_EQ(win.beeps - beeps, 1);
    script({FN(FN_DOWN), FN(FN_RIGHT), FN(FN_UP), FN(FN_DELETE_ALL), FN(FN_OK)});
    beeps = win.beeps;
    EXPECT_EQ(act_select(1089), 101);
    EXPECT_EQ(win.beeps - beeps, 1);  // a code the grid does not know
    // Cancel and MORE-ITEMS reach the buttons.
    script({FN(FN_CANCEL)});
    EXPECT_EQ(act_select(1089), -1);
}

// A grid of nine columns after one button row, as the toolbox grid has.
int g_chosen_cell = -1;
void nine_cell(int event, int position) {
    if (event == ME_ACTIVATE) {
        g_chosen_cell = (position >> 4) * 9 + (position & 15);
        in_menu = 0;
    }
}

TEST_F(ActivityMenus, TheGridHookCountsNineColumnsWhereACellStandsInColumnEight) {
    std::vector<DevMenuRow> rows = {{menu_item_close, P_CANCEL, 0x26, 9, 0}};
    for (int i = 0; i < 12; i++)
        rows.push_back({nine_cell, -1, uint8_t((i / 9) << 4 | (i % 9)), 0, 11});
    menu_fn_hook = act_menu_keys;
    act_grid_none_selected = 1;
    act_grid_cursor = 0;
    // Cell 8 ends the first row: RIGHT stops there, DOWN from cell 2 reaches cell 11, and
    // DOWN from cell 3 would leave the cells.
    script({FN(FN_DOWN), FN(FN_RIGHT), FN(FN_RIGHT), FN(FN_DOWN), FN(FN_OK)});
    menu_run(rows.data(), int(rows.size()), "grid", 1, 1, 0);
    EXPECT_EQ(g_chosen_cell, 11);
    act_grid_none_selected = 1;
    act_grid_cursor = 0;
    script({FN(FN_DOWN), FN(FN_RIGHT), FN(FN_RIGHT), FN(FN_RIGHT), FN(FN_DOWN), FN(FN_MORE_ITEMS),
            FN(FN_OK)});
    menu_run(rows.data(), int(rows.size()), "grid", 1, 1, 0);
    EXPECT_EQ(g_chosen_cell, 3);
    menu_fn_hook = nullptr;
}

TEST_F(ActivityMenus, TheCopyListTogglesMarksAndCtrlMakesOkClose) {
    many(3);
    // Mark cells 0 and 2 with OK; CTRL then OK closes the list.
    script(
        {FN(FN_RIGHT), FN(FN_OK), FN(FN_RIGHT), FN(FN_RIGHT), FN(FN_OK), FN(FN_CTRL), FN(FN_OK)});
    EXPECT_EQ(act_copy_select(), 1);
    EXPECT_EQ(act_copy_marks[0], 1);
    EXPECT_EQ(act_copy_marks[1], 0);
    EXPECT_EQ(act_copy_marks[2], 1);
    // CTRL without a selected cell does nothing; another code clears the one-shot.
    memset(act_copy_marks, 0, sizeof act_copy_marks);
    script({FN(FN_CTRL), FN(FN_RIGHT), FN(FN_CTRL), FN(FN_RIGHT), FN(FN_OK), CH('9')});
    EXPECT_EQ(act_copy_select(), 1);
    EXPECT_EQ(act_copy_marks[1], 1);
    // Clicking a cell toggles it; the title row (OK) closes.
    script({CH(CELL0), CH(CELL0), CH(CELL0 + 1), CH('9')});
    EXPECT_EQ(act_copy_select(), 1);
    EXPECT_EQ(act_copy_marks[0], 0);
    EXPECT_EQ(act_copy_marks[1], 0);
}

TEST_F(ActivityMenus, MoveLeftCarriesARecordingIntoThePreviousFrame) {
    make(5, "Five", 3);
    put_key(5, 2, 0, "x", "X", 1);
    put_key(5, 1, 7, "m", "MORE");
    put_recording(5, 2, 0, "wav");
    // Page 3, "Change Position Move Left", OK.
    script({CH('7'), CH('7'), CH('1'), CH('8')});
    act_edit(0, 5, 2, 0);
    EXPECT_EQ(key_msg(5, 1, 7), "x");
    EXPECT_EQ(act_key_recorded(5, 1, 7), 1);
    EXPECT_EQ(dir.read(rec_name(5, 1, 7)), "wav");
    EXPECT_FALSE(dir.exists(rec_name(5, 2, 0)));
    EXPECT_EQ(key_msg(5, 2, 0), "m");
    EXPECT_EQ(act_key_recorded(5, 2, 0), 0);
    // At the first key of frame 0 it only beeps.
    int beeps = win.beeps;
    script({CH('7'), CH('7'), CH('1'), CH('9')});
    act_edit(0, 5, 0, 0);
    EXPECT_EQ(win.beeps - beeps, 1);
}

TEST_F(ActivityMenus, ClearKeyContentsDropsTheRecordAndItsRecording) {
    make(5, "Five");
    put_key(5, 0, 2, "said", "L", 1);
    put_recording(5, 0, 2, "wav");
    script({CH('5'), CH('8')});
    act_edit(0, 5, 0, 2);
    EXPECT_EQ(key_msg(5, 0, 2), "<absent>");
    EXPECT_FALSE(dir.exists(rec_name(5, 0, 2)));
}

TEST_F(ActivityMenus, RowsStayWithinOneAndSixteen) {
    make(5, "Five", 16);
    script({CH('7'), CH('1'), FN(FN_OK), CH('9')});
    act_edit(0, 5, 0, 0);
    EXPECT_STREQ(msgbox_text, prompt_text(1069));
    EXPECT_EQ(act_frame_count(5), 16);
    make(6, "Six", 1);
    script({CH('7'), CH('2'), FN(FN_OK), CH('9')});
    act_edit(0, 6, 0, 0);
    EXPECT_STREQ(msgbox_text, prompt_text(177));
    EXPECT_EQ(act_frame_count(6), 1);
    // Add New Row appends a frame ending in the MORE key and edits its key 0.
    script({CH('7'), CH('1'), CH('8')});
    act_edit(0, 6, 0, 0);
    EXPECT_EQ(act_frame_count(6), 2);
    EXPECT_EQ(key_msg(6, 1, 7), std::string("\xA4\x2C", 2));
    // Delete Current Row on the last frame, confirmed.
    script({CH('7'), CH('5'), CH('2'), FN(FN_OK), CH('9')});
    act_edit(0, 6, 0, 0);
    EXPECT_EQ(act_frame_count(6), 1);
}

TEST_F(ActivityMenus, EditingTheCurrentActivitysLastFrameAwayTurnsListModeOn) {
    make(5, "Five", 2);
    status.set_u16(168, 5);
    status.b[170] = 1;
    script({CH('7'), CH('2'), FN(FN_OK), CH('9')});
    act_edit(0, 5, 1, 0);
    EXPECT_EQ(act_frame_count(5), 1);
    EXPECT_EQ(status.get_activity(), 1u);
}

TEST_F(ActivityMenus, AKeyGetsItsLabelAndMessage) {
    make(5, "Five");
    // Page 1: the message, then the label, then OK.
    script({CH('1'), CH('h'), CH('i'), FN(FN_OK), CH('4'), CH('H'), FN(FN_OK), CH('8')});
    act_edit(0, 5, 0, 3);
    EXPECT_EQ(key_msg(5, 0, 3), "hi");
    char label[33];
    act_read_key(5, 0, 3, nullptr, label, nullptr, nullptr);
    EXPECT_STREQ(label, "H");
    // A label alone makes a key too; Cancel keeps nothing of an edit.
    script({CH('4'), CH('Q'), FN(FN_OK), CH('8')});
    act_edit(0, 5, 0, 4);
    EXPECT_EQ(key_msg(5, 0, 4), "");
    script({CH('1'), CH('z'), FN(FN_OK), CH('9')});
    act_edit(0, 5, 0, 5);
    EXPECT_EQ(key_msg(5, 0, 5), "<absent>");
}

TEST_F(ActivityMenus, TheActivityMenuCancelPutsTheSettingsBack) {
    status.set_bit(31, 7, true);
    status.set_bit(10, 3, false);
    script({CH('1'), CH('9')});
    act_menu();
    EXPECT_TRUE(status.bit(31, 7));
    script({CH('1'), CH('8')});
    act_menu();
    EXPECT_FALSE(status.bit(31, 7));
}

TEST_F(ActivityMenus, HideShowUpdatesTheListInPlace) {
    make(1, "A");
    make(2, "B");
    act_build_list();
    script({CH('4'), CH('8')});
    act_modify_menu(2);
    uint32_t shown = 1;
    act_read_header(2, &shown, nullptr, nullptr);
    EXPECT_EQ(shown, 0u);
    EXPECT_FALSE(act_list_valid(1));
    EXPECT_EQ(act_frame_count(2), 1);
    // Hidden activities are still listed in the pick list.
    script({CH(CELL0 + 1)});
    EXPECT_EQ(act_select(1089), 2);
}

TEST_F(ActivityMenus, DynamicActivitiesLinkAndUnlinkASequence) {
    make(0x41, "Linked");
    // Add: the sequence {1, 2}, then the activity from the list.
    for (int k : {1, 2, 129}) PushKey(k, 1);
    script({CH(CELL0)});
    run_dynamic_row(0);
    EXPECT_EQ(read(ACT_AREA, {'L', 1, 2}), std::string("\x00\x41", 2));
    EXPECT_EQ(smblx_seq_len, 0);
    // A sequence of five icons only beeps.
    int beeps = win.beeps;
    for (int k : {1, 2, 3, 4, 5, 129}) PushKey(k, 1);
    run_dynamic_row(0);
    EXPECT_EQ(win.beeps - beeps, 1);
    EXPECT_EQ(keys(ACT_AREA).size(), 3u);  // directory, header and the first link only
    // Delete asks with the icons' names.
    for (int k : {1, 2, 129}) PushKey(k, 1);
    script({FN(FN_OK)});
    run_dynamic_row(1);
    EXPECT_STREQ(msgbox_text, "Are you sure you want to delete the dynamic activity I1 I2?");
    EXPECT_EQ(read(ACT_AREA, {'L', 1, 2}), "<absent>");
}

}  // namespace
