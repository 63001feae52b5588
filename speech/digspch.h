#pragma once
// Recorded speech files under RSP\.

// Deletes every recording of a user area (0: the current one) whose name begins with the
// letter (0: any) and, when first_key >= 0, the two hex digits of that first key byte.
void rsp_delete_all(int letter, int first_key, int area);
// Set while a recording runs (memory transfer sets it too).
extern int rsp_recording_busy;

struct spblk;
// Starts playing the recording a block names; 1 when it started (the playback thread then
// posts the speech task's message at its end).
int rsp_play_start(const spblk *blk);
// Stops recorded playback.
void rsp_stop();
