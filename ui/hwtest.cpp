// The "Hardware Tests" menu and its tests: touch screen, keys and switches, serial ports,
// speech and amplifier, display colours, key lights, power-down and the phone. Most of the
// hardware is absent on the PC: the tests run as on the device and the register writes have
// no effect. Several pages run their test loop inside the draw event of their only row.

#include "ui/hwtest.h"

#include <cstdio>
#include <cstring>

#include "access/scan_wait.h"
#include "access/serial.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/stubs.h"
#include "runtime/timers.h"
#include "runtime/toolbox_keys.h"
#include "speech/Speech.h"
#include "speech/audp.h"
#include "speech/digspch.h"
#include "speech/spch_say.h"
#include "ui/debug.h"
#include "ui/menu.h"
#include "ui/phone.h"
#include "ui/setup_cancel.h"
#include "ui/setup_links.h"
#include "vocabulary/keytab.h"

// Shows the diagnostic pages for the device's hardware and runs each test from its menu row.
// hardware_tests_menu opens the top table, whose handlers act at once, open a further page, or
// poll ReadKey in a loop of their own that calls IdlePump when idle. The touch and key light loops
// clear in_menu when they end, so their pages close with them; the switch test restores the saved
// menu instead. The speech page works on the live settings in status, so it saves volumes and
// voice on entry and puts them back when its menu returns.
int switch_test_running = 0;
// Set by a successful recording and cleared whenever the speech page opens, so one from an earlier
// visit is not offered again.
int hwtest_recording_made = 0;

namespace {

enum : int {
    P_MORE = 583,
    P_WAIT = 236,
    P_IO_TEST = 752,
    P_SERIAL_FAILED = 755,
    P_SERIAL_PASSED = 756,
    P_SPEECH_AMP = 757,
    P_TOUCHSCREEN = 762,
    P_LCD = 765,
    P_KEYBOARD_LED = 766,
    P_HW_TESTS = 749,
};
// Function codes from the key definitions, not ReadKey results. FN_OK_CODE and ROW_KEY_SECOND are
// both 129 but are compared with different things: a key's definition and the key itself.
constexpr int FN_CANCEL_CODE = 112, FN_OK_CODE = 129;
constexpr int ROW_KEY_FIRST = 128, ROW_KEY_SECOND = 129;
constexpr int MSG_YES = 6;
constexpr uint8_t B = 0x07, V = 0x17;
// Index of hw_listen in kSpeechAmp, with which hw_record draws that row; it must follow the table
// if rows move.
constexpr int LISTEN_ROW = 5;

// The display's rectangle on the face (inclusive): the touch screen's area.
constexpr int DISP_L = 50, DISP_T = 22, DISP_R = 689, DISP_B = 261;

void hardware_stub() {
    stub_noop();
}

// Draws the value on any event that is not speak or prompt, so a row handler can change its
// setting and pass on the same ME_ACTIVATE to show the result.
void value_event(int event, int position, const char *text) {
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else
        menu_draw_value(position, text);
}

void value_number(int event, int position, int n) {
    char buf[16];
    snprintf(buf, sizeof buf, "%d", n);
    value_event(event, position, buf);
}

// A device key's definition in the current layout, as the touch screen test reads it: the
// toolbox key's two bytes with the toolbox open, else the spelling layer.
void spelling_definition(int key, int *fn, int *ch) {
    *fn = *ch = 0;
    if (status.bit(10, 3)) {
        uint8_t e[4];
        toolbox_key_entry(key, e);
        *fn = e[0];
        *ch = e[1];
        return;
    }
    // In the spelling layer the flag decides which of the two results is set, and the other stays
    // 0. With the toolbox open both bytes are passed back.
    const uint8_t *rec = keytab[key];
    if (rec[KEYREC_FLAGS] & KEYF_SPELLFUN)
        *fn = rec[KEYREC_SPELL];
    else
        *ch = rec[KEYREC_SPELL];
}

// ---- Touchscreen Test

int g_touch_running = 0;

void touch_clear() {
    disp_fill_rect(DISP_L, DISP_T, DISP_R, DISP_B, 246);
    menu_redraw(0);
}

// A 5 x 5 dot centred on the point, clipped to the display.
void touch_dot(int x, int y) {
    // At x = 51 the dot spans 50 to 53 instead of 49 to 53. A point further out, such as x = 40,
    // gives l = 50 and r = 42, and the test below draws nothing.
    int l = x - 2 < DISP_L ? DISP_L : x - 2, r = x + 2 > DISP_R ? DISP_R : x + 2;
    int t = y - 2 < DISP_T ? DISP_T : y - 2, b = y + 2 > DISP_B ? DISP_B : y + 2;
    if (l <= r && t <= b) disp_fill_rect(l, t, r, b, 29);
}

// Ends on the Cancel or OK function, on '9' or on the second row's key; '8' or the first row's key
// clears, in line with keys 8 and 9 of kTouchPage. The pointer is asked in each turn, so holding
// it leaves a trail of dots.
void touch_loop() {
    for (;;) {
        int key = ReadKey(0);
        // 0 with a PC key waiting is that key's word, not a device key.
        if (key >= 0 && key < 128 && !(key == 0 && last_pc_key)) {
            int fn, ch;
            spelling_definition(key, &fn, &ch);
            if (fn == FN_CANCEL_CODE || fn == FN_OK_CODE || ch == '9') return;
            if (ch == '8') touch_clear();
        } else if (key == ROW_KEY_SECOND) {
            return;
        } else if (key == ROW_KEY_FIRST) {
            touch_clear();
        }
        int x, y;
        if (io_mouse_held(&x, &y)) touch_dot(x, y);
        IdlePump();
    }
}

void touch_row(int event, int position) {
    // touch_clear redraws the menu while the loop runs, which can bring a draw event back here;
    // without g_touch_running a second loop would start inside the first. The row at position 19
    // starts none.
    if (event != ME_DRAW || position != 20 || g_touch_running) return;
    g_touch_running = 1;
    touch_loop();
    g_touch_running = 0;
    in_menu = 0;
}

const DevMenuRow kTouchPage[2] = {
    {touch_row, 751, 19, 8, 0x00},
    {touch_row, P_CANCEL, 20, 9, MS_PAGE_END},
};

void hw_touchscreen(int event, int) {
    if (event == ME_ACTIVATE) menu_run(kTouchPage, 2, prompt_text(P_TOUCHSCREEN), 1, 1, 0);
}

// ---- Switch Test

struct SwitchBox {
    const char *label;
    int x1, y1, x2, y2;
};
enum {
    BOX_TOOLS,
    BOX_STATUS,
    BOX_USER,
    BOX_SELECT,
    BOX_UP,
    BOX_DOWN,
    BOX_LEFT,
    BOX_RIGHT,
    BOX_EARPHONE,
    BOXES
};
const SwitchBox kBoxes[BOXES] = {
    {"TOOLS", 56, 63, 139, 121},
    {"STATUS", 56, 122, 139, 180},
    {"USER", 56, 181, 139, 239},
    {"SELECT &\nSWITCH-B SELECT", 329, 125, 412, 183},
    {"UP &\nSWITCH-A OFF/ON", 329, 49, 412, 107},
    {"DOWN &\nSWITCH-A SELECT", 329, 201, 412, 259},
    {"LEFT", 228, 125, 311, 183},
    {"RIGHT &\nSWITCH-B OFF/ON", 430, 125, 513, 183},
    {"EARPHONE", 601, 49, 684, 107},
};

// The inner box of 75 x 50, lit or dark, with its label.
void draw_switch_inner(int box, bool lit) {
    const SwitchBox &b = kBoxes[box];
    int x = b.x1 + 4, y = b.y1 + 4, fill = lit ? 29 : 247;
    // The fill takes inclusive corners, hence 74 and 49 for a box of 75 x 50, while the text
    // rectangle ends one past them.
    disp_fill_rect(x, y, x + 74, y + 49, fill);
    disp_text(fill, lit ? 255 : 0, 0, b.label, Rect{x, y, x + 75, y + 50},
              DT_WORDBREAK | DT_VCENTER | DT_CENTER, 0);
}

void draw_switch_box(int box, bool lit) {
    const SwitchBox &b = kBoxes[box];
    {
        ScreenDC dc;
        disp_line(dc, b.x1, b.y1, b.x2, b.y1, 0);
        disp_line(dc, b.x1, b.y2, b.x2, b.y2, 0);
        disp_line(dc, b.x1, b.y1, b.x1, b.y2, 0);
        disp_line(dc, b.x2, b.y1, b.x2, b.y2, 0);
    }
    disp_invalidate(b.x1, b.y1, b.x2 - b.x1 + 1, b.y2 - b.y1 + 1);
    draw_switch_inner(box, lit);
}

// Whether a key press is the OK function or the character '8' in the layout in force.
bool switch_test_end_key(int key) {
    if (key < 0 || key >= 128) return false;
    if (status.bit(10, 3)) {
        uint8_t e[4];
        toolbox_key_entry(key, e);
        // The function byte wins: the character counts only when that byte is 0. '8' ends the test
        // because the page's OK row has key 8.
        return e[0] == FN_OK_CODE || (!e[0] && e[1] == '8');
    }
    const uint8_t *rec = keytab[key];
    switch (status.get(10, 1, 2)) {
        case 2:
            return rec[KEYREC_SEMBLEX] == FN_OK_CODE;
        case 3:
            return (rec[KEYREC_FLAGS] & KEYF_COMPFUN) ? rec[KEYREC_COMP] == FN_OK_CODE
                                                      : rec[KEYREC_COMP] == '8';
        default:
            return (rec[KEYREC_FLAGS] & KEYF_SPELLFUN) ? rec[KEYREC_SPELL] == FN_OK_CODE
                                                       : rec[KEYREC_SPELL] == '8';
    }
}

const DevMenuRow kSwitchPage[1] = {
    {menu_noop_item, P_OK, 38, 8, MS_PAGE_END},
};

void switch_loop() {
    static const int kSwitchBox[5][2] = {
        {1, BOX_SELECT}, {2, BOX_UP}, {4, BOX_DOWN}, {8, BOX_LEFT}, {16, BOX_RIGHT}};
    int light = io_light_source();
    for (;;) {
        int key = ReadKey(1);
        if (key != -1) {
            // -1 is sorted out before the mask, as its low bits would read as a release. Bit
            // 0x8000 marks a release: 0x80D1 is the release of key 209, which darkens STATUS.
            int code = key & 0xFFFF;
            bool release = (code & 0x8000) != 0;
            int k = code & 0x7FFF;
            if (k >= 208 && k <= 210) {
                // Codes 208, 209 and 210 reach TOOLS, STATUS and USER by the order of the enum, so
                // these three must stay consecutive.
                draw_switch_inner(BOX_TOOLS + (k - 208), !release);
            } else if (release) {
                // Releases of the other keys end nothing and say nothing.
            } else if (k == ROW_KEY_FIRST || switch_test_end_key(k)) {
                return;
            } else {
                io_beep();
            }
            continue;
        }
        int ev = scan_get_switch();
        if (ev != -1) {
            bool release = (ev & 0x8000) != 0;
            // One event may carry several bits, so all five are checked: 0x8006 darkens UP and
            // DOWN together.
            for (const auto &s : kSwitchBox)
                if (ev & s[0]) draw_switch_inner(s[1], !release);
            continue;
        }
        IdlePump();
        // Reached only when no key or switch event is waiting, as both branches above continue.
        // The box is redrawn on a change alone, not in each idle turn.
        int now = io_light_source();
        if (now != light) {
            light = now;
            draw_switch_inner(BOX_EARPHONE, light != 0);
        }
    }
}

void hw_switch(int event, int) {
    if (event != ME_ACTIVATE) return;
    MenuCtx ctx;
    // The one-row page is set up by hand because switch_loop reads the keys itself instead of
    // menu_run. Saving the menu state first lets the calling menu carry on when the test ends.
    menu_ctx_save(&ctx, 1);
    menutab = kSwitchPage;
    menu_rows = 1;
    menu_first = 0;
    in_menu = 1;
    menu_redraw(1);
    menu_set_title_id(P_IO_TEST);
    // Drawn after menu_redraw, which would otherwise cover the boxes. The earphone box alone
    // starts from a real state; the others start dark.
    for (int i = 0; i < BOXES; i++) draw_switch_box(i, i == BOX_EARPHONE && io_light_source() != 0);
    switch_test_running = 1;
    switch_loop();
    switch_test_running = 0;
    menu_ctx_restore(&ctx);
}

// ---- Serial Test

// A character of the other port, 0 when none comes. Only an open port can deliver one, and
// no port opens on the PC: the read answers at once instead of waiting out its 50 ticks.
int read_char(SerialPort &port) {
    if (!port.m_open) return 0;
    uint8_t c = 0;
    return port.ReadByte(&c) ? c : 0;
}

// Each character must arrive before the next is sent. read_char gives 0 for silence, which matches
// no character of the text, so a dead line fails at the first 'T'.
bool send_and_read(SerialPort &from, SerialPort &to) {
    for (const char *p = "Testing 123"; *p; p++) {
        from.PutByte(uint8_t(*p));
        if (read_char(to) != uint8_t(*p)) return false;
    }
    return true;
}

// The modem lines through the cable: with DTR and RTS of one port off the other shows
// neither CTS nor DSR, DTR on shows DSR only, RTS on CTS only. The port objects have no line
// controls here, so only the first check can hold; the test never gets this far on the PC.
bool modem_lines(SerialPort &a, SerialPort &b) {
    (void)a;
    timer_delay_ms(20);
    unsigned s = b.GetModemStatus() & (MS_CTS_ON | MS_DSR_ON);
    if (s != 0) return false;
    timer_delay_ms(20);
    if ((b.GetModemStatus() & (MS_CTS_ON | MS_DSR_ON)) != MS_DSR_ON) return false;
    timer_delay_ms(20);
    return (b.GetModemStatus() & (MS_CTS_ON | MS_DSR_ON)) == MS_CTS_ON;
}

void hw_serial(int event, int) {
    if (event != ME_ACTIVATE) return;
    Notice wait;
    wait.Open(prompt_text(P_WAIT), 0);
    hardware_stub();
    SerialPort *one = new SerialPort, *two = new SerialPort;
    one->Open("COM2", 1200, 0);
    two->Open("COM5:", 1200, 0);
    bool passed = false;
    for (;;) {
        // && stops at the first failure, so the modem lines are tried only once data has passed
        // both ways. A failure asks a question, and Yes repeats the whole test.
        passed = send_and_read(*one, *two) && send_and_read(*two, *one) &&
                 modem_lines(*one, *two) && modem_lines(*two, *one);
        if (passed || msgbox_id(MSGBOX_YESNO, P_SERIAL_FAILED) != MSG_YES) break;
    }
    hardware_stub();
    hardware_stub();
    one->Open("COM2", 57600, 0);
    // The test ran at 1200 baud; the rate index kept in status is applied again before the result
    // is shown.
    setup_links().serial_set_baud_idx(int(status.get(133, 0, 3)), 0);
    if (passed) msgbox_id(MSGBOX_OK, P_SERIAL_PASSED);
    delete one;
    delete two;
    wait.Close();
}

// ---- Speech/Amp Test

void hw_digitized(int event, int) {
    if (event != ME_ACTIVATE) return;
    spch_stop();
    hardware_stub();
    const uint8_t empty_key[1] = {0};
    spch_queue_recording(empty_key, 1, 'T');
}

void hw_dectalk(int event, int) {
    if (event != ME_ACTIVATE) return;
    spch_stop();
    hardware_stub();
    uint8_t text[] = "[:np yu<15000,27>]";
    spch_queue_buffer(text);
}

void hw_beep(int event, int) {
    if (event != ME_ACTIVATE) return;
    spch_stop();
    hardware_stub();
    io_beep_default();
}

void hw_record(int event, int) {
    if (event != ME_ACTIVATE) return;
    // A failed attempt leaves the flag alone, so an earlier recording still counts. The listen
    // button is drawn from here because hw_listen blanks it while there is no recording.
    if (rsp_record(0)) hwtest_recording_made = 1;
    if (hwtest_recording_made) menu_draw_button(LISTEN_ROW);
}

void hw_listen(int event, int position) {
    if (event == ME_ACTIVATE && hwtest_recording_made) rsp_queue_temp(0);
    if (event != ME_DRAW || hwtest_recording_made) return;
    // No recording yet: the row is a label without its button.
    int x = 54 + 91 * (position & 15), y = 48 + 72 * (position >> 4);
    disp_fill_rect(x, y, x + 266, y + 67, 247);
    menu_draw_key_label(LISTEN_ROW, nullptr);
}

void volume_row(int event, int position, int byte, void (*apply)()) {
    if (event == ME_ACTIVATE || event == ME_BACK) {
        int v = status.b[byte];
        // The level runs from 0 to 20 and wraps: a step up from 20 gives 0, a step back from 0
        // gives 20.
        v = event == ME_ACTIVATE ? (v >= 20 ? 0 : v + 1) : (v <= 0 ? 20 : v - 1);
        status.b[byte] = uint8_t(v);
        apply();
    }
    value_number(event, position, status.b[byte]);
}

void apply_speaker() {
    io_set_speaker_gain();
}
void apply_earphone() {
    io_set_earphone_level();
}

void hw_speaker_volume(int event, int position) {
    volume_row(event, position, 7, apply_speaker);
}
void hw_earphone_volume(int event, int position) {
    volume_row(event, position, 6, apply_earphone);
}

// Treble and bass 0..12, shown -12..12 in steps of 2.
void tone_row(int event, int position, IntSetting &s, int def, int which, bool treble) {
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        int v = s.value;
        if (event == ME_DEFAULT)
            v = def;
        else if (event == ME_ACTIVATE)
            v = v >= 12 ? 0 : v + 1;
        else
            v = v <= 0 ? 12 : v - 1;
        s.Set(v, 1);
        if (treble)
            io_apply_treble(which);
        else
            io_apply_bass(which);
    }
    // Clamped for display only; the stored setting is not changed. The default 5 shows as -2, the
    // default 3 as -6, and 0 and 12 as the ends -12 and 12.
    int v = s.value < 0 ? 0 : s.value > 12 ? 12 : s.value;
    value_number(event, position, 2 * v - 12);
}

void hw_treble(int event, int position) {
    tone_row(event, position, globals.Treble, 5, 1, true);
}
void hw_bass(int event, int position) {
    tone_row(event, position, globals.Bass, 3, 1, false);
}
void hw_ear_treble(int event, int position) {
    tone_row(event, position, globals.EarTreble, 5, 2, true);
}
void hw_ear_bass(int event, int position) {
    tone_row(event, position, globals.EarBass, 3, 2, false);
}

const DevMenuRow kSpeechAmp[18] = {
    {hw_digitized, 758, 0x00, 1, B},
    {hw_dectalk, 759, 0x10, 2, B},
    {hw_beep, 760, 0x20, 3, B},
    {hwtest_shut_up, 761, 0x03, 4, B},
    {hw_record, 566, 0x13, 5, B},
    {hw_listen, 567, 0x23, 6, B},
    {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {menu_item_close, P_OK, 0x16, 8, 0x00},
    {menu_cancel_a, P_CANCEL, 0x26, 9, MS_PAGE_END},
    {hw_speaker_volume, 149, 0x00, 1, V},
    {hw_earphone_volume, 151, 0x10, 2, V},
    {hw_treble, 779, 0x20, 3, V},
    {hw_bass, 778, 0x03, 4, V},
    {hw_ear_treble, 780, 0x13, 5, V},
    {hw_ear_bass, 781, 0x23, 6, V},
    {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {menu_item_close, P_OK, 0x16, 8, 0x00},
    {menu_cancel_a, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

void apply_volumes() {
    io_set_speaker_gain();
    io_set_speaker_level();
    io_set_earphone_level();
}

void hw_speech_amp(int event, int) {
    if (event != ME_ACTIVATE) return;
    // These copies are put back after the menu, so volume changes made on its second page end with
    // the test. Treble and bass are not saved here and keep their new values.
    uint8_t earphone = status.b[6], speaker = status.b[7];
    hwtest_recording_made = 0;
    status.b[6] = status.b[7] = 10;
    apply_volumes();
    uint8_t voice = status.b[127] & 0x0F;
    // The voice sits in the low nibble: 0x35 gives voice 5 and leaves 0x30. On the way out it is
    // merged with the high nibble as it then stands.
    status.b[127] &= 0xF0;
    spch_set_voice(0);
    hardware_stub();

    menu_run(kSpeechAmp, 18, prompt_text(P_SPEECH_AMP), 1, 1, 0);

    hardware_stub();
    spch_stop();
    hardware_stub();
    status.b[6] = earphone;
    status.b[7] = speaker;
    apply_volumes();
    status.b[127] = uint8_t((status.b[127] & 0xF0) | voice);
    spch_set_voice(0);
}

// ---- LCD Color Match Test

void lcd_row(int event, int) {
    if (event == ME_ACTIVATE) {
        in_menu = 0;
        return;
    }
    if (event != ME_DRAW) return;
    for (int c = 0; c < 256; c++) {
        int x = 60 + 14 * (c / 6), y = 54 + 21 * (c % 6);
        disp_fill_rect(x, y, x + 12, y + 19, c);
    }
    disp_fill_rect(60, 190, 159, 249, 65);
    disp_fill_rect(160, 190, 259, 249, 113);
    disp_fill_rect(260, 190, 359, 249, 236);
}

const DevMenuRow kLcdPage[1] = {
    {lcd_row, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

void hw_lcd(int event, int) {
    if (event == ME_ACTIVATE) menu_run(kLcdPage, 1, prompt_text(P_LCD), 1, 1, 0);
}

// ---- Keyboard/LED Test

int g_led_running = 0;

void led_loop() {
    uint8_t mask[16];
    memset(mask, 0xFF, sizeof mask);
    kbd_leds_refresh(mask);
    for (;;) {
        int key = ReadKey(0);
        if (key >= 0 && key < 128 && !(key == 0 && last_pc_key)) {
            // 16 bytes of 8 bits cover the 128 keys: the low four bits choose the byte, the upper
            // three the bit. Key 37 (0x25) clears bit 2 of byte 5, and pressing it again changes
            // nothing.
            mask[key & 15] &= uint8_t(~(1 << (key >> 4)));
            kbd_leds_refresh(mask);
        } else if (key == ROW_KEY_FIRST) {
            kbd_leds_refresh(nullptr);
            return;
        }
        IdlePump();
    }
}

void led_row(int event, int) {
    if (event != ME_DRAW || g_led_running) return;
    g_led_running = 1;
    led_loop();
    g_led_running = 0;
    in_menu = 0;
}

const DevMenuRow kLedPage[1] = {
    {led_row, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

void hw_keyboard_led(int event, int) {
    if (event == ME_ACTIVATE) menu_run(kLedPage, 1, prompt_text(P_KEYBOARD_LED), 1, 1, 0);
}

// ---- the rest

void hw_power_down(int event, int) {
    if (event != ME_ACTIVATE) return;
    timer_delay_ms(500);
    PowerOff(0, 1, 1, 1, 0);
}

void hw_phone_test(int event, int) {
    if (event == ME_ACTIVATE) phone_test_menu();
}

// Nine rows form the first page and five the second, each closed by MS_PAGE_END and with its own
// More, OK and Cancel rows.
const DevMenuRow kHardwareTests[14] = {
    {hw_touchscreen, P_TOUCHSCREEN, 0x00, 1, B},
    {hw_switch, 763, 0x10, 2, B},
    {hw_serial, 753, 0x20, 3, B},
    {hw_speech_amp, P_SPEECH_AMP, 0x03, 4, B},
    {hw_lcd, P_LCD, 0x13, 5, B},
    {hw_keyboard_led, P_KEYBOARD_LED, 0x23, 6, B},
    {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {menu_item_close, P_OK, 0x16, 8, 0x00},
    {menu_cancel_a, P_CANCEL, 0x26, 9, MS_PAGE_END},
    {hw_power_down, 767, 0x00, 1, B},
    {hw_phone_test, 1315, 0x10, 2, B},
    {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {menu_item_close, P_OK, 0x16, 8, 0x00},
    {menu_cancel_a, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

}  // namespace

void hardware_tests_menu() {
    // While RandomKeysMarker is set the menu does not open, so neither the power-down row nor the
    // loops that wait for certain keys can be reached through it.
    if (RandomKeysMarker) return;
    menu_run(kHardwareTests, 14, prompt_text(P_HW_TESTS), 1, 1, 0);
}

void hwtest_shut_up(int event, int) {
    if (event != ME_ACTIVATE) return;
    spch_stop();
    hardware_stub();
}
