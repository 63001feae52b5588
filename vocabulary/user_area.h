#pragma once
// User areas: six complete vocabularies, one current.

#include "vocabulary/dbase.h"

// The area's name into out (at least AREA_NAME_LEN + 1 bytes), or "Area %d" when it has
// none.
void area_get_name(int area, char *out);
// Names an area (null: "Area %d"), at most AREA_NAME_LEN characters, in memory when it is
// current and in its AREA.X file.
void area_set_name(int area, const char *name);
// The user-area list menu with a title prompt: the chosen area 1..6, 0 on Cancel.
int area_select(int prompt_id);
// Makes an area current (full: also the Vocabulary Display and the link settings; show_wait:
// under "Please Wait..."). 0 when the area left could not be saved (nothing switched).
int area_switch(int area, int full, int show_wait);
// Copies the notebook files of a vocabulary folder under VOC into the current area's
// notebook folder; 1 when the folder held any.
int area_copy_notebook_dirs(const char *folder);
