// A song on the real window: a stored two-icon sequence whose message is the function SING
// sings its song through eSpeak into the sound file.

#include "speech/songs.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/speech_sing.h"
#include "runtime/settings.h"
#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"

namespace {

constexpr int K1 = 0x13;
constexpr int K2 = 0x26;

int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}

struct SongOnKeys : AppTest {};

TEST_F(SongOnKeys, ASequenceHoldingSingSingsIntoTheSoundFile) {
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {K1, K2}), 1);
    status.set_bit(9, 6, true);  // speech output on
    const uint8_t key[] = {K1, K2};
    const uint8_t sing[] = {0xA5, 29, 64 + 0};  // SING "Alouette"
    db_delete(COMM_AREA, key, 2);
    ASSERT_EQ(db_store(COMM_AREA, key, 2, sing, sizeof sing, nullptr, nullptr, 0), DB_OK);
    db_save_all(0, 0);
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    int wx, wy, ww, wh;
    ASSERT_TRUE(xc.geometry(w, &wx, &wy, &ww, &wh));
    int top = wh - 578;
    e2e_sleep_ms(500);
    xc.click(w, key_x(K1), top + key_y(K1));
    e2e_sleep_ms(300);
    xc.click(w, key_x(K2), top + key_y(K2));
    // Sung samples, not silence, and more of them than a spoken title would give.
    size_t loud = 0, total = 0;
    for (int i = 0; i < 200 && loud < 20000; i++) {
        e2e_sleep_ms(50);
        std::string pcm = sb.read(sb.sound_file());
        loud = 0;
        total = pcm.size() / 2;
        for (size_t k = 0; k + 1 < pcm.size(); k += 2) {
            int16_t v = int16_t(uint8_t(pcm[k]) | (uint8_t(pcm[k + 1]) << 8));
            loud += (v > 1000 || v < -1000);
        }
    }
    EXPECT_GE(loud, 20000u) << "no song reached the sound file (" << total << " samples)";
    // The song's first sound, "aa" on note 13, is sung an octave down in Paul's span.
    std::string pcm = sb.read(sb.sound_file());
    std::vector<int16_t> s(pcm.size() / 2);
    memcpy(s.data(), pcm.data(), s.size() * 2);
    size_t first = 0;
    while (first < s.size() && s[first] > -1000 && s[first] < 1000) first++;
    const int rate = 22050;
    ASSERT_GT(s.size(), first + rate / 2);
    double f0 = sing_estimate_f0(s.data() + first + rate / 10, rate / 5, rate);
    EXPECT_NEAR(f0, sing_note_hz(1), sing_note_hz(1) * 0.03) << song_text(0);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/song-sung.png"));
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0);
}

}  // namespace
