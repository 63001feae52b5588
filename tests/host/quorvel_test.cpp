/*
 * Checks the settings kept in the registry, the menu rows built from it, the start of other
 * installed programs, the input language and the main menu's fixed tables. The fixture gives each
 * test a data folder, registry file and PATH of its own and puts in the fake window and message
 * box before app_early_init runs. A test then calls a preference or registry function, or sends a
 * command id through app_menu_command, and reads the outcome from the registry, the fake window's
 * labels and rows, or the boxes shown. The two menu table tests need none of this and run without
 * the fixture.
 */
#include "host/quorvel.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "tests/support.h"

namespace {

// The key used when no RegKey.txt names another. It must stay above the two strings built from it,
// since objects at this level are initialised from top to bottom within a file.
const std::string kDefaultKey = "HKEY_LOCAL_MACHINE\\Software\\Talvenor Company\\Kelvador ZAVO";
const std::string kPrefs = kDefaultKey + "\\Preferences";
const std::string kRecent = kDefaultKey + "\\recent";

// A data folder, a registry file and a PATH of their own, the fake window and message box.
class Quorvel : public ::testing::Test {
  protected:
    // The fakes and the registry come before app_early_init, so that whatever it touches is the
    // test's own. A failed load ends the set-up at once.
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", (dir.path() + "/cfg").c_str(), 1);
        ASSERT_TRUE(registry().load(dir.path() + "/cfg/registry.reg"));
        std::filesystem::create_directories(dir.path() + "/bin");
        old_path = getenv("PATH") ? getenv("PATH") : "";
        // Unlike a normal PATH this holds a single folder, empty at first. No mail program of the
        // machine can be found through it, which the mail probe test relies on.
        setenv("PATH", (dir.path() + "/bin").c_str(), 1);
        // The machine's own locale must not leak in: a German LANG, for one, would switch
        // bNonUSInput on.
        for (const char *v : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(v);
        plat_set_window(&win);
        plat_set_msgbox(&box);
        app_early_init();
    }
    // The fakes die with the fixture, so the platform layer has to forget their addresses first.
    void TearDown() override {
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        setenv("PATH", old_path.c_str(), 1);
        registry().clear();
    }
    void make_executable(const std::string &rel, const std::string &text) {
        dir.write(rel, text);
        chmod((dir.path() + "/" + rel).c_str(), 0755);
    }
    // An empty argument leaves its value out altogether instead of storing an empty text. That is
    // how a test describes an installation without a program name.
    void install(const std::string &key, const std::string &location, const std::string &prog) {
        std::string k = "HKEY_LOCAL_MACHINE\\" + key + "\\Install";
        if (!location.empty()) registry().set_string(k, "Location", location);
        if (!prog.empty()) registry().set_string(k, "Program Name", prog);
    }
    // Adds an entry whose KeyName points to a base key. A menu row needs both halves: this entry,
    // and an installation written under that base key by install().
    void register_app(const std::string &sub, const std::string &key_name) {
        registry().set_string("HKEY_LOCAL_MACHINE\\Software\\Talvenor Apps\\" + sub, "KeyName",
                              key_name);
    }
    std::vector<uint8_t> binary(const std::string &key, const char *name) {
        std::vector<uint8_t> b;
        registry().get_binary(key, name, b);
        return b;
    }

    TempDataFolder dir;
    FakeWindow win;
    FakeMsgBox box;
    std::string old_path;
};

TEST_F(Quorvel, RegKeyTxtChoosesTheBaseKeyAndClassName) {
    // The base key is the first line of the file without its line break, and the class name is
    // what follows the last backslash: "Software\Test\App" gives "App". A missing file, an empty
    // file and an empty first line all fall back to the default.
    struct Case {
        const char *file;  // nullptr: no RegKey.txt
        const char *key, *cls;
    } cases[] = {
        {nullptr, "Software\\Talvenor Company\\Kelvador ZAVO", "Kelvador ZAVO"},
        {"", "Software\\Talvenor Company\\Kelvador ZAVO", "Kelvador ZAVO"},
        {"\r\nSoftware\\Second\\Line", "Software\\Talvenor Company\\Kelvador ZAVO",
         "Kelvador ZAVO"},
        {"Software\\Test\\App\r\nignored", "Software\\Test\\App", "App"},
        {"Software\\Test\\App", "Software\\Test\\App", "App"},
        {"NoBackslash\n", "NoBackslash", "NoBackslash"},
        // What reaches the window title keeps printable characters only.
        {"Software\\T\\A\x1b[2J\tpp\x7f\xe9\r\n", "Software\\T\\A[2Jpp\xe9", "A[2Jpp\xe9"},
    };
    for (const Case &c : cases) {
        // The file of the case before would otherwise still be there for the case that has none.
        // app_early_init reads the file anew each time.
        std::filesystem::remove(dir.path() + "/RegKey.txt");
        if (c.file) dir.write("RegKey.txt", c.file);
        app_early_init();
        EXPECT_STREQ(reg_base_key, c.key) << (c.file ? c.file : "(none)");
        EXPECT_EQ(app_class_name(), c.cls);
    }
    EXPECT_STREQ(app_data_folder, dir.path().c_str());

    // A first line longer than the key buffer is cut to fit.
    dir.write("RegKey.txt", std::string(400, 'k'));
    app_early_init();
    // One place of the buffer is kept for the closing zero.
    EXPECT_EQ(strlen(reg_base_key), sizeof reg_base_key - 1);
}

TEST_F(Quorvel, MovedBaseKeyCarriesEveryValue) {
    dir.write("RegKey.txt", "Software\\Test\\App\n");
    app_early_init();
    // From here on one value of each kind is written, a toggle, a number, a window position and a
    // recent file, to show that they all follow the moved key.
    pref_show_labels(1);
    pref_icon_display_size(0, 1);
    KvRect r{10, 20, 752, 597};
    // The second argument 0 stores the position; 1 loads it.
    reg_window_pos(&r, 0);
    reg_set_recent_folder("/tmp/x.qvt", 32716);
    install("Software\\Test\\App", "/opt/test/app", "app");

    const std::string moved = "HKEY_LOCAL_MACHINE\\Software\\Test\\App";
    EXPECT_EQ(binary(moved + "\\Preferences", "ShowLabels"), std::vector<uint8_t>{1});
    uint32_t d = 0;
    EXPECT_TRUE(registry().get_dword(moved + "\\Preferences", "IconDisplaySize", d));
    // The value name is spelled this way in the registry. A corrected spelling would no longer
    // find positions already saved.
    EXPECT_TRUE(registry().get_dword(moved + "\\recent", "WindowUpperLextX", d));
    EXPECT_EQ(reg_install_location(), "/opt/test/app");
    char buf[261];
    EXPECT_STREQ(reg_get_recent_folder(buf, 32716), "/tmp/x.qvt");
    // Nothing may have been written under the default key, not even by the app_early_init call in
    // SetUp, which ran before RegKey.txt existed.
    EXPECT_FALSE(registry().key_exists(kDefaultKey));
}

TEST_F(Quorvel, FreshRegistryCreatesShowTipsOn) {
    pref_show_tips(1);
    EXPECT_EQ(binary(kPrefs, "ShowTips"), std::vector<uint8_t>{1});
    EXPECT_EQ(win.labels[32737], "&Turn Welcome Message Off");
    // Reads the file from disk rather than asking the registry object, which shows that the new
    // value was saved at once and not just held in memory.
    std::ifstream f(dir.path() + "/cfg/registry.reg");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"ShowTips\"=hex:01"), std::string::npos);
    // The Welcome that opens is a dialog of its own, not a box.
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(Quorvel, ToggleShowLabelsTwiceFromTheMenu) {
    // This read creates the value. Without it the toggle below would meet a missing value and
    // write nothing.
    EXPECT_EQ(pref_show_labels(1), 1);
    app_menu_command(32726);
    EXPECT_EQ(nLastMenuCommand, 32726u);
    EXPECT_EQ(bShowLabels, 0u);
    EXPECT_EQ(binary(kPrefs, "ShowLabels"), std::vector<uint8_t>{0});
    // The label names what the next click will do, so it says On while the setting is off.
    EXPECT_EQ(win.labels[32726], "Turn &Vocabulary Output Labels On");
    app_menu_command(32726);
    EXPECT_EQ(bShowLabels, 1u);
    EXPECT_EQ(binary(kPrefs, "ShowLabels"), std::vector<uint8_t>{1});
    EXPECT_EQ(win.labels[32726], "Turn &Vocabulary Output Labels Off");
}

TEST_F(Quorvel, PreferenceRulesForMissingAndStoredValues) {
    // A toggle of a missing value writes nothing and answers the default.
    EXPECT_EQ(pref_show_instructions(0), 1);
    // The toggle answered 1, the default, and set the label to match, but left the registry
    // untouched.
    EXPECT_FALSE(registry().get(kPrefs, "ShowInstructions"));
    EXPECT_EQ(win.labels[32769], "Turn Vocabulary &Instructions Off");
    // A value stored as a dword is toggled and written back as a dword.
    registry().set_dword(kPrefs, "ShowSequenceChoices", 1);
    app_menu_command(32764);
    // Starts at 9, a value no toggle produces, so an untouched variable cannot pass for the
    // expected 0.
    uint32_t d = 9;
    ASSERT_TRUE(registry().get_dword(kPrefs, "ShowSequenceChoices", d));
    EXPECT_EQ(d, 0u);
    EXPECT_EQ(win.labels[32764], "Turn &Sequence Choices On");
    // A value of the wrong type counts as missing and is replaced by the default.
    registry().set_string(kPrefs, "ShowKeyBGinWwI", "yes");
    EXPECT_EQ(pref_show_key_bg_wwi(1), 1);
    EXPECT_EQ(binary(kPrefs, "ShowKeyBGinWwI"), std::vector<uint8_t>{1});
    // The defaults differ from one preference to the next: key background is on, icons only and
    // core only are off. The last call is a toggle of a missing value, hence no entry for it.
    EXPECT_EQ(pref_show_icons_only_wwi(1), 0);
    EXPECT_EQ(pref_show_core_only_wwi(0), 0);
    EXPECT_FALSE(registry().get(kPrefs, "ShowCoreOnlyinWwI"));
}

TEST_F(Quorvel, ActivationBeepsMissingValue) {
    // Reading the missing value creates it as 0. The toggle differs from the preferences above as
    // well: it treats missing as off and writes 1, which is why the value is deleted before the
    // next command.
    EXPECT_EQ(pref_activation_beeps_on(), 0);
    EXPECT_EQ(binary(kPrefs, "ActivationBeeps"), std::vector<uint8_t>{0});
    EXPECT_EQ(win.labels[32790], "Turn &Activation Beeps On");
    registry().delete_value(kPrefs, "ActivationBeeps");
    app_menu_command(32790);  // a toggle of a missing value turns the beeps on
    EXPECT_EQ(binary(kPrefs, "ActivationBeeps"), std::vector<uint8_t>{1});
    EXPECT_EQ(win.labels[32790], "Turn &Activation Beeps Off");
    EXPECT_EQ(pref_activation_beeps_on(), 1);
    app_menu_command(32790);
    EXPECT_EQ(pref_activation_beeps_on(), 0);
}

TEST_F(Quorvel, PhrasesAndIconSizeRules) {
    EXPECT_EQ(pref_show_phrases_wwi(1), 0);  // no Preferences key: never created
    EXPECT_FALSE(registry().key_exists(kPrefs));
    // Called for its side effect: it creates the Preferences key. The phrases setting creates its
    // value on a read only when that key is already there.
    pref_show_tips(1);
    EXPECT_EQ(pref_show_phrases_wwi(0), 0);  // missing value: toggle writes nothing
    EXPECT_FALSE(registry().get(kPrefs, "ShowPhrasesinWwI"));
    EXPECT_EQ(pref_show_phrases_wwi(1), 1);
    EXPECT_EQ(pref_show_phrases_wwi(0), 0);
    EXPECT_EQ(binary(kPrefs, "ShowPhrasesinWwI"), std::vector<uint8_t>{0});

    // With 0 as second argument the size is set, with 1 it is read. Setting answers 6 but stores
    // nothing while the value is missing; the read then creates the default 4, and from there on a
    // set is kept.
    EXPECT_EQ(pref_icon_display_size(6, 0), 6);  // missing: not written
    EXPECT_FALSE(registry().get(kPrefs, "IconDisplaySize"));
    EXPECT_EQ(pref_icon_display_size(0, 1), 4);
    EXPECT_EQ(pref_icon_display_size(7, 0), 7);
    EXPECT_EQ(pref_icon_display_size(0, 1), 7);
}

TEST_F(Quorvel, WindowPositionKeepsTheClientOrigin) {
    KvRect r{1, 2, 3, 4};
    // Nothing is stored yet, so the load answers 0.
    EXPECT_EQ(reg_window_pos(&r, 1), 0);
    r = {100, 50, 842, 627};
    EXPECT_EQ(reg_window_pos(&r, 0), 1);
    uint32_t x = 0, y = 0;
    ASSERT_TRUE(registry().get_dword(kRecent, "WindowUpperLextX", x));
    ASSERT_TRUE(registry().get_dword(kRecent, "WindowUpperLextY", y));
    // The stored point is the inner corner, 3 to the right of the window's left edge and 41 below
    // its top: 100 + 3 = 103 and 50 + 41 = 91.
    EXPECT_EQ(x, 103u);
    EXPECT_EQ(y, 91u);
    // Passed in empty, so the size in the answer cannot come from the caller. The result is 742
    // wide and 577 high: 103 + 742 = 845 and 91 + 577 = 668.
    KvRect l{};
    EXPECT_EQ(reg_window_pos(&l, 1), 1);
    EXPECT_EQ(l.left, 103);
    EXPECT_EQ(l.top, 91);
    EXPECT_EQ(l.right, 845);
    EXPECT_EQ(l.bottom, 668);
    // A position left of the screen survives the unsigned store.
    r = {-800, 0, -58, 577};
    // -800 + 3 = -797 goes into the unsigned dword as 4294966499 and has to come back as -797 when
    // loaded.
    reg_window_pos(&r, 0);
    reg_window_pos(&l, 1);
    EXPECT_EQ(l.left, -797);
    // One coordinate alone is not enough: with either missing the load is a failure.
    registry().delete_value(kRecent, "WindowUpperLextY");
    EXPECT_EQ(reg_window_pos(&l, 1), 0);
}

TEST_F(Quorvel, RecentFilesAndInstallValues) {
    char buf[261];
    // buf was not initialised, so the zero checked next was written by the call. With nothing
    // stored it answers null and leaves an empty text.
    EXPECT_EQ(reg_get_recent_folder(buf, 32721), nullptr);
    EXPECT_EQ(buf[0], 0);
    reg_set_recent_folder("/home/u/cap.bmp", 32721);
    reg_set_recent_folder("/home/u/ignored", 32700);  // not a recent-file command
    EXPECT_STREQ(reg_get_recent_folder(buf, 32721), "/home/u/cap.bmp");
    EXPECT_EQ(reg_get_recent_folder(buf, 32736), nullptr);
    // A single value under the key proves that the call with 32700 stored nothing, not even under
    // another name.
    EXPECT_EQ(registry().value_names(kRecent).size(), 1u);
    registry().set_string(kRecent, "RTFfile", std::string(300, 'r'));
    ASSERT_NE(reg_get_recent_folder(buf, 32736), nullptr);
    // The 300 stored characters are cut to 260, which with the closing zero fills the 261 bytes of
    // buf exactly.
    EXPECT_EQ(strlen(buf), 260u);

    // Here 1 reads and 0 stores, the same sense as in reg_window_pos.
    EXPECT_EQ(reg_my_docs_dir(1, buf), nullptr);
    buf[0] = 0;
    reg_my_docs_dir(0, buf);  // empty: not stored
    EXPECT_FALSE(registry().get(kRecent, "MyDocsDir"));
    strcpy(buf, "/home/u/Documents");
    reg_my_docs_dir(0, buf);
    buf[0] = 0;
    EXPECT_STREQ(reg_my_docs_dir(1, buf), "/home/u/Documents");

    EXPECT_EQ(reg_install_location(), "");
    EXPECT_EQ(reg_install_program_name("Software\\Nobody"), "");
    install("Software\\Talvenor Company\\Kelvador ZAVO", "/opt/talvenor/zavo/bin",
            std::string(60, 'p'));
    EXPECT_EQ(reg_install_location(), "/opt/talvenor/zavo/bin");
    // Program names are cut at 48 characters, so the 60 stored above come back shortened.
    EXPECT_EQ(reg_install_program_name(), std::string(48, 'p'));
    // The root is the location without its last two parts: "/opt/talvenor/zavo/bin" gives
    // "/opt/talvenor".
    EXPECT_STREQ(reg_install_root(buf), "/opt/talvenor");
}

TEST_F(Quorvel, SiblingRowsFromTheRegistry) {
    const std::string own = "Software\\Talvenor Company\\Kelvador ZAVO";
    install("Software\\Talvenor Company\\Halden", "/opt/halden", "halden");
    install("Software\\Talvenor Company\\Orrin", "/opt/orrin", "orrin");
    install("Software\\NoProgram", "/opt/np", "");
    // The program's own entry is given a full installation on purpose. It is then left out because
    // it is the program itself, and not for want of a program name.
    install(own, "/opt/own", "own");
    register_app("A", "Software\\Talvenor Company\\Halden");
    register_app("B", own);                                   // the program itself
    register_app("C", "Software\\Talvenor Company\\Halden");  // already a row
    register_app("D", "Software\\NoProgram");                 // no program name
    register_app("E", "");                                    // empty KeyName
    register_app("F", "Software\\Talvenor Company\\Orrin");
    app_init_menus();

    // The two fixed rows go, since neither of their applications is installed in this registry.
    EXPECT_EQ(win.deleted, (std::vector<int>{32770, 32771}));
    // Six entries are registered and two become rows. The others are the program itself, a repeat,
    // one without a program name and one with an empty KeyName; they use up no ids, so the two
    // rows are 32780 and 32781.
    ASSERT_EQ(win.appended.size(), 2u);
    // Counted from 0, popup 3 is the Tools menu, the position the menu table test below also
    // checks.
    EXPECT_EQ(win.appended[0].popup, 3);
    EXPECT_EQ(win.appended[0].id, 32780);
    EXPECT_EQ(win.appended[0].label, "Go to Halden");
    EXPECT_EQ(win.appended[1].id, 32781);
    EXPECT_EQ(win.appended[1].label, "Go to Orrin");
    EXPECT_EQ(sibling_rows[0].id, 32780u);
    EXPECT_STREQ(sibling_rows[1].key, "Software\\Talvenor Company\\Orrin");
    // A row with id 0 is free, so the list ends here.
    EXPECT_EQ(sibling_rows[2].id, 0u);
}

TEST_F(Quorvel, SiblingRowsAreAtMostTwelve) {
    // With both fixed applications installed, their rows stay and take two of the twelve places.
    // Ten of the fourteen registered ones fit into the rest, with ids 32780 to 32789.
    install("Software\\Talvenor Company\\Plankmoor ZAVO", "/opt/p", "p");
    install("Software\\Talvenor Company\\Vistrel-Forewyn ZAVO", "/opt/v", "v");
    for (int i = 0; i < 14; i++) {
        std::string key = "Software\\Apps\\App" + std::to_string(i);
        install(key, "/opt/a", "a");
        register_app("S" + std::to_string(i), key);
    }
    app_init_menus();
    EXPECT_TRUE(win.deleted.empty());
    ASSERT_EQ(win.appended.size(), 10u);
    EXPECT_EQ(win.appended.back().id, 32789);
    EXPECT_EQ(sibling_rows[0].id, 32770u);
    EXPECT_EQ(sibling_rows[1].id, 32771u);
    EXPECT_EQ(sibling_rows[11].id, 32789u);

    // Without the fixed rows the ids still end at 32789, below the beeps toggle 32790.
    registry().delete_key("HKEY_LOCAL_MACHINE\\Software\\Talvenor Company");
    // The fake window goes on collecting across calls, so the ten rows of the first run have to be
    // cleared before counting again.
    win.appended.clear();
    app_init_menus();
    // Two places are free now, yet the count is still ten: an eleventh row would need the id
    // 32790, which belongs to another command.
    ASSERT_EQ(win.appended.size(), 10u);
    EXPECT_EQ(win.appended.back().id, 32789);
    EXPECT_EQ(win.labels[32790], "Turn &Activation Beeps On");
}

TEST_F(Quorvel, StartingASibling) {
    // The program runs in its own installation folder.
    std::string loc = dir.path() + "/halden";
    // The script notes the folder it was started in, inside that same folder, so the file turns up
    // under the installation only if the working folder was set.
    make_executable("halden/run.sh", "#!/bin/sh\npwd > \"$(pwd)/started\"\n");
    install("Software\\Halden", loc, "run.sh");
    register_app("A", "Software\\Halden");
    app_init_menus();
    app_menu_command(32780);
    // The command returns while the program is still running, so the test polls for up to about
    // five seconds and waits for a finished line, not just for the file.
    for (int i = 0; i < 500 && !(dir.exists("halden/started") &&
                                 dir.read("halden/started").find('\n') != std::string::npos);
         i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(dir.exists("halden/started"));
    EXPECT_EQ(dir.read("halden/started"), loc + "\n");
    char cwd[4096];
    // The test process itself must not have moved: the folder applies to the started program
    // alone.
    EXPECT_NE(std::string(getcwd(cwd, sizeof cwd)), loc);
    // app_init_menus has already shown the mail notice, as no xdg-email exists here. The later
    // checks therefore count from this number and not from 0.
    size_t boxes = box.shown.size();

    // A program that cannot start reports the system's reason.
    dir.write("halden/run.sh", "not a program");
    // Takes the right to execute away, so the start fails with EACCES and the box shows the
    // system's text for it.
    chmod((loc + "/run.sh").c_str(), 0644);
    app_menu_command(32780);
    ASSERT_EQ(box.shown.size(), boxes + 1);
    EXPECT_EQ(box.shown.back().text, strerror(EACCES));

    // The removed fixed row's accelerator says the application is missing.
    app_menu_command(32770);
    EXPECT_EQ(box.shown.back().text, "Plankmoor ZAVO not available");
    // A row whose installation went away meanwhile.
    registry().delete_key("HKEY_LOCAL_MACHINE\\Software\\Halden");
    // The row is still in the menu, but its installation is looked up again when the command
    // comes, so a key deleted since then is noticed.
    app_menu_command(32780);
    EXPECT_EQ(box.shown.back().text, "Halden not available");
    boxes = box.shown.size();
    app_menu_command(32781);  // no row
    EXPECT_EQ(box.shown.size(), boxes);
}

TEST_F(Quorvel, MailProbeLooksForXdgEmail) {
    // bin is empty at this point and is the whole PATH, so the probe fails, shows its notice and
    // grays the four commands checked below.
    app_init_menus();
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text,
              "e-mail QVT not enabled.\n\nError loading MAPI32.DLL\n\nYou might not have an "
              "e-mail program installed on this computer.");
    for (int id : {32716, 32736, 32721, 32779}) EXPECT_FALSE(win.enabled[id]) << id;

    box.shown.clear();
    // A script that does nothing is enough: the probe looks for the program and needs no answer
    // from it.
    make_executable("bin/xdg-email", "#!/bin/sh\n");
    app_init_menus();
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(win.rows.size(), app_main_menu().size());
    EXPECT_TRUE(win.enabled[32790]);
    EXPECT_NE(hRichEditLib, nullptr);
}

TEST_F(Quorvel, InputLanguageFromTheLocale) {
    struct Case {
        const char *lc_all, *lc_messages, *lang;
        unsigned non_us;
    } cases[] = {
        {nullptr, nullptr, nullptr, 0},       {nullptr, nullptr, "en_US.UTF-8", 0},
        {nullptr, nullptr, "C", 0},           {nullptr, nullptr, "POSIX", 0},
        {nullptr, nullptr, "C.UTF-8", 0},     {nullptr, nullptr, "de_DE.UTF-8", 1},
        {nullptr, nullptr, "en_GB.UTF-8", 1}, {nullptr, "fr_FR", "en_US", 1},
        {"en_US.UTF-8", "fr_FR", "de_DE", 0}, {"", "", "sv_SE", 1},
    };
    // LC_ALL comes before LC_MESSAGES and that before LANG, and the first one that is not empty
    // decides. So en_US in LC_ALL wins over French and German below it, while two empty texts let
    // sv_SE through. No locale at all, C and POSIX count as US input.
    for (const Case &c : cases) {
        const char *vals[] = {c.lc_all, c.lc_messages, c.lang};
        const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        // Null removes the variable and "" sets it to an empty text. Both kinds appear in the
        // table, and both have to be passed over.
        for (int i = 0; i < 3; i++) vals[i] ? setenv(names[i], vals[i], 1) : unsetenv(names[i]);
        app_check_input_lang();
        EXPECT_EQ(bNonUSInput, c.non_us) << (c.lang ? c.lang : "-");
    }
    EXPECT_EQ(bWinNT5, 0u);
    EXPECT_EQ(bVocabDisplayDisabled, 0u);
}

TEST_F(Quorvel, MessageBoxAndWelcome) {
    // The fake hands out this answer for the next box, so the 6 coming back shows that
    // app_message_box passes the user's choice on unchanged.
    box.answers = {6};
    EXPECT_EQ(app_message_box("Text", "Caption", PMB_YESNO), 6);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].caption, "Caption");
    EXPECT_EQ(box.shown[0].flags, PMB_YESNO);

    // The Welcome is a dialog of its own, not a box.
    FakeDialogs dialogs;
    plat_set_dialogs(&dialogs);
    app_menu_command(32738);
    // Taken out straight after the command and before the first ASSERT, which could leave the test
    // early while the platform layer still pointed at this local object.
    plat_set_dialogs(nullptr);
    ASSERT_EQ(dialogs.welcomes.size(), 1u);
    EXPECT_EQ(dialogs.welcomes[0].title, "Welcome - Kelvador ZAVO");
    EXPECT_EQ(dialogs.welcomes[0].text.rfind("This program will", 0), 0u);
    EXPECT_NE(dialogs.welcomes[0].text.find("\n\n\xB7 Share your work with others."),
              std::string::npos);
    EXPECT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(nLastMenuCommand, 32738u);

    // An Edit command without a display does nothing.
    app_menu_command(32711);
    EXPECT_EQ(box.shown.size(), 1u);
    // The id is recorded although the command had nothing to act on.
    EXPECT_EQ(nLastMenuCommand, 32711u);
}

// The menu's shape: popups, nesting, labels and the rows grayed at start.
TEST(QuorvelMenu, MainMenuTable) {
    const std::vector<MenuRow> &m = app_main_menu();
    std::vector<std::string> top;
    // One pass over the flat table. A Popup row opens a level and a PopupEnd closes it, so depth
    // is the number of menus open at that row, and top_index numbers the outermost ones from 0.
    int depth = 0, max_depth = 0;
    std::map<int, const MenuRow *> by_id;
    int tools = -1, top_index = -1, tools_rows = 0;
    for (const MenuRow &r : m) {
        if (r.kind == MenuRow::Popup) {
            if (depth == 0) top.push_back(r.label), top_index++;
            if (depth == 0 && std::string(r.label) == "&Tools") tools = top_index;
            max_depth = std::max(max_depth, ++depth);
        } else if (r.kind == MenuRow::PopupEnd) {
            // A PopupEnd without an open menu would drive depth below 0 and make every later row
            // count for the wrong level.
            ASSERT_GT(depth, 0);
            depth--;
        } else if (r.kind == MenuRow::Command) {
            EXPECT_EQ(by_id.count(r.id), 0u) << r.id;
            by_id[r.id] = &r;
            // Depth 1 means directly inside Tools; rows of a nested menu are not counted. Before
            // the first popup both indexes are -1 and equal, and the depth test keeps that from
            // counting too.
            if (top_index == tools && depth == 1) tools_rows++;
        }
    }
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(max_depth, 3);  // Vocabulary > Building > Dump Vocabulary
    EXPECT_EQ(top, (std::vector<std::string>{"&File", "&Edit", "&Options", "&Tools", "&Vocabulary",
                                             "&Help"}));
    EXPECT_EQ(tools, 3);
    EXPECT_EQ(tools_rows, 5);  // 32718, 32715, 32725, 32770, 32771
    EXPECT_EQ(by_id.size(), 63u);

    struct Row {
        int id;
        const char *label;
        bool grayed;
    } rows[] = {
        {32702, "&Save...\tCtrl+S", true},
        {32703, "Save &and Open...", true},
        {32720, "Return to &Emulator\tF2", true},
        {32706, "Play &WAV File...", true},
        {32790, "Turn &Activation Beeps On", false},
        {32737, "&Turn Welcome Message Off", false},
        {32726, "Turn &Vocabulary Output Labels Off", false},
        {32738, "&Welcome Message...", false},
        {32739, "&Kelvador ZAVO Help\tF1", false},
        {32770, "Go to Plankmoor\tCtrl+Shift+S", false},
        {32771, "Go to Vistrel/Forewyn\tCtrl+Shift+V", false},
        {40001, "E&xit", false},
        {40003, "&Hide Menu Bar\tF4", false},
        {40008, "&About Kelvador ZAVO...", false},
        {32752, "Dump &Word Prediction", false},
        {32700, "&New...\tCtrl+N", false},
        {32711, "Cle&ar\tDel", false},
        {32779, "&Overlay and Icon Index...", false},
        {32773, "Se&t...", false},
    };
    for (const Row &r : rows) {
        // An ASSERT, because by_id[...] would add a null pointer for an unknown id and the next
        // line would read through it.
        ASSERT_TRUE(by_id.count(r.id)) << r.id;
        EXPECT_STREQ(by_id[r.id]->label, r.label);
        EXPECT_EQ(by_id[r.id]->grayed, r.grayed) << r.id;
    }
}

TEST(QuorvelMenu, AcceleratorTables) {
    // Answers 0 when the table has no such key, which is how the cases below write "not in this
    // table".
    auto find = [](int table, unsigned sym, unsigned mods) {
        for (const Accel &a : app_accel_table(table))
            if (a.keysym == sym && a.mods == mods) return a.id;
        return 0;
    };
    const unsigned C = PK_CTRL, CS = PK_CTRL | PK_SHIFT;
    // One row per key, with the command expected from table 114 in `face` and from table 115 in
    // `display`. Ctrl+S, for example, saves with the display and does nothing over the face.
    struct Case {
        unsigned sym, mods;
        int face, display;
    } cases[] = {
        {'n', C, 32700, 32700},
        {'o', C, 32701, 32701},
        {'s', C, 0, 32702},
        {'g', C, 32715, 0},
        {0xffbf, 0, 32720, 32720},
        {0xffc0, 0, 0, 32714},
        {'s', CS, 32770, 32770},
        {'v', CS, 32771, 32771},
        {0xffc4, 0, 40004, 0},
        {0xffc5, 0, 40005, 0},
        {'z', C, 0, 32707},
        {'x', C, 0, 32708},
        {'c', C, 0, 32709},
        {'v', C, 0, 32710},
        {'f', C, 0, 32713},
        {0xffff, 0, 0, 32711},
        {'a', C, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(find(114, c.sym, c.mods), c.face) << c.sym;
        EXPECT_EQ(find(115, c.sym, c.mods), c.display) << c.sym;
    }
    // The cases name 8 commands for the first table and 13 for the second, so matching sizes leave
    // no room for a further key that the cases do not know.
    EXPECT_EQ(app_accel_table(114).size(), 8u);
    EXPECT_EQ(app_accel_table(115).size(), 13u);
    // An unknown table number gives an empty table instead of failing.
    EXPECT_TRUE(app_accel_table(116).empty());
}

}  // namespace
