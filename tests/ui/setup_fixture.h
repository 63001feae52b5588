/*
 * Swaps the functions the setup pages reach through setup_links() for lambdas that write a short
 * text into the shared vector calls, so a test can compare the sequence of side effects. Plain
 * global flags supply the answers some lambdas return. SetUp resets the shared state before it
 * installs the fakes, then clears both logs. Row text takes another path: the say hook fills said,
 * and text_of sends a row the speak event and reads the last entry.
 */
#pragma once
// The fixture of the setup-page tests: a device screen, fakes for the window and boxes, and
// the setup pages' outside calls recorded in order.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/msgbox.h"
#include "platform/png.h"
#include "platform/window.h"
#include "runtime/getnext.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "tests/device_support.h"
#include "tests/support.h"
#include "ui/menu.h"
#include "ui/setup.h"
#include "ui/setup_links.h"

namespace setup_test {

// Tests compare the whole vector, so an extra or reordered call fails just as a lacking one does.
inline std::vector<std::string> calls;
// The lambdas read these flags when called, so a test may change them after install_fakes.
inline bool in_menu_row = false;
inline bool in_block_method = false;
inline int irda_connected = 0;

inline void note(const std::string &s) {
    calls.push_back(s);
}
// The IrDA calls also say which method the record held when they came.
inline std::string at_method(const char *name) {
    // Bits 4 to 5 of byte 134 hold the output method: a reset made while 3 is stored logs
    // "irda_reset@3".
    return std::string(name) + "@" + std::to_string(status.get(134, 4, 5));
}

inline void install_fakes() {
    SetupLinks &l = setup_links();
    // The three queries log nothing, so how often a page asks does not alter the compared
    // sequence.
    l.scan_in_menu_row = [] { return in_menu_row; };
    l.scan_request_menu_scan = [] { note("keep"); };
    l.scan_reconfigure = [](int f) { note("reconfigure(" + std::to_string(f) + ")"); };
    l.scan_in_block_method = [] { return in_block_method; };
    l.scan_first_block = [](int f) { note("first_block(" + std::to_string(f) + ")"); };
    l.irda_reset = [] { note(at_method("irda_reset")); };
    l.irda_disconnect = [] {
        note(at_method("irda_disconnect"));
        return 0;
    };
    l.irda_connect_with_notice = [] {
        note("irda_connect");
        return irda_connected;
    };
    l.irda_is_connected = [] { return irda_connected; };
    l.serial_set_baud_idx = [](int i, int f) {
        note("baud(" + std::to_string(i) + "," + std::to_string(f) + ")");
    };
    l.ir_set_baud_from_setting = [] { note("ir_baud"); };
    l.hid_set_layout = [](int i) { note("hid(" + std::to_string(i) + ")"); };
    l.refresh_levels = [] { note("refresh_levels"); };
    l.apply_speaker = [] { note("speaker"); };
    l.apply_earphone = [] { note("earphone"); };
    l.apply_contrast = [] { note("contrast"); };
    l.apply_brightness = [] { note("brightness"); };
    l.predict_icons = [](int n) {
        note("predict(" + std::to_string(n) + ")");
        return 0;
    };
}

inline std::vector<std::string> said;
inline void on_say(const char *text) {
    std::string t = text;
    // rfind from position 0 matches only at the start: "[__]ON" becomes "ON".
    if (t.rfind("[__]", 0) == 0) t = t.substr(4);
    said.push_back(t);
}

class SetupPages : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_device_screen_for_test();
        plat_set_msgbox(&box);
        plat_set_window(&win);
        menu_reset_for_test();
        getnext_reset_for_test();
        FlushKeys();
        setup_links_reset();
        install_fakes();
        calls.clear();
        said.clear();
        in_menu_row = in_block_method = false;
        irda_connected = 0;
        colour_index = 0;
        menu_set_say_hook_for_test(on_say);
        globals.Contrast.value = 6;
        globals.Brightness.value = 5;
        globals.KbdLayout.value = 0;
    }
    void TearDown() override {
        // Checked before the resets below, so it sees what the test itself left.
        EXPECT_EQ(led_state_saved, 0);
        setup_links_reset();
        menu_reset_for_test();
        getnext_reset_for_test();
        FlushKeys();
        // win and box are members that die with the fixture, so the platform must let go of them
        // here.
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        free_screen_objects();
        disp_reset_for_test();
    }
    // The text a row shows now (its event 5).
    static std::string text_of(const DevMenuRow &r) {
        // Clearing first tells a silent row from one whose earlier text is still logged.
        said.clear();
        r.handler(ME_SPEAK, r.position);
        return said.empty() ? std::string("<not spoken>") : said.back();
    }
    static void run(const std::vector<InputItem> &items, void (*menu)()) {
        // The menu reads its input while it runs, so the script must be loaded first.
        getnext_script_for_test(items.data(), int(items.size()));
        menu();
    }

    // A picture of the face for a person to look at.
    static void save_png(const char *name) {
        ScreenDC dc;
        EXPECT_TRUE(png_write_rgb(test_output_dir() + "/" + name, SCREEN_W, SCREEN_H, dc.px()));
    }

    FakeMsgBox box;
    FakeWindow win;
    ReportCatcher reports;
};

// The row with label in a table, by page order; null when absent.
inline const DevMenuRow *row_of(const DevMenuRow *table, int rows, int label) {
    // The first match wins, so a later row with the same label is not found.
    for (int i = 0; i < rows; i++)
        if (table[i].label == label) return &table[i];
    return nullptr;
}

}  // namespace setup_test
