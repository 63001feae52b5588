#pragma once
// Songs.

constexpr int NUMSONGS = 24;
// Song n's title (line breaks as '\n'), null outside 0..NUMSONGS-1.
const char *song_title(int n);
void song_sing(int n);
// The song chooser: the song number, -1 on Cancel.
int song_menu();
