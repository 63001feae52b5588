#pragma once
// The word-search image of the Icon Tutor and the search database.

// The search database is out of date (areas 1, 2 or 6 of the vocabulary changed).
extern int search_db_stale;
// 1 while the word-search image holds the search database rather than the Tutor's index.
extern int it_is_search_db;

void it_area_init(int allocate);
void it_area_free();
void it_save();
void it_rebuild_search_db();
// Makes sure the word-search image holds a current search database: 1 when it does.
int it_search_db_ready();
