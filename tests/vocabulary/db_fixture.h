/*
 * Gives each test an empty database and helpers that turn byte vectors and strings into the
 * pointer and length arguments of the database calls. SetUp installs a fake message box, makes the
 * folder, starts the database and resets globals that outlive a single test; TearDown checks the
 * work buffers and then releases the database. The helpers store, find and read go through the
 * database calls, while image and keys look at the raw area, so a test can check layout and order
 * as well as results.
 */
#pragma once
// A fresh, empty vocabulary database over a temporary data folder with a VOC folder.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "language/tutor.h"
#include "language/wpdbase.h"
#include "platform/msgbox.h"
#include "runtime/buffer.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "tests/support.h"
#include "ui/menu.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

typedef std::vector<uint8_t> Bytes;

inline std::string bytes_str(const Bytes &b) {
    return std::string(b.begin(), b.end());
}

struct DbFixture : ::testing::Test {
    void SetUp() override {
        plat_set_msgbox(&box);
        buf_init_guards();
        std::filesystem::create_directories(dir.path() + "/VOC");
        db_init(1);
        db_tables_dirty = db_name_dirty = 0;
        wp_dict_changed = 0;
        search_db_stale = 0;
        area_name[0] = 0;
        globals.Area.value = 1;
        in_menu = 0;
        // The whole status block is zeroed first, because the magic byte and the setting below
        // would otherwise be wiped again.
        memset(status.b, 0, sizeof status.b);
        status.b[0] = SETTINGS_MAGIC;
        status.set(9, 0, 2, 1);
        memset(keytab, 0, sizeof keytab);
        memset(icontab, 0, sizeof icontab);
    }
    void TearDown() override {
        // Work buffers are never overrun.
        EXPECT_FALSE(reports.saw("buffer error"));
        // A test that gets a buffer from db_read must free it before it ends, or the count of its
        // pool is not 0 here.
        for (size_t pool : {BUF64, BUF256, BUF8K}) EXPECT_EQ(buf_used_count(pool), 0) << pool;
        db_free();
        plat_set_msgbox(nullptr);
    }

    static int store(int area, const Bytes &key, const std::string &msg,
                     const char *label = nullptr, const char *icon = nullptr, int flag = 0) {
        return db_store(area, key.data(), int(key.size()),
                        reinterpret_cast<const uint8_t *>(msg.data()), int(msg.size()), label, icon,
                        flag);
    }
    static int find(int area, const Bytes &key) {
        return db_find(area, key.data(), int(key.size()));
    }
    // The message stored under key, or "<absent>".
    static std::string read(int area, const Bytes &key) {
        uint8_t *buf = nullptr;
        int n = db_read(area, key.data(), int(key.size()), &buf, nullptr, nullptr, nullptr);
        // Length 0 is ambiguous, so bit 2 of find decides: set means a record with an empty
        // message, clear means no record under this key.
        std::string s = n > 0 ? std::string(reinterpret_cast<char *>(buf), size_t(n))
                              : (find(area, key) & 2 ? "" : "<absent>");
        if (buf) buf_free(&buf);
        return s;
    }
    // The area's image without its end mark.
    static std::string image(int area) {
        return std::string(reinterpret_cast<char *>(db_area_start(area)),
                           size_t(db_area_end(area) - db_area_start(area)));
    }
    // Keys of the area in image order.
    static std::vector<Bytes> keys(int area) {
        std::vector<Bytes> out;
        MainLink ml;
        ml.Read(db_area_start(area));
        while (!ml.bEndOfList()) {
            DbRecord r;
            uint8_t *p = mainlink_first_record(ml);
            uint8_t *end = ml.m_lAddress + ml.Length();
            // Bounded by the group, so that a broken chain fails instead of hanging.
            while (p < end) {
                r.Read(p);
                // A size of 0 would leave p where it is, so the walk gives up on this group.
                if (r.iTotalSize() == 0) break;
                Bytes k{ml.FirstByte()};
                // The group holds the first key byte and the record just the rest: {5, 3, 1} is
                // byte 5 from the group plus a tail of 3 - 1 = 2 bytes.
                k.insert(k.end(), r.KeyTail(), r.KeyTail() + r.iKeyLen() - 1);
                out.push_back(k);
                if (r.bLast()) break;
                p = dbrec_next_addr(r);
            }
            ml.Read(ml.Next());
        }
        return out;
    }

    TempDataFolder dir;
    ReportCatcher reports;
    FakeMsgBox box;
};
