#pragma once
// Activities: editing the keys of an activity and its MODIFY ACTIVITY MENU.

// The key editor on key 0..7 of an activity's frame (is_new 1 for a just-created activity).
void act_edit(int is_new, int activity, int frame, int key);
// The activity shown on activity key 0..7 in list mode; -1 when none.
int act_list_pick(int key);
// MODIFY ACTIVITY MENU of an activity (-1: pick one first).
void act_modify_menu(int activity);
// Forgets the edit state (no activity, frame or key being edited).
void act_edit_clear();
// The key editor's part of the grid hook: 1 when the key editor runs (the code was its).
int act_edit_keys(int code);
