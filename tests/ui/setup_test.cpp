/*
 * Sends menu events to the handlers of the setup rows and checks the packed bits they leave in
 * status, the text they speak and the outside calls they log. Many tests fetch a row by label or
 * table index, store a starting value, call the handler and compare. Others run a whole menu from
 * scripted input, or call the cancel handlers after settings_page_copy has taken the copy that
 * these put back. A derived fixture sets up a small tool table and feeds queued key presses to the
 * key-mask editor. Since status and the menu variables are shared globals, the order of storing,
 * copying and clearing matters within a test.
 */
#include "ui/setup.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/serial.h"
#include "host/face.h"
#include "tests/ui/setup_fixture.h"
#include "ui/debug.h"
#include "ui/menu_fn.h"
#include "ui/setup_cancel.h"
#include "vocabulary/keytab.h"

using namespace setup_test;

namespace {

// The named pages are negative to stay clear of technique numbers, which start at 0 and are stored
// in byte 37 as they are.
enum Page { FEEDBACK = -1, OUTPUT = -2 };  // else the selection technique

// The table a row is taken from: the FEEDBACK MENU, the output rows, or the SELECTION
// TECHNIQUE table of a technique on a keyboard-size code.
struct Table {
    // Borrowed, not owned. For a technique page this is seltech_table as the latest
    // seltech_choose_table left it, so fetch it again after another choice.
    const DevMenuRow *rows;
    int n;
};
// Tests index rows 0, 1 and 4 directly, so the order matters. The last row repeats the position of
// the first, and the tests that make this table the current menu set menu_rows to 6, which leaves
// it out.
const DevMenuRow kOutputRows[] = {
    {setup_output_method, 581, 0x00, 1, 0x17},  {setup_output, 142, 0x10, 2, 0x17},
    {setup_auto_line_feed, 144, 0x20, 3, 0x17}, {setup_output_mode, 143, 0x03, 4, 0x17},
    {setup_baud_rate, 146, 0x13, 5, 0x17},      {setup_character_pacing, 145, 0x23, 6, 0x17},
    {setup_character_set, 150, 0x00, 1, 0x17},
};
// For a technique page this also changes status: the technique goes into bits 0 to 3 of byte 37
// and the size code into bits 0 to 2 of byte 9, because seltech_choose_table picks the rows from
// them. Call it after anything that overwrites status and before taking a snapshot to compare
// with.
Table table_for(int page, int size_code) {
    if (page == FEEDBACK) return {feedback_table, FEEDBACK_ROWS};
    if (page == OUTPUT) return {kOutputRows, 7};
    status.set(37, 0, 3, unsigned(page));
    status.set(9, 0, 2, unsigned(size_code));
    seltech_choose_table();
    return {seltech_table, seltech_rows};
}

void fill_pattern() {
    // Gives the bytes varied contents, so a write outside the field under test is likely to show.
    // Byte 7, for example, becomes 7 * 37 + 11 = 270, which is 14 after the cut to eight bits. The
    // loop leaves byte 0 as it was.
    for (int i = 1; i < SETTINGS_SIZE; i++) status.b[i] = uint8_t(i * 37 + 11);
}

// A case sends one event to one row, then checks the raw field, the logged calls and the spoken
// text. At the end the starting value is written back and the whole settings block compared, so a
// handler that moved a neighbouring bit fails even when its own field is right.
TEST_F(SetupPages, EveryValueRowStepsItsFieldAloneAndShowsItsText) {
    struct Case {
        // A positive page is the technique number. size_code has an effect on technique pages
        // only; label 127, for example, edits bits 5 to 6 of byte 43 with code 1 but bit 6 of byte
        // 40 with code 5.
        int page, size_code, label;
        // The settings byte and its inclusive bit range, bit 0 being the lowest; equal lo and hi
        // mean a single bit.
        int byte, lo, hi;
        // Raw field values before and after the event. For label 149 the range is 0 to 20 and
        // wraps both ways: 20 steps on to 0, and 0 steps back to 20. A stored 25, beyond the top,
        // steps on to 0. Label 637 steps by one up to 10 and then by five, so 10 goes to 15, 60
        // goes to 0, and 12, which is not on that ladder, goes to 0 too.
        int stored, event, want;
        // The spoken text need not equal the raw value. Label 140 keeps 0 for "OFF" and shows raw
        // 2 as "1"; its out-of-range 9 is drawn as "OFF" but stays 9 until a step. The time rows
        // map raw 1 to "0.1", 10 to "1.0" and 35 to "5.0", while label 580 reads "0.01" at raw 0.
        const char *text;
        // Calls expected from the one event, in order: label 133 must log its predict call before
        // keep and reconfigure. An empty list demands that nothing is logged.
        std::vector<std::string> effects;
    } cases[] = {
        // FEEDBACK MENU
        {FEEDBACK, 1, 149, 7, 0, 7, 10, ME_ACTIVATE, 11, "11", {"speaker"}},
        {FEEDBACK, 1, 149, 7, 0, 7, 20, ME_ACTIVATE, 0, "0", {"speaker"}},
        {FEEDBACK, 1, 149, 7, 0, 7, 0, ME_BACK, 20, "20", {"speaker"}},
        {FEEDBACK, 1, 149, 7, 0, 7, 25, ME_ACTIVATE, 0, "0", {"speaker"}},
        {FEEDBACK, 1, 149, 7, 0, 7, 3, ME_DRAW, 3, "3", {"speaker"}},
        {FEEDBACK, 1, 151, 6, 0, 7, 4, ME_DEFAULT, 10, "10", {"earphone"}},
        {FEEDBACK, 1, 140, 4, 0, 3, 1, ME_ACTIVATE, 2, "1", {}},
        {FEEDBACK, 1, 140, 4, 0, 3, 4, ME_ACTIVATE, 0, "OFF", {}},
        {FEEDBACK, 1, 140, 4, 0, 3, 9, ME_DRAW, 9, "OFF", {}},
        {FEEDBACK, 1, 140, 4, 0, 3, 9, ME_BACK, 0, "OFF", {}},
        {FEEDBACK, 1, 131, 29, 3, 3, 0, ME_ACTIVATE, 1, "ON", {}},
        {FEEDBACK, 1, 197, 29, 0, 0, 1, ME_ACTIVATE, 0, "OFF", {}},
        {FEEDBACK, 1, 135, 29, 7, 7, 0, ME_BACK, 1, "ON", {}},
        {FEEDBACK, 1, 198, 31, 3, 4, 2, ME_ACTIVATE, 3, "Letters and Words", {}},
        {FEEDBACK, 1, 132, 31, 1, 2, 3, ME_ACTIVATE, 0, "OFF", {}},
        {FEEDBACK, 1, 132, 31, 1, 2, 0, ME_DEFAULT, 2, "Medium", {}},
        {FEEDBACK, 1, 138, 30, 4, 5, 2, ME_ACTIVATE, 0, "Low", {}},
        {FEEDBACK, 1, 138, 30, 4, 5, 3, ME_DRAW, 3, "Low", {}},
        {FEEDBACK, 1, 136, 29, 1, 2, 0, ME_BACK, 2, "Large", {}},
        {FEEDBACK, 1, 199, 136, 2, 3, 0, ME_DEFAULT, 1, "DATE and TIME", {}},
        {FEEDBACK, 1, 200, 9, 7, 7, 0, ME_DEFAULT, 1, "ON", {}},
        {FEEDBACK, 1, 175, 30, 7, 7, 1, ME_ACTIVATE, 0, "OFF", {}},
        // "Resize Text Area" draws on event 5 instead of speaking.
        {FEEDBACK, 1, 204, 30, 6, 6, 0, ME_ACTIVATE, 1, "<not spoken>", {}},
        // SELECTION TECHNIQUE pages
        {1, 1, 134, 173, 0, 5, 0, ME_ACTIVATE, 1, "0.1", {"keep", "reconfigure(1)"}},
        {1, 1, 134, 173, 0, 5, 35, ME_ACTIVATE, 0, "OFF", {"keep", "reconfigure(1)"}},
        {1, 1, 119, 39, 0, 5, 1, ME_BACK, 35, "5.0", {"keep", "reconfigure(1)"}},
        {1, 1, 119, 39, 0, 5, 0, ME_ACTIVATE, 1, "0.1", {"keep", "reconfigure(1)"}},
        {1, 1, 119, 39, 0, 5, 3, ME_DEFAULT, 10, "1.0", {"keep", "reconfigure(1)"}},
        {1, 1, 120, 40, 0, 5, 0, ME_BACK, 35, "5.0", {"keep", "reconfigure(1)"}},
        {1, 1, 580, 44, 0, 5, 35, ME_ACTIVATE, 0, "0.01", {"keep", "reconfigure(1)"}},
        {1, 1, 133, 40, 7, 7, 1, ME_ACTIVATE, 0, "OFF", {"predict(0)", "keep", "reconfigure(1)"}},
        {1, 1, 121, 38, 5, 6, 2, ME_ACTIVATE, 0, "AUTO", {"keep", "reconfigure(1)"}},
        {1, 1, 121, 38, 5, 6, 3, ME_ACTIVATE, 0, "AUTO", {"keep", "reconfigure(1)"}},
        {1, 1, 127, 43, 5, 6, 3, ME_ACTIVATE, 0, "ROW COL", {"keep", "reconfigure(1)"}},
        {1, 1, 126, 38, 4, 4, 1, ME_ACTIVATE, 0, "MODE 2", {"keep", "reconfigure(1)"}},
        {1, 1, 126, 38, 4, 4, 0, ME_DEFAULT, 1, "MODE 1", {"keep", "reconfigure(1)"}},
        {1, 1, 122, 41, 5, 5, 0, ME_DEFAULT, 1, "ON", {"keep", "reconfigure(1)"}},
        {1, 1, 634, 41, 7, 7, 0, ME_ACTIVATE, 1, "ON", {"keep", "reconfigure(1)"}},
        {1, 1, 123, 38, 3, 3, 0, ME_ACTIVATE, 1, "ON", {"keep", "reconfigure(1)"}},
        {1, 1, 128, 37, 4, 7, 10, ME_ACTIVATE, 0, "0", {"keep", "reconfigure(1)"}},
        {1, 1, 128, 37, 4, 7, 0, ME_DEFAULT, 3, "3", {"keep", "reconfigure(1)"}},
        {1, 1, 125, 39, 7, 7, 0, ME_ACTIVATE, 1, "ON", {"keep", "reconfigure(1)"}},
        {1, 1, 636, 46, 6, 7, 2, ME_ACTIVATE, 0, "OFF", {}},
        {1, 1, 636, 46, 6, 7, 0, ME_DEFAULT, 1, "LAST", {}},
        {1, 1, 637, 45, 1, 7, 9, ME_ACTIVATE, 10, "10", {}},
        {1, 1, 637, 45, 1, 7, 10, ME_ACTIVATE, 15, "15", {}},
        {1, 1, 637, 45, 1, 7, 15, ME_ACTIVATE, 20, "20", {}},
        {1, 1, 637, 45, 1, 7, 20, ME_BACK, 15, "15", {}},
        {1, 1, 637, 45, 1, 7, 15, ME_BACK, 10, "10", {}},
        {1, 1, 637, 45, 1, 7, 60, ME_ACTIVATE, 0, "OFF", {}},
        {1, 1, 637, 45, 1, 7, 0, ME_BACK, 60, "60", {}},
        {1, 1, 637, 45, 1, 7, 12, ME_ACTIVATE, 0, "OFF", {}},
        {1, 5, 127, 40, 6, 6, 1, ME_ACTIVATE, 0, "CIRCULAR", {"keep", "reconfigure(1)"}},
        {1, 5, 127, 40, 6, 6, 0, ME_DEFAULT, 1, "LINEAR", {"keep", "reconfigure(1)"}},
        {2, 1, 124, 38, 7, 7, 0, ME_ACTIVATE, 1, "MANUAL", {"keep", "reconfigure(1)"}},
        {2, 1, 691, 38, 0, 1, 2, ME_ACTIVATE, 0, "CENTER", {"first_block(1)"}},
        {3, 1, 578, 42, 3, 7, 10, ME_ACTIVATE, 1, "0", {"keep", "reconfigure(1)"}},
        {3, 1, 579, 43, 0, 4, 1, ME_DEFAULT, 5, "4", {"keep", "reconfigure(1)"}},
        {3, 1, 577, 41, 0, 4, 5, ME_ACTIVATE, 1, "1", {"keep", "reconfigure(1)"}},
        {3, 1, 650, 39, 6, 6, 0, ME_ACTIVATE, 1, "ON", {"keep", "reconfigure(1)"}},
        {3, 1, 208, 45, 0, 0, 0, ME_DEFAULT, 1, "ON", {"keep", "reconfigure(1)"}},
        {3, 1, 719, 173, 6, 7, 2, ME_ACTIVATE, 0, "Low", {"reconfigure(1)"}},
        // two-value "Scan Type": a stored STEP shows and steps forward as HOLD
        {4, 1, 121, 38, 5, 6, 2, ME_DRAW, 2, "HOLD", {}},
        {4, 1, 121, 38, 5, 6, 2, ME_ACTIVATE, 0, "AUTO", {"keep", "reconfigure(1)"}},
        // OUTPUT MENU
        {OUTPUT, 1, 142, 133, 4, 4, 0, ME_ACTIVATE, 1, "ON", {}},
        {OUTPUT, 1, 143, 133, 5, 5, 0, ME_ACTIVATE, 1, "DELAYED", {}},
        {OUTPUT, 1, 144, 133, 7, 7, 1, ME_BACK, 0, "OFF", {}},
        {OUTPUT, 1, 145, 133, 6, 6, 0, ME_ACTIVATE, 1, "ON", {}},
        {OUTPUT, 1, 150, 134, 1, 1, 0, ME_ACTIVATE, 1, "ANSI", {}},
    };
    for (const Case &c : cases) {
        std::string name = std::to_string(c.label) + " from " + std::to_string(c.stored) +
                           " event " + std::to_string(c.event);
        // The expected effects hold with both answers true: "keep" and "first_block(1)" appear in
        // the lists under these conditions.
        in_menu_row = true;
        in_block_method = true;
        // The pattern comes first because it overwrites nearly all of status, including the
        // technique and size code that table_for then stores. The starting value follows, and the
        // snapshot is taken last so that it contains all of these.
        fill_pattern();
        Table t = table_for(c.page, c.size_code);
        const DevMenuRow *r = row_of(t.rows, t.n, c.label);
        // A fatal check, since the row is dereferenced below.
        ASSERT_NE(r, nullptr) << name;
        status.set(c.byte, c.lo, c.hi, unsigned(c.stored));
        DeviceSettings before = status;
        // Drops whatever was logged while the case was being prepared.
        calls.clear();
        r->handler(c.event, r->position);
        EXPECT_EQ(int(status.get(c.byte, c.lo, c.hi)), c.want) << name;
        EXPECT_EQ(calls, c.effects) << name;
        // Comes after the check of calls, because text_of runs the handler once more and that may
        // log again.
        EXPECT_EQ(text_of(*r), c.text) << name;
        // Undoes the one permitted change, so that any remaining difference from the snapshot is a
        // stray write. The speak event has run by now as well, so it is held to the same rule.
        status.set(c.byte, c.lo, c.hi, unsigned(c.stored));
        EXPECT_EQ(memcmp(status.b, before.b, SETTINGS_SIZE), 0) << name << ": other bits moved";
    }
    // Covers the whole table: not even a stored value out of range may raise a report.
    EXPECT_TRUE(reports.reports().empty());
}

TEST_F(SetupPages, ContrastAndBrightnessAreGlobalsMarkedChanged) {
    const DevMenuRow *contrast = row_of(feedback_table, FEEDBACK_ROWS, 598);
    const DevMenuRow *bright = row_of(feedback_table, FEEDBACK_ROWS, 207);
    // Starts from 0 so that the 1 checked below must come from the contrast step.
    globals_dirty = 0;
    // The top value: a step on from 10 wraps to 0, just as brightness below steps back from 0 to
    // 10.
    globals.Contrast.value = 10;
    contrast->handler(ME_ACTIVATE, contrast->position);
    EXPECT_EQ(globals.Contrast.value, 0);
    EXPECT_EQ(globals_dirty, 1);
    globals.Brightness.value = 0;
    bright->handler(ME_BACK, bright->position);
    EXPECT_EQ(globals.Brightness.value, 10);
    bright->handler(ME_DEFAULT, bright->position);
    EXPECT_EQ(globals.Brightness.value, 5);
    // One apply call for each of the three events, compared before text_of runs the handler again.
    EXPECT_EQ(calls, (std::vector<std::string>{"contrast", "brightness", "brightness"}));
    EXPECT_EQ(text_of(*bright), "5");
}

// Both rows pack an on bit and a three-bit level into one byte. The row with label 129 uses bit 0
// and bits 2 to 4, the row with label 215 bit 1 and bits 5 to 7. A handler must change its own
// four bits and leave the other four alone.
TEST_F(SetupPages, BeepRowsShareByte28) {
    const DevMenuRow *scan = row_of(feedback_table, FEEDBACK_ROWS, 129);
    const DevMenuRow *act = row_of(feedback_table, FEEDBACK_ROWS, 215);
    struct Case {
        bool scan_row;
        // The starting state, including ones that do not fit together. On with level 0 is turned
        // off by a mere draw, and on with level 7, above the top level 5, is turned off by a step.
        int on, level, event;
        // Stepping on from level 5 gives off and level 0, while stepping back from off and 0 gives
        // on and 5. A level kept while off is used again: off with 3 becomes on with 3 in either
        // direction. ME_DEFAULT differs between the rows: the scan row keeps its level 3, the
        // activation row clears it.
        int want_on, want_level;
        const char *text;
    } cases[] = {
        {true, 1, 5, ME_ACTIVATE, 0, 0, "OFF"},  {true, 0, 0, ME_ACTIVATE, 1, 1, "1"},
        {true, 1, 1, ME_BACK, 0, 0, "OFF"},      {true, 0, 0, ME_BACK, 1, 5, "5"},
        {true, 1, 3, ME_ACTIVATE, 1, 4, "4"},    {true, 0, 3, ME_ACTIVATE, 1, 3, "3"},
        {true, 0, 3, ME_BACK, 1, 3, "3"},        {true, 1, 3, ME_DEFAULT, 0, 3, "OFF"},
        {true, 1, 0, ME_DRAW, 0, 0, "OFF"},      {true, 1, 7, ME_ACTIVATE, 0, 0, "OFF"},
        {false, 1, 5, ME_ACTIVATE, 0, 0, "OFF"}, {false, 0, 0, ME_BACK, 1, 5, "5"},
        {false, 1, 3, ME_DEFAULT, 0, 0, "OFF"},  {false, 0, 2, ME_ACTIVATE, 1, 2, "2"},
    };
    for (const Case &c : cases) {
        std::string name = std::string(c.scan_row ? "scan" : "activation") + " on " +
                           std::to_string(c.on) + " level " + std::to_string(c.level) + " event " +
                           std::to_string(c.event);
        int onbit = c.scan_row ? 0 : 1, lo = c.scan_row ? 2 : 5;
        int other_onbit = c.scan_row ? 1 : 0, other_lo = c.scan_row ? 5 : 2;
        // The other row gets on and level 4 as a marker. When the scan row is tested, that is bit
        // 1 plus 4 in bits 5 to 7, so the byte is 0x82 before the row's own values go in.
        status.b[28] = 0;
        status.set_bit(28, other_onbit, true);
        status.set(28, other_lo, other_lo + 2, 4);
        status.set_bit(28, onbit, c.on);
        status.set(28, lo, lo + 2, unsigned(c.level));
        const DevMenuRow *r = c.scan_row ? scan : act;
        r->handler(c.event, r->position);
        EXPECT_EQ(int(status.bit(28, onbit)), c.want_on) << name;
        EXPECT_EQ(int(status.get(28, lo, lo + 2)), c.want_level) << name;
        EXPECT_EQ(text_of(*r), c.text) << name;
        // The marker must have survived both the event and the speak event in text_of.
        EXPECT_TRUE(status.bit(28, other_onbit)) << name;
        EXPECT_EQ(status.get(28, other_lo, other_lo + 2), 4u) << name;
    }
}

// With size code 6, techniques 2 and 4 are passed over in both directions, so the stored value
// goes 0, 1, 3 and back to 0, and one step back from 0 lands on 3.
TEST_F(SetupPages, SelectionTechniqueSkipsTwoSwitchAndJoystickOnSmallKeyboards) {
    Table t = table_for(0, 6);
    const DevMenuRow *r = row_of(t.rows, t.n, 118);
    std::vector<std::string> seen;
    for (int i = 0; i < 3; i++) {
        r->handler(ME_ACTIVATE, r->position);
        seen.push_back(text_of(*r));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1 SWITCH", "HEADPNTG", "KEYBOARD"}));
    r->handler(ME_BACK, r->position);
    EXPECT_EQ(text_of(*r), "HEADPNTG");
    // A technique not offered at this size may already be stored; drawing the row alone replaces 2
    // with 1.
    status.set(37, 0, 3, 2);
    r->handler(ME_DRAW, r->position);
    EXPECT_EQ(status.get(37, 0, 3), 1u);
    EXPECT_EQ(text_of(*r), "1 SWITCH");
    // On a full keyboard every technique is offered.
    status.set(9, 0, 2, 1);
    // Starts from 1 so that the next step must reach 2, the value skipped above.
    status.set(37, 0, 3, 1);
    r->handler(ME_ACTIVATE, r->position);
    EXPECT_EQ(text_of(*r), "2 SWITCH");
}

TEST_F(SetupPages, ChangingTechniqueReplacesThePagesAtOnce) {
    Table t = table_for(0, 1);
    // The 13 rows of technique 0; fatal, as the rest relies on starting from that table.
    ASSERT_EQ(t.n, 13);
    // Publishes the table as the open menu by hand, so the handler has a current menu to replace
    // although no menu loop is running.
    menutab = t.rows;
    menu_rows = t.n;
    in_menu = 1;
    in_menu_row = true;
    const DevMenuRow *r = row_of(t.rows, t.n, 118);
    calls.clear();
    r->handler(ME_ACTIVATE, r->position);
    // Technique 1 with size code 1 has 26 rows. The count and the table pointer have to change
    // together, or the menu would index the new table with the old length.
    EXPECT_EQ(menu_rows, 26);
    EXPECT_EQ(menutab, seltech_table);
    EXPECT_NE(row_of(menutab, menu_rows, 637), nullptr);  // "Linear Scan Cutoff"
    EXPECT_EQ(calls, (std::vector<std::string>{"keep", "reconfigure(1)"}));
    // No menu loop ran to clear this flag, so the test does it.
    in_menu = 0;
}

TEST_F(SetupPages, SeltechChoosesTheTableOfTheTechnique) {
    struct Case {
        // Expected row count for the pair. Technique 1 loses three rows between size codes 4 and
        // 5, and the unknown technique 9 gets the 13 rows of technique 0.
        int technique, size_code, rows;
    } cases[] = {{0, 1, 13}, {1, 4, 26}, {1, 5, 23}, {2, 1, 27},
                 {3, 1, 22}, {4, 1, 22}, {9, 1, 13}};
    for (const Case &c : cases) {
        // The upper four bits belong to another setting and carry 5 as a marker: technique 1 makes
        // the byte 0x51, and shifting right by four must still give 5 afterwards.
        status.b[37] = uint8_t(0x50 | c.technique);
        Table t = {nullptr, 0};
        status.set(9, 0, 2, unsigned(c.size_code));
        seltech_choose_table();
        t = {seltech_table, seltech_rows};
        EXPECT_EQ(t.n, c.rows) << c.technique;
        EXPECT_EQ(status.b[37] >> 4, 5) << "rescans kept";
        // However many rows are chosen, the table must end in the cancel row, without a page-end
        // mark that would promise a further page.
        EXPECT_EQ(t.rows[t.n - 1].style & MS_PAGE_END, 0) << c.technique;
        EXPECT_EQ(t.rows[t.n - 1].handler, menu_cancel_b) << c.technique;
    }
    // Relies on the case with technique 9 being the last in the list.
    EXPECT_EQ(status.get(37, 0, 3), 0u);  // 9 became KEYBOARD
}

// One row edits two different fields: bit 7 of byte 38 decides whether it steps byte 46 or byte
// 40. The field not in use must stay as it is.
TEST_F(SetupPages, HeadPointerAcceptanceTimeFollowsSelectionType) {
    Table t = table_for(3, 1);
    const DevMenuRow *r = row_of(t.rows, t.n, 120);
    status.set_bit(38, 7, false);  // AUTO: the dwell time, 2..35
    // The top value, so the next step shows the wrap; the 7 put into byte 40 below marks the field
    // that must not move.
    status.set(46, 0, 5, 35);
    status.set(40, 0, 5, 7);
    r->handler(ME_ACTIVATE, r->position);
    // The dwell time wraps from 35 to 2, its lowest value, and not to 0.
    EXPECT_EQ(status.get(46, 0, 5), 2u);
    r->handler(ME_DEFAULT, r->position);
    EXPECT_EQ(text_of(*r), "1.0");
    EXPECT_EQ(status.get(40, 0, 5), 7u);
    status.set_bit(38, 7, true);  // MANUAL: the plain row
    r->handler(ME_BACK, r->position);
    EXPECT_EQ(status.get(40, 0, 5), 6u);
    // Still the 10 that ME_DEFAULT stored, although the row has since stepped byte 40 from 7 to 6.
    EXPECT_EQ(status.get(46, 0, 5), 10u);
}

TEST_F(SetupPages, PointerColorFillsTheValueField) {
    Table t = table_for(3, 1);
    const DevMenuRow *r = row_of(t.rows, t.n, 167);
    // The highest colour, which wraps to 0. Bits 3 to 7 of the same byte hold the setting of label
    // 578, here 9, and must survive.
    status.set(42, 0, 2, 7);
    status.set(42, 3, 7, 9);
    r->handler(ME_ACTIVATE, r->position);
    EXPECT_EQ(status.get(42, 0, 2), 0u);
    EXPECT_EQ(status.get(42, 3, 7), 9u);
    // The second step makes the colour 1, and the pixel below is read with that colour drawn.
    r->handler(ME_ACTIVATE, r->position);
    // Position 0x10: the value field starts at (54 + 49, 120 + 36).
    EXPECT_EQ(disp_pixel(110, 160), palette_rgb(250));
    // in_menu_row is false in this test, and the two steps log reconfigure without "keep".
    EXPECT_EQ(calls, (std::vector<std::string>{"reconfigure(1)", "reconfigure(1)"}));
}

// The row toggles bit 6 of byte 41. With bMouseKeyHeld set it first takes a release from the key
// queue, so that the release does not reach the menu as a key of its own.
TEST_F(SetupPages, ActivateKeyWhenWaitsOnlyForAHeldPress) {
    Table t = table_for(0, 1);
    const DevMenuRow *r = row_of(t.rows, t.n, 586);
    // From a PC digit nothing is held: it toggles at once.
    bMouseKeyHeld = 0;
    r->handler(ME_ACTIVATE, r->position);
    EXPECT_TRUE(status.bit(41, 6));
    EXPECT_EQ(text_of(*r), "Released");
    // A press held on the face: its release is taken first, the key after it stays.
    bMouseKeyHeld = 1;
    // 0x8000 marks the release of key 129. It has to be queued before the handler runs, since
    // nothing else can supply it during the call.
    KeyPress(129 | 0x8000);
    KeyPress(130);
    r->handler(ME_ACTIVATE, r->position);
    bMouseKeyHeld = 0;
    EXPECT_FALSE(status.bit(41, 6));
    // Key 130 still being there shows that the handler took one entry and did not empty the queue.
    EXPECT_EQ(ReadKey(0), 130);
    r->handler(ME_DEFAULT, r->position);
    EXPECT_FALSE(status.bit(41, 6));
}

// Stepping the method has to bring the link along. The number after @ in a logged call is the
// method stored at that moment, so the lists check when a call was made as well as which one.
TEST_F(SetupPages, OutputMethodSettlesTheIrdaLink) {
    const DevMenuRow *method = &kOutputRows[0];
    struct Case {
        int from, event, to;
        // Method 3 is IrDA. Entering it logs a disconnect and a connect with 3 already stored, and
        // the method stays 3 though the fake connect returns 0. Leaving by a step resets after the
        // new method is stored, for example @0, whereas ME_DEFAULT resets while 3 is still there.
        // Moves between other methods log nothing.
        std::vector<std::string> effects;
    } cases[] = {
        {2, ME_ACTIVATE, 3, {"irda_disconnect@3", "irda_connect"}},
        {3, ME_ACTIVATE, 0, {"irda_reset@0"}},
        {0, ME_BACK, 3, {"irda_disconnect@3", "irda_connect"}},
        {3, ME_BACK, 2, {"irda_reset@2"}},
        {0, ME_ACTIVATE, 1, {}},
        {3, ME_DEFAULT, 0, {"irda_reset@3"}},
        {1, ME_DEFAULT, 0, {}},
    };
    menutab = kOutputRows;
    menu_rows = 6;
    for (const Case &c : cases) {
        status.set(134, 4, 5, unsigned(c.from));
        calls.clear();
        method->handler(c.event, method->position);
        EXPECT_EQ(int(status.get(134, 4, 5)), c.to) << c.from << " " << c.event;
        EXPECT_EQ(calls, c.effects) << c.from << " " << c.event;
    }
    // Indexed by the stored method, 0 to 3.
    const char *names[] = {"RS232", "USB", "Infrared", "IrDA"};
    for (int m = 0; m < 4; m++) {
        status.set(134, 4, 5, unsigned(m));
        EXPECT_EQ(text_of(*method), names[m]);
    }
    // Under the random-keys test the steps are ignored.
    rk_set_marker(1);
    status.set(134, 4, 5, 2);
    calls.clear();
    method->handler(ME_ACTIVATE, method->position);
    method->handler(ME_BACK, method->position);
    // The marker is global, so it goes down as soon as the two ignored steps are done.
    rk_set_marker(0);
    EXPECT_EQ(status.get(134, 4, 5), 2u);
    EXPECT_TRUE(calls.empty());
}

// The same row edits a different setting for each kind of output: an index in byte 133 for RS232,
// bit 0 of byte 134 for infrared, and nothing for USB and IrDA.
TEST_F(SetupPages, BaudRateByOutputMethod) {
    const DevMenuRow *baud = &kOutputRows[4];
    menutab = kOutputRows;
    menu_rows = 6;
    status.set(134, 4, 5, 0);
    // 9 is the top index, and a step on from it gives 1, not 0; the step back returns to 9.
    status.set(133, 0, 3, 9);
    baud->handler(ME_ACTIVATE, baud->position);
    EXPECT_EQ(status.get(133, 0, 3), 1u);
    baud->handler(ME_BACK, baud->position);
    baud->handler(ME_DRAW, baud->position);
    EXPECT_EQ(text_of(*baud), "115200");
    // The draw passes the index on too, which is why baud(9,0) appears twice.
    EXPECT_EQ(calls, (std::vector<std::string>{"baud(1,0)", "baud(9,0)", "baud(9,0)"}));
    // Infrared: the transmitter's own speed; reset changes nothing.
    status.set(134, 4, 5, 2);
    calls.clear();
    baud->handler(ME_ACTIVATE, baud->position);
    EXPECT_TRUE(status.bit(134, 0));
    EXPECT_EQ(text_of(*baud), "1200");
    baud->handler(ME_DEFAULT, baud->position);
    EXPECT_TRUE(status.bit(134, 0));
    // A single entry: the step sets the infrared speed, while ME_DEFAULT neither changes the bit
    // nor logs a call.
    EXPECT_EQ(calls, (std::vector<std::string>{"ir_baud"}));
    // USB and IrDA: the steps beep and change nothing.
    for (int m : {1, 3}) {
        status.set(134, 4, 5, unsigned(m));
        DeviceSettings before = status;
        // The fake window keeps counting through the loop, so the test compares the difference,
        // one beep per step.
        int beeps = win.beeps;
        calls.clear();
        baud->handler(ME_ACTIVATE, baud->position);
        baud->handler(ME_BACK, baud->position);
        EXPECT_EQ(win.beeps, beeps + 2) << m;
        EXPECT_TRUE(calls.empty()) << m;
        EXPECT_EQ(memcmp(status.b, before.b, SETTINGS_SIZE), 0) << m;
        EXPECT_EQ(text_of(*baud), m == 1 ? "USB" : "IrDA");
    }
}

TEST_F(SetupPages, OutputRowKeepsTheMirrorOnEveryEvent) {
    const DevMenuRow *out = &kOutputRows[1];
    status.set_bit(133, 4, true);
    // Deliberately out of step with the bit stored above. A draw must bring the mirror to 1, and
    // the toggle that follows must take it to 0 together with the bit.
    serial_output_mirror = 0;
    out->handler(ME_DRAW, out->position);
    EXPECT_EQ(serial_output_mirror, 1);
    out->handler(ME_ACTIVATE, out->position);
    EXPECT_EQ(serial_output_mirror, 0);
}

// Cancelling is tried twice, first through a scripted run of the menu and then by calling the
// handler directly with a copy taken by hand.
TEST_F(SetupPages, CancelCPutsTheVolumeBackAndKeepsTheToolbox) {
    status.b[7] = 10;
    const std::vector<InputItem> steps = {CH('1'), CH('1'), CH('1'), CH('1')};
    std::vector<InputItem> items = steps;
    // The four presses of 1 raise the volume from 10 to 14; this key then leaves by way of cancel,
    // so byte 7 ends at 10 again.
    items.push_back(CH('9'));
    run(items, feedback_menu);
    EXPECT_EQ(status.b[7], 10);
    EXPECT_EQ(calls.back(), "refresh_levels");

    // A toolbox opened while the page was open stays open.
    status.set_bit(10, 3, false);
    // The copy is taken while bit 3 of byte 10 is clear. The bit is set afterwards, so a cancel
    // that put back the whole copy would clear it again.
    settings_page_copy();
    const DevMenuRow *speaker = &feedback_table[0];
    // Four steps from 10 give 14, a value that cancel visibly has to undo.
    for (int i = 0; i < 4; i++) speaker->handler(ME_ACTIVATE, speaker->position);
    EXPECT_EQ(status.b[7], 14);
    status.set_bit(10, 3, true);
    in_menu = 1;
    calls.clear();
    menu_cancel_c(ME_ACTIVATE, 0x26);
    EXPECT_EQ(in_menu, 0);
    EXPECT_EQ(status.b[7], 10);
    EXPECT_TRUE(status.bit(10, 3));
    // One refresh stands for all restored levels; no separate speaker call is expected.
    EXPECT_EQ(calls, (std::vector<std::string>{"refresh_levels"}));
    // Other events do nothing.
    status.b[7] = 14;
    // Sets up an open menu with an edited volume once more, to show that a draw neither restores
    // the copy nor closes the menu.
    in_menu = 1;
    menu_cancel_c(ME_DRAW, 0x26);
    EXPECT_EQ(status.b[7], 14);
    EXPECT_EQ(in_menu, 1);
    in_menu = 0;
}

TEST_F(SetupPages, CancelASettlesIrdaAndCancelBReconfigures) {
    struct Case {
        // kept is the method in the page copy, edited the one in status when cancel is chosen.
        // Only a change into or out of method 3 touches the link, so 3 to 3 and 0 to 1 expect no
        // calls.
        int kept, edited;
        std::vector<std::string> effects;
    } cases[] = {
        {0, 3, {"irda_reset@3"}},       // reset before the copy goes back
        {3, 0, {"irda_disconnect@3"}},  // disconnect after it
        {3, 3, {}},
        {0, 1, {}},
    };
    for (const Case &c : cases) {
        status.set(134, 4, 5, unsigned(c.kept));
        settings_page_copy();
        status.set(134, 4, 5, unsigned(c.edited));
        calls.clear();
        in_menu = 1;
        menu_cancel_a(ME_ACTIVATE, 0x26);
        EXPECT_EQ(calls, c.effects) << c.kept << " " << c.edited;
        EXPECT_EQ(int(status.get(134, 4, 5)), c.kept);
        EXPECT_EQ(in_menu, 0);
    }
    // menu_cancel_b has to put the copied 5 back over the edited 20 and then log one reconfigure,
    // so the scan works with the restored value.
    status.b[39] = 5;
    settings_page_copy();
    status.b[39] = 20;
    calls.clear();
    menu_cancel_b(ME_ACTIVATE, 0x26);
    EXPECT_EQ(status.b[39], 5);
    EXPECT_EQ(calls, (std::vector<std::string>{"reconfigure(1)"}));
}

TEST_F(SetupPages, ColourIndexFiveEditsMarkedText) {
    colour_setting_default(status, -1);
    // Taken after the defaults are in, as the reference for the counted steps below.
    DeviceSettings before = status;
    // Page 3, System Colors (key 4); Change Colors For five times, one step of each colour,
    // OK; then the FEEDBACK MENU's OK.
    run({FN(FN_MORE_ITEMS), FN(FN_MORE_ITEMS), CH('4'), CH('1'), CH('1'), CH('1'), CH('1'), CH('1'),
         CH('2'), CH('3'), CH('3'), FN(FN_OK), FN(FN_OK)},
        feedback_menu);
    // SetUp starts the index at 0, and the five presses of 1 advance it to 5.
    EXPECT_EQ(colour_index, 5);
    // There are 11 colours, so a step is taken modulo 11. One press of 2 moves the low half of
    // byte 188, two presses of 3 move the high half by two.
    EXPECT_EQ(status.get(188, 0, 3), (before.get(188, 0, 3) + 1) % 11);
    EXPECT_EQ(status.get(188, 4, 7), (before.get(188, 4, 7) + 2) % 11);
    // Bytes 32 to 36 hold the pairs of the other indexes, which were passed without an edit.
    for (int b = 32; b <= 36; b++) EXPECT_EQ(status.b[b], before.b[b]) << b;
    // An empty script shows that both OK keys were consumed, one by the colours page and one by
    // the menu beneath it.
    EXPECT_EQ(getnext_script_left_for_test(), 0);
}

TEST_F(SetupPages, SystemColorsPreviewAndDefaults) {
    colour_setting_default(status, -1);
    DeviceSettings before = status;
    // Menu Title's background two steps on; the script's end closes the menu.
    const DevMenuRow *button = row_of(feedback_table, FEEDBACK_ROWS, 174);
    // colour_index is 0 here, so the two presses step the low half of byte 32.
    std::vector<InputItem> items = {CH('2'), CH('2')};
    getnext_script_for_test(items.data(), int(items.size()));
    button->handler(ME_ACTIVATE, button->position);  // the script ends the menu
    EXPECT_EQ(status.get(32, 0, 3), (before.get(32, 0, 3) + 2) % 11);
    // The setting stores an index; back_colours turns it into the palette entry that the preview
    // is drawn with.
    int back = back_colours[status.get(32, 0, 3)];
    EXPECT_EQ(disp_pixel(400, 60), palette_rgb(back));  // the preview's background
    save_png("setup-system-colors.png");
    // The key 5 brings the defaults back and OK keeps them, so the whole settings block must equal
    // the earlier snapshot, undoing the two steps above.
    items = {CH('5'), FN(FN_OK)};
    getnext_script_for_test(items.data(), int(items.size()));
    button->handler(ME_ACTIVATE, button->position);
    EXPECT_EQ(memcmp(status.b, before.b, SETTINGS_SIZE), 0);
}

TEST_F(SetupPages, ColoursOkPutsEqualPairsBack) {
    colour_setting_default(status, -1);
    uint8_t def = status.b[33];
    // Both halves are 4, which would make the text invisible; OK has to replace such a pair with
    // its default instead of keeping it.
    status.b[33] = 0x44;  // text and background equal
    const DevMenuRow *button = row_of(feedback_table, FEEDBACK_ROWS, 174);
    std::vector<InputItem> items = {FN(FN_OK)};
    getnext_script_for_test(items.data(), int(items.size()));
    button->handler(ME_ACTIVATE, button->position);
    EXPECT_EQ(status.b[33], def);
}

// ---- the key-mask editor

class KeyMask : public SetupPages {
  protected:
    // The base set-up runs first; the tool table, the keyboard size and the masks are then filled
    // in over it.
    void SetUp() override {
        SetupPages::SetUp();
        // A zero entry means that the key has no tool, so only the three entries set below count.
        memset(keytab, 0, sizeof keytab);
        keytab[3][KEYREC_SEMBLEX] = 40;  // icon-layer tools: keys 3 and 20
        keytab[20][KEYREC_SEMBLEX] = 41;
        keytab[5][KEYREC_SPELL] = 'a';  // a spelling-layer tool only
        status.set(9, 0, 2, 1);
        // Follows the size code stored just before it, so that the keyboard size matches that
        // code.
        kbd_update_size();
        // Five masks of 16 bytes, beginning at byte 47. All bits set makes a mask that was not
        // written easy to recognise.
        memset(&status.b[47], 0xFF, 80);
        memset(&status.b[12], 0xFF, 16);  // every key shown
    }
    void TearDown() override {
        // The table is global, so the test tools are removed before the base class tears down the
        // rest.
        memset(keytab, 0, sizeof keytab);
        SetupPages::TearDown();
    }
    // A mask byte is chosen by the low four bits of the key and the bit within it by the rest: key
    // 20 is byte 4, bit 1, so the value is 2.
    static uint8_t bit(int key) { return uint8_t(1 << (key >> 4)); }
    // The presses are queued first because the editor reads them while it runs. Key 128 is Select
    // All, 129 Select None, 130 OK and 131 Cancel, so a list has to end in 130 or 131. mode
    // chooses the mask that is edited.
    void edit(std::initializer_list<int> keys, int mode = 0) {
        for (int k : keys) KeyPress(k);
        predicted_keys_edit(mode);
    }
};

TEST_F(KeyMask, SelectNoneThenOkStoresAZeroMask) {
    edit({129, 130});
    for (int i = 47; i < 63; i++) EXPECT_EQ(status.b[i], 0) << i;
    EXPECT_EQ(calls, (std::vector<std::string>{"predict(0)"}));
    // Byte 63 is the first one after the 16 bytes of mode 0, so it shows a store that runs too
    // far.
    EXPECT_EQ(status.b[63], 0xFF);  // the next mode's mask
}

TEST_F(KeyMask, OnlyToolsToggleAndCancelStoresNothing) {
    // Key 5 only beeps, key 3 toggles the working mask, and Cancel then drops that mask, so the
    // stored bytes stay 0xFF.
    edit({5, 3, 131});
    EXPECT_EQ(win.beeps, 1);  // key 5 has no icon-layer tool
    for (int i = 47; i < 63; i++) EXPECT_EQ(status.b[i], 0xFF) << i;
    EXPECT_TRUE(calls.empty());
    // OK stores the working mask: the tools, less the toggled key.
    edit({3, 130});
    // The stored 0xFF is reduced to the tools, keys 3 and 20. Toggling key 3 off leaves key 20, so
    // byte 4 is 2 and the other bytes are 0.
    uint8_t want[16] = {};
    want[20 & 15] = bit(20);
    EXPECT_EQ(memcmp(&status.b[47], want, 16), 0);
    // Select All brings every tool back; the spelling mode has key 5 as its tool.
    edit({128, 5, 5, 130}, 2);
    // The two presses of key 5 cancel out, which leaves it selected: byte 5 is 1.
    uint8_t spell[16] = {};
    spell[5] = bit(5);
    // Mode 2 uses the third mask, 2 * 16 = 32 bytes after the first.
    EXPECT_EQ(memcmp(&status.b[47 + 32], spell, 16), 0);
    EXPECT_EQ(in_menu, 0);
}

}  // namespace
