// The phone card's screens with a scripted card: the dial pad, the message list and view,
// and sending a text message.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/settings.h"
#include "tests/ui/setup_fixture.h"
#include "ui/Editor.h"
#include "ui/menu_fn.h"
#include "ui/phone.h"
#include "ui/phone_card.h"
#include "ui/phone_entry.h"

using namespace setup_test;

namespace {

struct FakeCard : PhoneCard {
    int call = 0, send_ok = 1;
    std::vector<std::pair<std::string, std::string>> messages;  // sender, text
    std::vector<std::string> dialled;
    std::string tones;
    int ends = 0;
    std::vector<int> deleted;
    std::vector<std::pair<std::string, std::string>> sent;
    std::vector<std::pair<int, int>> levels;
    int entry_seen = -1;

    int Present() override { return 1; }
    int CallActive() override { return call; }
    void Dial(const char *number) override {
        dialled.push_back(number);
        call = 1;
    }
    void SendEnd() override {
        ends++;
        call = 0;
    }
    void Tone(int ch) override { tones += char(ch); }
    void SetLevel(PhoneLevel which, int value) override { levels.push_back({which, value}); }
    int MessageCount() override { return int(messages.size()); }
    int Sender(int i, char *out, int max) override {
        if (i < 0 || i >= int(messages.size())) return PhoneCard::Sender(i, out, max);
        snprintf(out, size_t(max), "%s", messages[size_t(i)].first.c_str());
        return 1;
    }
    int ReadMessage(int i, char *out, int max) override {
        if (i < 0 || i >= int(messages.size())) return PhoneCard::ReadMessage(i, out, max);
        snprintf(out, size_t(max), "%s", messages[size_t(i)].second.c_str());
        return 1;
    }
    void DeleteMessage(int i) override {
        deleted.push_back(i);
        if (i >= 0 && i < int(messages.size())) messages.erase(messages.begin() + i);
    }
    int SendMessage(const char *address, const char *text) override {
        entry_seen = phone_text_entry_on();
        sent.push_back({address, text});
        return send_ok;
    }
};

class PhoneScreens : public SetupPages {
  protected:
    void SetUp() override {
        SetupPages::SetUp();
        phone_reset_for_test();
        globals.ResetDefaults(1);
        show_text_area(1);
        ASSERT_NE(workspace, nullptr);
        crntedit = workspace;
        phone_set_card(&card);
        // Pictures while the screens show: taken when Speak Display speaks their title.
        menu_set_say_hook_for_test([](const char *text) {
            on_say(text);
            if (strcmp(text, "Phone Dial Pad") == 0) save_png("phone-dial-pad.png");
            if (strcmp(text, "Select Text Message To View") == 0)
                save_png("phone-message-list.png");
            if (strncmp(text, "Text Message by: ", 17) == 0) save_png("phone-message-view.png");
        });
    }
    void TearDown() override {
        phone_reset_for_test();
        globals.ResetDefaults(1);
        editor_reset_for_test();
        SetupPages::TearDown();
    }
    static std::vector<InputItem> chars(const std::string &s) {
        std::vector<InputItem> v;
        for (char c : s) v.push_back(CH(uint8_t(c)));
        return v;
    }
    static std::vector<InputItem> operator_plus(std::vector<InputItem> a,
                                                const std::vector<InputItem> &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    FakeCard card;
};

TEST_F(PhoneScreens, NothingOpensWithoutACardOrDuringACall) {
    for (int present : {0, 1}) {
        phone_set_card(present ? &card : nullptr);
        card.call = present;
        getnext_reset_for_test();
        InputItem item = CH('1');
        getnext_script_for_test(&item, 1);
        phone_menu(0);
        phone_text_messages();
        phone_dial_menu();
        EXPECT_EQ(getnext_script_left_for_test(), 1) << present;
        EXPECT_TRUE(card.dialled.empty());
    }
}

TEST_F(PhoneScreens, DialPadTakesTypedKeysClearsDialsAndSendsTonesOnlyInACall) {
    // Typed digits and signs, a touch on the first key, Clear by its letter, Send: dialled.
    // Then in the call '3' is also a tone; Clear three times, Send ends the call; '4' again.
    run(operator_plus(chars("12*#0,"), {CH(1), CH('c'), CH('s'), CH('3'), CH('C'), CH('c'), CH('c'),
                                        CH('c'), CH('c'), CH('c'), CH('c'), CH('S'), CH('4'),
                                        FN(FN_SPEAK_DISPLAY), FN(FN_OK), CH('9')}),
        phone_dial_menu);
    EXPECT_EQ(card.dialled, (std::vector<std::string>{"12*#0,"}));
    EXPECT_EQ(card.tones, "3");
    EXPECT_EQ(card.ends, 1);
    EXPECT_STREQ(phone.number, "4");
    EXPECT_EQ(getnext_script_left_for_test(), 1);  // OK ended the pad
    EXPECT_EQ(phone_text_entry_on(), 0);
    EXPECT_EQ(menu_key_hook, nullptr);

    // At most 40 characters: the rest beep.
    getnext_reset_for_test();
    phone.number[0] = 0;
    int beeps = win.beeps;
    run(chars(std::string(45, '7')), phone_dial_menu);
    EXPECT_EQ(std::string(phone.number), std::string(40, '7'));
    EXPECT_EQ(win.beeps - beeps, 5);
    // Mic toggles the mute; the other letters choose nothing and beep.
    run({CH('m'), CH('x')}, phone_dial_menu);
    EXPECT_EQ(phone.mic_muted, 1);
    EXPECT_EQ(win.beeps - beeps, 6);
}

TEST_F(PhoneScreens, MessageListPagesWithSevenAndDeleteReadsTheNewCount) {
    for (int i = 0; i < 7; i++)
        card.messages.push_back({"S" + std::to_string(i), "text " + std::to_string(i)});
    // More Items to the second page, Prev Items back, Prev from the first to the last page;
    // its first row is message 6, deleted in its view; then the list's Cancel.
    run({FN(FN_MORE_ITEMS), CH('8'), CH('8'), CH('1'), CH('7'), CH('9')}, phone_text_messages);
    EXPECT_EQ(card.deleted, (std::vector<int>{6}));
    EXPECT_EQ(phone.message_count, 6);
    EXPECT_EQ(phone.first_message, 0);
    EXPECT_EQ(getnext_script_left_for_test(), 0);
    // With six, paging beeps; a row past the messages beeps.
    int beeps = win.beeps;
    run({FN(FN_MORE_ITEMS), CH('8'), FN(FN_SPEAK_DISPLAY), CH('9')}, phone_text_messages);
    EXPECT_EQ(win.beeps - beeps, 2);
    // None: nothing opens.
    card.messages.clear();
    getnext_reset_for_test();
    InputItem item = CH('9');
    getnext_script_for_test(&item, 1);
    phone_text_messages();
    EXPECT_EQ(getnext_script_left_for_test(), 1);
}

TEST_F(PhoneScreens, ReplySendsToTheSenderAndReturnsToTheList) {
    card.messages = {{"Ann", "Hello there"}, {"Bob", "Hi"}};
    // Second message, Reply, the text, its OK; the sent box's OK; the list's Cancel.
    run(operator_plus({CH('2'), FN(FN_SPEAK_DISPLAY), CH('6')},
                      operator_plus(chars("ok"), {FN(FN_OK), CH('8'), CH('9')})),
        phone_text_messages);
    EXPECT_EQ(card.sent, (std::vector<std::pair<std::string, std::string>>{{"Bob", "ok"}}));
    EXPECT_STREQ(msgbox_text, "Message Sent Successfully");
    EXPECT_EQ(getnext_script_left_for_test(), 0);
}

TEST_F(PhoneScreens, SendingAsksAddressAndTextAndRestoresTheInputMode) {
    status.set(10, 1, 2, 2);
    status.set_bit(10, 3, true);
    struct Case {
        const char *what;
        int ok;
        const char *box;
    };
    for (const Case &c : {Case{"sent", 1, "Message Sent Successfully"},
                          Case{"failed", 0, "Message Failed to Send"}}) {
        card.send_ok = c.ok;
        card.sent.clear();
        msgbox_text[0] = 0;
        run(operator_plus(
                chars("555"),
                operator_plus({FN(FN_OK)}, operator_plus(chars("yes"), {FN(FN_OK), CH('8')}))),
            [] { phone_menu(0); });
        EXPECT_EQ(card.sent, (std::vector<std::pair<std::string, std::string>>{{"555", "yes"}}))
            << c.what;
        EXPECT_STREQ(msgbox_text, c.box) << c.what;
        EXPECT_EQ(status.get(10, 1, 2), 2u) << c.what;
        EXPECT_TRUE(status.bit(10, 3)) << c.what;
    }
    // An empty address ends before the text.
    card.sent.clear();
    run({FN(FN_OK), CH('x')}, [] { phone_menu(0); });
    EXPECT_TRUE(card.sent.empty());
    EXPECT_EQ(getnext_script_left_for_test(), 1);
    getnext_reset_for_test();
    // The address takes at most 20 characters.
    run(operator_plus(chars(std::string(25, '1')),
                      operator_plus({FN(FN_OK)}, {CH('t'), FN(FN_OK), CH('8')})),
        [] { phone_menu(0); });
    ASSERT_EQ(card.sent.size(), 1u);
    EXPECT_EQ(card.sent[0].first, std::string(20, '1'));
}

// The value area of a cell as drawn now.
std::vector<uint32_t> value_area(int position) {
    int x = 54 + 91 * (position & 15), y = 48 + 72 * (position >> 4);
    std::vector<uint32_t> px;
    for (int j = y + 36; j <= y + 59; j++)
        for (int i = x + 49; i <= x + 216; i++) px.push_back(disp_pixel(i, j));
    return px;
}
// The Headset Volume value as the menu shows it when Speak Display speaks its title.
std::vector<uint32_t> g_headset_seen;
std::vector<uint32_t> headset_shown(std::vector<InputItem> items) {
    g_headset_seen.clear();
    menu_set_say_hook_for_test([](const char *text) {
        on_say(text);
        if (strcmp(text, "Phone Configuration") == 0) g_headset_seen = value_area(0x03);
    });
    items.push_back(FN(FN_SPEAK_DISPLAY));
    getnext_reset_for_test();
    getnext_script_for_test(items.data(), int(items.size()));
    phone_config_menu();
    return g_headset_seen;
}
std::vector<uint32_t> drawn_value(int position, const char *text) {
    menu_draw_value(position, text);
    return value_area(position);
}

TEST_F(PhoneScreens, ConfigurationWithACardHandsLevelsInACallAndShowsHeadsetSteps) {
    const InputItem MORE = FN(FN_MORE_ITEMS);
    struct Case {
        std::vector<InputItem> items;
        const char *shows;
    };
    for (const Case &c : {Case{{MORE}, "1"}, Case{{MORE, CH('4')}, "2"},
                          Case{{MORE, FN(FN_DOWN), CH('4')}, "10"}}) {
        std::vector<uint32_t> seen = headset_shown(c.items);
        EXPECT_EQ(seen, drawn_value(0x03, c.shows)) << c.shows;
    }
    EXPECT_TRUE(card.levels.empty());
    card.call = 1;
    run({CH('4'), MORE, CH('5')}, phone_config_menu);
    EXPECT_EQ(card.levels, (std::vector<std::pair<int, int>>{{PL_MIC, 6}, {PL_TONE_OUT, 3}}));
    // During a call the headset steps are not shown.
    std::vector<uint32_t> seen = headset_shown({MORE, CH('4')});
    EXPECT_EQ(seen, drawn_value(0x03, "1"));
}

}  // namespace
