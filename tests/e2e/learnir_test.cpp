// Infrared learning on the real window: a key opens the IR SETUP MENU, Add A Device names a
// new device, its function menu adds a function whose learning finds no signal, and after
// the program ends the data folder's IR area holds both, the function without a signal.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/learnir_fn.h"
#include "runtime/buffer.h"
#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"

namespace {

constexpr int KIR = 0x31;  // row 3, column 1: runs IR SETUP MENU
constexpr int FN_IR_SETUP_MENU = 64;

int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}
int row_x(int position) {
    return 50 + 91 * (position & 15) + 30;
}
int row_y(int position) {
    return 46 + 72 * (position >> 4) + 20;
}

struct IrLearning : AppTest {
    void click_face(unsigned long w, int x, int y) {
        xc.click(w, x, face_top(w) + y);
        xc.sync();
        settle(w);
    }
    void click_row(unsigned long w, int position) {
        click_face(w, row_x(position), row_y(position));
    }
    void type(unsigned long w, const char *text) {
        for (const char *p = text; *p; p++) xc.key(w, std::string(1, *p));
        xc.sync();
        settle(w);
    }
    void shot(unsigned long w, const char *name) {
        EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/" + name));
    }
};

std::vector<uint8_t> read_ir(std::vector<uint8_t> key) {
    uint8_t *buf = nullptr;
    int n = db_read_raw(IR_AREA, key.data(), int(key.size()), &buf, nullptr, nullptr, nullptr);
    std::vector<uint8_t> out;
    if (n > 0 && buf) out.assign(buf, buf + n);
    if (buf) buf_free(&buf);
    return out;
}

std::vector<uint8_t> bytes(const std::string &s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

TEST_F(IrLearning, AddADeviceAndAFunctionThatLearnsNoSignal) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {}), 1);
    status.set_bit(9, 6, false);  // speech output off: nothing waits on it
    keytab[KIR][KEYREC_SEMBLEX] = FN_IR_SETUP_MENU;
    // The factory area holds the two built-in devices.
    EXPECT_EQ(read_ir({IR_DEVICE_PREFIX, 0}), bytes("RINGLET"));
    EXPECT_EQ(read_ir({IR_DEVICE_PREFIX, 1}), bytes("REZ"));
    db_save_all(0, 0);
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    settle(w);
    click_face(w, key_x(KIR), key_y(KIR));
    shot(w, "learnir-setup-menu.png");
    click_row(w, 0x00);  // Add A Device
    type(w, "tv");
    shot(w, "learnir-device-name.png");
    xc.key(w, "Return");
    settle(w);
    type(w, "power");  // the function menu asks for the first function at once
    shot(w, "learnir-function-name.png");
    xc.key(w, "Return");
    e2e_sleep_ms(300);
    settle(w);
    shot(w, "learnir-no-signal.png");
    click_row(w, 0x24);  // No
    shot(w, "learnir-function-menu.png");
    click_row(w, 0x16);  // OK
    shot(w, "learnir-device-menu.png");
    click_row(w, 0x16);  // OK
    xc.close(w);
    ASSERT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");

    path_set_data_folder(sb.app_data());
    db_init(1);
    ASSERT_EQ(db_load_user_area(nullptr), 1);
    EXPECT_EQ(read_ir({IR_DEVICE_PREFIX, 2}), bytes("TV"));
    // The name, its NUL and the fill to 4 bytes: no signal follows.
    EXPECT_EQ(read_ir({2, 0}), (std::vector<uint8_t>{'P', 'O', 'W', 'E', 'R', 0, 0, 0}));
    db_free();
}
