#pragma once
// Recorded speech files under RSP\.

#include <cstdint>

// "RSP\<area>\" + letter + two hex digits per key code + ".WAV" (no area folder for the
// letters 'E' and 'T'); area 0 or less is the current user area. The path lies in a static
// buffer that the next call overwrites.
const char *rsp_file_name(const uint8_t *codes, int count, int letter, int area);
// Copies every recording of one user area's folder into another's, overwriting.
void rsp_copy_area(int from, int to);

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
// Waits at most 3 s for the playback thread to end.
void rsp_wait_playback();

// ---- recordings of messages and activity keys ----
// Records into the temporary recording of that number; 1 when something was recorded.
int rsp_record(int temp_no);
// Lets the user pick a sound file and copies it as the temporary recording; 1 on success.
int rsp_import(int temp_no);
// Queues the temporary recording for listening.
int rsp_queue_temp(int temp_no);
// Makes the temporary recording the key's recording file (the old one goes); 1 done.
int rsp_take_temp(int temp_no, const uint8_t *codes, int count, int letter);
// Deletes the key's recording file in the current user area; a missing file is no error.
void rsp_delete(const uint8_t *codes, int count, int letter);
