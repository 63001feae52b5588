#pragma once
// Vocabulary review: what is reviewed, how, and where to; the review menus' shared rows.

// Kind: 0 all sequences, 1 by first icon, 2 the speech dictionary, 4 dynamic activities.
enum { REVIEW_ALL = 0, REVIEW_BY_ICON = 1, REVIEW_DICT = 2, REVIEW_DYNAMIC = 4 };
// Method: STEP (0) or AUTO (1), which pages on by itself.
enum { REVIEW_STEP = 0, REVIEW_AUTO = 1 };
// Target: 0 the display, 1 the display and the speaker, 2 the review file.
extern int review_kind;
extern int review_method;
extern int review_target;
// The key whose icon starts the sequences of kind 1.
extern int review_key;

// Rows shared by the review menus (menu handlers).
void review_method_row(int event, int position);
void review_display_row(int event, int position);
void review_speaker_row(int event, int position);
void review_output_row(int event, int position);

// The review list on the display (with the speaker for target 1).
void review_list_menu();
// Starts the review from its first record and shows the first page on the target.
void review_restart();
// The DATA LOGGING MENU.
void dlog_menu();
