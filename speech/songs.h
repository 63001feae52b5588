#pragma once
// Songs.

constexpr int NUMSONGS = 24;
// Song n's title (line breaks as '\n'), null outside 0..NUMSONGS-1.
const char *song_title(int n);
// Song n's engine text (its notes in-line), null outside 0..NUMSONGS-1.
const char *song_text(int n);
// The function SING: song n through the speech line when speech is on; n outside the table beeps.
void song_sing(int n);
// The song chooser: the song number, -1 on Cancel.
int song_menu();
