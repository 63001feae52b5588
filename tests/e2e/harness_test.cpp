/*
 * Runs a dummy program under the harness and checks the round trip: clicks and keys go in through
 * XClient, and the program's output file shows what arrived. The server is declared first and the
 * process after the sandbox, so destruction runs backwards: the program ends before its folders
 * and its display go.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/e2e/harness.h"

namespace {
bool wait_for_text(const Sandbox &sb, const std::string &file, const std::string &text) {
    // Up to 100 looks 20 ms apart, about two seconds, because the program writes its output at its
    // own pace.
    for (int i = 0; i < 100; i++) {
        if (sb.read(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
}  // namespace

TEST(Harness, DrivesAndClosesAWindow) {
    Xvfb x;
    ASSERT_TRUE(x.start());
    Sandbox sb;
    EXPECT_NE(sb.read(sb.registry_file()).find("\"ShowTips\"=hex:00"), std::string::npos);
    EXPECT_NE(sb.read(sb.config_home() + "/alsa/asoundrc").find("type file"), std::string::npos);

    Process p;
    std::string out = sb.root() + "/dummy.out";
    ASSERT_TRUE(p.start({KV_DUMMY_BINARY}, sb.env(x.display()), sb.app_data(), out));
    XClient xc;
    ASSERT_TRUE(xc.open(x.display()));
    unsigned long w = xc.find_window("Harness dummy", 5000);
    ASSERT_NE(w, 0u);
    int wx, wy, ww, wh;
    ASSERT_TRUE(xc.geometry(w, &wx, &wy, &ww, &wh));
    EXPECT_EQ(ww, 743);
    EXPECT_EQ(wh, 578);
    // A mapped window may not be painted yet, so the pixels are read a little later.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XImageRgb img = xc.capture(w);
    ASSERT_EQ(img.w, 743);
    EXPECT_EQ(img.at(10, 10), 0x336699u);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/harness-dummy.png"));

    xc.click(w, 100, 200);
    EXPECT_TRUE(wait_for_text(sb, out, "click 100 200 button 1"));
    xc.key(w, "a");
    EXPECT_TRUE(wait_for_text(sb, out, "key a"));
    xc.key(w, "F4", {"Control_L"});
    // State 4 is X's ControlMask, which shows that the modifier was down during the key.
    EXPECT_TRUE(wait_for_text(sb, out, "key F4 state 4"));

    xc.close(w);
    EXPECT_EQ(p.wait(5000), 0);
    EXPECT_TRUE(wait_for_text(sb, out, "closed"));
}

TEST(Harness, StopsAProcessThatDoesNotClose) {
    Xvfb x;
    ASSERT_TRUE(x.start());
    Sandbox sb;
    Process p;
    ASSERT_TRUE(p.start({KV_DUMMY_BINARY}, sb.env(x.display()), sb.root(), sb.root() + "/o"));
    EXPECT_EQ(p.wait(100), -1);
    p.terminate(SIGTERM);
    // 128 + 15 = 143 shows an end by the signal, not an exit.
    EXPECT_EQ(p.wait(5000), 128 + SIGTERM);
}
