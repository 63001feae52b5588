// The vocabulary text dumps and loads: every line form over a small area, the round trip of
// every file, and what a load does with lines from outside.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/VocList.h"
#include "runtime/globals.h"
#include "tests/vocabulary/user_area_fixture.h"
#include "vocabulary/activity.h"
#include "vocabulary/keytab.h"

namespace {

// A message item starts with byte 0xA4, followed by its code. A4 + char(44) is the item the dumps
// spell as MORE-ITEMS between the quote bytes LQ and RQ.
const std::string A5 = std::string(1, char(0xA5)), A4 = std::string(1, char(0xA4));
const std::string LQ = "\xAB", RQ = "\xBB";

// Splits at CR LF only. A text that ends in CR LF gives no empty last element, so the line counts
// below are counts of real rows, while an empty line in the middle stays as an empty string.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    size_t p = 0;
    while (p < text.size()) {
        size_t e = text.find("\r\n", p);
        // A last line without CR LF is still returned: e becomes the text's size, and p = e + 2
        // then ends the loop.
        if (e == std::string::npos) e = text.size();
        out.push_back(text.substr(p, e - p));
        p = e + 2;
    }
    return out;
}

// Runs the dumps and loads on area 1, whose text files lie in VocabReview/1 under the fixture's
// own directory. The activity state is reset on both sides of a test because it outlives the
// UserAreas set-up, and the reset happens while the areas are still there.
struct VocabDump : UserAreas {
    void SetUp() override {
        UserAreas::SetUp();
        act_reset_for_test();
    }
    void TearDown() override {
        act_reset_for_test();
        UserAreas::TearDown();
    }
    std::string file(const char *name) { return dir.read(std::string("VocabReview/1/") + name); }
    void put_file(const char *name, const std::string &text) {
        dir.write(std::string("VocabReview/1/") + name, text);
    }
    std::vector<std::string> last_boxes(size_t n) {
        std::vector<std::string> out;
        // The size is compared first because size() - n is unsigned and would wrap when fewer than
        // n boxes were shown. In that case all boxes are returned and the caller's comparison
        // fails cleanly.
        for (size_t i = box.shown.size() >= n ? box.shown.size() - n : 0; i < box.shown.size(); i++)
            out.push_back(box.shown[i].text);
        return out;
    }
    std::string last_box() { return box.shown.empty() ? "" : box.shown.back().text; }

    // The fixture area: keys with layer 0, a LONG_FUNC key whose message holds an item, the
    // letter a, an empty computer layer; a dependent icon; a five-icon record with a
    // recording; a dependent sequence; two activities (one hidden) with an empty key and a
    // recorded key; a link to a missing activity.
    void fixture() {
        // The picture names, which the area's files keep in the overlay's icon index.
        std::string index;
        // The index names a picture by column letter and row: icon 17 gives 'A' + 17 % 16 = B and
        // 17 / 16 + 1 = 2, so its line is "B2 P17". The same P name goes into the icon table, so
        // table and index agree.
        for (int i = 0; i < N_ICONS; i++) {
            snprintf(reinterpret_cast<char *>(&icontab[i][ICONREC_FILE]), ICON_NAME_SIZE, "P%d", i);
            index += std::string(1, char('A' + i % 16)) + std::to_string(i / 16 + 1) + " P" +
                     std::to_string(i) + "\r\n";
        }
        dir.write("Blank128Icons.txt", index);
        keytab[0][KEYREC_SPELL] = 'a';
        // LONG_FUNC says that the text of this layer is a message in SPELL_AREA, here under {0,
        // key}. The dump shows it as function 254 with the message text in the next column.
        keytab[1][KEYREC_SEMBLEX] = LONG_FUNC;
        ASSERT_EQ(store(SPELL_AREA, Bytes{0, 1}, "go " + A4 + char(44) + " now"), DB_OK);
        keytab[2][KEYREC_SEMBLEX] = 3;
        // The two flags make the spell and computer bytes function codes instead of letters. Spell
        // is then function 55, while the LONG_FUNC in the computer layer points to the message
        // stored under {8, key}.
        keytab[2][KEYREC_FLAGS] = KEYF_SPELLFUN | KEYF_COMPFUN;
        keytab[2][KEYREC_SPELL] = 55;
        keytab[2][KEYREC_COMP] = LONG_FUNC;
        ASSERT_EQ(store(SPELL_AREA, Bytes{8, 2}, "typed"), DB_OK);
        keytab[3][KEYREC_COMP] = 'z';
        // Icon 5 depends on icon 4, and the flags are set on both sides. ICONTAB.txt numbers its
        // rows from 1 but writes the key and the base from 0, so this icon is row 6 with base 4;
        // an icon without a base shows 255.
        icontab[5][ICONREC_FLAGS] = ICONF_DEP_ICON | ICONF_ONE_SHOT;
        icontab[5][ICONREC_BASE] = 4;
        icontab[4][ICONREC_FLAGS] = ICONF_DEP_TARGET;
        // The first byte decides the file: 128 goes to DepIcons.txt, 129 to DepSeq.txt, and a
        // record starting with an icon to CoreVocab.txt.
        ASSERT_EQ(store(COMM_AREA, Bytes{128, 5, 4}, "dogs"), DB_OK);
        ASSERT_EQ(store(COMM_AREA, Bytes{1, 2, 3, 4, 5}, "five icons", nullptr, nullptr, 1), DB_OK);
        ASSERT_EQ(store(COMM_AREA, Bytes{7}, "hello"), DB_OK);
        ASSERT_EQ(store(COMM_AREA, Bytes{129, 3, 4}, "sequence"), DB_OK);
        ASSERT_EQ(act_create("Shown", "I9", 10), 1);
        ASSERT_EQ(act_create("Hidden", "I8", 11), 1);
        // Rewriting the header with 0x0100 hides activity 11: its row in ActivitiesVocab.txt ends
        // in 0, where the row of activity 10 ends in 1.
        ASSERT_EQ(act_write_header(11, 0x0100, "Hidden", "I8"), DB_OK);
        ASSERT_EQ(store(ACT_AREA, Bytes{0, 10, 0, 0}, "first key", "one", "I1"), DB_OK);
        ASSERT_EQ(store(ACT_AREA, Bytes{0, 10, 0, 2}, "said", "rec", "I2", 1), DB_OK);
        // The 600 characters show that a long key message reaches the activity file whole, without
        // an ellipsis.
        ASSERT_EQ(store(ACT_AREA, Bytes{0, 11, 0, 1}, std::string(600, 'x'), "long", "I3"), DB_OK);
        // A link record's data is the activity number, high byte first: 00 0A is 10. Activity 3999
        // in the next record does not exist, so its row gets the label UNKNOWN.
        ASSERT_EQ(store(ACT_AREA, Bytes{'L', 6, 7}, std::string("\x00\x0A", 2)), DB_OK);
        ASSERT_EQ(store(ACT_AREA, Bytes{'L', 9}, std::string("\x0F\x9F", 2)), DB_OK);  // 3999
    }
    // Four calls show five boxes, the one for the dynamic activities coming just before the one
    // for the core vocabulary. Tests that compare last_boxes(5) depend on this order.
    void dump_all() {
        vr_dump_icons();
        vr_dump_keys();
        vr_dump_core_vocab();
        vr_dump_activities();
    }
};

TEST_F(VocabDump, EveryLineFormOfTheSevenFiles) {
    fixture();
    dump_all();
    EXPECT_EQ(last_boxes(5), (std::vector<std::string>{
                                 "Dump Icons complete!", "Dump Keys complete!",
                                 "Dump Dynamic Activities complete!",
                                 "Dump Core Vocabulary complete!", "Dump Activities complete!"}));
    struct Case {
        const char *file;
        size_t line;
        std::string text;
    };
    const Case cases[] = {
        {"KEYTAB.txt", 0, "INDEX\tICON #\tSMBFUN?\tSEMBLEX\tSPELLFUN?\tSPELL\tCOMPFUN?\tCOMP"},
        {"KEYTAB.txt", 1, "1\t0\t0\tI0\t0\ta\t0\t"},
        {"KEYTAB.txt", 2, "2\t1\t254\tgo " + LQ + "MORE-ITEMS" + RQ + " now\t0\t\t0\t"},
        {"KEYTAB.txt", 3,
         "3\t2\t3\t" + LQ + "DATE-DISPLAY" + RQ + "\t55\t" + LQ + "DELETE-CHARACTER" + RQ +
             "\t254\ttyped"},
        {"KEYTAB.txt", 4, "4\t3\t0\tI3\t0\t\t0\tz"},
        {"ICONTAB.txt", 0,
         "ICON #\tICON NAME\tFILE NAME\tKEY #\tONE SHOT(T/F)\tDEP TARGET(T/F)\tDEP ICON(T/F)\t "
         "DEPENDS ON(ICON #)"},
        {"ICONTAB.txt", 5, "5\tI4\tP4\t4\t0\t1\t0\t255"},
        {"ICONTAB.txt", 6, "6\tI5\tP5\t5\t1\t0\t1\t4"},
        {"DepIcons.txt", 0, "MACRO\tICON #\tICON NAME\tDEPENDENT #\tDEPENDENT NAME"},
        {"DepIcons.txt", 1, "dogs\t6\tI5\t5\tI4"},
        {"CoreVocab.txt", 0,
         "DATA\tICON NAME\tICON NAME\tICON NAME\tICON NAME\tICON NAME\tDIGITIZED(T/F)"},
        {"CoreVocab.txt", 1, "five icons\tI1\tI2\tI3\tI4\tI5\t1"},
        {"CoreVocab.txt", 2, "hello\tI7\t\t\t\t\t0"},
        {"DepSeq.txt", 1, "sequence\tI3\tI4\t0"},
        {"DynActsVocab.txt", 0,
         "ACTIVITY ID\tACTIVITY LABEL\tICON NAME\tICON NAME\tICON NAME\tICON NAME\tICON NAME"},
        {"DynActsVocab.txt", 1, "10\tShown\tI6\tI7"},
        {"DynActsVocab.txt", 2, "3999\tUNKNOWN\tI9"},
        // The directory from its last position to its first: Shown, then Hidden.
        {"ActivitiesVocab.txt", 1, "\t1\t10\tShown\tI9\t1"},
        {"ActivitiesVocab.txt", 2, "first key\t2\t10\t\t\t\t1\t1\tone\tI1\t0"},
        {"ActivitiesVocab.txt", 3, "\t3\t10\t\t\t\t1\t2\t\t\t0"},
        {"ActivitiesVocab.txt", 4, "said\t4\t10\t\t\t\t1\t3\trec\tI2\t1"},
        {"ActivitiesVocab.txt", 10, "\t10\t11\tHidden\tI8\t0"},
        {"ActivitiesVocab.txt", 11, "\t11\t11\t\t\t\t1\t1\t\t\t0"},
        {"ActivitiesVocab.txt", 12, std::string(600, 'x') + "\t12\t11\t\t\t\t1\t2\tlong\tI3\t0"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> lines = lines_of(file(c.file));
        // Stops before the index below could run past the end when a dump came out too short.
        ASSERT_LT(c.line, lines.size()) << c.file;
        EXPECT_EQ(lines[c.line], c.text) << c.file << " line " << c.line;
    }
    // One header and 128 table rows; keys and icons without any content get a row too.
    EXPECT_EQ(lines_of(file("KEYTAB.txt")).size(), 129u);
    EXPECT_EQ(lines_of(file("ICONTAB.txt")).size(), 129u);
    EXPECT_EQ(lines_of(file("ActivitiesVocab.txt")).size(), 19u);  // header, 2 x (1 + 8)
    // The empty computer layer ends the line with 0, a TAB and CR LF.
    EXPECT_NE(file("KEYTAB.txt").find("\t0\ta\t0\t\r\n"), std::string::npos);
    // The folders of every user area came with the new VocabReview folder.
    for (int a = 1; a <= 6; a++) EXPECT_TRUE(dir.exists("VocabReview/" + std::to_string(a)));
}

// The limit counts the characters written, with the ellipsis byte 0x85 included. With limit 4,
// "abc" passes whole, while "abcd" becomes three characters and the ellipsis. Items are spelled
// out before the cut, so a name can be cut in its middle.
TEST_F(VocabDump, WriteFieldCutsAtTheLimitWithAnEllipsis) {
    struct Case {
        std::string msg;
        int limit;
        std::string text;
    } cases[] = {
        {"abc", 4, "abc"},
        {"abcd", 4, "abc\x85"},  // exactly the limit is cut too
        {"abcdef", 4, "abc\x85"},
        {"a" + A4 + char(44), 6, "a" + LQ + "MOR\x85"},  // an item is cut where the limit falls
        {"x" + A4 + char(44) + "y", 100, "x" + LQ + "MORE-ITEMS" + RQ + "y"},
        {"", 10, ""},
    };
    for (const Case &c : cases) {
        // The text already in out must survive, since the function appends. The returned count
        // covers only what was added, which is why it is compared without the "<".
        std::string out = "<";
        int n = vr_write_field(reinterpret_cast<const uint8_t *>(c.msg.c_str()), c.limit, out);
        EXPECT_EQ(out, "<" + c.text) << c.msg;
        EXPECT_EQ(n, int(c.text.size()));
    }
}

// Dumps, erases, loads and dumps again, then compares the two sets of files byte for byte. A field
// that a load reads differently from how the dump wrote it shows up here.
TEST_F(VocabDump, EveryFileComesBackWithTheSameBytes) {
    fixture();
    keytab[5][KEYREC_SEMBLEX] = LONG_FUNC;
    // A very long message must fit on one row and come back whole; the limit on a row lies above
    // this, and KeyLinesFromOutside tries a row beyond it.
    ASSERT_EQ(store(SPELL_AREA, Bytes{0, 5}, std::string(8000, 'L')), DB_OK);
    dump_all();
    const char *names[] = {"KEYTAB.txt", "ICONTAB.txt",      "DepIcons.txt",       "CoreVocab.txt",
                           "DepSeq.txt", "DynActsVocab.txt", "ActivitiesVocab.txt"};
    std::vector<std::string> before;
    for (const char *n : names) before.push_back(file(n));
    uint8_t keys_before[KEYTAB_SIZE];
    memcpy(keys_before, keytab, sizeof keytab);

    // Clears the records and the activity state first, so that what is read below can only have
    // come from the text files.
    db_erase_vocabulary(0, 1);
    act_reset_for_test();
    vr_load_keys();
    vr_load_icons();
    vr_load_activities();
    vr_load_core_vocab();
    EXPECT_EQ(last_boxes(5), (std::vector<std::string>{
                                 "Load Core Keys complete!", "Load Core Icons complete!",
                                 "Load Activities complete!", "Load Dynamic Activities complete!",
                                 "Load Core Vocabulary complete!"}));
    EXPECT_EQ(memcmp(keys_before, keytab, sizeof keytab), 0);
    // The name between the quote bytes has been turned back into the two bytes of the item.
    EXPECT_EQ(read(SPELL_AREA, Bytes{0, 1}), "go " + A4 + char(44) + " now");
    EXPECT_EQ(read(SPELL_AREA, Bytes{0, 5}), std::string(8000, 'L'));
    EXPECT_EQ(read(COMM_AREA, Bytes{129, 3, 4}), "sequence");
    dump_all();
    for (size_t i = 0; i < before.size(); i++) {
        std::string after = file(names[i]);
        if (std::string(names[i]) == "ActivitiesVocab.txt") {
            // The recording flag of an activity key is not read back.
            size_t p = before[i].find("\trec\tI2\t1\r\n");
            ASSERT_NE(p, std::string::npos);
            // The search text is a TAB, "rec", a TAB, "I2" and a TAB, eight characters, so p + 8
            // is the flag digit. It is set to 0 in the expected text because a reloaded key has no
            // recording.
            before[i][p + 8] = '0';
        }
        EXPECT_EQ(after, before[i]) << names[i];
    }
}

// The dump writes the CR LF as it stands, so this record fills two rows: "two" with no icons
// behind it, and "lines" with the icon fields. The rows before and after it must still load.
TEST_F(VocabDump, AMessageWithALineBreakLosesOnlyItsOwnRecord) {
    fixture();
    ASSERT_EQ(store(COMM_AREA, Bytes{9}, "two\r\nlines"), DB_OK);
    vr_dump_core_vocab();
    db_erase_vocabulary(0, 0);
    vr_load_core_vocab();
    EXPECT_EQ(read(COMM_AREA, Bytes{1, 2, 3, 4, 5}), "five icons");
    EXPECT_EQ(read(COMM_AREA, Bytes{7}), "hello");
    EXPECT_EQ(read(COMM_AREA, Bytes{129, 3, 4}), "sequence");
    // Its second line is read as a record of its own, with the rest of the fields.
    EXPECT_EQ(read(COMM_AREA, Bytes{9}), "lines");
}

// Each bad row is followed by a good one, so a load has to go on after a row it refuses. Rows that
// merely stop early are accepted and do not make the load report a failure.
TEST_F(VocabDump, KeyLinesFromOutside) {
    fixture();
    vr_dump_keys();
    std::string head = lines_of(file("KEYTAB.txt"))[0] + "\r\n";
    struct Case {
        const char *what;
        std::string line;
        bool fails;
    } cases[] = {
        {"index 0", "0\t5\t0\t\t0\t\t0\t", true},
        {"index 129", "129\t5\t0\t\t0\t\t0\t", true},
        {"a function code out of range", "7\t5\t200\t\t0\t\t0\t", true},
        {"an icon out of range", "7\t130\t0\t\t0\t\t0\t", true},
        {"not a number", "7\tx\t0\t\t0\t\t0\t", true},
        {"a short line", "7", false},
        {"a line ending early", "7\t5", false},
        {"a line of 70,000 bytes", "7\t5\t0\t" + std::string(70000, 'q'), true},
    };
    for (const Case &c : cases) {
        put_file("KEYTAB.txt", head + c.line + "\r\n8\t9\t0\tI9\t0\tb\t0\t\r\n");
        vr_load_keys();
        EXPECT_EQ(last_box(), c.fails ? "Load Core Keys failed!" : "Load Core Keys complete!")
            << c.what;
        // The good line after it is loaded.
        EXPECT_EQ(keytab[7][KEYREC_ICON], 9) << c.what;
        EXPECT_EQ(keytab[7][KEYREC_SPELL], 'b') << c.what;
        // The fields that a short row does have are applied: "7" and "5" give key index 6 the icon
        // 5.
        if (std::string(c.what) == "a line ending early") EXPECT_EQ(keytab[6][KEYREC_ICON], 5);
    }
    // A missing file leaves the key table as it was.
    keytab[0][KEYREC_ICON] = 42;
    std::filesystem::remove(dir.path() + "/VocabReview/1/KEYTAB.txt");
    vr_load_keys();
    EXPECT_EQ(last_box(), "Load Core Keys failed!");
    EXPECT_EQ(keytab[0][KEYREC_ICON], 42);
}

TEST_F(VocabDump, IconAndDynamicLinesFromOutside) {
    fixture();
    vr_dump_icons();
    std::string head = lines_of(file("ICONTAB.txt"))[0] + "\r\n";
    // The first row is accepted with its name cut to eight characters, and 255 is allowed as its
    // key. The second names icon 200 as its base, beyond the 128 icons, so the whole row is
    // refused and its name is not stored either.
    put_file("ICONTAB.txt", head + "3\tLONGERNAME9\tPICTURE\t255\t1\t0\t0\t255\r\n" +
                                "4\tbad\t\t3\t0\t0\t0\t200\r\n");
    vr_load_icons();
    EXPECT_EQ(last_box(), "Load Core Icons failed!");
    EXPECT_STREQ(reinterpret_cast<char *>(&icontab[2][ICONREC_NAME]), "LONGERNA");
    EXPECT_EQ(icontab[2][ICONREC_KEY], 255);
    EXPECT_EQ(icontab[2][ICONREC_FLAGS], ICONF_ONE_SHOT);
    EXPECT_EQ(icontab[3][ICONREC_NAME], 0);

    // A name that matches no icon leaves 0 in its key position; names match without case.
    put_file("DynActsVocab.txt", "h\r\n12\tany\tlongerna\tnone\r\n4000\tx\tI1\r\n13\tx\r\n");
    vr_load_dyn_activities();
    EXPECT_EQ(last_box(), "Load Dynamic Activities failed!");
    // 00 0C is activity 12. "longerna" found icon 2 through the name loaded above, and "none"
    // became the 0 behind it. The row was stored although the load as a whole reports a failure.
    EXPECT_EQ(read(ACT_AREA, Bytes{'L', 2, 0}), std::string("\x00\x0C", 2));
}

TEST_F(VocabDump, AFullAreaEndsTheLoadAndKeepsTheOldRecord) {
    fixture();
    put_file("CoreVocab.txt", "h\r\nnew\tI7\t\t\t\t\t0\r\n" + std::string(8000, 'y') +
                                  "\tI20\t\t\t\t\t0\r\nlast\tI21\t\t\t\t\t0\r\n");
    // Fill the block so that only a small record still fits.
    int n = 0;
    // Records in NB_AREA use up the same block as COMM_AREA, which is what ends this loop. The
    // counter is split over two key bytes so that each record gets a key of its own.
    for (; db_block_room(COMM_AREA) > 9000; n++)
        ASSERT_EQ(
            store(NB_AREA, Bytes{uint8_t(n >> 8), uint8_t(n & 0xFF), 1}, std::string(8000, 'f')),
            DB_OK);
    vr_load_core_vocab();
    EXPECT_EQ(box.shown[box.shown.size() - 1].text, "Load Core Vocabulary failed!");
    EXPECT_EQ(read(COMM_AREA, Bytes{7}), "new");
    // The load stopped at the 8000-character row, so the small row behind it was not tried,
    // although the row before it had already replaced "hello".
    EXPECT_EQ(read(COMM_AREA, Bytes{21}), "<absent>");
}

// Activity 11 is deleted and comes back from the file, while activity 10 is still there and must
// be taken over instead of added again. The second load meets both and must change nothing.
TEST_F(VocabDump, ActivitiesLoadedTwiceAreListedOnce) {
    fixture();
    vr_dump_activities();
    std::string dumped = file("ActivitiesVocab.txt");
    act_delete(11);
    vr_load_activities();
    EXPECT_EQ(last_box(), "Load Activities complete!");
    vr_load_activities();
    EXPECT_EQ(NumberOfActivities(), 2);
    EXPECT_EQ(act_at_position(0), 11);  // the dump's order comes back
    EXPECT_EQ(act_at_position(1), 10);
    EXPECT_EQ(act_frame_count(11), 1);
    vr_dump_activities();
    // Even the recording flag matches here, because the keys of activity 10 were not erased before
    // the loads.
    EXPECT_EQ(file("ActivitiesVocab.txt"), dumped);
}

TEST_F(VocabDump, DumpActivitiesWithoutADirectory) {
    vr_dump_activities();
    EXPECT_EQ(last_box(), "Dump Activities failed!  No Activities?");
    EXPECT_FALSE(dir.exists("VocabReview/1/ActivitiesVocab.txt"));
}

TEST_F(VocabDump, AFailedWriteGivesTheFailureMessage) {
    fixture();
    vr_dump_keys();
    std::string old = file("KEYTAB.txt");
    // Makes the new dump differ from the old one, so that the last check can tell which of them is
    // in the file.
    keytab[0][KEYREC_ICON] = 9;
    file_fail_after_bytes_for_test(10);
    vr_dump_keys();
    // Switches the failure off again, since it would otherwise hit later writes.
    file_fail_after_bytes_for_test(-1);
    EXPECT_EQ(last_box(), "Dump Keys failed!");
    EXPECT_EQ(file("KEYTAB.txt"), old);
}

}  // namespace
