#pragma once
// The PC shell around the device: start-up of the PC side, the main menu and its
// accelerators, the registry preferences, recent folders, window position and installation
// values, and the sibling applications of the product line.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

struct KvRect {
    int left, top, right, bottom;
};

// Registry key below HKEY_LOCAL_MACHINE that holds everything (Windows-1252).
extern char reg_base_key[260];
// The data folder, as it was at start.
extern char app_data_folder[261];
extern unsigned bNonUSInput, bWinNT5, bVocabDisplayDisabled, nLastMenuCommand;
// The last ShowLabels preference read or toggled.
extern unsigned bShowLabels;
// Non-null once the rich-text view is known to be available.
extern const void *hRichEditLib;

// Start-up: before the window exists, and in the main loop's preamble.
void app_early_init();
void app_init_menus();
void app_read_base_key();
void app_check_input_lang();
// The window class name: the part of the base key after its last backslash.
std::string app_class_name();

// The main menu (resource 112) as a fresh table, and the accelerator tables 114 (device
// face) and 115 (Vocabulary Display); an unknown table id gives an empty table.
const std::vector<MenuRow> &app_main_menu();
const std::vector<Accel> &app_accel_table(int resource_id);
// False for the menu commands whose actions do not exist yet: they stay grayed.
bool app_command_built(int id);

// Carries out menu command id (32700..32790); other ids do nothing.
void app_menu_command(int id);
// Write with Icons after its options dialog ended with OK: the display prepared as an
// empty page, with the instructions at its top when they are on.
void app_wwi_start_page();
// Every PC-side message box: a key the mouse holds on the face is released first.
int app_message_box(const char *text, const char *caption, int flags);
void app_show_welcome();
void app_unload_mapi();

// Starts a program from an argument vector (never through a shell) in folder, when
// given: 1 when it started, -1 when it could not.
int app_run_program(const std::vector<std::string> &argv, const char *folder = nullptr);

// The Find dialog's record (the FINDREPLACE of the look-up and the display's search).
struct FindRecord {
    unsigned flags;            // FR_* of platform/richtext.h
    int owner;                 // 1 the Vocabulary Display control, 0 the main window
    char *find_what;           // szFindWhat, or null in a cleared record
    int find_len;              // its size
    const char *replace_with;  // with FR_REPLACE
};
enum { FIND_TEXT_SIZE = 80 };
extern FindRecord frFind, frFindSaved;
extern char szFindWhat[FIND_TEXT_SIZE];
extern unsigned nLastFindCommand, uFindMsg;
// Non-null while the Find dialog is open.
extern const void *hFindDialog;

// Opens the Find dialog (mode 1 on the display's text, mode 0 for the vocabulary look-up)
// or, for 32714, repeats the last search.
void app_find_command(int id, int mode);
// One search (and, when the record asks, one replacement) in the display's text.
void app_find_next(FindRecord *fr);
// The main window's answer to the Find dialog: the vocabulary look-up.
void app_on_find_reply(FindRecord *fr);
void app_register_find_msg();
// 1 when msg is the Find dialog's message (lparam: its record), which it then answers.
int app_on_find_message(unsigned msg, uintptr_t wparam, intptr_t lparam);

// Hand-offs to other programs and the e-mail commands; each does nothing when its
// program cannot be found or nothing is chosen.
void app_open_in_word_processor(int mode, const char *file);
int app_save_display(int open_after);
int choose_graphics_program(char *buf);
int app_choose_word_processor(char *buf);
void view_screen_print();
void app_email_file(int id);
void app_email_overlay();

// Preferences: init 1 reads (creating the value with its default), init 0 toggles.
void pref_show_tips(int init);
int pref_show_instructions(int init);
int pref_show_sequence_choices(int init);
int pref_show_labels(int init);
int pref_activation_beeps(int init);
int pref_activation_beeps_on();
int pref_show_key_bg_wwi(int init);
int pref_show_icons_only_wwi(int init);
int pref_show_core_only_wwi(int init);
int pref_show_phrases_wwi(int init);
// init 1 reads (writing 4 when missing); init 0 stores value when the size exists.
int pref_icon_display_size(int value, int init);

// Recent files by command id: 32716 memory transfer, 32721 screen capture, 32736
// Vocabulary Display document. buf holds 261 bytes; NULL when nothing is kept.
void reg_set_recent_folder(const char *path, int id);
char *reg_get_recent_folder(char *buf, int id);
// read 1 fills buf (261 bytes; NULL when missing); read 0 stores buf unless it is empty.
char *reg_my_docs_dir(int read, char *buf);
// load 1: the saved client origin into left/top (right, bottom = + 742, + 577), 0 when a
// value is missing. load 0: stores the client origin of the window rectangle r.
int reg_window_pos(KvRect *r, int load);

// Installation values under "<key>\Install" (the own base key when key is null); empty
// when missing.
std::string reg_install_location(const char *key = nullptr);
std::string reg_install_program_name(const char *key = nullptr);
// The own installation folder without its last two components; buf holds 261 bytes.
char *reg_install_root(char *buf);
void app_install_dectalk_dict();

// Rows of the Tools popup that start sibling applications.
enum { MAX_SIBLING_ROWS = 12 };
struct SiblingAppRow {
    unsigned id;    // 0 for a row not filled
    char key[262];  // registry key below HKEY_LOCAL_MACHINE
};
extern SiblingAppRow sibling_rows[MAX_SIBLING_ROWS];
void app_build_sibling_rows();
void app_start_sibling(int id);
