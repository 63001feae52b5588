// Setup menu pages: one family of value rows over a table of (field, cycle, texts, default,
// side effect), the rows that need more than that, the page tables, the whole-record
// Cancel rows and the key-mask editor of predictive selection.

#include "ui/setup.h"

#include <cstdio>
#include <cstring>

#include "access/hid.h"
#include "access/learnir.h"
#include "access/scan.h"
#include "access/scan_menu.h"
#include "access/scan_speed.h"
#include "access/serial.h"
#include "host/face.h"
#include "language/wpmenu.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/prompts.h"
#include "runtime/stubs.h"
#include "speech/audp.h"
#include "ui/debug.h"
#include "ui/menu_fn.h"
#include "ui/setup_cancel.h"
#include "ui/setup_links.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"

// Shows and edits the setup pages, whose values live as bit fields in the global record status,
// apart from two [Globals] settings. A page table names a handler for each row; most are row<Id>,
// which sends the event to value_row with an entry of kRows, and that steps the field, stores it,
// runs its side effect and shows the text. Calls out to scanning, IrDA, sound and prediction go
// through g_links, so they can be exchanged. Edits take effect at once; Cancel therefore writes
// settings_page_saved back and applies the old values again, which needs a copy taken beforehand.
DeviceSettings settings_page_saved;
// The technique table in use and its length are set together by seltech_choose_table; until that
// has run there is no table.
const DevMenuRow *seltech_table = nullptr;
int seltech_rows = 0;
// Which of the six colour pairs, 0 to 5, the colour menu works on. It is not part of the settings
// record, so Cancel does not put it back.
int colour_index = 0;

namespace {

// ---- links to scanning, the device links and the hardware

bool real_in_menu_row() {
    return scan_in_menu_row();
}
// The gain is set before the level, both under the one speaker link.
void real_speaker() {
    io_set_speaker_gain();
    io_set_speaker_level();
}
void real_earphone() {
    io_set_earphone_level();
}
void real_contrast() {
    io_set_contrast();
}
void real_brightness() {
    io_get_brightness();
}

// The entries are matched to the members of SetupLinks by position, so their order must follow its
// declaration.
const SetupLinks kRealLinks = {
    real_in_menu_row,
    scan_request_menu_scan,
    scan_reconfigure,
    scan_in_block_method,
    scan_first_block,
    IrdaLink::Reset,
    IrdaLink::Disconnect,
    IrdaLink::ConnectWithNotice,
    IrdaLink::IsConnected,
    serial_set_baud_idx,
    IrLink::SetBaudFromSetting,
    hid_set_layout,
    io_refresh_levels,
    real_speaker,
    real_earphone,
    real_contrast,
    real_brightness,
    db_predict_icons,
};
// The working copy that the handlers call through; kRealLinks itself stays unchanged for
// setup_links_reset.
SetupLinks g_links = kRealLinks;

// The device's register write: no effect in this system.
void hardware_stub() {
    stub_noop();
}

// ---- prompt ids of the value texts

enum : int {
    P_OFF = 497,
    P_ON = 498,
    P_NO = 496,
    P_YES = 606,
    P_LOW = 201,
    P_MEDIUM = 181,
    P_HIGH = 202,
};

// A value text: a prompt, or a fixed text where the page shows a plain digit.
struct VText {
    // A fixed text wins over the prompt id: {0, "1"} shows 1, while {638, nullptr} shows prompt
    // 638.
    int id;
    const char *lit;
};
const char *vtext(const VText &t) {
    return t.lit ? t.lit : prompt_text(t.id);
}

// In this and the following tables the index is the stored value, so the order of the texts is
// part of the record's format. An icon tutor value of 2, for example, shows the digit 1.
const VText kOffOn[] = {{P_OFF, nullptr}, {P_ON, nullptr}};
const VText kNoYes[] = {{P_NO, nullptr}, {P_YES, nullptr}};
const VText kIconTutor[] = {{P_OFF, nullptr}, {638, nullptr}, {0, "1"}, {0, "2"}, {0, "3"}};
const VText kSpeakSpelling[] = {{P_OFF, nullptr}, {612, nullptr}, {613, nullptr}, {614, nullptr}};
const VText kOffLowMedHigh[] = {
    {P_OFF, nullptr}, {P_LOW, nullptr}, {P_MEDIUM, nullptr}, {P_HIGH, nullptr}};
const VText kLowMedHigh[] = {{P_LOW, nullptr}, {P_MEDIUM, nullptr}, {P_HIGH, nullptr}};
const VText kTextSize[] = {{576, nullptr}, {593, nullptr}, {575, nullptr}};
const VText kClock[] = {{P_OFF, nullptr}, {1045, nullptr}, {1046, nullptr}, {1047, nullptr}};
const VText kScanType[] = {{504, nullptr}, {505, nullptr}, {506, nullptr}};
const VText kSelType[] = {{528, nullptr}, {527, nullptr}};
const VText kScanDir[] = {{529, nullptr}, {530, nullptr}, {639, nullptr}, {640, nullptr}};
const VText kScanDir2[] = {{534, nullptr}, {533, nullptr}};  // 0 CIRCULAR, 1 LINEAR
const VText kScanMode[] = {{532, nullptr}, {531, nullptr}};  // 0 MODE 2, 1 MODE 1
const VText kOnScreen[] = {{P_OFF, nullptr}, {649, nullptr}, {648, nullptr}};
const VText kStartPos[] = {{692, nullptr}, {693, nullptr}, {P_OFF, nullptr}};
const VText kFieldOfView[] = {{716, nullptr}, {717, nullptr}, {718, nullptr}};
const VText kOutputMode[] = {{511, nullptr}, {512, nullptr}};
const VText kCharSet[] = {{152, nullptr}, {153, nullptr}};

// Linear Scan Cutoff: OFF, 1..10, then 15 to 60 in steps of 5.
const uint8_t kCutoffCycle[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                15, 20, 25, 30, 35, 40, 45, 50, 55, 60};
// Two-value rows whose first value is 1.
const uint8_t kOneThenZero[] = {1, 0};

// ---- the value-row family

enum Show {
    SH_NUMBER,      // the value in decimal
    SH_NUMBER_M1,   // value - 1 in decimal ("0".."9" for 1..10)
    SH_OFF_NUMBER,  // 0 "OFF", else the value
    SH_TIME,        // the time label of the value
    SH_OFF_TIME,    // 0 "OFF", else the time label
    SH_TEXTS,       // texts[value]
};
enum Effect {
    FX_NONE,
    FX_STUB,
    FX_SPEAKER,   // on every event
    FX_EARPHONE,  // on every event
    FX_CONTRAST,
    FX_BRIGHTNESS,
    FX_SCAN,  // keep-method request, then scan_reconfigure (1)
    FX_PREDICT_SCAN,
    FX_RECONFIGURE,
    FX_MIRROR,  // on every event
    FX_START_POS,
};

// One setting: where it is stored, the values it steps through, how they read and what a change
// sets off. For SH_TEXTS the table needs a text for each value of the cycle, since it is indexed
// by the value without a check. The field must be wide enough for the cycle: bits 0 to 5 hold up
// to 63, which suits a cycle ending at 35.
struct ValueRow {
    int byte, lo, hi;  // settings field; byte -1: the [Globals] setting
    IntSetting &(*global)();
    int first, last;  // the cycle, first..last unless a list is given
    // When a list is given it wins, and first and last are ignored.
    const uint8_t *list;
    int nlist;
    Show show;
    const VText *texts;
    int def;
    Effect fx;
    int alias_from, alias_to;  // a stored value shown and stepped as another (-1 none)
    bool resize_quirk;         // event 5 draws, event 6 hands over and draws
};

// Each name is the index of its entry in kRows. The two lists must keep the same order, as nothing
// but position ties them together.
enum RowId {
    R_SPEAKER,
    R_EARPHONE,
    R_CONTRAST,
    R_BRIGHTNESS,
    R_ICON_TUTOR,
    R_ACT_LIGHT,
    R_AUTO_SPELL,
    R_SPELL_ONE,
    R_SPEAK_SPELL,
    R_ICON_PRED,
    R_SCAN_LED,
    R_TEXT_SIZE,
    R_CLOCK,
    R_BATTERY,
    R_STATUS_BAR,
    R_RESIZE,
    R_AUTO_REPEAT,
    R_SCAN_SPEED,
    R_ACCEPT,
    R_RELEASE,
    R_H_ADJUST,
    R_V_ADJUST,
    R_AVERAGING,
    R_TRACKER,
    R_SCAN_TYPE,
    R_SCAN_TYPE2,
    R_AUTO_RESTART,
    R_SCREEN_SWITCH,
    R_HIGHLIGHT,
    R_ACT_DELAY,
    R_PREDICTIVE,
    R_SEL_TYPE,
    R_SCAN_DIR,
    R_SCAN_DIR2,
    R_SCAN_MODE,
    R_RESCANS,
    R_QUARTER,
    R_ON_SCREEN,
    R_CUTOFF,
    R_START_POS,
    R_FIELD_OF_VIEW,
    R_OUTPUT,
    R_OUTPUT_MODE,
    R_AUTO_LF,
    R_PACING,
    R_CHARSET,
    R_ACCEPT_HEAD,
    R_COUNT
};

// kRows holds this function, so the setting is looked up each time the row reads or writes it.
IntSetting &contrast_setting() {
    return globals.Contrast;
}
IntSetting &brightness_setting() {
    return globals.Brightness;
}

// Each of these macros fills several members in a row: BITS the field and an empty global, RANGE
// and LIST the four cycle members.
#define BITS(b, l, h) b, l, h, nullptr
#define RANGE(a, z) a, z, nullptr, 0
// sizeof gives the number of entries because the lists hold single bytes.
#define LIST(l) 0, 0, l, int(sizeof l)
// The columns after the cycle are the display form, texts, default, effect, alias pair and quirk.
// R_H_ADJUST, for example, keeps 1 to 10 in byte 42, bits 3 to 7, and its default of 5 reads as
// "4". R_SCAN_TYPE and R_SCAN_TYPE2 share one field: the second offers just 0 and 1, and treats a
// stored 2 as 1.
const ValueRow kRows[R_COUNT] = {
    /* R_SPEAKER */ {BITS(7, 0, 7), RANGE(0, 20), SH_NUMBER, nullptr, 10, FX_SPEAKER, -1, 0, false},
    /* R_EARPHONE */
    {BITS(6, 0, 7), RANGE(0, 20), SH_NUMBER, nullptr, 10, FX_EARPHONE, -1, 0, false},
    /* R_CONTRAST */
    {-1, 0, 0, contrast_setting, RANGE(0, 10), SH_NUMBER, nullptr, 6, FX_CONTRAST, -1, 0, false},
    /* R_BRIGHTNESS */
    {-1, 0, 0, brightness_setting, RANGE(0, 10), SH_NUMBER, nullptr, 5, FX_BRIGHTNESS, -1, 0,
     false},
    /* R_ICON_TUTOR */ {BITS(4, 0, 3), RANGE(0, 4), SH_TEXTS, kIconTutor, 0, FX_NONE, -1, 0, false},
    /* R_ACT_LIGHT */ {BITS(29, 3, 3), RANGE(0, 1), SH_TEXTS, kOffOn, 0, FX_STUB, -1, 0, false},
    /* R_AUTO_SPELL */ {BITS(29, 0, 0), RANGE(0, 1), SH_TEXTS, kOffOn, 0, FX_NONE, -1, 0, false},
    /* R_SPELL_ONE */ {BITS(29, 7, 7), RANGE(0, 1), SH_TEXTS, kOffOn, 0, FX_NONE, -1, 0, false},
    /* R_SPEAK_SPELL */
    {BITS(31, 3, 4), RANGE(0, 3), SH_TEXTS, kSpeakSpelling, 0, FX_NONE, -1, 0, false},
    /* R_ICON_PRED */
    {BITS(31, 1, 2), RANGE(0, 3), SH_TEXTS, kOffLowMedHigh, 2, FX_STUB, -1, 0, false},
    /* R_SCAN_LED */ {BITS(30, 4, 5), RANGE(0, 2), SH_TEXTS, kLowMedHigh, 2, FX_STUB, -1, 0, false},
    /* R_TEXT_SIZE */ {BITS(29, 1, 2), RANGE(0, 2), SH_TEXTS, kTextSize, 0, FX_NONE, -1, 0, false},
    /* R_CLOCK */ {BITS(136, 2, 3), RANGE(0, 3), SH_TEXTS, kClock, 1, FX_NONE, -1, 0, false},
    /* R_BATTERY */ {BITS(9, 7, 7), RANGE(0, 1), SH_TEXTS, kOffOn, 1, FX_NONE, -1, 0, false},
    /* R_STATUS_BAR */ {BITS(30, 7, 7), RANGE(0, 1), SH_TEXTS, kOffOn, 1, FX_NONE, -1, 0, false},
    /* R_RESIZE */ {BITS(30, 6, 6), RANGE(0, 1), SH_TEXTS, kNoYes, 1, FX_NONE, -1, 0, true},
    /* R_AUTO_REPEAT */
    {BITS(173, 0, 5), RANGE(0, 35), SH_OFF_TIME, nullptr, 0, FX_SCAN, -1, 0, false},
    /* R_SCAN_SPEED */ {BITS(39, 0, 5), RANGE(1, 35), SH_TIME, nullptr, 10, FX_SCAN, -1, 0, false},
    /* R_ACCEPT */ {BITS(40, 0, 5), RANGE(0, 35), SH_TIME, nullptr, 0, FX_SCAN, -1, 0, false},
    /* R_RELEASE */ {BITS(44, 0, 5), RANGE(0, 35), SH_TIME, nullptr, 0, FX_SCAN, -1, 0, false},
    /* R_H_ADJUST */
    {BITS(42, 3, 7), RANGE(1, 10), SH_NUMBER_M1, nullptr, 5, FX_SCAN, -1, 0, false},
    /* R_V_ADJUST */
    {BITS(43, 0, 4), RANGE(1, 10), SH_NUMBER_M1, nullptr, 5, FX_SCAN, -1, 0, false},
    /* R_AVERAGING */ {BITS(41, 0, 4), RANGE(1, 5), SH_NUMBER, nullptr, 1, FX_SCAN, -1, 0, false},
    /* R_TRACKER */ {BITS(45, 0, 0), RANGE(0, 1), SH_TEXTS, kOffOn, 1, FX_SCAN, -1, 0, false},
    /* R_SCAN_TYPE */ {BITS(38, 5, 6), RANGE(0, 2), SH_TEXTS, kScanType, 0, FX_SCAN, -1, 0, false},
    /* R_SCAN_TYPE2 */ {BITS(38, 5, 6), RANGE(0, 1), SH_TEXTS, kScanType, 0, FX_SCAN, 2, 1, false},
    /* R_AUTO_RESTART */ {BITS(41, 5, 5), RANGE(0, 1), SH_TEXTS, kOffOn, 1, FX_SCAN, -1, 0, false},
    /* R_SCREEN_SWITCH */ {BITS(41, 7, 7), RANGE(0, 1), SH_TEXTS, kOffOn, 0, FX_SCAN, -1, 0, false},
    /* R_HIGHLIGHT */ {BITS(39, 6, 6), RANGE(0, 1), SH_TEXTS, kOffOn, 0, FX_SCAN, -1, 0, false},
    /* R_ACT_DELAY */ {BITS(38, 3, 3), RANGE(0, 1), SH_TEXTS, kOffOn, 0, FX_SCAN, -1, 0, false},
    /* R_PREDICTIVE */
    {BITS(40, 7, 7), RANGE(0, 1), SH_TEXTS, kOffOn, 1, FX_PREDICT_SCAN, -1, 0, false},
    /* R_SEL_TYPE */ {BITS(38, 7, 7), RANGE(0, 1), SH_TEXTS, kSelType, 0, FX_SCAN, -1, 0, false},
    /* R_SCAN_DIR */ {BITS(43, 5, 6), RANGE(0, 3), SH_TEXTS, kScanDir, 0, FX_SCAN, -1, 0, false},
    /* R_SCAN_DIR2 */
    {BITS(40, 6, 6), LIST(kOneThenZero), SH_TEXTS, kScanDir2, 1, FX_SCAN, -1, 0, false},
    /* R_SCAN_MODE */
    {BITS(38, 4, 4), LIST(kOneThenZero), SH_TEXTS, kScanMode, 1, FX_SCAN, -1, 0, false},
    /* R_RESCANS */ {BITS(37, 4, 7), RANGE(0, 10), SH_NUMBER, nullptr, 3, FX_SCAN, -1, 0, false},
    /* R_QUARTER */ {BITS(39, 7, 7), RANGE(0, 1), SH_TEXTS, kOffOn, 0, FX_SCAN, -1, 0, false},
    /* R_ON_SCREEN */ {BITS(46, 6, 7), RANGE(0, 2), SH_TEXTS, kOnScreen, 1, FX_NONE, -1, 0, false},
    /* R_CUTOFF */
    {BITS(45, 1, 7), LIST(kCutoffCycle), SH_OFF_NUMBER, nullptr, 0, FX_NONE, -1, 0, false},
    /* R_START_POS */
    {BITS(38, 0, 1), RANGE(0, 2), SH_TEXTS, kStartPos, 0, FX_START_POS, -1, 0, false},
    /* R_FIELD_OF_VIEW */
    {BITS(173, 6, 7), RANGE(0, 2), SH_TEXTS, kFieldOfView, 0, FX_RECONFIGURE, -1, 0, false},
    /* R_OUTPUT */ {BITS(133, 4, 4), RANGE(0, 1), SH_TEXTS, kOffOn, 0, FX_MIRROR, -1, 0, false},
    /* R_OUTPUT_MODE */
    {BITS(133, 5, 5), RANGE(0, 1), SH_TEXTS, kOutputMode, 0, FX_NONE, -1, 0, false},
    /* R_AUTO_LF */ {BITS(133, 7, 7), RANGE(0, 1), SH_TEXTS, kOffOn, 0, FX_NONE, -1, 0, false},
    /* R_PACING */ {BITS(133, 6, 6), RANGE(0, 1), SH_TEXTS, kOffOn, 0, FX_NONE, -1, 0, false},
    /* R_CHARSET */ {BITS(134, 1, 1), RANGE(0, 1), SH_TEXTS, kCharSet, 0, FX_NONE, -1, 0, false},
    /* R_ACCEPT_HEAD */ {BITS(46, 0, 5), RANGE(2, 35), SH_TIME, nullptr, 10, FX_SCAN, -1, 0, false},
};
#undef BITS
#undef RANGE
#undef LIST

int cycle_len(const ValueRow &r) {
    return r.list ? r.nlist : r.last - r.first + 1;
}
int cycle_at(const ValueRow &r, int i) {
    return r.list ? r.list[i] : r.first + i;
}
// Gives the place of a value in its cycle, or -1 when it is not there; in kCutoffCycle the value
// 15 is at index 11.
int cycle_index(const ValueRow &r, int v) {
    for (int i = 0; i < cycle_len(r); i++)
        if (cycle_at(r, i) == v) return i;
    return -1;
}

// A negative byte marks a [Globals] setting, and such a row must supply its global function.
int read_field(const ValueRow &r) {
    if (r.byte < 0) return r.global().value;
    return int(status.get(r.byte, r.lo, r.hi));
}
void write_field(const ValueRow &r, int v) {
    if (r.byte < 0)
        r.global().Set(v, 1);
    else
        status.set(r.byte, r.lo, r.hi, unsigned(v));
}

// The stored value as the row shows and steps it: an alias, and a value outside the cycle
// counts as the cycle's first value.
int shown_value(const ValueRow &r) {
    int v = read_field(r);
    if (v == r.alias_from) v = r.alias_to;
    return cycle_index(r, v) < 0 ? cycle_at(r, 0) : v;
}

// Asks scanning to go on in the menu, if it is in a menu row now. It belongs before
// scan_reconfigure(1), and the callers keep that order.
void keep_menu_scan() {
    if (g_links.scan_in_menu_row()) g_links.scan_request_menu_scan();
}

// Runs after a change has been stored. The speaker, earphone and mirror effects end in the default
// branch because run_every_event takes care of them.
void run_effect(Effect fx) {
    switch (fx) {
        case FX_STUB:
            hardware_stub();
            break;
        case FX_CONTRAST:
            g_links.apply_contrast();
            break;
        case FX_BRIGHTNESS:
            g_links.apply_brightness();
            break;
        case FX_SCAN:
            keep_menu_scan();
            g_links.scan_reconfigure(1);
            break;
        case FX_PREDICT_SCAN:
            // Prediction is worked out again before scanning is set up anew.
            g_links.predict_icons(0);
            keep_menu_scan();
            g_links.scan_reconfigure(1);
            break;
        case FX_RECONFIGURE:
            g_links.scan_reconfigure(1);
            break;
        case FX_START_POS:
            // The start position matters just for the block method, so other methods are left
            // alone.
            if (g_links.scan_in_block_method()) g_links.scan_first_block(1);
            break;
        default:
            break;
    }
}

// Effects that run on every event, drawing included.
void run_every_event(const ValueRow &r) {
    if (r.fx == FX_SPEAKER) g_links.apply_speaker();
    if (r.fx == FX_EARPHONE) g_links.apply_earphone();
    // Copies the bit that R_OUTPUT edits. As it runs on drawing too, showing the row is enough to
    // bring the mirror in line with the record.
    if (r.fx == FX_MIRROR) serial_output_mirror = uint8_t(status.bit(133, 4));
}

// Shared by value_text and beep_row, so a text made here holds until the next number is formatted;
// show it before asking for another.
char g_text[32];

// Expects a value from the row's cycle, as shown_value gives it, since texts are indexed without a
// check.
const char *value_text(const ValueRow &r, int v) {
    switch (r.show) {
        case SH_NUMBER:
            snprintf(g_text, sizeof g_text, "%d", v);
            return g_text;
        case SH_NUMBER_M1:
            snprintf(g_text, sizeof g_text, "%d", v - 1);
            return g_text;
        case SH_OFF_NUMBER:
            if (v == 0) return prompt_text(P_OFF);
            snprintf(g_text, sizeof g_text, "%d", v);
            return g_text;
        case SH_TIME:
            return scan_speed(unsigned(v)).label;
        case SH_OFF_TIME:
            return v == 0 ? prompt_text(P_OFF) : scan_speed(unsigned(v)).label;
        case SH_TEXTS:
            return vtext(r.texts[v]);
    }
    return "";
}

// Draws, speaks or hands over a row's text as the event asks.
void show_text(int event, int position, const char *text) {
    // Any event but speak and prompt ends in a draw, which is how a changed value gets onto the
    // display.
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else
        menu_draw_value(position, text);
}

// Handles an event for a table row: a changing event steps or resets the field and runs its
// effect, and then the text is shown whatever the event.
void value_row(const ValueRow &r, int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        int v;
        if (event == ME_DEFAULT) {
            v = r.def;
        } else {
            int stored = read_field(r);
            // Stepping starts from the alias, not the stored value: with R_SCAN_TYPE2 a stored 2
            // counts as 1, and activating goes on to 0.
            if (stored == r.alias_from) stored = r.alias_to;
            int i = cycle_index(r, stored), n = cycle_len(r);
            // A stored value outside the cycle has no neighbour, so either direction leads to the
            // first value.
            if (i < 0)
                v = cycle_at(r, 0);
            else
                v = cycle_at(r, event == ME_ACTIVATE ? (i + 1) % n : (i + n - 1) % n);
        }
        // The value is stored first because the effects are not passed it.
        write_field(r, v);
        run_effect(r.fx);
    }
    run_every_event(r);
    const char *text = value_text(r, shown_value(r));
    // This row draws where others speak, and at the prompt event below it draws as well as handing
    // over its text.
    if (r.resize_quirk && event == ME_SPEAK) {
        menu_draw_value(position, text);
        return;
    }
    if (r.resize_quirk && event == ME_PROMPT) {
        audp_set_item_text(text);
        menu_draw_value(position, text);
        return;
    }
    show_text(event, position, text);
}

// Turns a table entry into a plain function of event and position, which is what a menu row takes
// as its handler.
template <int Id>
void row(int event, int position) {
    value_row(kRows[Id], event, position);
}

// ---- rows with more than one field or with their own rules

// The two beep rows: bit onbit turns the beep on, bits lo..lo+2 hold its level 1..5.
void beep_row(int event, int position, int onbit, int lo, bool reset_clears_level) {
    bool on = status.bit(28, onbit);
    // Three bits can hold 0 to 7, so 6 and 7 are possible in the record but are not levels.
    int level = int(status.get(28, lo, lo + 2));
    bool valid = level <= 5;
    auto store = [&](bool o, int l) {
        status.set_bit(28, onbit, o);
        status.set(28, lo, lo + 2, unsigned(l));
    };
    if (event == ME_ACTIVATE || event == ME_BACK) {
        int shown = on ? level : 0;
        // A level of 6 or 7 cannot be stepped from; the first press sets it to off and 0.
        if (!valid)
            store(false, 0);
        else if (!on && level > 0)
            store(true, level);  // off but holding a level: on at that level
        else if (event == ME_ACTIVATE)
            shown == 5 ? store(false, 0) : store(true, shown + 1);
        else
            shown == 1 ? store(false, 0) : store(true, shown == 0 ? 5 : shown - 1);
    } else if (event == ME_DEFAULT) {
        // For the scan beep a reset turns the sound off but keeps the level, and the next press
        // brings that level back; the activation beep loses its level.
        store(false, reset_clears_level ? 0 : level);
    }
    on = status.bit(28, onbit);
    level = int(status.get(28, lo, lo + 2));
    const char *text;
    if (on && level >= 1 && level <= 5) {
        snprintf(g_text, sizeof g_text, "%d", level);
        text = g_text;
    } else {
        // Shown as OFF, so the on bit is cleared to agree, even when the row is just being drawn.
        // A level above 5 leaves the bit alone.
        if (level <= 5) status.set_bit(28, onbit, false);
        text = prompt_text(P_OFF);
    }
    show_text(event, position, text);
}

void scan_beep_volume(int event, int position) {
    // On bit 0 with the level in bits 2 to 4; the activation beep uses bit 1 and bits 5 to 7 of
    // the same byte.
    beep_row(event, position, 0, 2, false);
}
void activation_beep_volume(int event, int position) {
    beep_row(event, position, 1, 5, true);
}

const int kTechniqueText[5] = {499, 500, 501, 502, 503};

// The limit of 5 must agree with the test in seltech_choose_table, which takes values up to 4 as
// the full keyboard.
bool small_keyboard() {
    return status.get(9, 0, 2) >= 5;
}

void selection_technique(int event, int position) {
    unsigned v = status.get(37, 0, 3);
    bool small = small_keyboard();
    // The small keyboard does not offer techniques 2 and 4; a record that holds one is changed to
    // 1 when the row is drawn.
    if (event == ME_DRAW && small && (v == 2 || v == 4)) status.set(37, 0, 3, v = 1);
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        // The small keyboard steps through 0, 1 and 3, so activating at 1 leads straight to 3.
        static const unsigned full[] = {0, 1, 2, 3, 4}, part[] = {0, 1, 3};
        const unsigned *cyc = small ? part : full;
        int n = small ? 3 : 5, i = -1;
        for (int k = 0; k < n; k++)
            if (cyc[k] == v) i = k;
        // A reset, or a stored value that is not in the cycle, gives technique 0.
        if (event == ME_DEFAULT || i < 0)
            v = 0;
        else
            v = cyc[event == ME_ACTIVATE ? (i + 1) % n : (i + n - 1) % n];
        status.set(37, 0, 3, v);
        io_stop_key_repeat();
        keep_menu_scan();
        g_links.scan_reconfigure(1);
        // Reads the technique from the record, so it has to follow the store above.
        seltech_choose_table();
        // Each technique has its own pages, so the running menu is moved to the new table and
        // redrawn. This row comes first in each of those tables, so it keeps its place.
        if (in_menu) {
            menutab = seltech_table;
            menu_rows = seltech_rows;
            menu_redraw(1);
        }
    }
    show_text(event, position, prompt_text(kTechniqueText[v <= 4 ? v : 0]));
}

// Key codes of the device keys are the press; a release carries bit 15.
void wait_for_activating_release() {
    // Only a press still held (a mouse button on the face) has a release to come: a PC
    // key, a switch or a message never sends one.
    while (bMouseKeyHeld) {
        int k = ReadKey(0);
        // -1 means no key and has to be ruled out first, because it has bit 15 set as well.
        // Presses that arrive during the wait are dropped.
        if (k != -1 && (k & 0x8000)) break;
        IdlePump();
    }
}

void activate_key_when(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        // The release that belongs to this press is taken here, before the setting changes, so
        // that it is not handled under the new one. With RandomKeysMarker set there is no wait.
        if (!RandomKeysMarker) wait_for_activating_release();
        status.set_bit(41, 6, event == ME_DEFAULT ? false : !status.bit(41, 6));
        keep_menu_scan();
        g_links.scan_reconfigure(1);
    }
    show_text(event, position, prompt_text(status.bit(41, 6) ? 588 : 587));
}

// Head-pointer page: with Selection Type AUTO the dwell time, else the plain row.
void acceptance_time_head(int event, int position) {
    // Bit 7 of byte 38 is the field R_SEL_TYPE edits. The two times are kept in separate bytes, 40
    // and 46, so changing the type loses neither.
    value_row(kRows[status.bit(38, 7) ? R_ACCEPT : R_ACCEPT_HEAD], event, position);
}

// The value field of a row, filled with one palette colour.
void fill_value(int position, int colour) {
    // The low nibble is the column and the high nibble the row: 0x13 gives x = 54 + 273 = 327 and
    // y = 48 + 72 = 120.
    int x = 54 + 91 * (position & 15), y = 48 + 72 * (position >> 4);
    // The highlighted key is drawn two pixels further right and down, and its value field must
    // move with it.
    if (key_hl.on && key_hl.pos == position) {
        x += 2;
        y += 2;
    }
    disp_fill_rect(x + 49, y + 36, x + 216, y + 59, colour);
}

const int kPointerColour[8] = {0, 250, 5, 35, 227, 204, 67, 246};

// The value is a colour and not a text, so each event, speaking included, just fills the field
// again.
void pointer_color(int event, int position) {
    if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
        unsigned v = status.get(42, 0, 2);
        // Masking with 7 wraps both ways: 7 + 1 gives 0, and 0 + 7 gives 7.
        v = event == ME_DEFAULT ? 0 : event == ME_ACTIVATE ? (v + 1) & 7 : (v + 7) & 7;
        status.set(42, 0, 2, v);
        hardware_stub();
        keep_menu_scan();
        g_links.scan_reconfigure(1);
    }
    fill_value(position, kPointerColour[status.get(42, 0, 2)]);
}

// ---- output rows

enum { OM_RS232, OM_USB, OM_INFRARED, OM_IRDA };
// setup_output_method draws on the baud and output rows directly, so these must remain their
// positions on the output page.
constexpr int POS_BAUD = 0x13, POS_OUTPUT = 0x10;
// Indexed by output method, in the order of the enumeration above.
const int kMethodText[4] = {513, 445, 225, 227};
const char *const kBaudText[10] = {"110",  "300",   "1200",  "2400",  "4800",
                                   "9600", "19200", "38400", "57600", "115200"};

unsigned output_method() {
    return status.get(134, 4, 5);
}

// The shown page's row with key number key, -1 none.
int page_row_of_key(int key) {
    // Key numbers repeat from page to page, so the search covers just the rows of the page being
    // shown.
    if (!menutab) return -1;
    int n = menu_page_len(menu_first);
    for (int i = menu_first; i < menu_first + n; i++)
        if (menutab[i].key == key) return i;
    return -1;
}

void draw_key5_button() {
    int r = page_row_of_key(5);
    if (r >= 0) menu_draw_button(r);
}

// The key-5 row without its button: its cell cleared and its label engraved.
void draw_key5_without_button() {
    // Used for USB and IrDA, which have no baud rate to set. The whole cell is cleared, value
    // included, so a caller has to draw the value text afterwards.
    int r = page_row_of_key(5);
    if (r < 0) return;
    const DevMenuRow &m = menutab[r];
    int style = m.style & 15;
    int x = 54 + 91 * (m.position & 15), y = 48 + 72 * (m.position >> 4);
    disp_fill_rect(x, y, x + cell_width_tab[style] - 1, y + cell_height_tab[style] - 1, 247);
    menu_draw_key_label(r, nullptr);
}

const char *rs232_baud_text() {
    unsigned i = status.get(133, 0, 3);
    // An index outside 1 to 9 reads as entry 1, "300".
    return kBaudText[i >= 1 && i <= 9 ? i : 1];
}
const char *ir_baud_text() {
    return status.bit(134, 0) ? "1200" : "300";
}

}  // namespace

// Gives access to the live links: a function exchanged here is used from the next event on, until
// setup_links_reset.
SetupLinks &setup_links() {
    return g_links;
}
void setup_links_reset() {
    g_links = kRealLinks;
}

// The row templates are private to this file, so these plain functions give page tables elsewhere
// something to name.
void setup_output(int event, int position) {
    row<R_OUTPUT>(event, position);
}
void setup_auto_line_feed(int event, int position) {
    row<R_AUTO_LF>(event, position);
}
void setup_output_mode(int event, int position) {
    row<R_OUTPUT_MODE>(event, position);
}
void setup_character_pacing(int event, int position) {
    row<R_PACING>(event, position);
}
void setup_character_set(int event, int position) {
    row<R_CHARSET>(event, position);
}

void setup_output_method(int event, int position) {
    // While RandomKeysMarker is set, stepping the method is ignored altogether, without even a
    // redraw; a reset still works.
    if ((event == ME_ACTIVATE || event == ME_BACK) && RandomKeysMarker) return;
    if (event == ME_ACTIVATE || event == ME_BACK) {
        bool forward = event == ME_ACTIVATE;
        // Adding 3 and masking with 3 is one step back, so going back from RS232 (0) gives IrDA
        // (3).
        unsigned v = (output_method() + (forward ? 1 : 3)) & 3;
        // Each case below also redraws the baud row on key 5, whose value and button depend on the
        // method.
        status.set(134, 4, 5, v);
        switch (v) {
            case OM_RS232:
                if (forward) g_links.irda_reset();  // coming from IrDA
                draw_key5_button();
                menu_draw_value(POS_BAUD, rs232_baud_text());
                break;
            case OM_USB:
                draw_key5_without_button();
                menu_draw_value(POS_BAUD, prompt_text(445));
                break;
            case OM_INFRARED:
                if (!forward) g_links.irda_reset();  // coming from IrDA
                draw_key5_button();
                menu_draw_value(POS_BAUD, ir_baud_text());
                break;
            case OM_IRDA:
                draw_key5_without_button();
                menu_draw_value(POS_BAUD, prompt_text(227));
                // An existing connection is dropped before a new one is tried. If the attempt
                // fails, the output row is drawn again from the record.
                g_links.irda_disconnect();
                g_links.irda_connect_with_notice();
                if (!g_links.irda_is_connected()) setup_output(ME_DRAW, POS_OUTPUT);
                break;
        }
    } else if (event == ME_DEFAULT) {
        // Has to come before the store, since output_method would otherwise already give RS232.
        if (output_method() == OM_IRDA) g_links.irda_reset();
        status.set(134, 4, 5, OM_RS232);
        menu_draw_value(POS_BAUD, rs232_baud_text());
    }
    hardware_stub();
    show_text(event, position, prompt_text(kMethodText[output_method()]));
}

// One row serves all four methods: nine rates for RS232, two for infrared, and a plain label for
// USB and IrDA.
void setup_baud_rate(int event, int position) {
    switch (output_method()) {
        case OM_RS232: {
            unsigned i = status.get(133, 0, 3);
            if (event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT) {
                // Runs through 1 to 9 and wraps: activating at 9 ("115200") gives 1 ("300"). A
                // stored index outside the range starts at 1.
                if (event == ME_DEFAULT || i < 1 || i > 9)
                    i = 1;
                else if (event == ME_ACTIVATE)
                    i = i == 9 ? 1 : i + 1;
                else
                    i = i == 1 ? 9 : i - 1;
                status.set(133, 0, 3, i);
            }
            // The serial port is set on each event except drawing, even when the rate has not
            // changed.
            if (event != ME_DRAW)
                g_links.serial_set_baud_idx(
                    int(status.get(133, 0, 3)) <= 9 ? int(status.get(133, 0, 3)) : 1, 0);
            show_text(event, position, rs232_baud_text());
            return;
        }
        case OM_INFRARED:
            // With two rates, both directions are the same toggle; a reset leaves the rate as it
            // is.
            if (event == ME_ACTIVATE || event == ME_BACK) {
                status.set_bit(134, 0, !status.bit(134, 0));
                g_links.ir_set_baud_from_setting();
            }
            show_text(event, position, ir_baud_text());
            return;
        default:
            if (event == ME_ACTIVATE || event == ME_BACK) io_beep();
            // The cell is cleared first and the text drawn after it, since the other order would
            // wipe the text out.
            if (event != ME_SPEAK && event != ME_PROMPT) draw_key5_without_button();
            show_text(event, position, prompt_text(output_method() == OM_USB ? 445 : 227));
            return;
    }
}

// ---- SYSTEM COLORS MENU

namespace {

const int kColourName[6] = {189, 190, 192, 191, 196, 193};

int colour_byte() {
    return colour_pair_byte(colour_index);
}

void draw_preview() {
    // The colours are read from the record, so a change must be stored before the preview is
    // drawn.
    int bg = colour_pair_back(colour_index), fg = colour_pair_text(colour_index);
    disp_fill_rect(323, 48, 590, 116, 247);
    disp_fill_rect(325, 50, 589, 115, bg);
    disp_text(bg, fg, 4, "ABCDEFG", Rect{326, 50, 587, 115},
              DT_TRANSPARENT | DT_SINGLELINE | DT_VCENTER | DT_CENTER, 0);
    draw_double_frame(326, 50, 263, 66, 2, 0);
}

bool changes(int event) {
    return event == ME_ACTIVATE || event == ME_BACK || event == ME_DEFAULT;
}

void change_colors_for(int event, int position) {
    if (changes(event)) {
        // Wraps over the six pairs; adding 5 is one step back, so 0 leads to 5.
        colour_index = event == ME_DEFAULT    ? 0
                       : event == ME_ACTIVATE ? (colour_index + 1) % 6
                                              : (colour_index + 5) % 6;
    }
    // colour_index can be set from outside this file, so it is brought into range before it is
    // used as an index.
    if (colour_index < 0 || colour_index > 5) colour_index = 0;
    show_text(event, position, prompt_text(kColourName[colour_index]));
    // Speaking and prompting change nothing on the page, and without a menu there are no rows to
    // redraw.
    if (event == ME_SPEAK || event == ME_PROMPT || !menutab) return;
    int n = menu_page_len(menu_first);
    for (int i = menu_first; i < menu_first + n; i++) {
        const DevMenuRow &r = menutab[i];
        // The other rows show the pair just chosen, so each is drawn again; this handler is left
        // out because it would call itself without end.
        if (r.handler && r.handler != change_colors_for) r.handler(ME_DRAW, r.position);
    }
    draw_preview();
}

// One nibble of the indexed colour setting: lo 0 background, 4 text.
void colour_row(int event, int position, int lo, const uint8_t *choices) {
    int b = colour_byte();
    unsigned v = status.get(b, lo, lo + 3);
    if (changes(event)) {
        // A nibble can hold up to 15 but there are 11 choices. A value above 10 steps to 0 and is
        // shown as choice 0 until then.
        if (event == ME_DEFAULT || v > 10)
            v = 0;
        else
            v = event == ME_ACTIVATE ? (v + 1) % 11 : (v + 10) % 11;
        status.set(b, lo, lo + 3, v);
    }
    fill_value(position, choices[v <= 10 ? v : 0]);
    // A plain draw leaves the preview to change_colors_for, which draws it after the rows.
    if (changes(event)) draw_preview();
}

void background_color(int event, int position) {
    colour_row(event, position, 0, back_colours);
}
void text_color(int event, int position) {
    colour_row(event, position, 4, text_colours);
}

void set_default_colors(int event, int) {
    if (event != ME_ACTIVATE) return;
    colour_setting_default(status, -1);
    // The reset alters the record behind the rows, so the whole page is redrawn to show it.
    menu_redraw(1);
}

void colours_ok(int event, int) {
    if (event != ME_ACTIVATE) return;
    // Unlike the plain OK row, this one has the colour settings checked before the menu closes.
    check_colour_settings();
    in_menu = 0;
}

const DevMenuRow kSystemColors[6] = {
    {change_colors_for, 195, 0x00, 1, 0x17}, {background_color, 884, 0x10, 2, 0x17},
    {text_color, 887, 0x20, 3, 0x17},        {set_default_colors, 647, 0x13, 5, 0x07},
    {colours_ok, 559, 0x16, 8, 0x00},        {menu_cancel_a, 560, 0x26, 9, 0x00},
};

void system_colors(int event, int) {
    if (event == ME_ACTIVATE) menu_run(kSystemColors, 6, prompt_text(176), 1, 1, 0);
}

// ---- Modify Predicted Keys Menu

template <int Mode>
void mode_row(int event, int) {
    if (changes(event)) predicted_keys_edit(Mode);
}

const DevMenuRow kPredictedKeys[7] = {
    {mode_row<0>, 652, 0x00, 1, 0x07},   {mode_row<1>, 653, 0x10, 2, 0x07},
    {mode_row<2>, 654, 0x20, 3, 0x07},   {mode_row<3>, 655, 0x03, 4, 0x07},
    {mode_row<4>, 661, 0x13, 5, 0x07},   {menu_item_close, 559, 0x16, 8, 0x00},
    {menu_cancel_a, 560, 0x26, 9, 0x00},
};

void modify_predicted_keys(int event, int) {
    if (changes(event)) menu_run(kPredictedKeys, 7, prompt_text(660), 1, 1, 0);
}

// These rows are there to be drawn. Their handlers do nothing because predicted_keys_edit reads
// the keys in a loop of its own.
const DevMenuRow kMaskEditor[4] = {
    {menu_noop_item, 665, 0x00, 0, 0x00},
    {menu_noop_item, 666, 0x01, 0, 0x00},
    {menu_noop_item, 559, 0x05, 0, 0x00},
    {menu_noop_item, 560, 0x06, 0, 0x00},
};

// ---- the page tables

#define MORE \
    { menu_more_items, 583, 0x06, 7, 0x00 }
#define OK_ROW \
    { menu_item_close, 559, 0x16, 8, 0x00 }
// MS_PAGE_END closes a page that another one follows; LAST_CANCEL goes without it, as the row
// count ends the table.
#define CANCEL(h) \
    { h, 560, 0x26, 9, MS_PAGE_END }
#define LAST_CANCEL(h) \
    { h, 560, 0x26, 9, 0x00 }
// V is for rows that show a value and B for rows without one; their styles differ in the bit 0x10.
#define V(h, label, pos, key) \
    { h, label, pos, key, 0x17 }
#define B(h, label, pos, key) \
    { h, label, pos, key, 0x07 }

// Page 1 shared by the one-switch, two-switch and joystick tables.
#define SWITCH_PAGE_1                                                                             \
    V(selection_technique, 118, 0x00, 1), V(row<R_SCAN_SPEED>, 119, 0x10, 2),                     \
        V(row<R_ACCEPT>, 120, 0x20, 3), V(row<R_RELEASE>, 580, 0x03, 4),                          \
        V(row<R_PREDICTIVE>, 133, 0x13, 5), B(modify_predicted_keys, 203, 0x23, 6), MORE, OK_ROW, \
        CANCEL(menu_cancel_b)

// The row count is written out again in seltech_choose_table, so adding or removing a row in this
// or another technique table means changing both. Here it is nine rows and then four.
const DevMenuRow kKeyboard[13] = {
    V(selection_technique, 118, 0x00, 1),
    V(row<R_ACCEPT>, 120, 0x10, 2),
    V(row<R_RELEASE>, 580, 0x20, 3),
    V(row<R_PREDICTIVE>, 133, 0x03, 4),
    B(modify_predicted_keys, 203, 0x13, 5),
    V(row<R_AUTO_REPEAT>, 134, 0x23, 6),
    MORE,
    OK_ROW,
    CANCEL(menu_cancel_b),
    V(activate_key_when, 586, 0x00, 1),
    MORE,
    OK_ROW,
    LAST_CANCEL(menu_cancel_b),
};

// Three pages of 9, 9 and 8 rows.
const DevMenuRow kOneSwitch[26] = {
    SWITCH_PAGE_1,
    V(row<R_ACT_DELAY>, 123, 0x00, 1),
    V(row<R_SCAN_MODE>, 126, 0x10, 2),
    V(row<R_SCAN_TYPE>, 121, 0x20, 3),
    V(row<R_AUTO_RESTART>, 122, 0x03, 4),
    V(row<R_AUTO_REPEAT>, 134, 0x13, 5),
    V(row<R_SCAN_DIR>, 127, 0x23, 6),
    MORE,
    OK_ROW,
    CANCEL(menu_cancel_b),
    V(row<R_RESCANS>, 128, 0x00, 1),
    V(row<R_SCREEN_SWITCH>, 634, 0x10, 2),
    V(row<R_QUARTER>, 125, 0x20, 3),
    V(row<R_ON_SCREEN>, 636, 0x03, 4),
    V(row<R_CUTOFF>, 637, 0x13, 5),
    MORE,
    OK_ROW,
    LAST_CANCEL(menu_cancel_b),
};

// Used for the small keyboard. It has no scan mode, quarter or cutoff row, and its scan direction
// is R_SCAN_DIR2, a two-way setting in a field of its own under the same label.
const DevMenuRow kOneSwitchSmall[23] = {
    SWITCH_PAGE_1,
    V(row<R_ACT_DELAY>, 123, 0x00, 1),
    V(row<R_SCAN_TYPE>, 121, 0x10, 2),
    V(row<R_AUTO_RESTART>, 122, 0x20, 3),
    V(row<R_AUTO_REPEAT>, 134, 0x03, 4),
    V(row<R_SCAN_DIR2>, 127, 0x13, 5),
    V(row<R_RESCANS>, 128, 0x23, 6),
    MORE,
    OK_ROW,
    CANCEL(menu_cancel_b),
    V(row<R_SCREEN_SWITCH>, 634, 0x00, 1),
    V(row<R_ON_SCREEN>, 636, 0x10, 2),
    MORE,
    OK_ROW,
    LAST_CANCEL(menu_cancel_b),
};

// Like the one-switch table, but with the selection type instead of the screen switch and with the
// start position added.
const DevMenuRow kTwoSwitch[27] = {
    SWITCH_PAGE_1,
    V(row<R_ACT_DELAY>, 123, 0x00, 1),
    V(row<R_SCAN_MODE>, 126, 0x10, 2),
    V(row<R_SCAN_TYPE>, 121, 0x20, 3),
    V(row<R_AUTO_RESTART>, 122, 0x03, 4),
    V(row<R_AUTO_REPEAT>, 134, 0x13, 5),
    V(row<R_SCAN_DIR>, 127, 0x23, 6),
    MORE,
    OK_ROW,
    CANCEL(menu_cancel_b),
    V(row<R_RESCANS>, 128, 0x00, 1),
    V(row<R_SEL_TYPE>, 124, 0x10, 2),
    V(row<R_QUARTER>, 125, 0x20, 3),
    V(row<R_ON_SCREEN>, 636, 0x03, 4),
    V(row<R_CUTOFF>, 637, 0x13, 5),
    V(row<R_START_POS>, 691, 0x23, 6),
    MORE,
    OK_ROW,
    LAST_CANCEL(menu_cancel_b),
};

// The selection type on the second page decides which acceptance time the first page shows and
// edits.
const DevMenuRow kHeadPointer[22] = {
    V(selection_technique, 118, 0x00, 1),
    V(acceptance_time_head, 120, 0x10, 2),
    V(row<R_PREDICTIVE>, 133, 0x20, 3),
    B(modify_predicted_keys, 203, 0x03, 4),
    V(row<R_H_ADJUST>, 578, 0x13, 5),
    V(row<R_V_ADJUST>, 579, 0x23, 6),
    MORE,
    OK_ROW,
    CANCEL(menu_cancel_b),
    V(row<R_AVERAGING>, 577, 0x00, 1),
    V(pointer_color, 167, 0x10, 2),
    V(row<R_HIGHLIGHT>, 650, 0x20, 3),
    V(row<R_AUTO_REPEAT>, 134, 0x03, 4),
    V(row<R_SEL_TYPE>, 124, 0x13, 5),
    V(row<R_TRACKER>, 208, 0x23, 6),
    MORE,
    OK_ROW,
    CANCEL(menu_cancel_b),
    V(row<R_FIELD_OF_VIEW>, 719, 0x00, 1),
    MORE,
    OK_ROW,
    LAST_CANCEL(menu_cancel_b),
};

// Uses R_SCAN_TYPE2, so it offers two scan types, and a record that holds the third is shown as
// the second.
const DevMenuRow kJoystick[22] = {
    SWITCH_PAGE_1,
    V(row<R_ACT_DELAY>, 123, 0x00, 1),
    V(row<R_SCAN_TYPE2>, 121, 0x10, 2),
    V(row<R_AUTO_REPEAT>, 134, 0x20, 3),
    V(row<R_RESCANS>, 128, 0x03, 4),
    V(row<R_SEL_TYPE>, 124, 0x13, 5),
    V(row<R_ON_SCREEN>, 636, 0x23, 6),
    MORE,
    OK_ROW,
    CANCEL(menu_cancel_b),
    V(row<R_START_POS>, 691, 0x00, 1),
    MORE,
    OK_ROW,
    LAST_CANCEL(menu_cancel_b),
};

}  // namespace

// FEEDBACK_ROWS must equal the number of rows: three pages of nine and a last one of four, 31 in
// all. The Cancel rows use menu_cancel_c because volume and contrast are applied while they are
// being stepped.
const DevMenuRow feedback_table[FEEDBACK_ROWS] = {
    V(row<R_SPEAKER>, 149, 0x00, 1),
    V(row<R_EARPHONE>, 151, 0x10, 2),
    V(scan_beep_volume, 129, 0x20, 3),
    V(row<R_BRIGHTNESS>, 207, 0x03, 4),
    V(row<R_CONTRAST>, 598, 0x13, 5),
    V(activation_beep_volume, 215, 0x23, 6),
    MORE,
    OK_ROW,
    CANCEL(menu_cancel_c),
    V(row<R_AUTO_SPELL>, 197, 0x00, 1),
    V(row<R_SPELL_ONE>, 135, 0x10, 2),
    V(row<R_SPEAK_SPELL>, 198, 0x20, 3),
    V(row<R_TEXT_SIZE>, 136, 0x03, 4),
    V(row<R_ICON_PRED>, 132, 0x13, 5),
    V(row<R_ICON_TUTOR>, 140, 0x23, 6),
    MORE,
    OK_ROW,
    CANCEL(menu_cancel_c),
    V(row<R_CLOCK>, 199, 0x00, 1),
    V(row<R_BATTERY>, 200, 0x10, 2),
    V(row<R_STATUS_BAR>, 175, 0x20, 3),
    B(system_colors, 174, 0x03, 4),
    V(row<R_RESIZE>, 204, 0x13, 5),
    V(row<R_SCAN_LED>, 138, 0x23, 6),
    MORE,
    OK_ROW,
    CANCEL(menu_cancel_c),
    V(row<R_ACT_LIGHT>, 131, 0x00, 1),
    MORE,
    OK_ROW,
    LAST_CANCEL(menu_cancel_c),
};

#undef MORE
#undef OK_ROW
#undef CANCEL
#undef LAST_CANCEL
#undef V
#undef B
#undef SWITCH_PAGE_1

void settings_page_copy() {
    // There is a single copy, so a new one replaces the last; take it before a page can change
    // anything that its Cancel should undo.
    settings_page_saved = status;
}

void settings_page_restore() {
    // Puts back the record and nothing else: the toolbox bit is not kept and no device is told,
    // unlike the Cancel rows.
    status = settings_page_saved;
}

void seltech_choose_table() {
    unsigned t = status.get(37, 0, 3);
    // The four-bit field can hold up to 15; a value above 4 is corrected to 0 in the record
    // itself, not just for this choice.
    if (t > 4) {
        status.set(37, 0, 3, 0);
        t = 0;
    }
    switch (t) {
        case 1:
            if (status.get(9, 0, 2) <= 4) {
                seltech_table = kOneSwitch;
                seltech_rows = 26;
            } else {
                seltech_table = kOneSwitchSmall;
                seltech_rows = 23;
            }
            break;
        case 2:
            seltech_table = kTwoSwitch, seltech_rows = 27;
            break;
        case 3:
            seltech_table = kHeadPointer, seltech_rows = 22;
            break;
        case 4:
            seltech_table = kJoystick, seltech_rows = 22;
            break;
        default:
            seltech_table = kKeyboard, seltech_rows = 13;
            break;
    }
}

void feedback_menu() {
    menu_run(feedback_table, FEEDBACK_ROWS, prompt_text(141), 1, 1, 0);
}

void selection_technique_menu() {
    // The table must be chosen first, as the setting may have changed since the last time and the
    // pointer starts out null.
    seltech_choose_table();
    menu_run(seltech_table, seltech_rows, prompt_text(130), 1, 1, 0);
}

// ---- the whole-record Cancel rows

namespace {

// Puts the page copy back over the whole record, keeping the toolbox as it is now.
void restore_page_copy() {
    // Read before the record is overwritten, so that a toolbox change made in the meantime
    // survives the Cancel.
    bool toolbox = status.bit(10, 3);
    status = settings_page_saved;
    status.set_bit(10, 3, toolbox);
    in_menu = 0;
}

}  // namespace

void menu_cancel_a(int event, int) {
    if (event != ME_ACTIVATE) return;
    // Both methods are read before the restore, after which the edited one would be gone.
    unsigned edited = status.get(134, 4, 5), kept = settings_page_saved.get(134, 4, 5);
    // Leaving IrDA resets the link while the edited record is still in place. In the opposite
    // case, an old IrDA setting coming back, the disconnect below waits for the restored record.
    // With the method unchanged the link is left alone.
    if (edited != kept && edited == OM_IRDA) g_links.irda_reset();
    restore_page_copy();
    if (edited != kept && edited != OM_IRDA && kept == OM_IRDA) g_links.irda_disconnect();
}

void menu_cancel_b(int event, int) {
    if (event != ME_ACTIVATE) return;
    restore_page_copy();
    // Scanning was set up with the edited values while the rows were stepped, so it is set up
    // again from the restored ones.
    g_links.scan_reconfigure(1);
}

void menu_cancel_c(int event, int) {
    if (event != ME_ACTIVATE) return;
    restore_page_copy();
    // The levels changed audibly during editing; this brings the restored ones into effect.
    g_links.refresh_levels();
    hardware_stub();
}

// ---- the key-mask editor

namespace {

// Codes for the editor's own rows, starting after the 128 key locations and in the order of
// kMaskEditor.
enum { ROW_SELECT_ALL = 128, ROW_SELECT_NONE, ROW_OK, ROW_CANCEL };

void tool_mask(int mode, uint8_t *mask) {
    // The mask has one byte for each of 16 columns and one bit for each row: key 37 is 2 * 16 + 5,
    // so it sets bit 2 of byte 5.
    memset(mask, 0, 16);
    for (int k = 0; k < N_KEYS; k++) {
        const uint8_t *key = keytab[k];
        bool tool;
        // Modes 0 and 1 share one test and modes 2 and 3 another, so the modes of a pair offer the
        // same keys and differ in where their mask is stored.
        if (mode <= 1)
            tool = key[KEYREC_SEMBLEX] != 0;
        else if (mode <= 3)
            tool = key[KEYREC_SPELL] != 0 || (key[KEYREC_FLAGS] & 0x80);
        else
            tool = key[KEYREC_COMP] != 0 || (key[KEYREC_FLAGS] & 0x40);
        if (tool) mask[k & 15] |= uint8_t(1 << (k >> 4));
    }
    db_mask_to_keysize(mask);
}

}  // namespace

void predicted_keys_edit(int mode) {
    // The mode is used to work out an offset into the record, so it has to be within 0 to 4.
    if (mode < 0 || mode > 4) return;
    MenuCtx ctx;
    // The editor takes over the menu globals set below; the caller's menu is kept here and put
    // back at the end.
    menu_ctx_save(&ctx, 1);
    scan_end_special_mode(1);
    menutab = kMaskEditor;
    menu_rows = 4;
    menu_first = 0;
    in_menu = 1;
    menu_redraw(1);
    menu_set_title_id(663);
    disp_text(247, 0, 4, prompt_text(664), Rect{58, 129, 537, 252}, DT_WORDBREAK | DT_TRANSPARENT,
              0);

    // tools holds the keys that may be chosen, working the choice being edited. The record itself
    // is not touched until OK.
    uint8_t tools[16], working[16];
    tool_mask(mode, tools);
    // The five masks lie one after another from byte 47, 16 bytes each, so mode 2 has bytes 79 to
    // 94.
    uint8_t *stored = &status.b[47 + 16 * mode];
    memcpy(working, stored, 16);
    db_mask_to_keysize(working);
    // Drops keys that are no longer tools; pressing OK then removes them from the record as well.
    for (int c = 0; c < 16; c++) working[c] &= tools[c];
    kbd_leds_from_mask();
    kbd_leds_refresh(working);

    for (;;) {
        int key = WaitForInput(2);
        // This has to be tested before the locations, because a PC key also arrives as 0.
        if (key == 0 && last_pc_key) {
            io_beep();  // a PC key, not location A1
        } else if (key >= 0 && key < 128) {
            // The cell uses the layout of the masks, column in the low nibble and row above it, so
            // cell 0x25 is bit 2 of byte 5.
            int cell = kbd_key_cell(key, 1);
            int col = cell & 15, r = (cell >> 4) & 7;
            if (tools[col] & (1 << r)) {
                working[col] ^= uint8_t(1 << r);
                // The mask is fitted to the key size again after each toggle, as it was when it
                // was loaded.
                db_mask_to_keysize(working);
                kbd_leds_refresh(working);
            } else {
                io_beep();
            }
        } else if (key == ROW_SELECT_ALL) {
            memcpy(working, tools, 16);
            kbd_leds_refresh(working);
        } else if (key == ROW_SELECT_NONE) {
            memset(working, 0, 16);
            kbd_leds_refresh(working);
        } else if (key == ROW_OK || key == ROW_CANCEL) {
            // Cancel skips this copy, which is all it takes to leave the stored mask as it was.
            if (key == ROW_OK) memcpy(stored, working, 16);
            kbd_leds_from_mask();
            // The lights are refreshed without a mask, as working is a local array that ends with
            // this call.
            kbd_leds_refresh(nullptr);
            // Follows the store, since the call is not passed the new mask.
            if (key == ROW_OK) g_links.predict_icons(0);
            break;
        } else {
            io_beep();
        }
    }
    menu_ctx_restore(&ctx);
    // in_menu was set to 1 for the editor; if no menu was active before, it must not stay set.
    if (!ctx.wasActive) in_menu = 0;
}
