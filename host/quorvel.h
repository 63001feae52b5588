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

// Carries out menu command id (32700..32790); other ids do nothing.
void app_menu_command(int id);
// Write with Icons after its options dialog ended with OK: the display prepared as an
// empty page, with the instructions at its top when they are on.
void app_wwi_start_page();
// Every PC-side message box: a key the mouse holds on the face is released first.
int app_message_box(const char *text, const char *caption, int flags);
void app_show_welcome();

// The first executable regular file called name in a folder of PATH, as a full path;
// empty when there is none (or name holds a '/').
std::string app_find_on_path(const char *name);
bool executable_on_path(const char *name);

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
int app_choose_word_processor(char *buf);
// The ".RTF" registration: 1 with its program (a host path) in buf, else 0 (buf empty);
// recording answers 1 when recorded.
int app_get_rtf_association(char *buf);
int app_set_rtf_association(const char *path);
// The desktop's default word processor into buf, recorded without asking; asking, the user
// may choose another one instead (then 1, buf holding the choice, empty when none was made).
int app_find_word_processor(char *buf, int ask);
// The argument vector that opens file (none: the program alone) in the word processor: the
// desktop entry's command when the program is the desktop's default, else {program, file}.
std::vector<std::string> app_word_processor_command(const std::string &program,
                                                    const std::string &file);

// ---- screen capture and the graphics program ----
// Program paths are host paths of at most PROGRAM_PATH_SIZE - 1 bytes; the registry
// keeps them as "<path> ^.BMP" (Windows-1252).
enum { PROGRAM_PATH_SIZE = 261 };
// path into buf when it fits a program path; false when it is too long.
bool app_copy_program_path(char *buf, const std::string &path);
// The program registered for ext (".BMP", ".RTF"): 1 with it in buf, else 0 (buf empty).
// Both set bAssocFound as they answer.
int app_get_association(const char *ext, char *buf);
// Registers path for ext; 1 when recorded.
int app_set_association(const char *ext, const char *path);
// The open dialog for choosing a program (executable files only), starting in the install
// root when it is a folder, else in /usr/bin: the chosen path, empty when cancelled.
std::string app_choose_program_file(const char *title, const char *filter_name);
// Set by the last look-up or write of a ".BMP" or ".RTF" registration that succeeded,
// cleared at the start of each.
extern unsigned bAssocFound;
// The program of a registration value "<program> ^.EXT": the text before '^', trailing
// blanks dropped, %VAR% expanded. False when that is not an executable regular file.
bool app_program_of_registration(const std::string &value, std::string *program);
// The desktop's default application for a MIME type (xdg-mime): the Name= (Windows-1252)
// and the Exec= line of its desktop entry; false when there is none.
bool app_default_application(const char *mime, std::string *name, std::string *exec);
// Writes the face as ScreenCapture/SCREENDUMP.BMP (recorded as "BMPfile"); 1 when written.
int app_screen_capture();
// 1 with the registered ".BMP" program in buf, else 0 (buf empty).
int find_bmp_program(char *buf);
// Registers path for ".BMP"; 1 when recorded.
int set_bmp_program(const char *path);
// The desktop's opener (xdg-open on PATH) as the paint program. ask 0: recorded, the
// result is the recording's. ask 1: the user may choose another program instead (then 1,
// buf holding the choice, empty when none was made).
int find_paint_program(char *buf, int ask);
// The chooser; buf null is the menu command. 1 when a program is set.
int choose_graphics_program(char *buf);
// Command 32715: capture, then show the capture in the graphics program.
void view_screen_print();

// ---- zip archives and e-mail ----
// The mail program is xdg-email on PATH: 0 when it is there, 2 when it is missing.
int app_load_mapi();
// Nothing is held between calls, so there is nothing to free.
void app_unload_mapi();

struct ZipEntry {
    std::string path;  // host path of the file; empty ends the list
    uint32_t crc = 0;
    uint32_t compressed_size = 0;         // raw deflate bytes stored
    uint32_t uncompressed_size = 0;       // the file's size
    uint16_t dos_date = 0, dos_time = 0;  // its last-write time, local
};
enum {
    ZIP_LIST_SIZE = 5,
    ZIP_LOCAL_HEADER_SIZE = 30,
    ZIP_CENTRAL_HEADER_SIZE = 46,
    ZIP_END_RECORD_SIZE = 22,
};
extern ZipEntry zip_file_list[ZIP_LIST_SIZE];
void zip_clear_list(ZipEntry *list);
// The entry's name in the archive: the path after its last '/' or '', Windows-1252.
std::string zip_entry_name(const ZipEntry &e);
// The file's last-write time as local DOS date and time; nonzero when it was read. A time
// outside 1980..2107 gives 1980-01-01 00:00:00.
int zip_file_dos_time(const std::string &path, uint16_t *date, uint16_t *time);
void zip_local_header(const ZipEntry &e, uint8_t header[ZIP_LOCAL_HEADER_SIZE]);
void zip_central_header(const ZipEntry &e, uint32_t offset,
                        uint8_t header[ZIP_CENTRAL_HEADER_SIZE]);
void zip_end_record(const ZipEntry *list, uint8_t record[ZIP_END_RECORD_SIZE]);
// Writes the archive of the list's files (at most ZIP_LIST_SIZE) to zip_path (a host
// path) through a temporary file, making the data folder's EmailZIPs first. A file that
// cannot be opened is an empty entry. False, leaving any old archive, when the archive
// could not be written whole (a file of 4 GiB or more, a compression or write error).
bool zip_write_archive(ZipEntry *list, const std::string &zip_path);
// Commands 32716, 32721 and 32736: a chosen file, zipped and handed to the mail program.
void app_email_file(int id);
// Command 32779: an overlay bitmap with its icon index and the read-me.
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
