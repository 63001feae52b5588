/*
 * Runs the notebook menu, the pick list, the format menu and the calendar by scripted keys, and
 * calls the template and calendar text builders directly. A test lays down notebooks, queues the
 * whole key sequence, calls a menu function, then compares its answer with the editor's text, the
 * stored records and the files on disk. Since the keys are queued beforehand, a script must hold
 * the keys for each nested list, box and text entry in the order the call opens them. Digits
 * choose rows, and 9 cancels.
 */
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/prompts.h"
#include "tests/ui/notebook_calls.h"
#include "tests/ui/notebook_fixture.h"
#include "ui/display.h"
#include "ui/notebook_fn.h"

namespace {

// Scripted before a row's digit, it makes that row step back instead of forward.
constexpr int FN_DOWN_KEY = 54;

using NotebookMenus = NotebookTest;

std::vector<InputItem> keys(const std::string &digits) {
    return typed(digits);
}

void set_clock(int year, int month, int day) {
    struct tm t = {};
    // struct tm counts years from 1900 and months from 0, while callers pass the month as 1 to 12.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 10;
    // -1 lets mktime find out whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    clock_set_for_test(mktime(&t));
}

int count(const std::string &text, const std::string &part) {
    int n = 0;
    // The search goes on one character after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

// A page holds six names, so seven notebooks leave g alone as key 1 of page 2. Both 7 and 8 wrap
// around: with two pages, "771" goes to page 2, back to page 1 and picks a.
TEST_F(NotebookMenus, PickListPagesBothWays) {
    std::vector<int> ids;
    for (char c = 'a'; c <= 'g'; c++) ids.push_back(add(std::string(1, c), ""));
    struct Case {
        const char *name;
        std::string keys;
        int picked;  // index into ids
    } cases[] = {
        {"page 2 shows the seventh", "71", 6},
        {"More on page 2 returns to page 1", "771", 0},
        {"Prev on page 1 shows page 2", "81", 6},
        {"Prev on page 2 shows page 1", "881", 0},
    };
    for (const Case &c : cases) {
        input(keys(c.keys));
        EXPECT_EQ(nb_select_menu("Pick", 0), ids[size_t(c.picked)]) << c.name;
    }
    // With g gone the six names left fit on one page, so the 7 is ignored and the 1 picks a.
    nb_delete_notebook(ids[6]);
    input(keys("71"));
    EXPECT_EQ(nb_select_menu("Pick", 0), ids[0]) << "one page: More does nothing";
    input(keys("9"));
    EXPECT_EQ(nb_select_menu("Pick", 0), -1);
}

TEST_F(NotebookMenus, ALetterJumpsToThePageOfItsFirstName) {
    std::vector<int> ids;
    // Six names fill page 1, so the names with b can only be reached on page 2.
    for (int i = 1; i <= 6; i++) ids.push_back(add("a" + std::to_string(i), ""));
    int bob = add("Bob", "");
    // Sorting ignores case: bill is key 1 and Bob key 2 of that page, though a plain byte order
    // would put Bob first. The letter typed may be in either case as well.
    add("bill", "");
    input(keys("b1"));
    EXPECT_EQ(nb_select_menu("Pick", 0), nb_find_by_name("bill"));
    input(keys("B2"));
    EXPECT_EQ(nb_select_menu("Pick", 0), bob);
    input(keys("z1"));  // no name with z: the list stays
    EXPECT_EQ(nb_select_menu("Pick", 0), ids[0]);
}

// No keys are scripted here: the list has to answer -1 before it asks for one.
TEST_F(NotebookMenus, NoNotebooksToPick) {
    EXPECT_EQ(nb_select_menu("Pick", 0), -1);
    EXPECT_EQ(win.beeps, 1);
    EXPECT_STREQ(status_msg_text(), "No notebooks available.");
}

TEST_F(NotebookMenus, MultipleChoiceCountsTheMarks) {
    int a = add("a", ""), b = add("b", ""), c = add("c", "");
    add("form", "", 2);
    input(keys("1338"));  // a, c, c again: only a stays marked... and c unmarked
    EXPECT_EQ(nb_select_menu("Copy", 1), 1);
    EXPECT_EQ(nb_index[nb_slot_of(a)].selected, 1);
    EXPECT_EQ(nb_index[nb_slot_of(c)].selected, 0);
    // Marks do not carry over from the call before: 2 and 3 mark b and c, and the answer is 2
    // although a was marked last time.
    input(keys("238"));
    EXPECT_EQ(nb_select_menu("Copy", 1), 2);
    EXPECT_EQ(nb_index[nb_slot_of(b)].selected, 1);
    // Cancelling answers -1 even with a mark set, so a caller can tell it from a count.
    input(keys("19"));
    EXPECT_EQ(nb_select_menu("Copy", 1), -1);
}

TEST_F(NotebookMenus, FormatMenuPages) {
    set_clock(2026, 12, 19);
    input(keys("749"));  // no forms: page 2 has no key 4
    EXPECT_EQ(nb_format_menu("Formats"), -1);
    // Row 3 of page 2 is the letter. The menu inserts a template itself and answers 0; an id is
    // answered only for a form or a notebook.
    input(keys("73"));
    EXPECT_EQ(nb_format_menu("Formats"), 0);
    EXPECT_NE(text().find("Dear :"), std::string::npos);

    // On page 2 the forms start at key 4, after the fixed rows, so f1 to f3 are keys 4 to 6 and f4
    // becomes key 1 of page 3. The pages wrap in both directions, and a letter jumps to the page
    // of the first form with it: "f4" lands on page 2 and picks f1.
    std::vector<int> forms;
    for (int i = 1; i <= 4; i++) forms.push_back(add("f" + std::to_string(i), "", 2));
    add("plain", "");  // a notebook is no form
    struct Case {
        const char *name;
        std::string keys;
        int result;
    } cases[] = {
        {"page 2 ends with three forms", "74", forms[0]},
        {"page 2 key 6", "76", forms[2]},
        {"page 3 has the fourth", "771", forms[3]},
        {"Prev from page 1 is page 3", "81", forms[3]},
        {"Prev from page 3 is page 2", "7784", forms[0]},
        {"More from page 3 is page 1", "7779", -1},
        {"a letter shows the form's page", "f4", forms[0]},
    };
    for (const Case &c : cases) {
        input(keys(c.keys));
        EXPECT_EQ(nb_format_menu("Formats"), c.result) << c.name;
    }
}

TEST_F(NotebookMenus, ExistingNotebookAsTheStartOfANewOne) {
    int shop = add("shop", "milk");
    input(keys("11"));  // Existing Notebooks, then the first
    EXPECT_EQ(nb_format_menu("Formats"), shop);
    input(
        keys("1"
             "9"
             "9"));  // the pick list cancelled: the format menu again, cancelled
    EXPECT_EQ(nb_format_menu("Formats"), -1);
    input(keys("11"));  // Existing Notebooks, shop
    // The text of shop is taken over into an untitled notebook, so shop itself is not the one
    // being edited.
    ASSERT_EQ(nb_new(0), 1);
    EXPECT_EQ(text(), "milk");
    EXPECT_EQ(nb_open_id(), NB_UNTITLED);
    EXPECT_EQ(crntedit, notebook);
    EXPECT_EQ(nb_saved_checksum, 0u);
}

TEST_F(NotebookMenus, TemplatesPerTextSize) {
    // A fixed clock keeps the date made here equal to the one the templates insert, even if the
    // test runs over midnight.
    set_clock(2026, 12, 19);
    char date[32];
    format_date_time(date, 3);
    auto right = [&](int width) {
        std::string d(date);
        // Pads on the left so that the date ends at the given column. The buffer allows a date of
        // 31 characters at most and the smallest width is 45, so the subtraction stays above zero.
        return std::string(size_t(width) - d.size(), ' ') + d + "\r\n";
    };
    auto numbered = [](int n) {
        std::string s = "\r\n\r\n";
        char line[16];
        for (int i = 1; i <= n; i++) {
            // The number takes two places, so that " 9." and "10." line up.
            snprintf(line, sizeof line, "%2d.  \r\n", i);
            s += line;
        }
        return s;
    };
    // Both are indexed by the text size: the column where the date ends, and the spaces before the
    // title.
    const int width[3] = {97, 63, 45}, lead[3] = {29, 21, 15};
    for (int size = 0; size < 3; size++) {
        status.set(29, 1, 2, unsigned(size));
        std::string title = std::string(size_t(lead[size]), ' ') + "Spelling\r\n";
        // Indexed by the template's kind, which runs from 1 to 7; slot 0 is only a filler.
        std::string expected[8] = {
            "",
            right(width[size]),
            right(width[size]) + numbered(10),
            right(width[size]) + numbered(20),
            title + right(width[size]) + numbered(10),
            title + right(width[size]) + numbered(20),
            right(width[size]) + "Social Studies:  \r\nEnglish:  \r\nBiology:  \r\nMath:  \r\n",
            right(width[size]) + "\r\n\r\nDear :\r\n\r\n\r\nSincerely,\r\n",
        };
        for (int kind = 1; kind <= 7; kind++) {
            // Old text is put in each time to show that a template replaces it rather than adding
            // to it.
            set_text("old text");
            nb_insert_template(kind);
            EXPECT_EQ(text(), expected[kind]) << "size " << size << " kind " << kind;
            EXPECT_EQ(notebook->m_iCaretLoc, notebook->m_iTextLen);
            EXPECT_EQ(nb_open_id(), NB_UNTITLED);
        }
    }
    // The text left is kind 7 at the last size, whose first line must still start with the padding
    // of the date.
    EXPECT_EQ(text().substr(0, 3), std::string(3, ' '));
}

// The years run in a ring from 1995 to 2015. A PC year past the end is shown as it is: from 2020 a
// step forward enters the ring at 1995, and a step back gives 2019. The days form a ring too, with
// 0 for All between 31 and 1. A change of month or year cuts the day to the new month's length, so
// March 31 becomes April 30. Rows 1, 2 and 3 are year, month and day.
TEST_F(NotebookMenus, CalendarRows) {
    struct Case {
        const char *name;
        int y, m, d;  // the PC's date
        std::vector<InputItem> input;
        int year, month, day;  // month 0..11
    } cases[] = {
        {"2015 + 1 is 1995", 2015, 6, 15, keys("19"), 1995, 5, 15},
        {"1995 - 1 is 2015", 1995, 6, 15, std::vector{FN(FN_DOWN_KEY)} + keys("19"), 2015, 5, 15},
        {"a later year shows first", 2020, 6, 15, keys("9"), 2020, 5, 15},
        {"a later year + 1 is 1995", 2020, 6, 15, keys("19"), 1995, 5, 15},
        {"a later year - 1", 2020, 6, 15, std::vector{FN(FN_DOWN_KEY)} + keys("19"), 2019, 5, 15},
        {"February 29 to a non-leap year", 2012, 2, 29, keys("19"), 2013, 1, 28},
        {"day 31 + 1 is All", 2015, 1, 31, keys("39"), 2015, 0, 0},
        {"All - 1 is 31", 2015, 1, 31, keys("3") + std::vector{FN(FN_DOWN_KEY)} + keys("39"), 2015,
         0, 31},
        {"the month clamps the day", 2015, 3, 31, keys("29"), 2015, 3, 30},
        {"December + 1 is January", 2015, 12, 5, keys("29"), 2015, 0, 5},
        {"January - 1 is December", 2015, 1, 5, std::vector{FN(FN_DOWN_KEY)} + keys("29"), 2015, 11,
         5},
    };
    for (const Case &c : cases) {
        // The menu starts from the PC's date each time it opens, so the cases do not depend on
        // each other.
        set_clock(c.y, c.m, c.d);
        input(c.input);
        // Cancelling leaves the changed rows in cal_sel, which is why they can be checked after
        // the menu has closed.
        EXPECT_EQ(cal_menu(), -1) << c.name;
        EXPECT_EQ(cal_sel.year, c.year) << c.name;
        EXPECT_EQ(cal_sel.month, c.month) << c.name;
        EXPECT_EQ(cal_sel.day, c.day) << c.name;
    }
    // 1900 and 2000 test the century rule: a year divisible by 100 is a leap year only if 400
    // divides it too.
    EXPECT_TRUE(is_leap_year(2000));
    EXPECT_FALSE(is_leap_year(1900));
    EXPECT_TRUE(is_leap_year(2012));
    EXPECT_FALSE(is_leap_year(2013));
}

TEST_F(NotebookMenus, YearCalendar2012) {
    nb_init_name_tables();
    // Month 4 is May, as months count from 0. The argument 1 below writes the whole year and
    // ignores the month; 0 writes only the month selected.
    cal_sel = {2012, 4, 3};
    cal_insert_month(1);
    std::string t = text();
    EXPECT_EQ(t.substr(0, 35), "January, 2012\r\n\r\n 1  Sunday  \r\n 2  ");
    EXPECT_EQ(count(t, ", 2012\r\n\r\n"), 12);
    EXPECT_NE(t.find("February, 2012\r\n\r\n"), std::string::npos);
    // 2012 is a leap year, so February must reach 29 before March starts.
    EXPECT_NE(t.find("29  Wednesday  \r\n\r\nMarch, 2012"), std::string::npos);
    EXPECT_NE(t.find("25  Tuesday  \r\n"), std::string::npos);  // December 25, 2012
    // In the year calendar an empty line follows December as well; the single month further down
    // ends right after its last day.
    EXPECT_EQ(t.substr(t.size() - 16), "31  Monday  \r\n\r\n");
    cal_insert_month(0);  // May only
    t = text();
    EXPECT_EQ(count(t, ", 2012\r\n\r\n"), 1);
    EXPECT_EQ(t.substr(0, 30), "May, 2012\r\n\r\n 1  Tuesday  \r\n 2");
    EXPECT_EQ(t.substr(t.size() - 16), "31  Thursday  \r\n");
}

TEST_F(NotebookMenus, Schedules) {
    nb_init_name_tables();
    cal_sel = {2015, 0, 5};
    // With both bits off the day comes before the month and the hours run to 24; with both on the
    // month comes first and the hours carry AM or PM.
    status.set_bit(136, 0, false);
    status.set_bit(136, 1, false);
    cal_insert_schedule();
    std::string t = text();
    EXPECT_EQ(t.substr(0, 37), "5 January, 2015\r\n\r\n6:00\r\n6:30\r\n7:00\r\n");
    // Two line ends belong to the heading and its empty line, and 34 to the half hours from 6:00
    // to 22:30: 33 steps and the first.
    EXPECT_EQ(count(t, "\r\n"), 2 + 34);
    EXPECT_EQ(t.substr(t.size() - 7), "22:30\r\n");
    status.set_bit(136, 0, true);
    status.set_bit(136, 1, true);
    cal_insert_schedule();
    t = text();
    EXPECT_EQ(t.substr(0, 19), "January 5, 2015\r\n\r\n");
    EXPECT_NE(t.find("11:30 AM\r\n12:00 PM\r\n12:30 PM\r\n1:00 PM\r\n"), std::string::npos);
    // Day 0 is All: one schedule for each of January's 31 days, with 30 gaps between them.
    cal_sel.day = 0;
    cal_insert_schedule();
    t = text();
    EXPECT_EQ(count(t, ", 2015\r\n\r\n"), 31);
    EXPECT_EQ(count(t, "\r\n\r\nJanuary"), 30);  // one empty line between the days
    cal_sel = {2015, 1, 30};                     // February 30: nothing
    cal_insert_schedule();
    // A date that does not exist empties the notebook rather than leaving the schedule from
    // before.
    EXPECT_EQ(text(), "");
}

TEST_F(NotebookMenus, RenameMovesTheFileAndTheNameDecidesTheType) {
    int id = add("shop", "milk");
    // The entry starts with the old name in it, so typing ".frm" makes "shop.frm". The ending is
    // taken off the name and turns the notebook into a form, type 2.
    input(keys("1") + name_entry(".frm"));
    nb_rename();
    uint8_t rec[NB_RECORD_SIZE];
    ASSERT_TRUE(nb_get_record(rec, id));
    EXPECT_STREQ(nbrec::name(rec), "shop");
    EXPECT_EQ(rec[nbrec::TYPE], 2);
    EXPECT_EQ(files(), std::vector<std::string>{"shop.frm.txt"});
    EXPECT_EQ(dir.read(file("shop", 2)), "milk");

    // Both names have four letters, so four PC(8) clear the entry each time: first list, then the
    // refused SHOP. The 8 between them answers the box that refuses the name.
    int other = add("list", "l");
    // A used name is refused (a case twin too); then a case change of its own name goes.
    input(keys("1") + std::vector{PC(8), PC(8), PC(8), PC(8)} + name_entry("SHOP") + keys("8") +
          std::vector{PC(8), PC(8), PC(8), PC(8)} + name_entry("List"));
    nb_rename();
    EXPECT_EQ(name_of(other), "List");
    EXPECT_EQ(files(), (std::vector<std::string>{"List.nbk.txt", "shop.frm.txt"}));
}

TEST_F(NotebookMenus, LockedNotebooksAreNotRenamedOrDeleted) {
    int id = add("safe", "s", 1, 1);
    // The 1 picks the notebook and the 8 answers the box about the lock. Nothing more is asked,
    // and both record and file stay.
    input(keys("1") + keys("8"));
    nb_rename();
    EXPECT_STREQ(msgbox_text, "safe is LOCKED");
    input(keys("1") + keys("8"));
    EXPECT_EQ(nb_delete(), 0);
    EXPECT_EQ(name_of(id), "safe");
    EXPECT_TRUE(dir.exists(file("safe")));
}

TEST_F(NotebookMenus, DeleteAsksFirst) {
    int id = add("shop", "milk");
    // Opened first, so that the deletion also has to close the view and go back to the workspace.
    ASSERT_EQ(nb_open(id, 1, 1), 1);
    input(keys("1") + no());
    EXPECT_EQ(nb_delete(), 0);
    EXPECT_STREQ(msgbox_text, "Are you sure you want to delete shop?");
    input(keys("1") + yes());
    EXPECT_EQ(nb_delete(), 1);
    EXPECT_EQ(name_of(id), "<none>");
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(nb_open_id(), 0);  // the open one: the view left
    EXPECT_EQ(crntedit, workspace);
}

TEST_F(NotebookMenus, CopyToAnotherArea) {
    add("shop", "milk");
    add("todo", "call");
    {
        // The current area chosen from the list: a beep.
        input(keys("1"));
        // No AreaCalls is alive yet, so the real area_select runs and takes the 1 as its choice.
        nb_copy_notebooks(1);
        EXPECT_EQ(win.beeps, 1);
    }
    AreaCalls areas;
    // From here the watcher answers area 2 without reading a key, so the scripts hold only the
    // keys for the pick list and the box.
    areas.select = 2;
    input(keys("9"));  // the pick list cancelled
    nb_copy_notebooks(0);
    EXPECT_TRUE(areas.switches.empty());
    EXPECT_EQ(msgbox_text[0], 0);
    // A copy that did not take place must leave no NoteCopy.2 folder behind.
    EXPECT_FALSE(dir.exists("Notebooks/NoteCopy.2"));

    input(no());
    nb_copy_notebooks(1);
    EXPECT_STREQ(msgbox_text, "Copy ALL notebooks from Area 1 to Area 2?");
    EXPECT_TRUE(areas.switches.empty());

    areas.switch_result = 0;  // the area left could not be saved
    input(yes());
    nb_copy_notebooks(1);
    EXPECT_FALSE(dir.exists("Notebooks/NoteCopy.2"));
    EXPECT_TRUE(files(2).empty());

    areas.switch_result = 1;
    // The refused switch was recorded too and would spoil the comparison below.
    areas.switches.clear();
    input(keys("28") + yes());  // todo only
    nb_copy_notebooks(0);
    // The copy enters area 2 to store the records there and then returns to the area it started
    // from.
    EXPECT_EQ(areas.switches, (std::vector<int>{2, 1}));
    EXPECT_EQ(globals.Area.value, 1);
    EXPECT_EQ(files(2), std::vector<std::string>{"todo.nbk.txt"});
    EXPECT_EQ(dir.read(file("todo", 1, 2)), "call");
    EXPECT_EQ(nb_find_by_name("shop") >= 2, true);  // the source keeps its notebooks
}

TEST_F(NotebookMenus, NotebookMenuLockOkAndCancel) {
    int id = add("shop", "milk");
    ASSERT_EQ(nb_open(id, 1, 1), 1);
    // Cancel must drop the lock set in the menu; with 8 for OK, below, it is kept and also written
    // into the stored record.
    input(keys("739"));  // page 2, Lock, Cancel
    nb_menu();
    EXPECT_EQ(nb_locked, 0);
    EXPECT_STREQ(menu_title, "NOTEBOOK MENU - shop is open");
    input(keys("738"));  // page 2, Lock, OK
    nb_menu();
    EXPECT_EQ(nb_locked, 1);
    uint8_t rec[NB_RECORD_SIZE];
    ASSERT_TRUE(nb_get_record(rec, id));
    EXPECT_EQ(rec[nbrec::LOCKED], 1);
    EXPECT_EQ(crntedit, notebook);
    EXPECT_TRUE(bOneVisibleOneHidden());
}

TEST_F(NotebookMenus, NotebookMenuNewBlankThenClose) {
    input(keys("1"));
    nb_menu();
    EXPECT_EQ(nb_open_id(), NB_UNTITLED);
    EXPECT_EQ(crntedit, notebook);
    EXPECT_TRUE(bOneVisibleOneHidden());
    set_text("milk eggs");
    // 6 closes the notebook. Being untitled and changed, it asks whether to save and then for a
    // name, so the script answers both.
    input(keys("6") + yes() + name_entry("shopping"));
    nb_menu();
    EXPECT_EQ(nb_open_id(), 0);
    EXPECT_EQ(crntedit, workspace);
    EXPECT_TRUE(bOneVisibleOneHidden());
    EXPECT_EQ(dir.read(file("shopping")), "milk eggs");
    input(keys("3") + keys("1"));  // Open Notebook, the first
    nb_menu();
    EXPECT_EQ(nb_open_id(), nb_find_by_name("shopping"));
    EXPECT_EQ(text(), "milk eggs");
    EXPECT_EQ(crntedit, notebook);
    EXPECT_TRUE(bOneVisibleOneHidden());
    input(keys("9"));
    nb_set_mode(1, 0);
    nb_menu();
    EXPECT_STREQ(menu_title, "NOTEBOOK MENU - No notebook open");
    EXPECT_EQ(crntedit, workspace);  // no notebook open: the workspace
}

// The rate wraps between 0 and 9, although its four bits could hold 15. From 8, two steps forward
// give 9 and then 0; one step back from 0 gives 9.
TEST_F(NotebookMenus, NotebookSpeechRateRow) {
    status.set(30, 0, 3, 8);
    input(keys("74") + keys("4") + keys("8"));
    nb_menu();
    EXPECT_EQ(status.get(30, 0, 3), 0u);
    input(keys("7") + std::vector{FN(FN_DOWN_KEY)} + keys("4") + keys("8"));
    nb_menu();
    EXPECT_EQ(status.get(30, 0, 3), 9u);
}

}  // namespace
