// Icon keys on the real window: a stored two-icon sequence lights its second key after the
// first is clicked, and the second click shows the stored message in the text window.

#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "platform/path.h"
#include "runtime/buffer.h"
#include "runtime/settings.h"
#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

namespace {

void sleep_ms(int ms) { e2e_sleep_ms(ms); }

constexpr int K1 = 0x12;  // row 1, column 2
constexpr int K2 = 0x25;  // row 2, column 5

// Face points of a key's centre and of its small light (the face is the window's bottom).
int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}
int light_x(int k) {
    return 46 * (k & 15) + 7 + 4;
}
int light_y(int k) {
    return 39 * (k >> 4) + 281 + 4;
}

struct IconKeys : AppTest {};

TEST_F(IconKeys, TwoIconSequenceLightsTheNextKeyAndShowsItsMessage) {
    // The first start writes the factory vocabulary; the fixture goes in beside it.
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {K1, K2}), 1);
    status.set(31, 1, 2, 3);     // icon prediction High
    status.set_bit(9, 6, true);  // speech output on
    const uint8_t key[] = {K1, K2};
    const char text[] = "Hello there";
    db_delete(COMM_AREA, key, 2);
    ASSERT_EQ(db_store(COMM_AREA, key, 2, reinterpret_cast<const uint8_t *>(text),
                       int(strlen(text)), nullptr, nullptr, 0),
              DB_OK);
    db_save_all(0, 0);
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    int wx, wy, ww, wh;
    ASSERT_TRUE(xc.geometry(w, &wx, &wy, &ww, &wh));
    int top = wh - 578;
    sleep_ms(500);
    XImageRgb before = xc.capture(w);
    ASSERT_EQ(before.w, 743);
    uint32_t light_off = before.at(light_x(K2), top + light_y(K2));

    xc.click(w, key_x(K1), top + key_y(K1));
    XImageRgb img;
    for (int i = 0; i < 100; i++) {
        sleep_ms(50);
        img = xc.capture(w);
        if (img.at(light_x(K2), top + light_y(K2)) != light_off) break;
    }
    EXPECT_NE(img.at(light_x(K2), top + light_y(K2)), light_off) << "the second key is not lit";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/icon-keys-first.png"));
    int ink_before = text_ink(img, top);

    xc.click(w, key_x(K2), top + key_y(K2));
    for (int i = 0; i < 100; i++) {
        sleep_ms(50);
        img = xc.capture(w);
        if (text_ink(img, top) > ink_before + 150) break;
    }
    EXPECT_GT(text_ink(img, top), ink_before + 150) << "no text reached the text window";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/icon-keys-message.png"));
    // The message is also spoken: speech samples, not silence, reach the sound file.
    size_t loud = 0;
    for (int i = 0; i < 100 && loud < 2000; i++) {
        sleep_ms(50);
        std::string pcm = sb.read(sb.sound_file());
        loud = 0;
        for (size_t k = 0; k + 1 < pcm.size(); k += 2) {
            int16_t v = int16_t(uint8_t(pcm[k]) | (uint8_t(pcm[k + 1]) << 8));
            loud += (v > 1000 || v < -1000);
        }
    }
    EXPECT_GE(loud, 2000u) << "no speech reached the sound file";
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0);
}

}  // namespace
