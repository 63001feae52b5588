// The phone menus without a card and the MP3 Player menu: their settings, shown values and
// the rows that do nothing.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/globals.h"
#include "tests/ui/setup_fixture.h"
#include "ui/menu_fn.h"
#include "ui/mp3.h"
#include "ui/phone.h"
#include "ui/phone_card.h"

using namespace setup_test;

namespace {

// Drives the phone and MP3 menus with scripted keys and judges a row mostly by what it speaks.
// Settings, repeat, shuffle and the playlist flags are globals that outlive a test, so they are
// reset beforehand; otherwise a result would depend on which test ran earlier. The dirty flag is
// cleared after the settings are reset, so it reflects what the test itself changes.
class PhoneMp3 : public SetupPages {
  protected:
    void SetUp() override {
        SetupPages::SetUp();
        globals.ResetDefaults(1);
        globals_dirty = 0;
        phone_reset_for_test();
        mp3_repeat = mp3_shuffle = 0;
        mp3_playlist_running = mp3_playlist_visited = 0;
    }
    void TearDown() override {
        globals.ResetDefaults(1);
        phone_reset_for_test();
        mp3_repeat = mp3_shuffle = 0;
        SetupPages::TearDown();
    }
    // The value a row shows after the items ran in the menu: Speak Display, last page shown.
    static std::string shown(void (*menu)(), std::vector<InputItem> items, const char *label) {
        // Speak Display goes in last, so it reads the page and the values the earlier items left
        // behind.
        items.push_back(FN(FN_SPEAK_DISPLAY));
        said.clear();
        run(items, menu);
        // Speech arrives in pieces, label, " = " and value, so the value is two pieces after the
        // label. Comparing the end of the piece allows text in front of the label and still keeps
        // "Ringer" from matching "Ringer Volume".
        for (size_t i = 0; i + 2 < said.size(); i++)
            if (said[i].size() >= strlen(label) &&
                said[i].compare(said[i].size() - strlen(label), std::string::npos, label) == 0 &&
                said[i + 1] == " = ")
                return said[i + 2];
        return "<not spoken>";
    }
};

// The setting starts at before, the items run, then the row must speak shows and the setting must
// hold after. The last two differ where a menu shows something other than the stored number.
struct ValueCase {
    const char *what;
    IntSetting *setting;
    int before;
    std::vector<InputItem> items;
    const char *label;
    const char *shows;  // a minus sign is spoken as a blank
    int after;
};

// Gain Out shows a stored 1 as 15, 4 as 6 and 9 as -9. Activating at 1 wraps to 9, and the same
// key after FN_DOWN steps the other way, from 9 to 1. Mic Level shows one more than it stores, so
// 9 is "10". Headphone Level stores 0 for OFF, and the step after 10 is OFF.
TEST_F(PhoneMp3, PhoneValuesTable) {
    const InputItem MORE = FN(FN_MORE_ITEMS);
    const ValueCase cases[] = {
        {"Gain Out 1", &globals.PhoneToneOut, 1, {MORE}, "Gain Out", "15", 1},
        {"Gain Out 4", &globals.PhoneToneOut, 4, {MORE}, "Gain Out", "6", 4},
        {"Gain Out 9", &globals.PhoneToneOut, 9, {MORE}, "Gain Out", " 9", 9},
        {"Gain Out activated at 1", &globals.PhoneToneOut, 1, {MORE, CH('5')}, "Gain Out", " 9", 9},
        {"Gain Out stepped back at 9",
         &globals.PhoneToneOut,
         9,
         {MORE, FN(FN_DOWN), CH('5')},
         "Gain Out",
         "15",
         1},
        {"Gain In default",
         &globals.PhoneToneIn,
         8,
         {MORE, FN(FN_RESET_DEFAULT), CH('6')},
         "Gain In",
         "6",
         4},
        {"Mic 9", &globals.PhoneMicPh, 9, {}, "Mic Level", "10", 9},
        {"Mic 9 activated", &globals.PhoneMicPh, 9, {CH('4')}, "Mic Level", "1", 0},
        {"Mic 0 stepped back",
         &globals.PhoneMicPh,
         0,
         {FN(FN_DOWN), CH('4')},
         "Mic Level",
         "10",
         9},
        {"Headphone 0", &globals.PhoneHeadPh, 0, {}, "Headphone Level", "OFF", 0},
        {"Headphone 0 stepped back",
         &globals.PhoneHeadPh,
         0,
         {FN(FN_DOWN), CH('5')},
         "Headphone Level",
         "10",
         10},
        {"Headphone 10 activated",
         &globals.PhoneHeadPh,
         10,
         {CH('5')},
         "Headphone Level",
         "OFF",
         0},
        {"Detect on", &globals.PhoneDetect, 0, {CH('1')}, "Detect AirCard", "ON", 1},
    };
    for (const ValueCase &c : cases) {
        c.setting->value = c.before;
        globals_dirty = 0;
        EXPECT_EQ(shown(phone_config_menu, c.items, c.label), c.shows) << c.what;
        EXPECT_EQ(c.setting->value, c.after) << c.what;
        // The dirty flag must be 1 exactly when the value moved; rows that are just shown leave it
        // 0.
        EXPECT_EQ(globals_dirty, c.after != c.before) << c.what;
    }
}

TEST_F(PhoneMp3, RingerVolumeStepsToFiveThenOffAndRingerToggles) {
    const char *expected[] = {"1", "2", "3", "4", "5", "OFF"};
    globals.PhoneRingerVol.value = 0;
    EXPECT_EQ(shown(phone_ringer_menu, {}, "Ringer Volume"), "OFF");
    // Each pass opens the menu anew and steps once from the stored value, so six presses from 0
    // run through 1 to 5 and back to OFF.
    for (const char *e : expected)
        EXPECT_EQ(shown(phone_ringer_menu, {CH('3')}, "Ringer Volume"), e);
    EXPECT_EQ(shown(phone_ringer_menu, {CH('1')}, "Ringer"), "Imported Tone");
    EXPECT_EQ(globals.PhoneRinger.value, 1);
    EXPECT_EQ(shown(phone_ringer_menu, {FN(FN_MORE_ITEMS), CH('1')}, "Notify Message"),
              "Imported Tone");
    EXPECT_EQ(globals.PhoneNotify.value, 1);
    // Without the allow flags nothing changes.
    phone.allow_ringer2 = 0;
    // With the flag off both keys are ignored: the ringer keeps the imported tone and the volume
    // stays 0.
    EXPECT_EQ(shown(phone_ringer_menu, {CH('1'), CH('3')}, "Ringer"), "Imported Tone");
    EXPECT_EQ(globals.PhoneRingerVol.value, 0);
}

TEST_F(PhoneMp3, NoCardNoBandAndTheCardFunctionsDoNothing) {
    EXPECT_EQ(shown(phone_config_menu, {FN(FN_MORE_ITEMS)}, "Band"), "No Band");
    EXPECT_EQ(shown(phone_config_menu, {FN(FN_MORE_ITEMS), CH('1'), CH('3')}, "Band"), "No Band");
    EXPECT_EQ(phone.band_count, 0);
    EXPECT_EQ(shown(phone_config_menu, {CH('2')}, "AirCard"), "OFF");
    EXPECT_EQ(shown(phone_config_menu, {FN(FN_MORE_ITEMS), CH('4')}, "Headset Volume"), "1");
    save_png("phone-config-page2.png");
    EXPECT_EQ(globals_dirty, 0);
    // 184, 185 and 186 open nothing and read no input.
    getnext_script_for_test(nullptr, 0);
    // One item waits in the script as a marker; it would be gone if one of the three calls read
    // input.
    InputItem item = CH('1');
    getnext_script_for_test(&item, 1);
    phone_menu(0);
    phone_text_messages();
    phone_dial_menu();
    EXPECT_EQ(getnext_script_left_for_test(), 1);
    EXPECT_EQ(in_menu, 0);
    char name[16] = "keep";
    // An unknown band number leaves the buffer as it was, so a caller has to fill it beforehand.
    // 65535 is known and gives "Auto Band".
    phone_band_name(11, name);
    EXPECT_STREQ(name, "keep");
    phone_band_name(65535, name);
    EXPECT_STREQ(name, "Auto Band");
    phone_band_name(8, name);
    EXPECT_STREQ(name, "Ext 900/1900");
}

TEST_F(PhoneMp3, PhoneMenusRunWithTheStatusLineBranchAndTestFlagsOff) {
    // -1 is neither state, so a probe that is not asked makes the test fail.
    int running = -1;
    menu_set_say_hook_for_test([](const char *text) { on_say(text); });
    said.clear();
    run({FN(FN_SPEAK_DISPLAY)}, phone_test_menu);
    for (const char *label : {"Dec Out Test", "Mic Out Test", "Phone to Speakers Test"}) {
        // Starting from false makes a label that is not spoken fail as well.
        bool off = false;
        for (size_t i = 0; i + 2 < said.size(); i++)
            if (said[i].find(label) != std::string::npos) off = said[i + 2] == "OFF";
        EXPECT_TRUE(off) << label;
    }
    EXPECT_EQ(phone_menu_running(), 0);
    // Present is called from inside the menu, so it can see whether phone_menu_running is set at
    // that time. The comma expression stores the flag and then returns 0.
    struct Probe : PhoneCard {
        int *seen;
        int Present() override { return *seen = phone_menu_running(), 0; }
    } probe;
    probe.seen = &running;
    phone_set_card(&probe);
    run({CH('4')}, phone_config_menu);  // the level row asks nothing; Headset Volume asks
    run({FN(FN_MORE_ITEMS), CH('4')}, phone_config_menu);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(phone_menu_running(), 0);
}

TEST_F(PhoneMp3, ToneRowsShowWhetherTheImportedFileIsThere) {
    TempDataFolder data;
    // The value area of the key-5 cell, as a row draws it.
    auto answer_area = [] {
        // The cell at row 1, column 3 starts at x = 54 + 3 * 91 = 327 and y = 48 + 72 = 120. The
        // value area inside it is 168 pixels wide and 24 high.
        std::vector<uint32_t> px;
        for (int y = 120 + 36; y < 120 + 60; y++)
            for (int x = 327 + 49; x < 327 + 217; x++) px.push_back(disp_pixel(x, y));
        return px;
    };
    auto drawn = [&](const char *text) {
        // Draws the wanted text over the value on screen and returns the same pixels. This
        // replaces the menu's own picture, so that has to be taken first.
        menu_draw_value(0x13, text);
        return answer_area();
    };
    struct Case {
        const char *what;
        std::vector<InputItem> items;
        const char *file;
    };
    const Case cases[] = {
        {"ring tone", {}, "Storage Card/PHONE/ringers/ringer.mp3"},
        {"notify tone", {FN(FN_MORE_ITEMS)}, "Storage Card/PHONE/ringers/notify.mp3"},
    };
    for (const Case &c : cases) {
        run(c.items, phone_ringer_menu);
        std::vector<uint32_t> without = answer_area();
        EXPECT_EQ(without, drawn("Not Available")) << c.what;
        data.write(c.file, "ID3");
        // The file appeared after the first run, so the menu has to be drawn again. Three bytes
        // are enough for the row to show it as available.
        run(c.items, phone_ringer_menu);
        std::vector<uint32_t> with = answer_area();
        save_png("phone-ringer-tone-available.png");
        EXPECT_EQ(with, drawn("Available")) << c.what;
        EXPECT_NE(with, without) << c.what;
    }
}

// ---- MP3 Player

TEST_F(PhoneMp3, Mp3ValuesStepAndWrap) {
    const InputItem MORE = FN(FN_MORE_ITEMS);
    // Steps wrap at both ends: EQ Volume runs from 0 to 9, Bass and Treble wrap at 12, and Speech
    // Break at 2, its OFF. After FN_RESET_DEFAULT, activating a row leaves its value alone, so the
    // volume stays 7 and the dirty flag 0.
    const ValueCase cases[] = {
        {"EQ Volume 8", &globals.Mp3Volume, 8, {MORE, CH('4')}, "EQ Volume", "9", 9},
        {"EQ Volume 9", &globals.Mp3Volume, 9, {MORE, CH('4')}, "EQ Volume", "0", 0},
        {"EQ Volume 0 back",
         &globals.Mp3Volume,
         0,
         {MORE, FN(FN_DOWN), CH('4')},
         "EQ Volume",
         "9",
         9},
        {"Bass 12", &globals.Mp3Bass, 12, {MORE, CH('5')}, "Bass", "0", 0},
        {"Treble 0 back", &globals.Mp3Treble, 0, {MORE, FN(FN_DOWN), CH('6')}, "Treble", "12", 12},
        {"Speech Break 2", &globals.Mp3SpchOption, 2, {MORE, CH('2')}, "Speech Break", "Pause", 0},
        {"Speech Break 0 back",
         &globals.Mp3SpchOption,
         0,
         {MORE, FN(FN_DOWN), CH('2')},
         "Speech Break",
         "OFF",
         2},
        {"Earphones by letter", &globals.Mp3Earphone, 0, {CH('e')}, "Earphones", "ON", 1},
        {"reset redraws only",
         &globals.Mp3Volume,
         7,
         {MORE, FN(FN_RESET_DEFAULT), CH('4')},
         "EQ Volume",
         "7",
         7},
        {"reset by touching the row",
         &globals.Mp3Earphone,
         1,
         {FN(FN_RESET_DEFAULT), CH(8)},
         "Earphones",
         "ON",
         1},
    };
    for (const ValueCase &c : cases) {
        c.setting->value = c.before;
        globals_dirty = 0;
        EXPECT_EQ(shown(mp3_menu, c.items, c.label), c.shows) << c.what;
        EXPECT_EQ(c.setting->value, c.after) << c.what;
        EXPECT_EQ(globals_dirty, c.after != c.before) << c.what;
    }
    // Play Source cycles USB Disk, SD Card, Playlist, AUTO, USB Disk.
    globals.Mp3Source.value = 0;
    for (const char *e : {"SD Card", "Playlist", "AUTO", "USB Disk"})
        EXPECT_EQ(shown(mp3_menu, {MORE, CH('1')}, "Play Source"), e);
}

TEST_F(PhoneMp3, Mp3RepeatShuffleTransportAndHook) {
    // A hook that does nothing serves as a marker: the menu has to leave menu_key_hook pointing to
    // it again when it closes.
    void (*outer)(int) = [](int) {};
    menu_key_hook = outer;
    EXPECT_EQ(shown(mp3_menu, {CH('r')}, "Repeat"), "1");
    EXPECT_EQ(shown(mp3_menu, {CH('R')}, "Repeat"), "All");
    EXPECT_EQ(shown(mp3_menu, {CH('r')}, "Repeat"), "OFF");
    EXPECT_EQ(shown(mp3_menu, {FN(FN_DOWN), CH('r')}, "Repeat"), "All");
    EXPECT_EQ(shown(mp3_menu, {CH('s')}, "Shuffle"), "ON");
    // Reset, then a touch on row 7 of the page (Shuffle): only redrawn.
    EXPECT_EQ(shown(mp3_menu, {FN(FN_RESET_DEFAULT), CH(7)}, "Shuffle"), "ON");
    EXPECT_EQ(menu_key_hook, outer);
    // Previous, Play, Next and Stop change nothing and do not beep.
    globals_dirty = 0;
    int beeps = win.beeps;
    run({CH('1'), CH('2'), CH('3'), CH('5')}, mp3_menu);
    EXPECT_EQ(win.beeps, beeps);
    EXPECT_EQ(globals_dirty, 0);
    EXPECT_EQ(mp3_repeat, 2);
    EXPECT_EQ(mp3_shuffle, 1);
    // A letter no row has beeps.
    run({CH('x')}, mp3_menu);
    EXPECT_EQ(win.beeps, beeps + 1);
    menu_key_hook = nullptr;
}

TEST_F(PhoneMp3, Mp3SettingsComeBackFromKvIni) {
    TempDataFolder data;
    data.write("VOC/keep", "");
    // Play Source, Speech Break, EQ Volume, Bass, Treble once each; Earphones; Repeat too.
    run({CH('e'), CH('r'), FN(FN_MORE_ITEMS), CH('1'), CH('2'), CH('4'), CH('5'), CH('6')},
        mp3_menu);
    globals.Save(0);
    // Resetting between Save and Load makes sure the settings checked below come from the file.
    // One step took Play Source from AUTO, 3, round to USB Disk, 0.
    globals.ResetDefaults(1);
    globals.Load();
    EXPECT_EQ(globals.Mp3Earphone.value, 1);
    EXPECT_EQ(globals.Mp3Source.value, 0);
    EXPECT_EQ(globals.Mp3SpchOption.value, 1);
    EXPECT_EQ(globals.Mp3Volume.value, 5);
    EXPECT_EQ(globals.Mp3Bass.value, 5);
    EXPECT_EQ(globals.Mp3Treble.value, 9);
    // Repeat and shuffle live only while the program runs: the file has no line for them.
    EXPECT_EQ(mp3_repeat, 1);
    std::string ini = data.read("VOC/KV.INI");
    EXPECT_NE(ini.find("Mp3Volume"), std::string::npos);
    // The first letter is left out so that either case of it would be found.
    EXPECT_EQ(ini.find("epeat"), std::string::npos);
    EXPECT_EQ(ini.find("huffle"), std::string::npos);
}

// A caption line of black text in the cell whose top-left corner is (x, y).
bool caption_at(int x, int y) {
    // Looks through 16 pixel rows, 4 to 19 below the cell's top; a single black pixel is enough.
    for (int j = y + 4; j < y + 4 + 16; j++)
        for (int i = x; i < x + 267; i++)
            if (disp_pixel(i, j) == palette_rgb(0)) return true;
    return false;
}
// These are globals because the say hook is a plain function pointer, and a lambda with captures
// does not convert to one.
bool g_caption_in_playlist = false, g_caption_after_visit = false;

TEST_F(PhoneMp3, PlaylistCaptionWhileItRunsAndAfterAVisitUntilOk) {
    g_caption_in_playlist = g_caption_after_visit = false;
    // Speak Display looks at the screen: at (0, 3) inside the Playlist menu, at (2, 0) in the
    // player's menu after the visit.
    menu_set_say_hook_for_test([](const char *text) {
        on_say(text);
        // "Playlist" is also a value of Play Source, so the running flag makes sure the submenu is
        // the one on screen.
        if (strcmp(text, "Playlist") == 0 && mp3_playlist_running) {
            g_caption_in_playlist = caption_at(327, 48);
            save_png("mp3-playlist-menu.png");
        }
        if (strcmp(text, "MP3 Player") == 0 && mp3_playlist_visited) {
            g_caption_after_visit = caption_at(54, 192);
            save_png("mp3-player-after-playlist.png");
        }
    });
    // 4 opens the Playlist menu, 9 leaves it and 8 is the player's OK. The two Speak Display items
    // trigger the hook once in each menu.
    run({CH('4'), FN(FN_SPEAK_DISPLAY), CH('9'), FN(FN_SPEAK_DISPLAY), CH('8')}, mp3_menu);
    EXPECT_TRUE(g_caption_in_playlist);
    EXPECT_TRUE(g_caption_after_visit);
    EXPECT_EQ(mp3_playlist_visited, 0);
    EXPECT_EQ(mp3_playlist_running, 0);
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    // Without a visit no caption.
    menu_set_say_hook_for_test([](const char *text) {
        on_say(text);
        // The flag is still true from the run before, so it becomes false just when this hook runs
        // and finds no caption.
        if (strcmp(text, "MP3 Player") == 0) g_caption_after_visit = caption_at(54, 192);
    });
    run({FN(FN_SPEAK_DISPLAY)}, mp3_menu);
    EXPECT_FALSE(g_caption_after_visit);
}

}  // namespace
