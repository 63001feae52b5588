/*
 * Checks how DOS-style names become host paths, and the matching, listing and folder creation that
 * go with them. Names come in with backslashes, in any letter case and in Windows-1252 bytes;
 * results lie under the TempDataFolder's path, spelled as on disk and in UTF-8. No call is given
 * that root, so the TempDataFolder has to be created before path_host, path_list or path_make_dirs
 * is used.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

#include "tests/support.h"

TEST(PathHost, MatchesExistingComponentsWhateverTheirCase) {
    TempDataFolder dir;
    dir.write("Voc/Area.1", "x");
    dir.write("Icons/A/Apple.TVN", "y");
    EXPECT_EQ(path_host("VOC\\AREA.1"), dir.path() + "/Voc/Area.1");
    EXPECT_EQ(path_host("icons\\a\\APPLE.tvn"), dir.path() + "/Icons/A/Apple.TVN");
    // Missing components keep the spelling given, so the path can be created.
    EXPECT_EQ(path_host("VOC\\NEW.X"), dir.path() + "/Voc/NEW.X");
    EXPECT_EQ(path_host("NOPE\\Sub"), dir.path() + "/NOPE/Sub");
}

TEST(PathHost, ExactSpellingWinsOverOtherCaseVariants) {
    TempDataFolder dir;
    dir.write("voc/a", "1");
    dir.write("VOC/a", "2");
    EXPECT_EQ(path_host("VOC\\a"), dir.path() + "/VOC/a");
    // Neither folder is spelled "Voc", so both match only case-blind; "VOC" wins because capitals
    // come before small letters in byte order.
    EXPECT_EQ(path_host("Voc\\a"), dir.path() + "/VOC/a");  // first in order
}

TEST(PathHost, NonAsciiNamesAreUtf8OnDisk) {
    TempDataFolder dir;
    dir.write("Notebooks/Caf\u00E9.txt", "z");
    // Windows-1252 0xC9 is a capital E acute: it folds to the lower-case name on disk.
    EXPECT_EQ(path_host("NOTEBOOKS\\CAF\xC9.TXT"), dir.path() + "/Notebooks/Caf\u00E9.txt");
    // Nothing of this name exists, yet the new component is still converted: byte 0xEF becomes
    // U+00EF.
    EXPECT_EQ(path_host("Notebooks\\Na\xEFve"), dir.path() + "/Notebooks/Na\u00EFve");
}

// As in DOS, "*.*" also takes names without a dot and "NB.*" takes plain "NB". A "?" needs exactly
// one character, and a pattern must use up the whole name, so "*.1" does not match "AREA.12".
TEST(PathWildcard, DosPatterns) {
    struct Case {
        const char *pat, *name;
        bool match;
    } cases[] = {
        {"*.*", "README", true},     {"*.*", "a.b", true},       {"*.TVN", "apple.tvn", true},
        {"*.TVN", "apple.tv", false}, {"A?PLE.*", "apple.x", true}, {"A?PLE.*", "aple.x", false},
        {"NB.*", "NB", true},        {"NB.?", "nb.3", true},     {"*", "x", true},
        {"DATA.LOG", "data.log", true}, {"*LOG", "data.log", true}, {"*.1", "AREA.12", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(path_wildcard_match(c.pat, c.name), c.match) << c.pat << " " << c.name;
}

TEST(PathList, ListsMatchesSortedCaseBlind) {
    TempDataFolder dir;
    dir.write("Voc/b.1", "");
    dir.write("Voc/A.1", "ab");
    dir.write("Voc/c.2", "");
    dir.write("Voc/Sub/x", "");
    // The list holds A.1, b.1, c.2 and Sub, but not the file inside Sub. Plain byte order would
    // have put Sub before b.1.
    auto all = path_list("voc\\*.*");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name, "A.1");
    EXPECT_EQ(all[0].size, 2u);
    EXPECT_EQ(all[3].name, "Sub");
    EXPECT_TRUE(all[3].is_dir);
    auto ones = path_list("VOC\\*.1");
    ASSERT_EQ(ones.size(), 2u);
    EXPECT_TRUE(path_list("MISSING\\*.*").empty());
}

// Both slash kinds are refused because a backslash separates folders here too. Only "." and ".."
// are special among dot names, so "..." is an ordinary name.
TEST(PathPlainName, RefusesAnythingThatLeavesTheFolder) {
    struct Case {
        const char *name;
        bool plain;
    } cases[] = {{"APPLE", true},     {"my notes", true}, {"caf\xE9", true}, {"", false},
                 {".", false},        {"..", false},      {"a/b", false},    {"a\\b", false},
                 {"/etc/passwd", false}, {"..\\x", false}, {"...", true}};
    for (const Case &c : cases) EXPECT_EQ(path_is_plain_name(c.name), c.plain) << c.name;
    EXPECT_FALSE(path_is_plain_name(nullptr));
}

TEST(PathMakeDirs, CreatesNestedFolders) {
    TempDataFolder dir;
    EXPECT_TRUE(path_make_dirs("VOC\\DemoVOC\\Set1"));
    EXPECT_TRUE(dir.exists("VOC/DemoVOC/Set1"));
    EXPECT_TRUE(path_make_dirs("voc\\demovoc"));  // existing, other case
}
