// The vocabulary reports, the key details and the vocabulary look-up, written into a fake
// display that keeps every text and key picture in order.

#include <cstring>
#include <deque>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "host/VocList.h"
#include "host/quorvel.h"
#include "language/tutor.h"
#include "platform/clipboard.h"
#include "platform/dialog.h"
#include "platform/registry.h"
#include "tests/vocabulary/activity_fixture.h"

namespace {

// What each key picture showed, by its position in the document.
struct Pic {
    std::string label, icon;
};
// Points at the running fixture's map from SetUp until TearDown. While it is null the two wrappers
// below still put their pictures but record nothing.
std::map<long, Pic> *g_pics = nullptr;

// The start of the selection, which is the caret's place when nothing is selected. Without a
// display it gives 0.
long caret_of_display() {
    long s = 0, e = 0;
    if (vl_richedit) vl_richedit->get_sel(&s, &e);
    return s;
}

}  // namespace

// The linker's --wrap names of vl_put_icon and vl_put_cell: the pictures are recorded, then
// the module's own functions put them.
extern "C" {
// With --wrap, the linker sends calls of a symbol to __wrap_ plus its name and keeps the module's
// function under __real_ plus its name. The C++ symbol itself starts with _Z, which gives the
// second pair of underscores. The names are already mangled, so extern "C" is needed to stop the
// compiler from mangling them again; a changed parameter list changes the names too.
long __real__Z11vl_put_iconPKcS0_(const char *label, const char *icon);
long __real__Z11vl_put_cellPKc(const char *icon);
long __wrap__Z11vl_put_iconPKcS0_(const char *label, const char *icon) {
    // Read before the module's function runs: putting the picture moves the caret on, and the map
    // needs the place where the picture went in.
    long at = caret_of_display();
    long r = __real__Z11vl_put_iconPKcS0_(label, icon);
    // A null label or icon is kept as an empty string, so doc() can compare both without a null
    // test. The entry is written whatever the call returned, and a later picture at the same
    // position overwrites it.
    if (g_pics) (*g_pics)[at] = {label ? label : "", icon ? icon : ""};
    return r;
}
long __wrap__Z11vl_put_cellPKc(const char *icon) {
    long at = caret_of_display();
    long r = __real__Z11vl_put_cellPKc(icon);
    if (g_pics) (*g_pics)[at] = {"", icon ? icon : ""};
    return r;
}
}

namespace {

// A deque, because emplace_back leaves the addresses of its earlier elements as they are.
// vl_richedit and pointers kept by a test stay good when the next report makes another control.
std::deque<FakeRichText> *g_made = nullptr;
RichText *make_fake() {
    g_made->emplace_back();
    return &g_made->back();
}

// The registry key under which the fixture writes ShowLabels and ShowInstructions, each as one
// binary byte.
const std::string kPrefs =
    "HKEY_LOCAL_MACHINE\\Software\\Talvenor Company\\Kelvador ZAVO\\Preferences";

// Runs the reports against fakes for the clipboard, the dialogs and the rich text control, on top
// of the vocabulary that ActivityFixture sets up. The module keeps its state in globals that
// outlive a test, so SetUp puts them back to a known start and TearDown takes out the pointers to
// the fixture's members.
struct VocReports : ActivityFixture {
    void SetUp() override {
        ActivityFixture::SetUp();
        // The registry is loaded from this test's own folder, so values written by one test do not
        // reach the next one or the user's settings.
        setenv("XDG_CONFIG_HOME", (dir.path() + "/cfg").c_str(), 1);
        ASSERT_TRUE(registry().load(dir.path() + "/cfg/registry.reg"));
        // The documents expected below are those written with ShowInstructions at 0 and ShowLabels
        // at 1. Changing either setting here means going through the expected texts again.
        instructions(false);
        uint8_t on = 1;
        registry().set_binary(kPrefs, "ShowLabels", &on, 1);
        pref_show_labels(1);
        plat_set_clipboard(&clip);
        plat_set_dialogs(&dialogs);
        g_made = &made;
        g_pics = &pics;
        // The second function, called to destroy a control, does nothing: the controls belong to
        // the deque and live as long as the fixture, so a test can still look at one that the
        // module has let go.
        plat_set_richtext_maker({make_fake, [](RichText *) {}});
        vl_richedit = nullptr;
        vl_shown = vl_read_only = 0;
        vl_report_cmd = 0;
        vl_device_picture.Clear();
        memset(vl_wav_list, 0, sizeof vl_wav_list);
        wwi_core_only = 0;
        // Opens the search database that index() and the look-up tests work on; TearDown ends it
        // with it_area_free.
        it_area_init(1);
    }
    // The keys and activities are freed first, while the fixture's vocabulary is still there. Then
    // the globals that point into this object are cleared, before its members are destroyed, and
    // the base fixture comes last.
    void TearDown() override {
        vl_free_keys();
        vl_free_activities();
        vl_richedit = nullptr;
        g_pics = nullptr;
        plat_set_richtext_maker({});
        plat_set_clipboard(nullptr);
        plat_set_dialogs(nullptr);
        registry().clear();
        it_area_free();
        ActivityFixture::TearDown();
    }
    void instructions(bool on) {
        uint8_t v = on ? 1 : 0;
        registry().set_binary(kPrefs, "ShowInstructions", &v, 1);
    }
    // Needs a display that make_fake made: the cast is not checked, and a null vl_richedit must be
    // ruled out by the test before.
    FakeRichText &control() { return *static_cast<FakeRichText *>(vl_richedit); }
    // The document from a position: each key picture as {label|icon}, an empty cell as E.
    std::string doc(long from = 0) {
        std::string out;
        FakeRichText &c = control();
        // Walks the picture list side by side with the text, so it relies on the pictures being in
        // order of position. Pictures before the starting position are passed over.
        size_t next = 0;
        for (long i = from; i < c.length(); i++) {
            while (next < c.pictures.size() && c.pictures[next].first < i) next++;
            // A picture takes up one character of the text. That character is replaced by the
            // picture's description and not copied as well.
            if (next < c.pictures.size() && c.pictures[next].first == i) {
                // A picture that came in by another way than the two wrapped functions has no
                // entry and shows as {?}. The map is not emptied between reports, so an entry from
                // an earlier report at the same position would be shown in its place.
                auto it = pics.find(i);
                if (it == pics.end())
                    out += "{?}";
                else if (it->second.label.empty() && it->second.icon.empty())
                    out += "E";
                else
                    out += "{" + it->second.label + "|" + it->second.icon + "}";
            } else {
                // Ordinary text is copied as it stands, line ends included, so the expected
                // strings pin each blank and newline.
                out += c.text[size_t(i)];
            }
        }
        return out;
    }
    // Writes straight into the icon's record, cut to the field with its closing null. Without a
    // file argument the file name is emptied, and the reports then show the icon by name alone.
    static void name_icon(int icon, const char *name, const char *file = "") {
        snprintf(reinterpret_cast<char *>(&icontab[icon][ICONREC_NAME]), ICON_NAME_SIZE, "%s",
                 name);
        snprintf(reinterpret_cast<char *>(&icontab[icon][ICONREC_FILE]), ICON_NAME_SIZE, "%s",
                 file);
    }
    // Makes a file that holds just the four letters RIFF, which is enough because the reports list
    // recordings without playing them here. The name is a letter and the sequence in hexadecimal:
    // M0703 belongs to the icons 7 and 3. The reports write the same path with backslashes.
    void recording(const std::string &hex) { dir.write("RSP/1/" + hex + ".WAV", "RIFF"); }

    FakeClipboard clip;
    FakeDialogs dialogs;
    std::deque<FakeRichText> made;
    std::map<long, Pic> pics;
};

// ---- the sequence reports

TEST_F(VocReports, EndsWithAnIconNoSequenceEndsWithGivesTheMessageAndClosesTheDisplay) {
    name_icon(7, "HOUSE");
    ASSERT_EQ(store(COMM_AREA, {7, 3}, "home"), DB_OK);  // starts with HOUSE, does not end so
    // The report takes its icon from this setting and not from an argument, so it has to be set
    // before the command runs.
    vl_set_report_icon(7);
    EXPECT_EQ(vl_display_options(32731), 0);
    // Exactly one message: the display made for the report goes away without a question about
    // saving it.
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "No Core Vocabulary Sequences Ending With HOUSE for Area 1");
    EXPECT_EQ(vl_richedit, nullptr);
    EXPECT_EQ(vl_shown, 0);
}

TEST_F(VocReports, CoreSequencesByIconWithTheirMessagesAndRecordings) {
    name_icon(7, "HOUSE");
    name_icon(3, "BIG");
    ASSERT_EQ(store(COMM_AREA, {7, 3}, "a big house that we live in every day of the year"), DB_OK);
    ASSERT_EQ(store(COMM_AREA, {3, 7}, "large home"), DB_OK);
    // This sequence has no HOUSE in it. It must stay out of the three reports below, which compare
    // the whole body.
    ASSERT_EQ(store(COMM_AREA, {3}, "big"), DB_OK);
    recording("M0703");
    // A location is a letter for the column and a number for the row, 16 to a row: icon 7 gives H1
    // and icon 3 gives D1. The third report lists 3,7 before 7,3 although they were stored the
    // other way round, so the order is that of the sequences. An entry without a recording keeps
    // an empty line in its place.
    struct Case {
        int command;
        const char *body;
    } cases[] = {
        {32730,
         "Area 1 - Core Vocabulary Sequences Starting With HOUSE\n\n HOUSE  (H1)  BIG  (D1)  \n "
         "a big house that we live in every day of the year\n\n RSP\\1\\M0703.WAV\n\n "},
        {32731,
         "Area 1 - Core Vocabulary Sequences Ending With HOUSE\n\n BIG  (D1)  HOUSE  (H1)  "
         "\n large home\n\n \n "},
        {32732,
         "Area 1 - Core Vocabulary Sequences Containing HOUSE\n\n BIG  (D1)  HOUSE  (H1)  \n large "
         "home\n\n \n HOUSE  (H1)  BIG  (D1)  \n a big house that we live in every day of the "
         "year\n\n RSP\\1\\M0703.WAV\n\n "},
    };
    // From the second round on a writable report is already up, so the command has to replace it
    // as well as write its own. The body is compared from vl_body_start, which leaves out what
    // stands before the heading.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        vl_set_report_icon(7);
        ASSERT_EQ(vl_display_options(c.command), 1);
        EXPECT_EQ(doc(vl_body_start), c.body);
        EXPECT_EQ(vl_shown, 1);
        EXPECT_EQ(vl_read_only, 0);
    }
    // The recording is offered with the first 32 characters of its message.
    ASSERT_EQ(vl_wav_count(), 1);
    EXPECT_STREQ(vl_wav_list[0].name, "a big house that we live in ever");
    // The letter and the count match the file name M0703, which has an M and two pairs of
    // hexadecimal digits.
    EXPECT_EQ(vl_wav_list[0].count, 2u);
    EXPECT_EQ(vl_wav_list[0].letter, uint32_t('M'));
    // Command 32706 is on once a report has listed a recording.
    EXPECT_TRUE(win.enabled[32706]);
}

TEST_F(VocReports, DynamicActivitiesByIconWriteTheirLinks) {
    name_icon(7, "HOUSE");
    make(2, "Home", 1, 1, "hm");
    put_key(2, 0, 0, "door", "Door");
    ASSERT_EQ(store(COMM_AREA, {7}, "house"), DB_OK);
    // A link is stored under L and the icons, with the activity number in two bytes, high byte
    // first. The length must be given, because a string made from the literal alone would end at
    // the leading zero byte.
    ASSERT_EQ(store(ACT_AREA, {'L', 7}, std::string("\0\2", 2)), DB_OK);
    ASSERT_EQ(store(ACT_AREA, {'L', 9, 7}, std::string("\0\2", 2)), DB_OK);  // no core message
    vl_set_report_icon(7);
    ASSERT_EQ(vl_display_options(32734), 1);
    EXPECT_EQ(
        doc(vl_body_start),
        "Area 1 - Dynamic Activities Ending With HOUSE\n\n HOUSE  (H1)  Activity{Home|hm}\n\n "
        "I9  (J1)  HOUSE  (H1)  Activity{Home|hm}\n\n ");
    // Icon 9 has been given no name, so its own name I9 appears. The link 7 alone does not start
    // with it and drops out, which leaves one entry.
    vl_set_report_icon(9);
    ASSERT_EQ(vl_display_options(32733), 1);
    EXPECT_EQ(doc(vl_body_start),
              "Area 1 - Dynamic Activities Starting With I9\n\n I9  (J1)  HOUSE  (H1)  "
              "Activity{Home|hm}\n\n ");
    EXPECT_EQ(vl_wav_count(), 0);
}

TEST_F(VocReports, EmptyUserAreaKinds) {
    EXPECT_EQ(vl_area_lacks_vocab(3), 1);
    EXPECT_EQ(vl_area_lacks_vocab(7), 1);
    EXPECT_EQ(vl_area_lacks_vocab(8), 1);
    // The first element is 200, above the 128 locations of the keyboard, so the record does not
    // count as core vocabulary and kind 8 still reports nothing to show.
    ASSERT_EQ(store(COMM_AREA, {200, 1}, "not a core sequence"), DB_OK);
    EXPECT_EQ(vl_area_lacks_vocab(8), 1);
    ASSERT_EQ(store(COMM_AREA, {5}, "five"), DB_OK);
    make(1, "One");
    // With a core message and a link in place, the kinds 3, 7 and 8 change to 0. Kind 5 is not
    // satisfied by these records and stays 1.
    ASSERT_EQ(store(ACT_AREA, {'L', 5}, std::string("\0\1", 2)), DB_OK);
    EXPECT_EQ(vl_area_lacks_vocab(3), 0);
    EXPECT_EQ(vl_area_lacks_vocab(7), 0);
    EXPECT_EQ(vl_area_lacks_vocab(8), 0);
    EXPECT_EQ(vl_area_lacks_vocab(5), 1);
}

// ---- the Activities dialog and Specific Activity

TEST_F(VocReports, ActivitiesSortFromTheirFirstLetterOrDigit) {
    // The numbers run against the expected order, so a list left in order of number would fail.
    // The sort starts at 3 for " 3 word" and at b for "(b)", which puts the latter between Apple
    // and zebra; the names themselves come back unchanged.
    make(1, "zebra");
    make(2, " 3 word");
    make(3, "...");
    make(4, "Apple");
    make(5, "(b)");
    make(6, "empty", 0);  // no frame: not offered
    std::vector<std::string> names;
    for (VlActivity *a : vl_sorted_activities()) names.push_back(a->name);
    // "..." compares whole and sorts before the digits.
    EXPECT_EQ(names, (std::vector<std::string>{"...", " 3 word", "Apple", "(b)", "zebra"}));
}

TEST_F(VocReports, ActivitiesDialogRowsAndCancelGiveTheFaceBack) {
    make(1, "One", 1, 1, "one");
    make(2, "Two", 1, 1, "two");
    // A known colour goes on the device face first. If the dialog drew its row pictures there and
    // did not put the face back, the pixel at 5,5 would differ afterwards.
    disp_fill_rect(0, 0, 20, 20, 3);
    uint32_t face = disp_pixel(5, 5);
    // No answer has been queued in picture_answers, so the fake dialog returns as cancelled and no
    // report may be opened.
    vl_activities_dialog(32728);
    ASSERT_EQ(dialogs.picture_lists.size(), 1u);
    const PictureListRequest &r = dialogs.picture_lists[0];
    EXPECT_EQ(r.title, "Select an activity ");
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].text, "One");
    EXPECT_EQ(r.rows[0].picture.w, 73);
    EXPECT_EQ(r.rows[0].picture.h, 62);
    EXPECT_EQ(disp_pixel(5, 5), face);
    EXPECT_EQ(vl_richedit, nullptr);
}

TEST_F(VocReports, SpecificActivityRowsLinksAndNoLinks) {
    // Two frames of eight keys each. In the expected rows the keys 2 and 5 stand at the third and
    // sixth place of the first row, with E for the empty ones, and key 0 opens the second row.
    make(3, "Pets", 2, 1, "pet");
    put_key(3, 0, 2, "cat", "K2");
    put_key(3, 0, 5, "dog", "K5");
    put_key(3, 1, 0, "fish");  // no label: its message is the label
    // Answers the dialog with its first row, which is Pets because it is the one activity here.
    dialogs.picture_answers = {0};
    vl_activities_dialog(32728);
    ASSERT_NE(vl_richedit, nullptr);
    EXPECT_EQ(vl_read_only, 1);
    EXPECT_EQ(vl_report_cmd, 32728u);
    std::string d = doc(vl_body_start);
    // rfind with position 0 can match just at the start, so this tests that the document begins
    // with the text. What follows is searched with find.
    EXPECT_EQ(d.rfind("Area 1 - Activity Pets Definition\n\n {Pets|pet}\n EE{K2|}EE{K5|}EE\n "
                      "{fish|}EEEEEEE\n \n ",
                      0),
              0u)
        << d;
    // Rows and keys are counted from 1 in the details: key 2 of the first frame is Row 1 Key 3.
    EXPECT_NE(d.find(" Activity Name: Pets\n Key Label: K2\n Location: Row 1 Key 3\n Message: "
                     "cat\n "),
              std::string::npos)
        << d;
    // Nothing links to it: the heading says so.
    EXPECT_NE(d.find("NO Links to Activity Pets\n"), std::string::npos) << d;
    // The key links and the activity's own picture are found by position.
    VlActivity *a = nullptr;
    // The look-up gives two results: the key link at the position, and through the pointer the
    // activity it belongs to. The first link in the list is K2, the lowest key.
    VlKeyLink *l = vl_find_link(vl_chosen_activity->links->pos, &a);
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->label, "K2");
    EXPECT_EQ(a, vl_chosen_activity);
    a = nullptr;
    // One position past the activity's own picture still finds the activity but no key link, so a
    // caller can tell the two cases apart by the null result. The pointer is cleared before each
    // call so that an old value cannot pass for an answer.
    EXPECT_EQ(vl_find_link(vl_chosen_activity->pos + 1, &a), nullptr);
    EXPECT_EQ(a, vl_chosen_activity);
    a = nullptr;
    EXPECT_EQ(vl_find_link(100000, &a), nullptr);
    EXPECT_EQ(a, nullptr);
}

TEST_F(VocReports, ActivityPopupsOfTheActivityAndOfItsKeys) {
    make(3, "Pets", 1, 1, "pet");
    put_key(3, 0, 2, "cat", "K2");
    dialogs.picture_answers = {0};
    vl_activities_dialog(32728);
    VlActivity *a = vl_chosen_activity;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->links, nullptr);
    // Without a link the popup describes the activity; with one, as in the next call, it describes
    // that key.
    vl_activity_key_info(a->pos, a, nullptr, 0, nullptr);
    vl_activity_key_info(a->links->pos, a, a->links, 0, nullptr);
    // A right press on the key's picture shows the same.
    int x = 0, y = 0;
    // The press needs pixels, so the picture's position is turned into a point. Two pixels are
    // added each way to land inside the picture, and the message carries x in the low 16 bits and
    // y in the high ones.
    ASSERT_TRUE(control().pos_from_char(a->links->pos, &x, &y));
    EXPECT_EQ(vl_control_proc(WM_RBUTTONDOWN, 0, intptr_t((x + 2) | ((y + 2) << 16))), 1);
    ASSERT_EQ(dialogs.popups.size(), 3u);
    // The popup tells position and number apart: Pets is the first activity, position 0, and its
    // number is 3. The icon name pet is shown with its file extension.
    EXPECT_EQ(dialogs.popups[0].text,
              "Activity Name: Pets\nActivity Position: 0\nActivity ID: 3\nIcon File: pet.TVN");
    EXPECT_EQ(dialogs.popups[1].text,
              "Activity Name: Pets\nKey Label: K2\nLocation: Row 1 Key 3\nMessage: cat");
    EXPECT_EQ(dialogs.popups[2].text, dialogs.popups[1].text);
    EXPECT_EQ(vl_wav_count(), 0);
}

TEST_F(VocReports, CrossReferencesOfAnActivity) {
    make(3, "Pets", 1, 1, "pet");
    put_key(3, 0, 0, "cat", "Cat");
    make(4, "Farm", 3, 0, "farm");  // hidden
    // Key 7 of the first two frames leads on to the next frame. The report needs these keys to
    // show the way to a key in the third frame.
    ASSERT_EQ(store(ACT_AREA, key_of(4, 0, 7), std::string("\xA4,", 2), "More", "fwd"), DB_OK);
    ASSERT_EQ(store(ACT_AREA, key_of(4, 1, 7), std::string("\xA4,", 2), "More", "fwd"), DB_OK);
    // The command that sets an activity, as it stands inside a message: A6, N, then two bytes
    // raised by 0x40, so activity 3 gives 0x43 and 0x40. The report writes it as
    // <SET-ACTIVITY(Pets)>.
    const std::string set_pets = std::string("\xA6N") + char(0x40 + 3) + char(0x40);
    put_key(4, 0, 1, "go " + set_pets, "Go");
    put_key(4, 2, 3, set_pets, "Deep");
    name_icon(6, "ANIMAL");
    ASSERT_EQ(store(COMM_AREA, {6}, "animals " + set_pets), DB_OK);
    ASSERT_EQ(store(ACT_AREA, {'L', 6}, std::string("\0\3", 2)), DB_OK);
    // This link must be absent from the expected text. The report on an activity lists a link
    // together with its core sequence, whereas the reports by icon also show links that have no
    // core message.
    ASSERT_EQ(store(ACT_AREA, {'L', 8}, std::string("\0\3", 2)), DB_OK);  // no core message
    // Row 1 is Pets: Farm sorts before it and takes row 0, since a hidden activity is offered as
    // well.
    dialogs.picture_answers = {1};
    vl_activities_dialog(32728);
    ASSERT_NE(vl_richedit, nullptr);
    std::string d = doc(vl_body_start);
    size_t at = d.find("Links to Activity Pets\n ");
    ASSERT_NE(at, std::string::npos) << d;
    // Compared to the end of the document, so an extra entry anywhere after the heading fails. The
    // last line is the way to Deep: the two fwd pictures of frames 0 and 1, then the key itself.
    EXPECT_EQ(
        d.substr(at),
        "Links to Activity Pets\n \n\n\n\nDynamic Activity\n \n ANIMAL  (G1)  Activity{Pets|pet}"
        "\n\n \n\nSet Activity Pets\n\n\nFound in Core Vocabulary:\n ANIMAL  (G1)  \n animals "
        "<SET-ACTIVITY(Pets)>\n\n \n \n\nSet Activity Pets\n\n\nFound in Activities:\n Farm: "
        "(HIDDEN)\n {Farm|farm}\n {|fwd} {|fwd} {Deep|}\n \n ");
}

// ---- Core Key Assignments and the key details

TEST_F(VocReports, CoreKeyAssignmentsListEveryKeyWithItsFacts) {
    status.set(9, 0, 2, 3);  // 32 keys: 2 x 2 locations each
    // Location 34 is 2 * 16 + 2, the third column and third row, so C3. With keys of 2 x 2
    // locations it is the second key of the second row, hence Row 2 Column 2.
    name_icon(34, "DOOR", "door");
    keytab[34][KEYREC_SPELL] = 'd';
    keytab[2][KEYREC_SEMBLEX] = 45;   // a tool
    keytab[4][KEYREC_ICON] = 255;     // no icon
    // Bit 0 of byte 12 + column stands for the key in row 0. A cleared bit hides the key, and the
    // listing then says HIDDEN where it would say Normal Icon.
    status.b[12 + 6] &= uint8_t(~1);  // the key at row 0, column 6 is hidden
    ASSERT_EQ(vl_store_rationale(34, "a door opens"), 1);
    // The sequence is the single icon 34, which is 22 in hexadecimal.
    recording("M22");
    ASSERT_EQ(vl_display_options(32722), 1);
    EXPECT_EQ(vl_read_only, 1);
    int n = 0;
    for (VlKeyNode *k = vl_key_list; k; k = k->next) n++;
    EXPECT_EQ(n, 32);
    std::string d = doc(vl_body_start);
    // The letter and number name the location, while Row and Column count keys: the second entry
    // is location C1 but Column 2. The first picture shows as {?} because it was not put through
    // the wrapped functions.
    EXPECT_EQ(d.rfind("Area 1 - Core Key Assignment Information\n\n {?}\n \n Icon Name: I0\n "
                      "Location: A1 Row 1 Column 1\n Icon or Tool?: ICON\n  Normal Icon\n\n "
                      "\n Icon Name: I2\n Location: C1 Row 1 Column 2\n Icon or Tool?: TOOL\n",
                      0),
              0u)
        << d;
    EXPECT_NE(d.find("\n{ |door}\n Icon File: door\n Icon Name: DOOR\n Rationale: a door opens\n"
                     " Location: C3 Row 2 Column 2\n Icon or Tool?: ICON\n WAV File: "
                     "RSP\\1\\M22.WAV\n  Normal Icon\n Spell Assignment: d\n\n "),
              std::string::npos)
        << d;
    EXPECT_NE(d.find("\n Icon Name: \n Location: E1 Row 1 Column 3\n"), std::string::npos) << d;
    EXPECT_NE(d.find("Location: G1 Row 1 Column 4\n Icon or Tool?: ICON\n  HIDDEN\n"),
              std::string::npos)
        << d;
    ASSERT_EQ(vl_wav_count(), 1);
    EXPECT_STREQ(vl_wav_list[0].name, "DOOR");
    // The caret goes back to the start, so a long listing opens at its heading and not at its end.
    EXPECT_EQ(control().sel_start, 0);
}

TEST_F(VocReports, RationaleIsStoredInTwoRecordsAndReadBackWhole) {
    std::string text(200, 'r');
    // Different letters at both ends show a text that lost its first or last character, which 200
    // equal ones would hide from the reader of a failure.
    text[0] = 'A';
    text[199] = 'Z';
    ASSERT_EQ(vl_store_rationale(9, text), 1);
    // A record takes 127 characters: the first 127 go under 4 and the icon, the other 73 under 5
    // and the icon.
    EXPECT_EQ(read(SPELL_AREA, {'4', 9}), text.substr(0, 127));
    EXPECT_EQ(read(SPELL_AREA, {'5', 9}), text.substr(127));
    EXPECT_EQ(vl_read_rationale(9), text);
    // The short text needs one record, so the second has to be deleted. If it stayed, reading back
    // would add the old tail of 73 characters to the new text.
    ASSERT_EQ(vl_store_rationale(9, "short"), 1);
    EXPECT_EQ(read(SPELL_AREA, {'5', 9}), "<absent>");
    ASSERT_EQ(vl_store_rationale(9, ""), 1);
    EXPECT_EQ(read(SPELL_AREA, {'4', 9}), "<absent>");
    EXPECT_EQ(vl_read_rationale(9), "");
}

TEST_F(VocReports, ARationaleThatDoesNotFitKeepsTheOldOne) {
    ASSERT_EQ(vl_store_rationale(9, "old words"), 1);
    // Fill the vocabulary's block until not one more byte goes in.
    int n = 0;
    // The sizes get smaller so that the last, one-byte records use up the room the larger ones
    // could not. The counter goes into the key as two bytes to keep the keys different, and it
    // does not move on after a failed store.
    for (int size : {8000, 1000, 100, 10, 1})
        while (store(SPELL_AREA, {'Z', uint8_t(n >> 8), uint8_t(n & 0xFF)},
                     std::string(size_t(size), 'x')) == DB_OK)
            n++;
    // The new text would need two records. The call must fail as a whole: a half-written text or a
    // deleted old one would lose the user's words.
    EXPECT_EQ(vl_store_rationale(9, std::string(200, 'n')), 0);
    EXPECT_EQ(vl_read_rationale(9), "old words");
}

TEST_F(VocReports, CoreIconsDialogListsTheKeysIconsButNotTheTools) {
    keytab[5][KEYREC_SEMBLEX] = 9;  // a tool
    name_icon(7, "");
    vl_core_icons_dialog(32730);
    ASSERT_EQ(dialogs.picture_lists.size(), 1u);
    const PictureListRequest &r = dialogs.picture_lists[0];
    EXPECT_EQ(r.title, "Select a Core Icon ");
    // The 128 locations less the tool at 5. Row 5 is therefore icon 6, and row 6 is icon 7, whose
    // emptied name is replaced by its number.
    ASSERT_EQ(r.rows.size(), 127u);
    EXPECT_EQ(r.rows[0].text, " I0 ");
    EXPECT_EQ(r.rows[5].text, " I6 ");
    EXPECT_EQ(r.rows[6].text, "Icon 7");
    EXPECT_EQ(vl_richedit, nullptr);  // cancelled: no report
}

TEST_F(VocReports, RationaleDialogEditsTheFirstNodeOfTheIconAndListsAgain) {
    keytab[20][KEYREC_ICON] = 3;  // two locations with icon 3
    ASSERT_EQ(vl_display_options(32722), 1);
    // Location 20 now carries icon 3, and the look-up gives the first node with that icon, the one
    // at location 3. The rationale belongs to the icon, so it is edited in one place however many
    // keys show it.
    VlKeyNode *first = vl_find_key(20);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, vl_find_key(3));
    EXPECT_EQ(first->row * 16 + first->col, 3);
    long before = control().length();
    dialogs.rationale_save = true;
    dialogs.rationale_text = "three of them";
    vl_icon_rationale_dialog(first);
    ASSERT_EQ(dialogs.rationales.size(), 1u);
    EXPECT_EQ(dialogs.rationales[0].facts,
              "Icon Name:I3\nIcon File:none\nLocation:(R1C4)\nRationale:");
    // Two records of 127 characters hold 254, so the dialog must not accept more than can be
    // stored.
    EXPECT_EQ(dialogs.rationales[0].max_len, 254);
    EXPECT_EQ(vl_read_rationale(3), "three of them");
    // The listing replaced the old one: longer by the rationale line of each location.
    std::string d = doc();
    // The added line has 26 characters and appears at both locations with icon 3, so the listing
    // grows by 52. An added second listing would give a far larger length.
    EXPECT_EQ(control().length(), before + 2 * long(strlen(" Rationale: three of them\n")));
    // The first and last place of the heading are the same, so it stands in the document once.
    EXPECT_EQ(d.find("Area 1 - Core"), d.rfind("Area 1 - Core"));
    EXPECT_TRUE(control().read_only);
}

TEST_F(VocReports, KeyPopupShowsTheDetailsWithHiddenAndPlacement) {
    status.b[12 + 1] &= uint8_t(~1);  // key 1 hidden
    ASSERT_EQ(vl_display_options(32722), 1);
    vl_icon_info(vl_find_key(1), 0, nullptr);
    ASSERT_EQ(dialogs.popups.size(), 1u);
    EXPECT_EQ(dialogs.popups[0].text,
              "Icon Name:I1\n Location:B1 Row 1 Column 2\n Icon or Tool?:ICON\n HIDDEN\n Normal "
              "Icon\n");
    EXPECT_EQ(vl_wav_count(), 0);
}

TEST(VocPopupPlacement, KeyPopupsFlipAtTheOverlayEdges) {
    // Text 100 x 48 pixels whatever the width.
    auto measure = [](const std::string &, int, int *w, int *h) { *w = 100, *h = 48; };
    // kx is the right edge of the key and ky its top. The popup starts 6 pixels to the right: 86
    // gives 92. When it would pass the right edge it ends at the key's left edge, 688 - 43 = 645,
    // or 688 - 86 = 602 for the wide keys of code 3. When 259 + 48 passes 299 it ends 6 pixels
    // above the key's top, at 253.
    struct Case {
        int kx, ky, ox, oy;
        unsigned code;
        VlRect r;
    } cases[] = {
        {86, 0, 0, 0, 1, {92, 0, 192, 48}},            // right of the key, at its top
        {688, 0, 0, 0, 1, {545, 0, 645, 48}},          // passes the right edge: left of the key
        {688, 0, 0, 0, 3, {502, 0, 602, 48}},          // 86-pixel cells
        {172, 259, 0, 0, 1, {178, 205, 278, 253}},     // passes the bottom: above the key
        {172, 222, 0, 0, 3, {178, 222, 278, 270}},     // fits below
        {172, -30, 0, -100, 1, {178, -30, 278, 18}},   // the overlay scrolled up
        {172, 160, 0, -100, 1, {178, 106, 278, 154}},  // bottom edge at -100 + 299
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.kx) + "," + std::to_string(c.ky) + " code " +
                     std::to_string(c.code));
        VlRect r = vl_key_popup_rect(c.kx, c.ky, c.ox, c.oy, c.code, "x", measure);
        EXPECT_EQ(r.left, c.r.left);
        EXPECT_EQ(r.top, c.r.top);
        EXPECT_EQ(r.right, c.r.right);
        EXPECT_EQ(r.bottom, c.r.bottom);
    }
    // The popup at a character starts one pixel to the left of the point and is held inside the
    // window: a top of -5 becomes 0.
    VlRect r = vl_char_popup_rect(300, -5, "x", measure);
    EXPECT_EQ(r.left, 299);
    EXPECT_EQ(r.top, 0);
    // Here both far edges are passed, and the popup is moved back to end at 614 and 577.
    r = vl_char_popup_rect(700, 560, "x", measure);
    EXPECT_EQ(r.right, 614);
    EXPECT_EQ(r.bottom, 577);
}

// ---- the look-up

struct VocLookup : VocReports {
    // A word of the search database with its sequences (elements as stored).
    static void index(const std::string &word, const std::vector<Bytes> &seqs) {
        Bytes data;
        for (const Bytes &s : seqs) {
            // 255 separates sequences and so stands between them, with none after the last. Icons
            // are stored raised by one: icon 4 is written as 5.
            if (!data.empty()) data.push_back(255);
            data.insert(data.end(), s.begin(), s.end());
        }
        // A failed ASSERT here leaves this helper and not the test that called it; the failure is
        // still counted.
        ASSERT_EQ(it_add_word(reinterpret_cast<const uint8_t *>(word.data()), int(word.size()),
                              data.data(), int(data.size())),
                  DB_OK);
    }
};

TEST_F(VocLookup, ACapitalisedWordFindsItsSmallLetterLocationsButNotWithMatchCase) {
    name_icon(4, "HOUSE");
    ASSERT_EQ(store(COMM_AREA, {4}, "house"), DB_OK);
    index("house", {{5}});
    // The last two arguments are whole and match case. Without match case the search finds the
    // word in the index in small letters, while the heading and vl_search_text keep the text as it
    // was typed.
    ASSERT_EQ(vl_find_vocab_text("House", 1, 0), 1);
    EXPECT_EQ(doc(vl_body_start),
              "House found in the following (maximum 40) Vocabulary Locations - Area 1\n \nCore "
              "Sequence\n HOUSE (E1) \n house\n ");
    EXPECT_EQ(vl_shown, 1);
    EXPECT_EQ(vl_read_only, 0);
    EXPECT_STREQ(vl_search_text, "House");
    // The writable display asks before it goes; then nothing matches in small letters.
    box.answers = {IDNO};
    EXPECT_EQ(vl_find_vocab_text("House", 1, 1), 0);
    // Two messages: the question about saving the old report, then the result. The old display is
    // already gone when the search comes to nothing, so none is left.
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[1].text, "House not found.");
    EXPECT_EQ(box.shown[1].caption, "Find Vocabulary Text");
    EXPECT_EQ(vl_richedit, nullptr);
}

TEST_F(VocLookup, AnIndexWordWhoseMessagesLackItGivesNoLocation) {
    // The word stands between the marks A4 75 and A4 74, and such text is left out of the words
    // that are compared. The index still leads here, but the message offers just "shown".
    ASSERT_EQ(store(COMM_AREA, {4}, "\xA4\x75secret\xA4\x74shown"), DB_OK);  // speech marker
    index("secret", {{5}});
    EXPECT_EQ(vl_find_vocab_text("secret", 0, 0), 0);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "secret not found.");
}

TEST_F(VocLookup, TooLongATextIsRefusedWithTheDisplayUntouched) {
    vl_set_report_icon(1);
    ASSERT_EQ(store(COMM_AREA, {1}, "one"), DB_OK);
    ASSERT_EQ(vl_display_options(32730), 1);
    RichText *shown = vl_richedit;
    std::string before = control().text;
    EXPECT_EQ(vl_find_vocab_text(std::string(33, 'a').c_str(), 0, 0), 0);
    // A single message shows that the length is tested before the display is touched. A later test
    // would first ask about saving the writable report.
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Cannot search for text longer than 32 characters.");
    EXPECT_EQ(vl_richedit, shown);
    EXPECT_EQ(control().text, before);
    EXPECT_EQ(vl_shown, 1);
}

TEST_F(VocLookup, FortyLocationsAtMostAndTheMessageOnlyBeyondThreeCharacters) {
    // 45 words with a common start, abcd100 to abcd144, each with its own icon and message, so a
    // search for the start has more hits than the limit.
    for (int i = 0; i < 45; i++) {
        std::string w = "abcd" + std::to_string(100 + i);
        ASSERT_EQ(store(COMM_AREA, {uint8_t(i)}, w), DB_OK);
        index(w, {{uint8_t(i + 1)}});
    }
    // Two characters are expected to find a lot, so the list stops at 40 without a word. The
    // search for four characters below stops at the same limit and says so.
    ASSERT_EQ(vl_find_vocab_text("ab", 0, 0), 1);
    EXPECT_TRUE(box.shown.empty());
    std::string d = doc(vl_body_start);
    size_t n = 0;
    for (size_t at = d.find("Core Sequence"); at != std::string::npos;
         at = d.find("Core Sequence", at + 1))
        n++;
    EXPECT_EQ(n, 40u);
    // Answers the question about the report already shown; the message about the limit is
    // therefore the second one.
    box.answers = {IDNO};
    ASSERT_EQ(vl_find_vocab_text("abcd", 0, 0), 1);
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[1].text, "More than 40 matches found.\n\nTry a more specific search.");
}

TEST_F(VocLookup, AWordThroughThreeFramesShowsTheActivityTheWayAndTheKey) {
    make(5, "Zoo", 3, 1, "zoo");
    ASSERT_EQ(store(ACT_AREA, key_of(5, 0, 7), std::string("\xA4,", 2), "More", "fwd"), DB_OK);
    ASSERT_EQ(store(ACT_AREA, key_of(5, 1, 6), std::string("\xA4,", 2), "Next", "fwd2"), DB_OK);
    ASSERT_EQ(store(ACT_AREA, key_of(5, 2, 3), "lion", "Lion", "lion"), DB_OK);
    // An activity key in the index starts with 240 plus the frame, here 2, and goes on with
    // numbers raised by one: activity 5 is written as 6 and key 3 as 4.
    index("lion", {{uint8_t(240 + 2), 5 + 1, 0 + 1, 3 + 1}});
    // The name holds the activity in four digits, then the frame and the key in two each: 0005,
    // 02, 03.
    recording("A00050203");
    ASSERT_EQ(vl_find_vocab_text("lion", 1, 0), 1);
    // The way is shown by the key that leads on in frame 0, the one in frame 1 and then the word's
    // key. The message follows, and its recording where there is one.
    EXPECT_EQ(doc(vl_body_start),
              "lion found in the following (maximum 40) Vocabulary Locations - Area 1\n \n "
              "{Zoo|zoo}\nActivity\n {|fwd}{|fwd2}{Lion|lion}(Key 4) \n lion\n "
              "RSP\\1\\A00050203.WAV\n ");
    ASSERT_EQ(vl_wav_count(), 1);
    EXPECT_STREQ(vl_wav_list[0].name, "lion");
    EXPECT_EQ(vl_wav_list[0].letter, uint32_t('A'));
}

TEST_F(VocLookup, ActivityKeysBehindCoreIconsNeedALink) {
    make(5, "Zoo", 1, 1, "zoo");
    ASSERT_EQ(store(ACT_AREA, key_of(5, 0, 3), "lion", "Lion", "lion"), DB_OK);
    ASSERT_EQ(store(COMM_AREA, {2}, "animals"), DB_OK);
    // Icon 2, then key 3 in frame 0 of activity 5, as the index stores them. The sequence can be
    // used when pressing icon 2 really opens activity 5.
    const Bytes seq = {3, 240, 6, 1, 4};
    std::string labels, codes;
    struct Case {
        const char *what;
        bool bit, area2, area6, usable;
    } cases[] = {
        {"no link", true, false, false, false},
        {"area-2 link", true, true, false, true},
        {"area-6 link", true, false, true, true},
        {"bit clear", false, true, true, false},
    };
    // A link in either area is enough, but with the status bit clear even both together do not
    // help.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the links of the round before, which would otherwise make a later case usable.
        db_delete(SPELL_AREA, Bytes{'L', 2}.data(), 2);
        db_delete(ACT_AREA, Bytes{'L', 2}.data(), 2);
        if (c.area2) ASSERT_EQ(store(SPELL_AREA, {'L', 2}, std::string("\0\5", 2)), DB_OK);
        if (c.area6) ASSERT_EQ(store(ACT_AREA, {'L', 2}, std::string("\0\5", 2)), DB_OK);
        status.set_bit(31, 6, c.bit);
        const uint8_t *p = seq.data();
        labels.clear();
        codes.clear();
        EXPECT_EQ(wwi_find_sequences(&p, seq.data() + seq.size(), &labels, &codes, "lion", 0, 0, 0),
                  c.usable ? 1 : 0);
        // The pointer is moved past the sequence even when it is refused, so that the caller goes
        // on with the next one and does not stay at the same place.
        EXPECT_EQ(p, seq.data() + seq.size());
        if (c.usable) {
            EXPECT_EQ(labels, "2 lion ");
            // The icon and the activity key are each closed by a blank. The four bytes of the
            // activity key stay together, so they can be told from separate icons.
            EXPECT_EQ(codes, std::string("\3 \xF0\6\1\4 "));
        }
    }
}

TEST_F(VocLookup, WordTestsOfTheFinalMessage) {
    // Message words are in small letters, so a capital matches only without match case.
    struct Case {
        const char *search, *msg;
        int whole, match, result;
    } cases[] = {
        {"dog", "a big dog barks", 0, 0, 1}, {"Dog", "a big dog barks", 0, 0, 1},
        {"Dog", "a Big Dog barks", 0, 1, 0}, {"dog", "a big dog barks", 0, 1, 1},
        {"Big Dog.", "big dog", 1, 0, 1},    {"big dog", "Big Dog!", 1, 1, 1},
        {"Big dog", "big dog", 1, 1, 0},     {"big dog", "big dogs", 1, 0, 0},
        {"dog", "a big dog barks", 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.search) + " in " + c.msg + " " + std::to_string(c.whole) +
                     std::to_string(c.match));
        // The function reads the wanted text from this global, so it has to be filled before the
        // call.
        snprintf(vl_search_text, sizeof vl_search_text, "%s", c.search);
        EXPECT_EQ(vl_sequence_matches(reinterpret_cast<const uint8_t *>(c.msg), c.whole, c.match),
                  c.result);
    }
}

TEST_F(VocLookup, MessageWordsLeaveOutMarkedText) {
    // Blanks at the ends go, those around removed text stay, which leaves two in "say  written".
    // In the third case the text from the first A4 78 up to A4 and the comma is dropped. A mark
    // that is not closed takes the rest of the message with it.
    struct Case {
        std::string msg, words;
    } cases[] = {
        {"  Hello There!  ", "hello there!"},
        {"say \xA4\x75spoken\xA4\x74 written", "say  written"},
        {"a\xA4\x78serial\xA4\x78more\xA4,b", "ab"},
        {"\xA4\x75only spoken", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vl_message_words(reinterpret_cast<const uint8_t *>(c.msg.c_str())), c.words)
            << c.msg;
}

}  // namespace
