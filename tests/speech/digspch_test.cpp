// Recorded speech: file names, A-law, recording through the fake input, playback through the
// fake output, and keeping the files in step with keys.

#include "speech/digspch.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gsm.h>
#include <gtest/gtest.h>

#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "platform/pump.h"
#include "platform/speech_engine.h"
#include "platform/wave_io.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/settings.h"
#include "runtime/timers.h"
#include "speech/Speech.h"
#include "speech/digspch_rec.h"
#include "speech/g711.h"
#include "tests/device_support.h"
#include "tests/support.h"
#include "ui/menu.h"

namespace {

// Low byte first, as RIFF stores its numbers: 11025 is 0x2B11 and gives the bytes 11 2B. The
// string is built from a list of two chars, so a zero byte stays in it and the result has two
// bytes even for 0.
std::string le16s(int v) {
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}
// The low half goes first: 1000 gives E8 03 00 00.
std::string le32s(uint32_t v) {
    return le16s(int(v & 0xFFFF)) + le16s(int(v >> 16));
}
// The size field holds the length of the body without its pad byte. A body of "abc" gives 12
// bytes: the id, a size of 3, the three letters and one zero that keeps the next chunk at an even
// offset.
std::string chunk(const char *id, const std::string &body) {
    std::string c = std::string(id, 4) + le32s(uint32_t(body.size())) + body;
    if (body.size() & 1) c += '\0';
    return c;
}
// These are the 16 bytes that each format has. Callers append the extension themselves, starting
// with its 16-bit size, so le16s(0) after it makes an 18-byte chunk.
std::string fmt_body(int tag, int ch, int rate, int align, int bits) {
    return le16s(tag) + le16s(ch) + le32s(uint32_t(rate)) + le32s(uint32_t(rate * align)) +
           le16s(align) + le16s(bits);
}
// The RIFF size covers "WAVE" and the chunks but not the first 8 bytes, so it is the file size
// less 8.
std::string riff(const std::string &chunks) {
    return "RIFF" + le32s(uint32_t(4 + chunks.size())) + "WAVE" + chunks;
}

TEST(RspNames, FollowLetterCodesAndArea) {
    // Area 3 is current here, so the cases asking for area 0 or -1 must come out in folder 3,
    // while 2 and 5 are taken as given. Letters E and T get no area folder, whatever area is
    // passed.
    globals.Area.Set(3, 0);
    const uint8_t seq[] = {0x12, 0x3A};
    const uint8_t act[] = {0x01, 0x02, 0x00, 0xA5};
    const uint8_t zero = 0, seven = 7;
    struct Case {
        const uint8_t *codes;
        int count, letter, area;
        const char *name;
    } cases[] = {
        {seq, 2, 'M', 2, "RSP\\2\\M123A.WAV"},  {seq, 2, 'M', 0, "RSP\\3\\M123A.WAV"},
        {seq, 2, 'M', -1, "RSP\\3\\M123A.WAV"}, {&zero, 1, 'E', 2, "RSP\\E00.WAV"},
        {&seven, 1, 'T', 0, "RSP\\T07.WAV"},    {act, 4, 'A', 5, "RSP\\5\\A010200A5.WAV"},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(rsp_file_name(c.codes, c.count, c.letter, c.area), c.name) << c.name;
    // The area is global, so it is set to 1 again for the tests that follow.
    globals.Area.Set(1, 0);
}

TEST(RspNames, MoreThanFiveCodesIsAFailedCheck) {
    ReportCatcher rc;
    const uint8_t six[6] = {1, 2, 3, 4, 5, 6};
    // The name is still made after the failed check, from the first five codes only: 06 is
    // dropped.
    EXPECT_STREQ(rsp_file_name(six, 6, 'M', 1), "RSP\\1\\M0102030405.WAV");
    EXPECT_TRUE(rc.saw("numcodes <= DB_MAX_ICONS"));
}

TEST(G711, ALawMatchesTheStandardValues) {
    // A-law has no code for zero: each code stands for a span of values and decodes to its middle.
    // 1000 lies in 992 to 1023 and comes back as 1008, 256 lies in 256 to 271 and comes back as
    // 264, and 0 comes back as 8.
    struct {
        int pcm;
        uint8_t code;
        int decoded;
    } cases[] = {{0, 0xD5, 8},         {-1, 0x55, -8},         {8, 0xD5, 8},
                 {32767, 0xAA, 32256}, {-32768, 0x2A, -32256}, {1000, 0xFA, 1008},
                 {-1000, 0x7A, -1008}, {256, 0xC5, 264}};
    for (const auto &c : cases) {
        EXPECT_EQ(g711_alaw_encode(int16_t(c.pcm)), c.code) << c.pcm;
        EXPECT_EQ(g711_alaw_decode(c.code), c.decoded) << c.pcm;
    }
    // Every code decodes to a value that encodes back to it.
    for (int a = 0; a < 256; a++) EXPECT_EQ(g711_alaw_encode(g711_alaw_decode(uint8_t(a))), a);
}

TEST(G711, MuLawDecodesTheStandardValues) {
    // Mu-law codes are stored inverted, so 0xFF and 0x7F are the two zeros, and 0x80 and 0x00 the
    // two extremes.
    EXPECT_EQ(g711_ulaw_decode(0xFF), 0);
    EXPECT_EQ(g711_ulaw_decode(0x7F), 0);
    EXPECT_EQ(g711_ulaw_decode(0x80), 32124);
    EXPECT_EQ(g711_ulaw_decode(0x00), -32124);
    // These two codes are neighbours across a segment border, where the step between codes grows
    // from 8 to 16.
    EXPECT_EQ(g711_ulaw_decode(0xF0), 120);
    EXPECT_EQ(g711_ulaw_decode(0xEF), 132);
}

TEST(RspWav, ChunksAreWalkedToTheFormatAndTheData) {
    // The parser has to step over the pad byte as well, or it would look for "fmt " one byte too
    // early.
    std::string list = chunk("LIST", "abc");  // odd: padded
    std::string f = riff(list + chunk("fmt ", fmt_body(1, 1, 11025, 2, 16) + le16s(0)) +
                         chunk("data", std::string(10, 'x')));
    RspWave w;
    ASSERT_TRUE(rsp_parse_wav(reinterpret_cast<const uint8_t *>(f.data()), f.size(), &w));
    EXPECT_EQ(w.tag, 1);
    EXPECT_EQ(w.rate, 11025);
    EXPECT_EQ(w.length, 10u);
    // The data member is an offset from the start of the file, not a pointer, so it can index the
    // string directly.
    EXPECT_EQ(f.substr(w.data, 10), std::string(10, 'x'));
    EXPECT_TRUE(rsp_wave_playable(w));

    // A data size beyond the file is cut to the file.
    std::string cut =
        riff(chunk("fmt ", fmt_body(6, 1, 11025, 1, 8))) + "data" + le32s(1000) + "abc";
    // The data chunk is appended after riff() has worked out its size, so it lies beyond the RIFF
    // size too. The parser must go by the real file length, which leaves 3 of the claimed 1000
    // bytes.
    ASSERT_TRUE(rsp_parse_wav(reinterpret_cast<const uint8_t *>(cut.data()), cut.size(), &w));
    EXPECT_EQ(w.length, 3u);

    // Two stages can refuse a file. The first four rows fail in the parser because a usable format
    // followed by data is not found; the others are well formed and are turned down only by
    // rsp_wave_playable.
    struct {
        const char *what;
        std::string file;
        bool parses, playable;
    } bad[] = {
        {"short", "RIFF1234", false, false},
        {"format under 16 bytes", riff(chunk("fmt ", std::string(14, '\1')) + chunk("data", "x")),
         false, false},
        {"data before format",
         riff(chunk("data", "xx") + chunk("fmt ", fmt_body(1, 1, 8000, 1, 8))), false, false},
        {"no data", riff(chunk("fmt ", fmt_body(1, 1, 8000, 1, 8))), false, false},
        {"0 channels", riff(chunk("fmt ", fmt_body(1, 0, 8000, 1, 8)) + chunk("data", "xx")), true,
         false},
        {"rate 0", riff(chunk("fmt ", fmt_body(1, 1, 0, 1, 8)) + chunk("data", "xx")), true, false},
        {"block align 0", riff(chunk("fmt ", fmt_body(1, 1, 8000, 0, 8)) + chunk("data", "xx")),
         true, false},
        {"24-bit PCM", riff(chunk("fmt ", fmt_body(1, 1, 8000, 3, 24)) + chunk("data", "xxx")),
         true, false},
        {"MP3 tag", riff(chunk("fmt ", fmt_body(0x55, 1, 8000, 1, 0)) + chunk("data", "xx")), true,
         false},
    };
    for (const auto &b : bad) {
        bool parsed =
            rsp_parse_wav(reinterpret_cast<const uint8_t *>(b.file.data()), b.file.size(), &w);
        EXPECT_EQ(parsed, b.parses) << b.what;
        // A failed parse gives no result to judge, and w is shared by all the rows, so it is
        // looked at only after a success.
        if (parsed) {
            EXPECT_EQ(rsp_wave_playable(w), b.playable) << b.what;
        }
    }
}

// ---- files and playback ----

class Rsp : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_device_screen_for_test(true);
        // The fakes go in before speech is started further down, so that nothing reaches a real
        // device, dialog or message box.
        plat_set_speech_engine(&eng);
        plat_set_msgbox(&box);
        plat_set_wave_output(&out);
        plat_set_wave_input(&in);
        plat_set_file_dialog(&dlg);
        plat_set_pump(&pump);
        spch_disabled = 0;
        spch_synth_type = 0;
        globals.Area.Set(1, 0);
        status.set_bit(9, 6, true);
        spch_init_buffers();
        tts_start();
        eng.auto_marks = true;
        // Cleared after the start, so that texts() reports only what the test itself causes to be
        // spoken.
        eng.spoken.clear();
        FlushKeys();
    }
    // The order matters: the playback thread may still be writing to the fake output, so it is
    // stopped and waited for before the fakes are unhooked. They are members of the fixture and
    // are destroyed right after this.
    void TearDown() override {
        spch_stop();
        rsp_wait_playback();
        plat_set_speech_engine(nullptr);
        plat_set_msgbox(nullptr);
        plat_set_wave_output(nullptr);
        plat_set_wave_input(nullptr);
        plat_set_file_dialog(nullptr);
        plat_set_pump(nullptr);
    }
    // Keeps only the entries whose flags are exactly TTS_QUEUED, in the order they were spoken.
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto &s : eng.spoken)
            if (s.flags == TTS_QUEUED) t.push_back(s.text);
        return t;
    }
    // Waits for the playback thread's posted end and runs it as the main pump would.
    bool run_posted(long ms = 3000) {
        // The time limit turns a playback that does not end into a failed test instead of a hang.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (spch_posted_task_count() == 0) {
            if (std::chrono::steady_clock::now() > until) return false;
            // The fake output is moved on by hand. Without this a write waiting for room would not
            // return, and the end would not be posted.
            out.advance(100000);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        spch_run_posted_tasks();
        return true;
    }
    // Queues the recording M 0x12 then the text "next".
    void queue_recording_then_text() {
        const uint8_t seq[] = {0x12};
        spch_queue_recording(seq, 1, 'M');
        spch_say("next");
        spch_flush(1);
    }
    // Google Test builds a new fixture for each test, so the folder and the fakes start out fresh
    // every time.
    TempDataFolder dir;
    FakeSpeechEngine eng;
    FakeMsgBox box;
    FakeWaveOutput out;
    FakeWaveInput in;
    FakeFileDialog dlg;
    FakePump pump;
};

// Looks for the word inside each text, so anything spoken around it does no harm.
bool spoke_next(const std::vector<std::string> &t) {
    for (const auto &s : t)
        if (s.find("next") != std::string::npos) return true;
    return false;
}

TEST_F(Rsp, HeaderlessFilePlaysAsEightBitAt8000AndTheQueueGoesOn) {
    // The space after \xF0 is needed: a hex escape takes in all hex digits that follow, and
    // "abcdef" would become part of it.
    std::string raw = "\x80\x90\xA0\xB0\xC0\xD0\xE0\xF0 abcdef";
    dir.write("RSP/1/M12.WAV", raw);
    queue_recording_then_text();
    EXPECT_TRUE(texts().empty());  // the recording plays first
    ASSERT_TRUE(run_posted());
    EXPECT_EQ(out.format.bits, 8);
    EXPECT_EQ(out.format.rate, 8000);
    EXPECT_EQ(out.format.channels, 1);
    // Without a RIFF header there is nothing to strip, so each byte of the file must reach the
    // device unchanged.
    EXPECT_EQ(std::string(out.bytes.begin(), out.bytes.end()), raw);
    EXPECT_TRUE(spoke_next(texts()));
}

TEST_F(Rsp, ALawIsDecodedToSixteenBitsWhilePlaying) {
    // The same codes as in the A-law table above: they decode to 8, 32256, -32256 and 1008.
    std::string alaw = "\xD5\xAA\x2A\xFA";
    dir.write("RSP/1/M12.WAV",
              riff(chunk("LIST", "info") + chunk("fmt ", fmt_body(6, 1, 11025, 1, 8) + le16s(0)) +
                   chunk("fact", le32s(4)) + chunk("data", alaw)));
    queue_recording_then_text();
    ASSERT_TRUE(run_posted());
    EXPECT_EQ(out.format.bits, 16);
    EXPECT_EQ(out.format.rate, 11025);
    // Four codes of one byte become four samples of two bytes, low byte first: 1008 arrives as F0
    // 03.
    ASSERT_EQ(out.bytes.size(), 8u);
    const int expect[] = {8, 32256, -32256, 1008};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(int16_t(out.bytes[2 * i] | out.bytes[2 * i + 1] << 8), expect[i]);
    EXPECT_TRUE(spoke_next(texts()));
}

TEST_F(Rsp, GsmBlocksAreDecodedWhilePlaying) {
    // Two blocks of a loud tone, packed the WAV way.
    gsm g = gsm_create();
    int one = 1;
    // With this option the library packs two frames of 160 samples into one block of 65 bytes,
    // where two plain frames would take 66.
    gsm_option(g, GSM_OPT_WAV49, &one);
    std::string data;
    for (int f = 0; f < 4; f++) {
        gsm_signal pcm[160];
        // The phase runs on from frame to frame, so the four frames form one unbroken tone of 640
        // samples.
        for (int i = 0; i < 160; i++) pcm[i] = gsm_signal(10000 * std::sin((f * 160 + i) * 0.3));
        gsm_byte frame[33];
        gsm_encode(g, pcm, frame);
        data.append(reinterpret_cast<char *>(frame), f % 2 ? 32 : 33);
    }
    gsm_destroy(g);
    ASSERT_EQ(data.size(), 130u);
    dir.write("RSP/1/M12.WAV",
              riff(chunk("fmt ", fmt_body(49, 1, 8000, 65, 0) + le16s(2) + le16s(320)) +
                   chunk("data", data + "xyz")));  // a part block is left out
    queue_recording_then_text();
    ASSERT_TRUE(run_posted());
    EXPECT_EQ(out.format.bits, 16);
    EXPECT_EQ(out.format.rate, 8000);
    // Two blocks of 320 samples at two bytes each. The three bytes of "xyz" must add nothing.
    ASSERT_EQ(out.bytes.size(), 2u * 640);
    int peak = 0;
    for (size_t i = 0; i + 1 < out.bytes.size(); i += 2) {
        int v = std::abs(int16_t(out.bytes[i] | out.bytes[i + 1] << 8));
        if (v > peak) peak = v;
    }
    // GSM is lossy, so the samples cannot be compared one by one. A peak above 3000 from a tone of
    // 10000 shows that real sound came out, not silence.
    EXPECT_GT(peak, 3000);
    EXPECT_TRUE(spoke_next(texts()));
}

TEST_F(Rsp, UnplayableOrMissingFilesAreSkipped) {
    struct {
        const char *what;
        std::string file;  // empty: no file
    } cases[] = {
        {"missing", ""},
        {"block align 0", riff(chunk("fmt ", fmt_body(1, 1, 8000, 0, 8)) + chunk("data", "abcd"))},
        {"too short", "RIFFxx"},
    };
    for (const auto &c : cases) {
        // Removes the file of the case before, which would otherwise be played in the "missing"
        // case.
        std::remove((dir.path() + "/RSP/1/M12.WAV").c_str());
        if (!c.file.empty()) dir.write("RSP/1/M12.WAV", c.file);
        eng.spoken.clear();
        out.bytes.clear();
        queue_recording_then_text();
        // A recording that cannot play must still post its end, or the text queued behind it would
        // wait for good.
        ASSERT_TRUE(run_posted()) << c.what;
        EXPECT_TRUE(out.bytes.empty()) << c.what;
        EXPECT_TRUE(spoke_next(texts())) << c.what;
    }
}

TEST_F(Rsp, StopEndsPlaybackWithoutTheNextBlock) {
    // A second of sound, with a device that holds 100 ms: the thread waits on the output.
    dir.write("RSP/1/M12.WAV", std::string(8000, '\x80'));
    out.capacity_frames = 800;
    queue_recording_then_text();
    // Once 800 frames are written the device is full, so the stop comes while playback is under
    // way and 7200 bytes are still to go.
    ASSERT_TRUE(out.wait_written(800, 2000));
    spch_stop();
    out.advance(800);  // lets the blocked write return
    rsp_wait_playback();
    EXPECT_LT(out.bytes.size(), 8000u);
    EXPECT_GE(out.drops, 1);
    // A stopped playback posts no end. If it did, running that task later could move on a queue
    // that has been emptied.
    EXPECT_EQ(spch_posted_task_count(), 0);
    EXPECT_FALSE(spoke_next(texts()));
    EXPECT_EQ(spch_queue_count(), 0);
}

TEST_F(Rsp, DeleteAllTakesOnlyTheLetterAndFirstCode) {
    // Only the files with letter A and first code 21 may go, whatever follows that code. The
    // lower-case name is there because the match must ignore case.
    for (const char *n : {"A2100.WAV", "A21FF.WAV", "A22.WAV", "M21.WAV", "a2105.wav"})
        dir.write(std::string("RSP/1/") + n, "x");
    dir.write("RSP/2/A2100.WAV", "x");
    // Area 0 means the current area, which SetUp made 1, so the file of the same name in area 2
    // stays.
    rsp_delete_all('A', 0x21, 0);
    EXPECT_FALSE(dir.exists("RSP/1/A2100.WAV"));
    EXPECT_FALSE(dir.exists("RSP/1/A21FF.WAV"));
    EXPECT_FALSE(dir.exists("RSP/1/a2105.wav"));
    EXPECT_TRUE(dir.exists("RSP/1/A22.WAV"));
    EXPECT_TRUE(dir.exists("RSP/1/M21.WAV"));
    EXPECT_TRUE(dir.exists("RSP/2/A2100.WAV"));
    // Letter 0 and code -1 match everything, so this empties area 2 and leaves the others alone.
    rsp_delete_all(0, -1, 2);
    EXPECT_FALSE(dir.exists("RSP/2/A2100.WAV"));
    EXPECT_TRUE(dir.exists("RSP/1/M21.WAV"));
}

TEST_F(Rsp, TakeTempRenamesOverTheOldRecording) {
    const uint8_t seq[] = {0x12, 0x3A};
    dir.write("RSP/1/M123A.WAV", "old");
    // No temporary recording: the rename fails and the old one stays.
    EXPECT_EQ(rsp_take_temp(0, seq, 2, 'M'), 0);
    EXPECT_EQ(dir.read("RSP/1/M123A.WAV"), "old");
    // The first argument picks the temporary file by number: 0 takes E00.WAV and 1, further down,
    // takes E01.WAV.
    dir.write("RSP/E00.WAV", "new");
    EXPECT_EQ(rsp_take_temp(0, seq, 2, 'M'), 1);
    EXPECT_EQ(dir.read("RSP/1/M123A.WAV"), "new");
    EXPECT_FALSE(dir.exists("RSP/E00.WAV"));
    // The area folder is made when it is missing.
    globals.Area.Set(4, 0);
    dir.write("RSP/E01.WAV", "four");
    EXPECT_EQ(rsp_take_temp(1, seq, 2, 'M'), 1);
    EXPECT_EQ(dir.read("RSP/4/M123A.WAV"), "four");
    // There is no area argument: the file goes from the current area, which is 4 by now.
    rsp_delete(seq, 2, 'M');
    EXPECT_FALSE(dir.exists("RSP/4/M123A.WAV"));
    rsp_delete(seq, 2, 'M');  // a missing file is no error
}

TEST_F(Rsp, CopyAreaOverwrites) {
    dir.write("RSP/1/M01.WAV", "one");
    dir.write("RSP/1/A0102.WAV", "act");
    dir.write("RSP/3/M01.WAV", "stale");
    rsp_copy_area(1, 3);
    EXPECT_EQ(dir.read("RSP/3/M01.WAV"), "one");
    EXPECT_EQ(dir.read("RSP/3/A0102.WAV"), "act");
    // Area 5 has no folder yet, so the copy has to make it.
    rsp_copy_area(1, 5);
    EXPECT_EQ(dir.read("RSP/5/M01.WAV"), "one");
}

TEST_F(Rsp, ImportRefusesFormatsThatCannotPlay) {
    // A std::string made from a plain literal ends at the first zero byte, which is why the MPEG
    // row gives its length. The ID3 row ends before its zero, so that file is four bytes long.
    struct {
        const char *what;
        std::string bytes;
    } refused[] = {
        {"ID3", "ID3\x03\x00 tagged"},
        {"MPEG frame", std::string("\xFF\xFB\x90\x00 frame", 10)},
        {"ASF", std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9", 10)},
        {"RIFF MP3", riff(chunk("fmt ", fmt_body(0x55, 1, 8000, 1, 0)) + chunk("data", "xx"))},
    };
    for (const auto &r : refused) {
        // The name says nothing about the format, so the refusal has to come from the bytes of the
        // file.
        dir.write("in.bin", r.bytes);
        dlg.answers = {dir.path() + "/in.bin"};
        box.shown.clear();
        EXPECT_EQ(rsp_import(0), 0) << r.what;
        ASSERT_EQ(box.shown.size(), 1u) << r.what;
        EXPECT_EQ(box.shown[0].text, "This sound file format cannot be played.") << r.what;
        // The check comes before the copy: a refused file must leave no temporary recording
        // behind.
        EXPECT_FALSE(dir.exists("RSP/E00.WAV")) << r.what;
    }
    // Cancel answers 0; a headerless file is copied as it is.
    dlg.answers = {""};
    EXPECT_EQ(rsp_import(0), 0);
    dir.write("in.raw", "\x80\x81\x82 any bytes");
    dlg.answers = {dir.path() + "/in.raw"};
    EXPECT_EQ(rsp_import(0), 1);
    EXPECT_EQ(dir.read("RSP/E00.WAV"), "\x80\x81\x82 any bytes");
    ASSERT_FALSE(dlg.open_requests.empty());
    EXPECT_EQ(dlg.open_requests[0].title, "Choose WAV file to import");
    ASSERT_EQ(dlg.open_requests[0].filters.size(), 1u);
    EXPECT_EQ(dlg.open_requests[0].filters[0].name, "Sound Files (*.wav;*.mp3;*.wma)");
    EXPECT_EQ(dlg.open_requests[0].filters[0].pattern, "*.wav;*.mp3;*.wma");
}

// ---- recording ----

struct RecScript {
    FakeWaveInput *in;
    FakePump *pump;
    size_t release_after_taken;  // push the release once the input gave this many samples
    // -1 until rec_step has chosen the pump step at which to push the release.
    int release_step = -1;
    // Cleared once a blocking pump step is seen during a recording.
    bool peek_only = true;
    int last_blocking = 0;
};

// The fake pump calls this on its steps. It stands in for both the clock and the user: it runs the
// timers, watches how the recording loop pumps, and lets go of the key when enough input has been
// taken.
void rec_step(int step, void *ctx) {
    RecScript *s = static_cast<RecScript *>(ctx);
    timer_interrupt();
    // Steps that were not peeks are blocking ones. The count is compared with that of the step
    // before and is kept up to date outside a recording too, so earlier blocking steps are not
    // held against the loop.
    int blocking = s->pump->steps - s->pump->peeks;
    if (rsp_recording_busy && blocking != s->last_blocking) s->peek_only = false;
    s->last_blocking = blocking;
    if (!rsp_recording_busy) return;
    size_t taken;
    {
        // The capture side changes this count on another thread. The lock is held only for the
        // read and is free again before the key is pushed.
        std::lock_guard<std::mutex> g(s->in->mu);
        taken = s->in->taken;
    }
    // The extra 30 steps give the recorder time to deal with what was captured: if the last sample
    // is taken at step 12, the release comes at step 42.
    if (s->release_step < 0 && taken >= s->release_after_taken) s->release_step = step + 30;
    if (step == s->release_step) PushKey(0x8000 | 5, 1);
}

TEST_F(Rsp, RecordingWritesTheALawHeaderAndTheSamples) {
    // 2205 samples are 200 ms at 11025 Hz, so this is 0.6 s of sound.
    std::vector<int16_t> tone(3 * 2205);
    for (size_t i = 0; i < tone.size(); i++) tone[i] = int16_t(8000 * std::sin(double(i) * 0.25));
    in.feed(tone.data(), tone.size());
    RecScript s{&in, &pump, tone.size()};
    pump.on_step = rec_step;
    pump.ctx = &s;
    int steps_before = pump.steps, peeks_before = pump.peeks;
    EXPECT_EQ(rsp_record(0), 1);
    EXPECT_TRUE(s.peek_only);
    EXPECT_GT(pump.peeks - peeks_before, 10);
    // Both counts grew by the same amount, so each pump step of the recording was a peek and none
    // could block.
    EXPECT_EQ(pump.steps - steps_before, pump.peeks - peeks_before);
    EXPECT_EQ(rsp_recording_busy, 0);
    EXPECT_EQ(in.rate, 11025);
    EXPECT_FALSE(in.opened);
    std::string f = dir.read("RSP/E00.WAV");
    // The header is 12 bytes of RIFF, 26 of format, 12 of "fact" and 8 to open the data. A-law
    // takes one byte per sample, so 6615 samples make a file of 6673 bytes.
    ASSERT_EQ(f.size(), 58u + tone.size());
    std::string head = "RIFF" + le32s(uint32_t(50 + tone.size())) + "WAVEfmt " + le32s(18) +
                       le16s(6) + le16s(1) + le32s(11025) + le32s(11025) + le16s(1) + le16s(8) +
                       le16s(0) + "fact" + le32s(4) + le32s(uint32_t(tone.size())) + "data" +
                       le32s(uint32_t(tone.size()));
    EXPECT_EQ(f.substr(0, 58), head);
    for (size_t i = 0; i < tone.size(); i++)
        ASSERT_EQ(uint8_t(f[58 + i]), g711_alaw_encode(tone[i])) << i;
    // Back to the blocking pump once the recording is over.
    int peeks = pump.peeks;
    PumpMessages();
    EXPECT_EQ(pump.peeks, peeks);
}

// A longer recording goes round the fifty capture buffers and through more than one writer
// buffer. The input comes a buffer per pump step, and only once the capture took the last
// one: like a device it never runs further ahead of the loop than real time allows, however
// late the capture thread is scheduled on a loaded machine.
struct PacedScript {
    RecScript rec;
    const std::vector<int16_t> *all;
    // Samples handed to the input so far. They go in steps of 2205, and the total is a multiple of
    // that, so a feed does not run past the end.
    size_t fed = 0;
};

void paced_step(int step, void *ctx) {
    PacedScript *p = static_cast<PacedScript *>(ctx);
    size_t taken;
    {
        std::lock_guard<std::mutex> g(p->rec.in->mu);
        taken = p->rec.in->taken;
    }
    if (rsp_recording_busy && p->fed < p->all->size() && taken >= p->fed) {
        p->rec.in->feed(p->all->data() + p->fed, 2205);
        p->fed += 2205;
    }
    // Runs after the feed with the inner script as its context, so the release still waits until
    // every sample has been taken.
    rec_step(step, &p->rec);
}

TEST_F(Rsp, LongRecordingKeepsEverySampleInOrder) {
    std::vector<int16_t> all(130 * 2205);  // 28.7 s: 2.6 times round the buffers
    // A ramp that repeats only after 20000 samples, so a lost, doubled or swapped buffer of 2205
    // shows up as wrong values. The unsigned subtraction wraps, and the cast brings it back to
    // -10000 to 9999.
    for (size_t i = 0; i < all.size(); i++) all[i] = int16_t((i * 37) % 20000 - 10000);
    PacedScript p{{&in, &pump, all.size()}, &all};
    pump.on_step = paced_step;
    pump.ctx = &p;
    EXPECT_EQ(rsp_record(0), 1);
    std::string f = dir.read("RSP/E00.WAV");
    ASSERT_EQ(f.size(), 58u + all.size());
    // Mismatches are counted, so one shifted buffer gives a single failure and not thousands of
    // messages.
    size_t wrong = 0;
    for (size_t i = 0; i < all.size(); i++) wrong += uint8_t(f[58 + i]) != g711_alaw_encode(all[i]);
    EXPECT_EQ(wrong, 0u);
}

TEST_F(Rsp, ImmediateReleaseLeavesNoFile) {
    // An old temporary recording must go as well, or it could be taken for the new one.
    dir.write("RSP/E00.WAV", "old temporary");
    // No input is fed and the threshold is 0, so the release is scheduled on the first step of the
    // recording.
    RecScript s{&in, &pump, 0};
    pump.on_step = rec_step;
    pump.ctx = &s;
    EXPECT_EQ(rsp_record(0), 0);
    EXPECT_FALSE(dir.exists("RSP/E00.WAV"));
    // Activate Key When = Released: the box comes first, then the recording as before.
    status.set_bit(41, 6, true);
    box.answers = {1};
    // Without this the script would keep the step chosen in the first run and not pick one for the
    // second recording.
    s.release_step = -1;
    EXPECT_EQ(rsp_record(0), 0);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Select OK, then speak. Press and release any key to stop.");
    // The status bits are not part of the fixture, so this one is put back by hand.
    status.set_bit(41, 6, false);
    // With no input device nothing is recorded either.
    in.open_ok = false;
    EXPECT_EQ(rsp_record(0), 0);
    EXPECT_FALSE(dir.exists("RSP/E00.WAV"));
}

}  // namespace
