// The phone menus: Phone Configuration, its Ringer Menu and the Phone Test. Their settings
// are [Globals] settings; what would talk to the phone card goes through the card interface,
// which answers "nothing" while no card is present (always, in this system).

#include "ui/phone.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"
#include "platform/path.h"
#include "runtime/globals.h"
#include "runtime/prompts.h"
#include "runtime/timers.h"
#include "speech/audp.h"
#include "ui/hwtest.h"
#include "ui/menu.h"
#include "ui/menu_fn.h"
#include "ui/phone_card.h"

PhoneState phone;

namespace {

enum : int {
    P_OFF = 497,
    P_ON = 498,
    P_MORE = 583,
    P_CURRENT_BAND = 1288,
    P_PHONE_CONFIG = 1304,
    P_PHONE_TEST = 1315,
    P_NO_BAND = 1320,
    P_AUTO_BAND = 1321,
    P_STANDARD_TONE = 1322,
    P_IMPORTED_TONE = 1323,
    P_IMPORTED_RING = 1326,
    P_AVAILABLE = 1327,
    P_NOT_AVAILABLE = 1328,
    P_RINGER_MENU = 1331,
    P_IMPORTED_NOTIFY = 1338,
};
constexpr const char *RINGER_FILE = "\\Storage Card\\PHONE\\ringers\\ringer.mp3";
constexpr const char *NOTIFY_FILE = "\\Storage Card\\PHONE\\ringers\\notify.mp3";

// g_card points here whenever no other card is set, so it is never null.
PhoneCard g_no_card;
PhoneCard *g_card = &g_no_card;

// Events other than speak and prompt draw, so a key press that changed a value also shows it at
// once.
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

void off_or_number(int event, int position, int n) {
    if (n == 0)
        value_event(event, position, prompt_text(P_OFF));
    else
        value_number(event, position, n);
}

// Activate steps up, step back down, within lo..hi with wrap; reset gives the default.
int stepped(int event, int v, int lo, int hi, int def) {
    // With 0..5, activate goes from 5 to 0 and back goes from 0 to 5.
    if (event == ME_ACTIVATE) return v >= hi ? lo : v + 1;
    if (event == ME_BACK) return v <= lo ? hi : v - 1;
    if (event == ME_DEFAULT) return def;
    return v;
}

bool changes(int event) {
    return event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT;
}

// A level setting: stepped, saved, and handed to the card during a call.
void level_row(int event, IntSetting &s, PhoneLevel which, bool downward) {
    // downward turns the two keys round, for rows whose shown number falls as the stored one
    // rises. A reset ignores it.
    if (!changes(event)) return;
    int v = s.value;
    if (event == ME_DEFAULT)
        v = s.Default();
    else if ((event == ME_ACTIVATE) != downward)
        v = v >= s.Max() ? s.Min() : v + 1;
    else
        v = v <= s.Min() ? s.Max() : v - 1;
    s.Set(v, 1);
    // The card gets s.value as it stands after Set, and only during a call; at other times the
    // level is just stored.
    if (phone_card().CallActive()) phone_card().SetLevel(which, s.value);
}

void redraw_status_line() {
    status_dirty = 1;
    draw_status_line();
}

// ---- Phone Configuration

void detect_row(int event, int position) {
    if (changes(event)) {
        int v = event == ME_DEFAULT ? globals.PhoneDetect.Default() : !globals.PhoneDetect.value;
        globals.PhoneDetect.Set(v, 1);
        // Switching detection off also ends its timer; a negative handle means none is running.
        if (!globals.PhoneDetect.value && phone.detect_timer >= 0) {
            timer_stop(phone.detect_timer);
            timer_free(&phone.detect_timer);
        }
    }
    redraw_status_line();
    value_event(event, position, prompt_text(globals.PhoneDetect.value ? P_ON : P_OFF));
}

void aircard_row(int event, int position) {
    // Nothing is stored: the row shows on while it answers a key press, and off again at the next
    // draw.
    bool on = event == ME_ACTIVATE || event == ME_BACK;
    value_event(event, position, prompt_text(on ? P_ON : P_OFF));
}

void ringer_menu_row(int event, int) {
    if (event == ME_ACTIVATE) phone_ringer_menu();
}

void mic_row(int event, int position) {
    level_row(event, globals.PhoneMicPh, PL_MIC, false);
    // Stored levels start at 0 but show from 1, since 0 would look like silence beside the
    // headphone row, where it reads as off.
    value_number(event, position, globals.PhoneMicPh.value + 1);
}

void headphone_row(int event, int position) {
    level_row(event, globals.PhoneHeadPh, PL_HEADPHONE, false);
    off_or_number(event, position, globals.PhoneHeadPh.value);
}

int shown_band() {
    // band_index may equal band_count, which is one past the list; the test keeps that from being
    // read and gives code 0 instead.
    return phone.band_index < phone.band_count ? phone.bands[phone.band_index] : 0;
}

// With two bands, activate runs through 0, 1, 2 and back to 0, where 2 shows no band. Stepping
// only moves the index; the card is told by set_band_row.
void band_row(int event, int position) {
    // The index runs over 0..count: past the reported bands it shows "No Band".
    if (event == ME_ACTIVATE)
        phone.band_index = phone.band_index + 1 > phone.band_count ? 0 : phone.band_index + 1;
    else if (event == ME_BACK)
        phone.band_index = phone.band_index == 0 ? phone.band_count : phone.band_index - 1;
    else if (event == ME_DEFAULT)
        phone.band_index = 0;
    char name[32];
    phone_band_name(0, name);  // a code without a name shows as no band
    phone_band_name(shown_band(), name);
    value_event(event, position, name);
}

void set_band_row(int event, int) {
    // The band shown is what gets sent, so code 0 goes to the card when the band row stands on no
    // band.
    if (event == ME_ACTIVATE && phone_card().Present()) phone_card().SetBand(shown_band());
    if (event != ME_DRAW || !phone.config_running) return;
    char name[32];
    phone_band_name(0, name);
    phone_band_name(phone_card().CurrentBand(), name);
    // The text below gives the name a single line under its heading, so line breaks within the
    // name become spaces.
    for (char *p = name; *p; p++)
        if (*p == '\n') *p = ' ';
    char text[64];
    snprintf(text, sizeof text, "%s\n%s", prompt_text(P_CURRENT_BAND), name);
    // Beside the band rows, in the free cell between them.
    menu_draw_text_at(0x10, 7, text, 0, 0, 0, 0);
}

void headset_row(int event, int position) {
    const char *text = "1";
    if (phone_card_idle() && event == ME_ACTIVATE) text = "2";
    if (phone_card_idle() && event == ME_BACK) text = "10";
    value_event(event, position, text);
}

void gain_out_row(int event, int position) {
    level_row(event, globals.PhoneToneOut, PL_TONE_OUT, true);
    // Stored 6 shows 0, stored 4 shows 6 and stored 0 shows 18. Because of this falling scale the
    // row passes downward, and activate raises the number.
    value_number(event, position, (6 - globals.PhoneToneOut.value) * 3);
}

void gain_in_row(int event, int position) {
    level_row(event, globals.PhoneToneIn, PL_TONE_IN, true);
    value_number(event, position, (6 - globals.PhoneToneIn.value) * 3);
}

void config_ok_row(int event, int position) {
    if (event == ME_DRAW) redraw_status_line();
    menu_item_close(event, position);
}

// V marks the rows that show a value and B those that act or draw for themselves; they differ in
// bit 0x10.
constexpr uint8_t V = 0x17, B = 0x07;
// Two pages of seven rows, each closed by an MS_PAGE_END row. The 14 must match the count given to
// menu_run.
const DevMenuRow kPhoneConfig[14] = {
    {detect_row, 1306, 0x00, 1, V},
    {aircard_row, 1313, 0x10, 2, V},
    {ringer_menu_row, P_RINGER_MENU, 0x20, 3, B},
    {mic_row, 1310, 0x03, 4, V},
    {headphone_row, 1309, 0x13, 5, V},
    {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {config_ok_row, P_OK, 0x16, 8, MS_PAGE_END},
    {band_row, 1302, 0x00, 1, V},
    {set_band_row, 1303, 0x20, 3, B},
    {headset_row, 1314, 0x03, 4, V},
    {gain_out_row, 1307, 0x13, 5, V},
    {gain_in_row, 1308, 0x23, 6, V},
    {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {config_ok_row, P_OK, 0x16, 8, MS_PAGE_END},
};

// ---- Ringer Menu

bool ringer_changes_allowed() {
    // Both flags must be set; otherwise the ringer rows still show their values but ignore
    // changes.
    return phone.allow_ringer && phone.allow_ringer2;
}

// There are two choices, so activate and back both flip the setting; a reset takes the default.
void tone_choice_row(int event, int position, IntSetting &s) {
    if (changes(event) && ringer_changes_allowed())
        s.Set(event == ME_DEFAULT ? s.Default() : !s.value, 1);
    value_event(event, position, prompt_text(s.value ? P_IMPORTED_TONE : P_STANDARD_TONE));
}

void ringer_row(int event, int position) {
    tone_choice_row(event, position, globals.PhoneRinger);
}

void notify_row(int event, int position) {
    tone_choice_row(event, position, globals.PhoneNotify);
}

void ringer_volume_row(int event, int position) {
    IntSetting &s = globals.PhoneRingerVol;
    if (changes(event) && ringer_changes_allowed())
        s.Set(stepped(event, s.value, 0, 5, s.Default()), 1);
    off_or_number(event, position, s.value);
}

// Whether an imported tone is on the storage card, in the value area of the key-5 cell.
void tone_file_row(int event, int prompt, const char *file) {
    // Looked up again at each event, so a file added or removed while the menu is open shows at
    // the next one.
    bool there = file_probe(path_host(file)) == FileStatus::ok;
    const char *answer = prompt_text(there ? P_AVAILABLE : P_NOT_AVAILABLE);
    // Speech and prompt need question and answer as one string, while drawing puts them in
    // separate places.
    if (event == ME_SPEAK || event == ME_PROMPT) {
        char text[96];
        snprintf(text, sizeof text, "%s %s", prompt_text(prompt), answer);
        value_event(event, 0x13, text);
        return;
    }
    // Cell 0x13 is directly below the import rows at 0x03, and no row of the ringer menu uses it.
    menu_draw_text_at(0x13, 0x17, prompt_text(prompt), 0, 0, 1, 0);
    menu_draw_value(0x13, answer);
}

void import_ring_row(int event, int) {
    tone_file_row(event, P_IMPORTED_RING, RINGER_FILE);
}

void import_notify_row(int event, int) {
    tone_file_row(event, P_IMPORTED_NOTIFY, NOTIFY_FILE);
}

const DevMenuRow kRingerMenu[14] = {
    {ringer_row, 1324, 0x00, 1, V},
    {menu_noop_item, 1332, 0x10, 2, B},
    {ringer_volume_row, 1329, 0x20, 3, V},
    {import_ring_row, 1325, 0x03, 4, B},
    {menu_noop_item, 1333, 0x23, 6, B},
    {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {menu_item_close, P_OK, 0x16, 8, MS_PAGE_END},
    {notify_row, 1334, 0x00, 1, V},
    {menu_noop_item, 1335, 0x10, 2, B},
    {ringer_volume_row, 1329, 0x20, 3, V},
    {import_notify_row, 1336, 0x03, 4, B},
    {menu_noop_item, 1337, 0x23, 6, B},
    {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {menu_item_close, P_OK, 0x16, 8, MS_PAGE_END},
};

// ---- Phone Test

template <int Flag>
void test_flag_row(int event, int position) {
    // The row shows its flag and does not change it. The index is a template argument because a
    // handler receives just the event and the position.
    value_event(event, position, prompt_text(phone.test_flags[Flag] ? P_ON : P_OFF));
}

const DevMenuRow kPhoneTest[6] = {
    {test_flag_row<0>, 1316, 0x00, 1, V}, {test_flag_row<1>, 1317, 0x10, 2, V},
    {test_flag_row<2>, 1318, 0x20, 3, V}, {test_flag_row<3>, 1319, 0x03, 4, V},
    {hwtest_shut_up, 761, 0x13, 5, B},    {menu_item_close, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

// A negative handle means there is no timer, so unused ones can be passed too.
void free_timer(int *t) {
    if (*t < 0) return;
    timer_stop(*t);
    timer_free(t);
}

}  // namespace

PhoneCard &phone_card() {
    return *g_card;
}

// Only the pointer is kept, so the card must outlive its use here; null brings back g_no_card.
void phone_set_card(PhoneCard *card) {
    g_card = card ? card : &g_no_card;
}

// Idle means a card is present and has no call; without a card the answer is 0.
int phone_card_idle() {
    return phone_card().Present() && !phone_card().CallActive();
}

int phone_menu_running() {
    return phone.config_running || phone.ringer_running || phone.test_running;
}

// Writes at most 16 bytes with the terminator, so longer prompts are cut. An unknown code such as
// 11 leaves out untouched, which is why callers first fill it with the name for code 0.
void phone_band_name(int code, char *out) {
    static const char *const kNames[11] = {nullptr,        "900",          "Ext 900", "1800",
                                           "900/1800",     "Ext 900/1800", "1900",    "900/1900",
                                           "Ext 900/1900", "850",          "850/1900"};
    const char *name = nullptr;
    if (code == 0)
        name = prompt_text(P_NO_BAND);
    else if (code == 65535)
        name = prompt_text(P_AUTO_BAND);
    else if (code > 0 && code <= 10)
        name = kNames[code];
    if (name) snprintf(out, 16, "%s", name);
}

void phone_config_menu() {
    phone.band_count = phone_card().Bands(phone.bands, PHONE_MAX_BANDS);
    // The count comes from the card and is held to 0..PHONE_MAX_BANDS, because shown_band uses it
    // as the limit for reading the list.
    if (phone.band_count < 0) phone.band_count = 0;
    if (phone.band_count > PHONE_MAX_BANDS) phone.band_count = PHONE_MAX_BANDS;
    phone.band_index = 0;
    // The former flag is put back instead of 0, so an inner run of the same menu does not mark the
    // outer one as ended.
    int was = phone.config_running;
    phone.config_running = 1;
    menu_run(kPhoneConfig, 14, prompt_text(P_PHONE_CONFIG), 1, 1, 0);
    phone.config_running = was;
}

void phone_ringer_menu() {
    int was = phone.ringer_running;
    phone.ringer_running = 1;
    menu_run(kRingerMenu, 14, prompt_text(P_RINGER_MENU), 1, 1, 0);
    phone.ringer_running = was;
    // Freed after the menu has ended, so no tone timer outlives it.
    free_timer(&phone.tone_timers[0]);
    free_timer(&phone.tone_timers[1]);
}

void phone_test_menu() {
    int was = phone.test_running;
    phone.test_running = 1;
    menu_run(kPhoneTest, 6, prompt_text(P_PHONE_TEST), 1, 1, 0);
    phone.test_running = was;
}

void phone_reset_for_test() {
    // The timers go first: the fresh PhoneState below overwrites their handles, after which they
    // could no longer be stopped.
    free_timer(&phone.detect_timer);
    free_timer(&phone.tone_timers[0]);
    free_timer(&phone.tone_timers[1]);
    phone = PhoneState{};
    phone_set_card(nullptr);
}
