// The prediction engine and the predicted-word window over a workspace: reading the typed
// word, candidates, learning, forms and their pages, capitals, the cells and choosing.

#include "language/wordpred.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "language/wp_input.h"
#include "language/wp_list.h"
#include "platform/png.h"
#include "runtime/buffer.h"
#include "runtime/timers.h"
#include "tests/device_support.h"
#include "tests/language/wp_fixture.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/notebook.h"

namespace {

struct WpEngine : WpStoreFixture {
    void SetUp() override {
        WpStoreFixture::SetUp();
        nb_locked = 0;
        in_menu = 0;
        menu_box_up = 0;
        reset_device_screen_for_test(true);
        status.set_language(LA_ENGLISH);
        status.set_bit(137, 0, true);  // prediction on
        status.set(10, 1, 2, 0);       // spelling entry
        status.set_bit(10, 3, false);
        status.set_bit(30, 7, false);  // no status line
        status.set(137, 1, 3, 5);
        wp_enabled = 1;
        create_workspace_editor();
        ASSERT_NE(workspace, nullptr);
        crntedit = workspace;
        workspace->Layout(1);
        wp_list_reset(1);
        wp_caps = 0;
        wp_drawn = 0;
        wp_in_wpmenu = 0;
        wp_typed_len = 0;
    }
    void TearDown() override {
        editor_reset_for_test();
        free_screen_objects();
        disp_reset_for_test();
        timer_reset_all_for_test();
        WpStoreFixture::TearDown();
    }
    // One main-loop turn that types text.
    static void turn(const char *text) {
        wp_new_turn = 1;
        wp_typed = 0;
        wp_word_ended = 0;
        wp_drawn = 0;
        workspace->TypeText(text);
        wp_update_prediction();
    }
    static std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (const WpSlot &s : wp_list)
            if (s.text[0]) out.push_back(s.text);
        return out;
    }
    static std::string typed() {
        return std::string(workspace->m_pText, size_t(workspace->m_iTextLen));
    }
    // Chooses cell i as key input does and types the result.
    static void choose(int i) {
        wp_new_turn = 1;
        wp_typed = 0;
        wp_drawn = 0;
        uint8_t *msg = wp_select_word(i);
        if (msg) {
            workspace->TypeText(reinterpret_cast<char *>(msg));
            buf_free(&msg);
        }
        wp_update_prediction();
    }
    // A row of the combination table with exactly n items whose forms of word are distinct.
    static int row_with(int n, const char *word, int mode) {
        for (int r = 1; r <= 963; r++) {
            const char *p = wp_suffix_combos[r];
            if (!p || !*p) continue;
            std::vector<std::string> forms;
            while (*p) {
                char f[WP_TEXT_MAX + 1];
                int len;
                p = wp_expand_suffixes(p, mode, word, "", f, &len);
                forms.push_back(f);
                if (*p == ',') p++;
            }
            std::vector<std::string> sorted = forms;
            std::sort(sorted.begin(), sorted.end());
            if (int(forms.size()) == n && std::unique(sorted.begin(), sorted.end()) == sorted.end())
                return r;
        }
        return 0;
    }
};

TEST_F(WpEngine, SuffixExpansionFollowsMarksAndStemModes) {
    struct Case {
        const char *combo, *word;
        int mode;
        const char *rep, *form, *rest;
    } cases[] = {
        {"1,3,4,10,10+1", "act", 0, "", "acts", ",3,4,10,10+1"},
        {",10+1", "act", 0, "", "actions", ""},
        {"13+11", "activ", 0, "", "activities", ""},
        {"22+23", "prob", 0, "", "probability", ""},
        {"6", "stop", 1, "", "stopped", ""},
        {"7", "make", 2, "", "making", ""},
        {"17", "happy{", 3, "i", "happy{ness", ""},
        {"60", "happy", 3, "i", "happiness", ""},
        {"60", "simple", 4, "i", "simpiness", ""},
        {"13", "activ", 0, "", "activity", ""},
        {"0+200", "act", 0, "", "", ""},
    };
    for (const Case &c : cases) {
        char out[WP_TEXT_MAX + 1];
        int len = -1;
        const char *rest = wp_expand_suffixes(c.combo, c.mode, c.word, c.rep, out, &len);
        EXPECT_STREQ(out, c.form) << c.combo << " " << c.word;
        EXPECT_EQ(len, int(strlen(c.form))) << c.combo;
        EXPECT_STREQ(rest, c.rest) << c.combo;
    }
}

TEST_F(WpEngine, ActTakesTheFormsOfRow8) {
    add("act", 10, 8);
    turn("act");
    EXPECT_EQ(wp_forms_word, 1);
    EXPECT_EQ(shown(), (std::vector<std::string>{"acts", "acted", "acting", "action", "actions"}));
}

TEST_F(WpEngine, TypingAPrefixOffersRecentThenFrequentWords) {
    add("hello", 10);
    add("helmet", 30);
    add("help", 20);
    wp_word_used(1);  // hello is the recent one (and now 11)
    turn("h");
    turn("e");
    turn("l");
    EXPECT_EQ(shown(), (std::vector<std::string>{"hello", "helmet", "help"}));
    EXPECT_GT(wp_shown_count, 0);
    // A separator after "help" counts one use of it and nothing else.
    turn("p");
    int before = freq(3);
    turn(" ");
    EXPECT_EQ(freq(3), before + 1);
    EXPECT_EQ(list(letter('h')), (std::vector<int>{3, 1}));
    EXPECT_TRUE(shown().empty());
    // A word not in the dictionary is never added by typing it.
    int words = wp_word_count();
    turn("hexagon ");
    EXPECT_EQ(wp_word_count(), words);
}

TEST_F(WpEngine, ACompleteOnlyCandidateShowsItsFormsInTheSameTurn) {
    add("acre", 10, 8);
    add("actor", 10, 1);
    turn("ac");
    EXPECT_EQ(shown(), (std::vector<std::string>{"acre", "actor"}));
    EXPECT_EQ(wp_forms_word, 0);
    turn("tor");
    EXPECT_EQ(wp_forms_word, 2);
    EXPECT_EQ(shown(), (std::vector<std::string>{"actors"}));
    // The next typed character ends the forms.
    turn("s");
    EXPECT_EQ(wp_forms_word, 0);
    EXPECT_TRUE(shown().empty());
}

TEST_F(WpEngine, NothingIsPredictedInSemblexModeWithoutPredictInSemblex) {
    add("help", 10);
    status.set(10, 1, 2, 2);
    turn("hel");
    EXPECT_TRUE(shown().empty());
    status.set_bit(137, 4, true);
    add("helmet", 10);
    turn("m");
    EXPECT_EQ(shown(), (std::vector<std::string>{"helmet"}));
}

TEST_F(WpEngine, NineFormsShowOnTwoPages) {
    int row = row_with(9, "tab", 1);
    ASSERT_GT(row, 0);
    ASSERT_GT(add("tab", 10, row, 1), 0);
    turn("tab");
    std::vector<std::string> forms = shown();
    ASSERT_EQ(forms.size(), 9u);
    EXPECT_EQ(wp_list[5].more, 1);
    for (int i = 0; i < 5; i++) EXPECT_EQ(wp_list[i].more, 0) << i;
    EXPECT_EQ(wp_page_start, 0);
    // The more cell inserts nothing and turns the page.
    std::string before = typed();
    choose(5);
    EXPECT_EQ(typed(), before);
    EXPECT_EQ(wp_page_start, 5);
    char cells[6][42];
    int font = 3;
    ASSERT_EQ(wp_draw_word_window(&font, cells), 1);
    EXPECT_STREQ(cells[0], "\x1B");
    for (int i = 1; i <= 4; i++) {
        std::string up = forms[size_t(4 + i)];
        for (char &c : up) c = char(toupper(c));
        EXPECT_EQ(cells[i], up) << i;
    }
    EXPECT_STREQ(cells[5], "");
    // Back returns to the first page.
    choose(0);
    EXPECT_EQ(wp_page_start, 0);
    EXPECT_EQ(wp_list[5].more, 1);
}

TEST_F(WpEngine, TypedCapitalsCarryOverToTheForms) {
    add("act", 10, 8);
    turn("Act");
    EXPECT_EQ(shown(), (std::vector<std::string>{"Acts", "Acted", "Acting", "Action", "Actions"}));
    workspace->SetSel(0, -1);
    workspace->DeleteSel();
    status.set_bit(10, 4, true);  // capitals lock
    turn("act");
    EXPECT_EQ(shown(), (std::vector<std::string>{"ACTS", "ACTED", "ACTING", "ACTION", "ACTIONS"}));
}

TEST_F(WpEngine, ChoosingAWordReplacesTheTypedPartAndShowsItsForms) {
    add("act", 10, 8);
    add("actor", 12);
    turn("ac");
    ASSERT_EQ(shown().size(), 2u);
    choose(0);  // actor, the more frequent
    EXPECT_EQ(typed(), "actor ");
    EXPECT_EQ(freq(2), 13);
    EXPECT_EQ(wp_forms_word, 2);
}

TEST_F(WpEngine, APunctuationMarkAfterTheWordStays) {
    add("act", 10, 8);
    add("action", 10);
    turn("act.");
    // Caret back before the '.', then the forms of "act": choosing one keeps the '.'.
    workspace->SetSel(3, 3);
    wp_forms_word = 1;
    wp_forms_page = -1;
    wp_update_prediction();
    ASSERT_FALSE(shown().empty());
    choose(0);
    EXPECT_EQ(typed(), "acts .");
}

TEST_F(WpEngine, AGermanStemPieceInsertsTheStemWithoutABlank) {
    use_language(LA_GERMAN);
    status.set_language(LA_GERMAN);
    uint8_t code[4] = {0, 0, 5, 4 << 1};
    ASSERT_GT(wp_add_word("spiel~en", code), 0);
    ASSERT_GT(wp_add_word("spie~gel", code), 0);
    turn("spi");
    std::vector<std::string> got = shown();
    ASSERT_EQ(got.size(), 2u);
    // Both continue past a further stem mark: stem pieces, shown with their mark.
    EXPECT_EQ(wp_list[0].number, -1);
    EXPECT_EQ(got[0], "spiel~");
    EXPECT_EQ(got[1], "spie~");
    // The next reading of the word continues from the stem.
    choose(0);
    EXPECT_EQ(typed(), "spiel");
    EXPECT_EQ(wp_append_tilde, 0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"spielen"}));
}

// ---- the window

struct WpWindow : WpEngine {
    // Face pixels of a display rectangle that are not the cell background.
    static int ink(int x0, int y0, int x1, int y1, uint32_t bg) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++) n += disp_pixel(x, y) != bg;
        return n;
    }
    static Rect rect() {
        Rect r;
        wp_get_rect(&r);
        return r;
    }
};

TEST_F(WpWindow, ALongWordShrinksTheFontThenLowersThenShortens) {
    status.set(137, 5, 6, 2);  // font 6
    workspace->Layout(1);
    add("internationalization", 10);
    add("interstate", 10);
    turn("inter");
    char cells[6][42];
    int font = 6;
    ASSERT_EQ(wp_draw_word_window(&font, cells), 1);
    EXPECT_LT(font, 6);
    // Once one word falls back to small letters, every word is in small letters.
    add("interconnectednessesintertwining", 10);
    turn("c");
    font = 6;
    wp_list_reset(1);
    snprintf(wp_list[0].text, sizeof wp_list[0].text, "%s", "interconnectednessesintertwinin");
    snprintf(wp_list[1].text, sizeof wp_list[1].text, "%s", "interstate");
    wp_page_start = 0;
    ASSERT_EQ(wp_draw_word_window(&font, cells), 1);
    EXPECT_EQ(font, 3);
    EXPECT_NE(strchr(cells[0], char(133)), nullptr) << cells[0];
    EXPECT_STREQ(cells[1], "interstate");
    EXPECT_LE(text_width(cells[0], font), wp_cell_width() - 5);
}

TEST_F(WpWindow, CellsHitWithTheirCodesAndTheStatusLineReach) {
    add("help", 10);
    add("hello", 10);
    turn("hel");
    Rect r = rect();
    int h = wp_cell_height();
    KeyHighlight cell;
    EXPECT_EQ(wp_hit_test(60, r.top + 5, &cell), 224);
    EXPECT_EQ(cell.x, 50);
    EXPECT_EQ(wp_hit_test(300, r.top + 5, &cell), 225);
    EXPECT_EQ(wp_hit_test(600, r.top + 5, &cell), -1);  // an empty cell
    EXPECT_EQ(wp_hit_test(60, r.top + h + 5, &cell), -1);
    EXPECT_EQ(wp_hit_test(60, r.top - 20, &cell), -1);
    status.set_bit(30, 7, true);
    EXPECT_EQ(wp_hit_test(60, r.top + 1 - 28, &cell), 224);
    EXPECT_EQ(wp_hit_test(60, r.top - 28, &cell), -1);
}

TEST_F(WpWindow, PredictorKeysLightOnlyWhereACellHoldsAWord) {
    add("help", 10);
    status.b[160] = 0x12;  // key of cell 0: row 1, column 2
    status.b[161] = 0x34;  // key of cell 1, which stays empty
    status.set_bit(138, 0, false);
    turn("hel");
    EXPECT_EQ(wp_key_mask[2], 1 << 1);
    EXPECT_EQ(wp_key_mask[4], 0);
    EXPECT_EQ(wp_predictor_key_slot(0x12), 224);
    EXPECT_EQ(wp_predictor_key_slot(0x34), 225);
    // Its cell is empty: choosing it gives nothing.
    EXPECT_EQ(wp_select_word(1), nullptr);
    EXPECT_EQ(wp_predictor_key_slot(0x55), -1);
    status.set_bit(137, 7, false);
    EXPECT_EQ(wp_predictor_key_slot(0x12), -1);
}

TEST_F(WpWindow, TheWindowDrawsItsWordsAndTheMoreMark) {
    int row = row_with(9, "tab", 1);
    ASSERT_GT(add("tab", 10, row, 1), 0);
    turn("tab");
    Rect r = rect();
    int h = wp_cell_height();
    uint32_t bg = palette_rgb(back_colours[status.b[139] & 15]);
    // Every cell has ink, the sixth the more mark.
    for (int c = 0; c < 6; c++) {
        int x = 50 + 214 * (c % 3), y = r.top + (c / 3) * (h + 1) + 1;
        EXPECT_GT(ink(x + 4, y + 3, x + 200, y + h - 4, bg), 10) << c;
    }
    {
        ScreenDC dc;
        EXPECT_TRUE(
            png_write_rgb(test_output_dir() + "/wp-window-more.png", SCREEN_W, SCREEN_H, dc.px()));
    }
    // The second page: the back mark in the first cell.
    choose(5);
    EXPECT_GT(ink(54, r.top + 3, 250, r.top + h - 4, bg), 10);
    ScreenDC dc;
    EXPECT_TRUE(
        png_write_rgb(test_output_dir() + "/wp-window-back.png", SCREEN_W, SCREEN_H, dc.px()));
}

}  // namespace
