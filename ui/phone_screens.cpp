// The phone card's own screens: sending a text message, the list and view of the stored
// messages and the dial pad. They open only with a card present and no call active, which
// never happens in this system (no card); the screens are complete for a card that answers.

#include <cstdio>
#include <cstring>

#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "speech/audp.h"
#include "ui/menu.h"
#include "ui/menu_fn.h"
#include "ui/phone.h"
#include "ui/phone_card.h"
#include "ui/phone_entry.h"
#include "vocabulary/smblx_modes.h"
#include "vocabulary/store_text.h"

namespace {

// Prompt numbers: each one goes to prompt_text or msgbox_id, or stands in a menu row as its label.
// P_MESSAGE_BY is a format string that view_message fills with the sender.
enum : int {
    P_OFF = 497,
    P_ON = 498,
    P_MORE = 583,
    P_PREV = 651,
    P_REPLY = 1287,
    P_DELETE = 1289,
    P_MESSAGE_LIST = 1291,
    P_SEND = 1292,
    P_PHONE_CONFIG = 1293,
    P_TEXT_MESSAGES = 1294,
    P_CLEAR = 1295,
    P_DIAL_PAD = 1296,
    P_ENTER_ADDRESS = 1298,
    P_ENTER_TEXT = 1299,
    P_SENT = 1300,
    P_NOT_SENT = 1301,
    P_SENDING = 1305,
    P_MESSAGE_BY = 1330,
    P_MIC = 1311,
};
// pad_fn_hook compares against both codes. FN_OK_CODE is also the key the text entries in
// send_text are given.
constexpr int FN_OK_CODE = 129, FN_CANCEL_CODE = 112;
// Lengths without the NUL, so each buffer built from them adds one.
constexpr int ADDRESS_MAX = 20;
constexpr int SENDER_MAX = 64;
// Must equal the number of message_row rows in kMessageList: paging moves by this step while
// message_of counts on row keys 1 to 6.
constexpr int PER_PAGE = 6;

// Reported by phone_text_entry_on: 1 only while the pad's own hooks take the keys, and back to 0
// while from_pad runs another menu.
int g_dial_pad_running = 0;

// ---- sending

// Asks for the text and sends it to address (asked first when empty).
void send_text(const char *address) {
    char to[ADDRESS_MAX + 1] = "";
    // view_reply passes the sender, so only the text is asked for. phone_menu passes null, and an
    // entry that fails or stays empty then returns before anything is sent.
    if (address && *address) {
        snprintf(to, sizeof to, "%s", address);
    } else if (!store_enter_text(ADDRESS_MAX, to, nullptr, FN_OK_CODE, prompt_text(P_ENTER_ADDRESS),
                                 0, 0, 1, 1) ||
               !to[0]) {
        return;
    }
    char text[PHONE_MESSAGE_MAX + 1] = "";
    if (!store_enter_text(PHONE_MESSAGE_MAX, text, nullptr, FN_OK_CODE, prompt_text(P_ENTER_TEXT),
                          0, 0, 4, 1))
        return;
    // The notice stays up for the length of the SendMessage call and is closed before the result
    // box, so the two are never open together.
    Notice wait;
    wait.Open(prompt_text(P_SENDING), 0);
    int sent = phone_card().SendMessage(to, text);
    wait.Close();
    msgbox_id(MSGBOX_OK, sent ? P_SENT : P_NOT_SENT);
}

// ---- the message list and view

int g_viewed = -1;
// Filled by view_message before its menu runs and read by view_reply as the address. It has to
// outlive the call because row handlers receive only an event and a position.
char g_sender[SENDER_MAX + 1] = "";

// Paints the message box over the whole text area: fill, frame, then the text wrapped inside the
// frame. The corners belong to the box, hence the +1 in the invalidated size: 548 - 54 + 1 = 495
// pixels wide.
void draw_message() {
    disp_fill_rect(54, 48, 548, 239, 247);
    {
        ScreenDC dc;
        disp_line(dc, 54, 48, 548, 48, 0);
        disp_line(dc, 54, 239, 548, 239, 0);
        disp_line(dc, 54, 48, 54, 239, 0);
        disp_line(dc, 548, 48, 548, 239, 0);
    }
    disp_invalidate(54, 48, 548 - 54 + 1, 239 - 48 + 1);
    disp_text(247, 0, 4, phone.message, Rect{58, 52, 545, 236}, DT_WORDBREAK, 0);
}

// The view has no row for the text itself, so the Reply row paints it along with its own draw
// event. Choosing the row paints it again, runs the entry and then leaves the view through
// in_menu.
void view_reply(int event, int) {
    if (event == ME_DRAW) draw_message();
    if (event != ME_ACTIVATE) return;
    draw_message();
    send_text(g_sender);
    in_menu = 0;
}

// The count is read again from the card instead of being lowered by one, so it stays true if the
// card kept the message. message_row relies on the new count as soon as the view returns.
void view_delete(int event, int) {
    if (event != ME_ACTIVATE) return;
    phone_card().DeleteMessage(g_viewed);
    phone.message_count = phone_card().MessageCount();
    in_menu = 0;
}

const DevMenuRow kMessageView[3] = {
    {view_reply, P_REPLY, 0x06, 6, 0x00},
    {view_delete, P_DELETE, 0x16, 7, 0x00},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// Sender and text must be loaded before menu_run, because the title is built from g_sender and the
// first draw reads phone.message. The text buffer is shared, so opening another message replaces
// it.
void view_message(int index) {
    g_viewed = index;
    phone_card().Sender(index, g_sender, sizeof g_sender);
    phone_card().ReadMessage(index, phone.message, sizeof phone.message);
    char title[MAX_MENU_MSG + 1];
    snprintf(title, sizeof title, prompt_text(P_MESSAGE_BY), g_sender);
    menu_run(kMessageView, 3, title, 1, 1, 0);
}

// The message a list row shows: the rows carry keys 1..6.
int message_of(int position) {
    // Finds the row by position and turns its key into an index: with first_message 6, the row
    // with key 4 shows message 6 + 4 - 1 = 9. The result may lie past the last message, so the
    // caller checks it against message_count.
    for (int i = 0; menutab && i < menu_rows; i++)
        if (menutab[i].position == position) return phone.first_message + menutab[i].key - 1;
    return -1;
}

// One handler serves the six message rows. It looks the message up afresh on each event, so paging
// needs only a new first_message and a redraw.
void message_row(int event, int position) {
    int i = message_of(position);
    bool there = i >= 0 && i < phone.message_count;
    char sender[SENDER_MAX + 1] = "";
    if (there) phone_card().Sender(i, sender, sizeof sender);
    if (event == ME_DRAW) {
        // The low four bits of a position are the column and the high bits the row, in cells of 91
        // by 72 pixels. Position 0x13 gives x = 54 + 273 = 327 and y = 48 + 72 = 120.
        int x = 54 + 91 * (position & 15), y = 48 + 72 * (position >> 4);
        if (!there) {
            // A row past the last message is blanked, or a short last page would keep the labels
            // of the page before it.
            disp_fill_rect(x, y, x + 266, y + 67, 247);
            return;
        }
        for (int r = 0; r < menu_rows; r++)
            if (menutab[r].position == position) menu_draw_label(r, sender, 0, 0);
        return;
    }
    if (event == ME_SPEAK && there) menu_speak_text(sender);
    if (event != ME_ACTIVATE) return;
    if (!there) {
        io_beep();
        return;
    }
    view_message(i);
    // The view may have deleted the message. With none left the list closes too, as there is
    // nothing to show.
    if (phone.message_count <= 0) {
        in_menu = 0;
        return;
    }
    // Deleting the only message of the last page leaves first_message past the end. With 7
    // messages and page start 6, the count drops to 6 and the start becomes (5 / 6) * 6 = 0.
    if (phone.first_message >= phone.message_count)
        phone.first_message = ((phone.message_count - 1) / PER_PAGE) * PER_PAGE;
    menu_redraw(1);
}

// Moves one page and wraps at both ends, keeping first_message a multiple of PER_PAGE. With 13
// messages the pages start at 0, 6 and 12: forward from 12 gives 18, which wraps to 0, and back
// from 0 gives -6, which wraps to (12 / 6) * 6 = 12. A single page only beeps.
void list_page(int event, bool forward) {
    if (event != ME_ACTIVATE) return;
    int n = phone.message_count;
    if (n <= PER_PAGE) {
        io_beep();
        return;
    }
    int first = phone.first_message + (forward ? PER_PAGE : -PER_PAGE);
    if (first >= n) first = 0;
    if (first < 0) first = ((n - 1) / PER_PAGE) * PER_PAGE;
    phone.first_message = first;
    menu_redraw(1);
}

void list_more(int event, int) {
    list_page(event, true);
}
void list_prev(int event, int) {
    list_page(event, false);
}

constexpr uint8_t W = 0x07;
const DevMenuRow kMessageList[9] = {
    {message_row, -1, 0x00, 1, W},
    {message_row, -1, 0x10, 2, W},
    {message_row, -1, 0x20, 3, W},
    {message_row, -1, 0x03, 4, W},
    {message_row, -1, 0x13, 5, W},
    {message_row, -1, 0x23, 6, W},
    {list_more, P_MORE, 0x06, 7, 0x00},
    {list_prev, P_PREV, 0x16, 8, 0x00},
    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// ---- the dial pad

void draw_number() {
    // The box grows upward from a fixed bottom edge at 114, so a taller font moves only the top.
    int h = font_height(5);
    int top = 110 - h;
    disp_fill_rect(511, top, 685, 114, 255);
    {
        ScreenDC dc;
        disp_line(dc, 511, top, 685, top, 0);
        disp_line(dc, 511, 114, 685, 114, 0);
        disp_line(dc, 511, top, 511, 114, 0);
        disp_line(dc, 685, top, 685, 114, 0);
    }
    disp_invalidate(511, top, 685 - 511 + 1, 114 - top + 1);
    disp_text(255, 0, 5, phone.number, Rect{514, top + 1, 683, 114},
              DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_OWN_ELLIPSIS, 0);
}

// The characters of the pad's keys, by position.
struct PadKey {
    uint8_t position;
    char ch;
};
// The high digit of a position is the row and the low digit the column, so 1, 4, 7 run down column
// 0. Positions must match the pad_key_row rows of kDialPad, since pad_char finds the character by
// them.
const PadKey kPadKeys[13] = {
    {0x00, '1'}, {0x10, '4'}, {0x20, '7'}, {0x01, '2'}, {0x11, '5'}, {0x21, '8'}, {0x02, '3'},
    {0x12, '6'}, {0x22, '9'}, {0x03, '*'}, {0x13, '0'}, {0x23, '#'}, {0x04, ','},
};

char pad_char(int position) {
    for (const PadKey &k : kPadKeys)
        if (k.position == position) return k.ch;
    return 0;
}

// menu_draw_label wants a row index while handlers get a position; this translates. -1 means no
// menu table or no such row.
int row_at(int position) {
    for (int r = 0; menutab && r < menu_rows; r++)
        if (menutab[r].position == position) return r;
    return -1;
}

// Both a chosen pad row and a typed character end here, so the length check, the tone and the
// redraw are the same for the two.
void pad_key_row(int event, int position) {
    char text[2] = {pad_char(position), 0};
    if (event == ME_DRAW) {
        menu_draw_label(row_at(position), text, 0, 0);
        return;
    }
    if (event == ME_SPEAK) menu_speak_text(text);
    if (event != ME_ACTIVATE) return;
    size_t n = strlen(phone.number);
    // The buffer holds 40 characters and the NUL. At n = 39 the character goes to index 39 and the
    // NUL to 40; at n = 40 the key beeps and neither stores nor sends a tone.
    if (n >= size_t(PHONE_NUMBER_MAX)) {
        io_beep();
        return;
    }
    phone.number[n] = text[0];
    phone.number[n + 1] = 0;
    if (phone_card().CallActive()) phone_card().Tone(text[0]);
    draw_number();
}

// "&Mic: ON" while the microphone is live, "&Mic: OFF" while it is muted.
void mic_row(int event, int position) {
    // The flag flips before the label is built, so the text drawn already shows the new state.
    if (event == ME_ACTIVATE) phone.mic_muted = !phone.mic_muted;
    char text[32];
    snprintf(text, sizeof text, "%s: %s", prompt_text(P_MIC),
             prompt_text(phone.mic_muted ? P_OFF : P_ON));
    if (event == ME_ACTIVATE || event == ME_DRAW) {
        int x = 54 + 91 * (position & 15), y = 48 + 72 * (position >> 4);
        // The button picture is drawn again first to wipe the old label, as ON and OFF differ in
        // width.
        draw_bitmap_res(x, y, 88, 68, 122, 0, 0, 0);
        menu_draw_label(row_at(position), text, 0, 1);
    }
    if (event == ME_SPEAK) menu_speak_text(text);
}

// One key does both jobs: with digits entered it dials, with an empty number it sends the card's
// SendEnd. The number stays after dialling, so it must be cleared before this key reaches SendEnd.
void send_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    if (phone.number[0])
        phone_card().Dial(phone.number);
    else
        phone_card().SendEnd();
}

// Takes off the last character only, so "123" becomes "12". An empty number is left alone and just
// redrawn.
void clear_row(int event, int) {
    if (event != ME_ACTIVATE) return;
    size_t n = strlen(phone.number);
    if (n) phone.number[n - 1] = 0;
    draw_number();
}

void pad_key_hook(int c);
void pad_fn_hook(int code);

// A menu opened from the pad runs with the engine's own key handling.
void from_pad(void (*menu)()) {
    menu_key_hook = nullptr;
    menu_fn_hook = nullptr;
    g_dial_pad_running = 0;
    menu();
    g_dial_pad_running = 1;
    menu_key_hook = pad_key_hook;
    menu_fn_hook = pad_fn_hook;
}

void messages_row(int event, int) {
    if (event == ME_ACTIVATE) from_pad(phone_text_messages);
}

void config_row(int event, int) {
    if (event == ME_ACTIVATE) from_pad(phone_config_menu);
}

// Besides closing the pad, this row paints the number box on its draw event, so drawing the menu's
// rows also brings the number back.
void pad_ok_row(int event, int position) {
    if (event == ME_DRAW) draw_number();
    menu_item_close(event, position);
}

constexpr uint8_t A = MS_ACCEL;
// The key column is 0 throughout, because pad_key_hook maps typed characters to rows itself. The
// rows marked with A are meant to be reached by letter.
const DevMenuRow kDialPad[19] = {
    {pad_key_row, -1, 0x00, 0, 0},
    {pad_key_row, -1, 0x10, 0, 0},
    {pad_key_row, -1, 0x20, 0, 0},
    {pad_key_row, -1, 0x01, 0, 0},
    {pad_key_row, -1, 0x11, 0, 0},
    {pad_key_row, -1, 0x21, 0, 0},
    {pad_key_row, -1, 0x02, 0, 0},
    {pad_key_row, -1, 0x12, 0, 0},
    {pad_key_row, -1, 0x22, 0, 0},
    {pad_key_row, -1, 0x03, 0, 0},
    {pad_key_row, -1, 0x13, 0, 0},
    {pad_key_row, -1, 0x23, 0, 0},
    {pad_key_row, -1, 0x04, 0, 0},
    {mic_row, P_MIC, 0x14, 0, A},
    {send_row, P_SEND, 0x24, 0, A},
    {clear_row, P_CLEAR, 0x15, 0, A},
    {messages_row, P_TEXT_MESSAGES, 0x25, 0, A},
    {config_row, P_PHONE_CONFIG, 0x16, 0, A},
    {pad_ok_row, P_OK, 0x26, 0, MS_PAGE_END},
};

// Typed characters while the pad runs: a digit, '*', '#' or ',' presses its key, a letter
// chooses a row by its accelerator; a touched row comes as its index from 1.
void pad_key_hook(int c) {
    if (c >= 1 && c < ' ') {
        // Touch index 1 is the row at menu_first. The bound and the handler are checked before the
        // call, so an index past the table only beeps.
        int row = menu_first + c - 1;
        if (row < menu_rows && menutab[row].handler)
            menutab[row].handler(ME_ACTIVATE, menutab[row].position);
        else
            io_beep();
        return;
    }
    for (const PadKey &k : kPadKeys)
        if (k.ch == c) {
            pad_key_row(ME_ACTIVATE, k.position);
            return;
        }
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        menu_accel_key(c);
        return;
    }
    io_beep();
}

// OK and Cancel end the pad; their characters would be digits here.
void pad_fn_hook(int code) {
    if (code == FN_OK_CODE || code == FN_CANCEL_CODE)
        in_menu = 0;
    else if (code == FN_SPEAK_DISPLAY)
        menu_speak_all();
}

}  // namespace

int phone_text_entry_on() {
    return g_dial_pad_running;
}

void phone_menu(int) {
    if (!phone_card_idle()) return;
    // Outside a menu the toolbox and entry mode the entries change are put back after.
    bool outside = !in_menu;
    InputModeRec mode;
    if (outside) input_mode_save(&mode);
    send_text(nullptr);
    if (outside) input_mode_restore(&mode);
}

// The count is fetched on each opening and the list starts at its first page. With no messages it
// returns without opening a menu.
void phone_text_messages() {
    if (!phone_card_idle()) return;
    phone.message_count = phone_card().MessageCount();
    if (phone.message_count <= 0) return;
    phone.first_message = 0;
    menu_run(kMessageList, 9, prompt_text(P_MESSAGE_LIST), 1, 1, 0);
}

void phone_dial_menu() {
    if (!phone_card_idle()) return;
    // The previous hooks and flag are saved and put back, so the pad can be opened while another
    // menu has its own hooks. They must be set before menu_run, which returns only when the pad
    // has closed.
    void (*key_hook)(int) = menu_key_hook;
    void (*fn_hook)(int) = menu_fn_hook;
    int was = g_dial_pad_running;
    menu_key_hook = pad_key_hook;
    menu_fn_hook = pad_fn_hook;
    g_dial_pad_running = 1;
    menu_run(kDialPad, 19, prompt_text(P_DIAL_PAD), 1, 1, 0);
    g_dial_pad_running = was;
    menu_key_hook = key_hook;
    menu_fn_hook = fn_hook;
}
