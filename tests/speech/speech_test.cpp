// The speech queue, the speech task, the text feed and the voices, against the fake engine.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/quorvel_mixer.h"
#include "platform/mixer.h"
#include "platform/msgbox.h"
#include "platform/speech_engine.h"
#include "runtime/buffer.h"
#include "runtime/globals.h"
#include "runtime/settings.h"
#include "speech/Speech.h"
#include "speech/spch_voice.h"
#include "tests/support.h"
#include "ui/Editor_speech.h"

namespace {

// What an utterance of slot 0 looks like at the engine with factory settings: kMain, kStart, the
// text, kEnd. Slot 1 has pr 70 in its prefix and uses marks 03 and 04 instead of 01 and 02.
const char kMain[] = "[:np :rate 175 :dv ap 120 pr 100]";
const char kStart[] = "[:index mark 01][:sync]";
const char kEnd[] = "\x0B[:index mark 02]\x0B";

// Factory settings and the speech switch are set before tts_start, so each test begins with the
// same voice prefixes and an engine that has started once. Marks come only when a test calls
// fire_all, unless it turns auto_marks on or goes through say, which does so.
class Speech : public ::testing::Test {
  protected:
    void SetUp() override {
        buf_init_guards();
        plat_set_speech_engine(&eng);
        plat_set_msgbox(&box);
        spch_disabled = 0;
        spch_synth_type = 0;
        settings_factory_defaults(0);
        status.set_bit(9, 6, true);
        spch_init_buffers();
        tts_start();
        eng.spoken.clear();
    }
    void TearDown() override {
        spch_stop();
        plat_set_speech_engine(nullptr);
        plat_set_msgbox(nullptr);
    }
    // The queued engine texts (forced control texts left out).
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto &s : eng.spoken)
            if (s.flags == TTS_QUEUED) t.push_back(s.text);
        return t;
    }
    // Speaks a text as one utterance and answers what reached the engine.
    std::string say(const char *text) {
        // Leaves auto_marks on, so a test that wants to hold the engine at a mark afterwards must
        // turn it off again. The flush with 1 ends the utterance, which brings the end mark, and
        // the posted tasks then run before the texts are joined.
        eng.auto_marks = true;
        eng.spoken.clear();
        spch_say(text);
        spch_flush(1);
        spch_run_posted_tasks();
        std::string all;
        for (const std::string &t : texts()) all += t;
        return all;
    }
    FakeSpeechEngine eng;
    FakeMsgBox box;
};

// Copies the text into a buffer from buf_get, with one byte more for the terminator. The tests
// hand it to spch_queue_buffer and do not free it themselves.
uint8_t *buffer_with(const char *text) {
    uint8_t *b = static_cast<uint8_t *>(buf_get(9, strlen(text) + 1));
    strcpy(reinterpret_cast<char *>(b), text);
    return b;
}

TEST_F(Speech, FactoryVoicePrefixes) {
    EXPECT_STREQ(spch_voice_prefix[0], kMain);
    EXPECT_STREQ(spch_voice_prefix[1], "[:np :rate 175 :dv ap 120 pr 70]");
    ASSERT_FALSE(eng.spoken.empty() && eng.startups == 0);
    EXPECT_EQ(eng.startups, 1);
}

TEST_F(Speech, BlocksCarryPrefixAndMarks) {
    // The first block of an utterance brings the voice prefix and start mark, the last one the end
    // mark, and a middle block goes out bare. An empty block that is both first and last still
    // sends all of them. The slot number sits in the flags above SPB_SLOT_SHIFT.
    struct Case {
        uint8_t flags;
        const char *text;
        std::string engine;
    } cases[] = {
        {SPB_FIRST | SPB_TEXT, "Hi", std::string(kMain) + kStart + "Hi"},
        {SPB_TEXT, "mid", "mid"},
        {SPB_LAST | SPB_TEXT, "end", std::string("end") + kEnd},
        {SPB_FIRST | SPB_LAST | SPB_TEXT, "", std::string(kMain) + kStart + kEnd},
        {SPB_FIRST | SPB_LAST | SPB_TEXT | (1 << SPB_SLOT_SHIFT), "p",
         std::string("[:np :rate 175 :dv ap 120 pr 70]") + "[:index mark 03][:sync]p" +
             "\x0B[:index mark 04]\x0B"},
    };
    for (const Case &c : cases) {
        eng.spoken.clear();
        spblk b{};
        b.flags = c.flags;
        b.len = uint8_t(strlen(c.text));
        // The terminator is not copied; len alone says how long the text is.
        memcpy(b.blk.ch, c.text, b.len);
        ASSERT_EQ(spch_enqueue(&b), 1);
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_EQ(texts()[0], c.engine);
        // Reports the marks and runs the tasks they post, so that a finished utterance does not
        // hold back the next case's block.
        eng.fire_all();
        spch_run_posted_tasks();
    }
}

// Of eight buffers one goes to the engine and seven wait in the ring. Each round of marks lets
// exactly one more out, so after the first round six are left. Only the marks of the eighth clear
// spch_busy, and spch_mark keeps 2, the end mark of slot 0.
TEST_F(Speech, QueueWaitsForTheEndMarkThenDrains) {
    ASSERT_EQ(spch_queue_buffer(buffer_with("first utterance")), 1);
    for (int i = 0; i < 7; i++) ASSERT_EQ(spch_queue_buffer(buffer_with("next one")), 1);
    EXPECT_EQ(texts().size(), 1u);  // the engine holds one utterance at a time
    EXPECT_EQ(spch_queue_count(), 7);
    EXPECT_EQ(spch_busy.load(), 1u);
    for (int i = 0; i < 7; i++) {
        eng.fire_all();
        spch_run_posted_tasks();
        EXPECT_EQ(spch_queue_count(), 6 - i);
    }
    EXPECT_EQ(texts().size(), 8u);
    eng.fire_all();
    spch_run_posted_tasks();
    EXPECT_EQ(spch_busy.load(), 0u);
    EXPECT_EQ(spch_mark.load(), 2u);
}

TEST_F(Speech, StopEmptiesTheRingAndGivesBuffersBack) {
    // Both buffer sizes are summed, so the check holds whichever of the two a text was put in.
    int before = buf_used_count(256) + buf_used_count(64);
    spch_queue_buffer(buffer_with("one"));
    for (int i = 0; i < 5; i++) spch_queue_buffer(buffer_with("queued text"));
    spch_stop();
    EXPECT_EQ(spch_queue_count(), 0);
    EXPECT_EQ(buf_used_count(256) + buf_used_count(64), before);
    EXPECT_EQ(eng.resets, 1);
    ASSERT_FALSE(eng.spoken.empty());
    // The phoneme switch is a forced text, which texts() leaves out, so spoken is read directly.
    EXPECT_EQ(eng.spoken.back().text, "[:phoneme arpabet speak on]");
    EXPECT_EQ(eng.spoken.back().flags, TTS_FORCED);
    // A stale end mark does not resume anything; the next text starts a new utterance.
    eng.spoken.clear();
    EXPECT_EQ(say("again"), std::string(kMain) + kStart + "again " + kEnd);
}

// With speech disabled, buffers are still accepted but drain at once. Nothing may reach the
// engine, not even a reset from spch_stop, and no message may appear.
TEST_F(Speech, DisabledEngineDrainsWithoutWaiting) {
    spch_disabled = 1;
    int resets = eng.resets;
    for (int i = 0; i < 10; i++) ASSERT_EQ(spch_queue_buffer(buffer_with("utterance")), 1);
    EXPECT_EQ(spch_queue_count(), 0);
    EXPECT_EQ(spch_busy.load(), 0u);
    EXPECT_TRUE(eng.spoken.empty());
    spch_stop();
    EXPECT_EQ(eng.resets, resets);
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(Speech, StartupFailuresShowTheirMessageAndDisableSpeech) {
    struct Case {
        int result;
        const char *text;
    } cases[] = {
        {TTS_NO_DICTIONARY, "Can't find DECtalk Dictionary dtalk_US.dic, Shutting Down !"},
        {TTS_NO_WAVE_DEVICE, "No wave device present,\n Shutting Down!"},
        {3, "Error Initializing Text To Speech System"},
    };
    for (const Case &c : cases) {
        box.shown.clear();
        // A failed start sets spch_disabled, and tts_start does nothing while it is set, so it is
        // cleared before every case.
        spch_disabled = 0;
        eng.startup_result = c.result;
        tts_start();
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0].text, c.text);
        EXPECT_EQ(spch_disabled, 1);
    }
    tts_start();  // skipped once disabled
    EXPECT_EQ(box.shown.size(), 1u);
}

TEST_F(Speech, TextFeed) {
    // A blank before a comma moves behind it, and a full stop gets a blank after it unless digits
    // follow. The byte 0x80 changes the reading of the next word only: in the case with "bread"
    // that word uses it up, and "read" gets "pr" again. That literal is split because a hex escape
    // would otherwise take in the "b" as a further digit.
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"word ,next", "word, next "},
        {"3.5", "3.5"},
        {"end.Next", "end. Next "},
        {"x.5", "x .5"},
        {"read", "[:pr pr]read "},
        {"\x80read", " [:pr al]read "},
        {"\x80" "bread read", " bread [:pr pr]read "},
        {"say [:np] it", "say [:np] it "},
        {"line\r\nend", "line  end "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(say(c.in), std::string(kMain) + kStart + c.out + kEnd) << c.in;
}

TEST_F(Speech, LongWordsAndFullLines) {
    // The 33rd letter ends the word of 32 and is appended itself; "read" is a new word.
    std::string word = std::string(32, 'x') + "yread";
    EXPECT_EQ(say(word.c_str()),
              std::string(kMain) + kStart + std::string(32, 'x') + "y[:pr pr]read " + kEnd);

    // 63 characters cut a block without ending the utterance.
    eng.auto_marks = false;
    // With the marks held back, the cut block and the flushed rest can be looked at one after the
    // other.
    eng.spoken.clear();
    std::string line(70, 'b');
    // Blanks at 0, 7, 14 and so on up to 63 leave words of at most six letters, so the limit of 32
    // letters for a word plays no part and only the line length cuts the block.
    for (size_t i = 0; i < line.size(); i += 7) line[i] = ' ';
    spch_say(line.c_str());
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].find(kEnd), std::string::npos);
    EXPECT_EQ(spch_open, 1);
    spch_flush(1);
    ASSERT_EQ(texts().size(), 2u);
    EXPECT_NE(texts()[1].find(kEnd), std::string::npos);

    // A vertical tab ends the utterance at once.
    eng.fire_all();
    spch_run_posted_tasks();
    eng.spoken.clear();
    spch_append_char('a');
    spch_append_char(0x0B);
    EXPECT_EQ(texts().size(), 1u);
    EXPECT_EQ(spch_open, 0);
}

TEST_F(Speech, EuroAmounts) {
    // The currency byte stands before the amount, but the word is spoken after it and ahead of
    // closing punctuation. With no amount behind the byte a blank and "Euro" take its place, hence
    // the two blanks in the third result.
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"\xF0" "12,50.", "12,50 Euros."},
        {"Price \xF0" "5 now", "Price 5 Euros now"},
        {"only \xF0", "only  Euro"},
        {"no currency", "no currency"},
    };
    for (const Case &c : cases) {
        // The text is expanded in place and may grow, so the buffer has the full DECBUF_SIZE
        // rather than the length of the input.
        char buf[DECBUF_SIZE];
        strcpy(buf, c.in);
        spch_expand_euro(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
    // A buffer full of currency bytes stays bounded.
    char buf[DECBUF_SIZE];
    memset(buf, 0xF0, DECBUF_SIZE - 1);
    buf[DECBUF_SIZE - 1] = 0;
    spch_expand_euro(buf);
    EXPECT_LT(strlen(buf), size_t(DECBUF_SIZE));
}

TEST_F(Speech, KeyCharsAndPrompts) {
    // The bracket opens an engine command, so as a key it is refused with 0 and nothing is sent.
    EXPECT_EQ(spch_say_key_char('['), 0);
    EXPECT_TRUE(texts().empty());
    spch_say_key_char('k');
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0], std::string(kMain) + kStart + "k" + kEnd);
    eng.fire_all();
    spch_run_posted_tasks();

    eng.spoken.clear();
    std::string longp(200, 'x');
    for (size_t i = 0; i < longp.size(); i += 10) longp[i] = ' ';
    uint8_t *b = static_cast<uint8_t *>(buf_get(9, 256));
    strcpy(reinterpret_cast<char *>(b), longp.c_str());
    spch_say_prompt(b);
    ASSERT_EQ(texts().size(), 1u);
    std::string t = texts()[0];
    std::string pre = std::string("[:np :rate 175 :dv ap 120 pr 70]") + "[:index mark 03][:sync]";
    ASSERT_EQ(t.compare(0, pre.size(), pre), 0);
    // A prompt goes out in slot 1 and is cut: of the 200 characters, 175 are left between the
    // prefix and the end mark.
    EXPECT_EQ(t.size() - pre.size() - strlen("\x0B[:index mark 04]\x0B"), 175u);
    EXPECT_EQ(audp_speaking.load(), 3);
}

TEST_F(Speech, AbbreviationsWhenTheEditorKnowsThem) {
    EXPECT_EQ(say("Mrs."), std::string(kMain) + kStart + "Mrs" + kEnd);
    EXPECT_EQ(say("at 10 A. M. today"),
              std::string(kMain) + kStart + "at 10 A.M.  today " + kEnd);
}

TEST_F(Speech, UserVoiceDefinitions) {
    TempDataFolder dir;
    globals.Area.Set(1, 0);
    // The low four bits choose the voice. They are back at 0 at the end of the test, once the
    // engine has refused the definition.
    status.b[127] = uint8_t((2 << 4) | 9);  // VAL
    // Set again before each spch_set_voice, so that the definition file as it stands now is taken
    // up. Here there is no file yet, and the prefix selects [:nv] with the slot's own values.
    spch_reload_voicedef = 1;
    spch_set_voice(0);
    EXPECT_STREQ(spch_voice_prefix[0], "[:nv :rate 175 :dv ap 120 pr 100]");

    // A definition ending in "save" is sent to the engine once, as a forced text, and the prefix
    // then only selects it. Without "save", as in the next file, the definition itself becomes the
    // prefix.
    dir.write("VoiceDef1.txt", "[:dv ap 100 pr 80 save ]");
    eng.spoken.clear();
    spch_reload_voicedef = 1;
    spch_set_voice(0);
    ASSERT_EQ(eng.spoken.size(), 1u);
    EXPECT_EQ(eng.spoken[0].text, "[:dv ap 100 pr 80 save ]");
    EXPECT_EQ(eng.spoken[0].flags, TTS_FORCED);
    EXPECT_STREQ(spch_voice_prefix[0], "[:nv :rate 175]");

    dir.write("VoiceDef1.txt", "[:dv ap 100 pr 80]");
    spch_reload_voicedef = 1;
    spch_set_voice(0);
    EXPECT_STREQ(spch_voice_prefix[0], "[:dv ap 100 pr 80]");

    // Refused by the engine: PAUL with the slot's own values.
    dir.write("VoiceDef1.txt", "[:dv pr 80 save ]");
    eng.speak_result = -1;
    spch_reload_voicedef = 1;
    spch_set_voice(0);
    EXPECT_STREQ(spch_voice_prefix[0], kMain);
    EXPECT_EQ(status.b[127] & 15, 0);
}

TEST_F(Speech, CheckVoiceDefinition) {
    // The check rewrites the text in place: "[:ra" is spelled out, a rate left blank becomes 175,
    // and what follows the closing bracket of a saved definition is cut off. Rates of 70 and 650
    // are refused.
    struct Case {
        const char *in;
        int ok;
        const char *out;
    } cases[] = {
        {"[:ra 180 :dv ap 100]", 1, "[:rate 180 :dv ap 100]"},
        {"[:rate 70 ]", 0, nullptr},
        {"[:rate 650 ]", 0, nullptr},
        {"[:dv sx 2]", 0, nullptr},
        {"[:dv sx 1 ap 90]", 1, "[:dv sx 1 ap 90]"},
        {"[:dv ap 100 save ] trailing", 1, "[:dv ap 100 save ]"},
        {"[:name VAL ]", 0, nullptr},
        {"[[:np ]]", 0, nullptr},
        {"[:np :rate ]", 1, "[:np :rate 175 ]"},
        {"[:np :rate]", 0, nullptr},
        {"[:dv zz 1]", 0, nullptr},
    };
    for (const Case &c : cases) {
        char t[300];
        strcpy(t, c.in);
        EXPECT_EQ(spch_check_dv(t, 0), c.ok) << c.in;
        // The text is compared only when accepted; a refused one has no expected form.
        if (c.ok) {
            EXPECT_STREQ(t, c.out) << c.in;
        }
    }
}

TEST_F(Speech, VoiceLetterAndSpeechSwitch) {
    eng.auto_marks = true;
    spch_voice_letter(9);
    int len = 0;
    // The line is built from its pointer and length, without relying on a terminator.
    const char *line = spch_line_text(&len);
    EXPECT_EQ(std::string(line, size_t(len)), "[:np]");
    spch_off();
    EXPECT_FALSE(status.bit(9, 6));
    spch_toggle();
    EXPECT_TRUE(status.bit(9, 6));
}

TEST(Mixer, LevelsMapOntoTheVolumeAndTheStartVolumeComesBack) {
    mixer_close();  // forget a mixer looked for before
    FakeMixer m;
    m.channels = {12345};
    plat_set_mixer(&m);
    // The nonzero levels fit 7000 + 2926 * level: level 10 gives 36260, level 20 gives 65520 and
    // level 1 gives 9926. Level 0 is written as 0, not 7000.
    mixer_set_volume(10);
    mixer_set_volume(0);
    mixer_set_volume(20);
    mixer_set_volume(1);
    EXPECT_EQ(m.writes, std::vector<unsigned>({36260, 0, 65520, 9926}));
    mixer_close();
    EXPECT_EQ(m.channels, std::vector<long>{12345});
    EXPECT_EQ(m.closes, 1);

    FakeMixer none;
    none.present = false;
    plat_set_mixer(&none);
    mixer_set_volume(5);
    EXPECT_TRUE(none.writes.empty());
    // Closes before the fake is taken out, as both fakes end with this test.
    mixer_close();
    plat_set_mixer(nullptr);
}

}  // namespace
