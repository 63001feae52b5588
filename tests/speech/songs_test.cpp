// The songs: SING through the speech line, the SONG MENU's pages and Cancel, and every
// shipped song read by the engine-text translator as singing.

#include "speech/songs.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/msgbox.h"
#include "platform/speech_engine.h"
#include "platform/speech_ssml.h"
#include "platform/window.h"
#include "runtime/buffer.h"
#include "runtime/getnext.h"
#include "runtime/settings.h"
#include "speech/Speech.h"
#include "tests/device_support.h"
#include "tests/support.h"
#include "ui/Editor.h"
#include "ui/menu.h"

namespace {

// The fakes go in before tts_start, and spch_stop runs before they are taken out, so speech starts
// and stops with an engine behind it.
class Songs : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_device_screen_for_test();
        plat_set_msgbox(&box);
        plat_set_window(&win);
        plat_set_speech_engine(&eng);
        menu_reset_for_test();
        getnext_reset_for_test();
        spch_disabled = 0;
        spch_synth_type = 0;
        status.set_bit(9, 6, true);
        spch_init_buffers();
        tts_start();
        eng.auto_marks = true;
        // Drops what startup sent, so that a test finds only its own texts.
        eng.spoken.clear();
    }
    void TearDown() override {
        spch_stop();
        editor_reset_for_test();
        menu_reset_for_test();
        getnext_reset_for_test();
        plat_set_speech_engine(nullptr);
        plat_set_window(nullptr);
        plat_set_msgbox(nullptr);
        free_screen_objects();
        disp_reset_for_test();
    }
    // Everything queued for the engine since the last call.
    std::string engine_text() {
        // The posted tasks run first, because text they release reaches spoken only then. Clearing
        // spoken afterwards makes the next call start from nothing.
        spch_run_posted_tasks();
        std::string all;
        for (const auto &s : eng.spoken)
            if (s.flags == TTS_QUEUED) all += s.text;
        eng.spoken.clear();
        return all;
    }
    FakeSpeechEngine eng;
    FakeMsgBox box;
    FakeWindow win;
};

TEST_F(Songs, SingSpeaksTheSongOnlyWhenSpeechIsOnAndBeepsOutsideTheTable) {
    song_sing(NUMSONGS - 1);
    std::string said = engine_text();
    EXPECT_NE(said.find(song_text(NUMSONGS - 1)), std::string::npos) << said;
    EXPECT_EQ(win.beeps, 0);

    // NUMSONGS and -1 are the nearest numbers outside the table on either side. Each costs one
    // beep and sends no text.
    song_sing(NUMSONGS);
    song_sing(-1);
    EXPECT_EQ(win.beeps, 2);
    EXPECT_EQ(engine_text(), "");

    // This bit of status is the speech switch, the one spch_off clears.
    status.set_bit(9, 6, false);
    song_sing(0);
    EXPECT_EQ(engine_text(), "");
    EXPECT_EQ(win.beeps, 2);  // speech off: nothing at all
}

TEST_F(Songs, MenuPagesWrapAndCancelAnswersMinusOne) {
    // A page holds six songs, so the answer is six times the pages turned plus the digit less one:
    // three MORE ITEMS and then '6' give 18 + 5 = 23. The key '7' turns the page too, and four
    // turns lead back to the first page.
    struct Case {
        std::initializer_list<InputItem> keys;
        int song;
    } cases[] = {
        {{CH('1')}, 0},
        {{CH('6')}, 5},
        {{FN(FN_MORE_ITEMS), CH('4')}, 9},
        {{FN(FN_MORE_ITEMS), FN(FN_MORE_ITEMS), FN(FN_MORE_ITEMS), CH('6')}, 23},
        // page 4 to page 1
        {{CH('7'), CH('7'), CH('7'), CH('7'), CH('2')}, 1},
        {{FN(FN_MORE_ITEMS), FN(FN_CANCEL)}, -1},
        {{CH('9')}, -1},
    };
    for (const Case &c : cases) {
        script(c.keys);
        EXPECT_EQ(song_menu(), c.song);
        // An empty script shows that the menu read on to the deciding key, and in_menu at 0 that
        // it closed behind itself.
        EXPECT_EQ(getnext_script_left_for_test(), 0);
        EXPECT_EQ(in_menu, 0);
    }
    EXPECT_EQ(win.beeps, 0);
}

TEST(SongTable, EveryShippedSongIsSungWholeByTheTranslator) {
    for (int n = 0; n < NUMSONGS; n++) {
        SCOPED_TRACE(song_title(n));
        ASSERT_NE(song_title(n), nullptr);
        const char *text = song_text(n);
        ASSERT_EQ(strncmp(text, "[:np]", 5), 0);
        EngineTextTranslator t;
        std::vector<SpeechPiece> pieces;
        ASSERT_TRUE(t.translate(text, &pieces));
        size_t units = 0, pitched = 0;
        for (const SpeechPiece &p : pieces) {
            // A piece with sung units must have an empty speak element, so that its words are not
            // spoken as well as sung.
            EXPECT_TRUE(p.ssml == "<speak></speak>" || p.sung.empty()) << p.ssml;
            for (const SungUnit &u : p.sung) {
                units++;
                // Note 0 is a unit without a pitch; it must still last longer than 0 ms.
                if (u.note > 0) pitched++;
                EXPECT_GT(u.ms, 0);
            }
        }
        EXPECT_GT(pitched, 8u);
        // Nothing is left waiting for a further text: every bracket closed.
        std::vector<SpeechPiece> rest;
        ASSERT_TRUE(t.translate("", &rest));
        EXPECT_TRUE(rest.empty());
    }
    EXPECT_EQ(song_title(NUMSONGS), nullptr);
    EXPECT_EQ(song_text(-1), nullptr);
}

}  // namespace
