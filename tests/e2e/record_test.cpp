// Recording on the real window: STORE's recording menu records the sound input while
// "Record Message" is held, the message is stored as Recorded under a sequence, and the
// sequence then plays the recording into the sound output.

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "speech/g711.h"
#include "tests/e2e/app_fixture.h"
#include "tests/e2e/icon_keys_fixture.h"
#include "vocabulary/dbase.h"

namespace {

// The test prepares a tone as sound input and a key for STORE, then drives the menus by clicks on
// face points computed from packed positions. It checks the result twice: the saved WAV file byte
// by byte, then the same samples, decoded, in the sound output. The recording must be stored
// before the sequence is pressed, since those keys spell the sequence during STORE and play it
// afterwards.
constexpr int K1 = 0x12;
constexpr int K2 = 0x25;
constexpr int KSTORE = 0x31;
constexpr int FN_STORE_CORE = 114;

int key_x(int k) {
    return 3 + 46 * (k & 15) + 23;
}
// Keys are 39 pixels apart downwards from row 264: K2 = 0x25 gives y = 264 + 78 + 20 = 362, and
// key_x gives 3 + 230 + 23 = 256.
int key_y(int k) {
    return 264 + 39 * (k >> 4) + 20;
}
int row_x(int position) {
    return 50 + 91 * (position & 15) + 30;
}
// Menu buttons lie on a coarser grid than keys: position 0x13 is x = 50 + 273 + 30 = 353, y = 46 +
// 72 + 20 = 138.
int row_y(int position) {
    return 46 + 72 * (position >> 4) + 20;
}

// Each byte goes through uint8_t first, since a plain char of 0x80 or more could be sign-extended
// and spoil the higher bytes. The caller makes sure that at + 3 is inside s.
uint32_t le32(const std::string &s, size_t at) {
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
           uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

struct Record : AppTest {
    void click_face(unsigned long w, int x, int y) {
        xc.click(w, x, face_top(w) + y);
        xc.sync();
        settle(w);
    }
};

}  // namespace

TEST_F(Record, ARecordedMessageIsStoredAndPlaysIntoTheSoundOutput) {
    sb.add_tone_input();
    ASSERT_TRUE(run_and_close("/1.log")) << sb.read(sb.root() + "/1.log");
    ASSERT_EQ(load_with_icon_keys(sb.app_data(), {K1, K2}), 1);
    keytab[KSTORE][KEYREC_SEMBLEX] = FN_STORE_CORE;
    const uint8_t key[] = {K1, K2};
    // Removes any message already under this sequence, so that what plays later comes from this
    // recording.
    db_delete(COMM_AREA, key, 2);
    db_save_all(0, 0);
    db_free();

    Process p;
    ASSERT_TRUE(start(p, "/2.log"));
    unsigned long w = wait_window();
    ASSERT_NE(w, 0u) << sb.read(sb.root() + "/2.log");
    settle(w);
    click_face(w, key_x(KSTORE), key_y(KSTORE));
    click_face(w, key_x(K1), key_y(K1));
    click_face(w, key_x(K2), key_y(K2));
    xc.key(w, "Return");
    settle(w);
    // Message type Recorded, then the recording menu.
    click_face(w, row_x(0x10), row_y(0x10));
    click_face(w, row_x(0x13), row_y(0x13));
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/record-menu.png"));
    // "Record Message" held for two seconds.
    int top = face_top(w);
    // Press and release are sent apart because recording lasts only while the button is held;
    // click_face would let go at once.
    xc.press(w, row_x(0x00), top + row_y(0x00));
    e2e_sleep_ms(1000);
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/record-recording.png"));
    e2e_sleep_ms(1000);
    xc.release(w, row_x(0x00), top + row_y(0x00));
    settle(w);
    // OK of the recording menu, OK of STORE.
    click_face(w, row_x(0x16), row_y(0x16));
    click_face(w, row_x(0x16), row_y(0x16));

    namespace fs = std::filesystem;
    std::string wav = sb.app_data() + "/RSP/1/M1225.WAV";
    ASSERT_TRUE(fs::exists(wav)) << sb.read(sb.root() + "/2.log");
    std::string f = sb.read(wav);
    // The header takes 58 bytes. At 11025 one-byte samples a second, 4410 bytes are 0.4 seconds,
    // which also keeps the slice read below, ending at byte 3263, inside the file.
    ASSERT_GT(f.size(), 58u + 4410u);
    uint32_t n = uint32_t(f.size() - 58);
    EXPECT_EQ(f.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 58 + n - 8 = n + 50.
    EXPECT_EQ(le32(f, 4), n + 50);
    EXPECT_EQ(f.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(f, 16), 18u);
    // Format 6 is A-law, with one channel, 0x2B11 = 11025 samples and bytes a second, and 8 bits a
    // sample. The length 18 is passed because the literal holds zero bytes that would otherwise
    // end the string.
    EXPECT_EQ(f.substr(20, 18), std::string("\x06\x00\x01\x00\x11\x2B\x00\x00\x11\x2B\x00\x00"
                                            "\x01\x00\x08\x00\x00\x00",
                                            18));
    EXPECT_EQ(f.substr(38, 8), std::string("fact\x04\x00\x00\x00", 8));
    EXPECT_EQ(le32(f, 46), n);
    EXPECT_EQ(f.substr(50, 4), "data");
    EXPECT_EQ(le32(f, 54), n);

    // The sequence plays it: the decoded tone reaches the sound output.
    std::string expect;
    // Takes 1000 samples from 0.2 seconds into the recording and writes each as 16-bit
    // little-endian, so the search is for 2000 exact bytes.
    for (size_t i = 58 + 2205; i < 58 + 2205 + 1000; i++) {
        int16_t s = g711_alaw_decode(uint8_t(f[i]));
        expect += char(s & 0xFF);
        expect += char((s >> 8) & 0xFF);
    }
    size_t before = fs::exists(sb.sound_file()) ? fs::file_size(sb.sound_file()) : 0;
    click_face(w, key_x(K1), key_y(K1));
    click_face(w, key_x(K2), key_y(K2));
    bool found = false;
    for (int i = 0; i < 50 && !found; i++) {
        e2e_sleep_ms(100);
        found = sb.read(sb.sound_file()).find(expect) != std::string::npos;
    }
    EXPECT_TRUE(found) << "sound file had " << before << " bytes before, "
                       << sb.read(sb.sound_file()).size() << " after";
    EXPECT_TRUE(xc.save_png(w, e2e_output_dir() + "/record-played.png"));
    xc.close(w);
    EXPECT_EQ(p.wait(10000), 0) << sb.read(sb.root() + "/2.log");
}
