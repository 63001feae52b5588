#pragma once
// The notebook menus: the NOTEBOOK MENU, the pick list, the format menu with its templates
// and the calendar, and renaming, deleting and copying notebooks between user areas.

#include "ui/notebook.h"

// NOTEBOOK MENU (function code 163).
void nb_menu();
// The pick list: the chosen id (single choice), the number of selected notebooks (multiple,
// OK), -1 for Cancel or when there are no notebooks.
int nb_select_menu(const char *title, int multiple);
// The single-choice pick list under a prompt's title.
int nb_select(int prompt_id);
// The format menu: a form's or notebook's id, 0 when a format went into the notebook, -1.
int nb_format_menu(const char *title);
// New Blank (1) or New Formatted (0): 1 when a new notebook was started.
int nb_new(int blank);
int nb_open_menu();
void nb_rename();
int nb_delete();
void nb_insert_template(int kind);
void cal_insert_month(int whole_year);
void cal_insert_schedule();
// The CALENDAR/SCHEDULE MENU: -1 for Cancel.
int cal_menu();
void nb_copy_notebooks(int all);

// Calendar helpers; month 0..11.
bool is_leap_year(int year);
int month_length(int year, int month);
// 0 Sunday .. 6 Saturday, Gregorian.
int weekday_of(int year, int month, int day);
// Filled from prompts 999-1010 and 1011-1017 at start-up (and on first use).
extern const char *month_names[12];
extern const char *weekday_names[7];
void nb_init_name_tables();

// Calendar selection, for tests: year, month (-1 not chosen), day (-1 not chosen, 0 all).
struct CalSelection {
    int year, month, day;
};
extern CalSelection cal_sel;
