// Keyboard and mouse emulation on a real display: with the host computer type INTERNAL and
// Output ON, a key whose message is IBM MARKER, "Hi", MOUSE SET 5 types Shift+h and i into
// the program that has the input focus (the harness's dummy window) and puts the pointer at
// the centre of the screen.

#include <cstdio>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"

namespace {

constexpr int B1 = 0x01;

int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}

struct Emulation : AppTest {
    bool wait_for(const std::string &file, const std::string &text, int ms = 8000) {
        for (int t = 0; t < ms; t += 100) {
            if (sb.read(file).find(text) != std::string::npos) return true;
            e2e_sleep_ms(100);
        }
        return false;
    }
};

}  // namespace

TEST_F(Emulation, AMessageTypesIntoTheFocusedProgramAndMovesThePointer) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {B1}), 1);
    status.set_bit(9, 6, false);    // speech output off: nothing waits on it
    status.set(134, 2, 3, 3);       // Host Computer Type INTERNAL
    status.set_bit(133, 4, true);   // Output ON
    const uint8_t key[] = {B1};
    const uint8_t msg[] = {0xA4, 153, 'H', 'i', 0xA5, 156, 5};
    db_delete(COMM_AREA, key, 1);
    ASSERT_EQ(db_store(COMM_AREA, key, 1, msg, sizeof msg, nullptr, nullptr, 0), DB_OK);
    db_save_all(0, 0);
    db_free();

    // The dummy first, so that the program's window lies over it.
    Process dummy;
    std::string typed = sb.root() + "/dummy.out";
    ASSERT_TRUE(dummy.start({KV_DUMMY_BINARY}, sb.env(x.display()), sb.root(), typed));
    unsigned long d = xc.find_window("Harness dummy", 5000);
    ASSERT_NE(d, 0u);
    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    settle(w);

    // With our own window focused nothing is typed.
    xc.focus(w);
    xc.click(w, key_x(B1), face_top(w) + key_y(B1));
    xc.sync();
    settle(w);
    e2e_sleep_ms(500);
    EXPECT_EQ(sb.read(typed).find("key"), std::string::npos) << sb.read(typed);

    xc.focus(d);
    xc.click(w, key_x(B1), face_top(w) + key_y(B1));
    xc.sync();
    ASSERT_TRUE(wait_for(typed, "key i")) << sb.read(typed);
    // The keys with their Shift state (the button bits of the click left out): Shift, then h
    // under it, then i without it.
    std::string keys;
    std::istringstream lines(sb.read(typed));
    for (std::string line; std::getline(lines, line);) {
        char name[64];
        unsigned state;
        if (sscanf(line.c_str(), "key %63s state %u", name, &state) == 2)
            keys += std::string(keys.empty() ? "" : " ") + name + ((state & 1) ? "+shift" : "");
    }
    EXPECT_EQ(keys, "Shift_L h+shift i");
    // MOUSE SET 5: the centre (319, 119) of the 640 x 240 host screen, normalised to
    // (32665, 32494), is the pixel n x size / 65536 of the 1280 x 1024 screen.
    int px = -1, py = -1;
    for (int t = 0; t < 30 && !(px == 637 && py == 507); t++) {
        e2e_sleep_ms(100);
        ASSERT_TRUE(xc.pointer(&px, &py));
    }
    EXPECT_EQ(px, 32665 * 1280 / 65536);
    EXPECT_EQ(py, 32494 * 1024 / 65536);
    EXPECT_TRUE(xc.save_png(xc.root(), e2e_output_dir() + "/kbdemu-typed.png"));

    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
    xc.close(d);
    EXPECT_EQ(dummy.wait(5000), 0);
}
