// The MP3 Player menu and its Playlist menu. There is no player on the PC: the transport
// rows and the playlist actions do nothing; the menu keeps six [Globals] settings and two
// values that last while the program runs.

#include "ui/mp3.h"

#include <cstdio>

#include "runtime/globals.h"
#include "runtime/prompts.h"
#include "speech/audp.h"
#include "ui/menu.h"
#include "ui/menu_fn.h"

// Runs the MP3 Player menu and, from one of its rows, the Playlist menu. menu_run sends events to
// row handlers; a value row steps its value, then speaks, prompts or draws it through value_event.
// Six values live in globals and are changed with Set, while repeat and shuffle are plain
// variables here. The two playlist flags decide whether and where the "Loaded Playlist:" caption
// appears, so they must be set before it is drawn.
int mp3_repeat = 0;
int mp3_shuffle = 0;
int mp3_playlist_running = 0;
int mp3_playlist_visited = 0;

namespace {

enum : int {
    P_ALL = 7,
    P_USB_DISK = 290,
    P_SD_CARD = 302,
    P_AUTO = 504,
    P_OFF = 497,
    P_ON = 498,
    P_STOP = 722,
    P_PAUSE = 723,
    P_MP3_PLAYER = 724,
    P_PLAYLIST = 725,
    P_LOADED_PLAYLIST = 743,
    P_MORE = 583,
};

// The repeat texts: "OFF", "1", "All".
const char *repeat_text(int v) {
    static const char *const kText[3] = {prompt_text(P_OFF), "1", prompt_text(P_ALL)};
    return kText[v >= 0 && v < 3 ? v : 0];
}

// Activate, back and reset all end in the last branch, so a stepped value is redrawn at once.
void value_event(int event, int position, const char *text) {
    if (event == ME_SPEAK)
        menu_speak_text(text);
    else if (event == ME_PROMPT)
        audp_set_item_text(text);
    else
        menu_draw_value(position, text);
}

// Activate steps forward, step back backwards, both wrapping within 0..hi. The reset event
// only redraws the value.
int stepped(int event, int v, int hi) {
    // With hi = 2, activating goes 0, 1, 2, 0 and stepping back goes 0, 2, 1, 0.
    if (event == ME_ACTIVATE) return v >= hi ? 0 : v + 1;
    if (event == ME_BACK) return v <= 0 ? hi : v - 1;
    return v;
}

// Set is called only when the step changed the value, so drawing or speaking a row stores nothing.
// The text is fetched afterwards and shows the new value.
void setting_row(int event, int position, IntSetting &s, const char *(*text)(int)) {
    int v = stepped(event, s.value, s.Max());
    if (v != s.value) s.Set(v, 1);
    value_event(event, position, text(s.value));
}

const char *number_text(int v) {
    // Shared by all number rows: the text holds only until the next call, so it must be used at
    // once.
    static char buf[16];
    snprintf(buf, sizeof buf, "%d", v);
    return buf;
}
const char *on_off_text(int v) {
    return prompt_text(v ? P_ON : P_OFF);
}
const char *source_text(int v) {
    static const int kIds[4] = {P_USB_DISK, P_SD_CARD, P_PLAYLIST, P_AUTO};
    // A value outside 0 to 3 shows as P_AUTO.
    return prompt_text(kIds[v >= 0 && v < 4 ? v : 3]);
}
const char *speech_break_text(int v) {
    static const int kIds[3] = {P_PAUSE, P_STOP, P_OFF};
    return prompt_text(kIds[v >= 0 && v < 3 ? v : 0]);
}

void mp3_repeat_row(int event, int position) {
    mp3_repeat = stepped(event, mp3_repeat, 2);
    value_event(event, position, repeat_text(mp3_repeat));
}
void mp3_shuffle_row(int event, int position) {
    // With two states, forward and back are the same step.
    if (event == ME_ACTIVATE || event == ME_BACK) mp3_shuffle = !mp3_shuffle;
    value_event(event, position, on_off_text(mp3_shuffle));
}
void mp3_earphone_row(int event, int position) {
    setting_row(event, position, globals.Mp3Earphone, on_off_text);
}
void mp3_source_row(int event, int position) {
    setting_row(event, position, globals.Mp3Source, source_text);
}
void mp3_speech_break_row(int event, int position) {
    setting_row(event, position, globals.Mp3SpchOption, speech_break_text);
}
void mp3_volume_row(int event, int position) {
    setting_row(event, position, globals.Mp3Volume, number_text);
}
void mp3_bass_row(int event, int position) {
    setting_row(event, position, globals.Mp3Bass, number_text);
}
void mp3_treble_row(int event, int position) {
    setting_row(event, position, globals.Mp3Treble, number_text);
}

// The visited flag is off while the Playlist menu runs and on afterwards. Every event then redraws
// the caption, which paints nothing if neither flag is set.
void mp3_playlist_row(int event, int) {
    if (event == ME_ACTIVATE) {
        mp3_playlist_visited = 0;
        mp3_playlist_menu();
        mp3_playlist_visited = 1;
    }
    mp3_draw_playlist_banner();
}

void mp3_ok_row(int event, int position) {
    if (event != ME_ACTIVATE) return;
    mp3_playlist_visited = 0;
    menu_item_close(event, position);
}

// The caption has no row of its own, so it is painted when this row is drawn.
void playlist_cancel_row(int event, int position) {
    if (event == ME_DRAW) mp3_draw_playlist_banner();
    menu_item_close(event, position);
}

// The style of the second page's value rows plus MS_ACCEL, for the three value rows of the first
// page, which carry 0 in place of a key number.
constexpr uint8_t V = 0x17 | MS_ACCEL;
// Two pages, of ten and seven rows, each closed by MS_PAGE_END on its OK row. Positions start
// again on the second page. mp3_menu passes the count 17 as a literal, so a new row must change
// both.
const DevMenuRow kMp3Menu[17] = {
    {menu_noop_item, 737, 0x00, 1, 0x00},     {menu_noop_item, 721, 0x01, 2, 0x00},
    {menu_noop_item, 738, 0x02, 3, 0x00},     {mp3_playlist_row, P_PLAYLIST, 0x10, 4, 0x00},
    {menu_noop_item, P_STOP, 0x11, 5, 0x00},  {mp3_repeat_row, 736, 0x03, 0, V},
    {mp3_shuffle_row, 746, 0x13, 0, V},       {mp3_earphone_row, 744, 0x23, 0, V},
    {menu_more_items, P_MORE, 0x06, 7, 0x00}, {mp3_ok_row, P_OK, 0x16, 8, MS_PAGE_END},
    {mp3_source_row, 740, 0x00, 1, 0x17},     {mp3_speech_break_row, 745, 0x10, 2, 0x17},
    {mp3_volume_row, 735, 0x03, 4, 0x17},     {mp3_bass_row, 778, 0x13, 5, 0x17},
    {mp3_treble_row, 779, 0x23, 6, 0x17},     {menu_more_items, P_MORE, 0x06, 7, 0x00},
    {mp3_ok_row, P_OK, 0x16, 8, MS_PAGE_END},
};

const DevMenuRow kPlaylistMenu[4] = {
    {menu_noop_item, 730, 0x00, 1, 0x07},
    {menu_noop_item, 726, 0x10, 2, 0x07},
    {menu_noop_item, 747, 0x20, 3, 0x07},
    {playlist_cancel_row, P_CANCEL, 0x26, 9, MS_PAGE_END},
};

}  // namespace

void mp3_menu() {
    // The previous key hook is put back after the menu, so a caller's own hook survives.
    void (*hook)(int) = menu_key_hook;
    menu_key_hook = menu_accel_key;
    menu_run(kMp3Menu, 17, prompt_text(P_MP3_PLAYER), 1, 1, 0);
    menu_key_hook = hook;
    mp3_playlist_visited = 0;
}

void mp3_playlist_menu() {
    mp3_playlist_running = 1;
    menu_run(kPlaylistMenu, 4, prompt_text(P_PLAYLIST), 1, 1, 0);
    mp3_playlist_running = 0;
}

void mp3_draw_playlist_banner() {
    if (!mp3_playlist_running && !mp3_playlist_visited) return;
    // In the Playlist menu the caption sits at column 3 of row 0; back in the MP3 Player menu it
    // sits at row 2, under the Playlist row at 0x10.
    int position = mp3_playlist_running ? 0x03 : 0x20;
    // The low four bits are the column, the high bits the row: 0x03 gives x = 54 + 273 = 327 and y
    // = 48, 0x20 gives x = 54 and y = 48 + 144 = 192.
    int x = 54 + 91 * (position & 15), y = 48 + 72 * (position >> 4);
    const ButtonGeometry &cell = button_geometry[7];
    // The cell stays inside the menu area.
    int right = x + cell.w - 1 > SCREEN_RIGHT - 1 ? SCREEN_RIGHT - 1 : x + cell.w - 1;
    int bottom = y + cell.h - 1 > SCREEN_BOTTOM - 1 ? SCREEN_BOTTOM - 1 : y + cell.h - 1;
    disp_fill_rect(x, y, right, bottom, 247);
    disp_text(247, 0, 1, prompt_text(P_LOADED_PLAYLIST), Rect{x, y + 4, right, bottom},
              DT_TRANSPARENT | DT_CENTER, 0);
}
