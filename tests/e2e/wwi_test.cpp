// Write with Icons on the real window: F11, its options dialog, a typed word written with
// its key pictures behind it, and the document saved as text.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Kbd_Olay.h"
#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDogIcon = 0x01;  // on key B1

struct WriteWithIcons : AppTest {
    // The search database of area 1 with one word, "dog", under the one-icon sequence of
    // kDogIcon: the format byte, the group of 'd' and its record.
    void write_search_db() {
        const unsigned char image[] = {0xFF, 0x80, 'd', 13, 0,   0,   0,
                                       7,    0x80, 0,   2,  'o', 'g', kDogIcon + 1};
        std::ofstream(sb.app_data() + "/VOC/DASEARCH.1", std::ios::binary)
            .write(reinterpret_cast<const char *>(image), sizeof image);
    }
    void type(unsigned long w, const std::string &keys) {
        for (char c : keys) {
            xc.key(w, c == ' ' ? "space" : std::string(1, c));
            e2e_sleep_ms(60);
        }
    }
    // The saved document, waited for.
    std::string wait_file(const std::string &path, int ms) {
        for (int t = 0; t < ms; t += 100) {
            std::error_code ec;
            if (fs::exists(path, ec)) {
                e2e_sleep_ms(200);
                return sb.read(path);
            }
            e2e_sleep_ms(100);
        }
        return "<none>";
    }
};

TEST_F(WriteWithIcons, TypedWordIsSavedWithItsPicturesBetweenSpaces) {
    // Instructions off, so the document holds only what is typed.
    std::ofstream(sb.registry_file(), std::ios::app) << "\"ShowInstructions\"=hex:00\n";
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {kDogIcon}), 1);
    // A library picture for the icon: without one its name would be written instead.
    std::vector<std::string> pictures = library_icons(sb.app_data(), 1);
    ASSERT_EQ(pictures.size(), 1u);
    snprintf(reinterpret_cast<char *>(&icontab[kDogIcon][ICONREC_NAME]), ICON_NAME_SIZE, "%s",
             pictures[0].c_str());
    snprintf(reinterpret_cast<char *>(&icontab[kDogIcon][ICONREC_FILE]), ICON_NAME_SIZE, "%s",
             pictures[0].c_str());
    const uint8_t seq[] = {kDogIcon};
    db_delete(COMM_AREA, seq, 1);
    ASSERT_EQ(db_store(COMM_AREA, seq, 1, reinterpret_cast<const uint8_t *>("dog"), 3, nullptr,
                       nullptr, 0),
              DB_OK);
    db_save_all(0, 0);
    db_free();
    write_search_db();
    // The overlay's icon index gives the key its picture at start-up.
    std::string overlay = sb.read(sb.app_data() + "/VOC/OVERLAY.1");
    overlay.resize(strnlen(overlay.c_str(), overlay.size()));
    while (!overlay.empty() && (overlay.back() == '\n' || overlay.back() == '\r'))
        overlay.pop_back();
    std::string index = sb.app_data() + "/" + olay_icon_index_name(overlay.c_str());
    std::string lines = sb.read(index);
    size_t b1 = lines.find("B1 ");
    ASSERT_NE(b1, std::string::npos) << index;
    lines.replace(b1, lines.find('\r', b1) - b1, "B1 " + pictures[0]);
    { std::ofstream(index, std::ios::binary) << lines; }

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    e2e_sleep_ms(800);
    xc.key(w, "F11");
    unsigned long d = xc.find_window("Write with Icons", 5000);
    ASSERT_NE(d, 0u) << sb.read(sb.root() + "/2.log");
    e2e_sleep_ms(500);
    EXPECT_TRUE(xc.save_png(d, e2e_output_dir() + "/wwi-options.png"));
    xc.key(d, "Return");
    e2e_sleep_ms(800);

    type(w, "dog ");
    e2e_sleep_ms(800);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/wwi-dog.png"));
    // The picture stands right of the word: the display holds ink there.
    XImageRgb shot = xc.capture(w);
    int top = face_top(w), ink = 0;
    for (int y = top; y < top + 90 && y < shot.h; y++)
        for (int x = 40; x < 130 && x < shot.w; x++)
            ink += shot.at(x, y) != shot.at(700, top + 400);
    EXPECT_GT(ink, 200);

    // File > Save: the text filter is the first; Home picks it in the filter box.
    xc.key(w, "s", {"Control_L"});
    unsigned long s = xc.find_window("Save Selection As", 5000);
    ASSERT_NE(s, 0u) << sb.read(sb.root() + "/2.log");
    e2e_sleep_ms(800);
    // The dialog starts in the data folder; the filter gives the name its extension.
    type(s, "wwi");
    std::string path = sb.app_data() + "/wwi.txt";
    // The filter box at the dialog's bottom right: the text filter stands above the rich
    // text one; then Save.
    int sx, sy, sw, sh;
    ASSERT_TRUE(xc.geometry(s, &sx, &sy, &sw, &sh));
    xc.click(s, sw - 100, sh - 70);
    e2e_sleep_ms(500);
    xc.key(xc.root(), "Up");
    xc.key(xc.root(), "Return");
    e2e_sleep_ms(500);
    EXPECT_TRUE(xc.save_png(s, e2e_output_dir() + "/wwi-save.png"));
    xc.click(s, sw - 50, sh - 24);
    std::string saved = wait_file(path, 5000);
    EXPECT_EQ(saved, "dog  " + std::string(8, ' ')) << "the text filter writes no pictures";
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
}

// What stands without the look-up: F11 opens the options, OK starts the page, and typing
// reaches the display.
TEST_F(WriteWithIcons, F11OpensTheOptionsAndOkStartsThePage) {
    std::ofstream(sb.registry_file(), std::ios::app) << "\"ShowInstructions\"=hex:00\n";
    Process p;
    ASSERT_TRUE(start(p, "/1.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/1.log");
    e2e_sleep_ms(800);
    xc.key(w, "F11");
    unsigned long d = xc.find_window("Write with Icons", 5000);
    ASSERT_NE(d, 0u) << sb.read(sb.root() + "/1.log");
    e2e_sleep_ms(500);
    EXPECT_TRUE(xc.save_png(d, e2e_output_dir() + "/wwi-options-dialog.png"));
    xc.key(d, "Return");
    e2e_sleep_ms(800);
    EXPECT_TRUE(xc.find_windows("Write with Icons").empty());
    type(w, "cat");
    e2e_sleep_ms(500);
    xc.key(w, "s", {"Control_L"});
    unsigned long s = xc.find_window("Save Selection As", 5000);
    ASSERT_NE(s, 0u) << "the display did not open";
    xc.key(s, "Escape");
    e2e_sleep_ms(300);
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/1.log");
}

}  // namespace
