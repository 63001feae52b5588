#pragma once
// Activities: named sets of up to 16 frames of 8 keys, kept as records of area 6, shown on
// the eight activity keys above the keyboard in icon-sequence entry.
//
// Records of area 6 (keys are byte strings, activity numbers high byte first):
//   directory 'D'                  the numbers in display order, u16 little-endian each
//   header    'H' hi lo            {shown flag, frame count}; label = name, icon = icon
//   key       hi lo frame key      the key's message; label, icon; flag 1 = recorded
//   link      'L' icon1..icon n    {hi, lo} of the activity a partial sequence shows
// Area 2 keeps the number handed out last under 'A' (u16 little-endian).

#include <cstdint>

#include "ui/menu.h"

constexpr int MAX_ACTIVITIES = 4000;
constexpr int MAX_FRAMES = 16;
constexpr int KEYS_PER_FRAME = 8;
constexpr int MAX_ACT_KEYS = 24;  // cells of one page of the activity list menu

// The list table: index = directory position, entry = the number when shown, else -1.
extern int32_t act_list_table[MAX_ACTIVITIES + 1];
// Cleared by the bulk vocabulary load while it runs, so the list is built once at its end.
extern int act_build_enabled;

int NumberOfActivities();
int act_at_position(int position);
int act_position_of(int number);
bool act_list_valid(int index);
// Rebuilds the list of shown activities from the activity directory.
void act_build_list();

// The header: its message length (2), or -1 with shown 0 and label and icon empty.
// label needs 33 bytes, icon 9 (either may be null).
int act_read_header(int number, uint32_t *shown, char *label, char *icon);
// header: low byte shown flag, high byte frame count. The store's result.
int act_write_header(int number, uint16_t header, const char *label, const char *icon);
int act_frame_count(int number);
int act_recount_frames(int number);
int act_set_frame_count(int number, int count);
int act_key_recorded(int number, int frame, int key);
// Appends a frame ending in the MORE key; the store's result (< 1 failed, nothing done).
int act_add_frame(int number);
void act_delete_frame(int number, int frame);
int act_dir_insert(int number, int position);
void act_dir_remove(int number);
int act_create(const char *name, const char *icon, int number);
void act_delete(int number);
int act_new_number();
// Replaces a record; when the new one does not fit, the old one stays. The store's result.
int act_replace_record(int area, const uint8_t *key, int klen, const uint8_t *msg, int len,
                       const char *label, const char *icon, int flag);
// Stores the MORE key (MORE-ITEMS, "MORE", "fastfwrd") as key 7 of a frame.
int act_store_more_key(int number, int frame);

// The list on the activity keys from a directory position (advance: the next page).
void act_show_list(int start, int advance);
// One activity cell; an empty label or icon is drawn as none.
void act_draw_key(int row, int col, const char *label, const char *icon);

// Recorded-speech file name of an activity key in a user area (0 the current one).
const char *act_rec_file_name(int number, int frame, int key, int area);
// Creates the folders that hold a device path's file.
void act_make_parent_dirs(const char *dev_path);
// Renames a key's recording to another key of the activity (the target's folder is made).
void act_move_recording(int number, int from_frame, int from_key, int to_frame, int to_key);
// Exchanges the recordings of two keys of the activity (either may have none).
void act_swap_recordings(int number, int frame1, int key1, int frame2, int key2);

// ---- menus and grids ----
// The activity list menu with a title; from_first 0 keeps the page of the last pick.
int act_select_title(const char *title, int from_first);
// Key hook of the grid menus.
void act_menu_keys(int code);
// The selection frame around a grid cell (row << 4 | column).
void act_draw_cell_frame(int cell, int unused);
// Move and Delete Activity.
void act_move();
void act_delete_menu();

// The grid hook's cursor (0..23 in the activity list) and its no-cell-selected-yet flag.
extern int act_grid_cursor;
extern int act_grid_none_selected;

// ---- copying between user areas ----
extern uint8_t act_copy_marks[MAX_ACTIVITIES];
void act_copy_to_area(int all);
int act_copy_select();
void act_copy_write(int target);
void act_copy_read(int source, int digit, int skip_same_name_check);
int act_copy_find_same_name(const char *name, int *position);

// Test helper: the handler of a row of the DYNAMIC ACTIVITY MENU.
menu_handler dyn_menu_row_for_test(int row);
// Test helper: forgets the run-time state (list, dynamic activity, edit and list state).
void act_reset_for_test();
