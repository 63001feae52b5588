#pragma once
// User areas over a temporary data folder with the device around them: area 1 saved as
// after a start, a word-prediction dictionary, and the confirmation pattern fed to the key
// ring while a reader waits.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "language/wpdbase.h"
#include "platform/file.h"
#include "platform/pump.h"
#include "platform/window.h"
#include "runtime/getnext.h"
#include "runtime/io.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "tests/device_support.h"
#include "tests/vocabulary/icon_keys_fixture.h"
#include "ui/Editor.h"
#include "ui/menu.h"
#include "vocabulary/user_area.h"

// The key ring gets the confirmation pattern one press at a time while a reader waits.
struct PatternPump : PumpBackend {
    std::vector<int> keys;
    size_t next = 0;
    void pump(bool) override {
        timer_interrupt();
        if (!key_ring_empty()) return;
        PushKey(next < keys.size() ? keys[next++] : 0, 1);
    }
    void wake() override {}
};
inline PatternPump g_pump;
inline const std::vector<int> kPattern = {4, 9, 98, 103, 103, 98, 9, 4};

inline constexpr char YES = '8', NO = '9';

struct UserAreas : IconKeysFixture {
    void SetUp() override {
        IconKeysFixture::SetUp();
        plat_set_window(&win);
        status_reset_for_test();
        FlushKeys();
        settings_factory_defaults(0);
        create_workspace_editor();
        crntedit = workspace;
        g_pump.keys.clear();
        g_pump.next = 0;
        plat_set_pump(&g_pump);
        wp_dict_init(1);
        // The factory overlays, which the areas' overlay name files point at.
        std::error_code ec;
        std::filesystem::copy(std::string(KV_SOURCE_DIR) + "/data/OverlayBMP",
                              dir.path() + "/OverlayBMP", std::filesystem::copy_options::recursive,
                              ec);
        for (int keys : {128, 64, 32, 16, 8, 4, 2}) {
            std::string n = "Blank" + std::to_string(keys) + "Icons.txt";
            std::filesystem::copy(std::string(KV_SOURCE_DIR) + "/data/" + n, dir.path() + "/" + n,
                                  ec);
        }
        dir.write("VOC/OVERLAY.1", "Blank128.BMP");
        db_save_all(1, 0);  // area 1 exists on disk, as after a start
    }
    void TearDown() override {
        EXPECT_EQ(getnext_script_left_for_test(), 0);
        EXPECT_EQ(in_menu, 0);
        plat_set_pump(nullptr);
        file_fail_after_bytes_for_test(-1);
        status_reset_for_test();
        wp_dict_free();
        IconKeysFixture::TearDown();
        plat_set_window(nullptr);
    }
    static void put(const std::string &word, uint8_t key) {
        ASSERT_EQ(store(COMM_AREA, Bytes{key}, word), DB_OK);
    }
    void pattern() {
        g_pump.keys = kPattern;
        g_pump.next = 0;
    }
    // Area 1 holds "one" under key 5 and is saved; area 2 holds "two" under key 6.
    void two_areas() {
        put("one", 5);
        area_set_name(1, "First");
        db_save_all(1, 0);
        ASSERT_EQ(area_switch(2, 0, 0), 1);
        put("two", 6);
        area_set_name(2, "Second");
        ASSERT_EQ(area_switch(1, 0, 0), 1);
    }
    FakeWindow win;
};
