// The speech dictionary's word rows, the data logging menu and the system menus chooser,
// driven by scripted input.

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/window.h"
#include "runtime/Datalog.h"
#include "runtime/globals.h"
#include "speech/Speech.h"
#include "tests/device_support.h"
#include "tests/vocabulary/icon_keys_fixture.h"
#include "ui/menu.h"
#include "ui/menu_fn.h"
#include "ui/menu_speech_dict.h"
#include "ui/review.h"
#include "vocabulary/dbase.h"

namespace {

// Runs the menus against a window that counts beeps. The window pointer and spch_synth_type are
// global, so SetUp replaces them after the base fixture is ready and TearDown puts them back
// before the base is taken down.
struct ReviewMenus : IconKeysFixture {
    FakeWindow win;
    int synth = 0;
    void SetUp() override {
        IconKeysFixture::SetUp();
        plat_set_window(&win);
        synth = spch_synth_type;
        spch_synth_type = 0;
    }
    void TearDown() override {
        spch_synth_type = synth;
        // The window is a member of this fixture, so the global pointer must be cleared before the
        // fixture is destroyed.
        plat_set_window(nullptr);
        IconKeysFixture::TearDown();
    }
    std::string word(const std::string &w) {
        uint8_t *msg = nullptr;
        int n = db_read(DICT_AREA, reinterpret_cast<const uint8_t *>(w.data()), int(w.size()), &msg,
                        nullptr, nullptr, nullptr);
        std::string s = n > 0 && msg ? std::string(reinterpret_cast<char *>(msg), size_t(n)) : "";
        // The caller of db_read frees the message, here after its bytes have been copied.
        if (msg) buf_free(&msg);
        return n > 0 ? s : "<none>";
    }
    // Add A Word with the typed word and pronunciation, then Cancel of the menu.
    void add(const std::string &typed, const std::string &pron, std::vector<InputItem> extra = {}) {
        std::vector<InputItem> items = {CH('1')};
        for (char c : typed) items.push_back(CH(uint8_t(c)));
        items.push_back(FN(FN_OK));
        // The extra keys come after the word's OK and before the pronunciation, so they act on
        // whatever that second prompt already holds.
        items.insert(items.end(), extra.begin(), extra.end());
        for (char c : pron) items.push_back(CH(uint8_t(c)));
        items.push_back(FN(FN_OK));
        items.push_back(CH('9'));
        getnext_script_for_test(items.data(), int(items.size()));
        speech_dict_menu();
        // Nothing left over means both prompts and the menu's Cancel each took their keys.
        EXPECT_EQ(getnext_script_left_for_test(), 0) << typed;
    }
};

TEST_F(ReviewMenus, AddAWordStoresItUpperCasedWithoutTrailingBlanks) {
    add("hello ", "heh low");
    EXPECT_EQ(word("HELLO"), "heh low");
    // With this synthesizer type the word is stored under a key ending in a star, hence "WORLD*"
    // below.
    spch_synth_type = 1;
    add("world", "wurld");
    EXPECT_EQ(word("WORLD*"), "wurld");
    const std::string longest(32, 'A');
    add(longest, "ay");
    EXPECT_EQ(word(longest), "ay");
    EXPECT_EQ(win.beeps, 0);
}

TEST_F(ReviewMenus, AnEmptyPronunciationDeletesTheWord) {
    store(DICT_AREA, {'H', 'I'}, "hi");
    // The prompt opens with the stored "hi"; two deletes empty it before OK.
    add("hi", "", {FN(FN_DELETE_CHAR), FN(FN_DELETE_CHAR)});
    EXPECT_EQ(word("HI"), "<none>");
}

TEST_F(ReviewMenus, DeleteAWordBeepsWhenItIsNotStored) {
    store(DICT_AREA, {'H', 'I'}, "hi");
    // 6 is the Yes answer. The second round asks for the word that the first has just deleted,
    // which gives the single beep.
    box.answers = {6, 6};
    script({CH('2'), CH('h'), CH('i'), FN(FN_OK), CH('2'), CH('h'), CH('i'), FN(FN_OK), CH('9')});
    speech_dict_menu();
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    EXPECT_EQ(word("HI"), "<none>");
    EXPECT_EQ(win.beeps, 1);
    ASSERT_GE(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Are you sure you want to delete HI?");
}

TEST_F(ReviewMenus, DataLoggingTogglesAndLogsTheNewState) {
    globals.SystemLock.value = 0;
    globals.DataLogging.value = 0;
    const uint32_t length = datalog.Length();
    // The two 1s switch logging on and off again, so the value ends at 0 and the log holds "RECORD
    // OFF".
    script({CH('1'), CH('4'), CH('1'), CH('9')});
    dlog_menu();
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    EXPECT_EQ(globals.DataLogging.value, 0);
    EXPECT_EQ(datalog.Destination(), 1);
    EXPECT_NE(datalog.Text().find("RECORD OFF"), std::string::npos);
    EXPECT_GT(datalog.Length(), length);
    // The log is global, so its destination and contents are reset for later tests.
    datalog.SetDestination(0);
    datalog.Clear(1);
}

TEST_F(ReviewMenus, TheChooserRunsTheChosenMenuAfterItHasClosed) {
    // FEEDBACK MENU is the fifth cell of the first page: the chooser takes 5, the feedback
    // menu that runs after it takes its Cancel.
    script({CH('5'), CH('9')});
    system_menus();
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    EXPECT_EQ(in_menu, 0);
    // Cancel of the chooser runs nothing.
    script({CH('9'), CH('9')});
    system_menus();
    // Had a menu run after the Cancel, it would have taken the second 9.
    EXPECT_EQ(getnext_script_left_for_test(), 1);
}

}  // namespace
