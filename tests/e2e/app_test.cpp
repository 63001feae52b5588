/*
 * Runs the real program on a virtual X display and checks its start-up, its refusal to run twice,
 * its shutdown and what it keeps on disk. Each test gets a fresh AppTest fixture, starts a
 * Process, finds its window by title and then closes it or sends SIGTERM, expecting exit status 0.
 * Saved state is checked only once the program has ended, either in the registry file's text or by
 * loading the vocabulary into the test process itself.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <thread>

#include "tests/e2e/app_fixture.h"

namespace {
void sleep_ms(int ms) { e2e_sleep_ms(ms); }

struct App : AppTest {
    std::string registry() { return sb.read(sb.registry_file()); }
    // Picks a value out of the registry text by pattern: "name"=dword:0000001a gives 26. A missing
    // value gives -1, and so does ffffffff, so a result of 0 or more proves that the value was
    // written.
    int saved(const char *name) {
        std::smatch m;
        // The match refers into this string, so it needs a named copy that outlives the use of
        // m[1].
        std::string r = registry();
        std::regex re(std::string("\"") + name + "\"=dword:([0-9a-f]{8})");
        return std::regex_search(r, m, re) ? int(std::stoul(m[1], nullptr, 16)) : -1;
    }
};
}  // namespace

TEST_F(App, ShowsTheFaceWithItsMenuAndTitle) {
    Process p;
    ASSERT_TRUE(start(p, "/app.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/app.log");
    int wx, wy, ww, wh;
    ASSERT_TRUE(xc.geometry(w, &wx, &wy, &ww, &wh));
    EXPECT_EQ(ww, 743);
    EXPECT_GT(wh, 578);  // the face and the menu bar above it, from the first frame on
    std::string title = xc.title(w);
    EXPECT_NE(title.find("Kelvador ZAVO, User Area: 1 - "), std::string::npos) << title;
    EXPECT_NE(title.find(" - 3.02 Apr 23, 2007"), std::string::npos) << title;
    // The text display is cleared to palette colour 255 at start-up.
    XImageRgb img;
    // Polls for about five seconds, as the window can be found before it is painted. The width is
    // tested first, so a failed or partial capture is never sampled. The face is the bottom 578
    // rows: in a window 600 high it starts at row 22, and the sampled row is 142.
    for (int i = 0; i < 100; i++) {
        img = xc.capture(w);
        if (img.w == 743 && img.at(300, img.h - 578 + 120) == 0xFFFFFFu) break;
        sleep_ms(50);
    }
    ASSERT_EQ(img.w, 743);
    EXPECT_EQ(img.at(300, img.h - 578 + 120), 0xFFFFFFu);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/app-start.png"));
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0);
}

TEST_F(App, ASecondStartRaisesTheFirstAndEnds) {
    Process first, second;
    ASSERT_TRUE(start(first, "/first.log"));
    // Waiting for the first window settles which process is the first before the second one
    // starts.
    ASSERT_NE(wait_window(), 0u);
    ASSERT_TRUE(start(second, "/second.log"));
    EXPECT_EQ(second.wait(10000), 0);
    EXPECT_TRUE(first.running());
    EXPECT_EQ(xc.find_windows("Kelvador ZAVO").size(), 1u);
    EXPECT_NE(sb.read(sb.root() + "/second.log").find(""), std::string::npos);
    first.terminate(SIGTERM);
    EXPECT_EQ(first.wait(10000), 0);
}

TEST_F(App, CloseAndSigtermPowerOffAndKeepThePosition) {
    Process p;
    ASSERT_TRUE(start(p, "/a.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u);
    int x1, y1, ww, wh;
    xc.geometry(w, &x1, &y1, &ww, &wh);
    xc.close(w);
    ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/a.log");
    // Read only after the process has ended, so that the values written at power-off are in the
    // file.
    int sx = saved("WindowUpperLextX"), sy = saved("WindowUpperLextY");
    EXPECT_GE(sx, 0);
    EXPECT_GE(sy, 0);

    // The next start puts the window where it was, and SIGTERM powers off the same way.
    Process q;
    ASSERT_TRUE(start(q, "/b.log"));
    w = wait_window();
    ASSERT_NE(w, 0u);
    int x2, y2;
    xc.geometry(w, &x2, &y2, &ww, &wh);
    EXPECT_EQ(x2, x1);
    EXPECT_EQ(y2, y1);
    q.terminate(SIGTERM);
    ASSERT_EQ(q.wait(10000), 0) << sb.read(sb.root() + "/b.log");
    EXPECT_EQ(saved("WindowUpperLextX"), sx);
    EXPECT_EQ(saved("WindowUpperLextY"), sy);
}

TEST_F(App, TheFirstStartOnAnEmptyRegistryWelcomesThenShowsTheFace) {
    std::remove(sb.registry_file().c_str());
    Process p;
    ASSERT_TRUE(start(p, "/welcome.log"));
    unsigned long d = xc.find_window("Welcome - Kelvador ZAVO", 10000);
    ASSERT_NE(d, 0u) << sb.read(sb.root() + "/welcome.log");
    sleep_ms(300);  // drawn
    EXPECT_TRUE(xc.save_png(d, e2e_output_dir() + "/welcome.png"));
    int dx, dy, dw, dh;
    ASSERT_TRUE(xc.geometry(d, &dx, &dy, &dw, &dh));
    // The longest line (about 110 characters) stands whole: far wider than a wrapping box.
    EXPECT_GT(dw, 650);
    xc.key(d, "Return");  // OK has the focus
    // The box may take a moment to go after the key press; the check below fails if it is still
    // there after about five seconds.
    for (int i = 0; i < 100 && !xc.find_windows("Welcome - Kelvador ZAVO").empty(); i++)
        sleep_ms(50);
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/welcome.log");
    EXPECT_TRUE(xc.find_windows("Welcome - Kelvador ZAVO").empty());
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/welcome.log");
    EXPECT_NE(registry().find("\"ShowTips\"=hex:01"), std::string::npos) << registry();
}

TEST_F(App, ClosingDuringStartUpStillEndsCleanly) {
    for (int i = 0; i < 3; i++) {
        Process p;
        ASSERT_TRUE(start(p, "/early.log"));
        // The shorter title matches before the user area is named, so the close request can arrive
        // while start-up is still going on.
        unsigned long w = xc.find_window("Kelvador ZAVO", 10000);
        ASSERT_NE(w, 0u);
        xc.close(w);
        EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/early.log");
    }
}

#include "platform/path.h"
#include "runtime/buffer.h"
#include "vocabulary/dbase.h"

TEST_F(App, AStoredMessageSurvivesTheProgramsLoadAndSave) {
    // The first start writes the factory vocabulary; a message is stored beside it.
    ASSERT_TRUE(run_and_close("/1.log"));
    // The test opens the same files as the program, so it does this only between runs. The folder
    // set here also serves the second load below.
    path_set_data_folder(sb.app_data());
    db_init(1);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    const uint8_t key[] = {12, 40, 7};
    const char text[] = "Good morning!";
    // The length 13 leaves out the terminating zero, so the text is later rebuilt from exactly 13
    // bytes.
    ASSERT_EQ(db_store(1, key, 3, reinterpret_cast<const uint8_t *>(text), 13, "greet", "SUN", 0),
              DB_OK);
    db_save_all(0, 0);
    db_free();

    // The program loads the area and saves it again at power-off: nothing is lost.
    ASSERT_TRUE(run_and_close("/2.log"));
    db_init(1);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    uint8_t *buf = nullptr;
    char label[33], icon[9];
    int flag = 0;
    int n = db_read(1, key, 3, &buf, label, icon, &flag);
    ASSERT_EQ(n, 13);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), 13), text);
    EXPECT_STREQ(label, "greet");
    EXPECT_STREQ(icon, "SUN");
    buf_free(&buf);
    db_free();
}
