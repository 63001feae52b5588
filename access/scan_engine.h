#pragma once
// Switch scanning: the engine's state and steps shared by the scan methods, the highlight
// and predictive selection. Access methods only; other modules use scan.h and its kin.

#include <cstdint>

// One row of scan_method_tab: start (idle pump), input (a switch event, negative on release),
// advance (scan timer 1), select (scan timer 2). Any slot may be empty.
struct ScanMethod {
    void (*start)();
    void (*input)(int event);
    void (*advance)();
    void (*select)();
};
constexpr int SCAN_METHODS = 12;
extern const ScanMethod scan_method_tab[SCAN_METHODS];
extern const ScanMethod scan_method_none;
extern const ScanMethod *scan_cur_method;

// Light units: 8 light rows by 16 light columns.
constexpr int MAX_ROW = 8, MAX_COL = 16;

// Keyboard geometry by keyboard-size code (settings byte 9 bits 0-2).
struct ScanKeySize {
    uint8_t rows_per_key, cols_per_key, key_rows, key_cols, row_mask;
    uint8_t draw[3];  // used only for drawing the keyboard
};
extern const ScanKeySize scan_key_size_tab[8];

// Big-key block lists: (light row, light column) pairs ended by (8, 16), the on-screen entry.
struct ScanBlockList {
    const uint8_t (*pos)[2];
    int count;  // keys before the on-screen entry
};
enum { BLOCKS_8_LINEAR, BLOCKS_8_CIRCULAR, BLOCKS_4_LINEAR, BLOCKS_4_CIRCULAR, BLOCKS_2 };
extern const ScanBlockList scan_block_lists[5];

// ---- scan state (scan_cur_row / _col, scan_phase, scan_key_level in scan_pump.h) ----
extern int scan_qrow, scan_qcol;  // quadrant base
extern int scan_rescan;           // cycles left; -1 stopped
extern int scan_wait_release;     // a press made the selection: its release ends it
extern int scan_key_outstanding;  // a key press was sent whose release is due
extern int scan_last_key;         // -1 none
extern int scan_last_switch;      // 2: backwards (linear and big keys)
extern int scan_jump;
extern int scan_row_back, scan_col_back;  // direction method: 1 backward
extern int scan_auto_flag;                // direction method: set by each step
extern const ScanBlockList *scan_blocks;
extern int scan_block_count, scan_block_index;
extern int scan_stopped;
extern int scan_reconfiguring;
extern int scan_prompt_interrupted;
extern int scan_linear_first_step;  // linear STEP: the next press only starts
extern int scan_special_ran;
extern int scan_notice_framed;
extern int scan_cutoff_mode;
// Special-mode requests honoured by scan_reconfigure: menu rows, predicted words, activity keys.
extern int scan_req_menu, scan_req_words, scan_req_activity;
// Scan timers: indexes, -1 until taken.
extern int scan_timer1, scan_timer2, scan_timer3;

// ---- settings read by scanning ----
unsigned scan_technique();
unsigned scan_type();  // 0 AUTO, 1 HOLD, 2 STEP
bool scan_mode1();
bool scan_quarter();
bool scan_col_first();  // Scan Direction COL/ROW
unsigned scan_direction();
unsigned scan_onscreen();  // 0 OFF, 1 LAST, 2 FIRST, 3 CENTER
bool scan_predictive();
bool scan_manual();  // Selection Type MANUAL
int scan_rescans();
int scan_rpk();
int scan_cpk();
int scan_size_code();
bool scan_icon_mode();
bool scan_toolbox_open();

int scan_method_row();  // row of scan_cur_method, -1 none
// Activity keys shown in icon-sequence mode.
bool scan_activity_shown();

// ---- engine steps ----
void scan_repost_switch(int event);
// The OR of the switch bits held now.
int scan_switches_held();
void scan_cancel_timer();
void scan_step_timer_restart(int beep);
void scan_stop_timer(int *t);
void scan_press_key(int code);
void scan_select_lit_key();
// The shared release handling; true when it ran (a selection was waiting for this release).
bool scan_release_handling();
void scan_beep();
void scan_timeout_start();
void scan_timeout_free();
void scan_timeout_expired();
bool scan_on_item();  // the position is the on-screen item
void scan_set_on_item();

// ---- highlight ----
void scan_light_block(int row, int col, int rows, int cols);
void scan_first_block(int from_origin);
void scan_draw_highlight(int y, int x, int h, int w);
void scan_erase_highlight();
void scan_highlight_screen();
void scan_highlight_special_item(int item);
// The current frame in display coordinates (y, x, height, width); all 0 when none.
void scan_current_frame(int out[4]);

// ---- on-screen item, special modes, predictive selection ----
int scan_screen_item_available();
void scan_enter_screen_mode();
int scan_cell_allowed(int row, int col);
int scan_predict_next(int direction);
int scan_cutoff_enter();
int scan_cutoff_leave();
void scan_special_start();
void scan_special_input(int event);
void scan_word_advance();
void scan_word_select();
void scan_activity_advance();
void scan_activity_select();
void scan_menu_advance();
void scan_menu_select();

// ---- linear, big keys, direction, joystick, head pointer ----
void scan_linear_start();
void scan_linear_input(int event);
void scan_linear_step();
void scan_block_start();
void scan_block_input(int event);
void scan_block_step();
void scan_block_list_select();
void scan_direction_input(int event);
void scan_direction_step();
void scan_block_select();
void scan_joystick_start();
void scan_direction_start();
void scan_joystick_input(int event);
void scan_joystick_step();
void scan_headptr_input(int event);
