// Which owner each menu command calls, and with what. The owners' functions are replaced
// at link time by recorders: every KV_WRAP(symbol) below becomes an ld --wrap of that
// symbol for this test program only (CMakeLists.txt reads them from this file).

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "host/VocList.h"
#include "host/quorvel.h"
#include "platform/dialog.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "tests/support.h"
#include "ui/menu.h"
#include "vocabulary/smblx.h"
#include "vocabulary/smblx_modes.h"

namespace {
// Global because the recorders are free functions that cannot reach a fixture. The order of the
// entries is the order of the calls, which the tests compare as well.
std::vector<std::string> calls;
// What the three query recorders answer. The usual values are vocabulary present, search database
// not ready and one sound file; a test that changes one must set it back, as nothing else does.
int lacks_vocab = 0, search_db_ready = 0, wav_count = 1;

void rec(const std::string &name) {
    calls.push_back(name);
}
// Puts the argument into the entry, so a command that reaches the right owner with the wrong
// number fails too: app_save_display with 1 is kept as "app_save_display(1)".
void rec(const std::string &name, long a) {
    calls.push_back(name + "(" + std::to_string(a) + ")");
}
// Addresses change from run to run, so only null or not null is kept.
std::string ptr(const void *p) {
    return p ? "p" : "null";
}
}  // namespace

// C linkage keeps the name exactly as the linker looks for it, __wrap_ followed by the mangled
// symbol. That symbol encodes the parameter types (the final i in _Z16app_save_displayi is an
// int), so a changed parameter list needs a new line here. The wrap acts on references that are
// undefined in the calling object; a call inside the object that defines the function still
// reaches the real one.
#define KV_WRAP(symbol) extern "C" auto __wrap_##symbol

// clang-format off
KV_WRAP(_Z26app_open_in_word_processoriPKc)(int mode, const char *f) -> void { rec("app_open_in_word_processor(" + std::to_string(mode) + "," + ptr(f) + ")"); }
KV_WRAP(_Z16app_save_displayi)(int open_after) -> int { rec("app_save_display", open_after); return 0; }
KV_WRAP(_Z23choose_graphics_programPc)(char *b) -> int { rec("choose_graphics_program(" + ptr(b) + ")"); return 0; }
KV_WRAP(_Z25app_choose_word_processorPc)(char *b) -> int { rec("app_choose_word_processor(" + ptr(b) + ")"); return 0; }
KV_WRAP(_Z17view_screen_printv)() -> void { rec("view_screen_print"); }
KV_WRAP(_Z14app_email_filei)(int id) -> void { rec("app_email_file", id); }
KV_WRAP(_Z17app_email_overlayv)() -> void { rec("app_email_overlay"); }
KV_WRAP(_Z20olay_cmd_create_editi)(int mode) -> void { rec("olay_cmd_create_edit", mode); }
KV_WRAP(_Z12olay_cmd_setv)() -> void { rec("olay_cmd_set"); }
KV_WRAP(_Z18olay_cmd_customizev)() -> void { rec("olay_cmd_customize"); }
KV_WRAP(_Z24olay_cmd_restore_defaultv)() -> void { rec("olay_cmd_restore_default"); }
KV_WRAP(_Z22olay_cmd_delete_unusedv)() -> void { rec("olay_cmd_delete_unused"); }
KV_WRAP(_Z23olay_print_instructionsv)() -> void { rec("olay_print_instructions"); }
KV_WRAP(_Z9vl_togglev)() -> void { rec("vl_toggle"); }
KV_WRAP(_Z18vl_display_optionsi)(int id) -> int { rec("vl_display_options", id); return 0; }
// Records the question before answering it, which lets the tests check that it comes before the
// dialog.
KV_WRAP(_Z19vl_area_lacks_vocabi)(int kind) -> int { rec("vl_area_lacks_vocab", kind); return lacks_vocab; }
KV_WRAP(_Z20vl_activities_dialogi)(int id) -> void { rec("vl_activities_dialog", id); }
KV_WRAP(_Z20vl_core_icons_dialogi)(int id) -> void { rec("vl_core_icons_dialog", id); }
KV_WRAP(_Z12vl_wav_countv)() -> int { rec("vl_wav_count"); return wav_count; }
KV_WRAP(_Z18vl_play_wav_dialogv)() -> void { rec("vl_play_wav_dialog"); }
KV_WRAP(_Z15vl_export_tutori)(int kind) -> void { rec("vl_export_tutor", kind); }
KV_WRAP(_Z25vl_dump_speech_dictionaryv)() -> void { rec("vl_dump_speech_dictionary"); }
KV_WRAP(_Z22vl_view_dump_files_cmdv)() -> void { rec("vl_view_dump_files_cmd"); }
KV_WRAP(_Z11vl_load_allv)() -> void { rec("vl_load_all"); }
KV_WRAP(_Z25vl_load_speech_dictionaryv)() -> void { rec("vl_load_speech_dictionary"); }
KV_WRAP(_Z12vr_dump_keysv)() -> void { rec("vr_dump_keys"); }
KV_WRAP(_Z12vr_load_keysv)() -> void { rec("vr_load_keys"); }
KV_WRAP(_Z13vr_dump_iconsv)() -> void { rec("vr_dump_icons"); }
KV_WRAP(_Z13vr_load_iconsv)() -> void { rec("vr_load_icons"); }
KV_WRAP(_Z18vr_dump_core_vocabv)() -> void { rec("vr_dump_core_vocab"); }
KV_WRAP(_Z18vr_load_core_vocabv)() -> void { rec("vr_load_core_vocab"); }
KV_WRAP(_Z18vr_dump_activitiesv)() -> void { rec("vr_dump_activities"); }
KV_WRAP(_Z18vr_load_activitiesv)() -> void { rec("vr_load_activities"); }
KV_WRAP(_Z22vr_dump_dyn_activitiesv)() -> void { rec("vr_dump_dyn_activities"); }
KV_WRAP(_Z22vr_load_dyn_activitiesv)() -> void { rec("vr_load_dyn_activities"); }
// The two text buffers are neither recorded nor filled; returning 0 ends the choice without an
// icon.
KV_WRAP(_Z11icon_chooseiPcS_)(int start, char *, char *) -> int { rec("icon_choose", start); return 0; }
KV_WRAP(_Z18it_search_db_readyv)() -> int { rec("it_search_db_ready"); return search_db_ready; }
KV_WRAP(_Z16wwi_options_procv)() -> int { rec("wwi_options_proc"); return 0; }
// Recorded under a shorter name than the function's. It closes the expected list of every run made
// outside a device menu.
KV_WRAP(_Z27vl_menu_enable_device_itemsv)() -> void { rec("enable_device_items"); }
KV_WRAP(_Z17app_start_siblingi)(int id) -> void { rec("app_start_sibling", id); }
// This and the three recorders below let the Browse Icons row check that the input mode is saved
// before the choice and restored after it, ahead of the redrawing.
KV_WRAP(_Z15input_mode_saveP12InputModeRec)(InputModeRec *) -> void { rec("input_mode_save"); }
KV_WRAP(_Z18input_mode_restorePK12InputModeRec)(const InputModeRec *) -> void { rec("input_mode_restore"); }
KV_WRAP(_Z14act_show_framev)() -> void { rec("act_show_frame"); }
KV_WRAP(_Z16draw_status_linev)() -> void { rec("draw_status_line"); }
// clang-format on

namespace {

using Calls = std::vector<std::string>;

// Puts fakes in place of the window, message box and dialogs, so that app_menu_command can run
// without a display and what it shows can be counted.
class MenuOwners : public ::testing::Test {
  protected:
    void SetUp() override {
        // Points the configuration folder into the temporary one, and has to come before anything
        // looks the variable up; the user's own settings stay out of the test.
        setenv("XDG_CONFIG_HOME", (dir.path() + "/cfg").c_str(), 1);
        ASSERT_TRUE(registry().load(dir.path() + "/cfg/registry.reg"));
        plat_set_window(&win);
        plat_set_msgbox(&box);
        plat_set_dialogs(&dialogs);
    }
    void TearDown() override {
        // Both flags are globals that the tests change, and a test that stops early would
        // otherwise hand them on to the next.
        bVocabDisplayDisabled = 0;
        in_menu = 0;
        // The fakes are members and are destroyed after this, so the platform must let go of them
        // first.
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        plat_set_dialogs(nullptr);
        registry().clear();
    }
    // Empties the record, sends one command and returns a copy, so each run is judged by its own
    // calls alone.
    Calls run(int id) {
        calls.clear();
        app_menu_command(id);
        return calls;
    }
    TempDataFolder dir;
    FakeWindow win;
    FakeMsgBox box;
    FakeDialogs dialogs;
};

TEST_F(MenuOwners, EachCommandCallsItsOwner) {
    struct Row {
        int id;
        Calls available;  // the owners' calls, before the menu items are enabled
    };
    const Calls none;
    // One row for each command. Reports ask about the area's vocabulary first, with a kind that
    // depends on the report: 8 for 32730 to 32732, 7 for 32733 to 32735 and 3 for 32728. Command
    // 32751 has to make its four dumps in the order given. A row with only a number expects no
    // owner call.
    std::vector<Row> rows = {
        {32700, {"app_open_in_word_processor(0,null)"}},
        {32701, {"app_open_in_word_processor(1,null)"}},
        {32702, {"app_save_display(0)"}},
        {32703, {"app_save_display(1)"}},
        {32704, {"choose_graphics_program(null)"}},
        {32705, {"app_choose_word_processor(null)"}},
        {32715, {"view_screen_print"}},
        {32716, {"app_email_file(32716)"}},
        {32721, {"app_email_file(32721)"}},
        {32736, {"app_email_file(32736)"}},
        {32779, {"app_email_overlay"}},
        {32725,
         {"input_mode_save", "icon_choose(-1)", "input_mode_restore", "act_show_frame",
          "draw_status_line"}},
        {32772, {"olay_cmd_create_edit(0)"}},
        {32773, {"olay_cmd_set"}},
        {32776, {"olay_cmd_customize"}},
        {32775, {"olay_print_instructions"}},
        {32774, {"olay_cmd_restore_default"}},
        {32777, {"olay_cmd_delete_unused"}},
        {32778, {"olay_cmd_create_edit(1)"}},
        {32770, {"app_start_sibling(32770)"}},
        {32771, {"app_start_sibling(32771)"}},
        {32780, {"app_start_sibling(32780)"}},
        {32789, {"app_start_sibling(32789)"}},
        {32720, {"vl_toggle"}},
        {32722, {"vl_display_options(32722)"}},
        {32730, {"vl_area_lacks_vocab(8)", "vl_core_icons_dialog(32730)"}},
        {32731, {"vl_area_lacks_vocab(8)", "vl_core_icons_dialog(32731)"}},
        {32732, {"vl_area_lacks_vocab(8)", "vl_core_icons_dialog(32732)"}},
        {32733, {"vl_area_lacks_vocab(7)", "vl_core_icons_dialog(32733)"}},
        {32734, {"vl_area_lacks_vocab(7)", "vl_core_icons_dialog(32734)"}},
        {32735, {"vl_area_lacks_vocab(7)", "vl_core_icons_dialog(32735)"}},
        {32728, {"vl_area_lacks_vocab(3)", "vl_activities_dialog(32728)"}},
        {32706, {"vl_wav_count", "vl_play_wav_dialog"}},
        {32724, {"it_search_db_ready"}},
        {32727, {"wwi_options_proc"}},
        {32751, {"vr_dump_icons", "vr_dump_keys", "vr_dump_core_vocab", "vr_dump_activities"}},
        {32752},
        {32761, {"vl_export_tutor(2)"}},
        {32760, {"vl_export_tutor(1)"}},
        {32723, {"vl_dump_speech_dictionary"}},
        {32762, {"vl_view_dump_files_cmd"}},
        {32743, {"vl_load_all"}},
        {32763, {"vl_load_speech_dictionary"}},
        {32740, {"vr_dump_core_vocab"}},
        {32742, {"vr_dump_activities"}},
        {32744, {"vr_load_core_vocab"}},
        {32746, {"vr_load_activities"}},
        {32747, {"vr_dump_keys"}},
        {32748, {"vr_load_keys"}},
        {32749, {"vr_dump_icons"}},
        {32750, {"vr_load_icons"}},
        {32758, {"vr_load_dyn_activities"}},
        {32759, {"vr_dump_dyn_activities"}},
        {32741},
        {32799},
    };
    for (Row &r : rows) {
        SCOPED_TRACE(r.id);
        // While the display is disabled its commands call nothing; the others run the same.
        bool display_cmd = r.id == 32720 || r.id == 32722 || (r.id >= 32728 && r.id <= 32735) ||
                           r.id == 32724 || r.id == 32727;
        // The display commands are 32720, 32722, 32724, 32727 and 32728 to 32735. The sound
        // dialog, 32706, is not among them and still runs while the display is disabled.
        Calls disabled = display_cmd ? Calls{} : r.available;
        Calls with_enable = r.available;
        with_enable.push_back("enable_device_items");
        EXPECT_EQ(run(r.id), with_enable);
        bVocabDisplayDisabled = 1;
        // Enabling the device items still follows, even when the command itself was held back.
        disabled.push_back("enable_device_items");
        EXPECT_EQ(run(r.id), disabled) << "disabled";
        bVocabDisplayDisabled = 0;
        // While a device menu runs nothing is enabled afterwards, and Browse Icons does
        // nothing at all.
        in_menu = 1;
        EXPECT_EQ(run(r.id), r.id == 32725 ? none : r.available) << "in menu";
        // Cleared for the next row, whose first run expects the items to be enabled.
        in_menu = 0;
    }
}

TEST_F(MenuOwners, ReportsTestTheAreaFirst) {
    lacks_vocab = 1;
    // The question is asked and the report's dialog is not opened, yet the device items are
    // enabled as after any other command.
    EXPECT_EQ(run(32731), (Calls{"vl_area_lacks_vocab(8)", "enable_device_items"}));
    EXPECT_EQ(run(32728), (Calls{"vl_area_lacks_vocab(3)", "enable_device_items"}));
    lacks_vocab = 0;
    // One message for each refused report. The recorder that answers the question shows none, so
    // both come from the code under test.
    ASSERT_EQ(box.shown.size(), 2u);
    wav_count = 0;
    // With no sound files the count is asked for and the play dialog stays closed.
    EXPECT_EQ(run(32706), (Calls{"vl_wav_count", "enable_device_items"}));
    wav_count = 1;
    // With the search database ready the look-up opens the Find dialog.
    search_db_ready = 1;
    EXPECT_EQ(run(32724), (Calls{"it_search_db_ready", "enable_device_items"}));
    search_db_ready = 0;
    // The only dialog opened in this test is the look-up's, since the reports above stopped before
    // theirs.
    ASSERT_EQ(dialogs.opens.size(), 1u);
    EXPECT_EQ(dialogs.opens[0].flags, unsigned(FR_HIDEUPDOWN));
    // Ends the Find dialog as if the user had closed it, so it is not left open after the test.
    dialogs.reply(FR_DIALOGTERM, "");
}

}  // namespace
