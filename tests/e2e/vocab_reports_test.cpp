// The vocabulary reports on the real window, over a vocabulary of two pictured icons: Core
// Key Assignments with a key's pop-up while the right button is held, Core Vocabulary >
// Starts with... over the first icon in place of the face, F2 back and forth, the report
// saved as rich text with its pictures, and the look-up of a stored word.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <gtest/gtest.h>

#include "host/Kbd_Olay.h"
#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "ui/iconpic.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

namespace fs = std::filesystem;

struct VocabReports : AppTest {
    // Pixels of the face (below the menu bar) that differ, the text window (its caret
    // blinks) and the status line (its clock runs) left out.
    int face_diff(const XImageRgb &a, const XImageRgb &b, int top) {
        int n = 0;
        for (int y = 0; y < 578; y++) {
            if (y >= 255 && y < 290) continue;
            for (int x = 0; x < 743 && x < a.w; x++) {
                if (y >= 20 && y < 265 && x >= 48 && x < 692) continue;
                n += a.at(x, top + y) != b.at(x, top + y);
            }
        }
        return n;
    }
    void menu(unsigned long w, std::initializer_list<const char *> keys) {
        xc.key(w, "v", {"Alt_L"});
        e2e_sleep_ms(300);
        for (const char *k : keys) {
            xc.key(w, k);
            e2e_sleep_ms(300);
        }
    }
    void type(unsigned long w, const std::string &text) {
        for (char c : text) {
            std::string k(1, c);
            if (c == '/') k = "slash";
            if (c == '.') k = "period";
            if (c == '_') k = "underscore";
            if (c == '-') k = "minus";
            xc.key(w, k);
            e2e_sleep_ms(20);
        }
    }
};

TEST_F(VocabReports, KeyPopupSequenceReportF2SaveAndLookUp) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {0, 1}), 1);
    std::vector<std::string> icons = library_icons(sb.app_data(), 2);
    ASSERT_EQ(icons.size(), 2u);
    for (int i = 0; i < 2; i++) {
        snprintf(reinterpret_cast<char *>(&icontab[i][ICONREC_NAME]), ICON_NAME_SIZE, "%s",
                 icons[size_t(i)].c_str());
        snprintf(reinterpret_cast<char *>(&icontab[i][ICONREC_FILE]), ICON_NAME_SIZE, "%s",
                 icons[size_t(i)].c_str());
    }
    const uint8_t one[1] = {0}, two[2] = {0, 1};
    ASSERT_EQ(db_store(COMM_AREA, one, 1, reinterpret_cast<const uint8_t *>("apple"), 5, nullptr,
                       nullptr, 0),
              DB_OK);
    ASSERT_EQ(db_store(COMM_AREA, two, 2, reinterpret_cast<const uint8_t *>("apple pie"), 9,
                       nullptr, nullptr, 0),
              DB_OK);
    db_save_all(0, 0);
    db_free();
    // The overlay's icon index gives the two keys their pictures.
    std::string overlay = sb.read(sb.app_data() + "/VOC/OVERLAY.1");
    while (!overlay.empty() &&
           (overlay.back() == '\n' || overlay.back() == '\r' || overlay.back() == 0))
        overlay.pop_back();
    std::string index = sb.app_data() + "/" + olay_icon_index_name(overlay.c_str());
    std::string lines = sb.read(index);
    ASSERT_FALSE(lines.empty()) << index;
    lines = lines.substr(lines.find('\n', lines.find('\n') + 1) + 1);
    lines = "A1 " + icons[0] + "\r\nB1 " + icons[1] + "\r\n" + lines;
    { std::ofstream(index, std::ios::binary) << lines; }

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    int top = face_top(w);
    XImageRgb face = settled(w, 150);

    // Core Key Assignments: a right press held on a key shows its details until the release.
    menu(w, {"d", "k"});
    XImageRgb keys = settled(w, 150);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/vocab-core-keys.png"));
    EXPECT_GT(face_diff(face, keys, top), 50000);
    xc.press(w, 300, top + 200, 3);
    e2e_sleep_ms(800);
    XImageRgb held = xc.capture(xc.root());
    xc.save_png(xc.root(), e2e_output_dir() + "/vocab-key-popup.png");
    int wx = 0, wy = 0, ww = 0, wh = 0;
    ASSERT_TRUE(xc.geometry(w, &wx, &wy, &ww, &wh));
    xc.release(w, 300, top + 200, 3);
    e2e_sleep_ms(800);
    XImageRgb released = xc.capture(xc.root());
    int popup = 0;
    for (int y = wy + top + 200; y < wy + top + 260 && y < held.h; y++)
        for (int x = wx + 300; x < wx + 420 && x < held.w; x++)
            popup += held.at(x, y) != released.at(x, y);
    EXPECT_GT(popup, 500) << "no pop-up while the right button was held";

    // Core Vocabulary > Starts with..., Enter on the first icon.
    menu(w, {"d", "c", "s"});
    unsigned long d = xc.find_window("Select a Core Icon", 5000);
    ASSERT_NE(d, 0u) << sb.read(sb.root() + "/2.log");
    e2e_sleep_ms(600);
    EXPECT_TRUE(xc.save_png(d, e2e_output_dir() + "/vocab-core-icons-dialog.png"));
    xc.key(d, "Return");
    e2e_sleep_ms(500);
    XImageRgb report = settled(w, 150);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/vocab-starts-with.png"));
    EXPECT_GT(face_diff(keys, report, top), 20000);

    // F2 shows the face as it was, F2 again the report.
    xc.key(w, "F2");
    XImageRgb back = settled(w, 150);
    EXPECT_EQ(face_diff(face, back, top), 0);
    xc.key(w, "F2");
    XImageRgb again = settled(w, 150);
    EXPECT_LT(face_diff(report, again, top), 200);  // the caret may blink

    // File > Save as rich text: the report's text and its three key pictures.
    xc.key(w, "s", {"Control_L"});
    unsigned long save = xc.find_window("Save Selection As", 5000);
    ASSERT_NE(save, 0u);
    e2e_sleep_ms(800);
    type(save, "vocabreport");
    EXPECT_TRUE(xc.save_png(save, e2e_output_dir() + "/vocab-save-dialog.png"));
    // The first Return may only take the name entry's completion.
    xc.key(save, "Return");
    e2e_sleep_ms(500);
    if (!xc.find_windows("Save Selection As").empty()) xc.key(save, "Return");
    std::string doc;
    for (int i = 0; i < 50 && doc.empty(); i++) {
        e2e_sleep_ms(100);
        for (const auto &e : fs::recursive_directory_iterator(sb.root()))
            if (e.path().filename() == "vocabreport.rtf") doc = e.path().string();
    }
    ASSERT_FALSE(doc.empty()) << "no document saved";
    std::string rtf = sb.read(doc);
    EXPECT_NE(rtf.find("Core Vocabulary Sequences Starting With " + icons[0]), std::string::npos);
    EXPECT_NE(rtf.find("apple pie"), std::string::npos);
    size_t pictures = 0;
    for (size_t at = rtf.find("\\pngblip"); at != std::string::npos;
         at = rtf.find("\\pngblip", at + 1))
        pictures++;
    EXPECT_EQ(pictures, 3u);

    // Look up Vocabulary Location... with a stored word: the report asks to be saved first.
    menu(w, {"d", "v"});
    unsigned long find = xc.find_window("Find", 5000);
    ASSERT_NE(find, 0u);
    e2e_sleep_ms(500);
    type(find, "apple");
    xc.key(find, "Return");
    unsigned long ask = xc.find_window("Save Document", 5000);
    ASSERT_NE(ask, 0u);
    e2e_sleep_ms(300);
    xc.key(ask, "n", {"Alt_L"});
    e2e_sleep_ms(500);
    XImageRgb found = settled(w, 150);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/vocab-look-up.png"));
    EXPECT_GT(face_diff(report, found, top), 5000);
    EXPECT_TRUE(xc.find_windows("not found").empty());

    xc.close(w);
    EXPECT_EQ(p.wait(15000), 0) << sb.read(sb.root() + "/2.log");
}

}  // namespace
