#pragma once
// Activities over a fresh database and device screen: helpers that store activities, keys
// and recordings the way the activity module lays them out.

#include <cstdio>
#include <string>

#include "access/scan.h"
#include "platform/window.h"
#include "runtime/status.h"
#include "tests/vocabulary/icon_keys_fixture.h"
#include "vocabulary/activity.h"
#include "vocabulary/activity_edit.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/activity_list.h"

struct ActivityFixture : IconKeysFixture {
    void SetUp() override {
        IconKeysFixture::SetUp();
        plat_set_window(&win);
        status_reset_for_test();
        act_reset_for_test();
        status.set_bit(31, 7, true);  // activities on
    }
    void TearDown() override {
        act_reset_for_test();
        status_reset_for_test();
        IconKeysFixture::TearDown();
        plat_set_window(nullptr);
    }

    // An activity at the end of the directory.
    static void make(int number, const char *name, int frames = 1, int shown = 1,
                     const char *icon = "ic") {
        ASSERT_EQ(act_write_header(number, uint16_t(shown | frames << 8), name, icon), DB_OK);
        ASSERT_EQ(act_dir_insert(number, -1), DB_OK);
    }
    static Bytes key_of(int number, int frame, int key) {
        return {uint8_t(number >> 8), uint8_t(number & 0xFF), uint8_t(frame), uint8_t(key)};
    }
    static void put_key(int number, int frame, int key, const std::string &msg,
                        const char *label = nullptr, int flag = 0) {
        ASSERT_EQ(store(ACT_AREA, key_of(number, frame, key), msg, label, nullptr, flag), DB_OK);
    }
    static std::string key_msg(int number, int frame, int key) {
        return read(ACT_AREA, key_of(number, frame, key));
    }
    // The host-relative name of a key's recording in a user area.
    static std::string rec_name(int number, int frame, int key, int area = 1) {
        char s[64];
        snprintf(s, sizeof s, "RSP/%d/A%02X%02X%02X%02X.WAV", area, (number >> 8) & 0xFF,
                 number & 0xFF, frame, key);
        return s;
    }
    void put_recording(int number, int frame, int key, const std::string &bytes, int area = 1) {
        dir.write(rec_name(number, frame, key, area), bytes);
    }
    static std::vector<int> directory() {
        std::vector<int> out;
        for (int i = 0; i < NumberOfActivities(); i++) out.push_back(act_at_position(i));
        return out;
    }

    FakeWindow win;
};
