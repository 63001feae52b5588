#pragma once
// The word-search image: the Icon Tutor's index (TUTOR.X) or the search database
// (DASEARCH.X). Groups by first character, each a 6-byte link {0x80, character, distance}
// followed by its records; the area ends with the link {0xFF, 0...}. A record:
// u16 size (bit 15 on the group's last), a reserved byte, the tail length (word length - 1),
// the word without its first character, and its sequences separated by 255.

#include <cstdint>

#include "vocabulary/dbase.h"

constexpr long IT_MAX_MEM = 300000;
constexpr int IT_MAX_WORD = 32;

// The search database is out of date (areas 1, 2 or 6 of the vocabulary changed).
extern int search_db_stale;
// 1 while the word-search image holds the search database rather than the Tutor's index.
extern int it_is_search_db;
extern uint8_t *ITAreaStart;
extern uint8_t *EndOfIT;
extern long it_mem_used;
extern int it_changed;
// The key of the core-vocabulary record whose message begins with PLURAL, noted at a load.
extern uint8_t it_plural_key[DB_MAX_WORD + 1];
extern int it_plural_key_len;

// A group cursor is the vocabulary's own (MainITLink::AddToNext is MainLink::AddToLength).
using MainITLink = MainLink;
extern MainITLink FoundMainITLink;

void it_area_init(int allocate);
void it_area_free();
// Bits: 2 the word exists, 1 a longer word begins with it; 0 none or a bad length.
int it_find_word(const uint8_t *word, int len);
// 1 added, -1 exists, -2 no room, -10 bad length.
int it_add_word(const uint8_t *word, int len, const uint8_t *data, int dlen);
// The word's data in a work buffer (*out, NUL added; the caller gives it back): its
// length, 0 when absent, -10 for a bad length.
int it_lookup_word(const uint8_t *word, int len, uint8_t **out);
// 1 deleted, 0 absent, -10 bad length.
int it_delete_word(const uint8_t *word, int len);

void it_save();
void it_rebuild_tutor();
void it_rebuild_search_db();
// Makes sure the word-search image holds a current search database: 1 when it does.
int it_search_db_ready();
// 1 loaded, 0 no file or a damaged one.
int it_load_search_db(int digit);
int it_max_seq_depth();

// The build's pieces, for the builds and their tests.
// The word of a stored message (at most 32 characters, lower case); its length, 0 none.
// *target gets the activity a SET ACTIVITY item names, -1 none. search: cut, not drop.
int it_message_word(const uint8_t *msg, int search, char *word, int *target);
// Adds one sequence (elements, length) to a word under the build's limits.
void it_add_key(const char *word, int wlen, const uint8_t *seq, int slen);
void it_walk(int activity, int depth, const uint8_t *path, int plen);
// Build state.
extern int it_search_build;  // the build in progress is the search build
extern int it_abort;
extern int it_pumping;  // a build pumps the window messages: the pump must only peek
