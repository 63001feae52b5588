#pragma once
// Activities: the activity keys of the main loop and the screen.

#include <cstdint>

struct KeyHighlight;

// The activity shown as dynamic activity, -1 when none, and its shown frame.
extern int act_dynamic;
extern int act_dynamic_frame;

// Reads key 0..7 of a frame: message length, or -1 when absent (the first message byte
// 0 when a buffer is given, label and icon empty, recorded 0). msg is as db_read's.
int act_read_key(int number, int frame, int key, uint8_t **msg, char *label, char *icon,
                 uint32_t *recorded);
// The activity on list key 0..7 becomes current; a beep when there is none.
void act_choose_from_list(int key);
// Draws the activity keys (frame or list).
void act_show_frame();
// The activity key (160 + column) under a display point, or -1; box gets its cell.
int act_list_hit(int x, int y, KeyHighlight *box);
