/*
 * Gives each test an empty English store and checks afterwards that its buffers went back to their
 * pools. SetUp must clear the settings before use_language, which records the language in them.
 * The helpers read the global store directly, so word numbers hold only until the next add, delete
 * or load, while image() and recency() return copies that can be compared later.
 */
#pragma once
// A fresh word-prediction store of a language over a temporary data folder.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "language/language.h"
#include "language/wpdbase.h"
#include "runtime/buffer.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "tests/support.h"

typedef std::vector<uint8_t> Bytes;

struct WpStoreFixture : ::testing::Test {
    void SetUp() override {
        buf_init_guards();
        std::filesystem::create_directories(dir.path() + "/VOC");
        memset(status.b, 0, sizeof status.b);
        status.b[0] = SETTINGS_MAGIC;
        use_language(LA_ENGLISH);
    }
    void TearDown() override {
        wp_dict_free();
        for (size_t pool : {BUF64, BUF256, BUF8K}) EXPECT_EQ(buf_used_count(pool), 0) << pool;
    }
    // Files in VOC stay, so calling this before a load proves that the content comes from disk.
    void use_language(int l) {
        wp_dict_free();
        status.set_language(unsigned(l));
        wp_dict_init(1);
    }
    static Bytes image() { return Bytes(wp_user_entries, wp_user_entries + wp_mem_used); }
    static Bytes recency() {
        return Bytes(wp_recency_block, wp_recency_block + TOTAL_RECENCY_LIST_SIZE);
    }
    // An English code: frequency f, combination row and stem mode.
    static std::vector<uint8_t> code(int f = 0, int combo = 0, int mode = 0, bool capital = false) {
        // Combination 40 with mode 2 gives 0x2028, stored low byte first as 28 20.
        int v = combo | mode << 12 | (capital ? 0x8000 : 0);
        return {uint8_t(v), uint8_t(v >> 8), uint8_t(f), 0};
    }
    static int add(const char *w, int f = 0, int combo = 0, int mode = 0) {
        return wp_add_word(w, code(f, combo, mode).data());
    }
    static std::string text(int n) {
        char t[WP_MAX_WORD + 2] = "";
        return wp_get_word_text(n, t) ? t : "";
    }
    // Gives -1 for a missing word, since 0 is a valid frequency.
    static int freq(int n) {
        uint8_t c[4];
        return wp_get_word(n, c, nullptr) ? c[2] : -1;
    }
    static int recent_flag(int n) {
        uint8_t c[4];
        return wp_get_word(n, c, nullptr) ? wp_entry_recent_flag(c) : -1;
    }
    // The numbers in letter i's recency list, up to its first 0.
    static std::vector<int> list(int letter) {
        std::vector<int> out;
        uint8_t *l = wp_recency_list(letter);
        for (int s = 0; l && s < wp_recency_cap(letter); s++) {
            int v = l[2 * s] | l[2 * s + 1] << 8;
            if (!v) break;
            out.push_back(v);
        }
        return out;
    }
    // Unlike list(), this needs a letter that has a list and a slot below its capacity.
    static void set_slot(int letter, int slot, int v) {
        uint8_t *l = wp_recency_list(letter);
        l[2 * slot] = uint8_t(v);
        l[2 * slot + 1] = uint8_t(v >> 8);
    }
    static int letter(char c) { return get_wfc(uint8_t(c)); }

    TempDataFolder dir;
    ReportCatcher reports;
};
