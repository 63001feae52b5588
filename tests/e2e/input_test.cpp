#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <gtest/gtest.h>
#include <strings.h>

#include "tests/e2e/app_fixture.h"

namespace {
void sleep_ms(int ms) { e2e_sleep_ms(ms); }

struct Input : AppTest {

    // Dark pixels of the text window (the display less its status line), face coordinates.
    int ink(unsigned long w) {
        XImageRgb img = xc.capture(w);
        if (img.w != 743 || img.h < 578) return -1;
        int top = img.h - 578, n = 0;
        for (int y = 24; y < 226; y++)
            for (int x = 52; x < 668; x++) {
                uint32_t p = img.at(x, top + y);
                int lum = int((p >> 16) & 255) + int((p >> 8) & 255) + int(p & 255);
                n += lum < 300;
            }
        return n;
    }
    // Ink once it stops changing (the program paints a moment after the input), taken with
    // the caret shown: the caret blinks every 500 ms, so the most over a whole blink cycle
    // counts, whatever phase the reading started in.
    int settled_ink(unsigned long w) {
        int last = -2;
        for (int i = 0; i < 40; i++) {
            sleep_ms(100);
            int now = ink(w);
            if (now == last) break;
            last = now;
        }
        for (int i = 0; i < 11; i++) {
            sleep_ms(100);
            last = std::max(last, ink(w));
        }
        return last;
    }
    void click_face(unsigned long w, int x, int y) {
        xc.click(w, x, face_top(w) + y);
        xc.sync();
    }
    // A file of the data folder's VOC folder, whatever the case of its name.
    std::string voc_file(const std::string &name) {
        for (const char *voc : {"VOC", "Voc", "voc"}) {
            std::string dir = sb.app_data() + "/" + voc;
            DIR *d = opendir(dir.c_str());
            if (!d) continue;
            std::string found;
            while (dirent *e = readdir(d))
                if (strcasecmp(e->d_name, name.c_str()) == 0) found = dir + "/" + e->d_name;
            closedir(d);
            if (!found.empty()) return found;
        }
        return "";
    }
    static bool patch(const std::string &path, size_t at, const std::vector<uint8_t> &bytes) {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        if (!f) return false;
        f.seekp(std::streamoff(at));
        f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        return bool(f);
    }
};
}  // namespace

TEST_F(Input, TypedTextShowsInTheTextWindow) {
    Process p;
    ASSERT_TRUE(start(p, "/type.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/type.log");
    int before = settled_ink(w);
    ASSERT_GE(before, 0);
    for (const char *k : {"h", "e", "l", "l", "o"}) xc.key(w, k);
    int hello = settled_ink(w);
    for (const char *k : {"space", "w", "o", "r", "l", "d"}) xc.key(w, k);
    int hello_world = settled_ink(w);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/typed-hello-world.png"));
    EXPECT_GT(hello, before + 40);       // "hello" is drawn
    EXPECT_GT(hello_world, hello + 40);  // and "world" after it
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/type.log");
}

TEST_F(Input, ClicksOnFaceKeysReachTheDevice) {
    // The first run writes the factory area files; the user key and one key of the
    // spelling layer are then given text.
    {
        Process p;
        ASSERT_TRUE(start(p, "/first.log"));
        unsigned long w = wait_window();
        ASSERT_NE(w, 0u);
        xc.close(w);
        ASSERT_EQ(p.wait(10000), 0);
    }
    std::string status = voc_file("STATUS.1"), keytab = voc_file("KEYTAB.1");
    ASSERT_FALSE(status.empty());
    ASSERT_FALSE(keytab.empty());
    {
        std::ifstream f(status, std::ios::binary);
        std::vector<char> b(194);
        f.read(b.data(), 194);
        ASSERT_TRUE(bool(f));
        uint8_t b10 = uint8_t(b[10]) & uint8_t(~0x0E);  // spelling entry, toolbox closed
        ASSERT_TRUE(patch(status, 10, {b10}));
    }
    ASSERT_TRUE(patch(status, 174, {'H', 'i', '!', 0, 0}));
    ASSERT_TRUE(patch(keytab, 37 * 5 + 2, {'W'}));  // key 37 (row 2, column 5) types W
    ASSERT_TRUE(patch(keytab, 37 * 5 + 3, {0}));
    // The status line of spelling entry raises a failed check of the display (a text of 256
    // blanks meets the ellipsis limit); reports are switched off so the keys are not held up.
    std::ofstream(status.substr(0, status.size() - 8) + "REPORTING.OFF").put('\n');

    Process p;
    ASSERT_TRUE(start(p, "/clicks.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/clicks.log");
    int base = settled_ink(w);
    click_face(w, 25, 225);  // the user-defined key of the left strip (210)
    int user = settled_ink(w);
    EXPECT_GT(user, base + 20) << sb.read(sb.root() + "/clicks.log");
    click_face(w, 3 + 46 * 4 + 20, 264 + 39 * 2 + 20);  // key 36: nothing on it
    int neighbour = settled_ink(w);
    EXPECT_EQ(neighbour, user);
    click_face(w, 3 + 46 * 5 + 20, 264 + 39 * 2 + 20);  // key 37
    int key37 = settled_ink(w);
    EXPECT_GT(key37, user + 10);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/face-clicks.png"));
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/clicks.log");
}
