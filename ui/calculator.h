#pragma once
// The pocket calculator (CALCULATOR): a display line and two sets of key cells that the menu
// engine draws and hit-tests, run by a loop of the calculator's own.

#include "ui/menu.h"

// 1 while the calculator screen runs (its button labels use font 5).
extern int calc_keys_shown;

constexpr int CALC_ROWS = 38;
constexpr int CALC_SET2 = 19;  // first row of the second key set
constexpr int CALC_TEXT_SIZE = 16;

extern const DevMenuRow calc_menu[CALC_ROWS];
// What each row draws and what it acts on and speaks (null for the speak rows).
extern const char *calc_labels[CALC_ROWS];
extern const char *calc_key_texts[CALC_ROWS];
// The number being entered or the last result, and the last result of '=' without its
// leading blanks (what OK puts on the clipboard).
extern char calc_entry[CALC_TEXT_SIZE];
extern char calc_result_text[CALC_TEXT_SIZE];

// Fill the texts that come from the prompt table (run once at start-up).
void calc_init_menu1();
void calc_init_menu2();

void calc_open();
void calc_screen(const DevMenuRow *table, int rows, const char *title);
void calc_reset();
void calc_backspace();
void calc_clear_all();

// Both answer 0 with the result in *out, or 1 for an error.
int calc_apply_op(double a, int op, double b, double *out);
int calc_apply_func(double x, int op, double *out);
long long calc_factorial(int n);

void calc_draw_frame();
void calc_draw_display();
void calc_speak_result();
void calc_redraw_cell(int row);
// The text the display box shows now.
const char *calc_display_text();

// Test hook: while set, the calculator's own speech (names, results) goes here.
void calc_set_say_hook_for_test(void (*hook)(const char *text));
