/*
 * Checks how the shared settings object is kept in VOC/KV.INI, one line per setting under
 * [Globals]. The fixture puts the object back to its defaults with globals_dirty clear and gives
 * each test its own data folder. Tests change settings through Set or by writing value directly,
 * call Load or Save, then compare values, file text and flag. The flag links these calls: a marked
 * change or a missing line raises it, and Save(0) writes only while it is up.
 */
#include "runtime/globals.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "tests/support.h"

namespace {

struct Named {
    const char *name;
    IntSetting *s;
};

// The order is that of the lines in the file, because the save test compares text built from this
// list byte for byte. PhoneRinger has to stay ahead of PhoneRingerVol, whose line it would
// otherwise match. The pointers lead to the live settings, not copies.
std::vector<Named> all_ints() {
    Globals &g = globals;
    return {
        {"Area", &g.Area},
        {"MicGain", &g.MicGain},
        {"Brightness", &g.Brightness},
        {"Contrast", &g.Contrast},
        {"DataLogging", &g.DataLogging},
        {"Bass", &g.Bass},
        {"Treble", &g.Treble},
        {"EarBass", &g.EarBass},
        {"EarTreble", &g.EarTreble},
        {"SystemLock", &g.SystemLock},
        {"Mp3Volume", &g.Mp3Volume},
        {"Mp3Bass", &g.Mp3Bass},
        {"Mp3Treble", &g.Mp3Treble},
        {"Mp3Earphone", &g.Mp3Earphone},
        {"Mp3Source", &g.Mp3Source},
        {"Mp3SpchOption", &g.Mp3SpchOption},
        {"PhoneDetect", &g.PhoneDetect},
        {"PhoneToneOut", &g.PhoneToneOut},
        {"PhoneToneIn", &g.PhoneToneIn},
        {"PhoneHeadPh", &g.PhoneHeadPh},
        {"PhoneMicPh", &g.PhoneMicPh},
        {"KbdLayout", &g.KbdLayout},
        {"PhoneRinger", &g.PhoneRinger},
        {"PhoneRingerVol", &g.PhoneRingerVol},
        {"PhoneNotify", &g.PhoneNotify},
    };
}

// A value other than the default and inside the limits.
int other_value(const IntSetting *s) {
    // Area, with limits 1 to 6 and default 1, gives 6. The limits must differ, or the result would
    // equal the default.
    return s->Default() == s->Max() ? s->Min() : s->Max();
}

class GlobalsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // With 0 instead of 1, Area, Brightness, Contrast and KbdLayout would keep what the
        // previous test left in them.
        globals.ResetDefaults(1);
        globals.SysLockPassword.Set("", 0);
        // Cleared last because ResetDefaults can raise the flag.
        globals_dirty = 0;
    }
    void TearDown() override { file_fail_after_bytes_for_test(-1); }

    // A complete file as the program writes it, with defaults and the given lines replaced
    // (an empty replacement drops the line).
    static std::string file_with(const std::vector<std::pair<std::string, std::string>> &repl,
                                 const char *eol = "\r\n") {
        std::string out = std::string("[Globals]") + eol;
        auto line = [&](const std::string &key, const std::string &def) {
            std::string l = key + "=" + def;
            // A replacement stands for the whole line, not just the value, so a test can supply
            // Area:3 or a bare Area.
            for (const auto &r : repl)
                if (r.first == key) l = r.second;
            if (!l.empty()) out += l + eol;
        };
        for (const Named &n : all_ints()) line(n.name, std::to_string(n.s->Default()));
        line("SysLockPassword", "");
        return out;
    }

    TempDataFolder dir;
};

TEST_F(GlobalsTest, SaveWritesEverySettingAndLoadReadsItBack) {
    // Creates the VOC folder, which Save does not do itself.
    dir.write("VOC/placeholder", "");
    std::string want = "[Globals]\r\n";
    for (const Named &n : all_ints()) {
        int v = other_value(n.s);
        n.s->Set(v, 1);
        want += std::string(n.name) + "=" + std::to_string(v) + "\r\n";
    }
    globals.SysLockPassword.Set("Secret 15 chars", 1);
    want += "SysLockPassword=Secret 15 chars\r\n";
    EXPECT_EQ(globals_dirty, 1);

    globals.Save(0);
    EXPECT_EQ(dir.read("VOC/KV.INI"), want);
    EXPECT_EQ(globals_dirty, 0);

    // Otherwise the values checked below could be those still in memory. This also raises the
    // flag, so the 0 after Load shows that Load clears it.
    globals.ResetDefaults(1);
    globals.Load();
    EXPECT_EQ(globals_dirty, 0);
    for (const Named &n : all_ints()) EXPECT_EQ(n.s->value, other_value(n.s)) << n.name;
    EXPECT_STREQ(globals.SysLockPassword.text, "Secret 15 chars");
}

// The character after the name is skipped whatever it is, so Area:3 gives 3. Blanks and a plus
// sign are passed over, reading stops at the x in 4xyz, and abc or nothing counts as 0. The limits
// then turn 0 and -3 into 1, and 9 into 6. Limiting a value leaves the flag down.
TEST_F(GlobalsTest, LoadedValuesFollowAtoiAndTheLimits) {
    struct Case {
        std::string line;
        int area;
        int dirty;
    } cases[] = {
        {"Area=9", 6, 0}, {"Area=-3", 1, 0}, {"Area=abc", 1, 0}, {"Area=  +4xyz", 4, 0},
        {"Area=5", 5, 0}, {"Area:3", 3, 0},  {"Area", 1, 0},     {"Area=99999999999", 6, 0},
        {"", 1, 1},  // no Area line: default, file changed
    };
    for (const Case &c : cases) {
        dir.write("VOC/KV.INI", file_with({{"Area", c.line}}));
        // No case expects 2, so a Load that left the old value alone would fail.
        globals.Area.value = 2;
        globals.Load();
        EXPECT_EQ(globals.Area.value, c.area) << c.line;
        EXPECT_EQ(globals_dirty, c.dirty) << c.line;
    }
}

TEST_F(GlobalsTest, MissingKeyTakesItsDefaultAndOthersKeepTheirs) {
    dir.write("VOC/KV.INI", file_with({{"Contrast", ""}, {"Brightness", "Brightness=2"}}));
    globals.Contrast.value = 9;
    globals.Load();
    EXPECT_EQ(globals.Contrast.value, 6);
    EXPECT_EQ(globals.Brightness.value, 2);
    EXPECT_EQ(globals_dirty, 1);

    globals.Save(0);
    std::string text = dir.read("VOC/KV.INI");
    EXPECT_NE(text.find("\r\nContrast=6\r\n"), std::string::npos);
    EXPECT_EQ(globals_dirty, 0);
}

TEST_F(GlobalsTest, PrefixNamesDependOnLineOrder) {
    // As written, PhoneRinger comes first and each setting finds its own line.
    dir.write("VOC/KV.INI", file_with({{"PhoneRinger", "PhoneRinger=1"},
                                       {"PhoneRingerVol", "PhoneRingerVol=3"}}));
    globals.Load();
    EXPECT_EQ(globals.PhoneRinger.value, 1);
    EXPECT_EQ(globals.PhoneRingerVol.value, 3);

    // The other way round, PhoneRinger matches the PhoneRingerVol line and reads "ol=3".
    std::string f = "[Globals]\r\nPhoneRingerVol=3\r\nPhoneRinger=1\r\n";
    dir.write("VOC/KV.INI", f);
    globals.Load();
    // The V is skipped in place of the equals sign, and text that starts without a digit counts as
    // 0. The first match ends the search, so the PhoneRinger=1 line is not reached.
    EXPECT_EQ(globals.PhoneRinger.value, 0);
    EXPECT_EQ(globals.PhoneRingerVol.value, 3);
}

// Only lines between [Globals] and the next section header count, so Area=5 under [Other] and
// Contrast=2 under [Next] are ignored. A header with a trailing blank is not recognised, which
// leaves both settings at their defaults, 1 and 6.
TEST_F(GlobalsTest, SectionsAndLineEnds) {
    struct Case {
        const char *what;
        std::string file;
        int area, contrast, dirty;
    } cases[] = {
        {"other section first", "[Other]\r\nArea=5\r\n" + file_with({{"Area", "Area=3"}}), 3, 6, 0},
        {"line feeds only", file_with({{"Area", "Area=4"}}, "\n"), 4, 6, 0},
        {"next section ends the search", file_with({{"Contrast", ""}}) + "[Next]\r\nContrast=2\r\n",
         1, 6, 1},
        {"blank after the section name", "[Globals] \r\nArea=4\r\nContrast=2\r\n", 1, 6, 1},
        {"no section", "Area=4\r\nContrast=2\r\n", 1, 6, 1},
        {"empty file", "", 1, 6, 1},
    };
    for (const Case &c : cases) {
        dir.write("VOC/KV.INI", c.file);
        globals.Area.value = 2;
        globals.Contrast.value = 9;
        globals.Load();
        EXPECT_EQ(globals.Area.value, c.area) << c.what;
        EXPECT_EQ(globals.Contrast.value, c.contrast) << c.what;
        EXPECT_EQ(globals_dirty, c.dirty) << c.what;
    }
}

TEST_F(GlobalsTest, MissingFileGivesEveryDefault) {
    for (const Named &n : all_ints()) n.s->value = other_value(n.s);
    globals.SysLockPassword.Set("x", 0);
    globals.Load();
    for (const Named &n : all_ints()) EXPECT_EQ(n.s->value, n.s->Default()) << n.name;
    EXPECT_STREQ(globals.SysLockPassword.text, "");
    EXPECT_EQ(globals_dirty, 1);
}

TEST_F(GlobalsTest, PasswordOverItsLengthIsReportedAndKept) {
    ReportCatcher reports;
    globals.SysLockPassword.Set("old", 0);
    // Sixteen characters are one too many. Set returns the text still in force and leaves the flag
    // down although marking was asked for.
    EXPECT_STREQ(globals.SysLockPassword.Set("0123456789abcdef", 1), "old");
    EXPECT_TRUE(reports.saw("len <= MaxLen()"));
    EXPECT_EQ(globals_dirty, 0);

    reports.clear();
    dir.write("VOC/KV.INI", file_with({{"SysLockPassword", "SysLockPassword=0123456789abcdef"}}));
    // A line that is too long is not treated as missing: the old password stays instead of giving
    // way to the empty default.
    globals.Load();
    EXPECT_TRUE(reports.saw("len <= MaxLen()"));
    EXPECT_STREQ(globals.SysLockPassword.text, "old");

    dir.write("VOC/KV.INI", file_with({{"SysLockPassword", "SysLockPassword=0123456789abcde"}}));
    globals.Load();
    EXPECT_STREQ(globals.SysLockPassword.text, "0123456789abcde");
}

// With all at 0 the names in kept hold their values while the other settings and the password are
// reset. Starting from other_value makes a kept value differ from a reset one.
TEST_F(GlobalsTest, ResetDefaultsTouchesResettableOrAll) {
    const char *kept[] = {"Area", "Brightness", "Contrast", "KbdLayout"};
    for (int all : {0, 1}) {
        for (const Named &n : all_ints()) n.s->value = other_value(n.s);
        globals.SysLockPassword.Set("pw", 0);
        globals_dirty = 0;
        globals.ResetDefaults(all);
        for (const Named &n : all_ints()) {
            bool keeps = false;
            for (const char *k : kept) keeps |= std::string(k) == n.name;
            int want = all == 0 && keeps ? other_value(n.s) : n.s->Default();
            EXPECT_EQ(n.s->value, want) << n.name << " all=" << all;
        }
        EXPECT_STREQ(globals.SysLockPassword.text, "");
        EXPECT_EQ(globals_dirty, 1);
    }
}

// The value is limited before it is compared with the stored one: 11 over a stored 10 becomes 10,
// which is no change, while 11 over 5 raises the flag. With mark 0 the value changes and the flag
// stays down.
TEST_F(GlobalsTest, SetClampsAndMarksOnlyAChange) {
    struct Case {
        int stored, v, mark;
        int result, dirty;
    } cases[] = {
        {10, 11, 1, 10, 0}, {5, 11, 1, 10, 1}, {5, 11, 0, 10, 0},
        {5, -1, 1, 0, 1},   {0, -1, 1, 0, 0},  {5, 5, 1, 5, 0},
    };
    for (const Case &c : cases) {
        globals.Brightness.value = c.stored;
        globals_dirty = 0;
        EXPECT_EQ(globals.Brightness.Set(c.v, c.mark), c.result);
        EXPECT_EQ(globals.Brightness.value, c.result);
        EXPECT_EQ(globals_dirty, c.dirty) << c.stored << " <- " << c.v;
    }
}

TEST_F(GlobalsTest, SaveWritesOnlyWhenChangedOrForced) {
    dir.write("VOC/KV.INI", file_with({}));
    globals.Load();
    // Stops here if the flag is up, since Save(0) would then replace the marker.
    ASSERT_EQ(globals_dirty, 0);
    dir.write("VOC/KV.INI", "marker");
    globals.Save(0);
    EXPECT_EQ(dir.read("VOC/KV.INI"), "marker");
    globals.Save(1);
    EXPECT_EQ(dir.read("VOC/KV.INI"), file_with({}));
}

TEST_F(GlobalsTest, FailedWriteIsReportedKeepsOldFileAndRetries) {
    ReportCatcher reports;
    dir.write("VOC/KV.INI", "old");
    globals.Area.Set(3, 1);
    // The section line takes 11 bytes and Area=3 with its line end 8, so the write breaks off just
    // after the Area line.
    file_fail_after_bytes_for_test(20);
    globals.Save(0);
    EXPECT_TRUE(reports.saw("hFile != INVALID_HANDLE_VALUE"));
    EXPECT_EQ(dir.read("VOC/KV.INI"), "old");
    EXPECT_EQ(globals_dirty, 1);

    reports.clear();
    // The failure applies once, so this save succeeds without switching it off. The flag stayed
    // up, so no force is needed.
    globals.Save(0);
    EXPECT_TRUE(reports.reports().empty());
    EXPECT_EQ(dir.read("VOC/KV.INI"), file_with({{"Area", "Area=3"}}));
    EXPECT_EQ(globals_dirty, 0);
}

// VOC is not created here. The change stays marked, so a later Save(0) would try again.
TEST_F(GlobalsTest, MissingFolderIsReported) {
    ReportCatcher reports;
    globals.Area.Set(3, 1);
    globals.Save(0);
    EXPECT_TRUE(reports.saw("hFile != INVALID_HANDLE_VALUE"));
    EXPECT_FALSE(dir.exists("VOC/KV.INI"));
    EXPECT_EQ(globals_dirty, 1);
}

}  // namespace
