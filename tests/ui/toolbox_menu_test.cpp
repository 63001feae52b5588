/*
 * Checks the lines of the tool box report and the behaviour of the system menu grid. The report
 * tests set status bits or write a card version file, then look a line up by its label. The grid
 * tests either run the whole menu from scripted keys or call a cell's handler directly, and then
 * read the globals it leaves behind: in_menu, queued_fn, menu_title and menu_fn_hook. Handlers
 * called directly need the menu globals prepared by the test.
 */
#include "ui/toolbox_menu.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/globals.h"
#include "tests/ui/setup_fixture.h"
#include "ui/Editor.h"
#include "ui/menu_fn.h"

using namespace setup_test;

namespace {

// The base fixture is set up first and torn down last, so the editor exists only while the base
// state does. The lock is cleared on both sides because one test sets it.
class ToolboxMenu : public SetupPages {
  protected:
    void SetUp() override {
        SetupPages::SetUp();
        create_workspace_editor();
        crntedit = workspace;
        globals.SystemLock.value = 0;
        globals.Area.value = 1;
    }
    void TearDown() override {
        globals.SystemLock.value = 0;
        editor_reset_for_test();
        SetupPages::TearDown();
    }
    // The report is built anew for each lookup, so a value reflects the status bits and files of
    // that moment. The array bounds the report at 13 lines, and "<absent>" tells a missing line
    // from an empty value.
    static std::string value_of(const char *label) {
        ToolboxLine lines[13];
        int n = toolbox_report(lines);
        for (int i = 0; i < n; i++)
            if (std::string(lines[i].label) == label) return lines[i].value;
        return "<absent>";
    }
};

TEST_F(ToolboxMenu, ReportTexts) {
    TempDataFolder data;
    status.set(133, 4, 4, 0);
    EXPECT_EQ(value_of("Battery:"), "255%  -1.00v\n");
    EXPECT_EQ(value_of("Memory Available:"), "4882.8K\n");
    EXPECT_EQ(value_of("Serial:"), "OFF  \n");
    EXPECT_EQ(value_of("Software:"), "3.02 Apr 23, 2007\n");
    status.set_bit(133, 4, true);
    status.set_bit(133, 5, false);
    status.set(134, 4, 5, 1);
    EXPECT_EQ(value_of("Serial:"), "ON IMMEDIATE USB\n");
    status.set(9, 3, 4, 0);
    EXPECT_EQ(value_of("Theme:"), "No Theme");
    status.set(9, 3, 4, 2);
    EXPECT_EQ(value_of("Theme:"), "2 Icon");
    // From 1 up the count is 256 shifted right by the setting, so 1 gives 128 and 7 gives 2;
    // setting 0 shows no number at all.
    const char *sizes[8] = {" Locations",   "128 Locations", "64 Locations", "32 Locations",
                            "16 Locations", "8 Locations",   "4 Locations",  "2 Locations"};
    for (unsigned s = 0; s < 8; s++) {
        status.set(9, 0, 2, s);
        EXPECT_EQ(value_of("Overlay:"), sizes[s]) << s;
    }
    status.set(9, 0, 2, 1);

    // The card version replaces Mode and ends column 1; cut at CR, else LF, and at 46.
    struct Card {
        std::string file, shown;
    };
    const Card cards[] = {
        {"QAP 1.2\r\nrest", "QAP 1.2"},
        {"QAP 1.3\nrest", "QAP 1.3"},
        {std::string(60, 'v'), std::string(46, 'v')},
    };
    for (const Card &c : cards) {
        data.write("cardversion", c.file);
        EXPECT_EQ(value_of("QAP Version:"), c.shown);
        EXPECT_EQ(value_of("Mode:"), "<absent>");
    }
    // An empty file counts as no version, so the Mode line takes its place again.
    data.write("cardversion", "");
    EXPECT_EQ(value_of("QAP Version:"), "<absent>");
    EXPECT_NE(value_of("Mode:"), "<absent>");
}

TEST_F(ToolboxMenu, VolumeCellKeepsTheGridWithTheBar) {
    status.b[7] = 5;
    // Status key again gives TOOL BOX; the first cell row's volume-up cell; then Cancel.
    run({FN(76), FN(FN_RIGHT), FN(FN_RIGHT), FN(FN_RIGHT), FN(FN_OK), FN(FN_CANCEL)}, toolbox_menu);
    // The volume cell must leave the grid open, for only then is the final Cancel consumed and the
    // script used up.
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    EXPECT_EQ(in_menu, 0);
}

TEST_F(ToolboxMenu, VolumeCellTitle) {
    static const DevMenuRow grid[2] = {{sysgrid_cell, -1, 0x02, 0, 11},
                                       {menu_item_close, 560, 0x26, 9, MS_PAGE_END}};
    status.b[7] = 3;
    static int level_after;
    static std::string title;
    // The handler is called without menu_run, so the table, its row count and in_menu are set here
    // by hand.
    menutab = grid;
    menu_rows = 2;
    in_menu = 1;
    sysgrid_cell(ME_ACTIVATE, 0x02);
    level_after = status.b[7];
    title = menu_title;
    EXPECT_EQ(in_menu, 1);
    EXPECT_EQ(queued_fn, 0);
    // The bar is 20 characters wide, one '|' for each volume level and '-' for the rest, so level
    // 4 would show 4 and 16. It is built from the level found after the call, so the test does not
    // depend on the size of the step.
    std::string bar(size_t(level_after), '|');
    bar += std::string(size_t(20 - level_after), '-');
    EXPECT_EQ(title, "SYSTEM MENUS      Speaker Volume  " + bar);
    in_menu = 0;
}

TEST_F(ToolboxMenu, ToolBoxInertUnderTheLock) {
    globals.SystemLock.value = 1;
    // Cleared first so that a code queued earlier can't be mistaken for one queued under the lock.
    queued_fn = 0;
    toolbox_grid_row(ME_ACTIVATE, 0x16);
    EXPECT_EQ(menu_fn_hook, nullptr);
    EXPECT_EQ(queued_fn, 0);
}

TEST_F(ToolboxMenu, OtherCellsQueueAndEndTheGrid) {
    in_menu = 1;
    sysgrid_cell(ME_ACTIVATE, 0x12);  // "Maint"
    EXPECT_EQ(queued_fn, 21);
    EXPECT_EQ(in_menu, 0);
    // queued_fn is global; the code is removed so that it does not reach a later test.
    queued_fn = 0;
}

}  // namespace
