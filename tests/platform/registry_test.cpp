/*
 * Checks RegStore, a tree of keys with typed values that is kept in a REGEDIT4 text file, and the
 * helpers for its path and for environment variables. load or parse fills the store and the
 * getters answer from memory. Setting a changed value saves to the loaded file at once, unless a
 * RegBatch holds the save back until it ends. Strings are Windows-1252 in memory and UTF-8 on
 * disk. A damaged or unreadable file is moved to a ".bad" name by the first save that replaces it.
 */
#include "platform/registry.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/file.h"
#include "tests/support.h"

namespace {
const char kPrefs[] = "HKEY_LOCAL_MACHINE\\Software\\Talvenor Company\\Kelvador ZAVO\\Preferences";
}

TEST(Registry, RoundTripAcrossARestart) {
    TempDataFolder dir;
    // The cfg folder does not exist yet, so the first save has to create it.
    std::string file = dir.path() + "/cfg/registry.reg";
    {
        RegStore r;
        ASSERT_TRUE(r.load(file));  // missing file: empty store
        EXPECT_TRUE(r.set_string(kPrefs, "LastFolder", "C:\\Caf\xE9 \"x\""));
        EXPECT_TRUE(r.set_dword(kPrefs, "WindowUpperLextX", 10));
        uint8_t b[] = {0x00, 0xff, 0x10};
        EXPECT_TRUE(r.set_binary(kPrefs, "ShowTips", b, 3));
        EXPECT_TRUE(r.set_string(std::string(kPrefs) + "\\..\\recent", "0", "VOC"));
    }
    std::string text = dir.read("cfg/registry.reg");
    // rfind with position 0 can match only at the start, so this tests what the file begins with.
    EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
    // A dword is written as eight lower-case hex digits, so 10 becomes 0000000a.
    EXPECT_NE(text.find("\"WindowUpperLextX\"=dword:0000000a"), std::string::npos);
    EXPECT_NE(text.find("\"ShowTips\"=hex:00,ff,10"), std::string::npos);
    EXPECT_NE(text.find("Caf\u00E9"), std::string::npos);  // UTF-8 on disk

    // This second store knows only what the file holds, which stands in for a restart.
    RegStore r;
    ASSERT_TRUE(r.load(file));
    std::string s;
    ASSERT_TRUE(r.get_string(kPrefs, "lastfolder", s));  // names are case-blind
    EXPECT_EQ(s, "C:\\Caf\xE9 \"x\"");
    uint32_t d = 0;
    ASSERT_TRUE(r.get_dword(std::string(kPrefs), "WindowUpperLextX", d));
    EXPECT_EQ(d, 10u);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(r.get_binary(kPrefs, "ShowTips", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0xff, 0x10}));
    EXPECT_FALSE(r.get_dword(kPrefs, "ShowTips", d));  // wrong type
}

TEST(Registry, WritesOnlyChangesAndABatchOnceAtItsEnd) {
    TempDataFolder dir;
    std::string file = dir.path() + "/registry.reg";
    RegStore r;
    ASSERT_TRUE(r.load(file));
    r.set_dword(kPrefs, "A", 1);
    {
        // While the batch lives, sets reach memory but not the file; its end at the closing brace
        // writes X and Y together.
        RegBatch batch(r);
        EXPECT_TRUE(r.set_dword(kPrefs, "X", 2));
        EXPECT_TRUE(r.set_dword(kPrefs, "Y", 3));
        uint32_t d = 0;
        EXPECT_TRUE(r.get_dword(kPrefs, "X", d));  // the store has them at once
        EXPECT_EQ(dir.read("registry.reg").find("\"X\""), std::string::npos);
    }
    std::string text = dir.read("registry.reg");
    EXPECT_NE(text.find("\"A\"=dword:00000001"), std::string::npos);
    EXPECT_NE(text.find("\"X\"=dword:00000002"), std::string::npos);
    EXPECT_NE(text.find("\"Y\"=dword:00000003"), std::string::npos);

    // The same value again writes nothing; another one is written at once.
    dir.write("registry.reg", "REGEDIT4\n");
    // The file was just overwritten behind the store's back, so a needless save would show as more
    // than the bare header.
    EXPECT_TRUE(r.set_dword(kPrefs, "X", 2));
    EXPECT_EQ(dir.read("registry.reg"), "REGEDIT4\n");
    EXPECT_TRUE(r.set_dword(kPrefs, "X", 4));
    // Only X was set, yet Y is back in the file, because a save writes the whole store and not
    // just the changed value.
    EXPECT_NE(dir.read("registry.reg").find("\"Y\"=dword:00000003"), std::string::npos);
}

TEST(Registry, AValueWhoseWriteFailedIsWrittenWhenSetAgain) {
    TempDataFolder dir;
    dir.write("blocked", "a file where the folder should be");
    RegStore r;
    ASSERT_TRUE(r.load(dir.path() + "/blocked/registry.reg"));
    // "blocked" is a regular file, so no folder of that name can be made and the save fails.
    EXPECT_FALSE(r.set_dword(kPrefs, "X", 1));
    ASSERT_EQ(unlink((dir.path() + "/blocked").c_str()), 0);
    // The value is the same as in the failed call. Skipping it as unchanged would leave it out of
    // the file for good, so a failed save must not count as written.
    EXPECT_TRUE(r.set_dword(kPrefs, "X", 1));
    EXPECT_NE(dir.read("blocked/registry.reg").find("\"X\"=dword:00000001"), std::string::npos);
}

TEST(Registry, SubkeysAndDeletion) {
    // Nothing was loaded, so this store lives in memory alone.
    RegStore r;
    r.set_string("HKEY_LOCAL_MACHINE\\Software\\A\\recent\\1", "x", "1");
    r.set_string("HKEY_LOCAL_MACHINE\\Software\\A\\recent\\2", "x", "2");
    r.set_string("HKEY_LOCAL_MACHINE\\Software\\A\\Install", "y", "3");
    // Only direct children are listed, each once although "recent" has two subkeys, and in the
    // order they were first made; sorting would put Install first. "recent" exists merely as the
    // parent of other keys.
    EXPECT_EQ(r.subkeys("HKEY_LOCAL_MACHINE\\Software\\A"),
              (std::vector<std::string>{"recent", "Install"}));
    EXPECT_TRUE(r.key_exists("hkey_local_machine\\software\\a\\RECENT"));
    EXPECT_TRUE(r.delete_key("HKEY_LOCAL_MACHINE\\Software\\A\\recent"));
    // Deleting a key takes its subkeys with it.
    EXPECT_FALSE(r.key_exists("HKEY_LOCAL_MACHINE\\Software\\A\\recent\\1"));
    EXPECT_TRUE(r.delete_value("HKEY_LOCAL_MACHINE\\Software\\A\\Install", "Y"));
    EXPECT_TRUE(r.value_names("HKEY_LOCAL_MACHINE\\Software\\A\\Install").empty());
}

TEST(Registry, DamagedLinesAreSkippedTheRestIsRead) {
    RegStore r;
    // Values a and b have characters that are not hex digits, and e lacks its closing quote. The
    // backslash after "01," carries the value of d on to the next line, whose leading spaces do
    // not count.
    r.parse(
        "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\S]\r\n\"a\"=dword:zz\r\n\"b\"=hex:0g\r\n"
        "garbage line\r\n\"c\"=\"ok\"\r\n\"d\"=hex:01,\\\r\n  02\r\n\"e\"=\"unterminated\r\n");
    std::string s;
    EXPECT_TRUE(r.get_string("HKEY_LOCAL_MACHINE\\S", "c", s));
    EXPECT_EQ(s, "ok");
    std::vector<uint8_t> b;
    EXPECT_TRUE(r.get_binary("HKEY_LOCAL_MACHINE\\S", "d", b));
    EXPECT_EQ(b, (std::vector<uint8_t>{1, 2}));
    // A skipped line must not leave an empty value behind, so a, b and e are absent here.
    EXPECT_EQ(r.value_names("HKEY_LOCAL_MACHINE\\S"), (std::vector<std::string>{"c", "d"}));
}

TEST(Registry, ADamagedOrUnreadableFileIsKeptAsBadBeforeItIsReplaced) {
    TempDataFolder dir;
    std::string file = dir.path() + "/registry.reg";
    struct Case {
        const char *what;
        std::string text;  // empty: a folder in the file's place
        bool kept;
    } cases[] = {
        {"damaged line", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\S]\n\"a\"=dword:zz\n\"b\"=\"1\"\n",
         true},
        {"not a registry file",
         "\x7f"
         "ELF binary",
         true},
        {"unreadable", "", true},
        {"sound", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\S]\n\"b\"=\"1\"\n", false},
    };
    for (const Case &c : cases) {
        // remove_all clears a file or a folder alike and accepts a missing path, which matters
        // because the unreadable case leaves a folder under the ".bad" name.
        std::filesystem::remove_all(file);
        std::filesystem::remove_all(file + ".bad");
        if (c.text.empty())
            std::filesystem::create_directory(file);
        else
            dir.write("registry.reg", c.text);
        RegStore r;
        r.load(file);
        // load leaves the file in place; this set causes the save that moves it aside. For the
        // sound file the same save simply replaces it.
        ASSERT_TRUE(r.set_string("HKEY_LOCAL_MACHINE\\S", "c", "2")) << c.what;
        EXPECT_EQ(std::filesystem::exists(file + ".bad"), c.kept) << c.what;
        // The folder case has no text to compare, so only its existence is checked.
        if (c.kept && !c.text.empty()) {
            EXPECT_EQ(dir.read("registry.reg.bad"), c.text) << c.what;
        }
        EXPECT_EQ(dir.read("registry.reg").rfind("REGEDIT4", 0), 0u) << c.what;
    }
    file_forget_refused_for_test();
}

// Only a known name between two percent signs is replaced. An unknown one keeps its percent signs,
// and a single percent sign is ordinary text.
TEST(Registry, ExpandsEnvironmentVariables) {
    setenv("KV_TEST_VAR", "/home/x", 1);
    EXPECT_EQ(reg_expand_env("%KV_TEST_VAR%\\VOC"), "/home/x\\VOC");
    EXPECT_EQ(reg_expand_env("%NO_SUCH_VAR_KV%\\a"), "%NO_SUCH_VAR_KV%\\a");
    EXPECT_EQ(reg_expand_env("50% off"), "50% off");
}

// The variable has to be set before the call, since it supplies the folder to which the program's
// own folder and file name are added.
TEST(Registry, DefaultFileFollowsXdgConfigHome) {
    setenv("XDG_CONFIG_HOME", "/tmp/kvcfg", 1);
    EXPECT_EQ(registry_default_path(), "/tmp/kvcfg/kelvador-zavo/registry.reg");
}
