#pragma once
// The MP3 Player menu (mp3_menu in ui/menu_fn.h) and its Playlist menu.

// Kept only while the program runs: repeat 0 OFF, 1, 2 All; shuffle 0/1.
extern int mp3_repeat;
extern int mp3_shuffle;
// The Playlist menu runs; it has been visited since the MP3 Player menu last closed with OK.
extern int mp3_playlist_running;
extern int mp3_playlist_visited;

void mp3_playlist_menu();
// The "Loaded Playlist:" caption, only while the Playlist menu runs or after a visit.
void mp3_draw_playlist_banner();
