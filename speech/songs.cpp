// The songs: the song table, the function SING and the SONG MENU that picks a song for a
// message.

#include "speech/songs.h"

#include <algorithm>

#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/Speech.h"
#include "speech/audp.h"
#include "ui/menu.h"

namespace {

struct Song {
    const char *title;
    const char *text;
};

// The texts come from the score files under data/songs (tools/song_gen.py).
#include "speech/songs_data.inc"

constexpr int P_SONG_MENU = 616;
constexpr int P_MORE = 583;
constexpr int kPerPage = 6;
constexpr int kButtons = 2;  // More Items and Cancel, before the song rows

int s_page = 1, s_pages = 1;
int s_list[kPerPage];  // the songs of the shown page
int s_listed = 0;
int s_chosen = -1;

// Fills the page list with up to six titled songs from song first on; the next start.
int fill_page(int first) {
    s_listed = 0;
    int n = first;
    for (; n < NUMSONGS && s_listed < kPerPage; n++)
        if (song_title(n)) s_list[s_listed++] = n;
    menu_rows = s_listed + kButtons;
    return n;
}

int s_next = 0;  // the first song after the shown page

void more_row(int event, int) {
    if (event != ME_ACTIVATE || s_pages <= 1) return;
    if (++s_page > s_pages || s_next >= NUMSONGS) {
        s_page = 1;
        s_next = 0;
    }
    s_next = fill_page(s_next);
    menu_redraw(1);
}

constexpr uint8_t kPositions[kPerPage] = {0x00, 0x10, 0x20, 0x03, 0x13, 0x23};

void song_row(int event, int position) {
    int i = int(std::find(kPositions, kPositions + kPerPage, position) - kPositions);
    if (i >= s_listed) return;
    const char *title = song_title(s_list[i]);
    switch (event) {
        case ME_DRAW:
            menu_draw_label(kButtons + i, title, 0, 0);
            break;
        case ME_ACTIVATE:
            s_chosen = s_list[i];
            in_menu = 0;
            break;
        case ME_SPEAK:
            menu_speak_key_text(i + 1, title);
            break;
        case ME_PROMPT:
            audp_set_item_text(title);
            break;
        default:
            break;
    }
}

const DevMenuRow kSongMenu[kButtons + kPerPage] = {
    {more_row, P_MORE, 0x06, 7, 0}, {menu_item_close, P_CANCEL, 0x26, 9, 0},
    {song_row, -1, 0x00, 1, 7},     {song_row, -1, 0x10, 2, 7},
    {song_row, -1, 0x20, 3, 7},     {song_row, -1, 0x03, 4, 7},
    {song_row, -1, 0x13, 5, 7},     {song_row, -1, 0x23, 6, 7},
};

}  // namespace

const char *song_title(int n) {
    return n >= 0 && n < NUMSONGS ? song_table[n].title : nullptr;
}

const char *song_text(int n) {
    return n >= 0 && n < NUMSONGS ? song_table[n].text : nullptr;
}

void song_sing(int n) {
    if (n < 0 || n >= NUMSONGS) {
        io_beep();
        return;
    }
    if (!status.bit(9, 6)) return;
    spch_say(song_table[n].text);
    spch_flush(1);
}

int song_menu() {
    int count = 0;
    for (int n = 0; n < NUMSONGS; n++)
        if (song_title(n)) count++;
    s_pages = count > 0 ? (count - 1) / kPerPage + 1 : 1;
    s_page = 1;
    s_chosen = -1;
    s_next = fill_page(0);
    menu_run(kSongMenu, menu_rows, prompt_text(P_SONG_MENU), 1, 1, 0);
    return s_chosen;
}
