// The overlay commands: dialog 119's lists, Set, Restore Default, Delete Unused, the overlay
// editor and the overlays of vocabulary sets as they are loaded.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Kbd_Olay.h"
#include "host/face.h"
#include "language/tutor.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "tests/device_support.h"
#include "tests/host/kbd_olay_support.h"
#include "tests/support.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/qaps.h"
#include "vocabulary/store.h"

// The icon browser's answers and the areas' names, scripted for the tests of this file.
namespace {
// Scripted answers for the icon browser, taken from the front, one for each call. An empty string
// makes that call return 0 with nothing chosen.
std::vector<std::string> g_icon_answers;
bool g_icons_scripted = false;
// Indexed directly by area number, so slot 0 is not used. A null slot lets the real name through.
// The pointers are stored as they are, so the text must outlive the test, as a literal does.
const char *g_area_names[7] = {};
}  // namespace
// The linker's --wrap option sends calls of the wrapped symbol to __wrap_ and leaves the real
// function reachable as __real_. The rest of the name is the C++ mangling of icon_choose(int, char
// *, char *), and extern "C" keeps it from being mangled again. If the signature changes, both
// names must change with it, or the calls no longer arrive here.
extern "C" int __real__Z11icon_chooseiPcS_(int start, char *name, char *label);
extern "C" int __wrap__Z11icon_chooseiPcS_(int start, char *name, char *label) {
    // The flag is set only between SetUp and TearDown, so other tests linked into the same program
    // still reach the real browser.
    if (!g_icons_scripted) return __real__Z11icon_chooseiPcS_(start, name, label);
    if (g_icon_answers.empty()) return 0;
    std::string a = g_icon_answers.front();
    g_icon_answers.erase(g_icon_answers.begin());
    if (a.empty()) return 0;
    // Cuts a long answer to ICON_NAME_SIZE including the terminator. The label buffer is left
    // untouched, so a caller sees there whatever it held before.
    snprintf(name, ICON_NAME_SIZE, "%s", a.c_str());
    return 1;
}
extern "C" void __real__Z13area_get_nameiPc(int area, char *out);
// Replaces the name of one area at a time: with only slot 4 set, area 4 gives the scripted text
// and areas 1 to 3 still go to the real function.
extern "C" void __wrap__Z13area_get_nameiPc(int area, char *out) {
    if (area >= 1 && area <= 6 && g_area_names[area]) {
        snprintf(out, AREA_NAME_LEN + 1, "%s", g_area_names[area]);
        return;
    }
    __real__Z13area_get_nameiPc(area, out);
}

namespace {

// Gives each test its own data folder and fake message box, dialogs and window, then checks
// afterwards that the command left its global state clean. Tests queue the answers and key presses
// first, run one command, and then compare files, the screen and the requests that the fakes
// recorded.
class OlayCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_device_screen_for_test();
        plat_set_msgbox(&box);
        plat_set_dialogs(&dialogs);
        plat_set_window(&win);
        globals.Area.value = 1;
        db_subdir[0] = 0;
        in_menu = 0;
        in_get_entry = 0;
        // Key k uses icon record k, so a test that picks key 3 can look for the result in
        // icontab[3].
        for (int k = 0; k < N_KEYS; k++) keytab[k][KEYREC_ICON] = uint8_t(k);
        memset(icontab, 0, sizeof icontab);
        data.write("VOC/.keep", "");
        g_icons_scripted = true;
        g_icon_answers.clear();
        for (auto &n : g_area_names) n = nullptr;
        demovoc_count = 0;
    }
    // Runs before the fixture's members are destroyed, so the platform pointers are cleared while
    // the fakes they point to still exist.
    void TearDown() override {
        g_icons_scripted = false;
        for (auto &n : g_area_names) n = nullptr;
        demovoc_count = 0;
        // Checked after each test here: a command that returns early without ending the editor or
        // menu state fails, even if its own expectations hold.
        EXPECT_EQ(olay_editing, 0);
        EXPECT_EQ(in_menu, 0);
        plat_set_window(nullptr);
        plat_set_dialogs(nullptr);
        plat_set_msgbox(nullptr);
    }
    // The bitmap goes through a string built from iterators because its bytes include zeros, which
    // would end a C string early.
    void put(const std::string &name, const RgbImage &img) {
        std::vector<uint8_t> f = make_bmp(img, {});
        data.write(name, std::string(f.begin(), f.end()));
    }
    // The same seed must give the same picture, since tests write pic(1) to a file and later build
    // it again to compare with the screen.
    RgbImage pic(int seed) { return test_picture(OLAY_W, OLAY_H, 24, seed); }
    // Compares every third pixel in both directions, 247 x 105 points of the 739 x 315 overlay.
    // That tells whole pictures apart quickly, but a change confined to skipped pixels goes
    // unnoticed.
    bool face_shows(const RgbImage &img) {
        for (int y = 0; y < OLAY_H; y += 3)
            for (int x = 0; x < OLAY_W; x += 3)
                if (disp_pixel(OLAY_X + x, OLAY_Y + y) != img.px[size_t(y) * OLAY_W + x])
                    return false;
        return true;
    }
    // Needs at least one list to have been shown, because back() on an empty vector is undefined.
    const ListRequest &last_list() { return dialogs.lists.back(); }

    TempDataFolder data;
    ReportCatcher reports;
    FakeMsgBox box;
    FakeDialogs dialogs;
    FakeWindow win;
};

// Toolbox, work file and text file appear in no list. Bitmaps used by a set appear under the set's
// area name: Used.BMP as "Set One", Zeta.BMP as "Demo Zeta". Mode 5 drops those two as well as
// Blank128, which leaves Mine.
TEST_F(OlayCommands, DialogListsByMode) {
    for (const char *f : {"Blank128.BMP", "TOOLBOX.bmp", "tempfile.BMP", "Mine.bmp", "Used.BMP",
                          "Zeta.BMP", "notes.txt"})
        data.write(std::string("OverlayBMP/") + f, "x");
    // The lower-case name shows where mode 3 gets its row: it expects "blank128", while the other
    // modes show "Blank128" from the folder above.
    data.write("OverlayBMP/DEFAULT/blank128.bmp", "x");
    // Differs in case from Used.BMP on purpose: the match between a set and its bitmap must ignore
    // case.
    data.write("VOC/Set1/OVERLAY.1", "used.BMP");
    data.write("VOC/Set1/AREA.1", "Set One");
    data.write("VOC/DemoVOC/D1/OVERLAY.1", "Zeta.BMP");
    data.write("VOC/DemoVOC/D1/AREA.1", "Demo Zeta");
    struct Case {
        int mode;
        std::vector<std::string> rows;
        const char *prompt;
        bool sizes;
    } cases[] = {
        {1,
         {"Blank128", "Mine", "Set One", "Demo Zeta"},
         "Select Keyboard Overlay Bitmap to work with",
         true},
        {2,
         {"Blank128", "Mine", "Set One", "Demo Zeta"},
         "Select Keyboard Overlay Bitmap to Display",
         false},
        {3, {"blank128"}, "Select Keyboard Overlay Bitmap to Restore", false},
        {4,
         {"Blank128", "Mine", "Set One", "Demo Zeta"},
         "Select Keyboard Overlay to Use as Template",
         false},
        {5, {"Mine"}, "Select Overlay Bitmap to Delete", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(olay_choose_bitmap(c.mode), nullptr) << c.mode;  // cancelled
        EXPECT_EQ(last_list().title, "Keyboard Overlay Bitmaps");
        EXPECT_EQ(last_list().prompt, c.prompt);
        EXPECT_EQ(last_list().rows, c.rows) << c.mode;
        EXPECT_EQ(!last_list().group.empty(), c.sizes) << c.mode;
    }
    EXPECT_EQ(last_list().group.empty(), true);
    EXPECT_EQ(dialogs.lists[0].options,
              (std::vector<std::string>{"128 keys", "64 keys", "32 keys"}));

    // A display name stands for its bitmap; the size comes from the checked button.
    dialogs.list_answers = {2};
    // Counts from 0, so 2 is the third button, "32 keys", and olay_edit_size becomes 3. The list
    // answer 2 is likewise the third row, "Set One".
    dialogs.list_option = 2;
    const char *chosen = olay_choose_bitmap(1);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen, "Used");
    EXPECT_STREQ(olay_chosen_list_name, "Set One");
    EXPECT_EQ(olay_edit_size, 3);
    // This global outlives the test, so it is put back to null by hand.
    olay_chosen_list_name = nullptr;
}

// The rows come in name order, Good, Ninechars, Other, Wide, which gives the answers 3, 1 and 2
// below. Both refusals must leave OVERLAY.1 as it was.
TEST_F(OlayCommands, SetTakesTheBitmapAndKeepsTheOldNameWhenItFails) {
    put("OverlayBMP/Good.BMP", pic(1));
    put("OverlayBMP/Other.BMP", pic(2));
    // One pixel too wide, the smallest error the size check has to catch.
    put("OverlayBMP/Wide.BMP", test_picture(OLAY_W + 1, OLAY_H, 24));
    put("OverlayBMP/Ninechars.BMP", pic(3));
    for (const char *n : {"Good", "Other", "Wide"}) data.write(std::string(n) + "Icons.txt", "");
    data.write("VOC/OVERLAY.1", "Good.BMP");
    ASSERT_EQ(olay_load_bitmap(0), 1);

    dialogs.list_answers = {3};  // Wide
    olay_cmd_set();
    EXPECT_EQ(data.read("VOC/OVERLAY.1"), "Good.BMP");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Keyboard Overlay BMPs must be 739 x 315");
    EXPECT_TRUE(face_shows(pic(1)));

    box.shown.clear();
    dialogs.list_answers = {1};  // Ninechars
    olay_cmd_set();
    ASSERT_EQ(box.shown.size(), 1u);
    // The text is compared exactly, including the two spaces before "must".
    EXPECT_EQ(box.shown[0].text, "Overlay BMP names  must be 8 or fewer characters in length!");
    EXPECT_EQ(data.read("VOC/OVERLAY.1"), "Good.BMP");

    dialogs.list_answers = {2};  // Other
    olay_cmd_set();
    EXPECT_EQ(data.read("VOC/OVERLAY.1"), "Other.BMP");
    EXPECT_TRUE(face_shows(pic(2)));
}

// The picture comes from OverlayBMP/DEFAULT and the icon index from IconIndexes. Since Pic is the
// overlay in use, the screen and the icon table must follow the files without a separate load.
TEST_F(OlayCommands, RestoreDefaultCopiesTheFactoryFilesAndRedrawsTheCurrentOne) {
    put("OverlayBMP/Pic.BMP", pic(1));
    put("OverlayBMP/DEFAULT/pic.bmp", pic(2));
    data.write("PicIcons.txt", "A1 OLD\r\n");
    data.write("IconIndexes/PicIcons.txt", "A1 NEW\r\n");
    data.write("VOC/OVERLAY.1", "Pic.BMP");
    ASSERT_EQ(olay_load_bitmap(1), 1);

    dialogs.list_answers = {0};
    olay_cmd_restore_default();
    EXPECT_EQ(data.read("OverlayBMP/Pic.BMP"), data.read("OverlayBMP/DEFAULT/pic.bmp"));
    EXPECT_EQ(data.read("PicIcons.txt"), "A1 NEW\r\n");
    EXPECT_TRUE(face_shows(pic(2)));
    EXPECT_STREQ(reinterpret_cast<char *>(&icontab[0][ICONREC_FILE]), "NEW");
}

// No OVERLAY.1 file names Old.BMP, so it counts as unused and is row 0 of the list.
TEST_F(OlayCommands, DeleteUnusedRemovesTheBitmapAndItsIndex) {
    put("OverlayBMP/Old.BMP", pic(1));
    data.write("OldIcons.txt", "A1 X\r\n");
    dialogs.list_answers = {0};
    olay_cmd_delete_unused();
    EXPECT_FALSE(data.exists("OverlayBMP/Old.BMP"));
    EXPECT_FALSE(data.exists("OldIcons.txt"));
    EXPECT_TRUE(box.shown.empty());  // no confirmation
}

TEST_F(OlayCommands, PrintInstructionsShowTheirThreeTexts) {
    olay_print_instructions();
    ASSERT_EQ(dialogs.infos.size(), 1u);
    EXPECT_EQ(dialogs.infos[0].first, "Keyboard Overlay Print Instructions");
    ASSERT_EQ(dialogs.infos[0].second.size(), 3u);
    EXPECT_EQ(dialogs.infos[0].second[0],
              "Printer setup to print out a rough overlay\nfor your Kelvador device:");
}

// ---- the editor ----

TEST_F(OlayCommands, KeyPickTakesKeysOkCancelAndBeepsTheRest) {
    // Values in keys arrive as device keys and pc as a waiting PC key. Device keys 128 and 129 are
    // OK and Cancel, and Enter (13) and Escape (27) give the same two results. The 140 is refused
    // with a beep, and picking goes on to 37.
    struct Case {
        std::vector<int> keys;
        unsigned pc;
        int want;
    } cases[] = {
        {{140, 37}, 0, 37}, {{128}, 0, 128}, {{129}, 0, 129}, {{}, 13, 128}, {{}, 27, 129},
    };
    for (const Case &c : cases) {
        for (int k : c.keys) PushKey(k, 1);
        // Set in each round, also to 0, so a PC key from one case cannot answer the next.
        pending_pc_key = c.pc;
        EXPECT_EQ(olay_pick_key(), c.want);
    }
    EXPECT_EQ(win.beeps, 1);  // the 140
}

TEST_F(OlayCommands, CreateIconIndexOnTheCurrentOverlayUpdatesTheKeys) {
    put("OverlayBMP/Cur.BMP", pic(1));
    put("OverlayBMP/Other.BMP", pic(2));
    data.write("VOC/OVERLAY.1", "Cur.BMP");
    data.write("CurIcons.txt", "A1 ONE\r\n");
    ASSERT_EQ(olay_load_bitmap(1), 1);

    // Key 3 gets DOG, then OK; on the current overlay the key table's icons take it.
    dialogs.list_answers = {0};
    g_icon_answers = {"DOG"};
    PushKey(3, 1);
    PushKey(128, 1);
    olay_cmd_create_edit(1);
    std::string idx = data.read("CurIcons.txt");
    // Keys before the edited one get a line even without an icon. The four lines take 8 + 5 + 5 +
    // 8 = 26 characters, and key 3 is column D of row 1.
    EXPECT_EQ(idx.substr(0, 26), "A1 ONE\r\nB1 \r\nC1 \r\nD1 DOG\r\n");
    EXPECT_STREQ(reinterpret_cast<char *>(&icontab[3][ICONREC_FILE]), "DOG");

    // On another overlay only its file changes.
    dialogs.list_answers = {1};
    g_icon_answers = {"CAT"};
    PushKey(0, 1);
    PushKey(128, 1);
    olay_cmd_create_edit(1);
    EXPECT_EQ(data.read("OtherIcons.txt").substr(0, 7), "A1 CAT\r");
    // Key 0 was changed to CAT in Other's index, but the table still holds ONE from the current
    // overlay.
    EXPECT_STREQ(reinterpret_cast<char *>(&icontab[0][ICONREC_FILE]), "ONE");
    EXPECT_TRUE(face_shows(pic(1)));
}

TEST_F(OlayCommands, CancelledEditorLeavesTheFilesAndRemovesTheWorkCopy) {
    put("OverlayBMP/Ed.BMP", pic(1));
    data.write("EdIcons.txt", "A1 ONE\r\n");
    data.write("VOC/OVERLAY.1", "Ed.BMP");
    std::string before = data.read("OverlayBMP/Ed.BMP");
    dialogs.list_answers = {0};
    g_icon_answers = {"DOG"};
    PushKey(0, 1);
    // Cancel comes after an icon was already placed, so there is a real change to throw away.
    PushKey(129, 1);
    olay_cmd_create_edit(0);
    EXPECT_EQ(data.read("OverlayBMP/Ed.BMP"), before);
    EXPECT_EQ(data.read("EdIcons.txt"), "A1 ONE\r\n");
    EXPECT_FALSE(data.exists("OverlayBMP/TEMPFILE.BMP"));
}

// Covers both ways of saving: a typed name makes a new bitmap and index and leaves the chosen one
// alone, while Cancel at the name question overwrites the chosen one.
TEST_F(OlayCommands, EditorWritesUnderANewNameOrIntoTheChosenBitmap) {
    put("OverlayBMP/Ed.BMP", pic(1));
    put("OverlayBMP/Taken.BMP", pic(2));
    data.write("VOC/OVERLAY.1", "Ed.BMP");
    std::string before = data.read("OverlayBMP/Ed.BMP");

    // A name that is taken beeps and asks again; then a new name.
    dialogs.list_answers = {0};
    g_icon_answers = {"DOG"};
    PushKey(0, 1);
    PushKey(128, 1);
    std::vector<InputItem> name;
    for (char c : std::string("Taken\r")) name.push_back(CH(c));
    for (char c : std::string("Fresh\r")) name.push_back(CH(c));
    getnext_script_for_test(name.data(), int(name.size()));
    // The count so far is kept, so the check below sees just the beep for the taken name.
    int beeps = win.beeps;
    olay_cmd_create_edit(0);
    EXPECT_EQ(win.beeps, beeps + 1);
    EXPECT_TRUE(data.exists("OverlayBMP/Fresh.BMP"));
    EXPECT_EQ(data.read("FreshIcons.txt").substr(0, 7), "A1 DOG\r");
    EXPECT_EQ(data.read("OverlayBMP/Ed.BMP"), before);
    EXPECT_EQ(data.read("OverlayBMP/Taken.BMP"), bmp_file_of(pic(2)));
    EXPECT_FALSE(data.exists("OverlayBMP/TEMPFILE.BMP"));
    // A plain copy of Ed.BMP would be equal, so the difference proves that the icon was drawn into
    // the new file.
    EXPECT_NE(data.read("OverlayBMP/Fresh.BMP"), before);

    // Cancel at the name question writes into the chosen bitmap.
    dialogs.list_answers = {0};
    g_icon_answers = {"CAT"};
    // Rows hold 16 keys, so key 16 is the first of the second row and its index line starts with
    // A2.
    PushKey(16, 1);
    PushKey(128, 1);
    std::vector<InputItem> cancel = {K(129)};
    getnext_script_for_test(cancel.data(), int(cancel.size()));
    olay_cmd_create_edit(0);
    EXPECT_NE(data.read("OverlayBMP/Ed.BMP"), before);
    EXPECT_NE(data.read("EdIcons.txt").find("A2 CAT\r\n"), std::string::npos);
    EXPECT_FALSE(data.exists("OverlayBMP/TEMPFILE.BMP"));
    // Drops the input script, which would otherwise stay set for later tests.
    getnext_reset_for_test();
}

TEST_F(OlayCommands, EditorBeepsWhileAMenuRuns) {
    in_menu = 1;
    int beeps = win.beeps;
    olay_cmd_create_edit(0);
    EXPECT_EQ(win.beeps, beeps + 1);
    EXPECT_TRUE(dialogs.lists.empty());
    // Must be reset here, because TearDown expects 0.
    in_menu = 0;
}

// ---- vocabulary sets ----

class OlayVocLoad : public OlayCommands {
  protected:
    // Makes Cur the overlay in use, with different pictures for an ordinary set and two demo sets,
    // so each test can tell from OVERLAY.1 or the screen whether a switch took place.
    void SetUp() override {
        OlayCommands::SetUp();
        put("OverlayBMP/Cur.BMP", pic(1));
        put("OverlayBMP/SetPic.BMP", pic(2));
        put("OverlayBMP/DemoPic.BMP", pic(3));
        data.write("VOC/OVERLAY.1", "Cur.BMP");
        data.write("VOC/Set1/OVERLAY.1", "SetPic.BMP");
        data.write("VOC/DemoVOC/Plain/OVERLAY.1", "DemoPic.BMP");
        data.write("VOC/DemoVOC/LXFG1/OVERLAY.1", "DemoPic.BMP");
        for (const char *n : {"Cur", "SetPic", "DemoPic"})
            data.write(std::string(n) + "Icons.txt", "");
        ASSERT_EQ(olay_load_bitmap(0), 1);
    }
    // The demo counts as loaded when an area carries the name listed for it, so both the set's
    // Area.1 file and the area's name get the same text.
    void lexiforge_in_area(int area) {
        data.write("VOC/DemoVOC/LXFG1/Area.1", "Lexiforge Demo");  // what demovoc_scan lists
        g_area_names[area] = "Lexiforge Demo";
    }
};

TEST_F(OlayVocLoad, ASetOutsideDemoVocTakesItsOverlayAndSetsLoaded) {
    int loaded = 0;
    // Starts at 1 so that the check below proves the load clears it.
    it_is_search_db = 1;
    EXPECT_EQ(olay_on_voc_load("Set1", &loaded), 1);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(it_is_search_db, 0);
    EXPECT_EQ(data.read("VOC/OVERLAY.1"), "SetPic.BMP");
    EXPECT_TRUE(face_shows(pic(2)));
    EXPECT_STREQ(olay_current_name, "SetPic.BMP");
    EXPECT_EQ(db_subdir[0], 0);
}

TEST_F(OlayVocLoad, ADemoSetTakesItsOverlayQuietly) {
    int loaded = 0;
    EXPECT_EQ(olay_on_voc_load("DemoVOC\\Plain", &loaded), 1);
    // Unlike a set outside DemoVOC, a demo set returns 1 but leaves the caller's flag alone.
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(data.read("VOC/OVERLAY.1"), "DemoPic.BMP");
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(OlayVocLoad, TheAddOnDemoAsksFirstAndNoChangesNothing) {
    int loaded = 0;
    box.answers = {IDNO};
    EXPECT_EQ(olay_on_voc_load("DemoVOC\\LXFG1", &loaded), 0);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, prompt_text(384));
    EXPECT_EQ(box.shown[0].caption, prompt_text(430));
    EXPECT_EQ(data.read("VOC/OVERLAY.1"), "Cur.BMP");
}

TEST_F(OlayVocLoad, ReplacingTheLexiforgeDemoAsksAndNoChangesNothing) {
    lexiforge_in_area(4);
    // Area 0 finds the demo although it is in area 4, while asking for area 3 does not.
    EXPECT_EQ(olay_demo_voc_loaded(0, 0, 1), 1);
    EXPECT_EQ(olay_demo_voc_loaded(3, 0, 1), 0);
    int loaded = 0;
    box.answers = {IDNO};
    EXPECT_EQ(olay_on_voc_load("Set1", &loaded), 0);
    EXPECT_EQ(loaded, 0);
    // A count of one also shows that the two quiet checks above opened no box.
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].caption, "Erase Lexiforge");
    EXPECT_EQ(data.read("VOC/OVERLAY.1"), "Cur.BMP");

    // Asked before the caller's erase, the load itself does not ask again.
    box.shown.clear();
    box.answers = {IDNO};
    EXPECT_EQ(olay_voc_load_ask("Set1"), 0);
    EXPECT_EQ(box.shown.size(), 1u);
}

// With 0 as the last argument the check also shows a message when it finds the demo. Area 1 has
// another name, so the result there is 0.
TEST_F(OlayVocLoad, LoudDemoCheckNamesTheArea) {
    lexiforge_in_area(2);
    EXPECT_EQ(olay_demo_voc_loaded(2, 410, 0), 1);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(olay_demo_voc_loaded(1, 410, 0), 0);
}

}  // namespace
