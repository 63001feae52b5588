// Loading vocabulary sets and blank overlays into the current user area, the OVERLAY MENU,
// the default sets of Qaps.def and the demo vocabularies.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/prompts.h"
#include "tests/vocabulary/user_area_fixture.h"
#include "vocabulary/overlay.h"
#include "vocabulary/qaps.h"
#include "vocabulary/user_area.h"

namespace {

// Collects what the menus speak. The hook is a plain function without a context argument, so the
// text lives in a global, and a bar ends each piece to keep neighbours apart.
std::string g_said;
void on_say(const char *text) {
    g_said += text;
    g_said += '|';
}

struct OverlayLoad : UserAreas {
    void SetUp() override {
        UserAreas::SetUp();
        g_said.clear();
        menu_set_say_hook_for_test(on_say);
    }
    // The hook goes first, so nothing spoken during the rest of the teardown reaches g_said.
    void TearDown() override {
        menu_set_say_hook_for_test(nullptr);
        qaps_def_free();
        UserAreas::TearDown();
    }
    // A vocabulary set in VOC\<folder>: word under key 7, settings byte 40 = mark, 32 keys,
    // user key bytes 174..178 = 1..5. Area 1 is back as it was saved afterwards.
    void make_set(const char *folder, const std::string &word, uint8_t mark) {
        // The set is built in area 1 itself, so the settings are copied here and put back below.
        // Contents of area 1 that were not saved are lost in the final reload, which is why the
        // tests call make_set before own_area.
        DeviceSettings keep = status;
        put(word, 7);
        status.b[40] = mark;
        status.set(9, 0, 2, 3);
        for (int i = 0; i < 5; i++) status.b[174 + i] = uint8_t(i + 1);
        area_set_name(1, word.c_str());
        // db_subdir sends the save into the set's folder. It is emptied right after, or the reload
        // at the end would look there instead of in the area's own files.
        snprintf(db_subdir, sizeof db_subdir, "%s", folder);
        db_save_all(1, 0);
        db_subdir[0] = 0;
        std::string f(folder);
        // The set's folder is named with backslashes, as in DemoVOC\Demo1, while the paths written
        // through dir use forward slashes.
        for (char &c : f)
            if (c == '\\') c = '/';
        dir.write("VOC/" + f + "/OVERLAY.1", word + ".BMP");
        dir.write("OverlayBMP/" + word + ".BMP", dir.read("OverlayBMP/Blank32.BMP"));
        dir.write(word + "Icons.txt", dir.read("Blank32Icons.txt"));
        dir.write("VOC/" + f + "/Notebooks/n.nbk.txt", "from the set");
        status = keep;
        area_set_name(1, "Mine");
        db_init(0);
        ASSERT_EQ(db_load_user_area(nullptr), 1);
    }
    // Area 1 holds "one" under key 5, settings byte 40 = 11, and is saved.
    void own_area() {
        put("one", 5);
        status.b[40] = 11;
        area_set_name(1, "Mine");
        db_save_all(1, 0);
    }
    // What a refused load must leave alone: the text under key 5, the bytes of the saved file, the
    // area's name and its size code. The defaulted comparison covers all four, so a field added
    // here is checked without further work.
    struct Snapshot {
        std::string one, files, name;
        unsigned size;
        bool operator==(const Snapshot &) const = default;
    };
    Snapshot snap() {
        return {read(COMM_AREA, {5}), dir.read("VOC/SEMBLEX.1"), area_name, status.get(9, 0, 2)};
    }
};

// Runs each way a load can be turned down and compares the area with its state before. The size
// and folder cases are quiet, so they skip the gate and the question and reach the argument checks
// directly. Sizes 0 and 8 fall outside the accepted codes and are reported, while bad folders end
// in an error box that the scripted 8 closes.
TEST_F(OverlayLoad, EveryRefusalComesBeforeAnythingIsErased) {
    make_set("SetA", "setword", 22);
    own_area();
    dir.write("VOC/DemoVOC/LXFG/Area.1", "Lexiforge Demo");
    struct Case {
        const char *what;
        const char *folder;
        int size, quiet;
        std::vector<int> pattern;
        std::vector<InputItem> input;
        std::vector<int> answers;  // Windows boxes
        const char *report;
        bool error_box;
    } cases[] = {
        {"gate refused", "SetA", 1, 0, {5}, {}, {}, nullptr, false},
        {"No to erasing", "SetA", 1, 0, kPattern, {CH(NO)}, {}, nullptr, false},
        {"size 0",
         "SetA",
         0,
         1,
         {},
         {},
         {},
         "(locations >= KEYS128) && (locations < OVERLAY_SIZES)",
         false},
        {"size 8",
         nullptr,
         8,
         1,
         {},
         {},
         {},
         "(locations >= KEYS128) && (locations < OVERLAY_SIZES)",
         false},
        {"missing set", "Nope", 1, 1, {}, {CH('8')}, {}, nullptr, true},
        {"overlong folder", "ABCDEFGHIJKLMNOPQRS", 1, 1, {}, {CH('8')}, {}, nullptr, true},
        {"two folders deep", "SetA\\Deeper", 1, 1, {}, {CH('8')}, {}, nullptr, true},
        {"parent folder", "..", 1, 1, {}, {CH('8')}, {}, nullptr, true},
        {"add-on demo loaded: No", nullptr, 1, 0, {}, {}, {7}, nullptr, false},
    };
    // Taken once for all cases, so damage done by one case also shows up in those after it.
    Snapshot before = snap();
    for (const Case &c : cases) {
        // Only the add-on case has answers for Windows boxes. Area 2 gets the demo's name for that
        // case alone, since that name is what brings up the extra question.
        bool addon = c.answers.size() > 0;
        FlushKeys();
        area_set_name(2, addon ? "Lexiforge Demo" : "Second");
        g_pump.keys = c.pattern;
        g_pump.next = 0;
        getnext_script_for_test(c.input.data(), int(c.input.size()));
        box.answers = c.answers;
        box.shown.clear();
        int beeps = win.beeps;
        msgbox_text[0] = 0;
        EXPECT_EQ(ovl_load_blank(c.folder, c.size, c.quiet), 0) << c.what;
        EXPECT_EQ(snap(), before) << c.what;
        // An empty script shows that the refusal came after the scripted answers were read, not
        // before.
        EXPECT_EQ(getnext_script_left_for_test(), 0) << c.what;
        if (c.report) EXPECT_TRUE(reports.saw(c.report)) << c.what;
        reports.clear();
        if (c.error_box) {
            // rfind with position 0 matches only at the start, so this tests the prefix and leaves
            // the rest of the message open.
            EXPECT_EQ(std::string(msgbox_text).rfind("Error opening file VOC\\", 0), 0u) << c.what;
            EXPECT_EQ(win.beeps, beeps + 1) << c.what;
        }
        if (addon) ASSERT_EQ(box.shown.size(), 1u);
        if (addon) EXPECT_EQ(box.shown[0].caption, "Erase Lexiforge");
    }
}

// Size code 2 is 64 keys, so each key covers two of the 128 positions. Position 0x02 therefore
// starts a key with its own icon, while 0x01 still belongs to key 0.
TEST_F(OverlayLoad, Blank64BlanksThisAreaOnlyAndShowsEveryKey) {
    own_area();
    ASSERT_EQ(area_switch(2, 0, 0), 1);
    put("two", 6);
    ASSERT_EQ(area_switch(1, 0, 0), 1);
    // Kept to show that blanking area 1 leaves the saved file of area 2 the same byte for byte.
    std::string two = dir.read("VOC/SEMBLEX.2");
    // Hides some keys beforehand, so that the check for 0xFF below proves the load turned them on
    // again.
    status.b[12] = 0;
    pattern();
    script({CH(YES)});
    ASSERT_EQ(ovl_load_blank(nullptr, 2, 0), 1);
    EXPECT_EQ(status.get(9, 0, 2), 2u);
    EXPECT_EQ(read(COMM_AREA, {5}), "<absent>");
    EXPECT_STREQ(area_name, "Area 1");
    for (int c = 0; c < 16; c++) EXPECT_EQ(status.b[12 + c], 0xFF) << c;
    EXPECT_EQ(keytab[0x02][KEYREC_ICON], 0x02);
    EXPECT_EQ(keytab[0x01][KEYREC_ICON], 0x00);  // the second cell of key 0
    EXPECT_EQ(status.u16(166) & 0x3FFF, 2);
    EXPECT_EQ(dir.read("VOC/SEMBLEX.2"), two);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].caption, "Blank Overlay");
}

// A quiet load from an ordinary folder takes over everything from the set: its words, its settings
// (22 replaces the 11 of own_area), its name, its overlay picture and its notebooks, which land in
// the folder numbered after the area.
TEST_F(OverlayLoad, ASetOutsideTheDemosKeepsItsOwnSettings) {
    make_set("SetA", "setword", 22);
    own_area();
    ASSERT_EQ(ovl_load_blank("SetA", 3, 1), 1);
    EXPECT_EQ(read(COMM_AREA, {7}), "setword");
    EXPECT_EQ(read(COMM_AREA, {5}), "<absent>");
    EXPECT_EQ(status.b[40], 22);
    EXPECT_EQ(status.get(9, 0, 2), 3u);
    EXPECT_STREQ(area_name, "setword");
    EXPECT_EQ(dir.read("VOC/OVERLAY.1"), "setword.BMP");
    EXPECT_EQ(dir.read("Notebooks/1/n.nbk.txt"), "from the set");
    // The load changes the words in memory only, so the area has to be marked dirty or the next
    // save would pass it over.
    EXPECT_EQ(db_dirty[COMM_AREA], 1);
    // Written into the area's own files at the next save.
    db_save_all(0, 0);
    EXPECT_NE(dir.read("VOC/SEMBLEX.1").find("setword"), std::string::npos);
}

// Here the settings are mixed: byte 40 stays the user's 11, the user key bytes come from the set,
// and the size is the 1 passed in, not the 3 the set was saved with.
TEST_F(OverlayLoad, ADemoSetLoadedNotQuietKeepsTheUsersSettings) {
    make_set("DemoVOC\\Demo1", "demoword", 22);
    own_area();
    // Both values are set to something the load must change, so the checks for 0 and 0xFF below
    // cannot pass by accident.
    status.set(187, 0, 3, 2);
    status.b[12] = 0;
    pattern();
    script({CH(YES)});
    ASSERT_EQ(ovl_load_blank("DemoVOC\\Demo1", 1, 0), 1);
    EXPECT_EQ(read(COMM_AREA, {7}), "demoword");
    EXPECT_EQ(status.b[40], 11);  // the user's own
    EXPECT_EQ(status.b[174], 1);  // the set's user key
    EXPECT_EQ(status.b[178], 5);
    EXPECT_EQ(status.get(187, 0, 3), 0u);
    EXPECT_EQ(status.b[12], 0xFF);
    EXPECT_EQ(status.get(9, 0, 2), 1u);
}

// The load saves the area before erasing it and reads that save back when the set fails. That is
// why key 9, which the test never saved itself, survives along with key 5.
TEST_F(OverlayLoad, ASetThatFailsAfterTheEraseBringsTheSavedAreaBack) {
    own_area();
    put("unsaved", 9);  // saved by the load before it erases
    // The add-on demonstration passes the folder check but cannot load here.
    ASSERT_EQ(ovl_load_blank("DemoVOC\\LXFG", 1, 1), 0);
    EXPECT_EQ(read(COMM_AREA, {5}), "one");
    EXPECT_EQ(read(COMM_AREA, {9}), "unsaved");
    EXPECT_STREQ(area_name, "Mine");
    EXPECT_EQ(status.b[40], 11);
}

// Four fixed items follow the sets, six items to a page. A single page adds two rows, so 2 sets
// give 6 + 2 = 8. With several pages each adds three, so 3 sets give 7 items on 2 pages, 7 + 6 =
// 13 rows, and 36 sets give 40 + 21 = 61.
TEST_F(OverlayLoad, MenuRowsForEachNumberOfSets) {
    struct Case {
        int sets, rows, pages;
    } cases[] = {{0, 6, 1}, {2, 8, 1}, {3, 13, 2}, {4, 14, 2}, {36, 61, 7}};
    for (const Case &c : cases) {
        qaps_buttons = c.sets;
        std::vector<DevMenuRow> rows;
        ASSERT_EQ(ovl_menu_rows(&rows), c.rows) << c.sets;
        int pages = 0, more = 0, items = 0;
        for (const DevMenuRow &r : rows) {
            pages += (r.style & MS_PAGE_END) != 0;
            more += r.label == 583;
            if (r.key >= 1 && r.key <= 6) {
                int k = items % 6;
                EXPECT_EQ(r.key, k + 1);
                // Items run down three rows and then into a second column: the second item is at
                // 0x10, the fourth at 0x03 and the sixth at 0x23.
                EXPECT_EQ(r.position, ((k % 3) << 4) | (k / 3) * 3);
                items++;
            }
        }
        EXPECT_EQ(items, c.sets + 4) << c.sets;
        EXPECT_EQ(pages, c.pages) << c.sets;
        // More than 9 rows means several pages, because one page has at most 8 rows and two have
        // at least 13. Only then does each page carry the row labelled 583.
        EXPECT_EQ(more, c.rows > 9 ? c.pages : 0) << c.sets;
        // The fixed items follow the sets.
        EXPECT_EQ(rows[size_t(c.sets + 3 * (c.sets / 6))].label, 394) << c.sets;
    }
    // The count was set by hand with no entries behind it, so it must not stay for code that would
    // use it to index the table.
    qaps_buttons = 0;
}

// Speaking goes through the menu's items without running them, so the label is heard and the
// snapshot stays equal. The second half picks the same item for real.
TEST_F(OverlayLoad, SpeakingTheMenuNeverLoads) {
    make_set("SetA", "setword", 22);
    own_area();
    dir.write("Qaps.def", "SetA\r\nLoad|Set A\r\n32\r\n0\r\n");
    qaps_def_read();
    Snapshot before = snap();
    script({FN(FN_SPEAK_DISPLAY), CH('9')});
    ovl_menu();
    EXPECT_NE(g_said.find("Load|Set A"), std::string::npos) << g_said;
    EXPECT_EQ(snap(), before);
    // Its item loads the set (quietly, as a folder outside the demos) and ends the menu.
    pattern();
    script({CH('1'), CH(YES)});
    ovl_menu();
    EXPECT_EQ(read(COMM_AREA, {7}), "setword");
    // The title already shows the name that came with the set.
    EXPECT_STREQ(menu_title, "USER AREA MENU - setword - Area 1");
}

// An entry is four lines: folder, button text, number of keys and area. Blank lines and comments
// are skipped between entries only. A nobutton entry counts in qaps_count but not in qaps_buttons,
// and an entry missing its last line is dropped.
TEST_F(OverlayLoad, QapsDefFiles) {
    struct Case {
        const char *what;
        const char *text;  // null: no file
        int count, buttons, start;
        const char *report;
    } cases[] = {
        {"no file", nullptr, 0, 0, 1, "\"No Qaps.def\" && 0"},
        {"StartInArea 7 is ignored", "StartInArea=7\n", 0, 0, 1, nullptr},
        {"StartInArea 0 keeps the last valid", "StartInArea=3\nStartInArea=0\n", 0, 0, 3, nullptr},
        {"LF", ";c\n\nA\nLoad A\n128\n1\nStartInArea=2\n", 1, 1, 2, nullptr},
        {"CR LF", ";c\r\n\r\nA\r\nLoad A\r\n128\r\n1\r\nStartInArea=2\r\n", 1, 1, 2, nullptr},
        {"a comment inside an entry is an entry line", "A\n;c\n64\n0\n", 1, 1, 1, nullptr},
        {"a bad location count", "A\nLoad A\n100\n1\n", 1, 1, 1, "FALSE"},
        {"nobutton", "A\nLoad A\n32\n1\nB\nnobutton\n32\n2\n", 2, 1, 1, nullptr},
        {"an entry cut short", "A\nLoad A\n32\n", 0, 0, 1, nullptr},
    };
    for (const Case &c : cases) {
        if (c.text)
            dir.write("Qaps.def", c.text);
        else
            std::remove((dir.path() + "/Qaps.def").c_str());
        qaps_def_read();
        EXPECT_EQ(qaps_count, c.count) << c.what;
        EXPECT_EQ(qaps_buttons, c.buttons) << c.what;
        EXPECT_EQ(qaps_start_area, c.start) << c.what;
        EXPECT_EQ(c.report != nullptr, reports.saw(c.report ? c.report : "")) << c.what;
        reports.clear();
    }
    // The comment-like line became the button text, and the lines after it kept their places, so
    // 64 is still read as size code 2.
    dir.write("Qaps.def", "A\n;c\n64\n0\n");
    qaps_def_read();
    EXPECT_STREQ(qaps_table[0].button, ";c");
    EXPECT_EQ(qaps_table[0].size_code, 2);
    dir.write("Qaps.def", "A\nLoad A\n100\n4\n");
    qaps_def_read();
    reports.clear();
    // A bad key count gives size code 0 but does not spoil the rest of the entry, whose area is
    // still read.
    EXPECT_EQ(qaps_table[0].size_code, 0);
    EXPECT_EQ(qaps_table[0].reset_area, 4);

    // The table holds 36 entries. The first file is cut before F36 and fills it exactly with F0 to
    // F35, without a report. The full file has one more, which is dropped and reported.
    std::string many;
    for (int i = 0; i < 37; i++) many += "F" + std::to_string(i) + "\nB\n128\n0\n";
    dir.write("Qaps.def", many.substr(0, many.rfind("F36")));
    qaps_def_read();
    EXPECT_EQ(qaps_count, 36);
    EXPECT_FALSE(reports.saw("\"Too many QAPs in Qaps.def\" && 0"));
    dir.write("Qaps.def", many);
    qaps_def_read();
    EXPECT_EQ(qaps_count, 36);
    EXPECT_STREQ(qaps_table[35].folder, "F35");
    EXPECT_TRUE(reports.saw("\"Too many QAPs in Qaps.def\" && 0"));
    reports.clear();
}

// SetA goes to area 2 and SetB to area 3, which StartInArea also makes the current one at the end.
// The third entry names area 0 and is loaded nowhere, so area 1 keeps its own words.
TEST_F(OverlayLoad, FactoryLoadPutsEachSetInItsAreaAndStartsInTheStartArea) {
    make_set("SetA", "alpha", 22);
    make_set("SetB", "beta", 33);
    own_area();
    dir.write("Qaps.def",
              "StartInArea=3\nSetA\nA\n32\n2\nSetB\nnobutton\n128\n3\nSetA\nnobutton\n32\n0\n");
    qaps_def_read();
    qaps_factory_load();
    EXPECT_EQ(globals.Area.value, 3);
    EXPECT_EQ(read(COMM_AREA, {7}), "beta");
    EXPECT_EQ(status.b[40], 33);  // a quiet load keeps the set's settings
    ASSERT_EQ(area_switch(2, 0, 0), 1);
    EXPECT_EQ(read(COMM_AREA, {7}), "alpha");
    EXPECT_EQ(status.b[40], 22);
    ASSERT_EQ(area_switch(1, 0, 0), 1);
    EXPECT_EQ(read(COMM_AREA, {5}), "one");  // an area without a set is left alone
}

// A demo is listed by the text of its Area.1, cut to 25 characters: "Demo D02" with its 30 x's
// would be 38.
TEST_F(OverlayLoad, DemoFoldersAndTheirPages) {
    for (int i = 1; i <= 12; i++) {
        char name[16];
        snprintf(name, sizeof name, "D%02d", i);
        // D01 has no Area.1: it is listed under its folder name.
        if (i == 1)
            dir.write("VOC/DemoVOC/D01/x", "");
        else
            dir.write(std::string("VOC/DemoVOC/") + name + "/Area.1",
                      std::string("Demo ") + name + std::string(30, 'x'));
    }
    // A folder with a dot in its name is not listed, so the count stays at 12.
    dir.write("VOC/DemoVOC/No.Dot/Area.1", "dotted");
    ASSERT_EQ(demovoc_scan(), 1);
    ASSERT_EQ(demovoc_count, 12);
    std::vector<std::string> names;
    for (int i = 0; i < demovoc_count; i++) names.push_back(demovoc_table[i].name);
    EXPECT_EQ(names[0], "D01");
    EXPECT_EQ(std::count(names.begin(), names.end(), "dotted"), 0);
    for (const std::string &n : names) EXPECT_LE(n.size(), 25u);

    // The OVERLAY MENU's "Demo Vocabularies" (key 4 with no sets): pages of six.
    auto shown = [&](std::vector<InputItem> steps) {
        std::vector<InputItem> in = {CH('4')};
        in.insert(in.end(), steps.begin(), steps.end());
        in.push_back(FN(FN_SPEAK_DISPLAY));
        in.push_back(CH('9'));  // demo menu Cancel
        in.push_back(CH('9'));  // OVERLAY MENU Cancel
        getnext_script_for_test(in.data(), int(in.size()));
        g_said.clear();
        ovl_menu();
        // Drops whatever was spoken before the demo menu, so that the results of two calls can be
        // compared as whole strings.
        size_t at = g_said.find("Demo Overlay Menu");
        return at == std::string::npos ? std::string("<no menu>") : g_said.substr(at);
    };
    auto has = [](const std::string &s, const std::string &n) {
        return s.find(n) != std::string::npos;
    };
    std::string p1 = shown({});
    EXPECT_TRUE(has(p1, "D01") && has(p1, "Demo D06") && !has(p1, "Demo D07")) << p1;
    std::string p2 = shown({CH('7')});
    EXPECT_TRUE(has(p2, "Demo D07") && has(p2, "Demo D12") && !has(p2, "Demo D06")) << p2;
    // Twelve demos make two pages and paging wraps both ways: 7 twice returns to the first page,
    // and 8 from the first goes to the last.
    EXPECT_EQ(shown({CH('7'), CH('7')}), p1);
    EXPECT_EQ(shown({CH('8')}), p2);

    // Nineteen more folders make 31 candidates, and the scan stops at the table's limit.
    for (int i = 13; i <= 31; i++) dir.write("VOC/DemoVOC/E" + std::to_string(i) + "/Area.1", "e");
    demovoc_scan();
    EXPECT_EQ(demovoc_count, DEMOVOC_MAX);
}

}  // namespace
