// The vocabulary-building commands: the dump files, the time stamp, the speech-dictionary
// dump and load, the exports of the word-search image, Load All and Play WAV File.

#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/VocList.h"
#include "host/quorvel.h"
#include "language/tutor.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/filedialog.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "runtime/globals.h"
#include "speech/Speech.h"
#include "speech/digspch.h"
#include "tests/vocabulary/user_area_fixture.h"
#include "vocabulary/activity.h"
#include "vocabulary/user_area.h"

namespace {

// Takes the calendar values as people write them: struct tm counts years from 1900 and months from
// 0. With tm_isdst at -1, mktime works out daylight saving itself, so the local hour comes out as
// given.
time_t local_time(int y, int mo, int d, int h, int mi, int s) {
    struct tm t = {};
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d;
    t.tm_hour = h, t.tm_min = mi, t.tm_sec = s, t.tm_isdst = -1;
    return mktime(&t);
}

// Adds fake dialogs, a registry in the temporary folder and a window with the main menu to the
// user-area fixture. The base SetUp runs first and the base TearDown last, because the steps
// between them use what the base provides. Activities, word-search image, recordings list and
// clock are global, so they are reset for the next test.
struct VocabBuild : UserAreas {
    void SetUp() override {
        UserAreas::SetUp();
        act_reset_for_test();
        it_area_init(1);
        it_is_search_db = 0;
        setenv("XDG_CONFIG_HOME", (dir.path() + "/cfg").c_str(), 1);
        ASSERT_TRUE(registry().load(dir.path() + "/cfg/registry.reg"));
        plat_set_dialogs(&dialogs);
        plat_set_file_dialog(&files);
        win.create("t", 0, 0, false, app_main_menu(), {});
    }
    void TearDown() override {
        plat_set_dialogs(nullptr);
        plat_set_file_dialog(nullptr);
        registry().clear();
        clock_clear_for_test();
        memset(vl_wav_list, 0, sizeof vl_wav_list);
        it_is_search_db = 0;
        it_area_init(0);
        act_reset_for_test();
        UserAreas::TearDown();
    }
    std::string last_box() { return box.shown.empty() ? "" : box.shown.back().text; }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto &b : box.shown) out.push_back(b.text);
        return out;
    }
    // An ASSERT here leaves only this helper: a failed store is reported, but the calling test
    // goes on.
    static void word(const std::string &w, const std::string &said) {
        ASSERT_EQ(store(DICT_AREA, Bytes(w.begin(), w.end()), said), DB_OK);
    }
    FakeDialogs dialogs;
    FakeFileDialog files;
};

TEST_F(VocabBuild, TimeStampFromTheClock) {
    clock_set_for_test(local_time(2007, 12, 17, 9, 5, 30));
    // The stamp is 14 digits, year to second with leading zeros, so with its terminator it needs
    // 15 of these 16 bytes.
    char buf[16];
    EXPECT_STREQ(vl_time_stamp(buf), "20071217090530");
}

TEST_F(VocabBuild, DumpFileAndItsNameFile) {
    // A VocabReview folder that exists gets only the current area's folder.
    std::filesystem::create_directories(dir.path() + "/VocabReview");
    {
        // The file is committed and its object destroyed at the end of this block, before the dump
        // is opened again for reading.
        std::unique_ptr<AtomicFile> f = vocabreview_create("DECTALK");
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->write("hello", 5));
        ASSERT_TRUE(f->commit());
    }
    EXPECT_TRUE(dir.exists("VocabReview/1/DECTALK.txt"));
    EXPECT_FALSE(dir.exists("VocabReview/2"));
    // Each dump has a companion file that holds the full path of the dump.
    EXPECT_EQ(dir.read("VocabReview/1/DECTALKfilename.txt"),
              dir.path() + "/VocabReview/1/DECTALK.txt");
    HFILE_T h = vocabreview_open("DECTALK");
    ASSERT_NE(h, CRT_INVALID_HANDLE);
    char line[16];
    ASSERT_TRUE(crt_fgets_handle(line, 15, h));
    EXPECT_STREQ(line, "hello");
    crt_close(h);
    EXPECT_EQ(vocabreview_open("missing"), CRT_INVALID_HANDLE);

    // A new VocabReview folder comes with the folders of all six areas.
    std::filesystem::remove_all(dir.path() + "/VocabReview");
    // This file is not committed, yet the folders are there: they are made when the file is
    // created.
    ASSERT_TRUE(vocabreview_create("x"));
    for (int a = 1; a <= 6; a++) EXPECT_TRUE(dir.exists("VocabReview/" + std::to_string(a)));
}

TEST_F(VocabBuild, SpeechDictionaryDumpAndLoad) {
    word("Apple", "apl");
    word("zebra", "zeebra");
    word("9lives", "nine lives");
    word(
        "\xFE"
        "x",
        "thorn");
    // Only words whose first byte lies in 'A' to 254 are dumped, so "9lives" is left out and the
    // word starting with FE, which is 254, is the last that can go in. Each line is word, TAB,
    // pronunciation and CR LF.
    vl_dump_speech_dictionary();
    EXPECT_EQ(last_box(), "Dump Speech Dictionary complete!");
    EXPECT_EQ(box.shown.back().caption, "Dump Speech Dictionary");
    EXPECT_EQ(dir.read("VocabReview/1/DECTALK.txt"),
              "Apple\tapl\r\nzebra\tzeebra\r\n\xFE"
              "x\tthorn\r\n");

    // Identity for 'A'..254, and the digit-initial word survives.
    db_delete(DICT_AREA, reinterpret_cast<const uint8_t *>("zebra"), 5);
    word("Banana", "gone");
    vl_load_speech_dictionary();
    EXPECT_EQ(last_box(), "Load Speech Dictionary complete!");
    EXPECT_EQ(read(DICT_AREA, Bytes{'z', 'e', 'b', 'r', 'a'}), "zeebra");
    EXPECT_EQ(read(DICT_AREA, Bytes{'B', 'a', 'n', 'a', 'n', 'a'}), "<absent>");
    EXPECT_EQ(read(DICT_AREA, Bytes{'9', 'l', 'i', 'v', 'e', 's'}), "nine lives");

    // A line without a TAB and a 33-byte word are skipped; the rest loads.
    dir.write("VocabReview/1/DECTALK.txt",
              "no tab here\r\n" + std::string(33, 'W') + "\tlong\r\nCat\tkat\r\n");
    vl_load_speech_dictionary();
    EXPECT_EQ(read(DICT_AREA, Bytes{'C', 'a', 't'}), "kat");
    // "Apple" is gone because the new file no longer lists it, although two of that file's lines
    // were skipped.
    EXPECT_EQ(read(DICT_AREA, Bytes{'A', 'p', 'p', 'l', 'e'}), "<absent>");
    EXPECT_EQ(read(DICT_AREA, Bytes{'9', 'l', 'i', 'v', 'e', 's'}), "nine lives");

    // The dump itself is still there, but without its name file the load cannot find it. It must
    // fail before anything is deleted, so "Cat" keeps its entry.
    std::filesystem::remove(dir.path() + "/VocabReview/1/DECTALKfilename.txt");
    vl_load_speech_dictionary();
    EXPECT_EQ(last_box(), "Load Speech Dictionary failed!");
    EXPECT_EQ(read(DICT_AREA, Bytes{'C', 'a', 't'}), "kat");
}

TEST_F(VocabBuild, ExportLinesOfTheWordSearchImage) {
    ASSERT_EQ(act_create("Shown", "I9", 10), 1);
    keytab[3][KEYREC_SEMBLEX] = 50;  // key 3 holds a function, so icon 3 gives no text
    // Three sequences: icon 7; icon 3 alone; activity 10, frame 1, key 2.
    const uint8_t cat[] = {8, 255, 4, 255, 241, 11, 1, 3};
    ASSERT_EQ(it_add_word(reinterpret_cast<const uint8_t *>("cat"), 3, cat, sizeof cat), 1);
    // 700 one-icon sequences with 699 separators make 1399 bytes, enough to run past the limit of
    // an export line.
    std::vector<uint8_t> many;
    for (int i = 0; i < 700; i++) {
        if (i) many.push_back(255);
        many.push_back(8);
    }
    // The literal is split after AB because the d of "dog" is a hexadecimal digit and would be
    // read as part of the escape. The two marks around the word count towards its length of 5 and
    // are exported as < and >.
    ASSERT_EQ(it_add_word(reinterpret_cast<const uint8_t *>("\xAB"
                                                            "dog\xBB"),
                          5, many.data(), int(many.size())),
              1);
    vl_export_tutor(1);
    EXPECT_EQ(last_box(), "Export Icon Tutor complete!");
    std::string text = dir.read("VocabReview/1/IconTutorDB.txt");
    // The heading has 17 characters. The length of 18 takes in the literal's closing zero byte,
    // which the export also writes, so the first data line starts at offset 18.
    ASSERT_EQ(text.substr(0, 18), std::string("Icon Tutor Data\r\n", 18));
    std::vector<std::string> lines;
    for (size_t p = 18, e; p < text.size(); p = e + 2) {
        e = text.find("\r\n", p);
        lines.push_back(text.substr(p, e - p));
    }
    ASSERT_EQ(lines.size(), 2u);
    // Icon 3 adds no item and no extra TAB. Key 2 is shown as Key3 because the export counts keys
    // from one.
    EXPECT_EQ(lines[0], "cat\t\tI7 <ICON(H1)> \tMore Items Shown <ACTIVITY(Key3)> ");
    // "I7 <ICON(H1)> " is 14 characters: items stop before the first that would pass 8192.
    std::string dog = lines[1];
    EXPECT_EQ(dog.substr(0, 6), "<dog>\t");
    // Takes off the five characters of "<dog>" and leaves the TABs and items. One leading TAB and
    // 546 items of 15 characters, TAB included, give 8191, which fits; one more would give 8206.
    size_t items = dog.size() - 5;
    EXPECT_LE(items, 8192u);
    EXPECT_GT(items + 15 + 1, 8192u);

    // The same command exports the search database when given 2, with its own file name, caption
    // and heading. This heading is one character longer, so 19 bytes are compared, again with the
    // zero byte.
    it_is_search_db = 1;
    vl_export_tutor(2);
    EXPECT_EQ(last_box(), "Export ZAVO Search Database complete!");
    EXPECT_EQ(box.shown.back().caption, "Export ZAVO Search Database Tutor");
    EXPECT_EQ(dir.read("VocabReview/1/ZAVO SearchDB.txt").substr(0, 19),
              std::string("ZAVO Search Data\r\n", 19));
}

TEST_F(VocabBuild, LoadAllStopsAtEachQuestionAndErasesNothing) {
    put("kept", 5);
    // The answers are used in order, one for each box. No to the first question leads on to the
    // erase question; Yes ends the command here because there is no backup. The number of boxes
    // shows how far it got, and the stored word must survive each time.
    struct Case {
        const char *what;
        std::vector<int> answers;
        size_t boxes;
    } cases[] = {
        {"Cancel to the first question", {IDCANCEL}, 1},
        {"Yes, and no backup was written", {IDYES}, 1},
        {"Cancel to the erase question", {IDNO, IDCANCEL}, 2},
    };
    for (const Case &c : cases) {
        box.shown.clear();
        box.answers = c.answers;
        vl_load_all();
        EXPECT_EQ(box.shown.size(), c.boxes) << c.what;
        EXPECT_EQ(read(COMM_AREA, Bytes{5}), "kept") << c.what;
    }
    // The boxes are those of the last row, the one that reaches both questions.
    EXPECT_EQ(box.shown[0].caption, "Load All");
    EXPECT_EQ(box.shown[1].text, "All vocabulary in this user area will be deleted.");
    EXPECT_EQ(box.shown[1].caption, "Erase vocabulary");
}

TEST_F(VocabBuild, LoadAllRebuildsTheAreaFromItsDumps) {
    put("hello", 7);
    ASSERT_EQ(act_create("Shown", "I9", 10), 1);
    keytab[2][KEYREC_SPELL] = 'q';
    vr_dump_icons();
    vr_dump_keys();
    vr_dump_core_vocab();
    vr_dump_activities();
    // Stored after the dumps, so it exists only in the live area. Its absence afterwards proves
    // that the area was erased and not just written over.
    put("not dumped", 9);
    clock_set_for_test(local_time(2007, 12, 17, 9, 5, 30));
    box.shown.clear();
    // No to the first question, then OK to the erasing.
    box.answers = {IDNO, IDOK};
    vl_load_all();
    // The first entry is compared with itself, so the wording of the first question is left open.
    // The rest fixes the order of the loads: keys, icons, activities, dynamic activities, then the
    // core vocabulary.
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           box.shown[0].text, "All vocabulary in this user area will be deleted.",
                           "Load Core Keys complete!", "Load Core Icons complete!",
                           "Load Activities complete!", "Load Dynamic Activities complete!",
                           "Load Core Vocabulary complete!", "Load All complete."}));
    EXPECT_EQ(read(COMM_AREA, Bytes{7}), "hello");
    EXPECT_EQ(read(COMM_AREA, Bytes{9}), "<absent>");
    EXPECT_EQ(keytab[2][KEYREC_SPELL], 'q');
    EXPECT_EQ(NumberOfActivities(), 1);
    EXPECT_EQ(int(globals.Area.value), 1);
    char name[AREA_NAME_LEN + 1];
    area_get_name(1, name);
    // The rebuilt area is named after the time of loading, in the form vl_time_stamp() gives.
    EXPECT_STREQ(name, "20071217090530");
    EXPECT_EQ(act_build_enabled, 1);
}

TEST_F(VocabBuild, ViewDumpFilesOpensTheAreasDumpFolder) {
    globals.Area.value = 3;
    vl_view_dump_files_cmd();
    // The area is set back before the checks, so a failing ASSERT cannot leave area 3 selected.
    globals.Area.value = 1;
    ASSERT_EQ(files.open_requests.size(), 1u);
    const OpenFileRequest &r = files.open_requests[0];
    EXPECT_EQ(r.title, "Choose Vocabulary Dump file and drag it into an Excel spreadsheet");
    ASSERT_EQ(r.filters.size(), 1u);
    EXPECT_EQ(r.filters[0].name, "Vocab Dump Files (*.txt)");
    EXPECT_EQ(r.filters[0].pattern, "*.txt");
    EXPECT_EQ(r.start_folder, dir.path() + "/VocabReview/3");
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(VocabBuild, PlayWavFileListsTheRecordingsThatExist) {
    auto entry = [](int i, uint8_t code, const char *name) {
        vl_wav_list[i].code[0] = code;
        vl_wav_list[i].count = 1;
        vl_wav_list[i].letter = 'M';
        snprintf(vl_wav_list[i].name, sizeof vl_wav_list[i].name, "%s", name);
    };
    // No recording: the menu item is grayed and nothing is shown.
    win.enabled[32706] = true;
    vl_play_wav_dialog();
    EXPECT_FALSE(win.enabled[32706]);
    EXPECT_TRUE(dialogs.play_requests.empty());

    entry(0, 1, "one");
    entry(1, 2, "missing");
    entry(2, 3, "three");
    // Only codes 1 and 3 get a recording. The entry "missing" has no file and must be left out of
    // the list, which makes row 1 the third entry.
    for (uint8_t c : {1, 3}) {
        std::string f = path_host(rsp_file_name(&c, 1, 'M', 0));
        std::filesystem::create_directories(std::filesystem::path(f).parent_path());
        FILE *o = fopen(f.c_str(), "wb");
        fputs(c == 1 ? "RIFF one" : "RIFF three", o);
        fclose(o);
    }
    std::string out = dir.path() + "/out.wav";
    dir.write("out.wav", "old");
    files.answers = {out};
    // The script picks row 1, counted from zero, plays and stops it, saves it over out.wav and
    // closes the list.
    dialogs.play_events = {{PL_SELECT, 1},
                           {PL_COMMAND, PL_PLAY},
                           {PL_COMMAND, PL_STOP},
                           {PL_COMMAND, PL_SAVE_AS},
                           {PL_COMMAND, PL_OK}};
    // After each tick the buttons follow the speech: Play while nothing is spoken.
    int ticks = 0;
    dialogs.on_play_event = [&](FakeDialogs::FakePlayList &d, int) {
        // The event that ends the list is not counted, so the five events give four ticks.
        if (d.ended) return;
        ticks++;
        EXPECT_EQ(d.enabled(PL_PLAY), spch_busy == 0);
        EXPECT_EQ(d.enabled(PL_STOP), spch_busy != 0);
    };
    vl_play_wav_dialog();
    ASSERT_EQ(dialogs.play_requests.size(), 1u);
    const PlayListRequest &req = dialogs.play_requests[0];
    std::string file1 = rsp_file_name(vl_wav_list[0].code, 1, 'M', 0);
    EXPECT_EQ(req.rows, (std::vector<std::string>{file1.substr(file1.rfind('\\') + 1) + "  one",
                                                  "M03.WAV  three"}));
    EXPECT_EQ(req.picture_w, 23);
    EXPECT_EQ(req.picture_h, 21);
    // The second row is the third entry; the old file is replaced by its recording.
    EXPECT_EQ(dir.read("out.wav"), "RIFF three");
    ASSERT_EQ(files.requests.size(), 1u);
    EXPECT_EQ(files.requests[0].title, "Save WAV File");
    EXPECT_EQ(files.requests[0].filter_pattern, "*.wav");
    EXPECT_TRUE(files.requests[0].confirm_overwrite);
    char docs[261];
    ASSERT_TRUE(reg_my_docs_dir(1, docs));
    // Saving a recording also remembers its folder as the documents folder.
    EXPECT_EQ(std::string(docs), dir.path());
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(spch_busy, 0u);  // OK stopped all speech
}

}  // namespace
