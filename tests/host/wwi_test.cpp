// Write with Icons: typing words into the display writes their key pictures behind them;
// phrases, sequence choices, activity rows, plurals and the options dialog.

#include <cctype>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/qvt.h"
#include "host/VocList.h"
#include "host/VocList_wwi.h"
#include "host/quorvel.h"
#include "language/tutor.h"
#include "platform/clipboard.h"
#include "platform/dialog.h"
#include "platform/registry.h"
#include "runtime/function.h"
#include "tests/vocabulary/activity_fixture.h"

namespace {

// make_fake has no parameter for the test object, so it reaches the fixture's store through this
// pointer. The store is a deque because adding at its end leaves earlier elements in place, and
// the program keeps pointers to them.
std::deque<FakeRichText> *g_made = nullptr;
RichText *make_fake() {
    g_made->emplace_back();
    return &g_made->back();
}

// X11 key symbols, which key() hands to vl_control_proc as the key of a WM_KEYDOWN. F6 and F7 set
// the start and end of a phrase, F8 asks for a plural, and Escape clears the marks.
constexpr unsigned XK_Escape = 0xff1b, XK_F6 = 0xffc3, XK_F7 = 0xffc4, XK_F8 = 0xffc5;

// ---- the tests' own look-ups: a word index of byte sequences, decoded the simple way
// (a core icon is icon + 1; an activity key 240 + frame, activity % 64 + 1, activity / 64
// + 1, key + 1), each element drawn as one picture.

std::map<std::string, std::string> g_index;
// Every text passed to the look-up, found or not, with its ending character. Tests use it to see
// the order of the tries and that no look-up took place.
std::vector<std::string> g_looked_up;
std::vector<std::string> g_drawn;  // the code texts drawn
struct FakeLink {
    std::string label, icon;
    int frame, key;
};
// The key links fake_report hands out, by activity number. An activity without an entry has no
// keys to offer.
std::map<int, std::vector<FakeLink>> g_links;

// Makes the index key: lower case, then trailing spaces off, then at most one ending mark. "Dog, "
// becomes "dog", but "dog.." keeps one full stop.
std::string lower_trimmed(std::string t) {
    for (char &c : t) c = char(tolower(uint8_t(c)));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (!t.empty() && strchr(".,!?;:\"\t\r\n ", t.back())) t.pop_back();
    return t;
}

// Returns 0 for an unknown word and leaves vl_word_data alone. For a known word it stores all
// sequences there and returns whether one of them may be used, so the data can be set even when
// the answer is 0.
int fake_lookup(char *text, int, int, int *out_len, int for_wwi) {
    g_looked_up.push_back(text);
    if (for_wwi) wwi_set_current_word(text);
    auto it = g_index.find(lower_trimmed(text));
    if (it == g_index.end()) return 0;
    vl_word_data = it->second;
    if (out_len) *out_len = int(vl_word_data.size());
    // Only a sequence that starts with a core icon counts while Core Only is on.
    bool usable = false;
    // Goes from sequence to sequence over the 0xFF separators and looks at the first byte of each.
    // For "run" in the Core Only test the first one starts at 240 and does not count, the second
    // starts with a core icon and makes the word usable.
    for (size_t i = 0; i < vl_word_data.size();) {
        uint8_t b = uint8_t(vl_word_data[i]);
        if (b < 240 || !wwi_core_only) usable = true;
        size_t e = vl_word_data.find('\xff', i);
        i = e == std::string::npos ? vl_word_data.size() : e + 1;
    }
    return usable;
}

// Takes one sequence from *data and moves *data behind its separator, so repeated calls walk
// through a word. Each element in codes is followed by a space: core icons 1, 2, 3 give the bytes
// 2, 3, 4 with a space after each.
int fake_find(const uint8_t **data, const uint8_t *end, std::string *labels, std::string *codes,
              const char *, int, int, int) {
    const uint8_t *p = *data;
    int usable = 1;
    while (p < end && *p != 255) {
        if (*p >= 240) {
            // An activity key makes the sequence unusable under Core Only, but it is still decoded
            // so that the walk reaches the next sequence. One with fewer than four bytes left ends
            // the decoding.
            if (wwi_core_only || end - p < 4) usable = 0;
            if (end - p < 4) break;
            codes->append(reinterpret_cast<const char *>(p), 4);
            *codes += ' ';
            *labels += "KEY ";
            p += 4;
        } else {
            *codes += char(*p);
            *codes += ' ';
            *labels += std::to_string(*p - 1) + " ";
            p++;
        }
    }
    if (p < end) p++;  // the separator
    *data = p;
    return usable;
}

void fake_draw(const std::string &, const std::string &codes, const char *, int) {
    g_drawn.push_back(codes);
    // While a plural is pending the two spaces are left out, because wwi_plural puts them behind
    // the new spelling itself.
    if (!vl_plural_pending) vl_put_text("  ");
    // An activity key takes five characters of the code text, four bytes and a space, and a core
    // icon two, so this draws one picture for each element.
    for (size_t i = 0; i < codes.size(); i += uint8_t(codes[i]) >= 240 ? 5 : 2)
        vl_put_icon(" ", "");
    // Reports the sequence back, which starts the activity follow-up. It comes last because the
    // follow-up changes a word whose pictures already stand in the display.
    wwi_sequence_written(codes);
}

std::vector<std::string> g_icon_runs;
// Draws one picture per byte and keeps the raw bytes, so that a test can tell the plural key's
// icons from those of the word.
int fake_icons(std::string *, const uint8_t *seq, int len, int, int, int) {
    g_icon_runs.push_back(std::string(reinterpret_cast<const char *>(seq), size_t(len)));
    for (int i = 0; i < len; i++) vl_put_icon(nullptr, "");
    return 0;
}

// Builds the activity's list of keys from g_links. tail points to the next link to fill, which
// keeps the order of the table; that order is the order of the items in the key dialog.
int fake_report(VlActivity *a, RichText *, int) {
    VlKeyLink **tail = &a->links;
    for (const FakeLink &f : g_links[a->number]) {
        VlKeyLink *l = new VlKeyLink{-1, {}, {}, f.frame, f.key, nullptr};
        snprintf(l->label, sizeof l->label, "%s", f.label.c_str());
        snprintf(l->icon, sizeof l->icon, "%s", f.icon.c_str());
        *tail = l;
        tail = &l->next;
    }
    return 1;
}

// Reduces a message to its plain text in lower case, leaving out the items. The low two bits of
// the opening byte tell how much to skip: 0xA4 is followed by one byte, 0xA6 by three, as in
// set_activity. A zero byte ends the skipping early.
std::string fake_words(const uint8_t *msg) {
    std::string out;
    for (const uint8_t *p = msg; *p; p++) {
        if (*p >= 0xA4 && *p <= 0xA6) {
            int params = *p & 3;
            for (int k = 0; k <= params && p[1]; k++) p++;
            continue;
        }
        out += char(tolower(*p));
    }
    return out;
}

const WwiLookups kFakes = {fake_lookup, fake_find, fake_draw, fake_icons, fake_report, fake_words};

// A sequence of core icons as word data.
std::string core(std::initializer_list<int> icons) {
    std::string s;
    for (int i : icons) s += char(i + 1);
    return s;
}
// The added 1 keeps each part from being a zero byte. Activity 70 gives 70 % 64 + 1 = 7 and 70 /
// 64 + 1 = 2, the same two bytes as the long link record in the follow-up test.
std::string act_key(int activity, int frame, int key) {
    return {char(240 + frame), char(activity % 64 + 1), char(activity / 64 + 1), char(key + 1)};
}
// Puts 0xFF between sequences and none at the ends: {1, 2, 3} and {4} become 02 03 04 FF 05.
std::string seqs(std::initializer_list<std::string> list) {
    std::string s;
    for (const std::string &q : list) s += (s.empty() ? "" : "\xff") + q;
    return s;
}

// A SET ACTIVITY item naming an activity.
std::string set_activity(int n) {
    uint8_t a, b;
    activity_to_params(n, &a, &b);
    return {char(0xA6), char(78), char(a), char(b)};
}

// Runs the Write with Icons page with fake text box, clipboard, dialogs and look-ups. A test fills
// g_index and g_links, queues dialog answers, types through the display's own input path and
// compares the resulting layout and state.
class Wwi : public ActivityFixture {
  protected:
    void SetUp() override {
        ActivityFixture::SetUp();
        // Has to come before the registry is loaded, so that settings go to the test's directory
        // and not to the user's own.
        setenv("XDG_CONFIG_HOME", (dir.path() + "/cfg").c_str(), 1);
        ASSERT_TRUE(registry().load(dir.path() + "/cfg/registry.reg"));
        plat_set_clipboard(&clip);
        plat_set_dialogs(&dialogs);
        g_made = &made;
        // The release function does nothing because the deque owns the text boxes.
        plat_set_richtext_maker({make_fake, [](RichText *) {}});
        app_early_init();
        win.create("t", 0, 0, false, app_main_menu(), {});
        g_index.clear();
        g_looked_up.clear();
        g_drawn.clear();
        g_icon_runs.clear();
        g_links.clear();
        wwi_set_lookups(&kFakes);
        it_area_init(1);
        // Marks the search index as ready, so that typed words are looked up at once.
        // LongWindowsAndAnUnreadyIndexLeaveTheCharacter reverses these values.
        it_is_search_db = 1;
        search_db_stale = 0;
        doing_qvt = 0;
        it_plural_key_len = 0;
        // The phrases choice reads as off until the Preferences key exists.
        pref_show_instructions(1);
        for (auto set : {pref_show_phrases_wwi, pref_show_icons_only_wwi, pref_show_core_only_wwi,
                         pref_show_sequence_choices})
            pref(set, false);
        // Cleared so that the refresh below has to get a text box from the fake maker; c() casts
        // vl_richedit on that assumption.
        vl_richedit = nullptr;
        vl_shown = vl_read_only = 0;
        ASSERT_NE(vl_refresh(), nullptr);
        vl_enter(0);
        vl_report_cmd = 32727;
        // Comes after the preferences are set, because the reset reads the Core Only choice into
        // wwi_core_only.
        wwi_reset();
    }
    // Nearly all of this state is global and would carry over into the next test, so the fakes are
    // taken out and the flags, scale and index area are put back.
    void TearDown() override {
        wwi_reset();
        wwi_set_lookups(nullptr);
        vl_word_data.clear();
        vl_richedit = nullptr;
        vl_shown = 0;
        vl_report_cmd = 0;
        vl_icon_scale = 1.0;
        vl_key_background = 1;
        bNonUSInput = 0;
        it_plural_key_len = 0;
        it_is_search_db = 0;
        doing_qvt = 0;
        it_area_free();
        plat_set_richtext_maker({});
        plat_set_clipboard(nullptr);
        plat_set_dialogs(nullptr);
        registry().clear();
        ActivityFixture::TearDown();
    }
    // A preference function called with 1 reads the choice and called with 0 flips it. It is
    // therefore called with 0 only when the value differs, and the result is checked.
    static void pref(int (*p)(int), bool on) {
        if ((p(1) != 0) != on) p(0);
        ASSERT_EQ(p(1) != 0, on);
    }
    FakeRichText &c() { return *static_cast<FakeRichText *>(vl_richedit); }
    // The document with '#' for each picture.
    std::string layout() {
        // The first member of each picture entry is its position in the text, so one '#' replaces
        // one character and the length stays equal to the document's.
        std::string t = c().text;
        for (const auto &p : c().pictures) t[size_t(p.first)] = '#';
        return t;
    }
    void type(const std::string &text) {
        // The cast keeps characters above 127 from turning negative.
        for (char ch : text) c().type_char(uint8_t(ch));
    }
    void key(unsigned keysym) { vl_control_proc(WM_KEYDOWN, keysym, 0); }
    long caret() {
        long s, e;
        c().get_sel(&s, &e);
        return e;
    }

    FakeClipboard clip;
    FakeDialogs dialogs;
    std::deque<FakeRichText> made;
};

// ---- plurals

TEST_F(Wwi, EnglishPluralsOfTypedWords) {
    struct Case {
        const char *word, *plural, *suffix;
        // Tells how many characters the suffix replaces, plus one: 1 adds to the word (boy, boys),
        // 2 takes the last one off (city, cities), 3 the last two (knife, knives; half with
        // "lves").
        int kind;
    } cases[] = {
        {"knife ", "knives  ", "ves", 3}, {"half ", "halves  ", "lves", 3},
        {"boy ", "boys  ", "s", 1},       {"bus ", "buses  ", "es", 1},
        {"month ", "monthes  ", "es", 1}, {"dog ", "dogs  ", "s", 1},
        {"city ", "cities  ", "ies", 2},  {"zoo ", "zooes  ", "es", 1},
        {"box ", "boxes  ", "es", 1},     {"buzz ", "buzzes  ", "es", 1},
        {"a ", "as  ", "s", 1},           {"y ", "ies  ", "ies", 2},
        {"dog,", "dogs,  ", "s", 1},      {"city?", "cities?  ", "ies", 2},
        {"Wife ", "Wives  ", "ves", 3},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.word);
        int kind = 0;
        std::string w = k.word;
        if (strchr(",?", w.back())) w.pop_back();
        EXPECT_EQ(wwi_plural_suffix(w.c_str(), &kind), k.suffix);
        EXPECT_EQ(kind, k.kind);
        // In the display: the typed word, its pictures, and the caret behind them.
        c().select_all();
        c().clear();
        // The word without its ending character, which at this moment has not yet been put into
        // the display.
        std::string shown(k.word, strlen(k.word) - 1);
        vl_put_text(("x " + shown).c_str());
        // The picture stands directly behind the word, so the check shows that the new spelling
        // goes in front of it, and the leading "x " that only the last word changes.
        vl_put_icon(nullptr, "");
        wwi_set_current_word(k.word);
        wwi_plural();
        EXPECT_EQ(layout(), "x " + std::string(k.plural) + "#");
    }
}

// ---- typing layouts

TEST_F(Wwi, AWordGetsTwoSpacesItsPicturesAndItsSeparator) {
    g_index["boys"] = core({5, 6});
    g_index["dog"] = core({7});
    type("boys,");
    EXPECT_EQ(layout(), "boys  ##        ");
    EXPECT_EQ(caret(), long(layout().size()));
    EXPECT_EQ(g_looked_up.back(), "boys,");
    type("dog\r");
    // A comma or space turns into eight spaces behind the pictures. Enter leaves a line break and
    // one space instead, and TAB leaves a TAB.
    EXPECT_EQ(layout(), "boys  ##        dog  #\n ");
    type("dog\t");
    EXPECT_EQ(layout(), "boys  ##        dog  #\n dog  #\t");
    // A word the index does not hold, and a second ending character, go in as typed.
    type("cat. ");
    EXPECT_EQ(layout(), "boys  ##        dog  #\n dog  #\tcat. ");
    // With the phrases choice off, words are not collected.
    EXPECT_EQ(wwi_state().ring_count, 0);
}

TEST_F(Wwi, ThreeWordsAreReplacedByTheirPhrase) {
    pref(pref_show_phrases_wwi, true);
    g_index["big"] = core({1});
    g_index["red"] = core({2});
    g_index["dog"] = core({3});
    g_index["big red dog"] = core({4, 5, 6});
    // Each word is written as a phrase of one word.
    type("big red ");
    EXPECT_EQ(layout(), "big  #        red  #        ");
    EXPECT_EQ(wwi_state().ring_count, 2);
    // The second word starts at 14: three letters, two spaces, one picture and eight spaces for
    // the first. Ring positions count the pictures and spaces written into the display.
    EXPECT_EQ(wwi_state().ring_start[1], 14);
    // A phrase of several words is always offered for a choice.
    dialogs.sequence_answers = {0};
    type("dog ");
    ASSERT_EQ(dialogs.sequences.size(), 1u);
    EXPECT_EQ(dialogs.sequences[0].prompt, "Select sequence for word / phrase:   big red dog ");
    // The phrase replaces everything from the start of its first word, so the pictures already
    // written for "big" and "red" are gone too.
    EXPECT_EQ(layout(), "big red dog  ###        ");
    WwiState st = wwi_state();
    EXPECT_EQ(st.ring_count, 1);
    EXPECT_EQ(st.ring[0], "big red dog ");
    EXPECT_EQ(st.ring_start[0], 0);
    // The whole ring was tried first, down to the newest word.
    EXPECT_EQ(g_looked_up.back(), "big red dog ");
    // A full stop ends the phrase: the ring starts again.
    type("big.");
    EXPECT_EQ(wwi_state().ring_count, 0);
}

TEST_F(Wwi, TwoSequencesOpenTheChoiceOrderedByLength) {
    // The longer sequence is stored first, so the row order checked below must come from sorting
    // by length and not from the index. Answer 1 then picks the longer one.
    g_index["cat"] = seqs({core({1, 2, 3}), core({4})});
    pref(pref_show_sequence_choices, true);
    dialogs.sequence_answers = {1};
    type("cat ");
    ASSERT_EQ(dialogs.sequences.size(), 1u);
    const SequenceChoiceRequest &r = dialogs.sequences[0];
    EXPECT_EQ(r.title, "Icon Sequence Selection");
    EXPECT_EQ(r.row_height, 66);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].size(), 1u);
    ASSERT_EQ(r.rows[1].size(), 3u);
    // Elements stand 74 pixels apart, 15 more after one shown as its name.
    for (size_t k = 1; k < 3; k++)
        EXPECT_EQ(r.rows[1][k].x - r.rows[1][k - 1].x, r.rows[1][k - 1].text.empty() ? 74 : 89);
    EXPECT_EQ(wwi_state().codes, std::string("\x02 \x03 \x04 "));
    EXPECT_EQ(layout(), "cat  ###        ");
    // Cancel writes nothing: the space goes in.
    type("cat ");
    EXPECT_EQ(layout(), "cat  ###        cat ");
    // Without sequence choices the shortest is taken at once.
    pref(pref_show_sequence_choices, false);
    type("cat ");
    // The count stays at two, so no third dialog was opened.
    EXPECT_EQ(dialogs.sequences.size(), 2u);
    EXPECT_EQ(wwi_state().codes, std::string("\x05 "));
    EXPECT_EQ(layout(), "cat  ###        cat cat  #        ");
}

TEST_F(Wwi, PluralRequestWritesThePluralKeyAfterTheWord) {
    g_index["city"] = core({3});
    // Byte 20 is the "\x14" that must turn up in g_icon_runs.
    it_plural_key[0] = 20;
    it_plural_key_len = 1;
    key(XK_F8);
    EXPECT_EQ(vl_plural_pending, 1);
    type("city ");
    // One picture for the word and one for the plural key, then four spaces instead of the usual
    // eight.
    EXPECT_EQ(layout(), "cities  ##    ");
    ASSERT_EQ(g_icon_runs.size(), 1u);
    EXPECT_EQ(g_icon_runs[0], "\x14");
    EXPECT_EQ(vl_plural_pending, 0);
    EXPECT_EQ(caret(), long(layout().size()));
    // Without a plural key only the four spaces stand in the separator's place.
    it_plural_key_len = 0;
    key(XK_F8);
    type("city ");
    EXPECT_EQ(layout(), "cities  ##    city#    ");
    // A word that is not written drops the request.
    key(XK_F8);
    type("cat ");
    // Otherwise the request would change the next word that is found.
    EXPECT_EQ(vl_plural_pending, 0);
}

TEST_F(Wwi, CoreOnlyWritesAWordOfAnActivityAsText) {
    make(3, "Animals");
    g_index["walk"] = act_key(3, 0, 1);
    g_index["run"] = seqs({act_key(3, 0, 2), core({4})});
    pref(pref_show_core_only_wwi, true);
    wwi_reset();
    EXPECT_EQ(wwi_core_only, 1);
    // "walk" has only an activity key and stays as text. "run" has one too, but its second
    // sequence is a core icon, and that one is written.
    type("walk run ");
    EXPECT_EQ(layout(), "walk run  #        ");
    // The look-up turns it off; the next Write with Icons page reads the choice again.
    wwi_core_only = 0;
    c().select_all();
    c().clear();
    type("walk ");
    EXPECT_EQ(layout(), "walk  #        ");
}

TEST_F(Wwi, MarksChooseThePhraseAndEscClearsThem) {
    g_index["big dog"] = core({1, 2});
    g_index["dog"] = core({2});
    type("big ");
    key(XK_F6);
    EXPECT_EQ(vl_phrase_start, 4);
    type("dog ");  // F6 without F7: nothing is written
    EXPECT_EQ(layout(), "big dog ");
    key(XK_Escape);
    EXPECT_EQ(vl_phrase_start, -1);
    EXPECT_EQ(vl_phrase_end, -1);
    c().set_sel(0, 0);
    key(XK_F6);
    c().set_sel(7, 7);
    key(XK_F7);
    type(",");
    EXPECT_EQ(g_looked_up.back(), "big dog,");
    // Nine spaces: eight for the comma and the one that already stood behind "dog", since the
    // comma was typed at position 7.
    EXPECT_EQ(layout(), "big dog  ##         ");
    EXPECT_EQ(vl_phrase_start, -1);
    EXPECT_EQ(vl_phrase_end, -1);
}

TEST_F(Wwi, LongWindowsAndAnUnreadyIndexLeaveTheCharacter) {
    g_index["dog"] = core({2});
    // Marks 300 characters apart: the window is too long.
    vl_put_text(std::string(300, 'a').c_str());
    c().set_sel(0, 0);
    key(XK_F6);
    c().set_sel(300, 300);
    key(XK_F7);
    type(" ");
    EXPECT_EQ(layout(), std::string(300, 'a') + " ");
    EXPECT_TRUE(g_looked_up.empty());
    // An index that cannot be made ready.
    key(XK_Escape);
    // The index is neither ready nor can it be made ready while doing_qvt is set, so the word
    // stays as typed and no look-up takes place.
    it_is_search_db = 0;
    search_db_stale = 1;
    doing_qvt = 1;
    type("dog ");
    EXPECT_EQ(layout(), std::string(300, 'a') + " dog ");
    EXPECT_TRUE(g_looked_up.empty());
    // Characters that end no word go on; so does a second separator.
    doing_qvt = 0;
    it_is_search_db = 1;
    search_db_stale = 0;
    type("x  ");
    // The first space ends "x" and looks it up. The second has no word in front of it.
    EXPECT_EQ(g_looked_up.size(), 1u);
}

TEST_F(Wwi, IconsOnlyLeavesThePictures) {
    pref(pref_show_icons_only_wwi, true);
    g_index["dog"] = core({2});
    type("a dog ");
    // "dog" is removed but its two spaces stay, which with the space after "a" makes three before
    // the picture.
    EXPECT_EQ(layout(), "a   #        ");
    EXPECT_EQ(caret(), long(layout().size()));
}

// ---- the phrase ring

TEST_F(Wwi, RingReplacesResetsAndDropsTheOldest) {
    struct Step {
        const char *word;
        // The position behind the ending character. The word's start is this minus its length:
        // "three " at 14 starts at 8, and "back " at 10 starts at 5, before the last start of 24.
        long caret;
        std::vector<std::string> ring;
    } steps[] = {
        {"one ", 4, {"one "}},
        {"One ", 4, {"one "}},  // the same start, equal ignoring case: kept
        {"uno ", 4, {"uno "}},  // the same start, another word: replaced
        {"two ", 8, {"uno ", "two "}},
        {"three ", 14, {"uno ", "two ", "three "}},
        {"four ", 19, {"uno ", "two ", "three ", "four "}},
        {"five ", 24, {"uno ", "two ", "three ", "four ", "five "}},
        {"six ", 28, {"two ", "three ", "four ", "five ", "six "}},  // at 5 the oldest goes
        {"back ", 10, {"back "}},  // the caret before the last start: emptied first
    };
    pref(pref_show_phrases_wwi, true);
    for (const Step &st : steps) {
        SCOPED_TRACE(st.word);
        // The word typed so that its ending character makes the stored caret st.caret.
        std::string w = st.word;
        c().select_all();
        c().clear();
        // Pads with spaces so that the caret lands on st.caret: for "two " at 8, four spaces,
        // "two" and the typed space. The document is rebuilt for each step, while the ring carries
        // over.
        vl_put_text(
            (std::string(size_t(st.caret) - w.size(), ' ') + w.substr(0, w.size() - 1)).c_str());
        type(" ");
        WwiState s = wwi_state();
        ASSERT_EQ(s.ring_count, int(st.ring.size()));
        for (size_t k = 0; k < st.ring.size(); k++) {
            EXPECT_EQ(s.ring[k], st.ring[k]) << k;
            EXPECT_GE(s.ring_start[k], 0);
        }
        // Slots that are not in use hold -1 as their start; the ring has five.
        for (size_t k = st.ring.size(); k < 5; k++) EXPECT_EQ(s.ring_start[k], -1);
    }
}

TEST_F(Wwi, ResetEmptiesEveryStateItem) {
    make(2, "Endings");
    g_links[2] = {{"s", "", 0, 0}};
    store(COMM_AREA, Bytes{4}, "dog");
    store(SPELL_AREA, Bytes{'L', 4}, "\x02");
    pref(pref_show_phrases_wwi, true);
    g_index["dog"] = core({4});
    // Answer 0 is the blank first item, which picks no key, so only the activity number remains
    // from the follow-up.
    dialogs.key_answers = {0};
    type("dog ");
    key(XK_F6);
    key(XK_F8);
    WwiState s = wwi_state();
    // Shows that there is something to clear; without it the checks after the reset could pass on
    // a state that was empty all along.
    ASSERT_EQ(s.activity, 2);
    ASSERT_EQ(s.ring_count, 1);
    wwi_reset();
    s = wwi_state();
    EXPECT_EQ(s.word, "");
    EXPECT_EQ(s.ring_count, 0);
    for (long start : s.ring_start) EXPECT_EQ(start, -1);
    EXPECT_EQ(s.activity, -1);
    EXPECT_EQ(vl_phrase_start, -1);
    EXPECT_EQ(vl_phrase_end, -1);
    EXPECT_EQ(vl_plural_pending, 0);
}

// ---- the activity follow-up

TEST_F(Wwi, FollowUpFindsTheActivityOfTheCoreIcons) {
    make(1, "One");
    make(70, "Seventy");
    make(5, "Five");
    make(6, "Six");
    // The label's leading spaces are dropped in the dialog, which lists it as "s" behind the blank
    // first item.
    for (int n : {1, 70, 5, 6}) g_links[n] = {{"  s", "", 0, 0}};
    struct Case {
        const char *what;
        Bytes icons;
        std::string core_msg;
        // One byte is the activity number itself. Two bytes are split by 64: {7, 2} is 6 + 1 * 64
        // = 70.
        Bytes area2;  // empty: no area-2 record
        // Here the number is two bytes, high byte first, so {0, 5} is activity 5. In the last case
        // it has no effect, because the icons have no core message.
        Bytes area6;
        int activity;
    } cases[] = {
        {"area 2, one byte", {10}, "cat", {1}, {}, 1},
        {"area 2, two bytes", {11}, "cow", {7, 2}, {}, 70},
        {"area 6 without area 2", {12}, "hen", {}, {0, 5}, 5},
        {"SET ACTIVITY, the last counts",
         {13},
         "pig" + set_activity(1) + set_activity(6),
         {},
         {},
         6},
        {"no message of its own", {14}, "", {}, {0, 5}, -1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        if (!k.core_msg.empty()) store(COMM_AREA, k.icons, k.core_msg);
        Bytes link{'L'};
        link.insert(link.end(), k.icons.begin(), k.icons.end());
        if (!k.area2.empty()) store(SPELL_AREA, link, bytes_str(k.area2));
        if (!k.area6.empty()) store(ACT_AREA, link, bytes_str(k.area6));
        // Puts the activity back to -1, so that a case which finds none is not answered by the
        // case before it.
        wwi_reset();
        size_t shown = dialogs.keys.size();
        std::string codes = std::string(1, char(k.icons[0] + 1)) + " ";
        wwi_sequence_written(codes);
        EXPECT_EQ(wwi_state().activity, k.activity);
        if (k.activity < 0) {
            EXPECT_EQ(dialogs.keys.size(), shown);
        } else {
            ASSERT_EQ(dialogs.keys.size(), shown + 1);
            const KeyChoiceRequest &r = dialogs.keys.back();
            EXPECT_EQ(r.title, "Activity Row Choices");
            EXPECT_EQ(r.cancel, "No Activity Key");
            EXPECT_EQ(r.items, (std::vector<std::string>{" ", "s"}));
            EXPECT_EQ(r.key.w, 80);
            EXPECT_EQ(r.key.h, 80);
        }
    }
    // Core Only reads no link records; an activity not in the list opens nothing.
    wwi_core_only = 1;
    wwi_reset();
    // Set again because wwi_reset has just read the preference, which is off. The code below is
    // icon 10, which does have a link to activity 1.
    wwi_core_only = 1;
    wwi_sequence_written(std::string(1, char(11)) + " ");
    EXPECT_EQ(wwi_state().activity, -1);
    wwi_core_only = 0;
    store(COMM_AREA, Bytes{15}, "ant");
    // Activity 9 was not made, so the link leads nowhere and the state stays at -1.
    store(SPELL_AREA, Bytes{'L', 15}, "\x09");
    wwi_sequence_written(std::string(1, char(16)) + " ");
    EXPECT_EQ(wwi_state().activity, -1);
}

TEST_F(Wwi, RowChoicesWithoutKeyLinksEndAtOnce) {
    make(2, "Empty");
    store(COMM_AREA, Bytes{4}, "dog");
    store(SPELL_AREA, Bytes{'L', 4}, "\x02");
    wwi_sequence_written(std::string(1, char(5)) + " ");
    // The activity is taken over although it has no keys; only the dialog is left out.
    EXPECT_EQ(wwi_state().activity, 2);
    EXPECT_TRUE(dialogs.keys.empty());
}

TEST_F(Wwi, ActivityKeysCompleteTheWordAndChain) {
    make(2, "Endings");
    make(3, "More endings");
    store(COMM_AREA, Bytes{4}, "dog");
    store(SPELL_AREA, Bytes{'L', 4}, "\x02");
    // The first key forms the plural and then sets activity 3, whose keys are offered next. That
    // item is what chains the two dialogs.
    put_key(2, 0, 0,
            "\xA4"
            "?" +
                set_activity(3),
            "plural");  // 63 PLURAL
    // The literal is split because a hex escape takes in all hex digits that follow, so "\xA47"
    // would not be the two bytes wanted.
    put_key(2, 0, 1,
            "\xA4"
            "7",
            "del");  // 55 DELETE-CHARACTER
    put_key(3, 0, 0, "gy", "");
    put_key(3, 0, 1,
            "\xA4"
            "8"
            "cat",
            "");  // 56 DELETE WORD, then a new word
    g_links[2] = {{"plural", "", 0, 0}, {"del", "", 0, 1}};
    g_links[3] = {{"", "", 0, 0}, {"", "", 0, 1}};
    g_index["dog"] = core({4});
    // The plural key, then in the next activity the key with no label.
    dialogs.key_answers = {1, 1};
    type("dog ");
    ASSERT_EQ(dialogs.keys.size(), 2u);
    // With empty labels the items are the words of the key messages; the deleting item in front of
    // "cat" is not shown.
    EXPECT_EQ(dialogs.keys[1].items, (std::vector<std::string>{" ", "gy", "cat"}));
    EXPECT_EQ(wwi_state().activity, 3);
    EXPECT_EQ(wwi_state().word, "dogs ");
    // Three pictures: the word, the plural key and the "gy" key. The last dialog's key sets no
    // activity, so no third one opens.
    EXPECT_EQ(layout(), "dogsgy  ###        ");
    EXPECT_EQ(caret(), long(layout().size()));

    // DELETE-CHARACTER takes one more character; DELETE WORD the whole word.
    c().select_all();
    c().clear();
    g_index["cats"] = core({4});
    dialogs.key_answers = {2};
    g_links[2] = {{"plural", "", 0, 0}, {"del", "", 0, 1}};
    type("cats ");
    EXPECT_EQ(layout(), "cat  ##        ");
    // "No Activity Key" leaves the word as it was.
    c().select_all();
    c().clear();
    // No answer is queued any more, so the dialog ends without a key.
    type("dog ");
    EXPECT_EQ(layout(), "dog  #        ");
}

// ---- the options dialog

TEST_F(Wwi, OptionsShowSizesAndToggleOnlyWhatChanged) {
    pref(pref_show_key_bg_wwi, false);
    pref(pref_show_phrases_wwi, true);
    bool instructions = pref_show_instructions(1) != 0;
    bNonUSInput = 1;
    // Key background on, then index 10; then Cancel.
    std::vector<bool> boxes = {instructions, true, false, false, false, true};
    // Each step is one change made in the dialog. -1 leaves the size alone, and an empty list
    // leaves the boxes alone.
    dialogs.options_steps = {{boxes, -1}, {{}, 10}};
    EXPECT_EQ(wwi_options_proc(), 0);
    ASSERT_EQ(dialogs.options.size(), 1u);
    const IconOptionsRequest &r = dialogs.options[0];
    EXPECT_EQ(r.title, "Write with Icons");
    ASSERT_EQ(r.checks.size(), 6u);
    EXPECT_EQ(r.checks[0].label, "Instructions on page");
    EXPECT_EQ(r.checks[3].label, "Core Only (NO Activity keys)");
    EXPECT_FALSE(r.checks[3].redraws);
    EXPECT_TRUE(r.checks[5].on);
    EXPECT_EQ(r.index, 4);
    // bNonUSInput selects millimetres. The opening text belongs to index 4, scale 1, and the
    // second to index 10.
    EXPECT_EQ(dialogs.option_texts,
              (std::vector<std::string>{"21.08 mm - 1 x", "52.58 mm - 2 1/2 x"}));
    // The 80 pixels of a key at scale 1, times 2.5.
    EXPECT_EQ(dialogs.option_previews[1].w, 200);
    EXPECT_EQ(vl_icon_scale, 2.5);
    EXPECT_EQ(pref_show_key_bg_wwi(1), 0);  // Cancel stores nothing

    // OK: the key background and icons-only boxes changed, and the index.
    dialogs.options.clear();
    dialogs.options_steps = {{{instructions, true, true, false, false, true}, 3}};
    dialogs.options_answer = 1;
    EXPECT_EQ(wwi_options_proc(), 1);
    EXPECT_EQ(pref_show_key_bg_wwi(1), 1);
    EXPECT_EQ(pref_show_icons_only_wwi(1), 1);
    // The preferences can only be flipped, so a box that did not change must be left alone;
    // flipping it anyway would have turned the phrases off here.
    EXPECT_EQ(pref_show_phrases_wwi(1), 1);
    EXPECT_EQ(pref_show_instructions(1) != 0, instructions);
    EXPECT_EQ(pref_icon_display_size(0, 1), 3);
    EXPECT_EQ(vl_icon_scale, 0.75);
    EXPECT_EQ(vl_key_background, 1);
    // The next opening starts from what was stored.
    dialogs.options_steps.clear();
    dialogs.options_answer = 0;
    wwi_options_proc();
    // The earlier index 10 was cancelled, so the dialog opens with the 3 that OK stored.
    EXPECT_EQ(dialogs.options.back().index, 3);
    EXPECT_TRUE(dialogs.options.back().checks[1].on);
}

// The last argument picks inches or millimetres and the middle one picks between two lists for
// each, which makes four.
TEST_F(Wwi, SizeTextsOfTheFourLists) {
    EXPECT_STREQ(wwi_size_text(5, 0, 0), "0.97 in - 1 1/4 x");
    EXPECT_STREQ(wwi_size_text(0, 1, 0), "0.34 in - 3/8 x");
    EXPECT_STREQ(wwi_size_text(2, 0, 1), "12.7 mm - 5/8 x");
    EXPECT_STREQ(wwi_size_text(10, 1, 1), "52.58 mm - 2 1/2 x");
    // An index past the end gives the last entry, the same text as index 10.
    EXPECT_STREQ(wwi_size_text(99, 1, 1), "52.58 mm - 2 1/2 x");
    EXPECT_EQ(wwi_scale_of(0), 0.4);
    EXPECT_EQ(wwi_scale_of(4), 1.0);
}

}  // namespace
