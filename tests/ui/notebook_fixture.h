/*
 * Gives each notebook test a fresh program state over its own temporary folder. SetUp installs the
 * fake box, window and file dialog, resets the modules, opens the database and shows the text
 * windows; TearDown resets the same modules and takes the fakes out again. In between, a test lays
 * down notebooks with add() or set_text(), queues its keys with input(), and reads results back
 * through text(), name_of() and files().
 */
#pragma once
// Notebooks over a temporary data folder: an empty database, both text windows, the device
// screen, and scripted input, boxes and file dialogs.

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "runtime/getnext.h"
#include "runtime/globals.h"
#include "runtime/status.h"
#include "runtime/timers.h"
#include "tests/device_support.h"
#include "tests/support.h"
#include "ui/Editor.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "vocabulary/dbase.h"

constexpr int FN_OK_KEY = 129;

inline std::vector<InputItem> typed(const std::string &s) {
    std::vector<InputItem> v;
    // Read as unsigned char, so that a byte above 127 does not become a negative key.
    for (unsigned char c : s) v.push_back(CH(c));
    return v;
}
inline std::vector<InputItem> operator+(std::vector<InputItem> a, const std::vector<InputItem> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// A name typed into the device text entry and confirmed.
inline std::vector<InputItem> name_entry(const std::string &s) {
    return typed(s) + std::vector<InputItem>{FN(FN_OK_KEY)};
}
// Answers of a device Yes/No box: its keys 8 and 9.
inline std::vector<InputItem> yes() {
    return {CH('8')};
}
inline std::vector<InputItem> no() {
    return {CH('9')};
}

struct NotebookTest : ::testing::Test {
    void SetUp() override {
        reset_device_screen_for_test(true);
        plat_set_msgbox(&box);
        plat_set_window(&win);
        plat_set_file_dialog(&dialog);
        menu_reset_for_test();
        getnext_reset_for_test();
        status_reset_for_test();
        std::filesystem::create_directories(dir.path() + "/VOC");
        db_init(1);
        globals.Area.value = 1;
        nb_reset_for_test();
        status.set_u16(166, 2);
        show_text_area(1);
        ASSERT_NE(notebook, nullptr);
        ASSERT_NE(workspace, nullptr);
        // Cleared last, so that a test counts only its own boxes and beeps, not those of the
        // set-up.
        msgbox_text[0] = 0;
        win.beeps = 0;
    }
    void TearDown() override {
        // A menu function must have left its menu on each way out, cancelled ones too.
        EXPECT_EQ(in_menu, 0);
        file_fail_after_bytes_for_test(-1);
        clock_clear_for_test();
        editor_reset_for_test();
        menu_reset_for_test();
        getnext_reset_for_test();
        status_reset_for_test();
        nb_reset_for_test();
        db_free();
        // The fakes are members of the test and die with it, so the platform layer must let go of
        // them first.
        plat_set_file_dialog(nullptr);
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        free_screen_objects();
        disp_reset_for_test();
        timer_reset_all_for_test();
    }

    static void input(const std::vector<InputItem> &items) {
        // The reset comes first, so that a test can call this before each step with a new script.
        getnext_reset_for_test();
        getnext_script_for_test(items.data(), int(items.size()));
    }
    // A notebook record stored under id (0: a new id) with its text file; the id.
    int add(const std::string &name, const std::string &text, int type = 1, int locked = 0,
            int id = 0, int area = 1) {
        uint8_t rec[NB_RECORD_SIZE] = {};
        // The size field takes the full record size, though the stored length depends on the name.
        nbrec::set_u16(rec, nbrec::SIZE, NB_RECORD_SIZE);
        nbrec::set_u16(rec, nbrec::AREA, area);
        nbrec::set_i32(rec, nbrec::TEXTLEN, int(text.size()));
        rec[nbrec::LOCKED] = uint8_t(locked);
        rec[nbrec::TYPE] = uint8_t(type);
        nbrec::set_name(rec, name.c_str());
        // A given id is stored directly and its index entry filled by hand, at the slot equal to
        // the id. Otherwise the index is rebuilt first and nb_create_record chooses the id.
        if (id) {
            EXPECT_EQ(nb_store_record(id, rec, nb_stored_size(int(name.size()))), DB_OK);
            nb_index[id] = {uint16_t(id), uint8_t(type), 0};
        } else {
            nb_build_index(0);
            id = nb_create_record(rec);
        }
        dir.write(file(name, type, area), text);
        return id;
    }
    // The type shows only in the ending: file("shop", 2) is "Notebooks/1/shop.frm.txt", any type
    // but 2 gives ".nbk.txt".
    static std::string file(const std::string &name, int type = 1, int area = 1) {
        return "Notebooks/" + std::to_string(area) + "/" + name +
               (type == 2 ? ".frm.txt" : ".nbk.txt");
    }
    static std::string text() {
        return std::string(notebook->m_pText, size_t(notebook->m_iTextLen));
    }
    static void set_text(const std::string &t) {
        // Writes straight into the editor's buffer, so t and its closing zero must fit there.
        // SetTextFromBuffer then makes the editor take up the new text.
        memcpy(notebook->m_pText, t.data(), t.size());
        notebook->m_pText[t.size()] = 0;
        notebook->SetTextFromBuffer();
    }
    static std::string name_of(int id) {
        uint8_t rec[NB_RECORD_SIZE];
        return nb_get_record(rec, id) ? nbrec::name(rec) : "<none>";
    }
    // The names of the files of an area's notebook folder.
    std::vector<std::string> files(int area = 1) const {
        std::vector<std::string> out;
        std::string d = dir.path() + "/Notebooks/" + std::to_string(area);
        // An area without a folder counts as empty; iterating a missing folder would throw.
        if (!std::filesystem::exists(d)) return out;
        for (auto &e : std::filesystem::directory_iterator(d)) out.push_back(e.path().filename());
        // Directory order is unspecified, so the names are sorted to compare with a fixed list.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Declared first and so destroyed last, after the fakes.
    TempDataFolder dir;
    ReportCatcher reports;
    FakeMsgBox box;
    FakeWindow win;
    FakeFileDialog dialog;
};
