#pragma once
// The Vocabulary Display: a rich-text view over the device face that shows the reports,
// Write with Icons, the vocabulary look-up and the vocabulary-building commands.

#include <cstdint>

#include "platform/richtext.h"

class SaveUnder;

// Null while no display exists.
extern RichText *vl_richedit;
// 1 while the display is visible in place of the device face.
extern int vl_shown;
// 1 while the display holds a read-only report.
extern int vl_read_only;
// The menu command of the report on display (32727 for Write with Icons), 0 for none.
extern unsigned vl_report_cmd;
// Picture scale and key-cell background of the next report.
extern double vl_icon_scale;
extern int vl_key_background;
// Where the body of the current report starts.
extern long vl_body_start;
// The whole face, kept before a dialog or the display covers it.
extern SaveUnder vl_device_picture;
// Write with Icons' "Core Only" choice.
extern int wwi_core_only;

// 1 while the display is shown in place of the face.
int vl_is_up();
// Switches between the device face and the display.
void vl_toggle();
// Closes the display when it is open and gives the window back its device menus;
// final_close 1 also resets its search state.
void vl_close(int final_close);
// Frees the display at exit.
void vl_shutdown();
// Re-enables the menu items that a running device menu grays.
void vl_menu_enable_device_items();
// Grays the menu items that drive the device while a device menu runs.
void vl_menu_gray_device_items();
// Sets the menu items and the accelerator table for display mode (1) or device mode (0).
void vl_menu_set_display_mode(int on);

// Puts text at the caret of the display (in place of the selection).
void vl_put_text(const char *text);
// The caret's character index when nothing is selected, else -1.
long vl_caret_pos();
// Prepares an empty writable display for a report: the control, or null.
RichText *vl_refresh();
// Shows the prepared display; select_top puts the caret at the start.
void vl_enter(int select_top);
enum { IDC_ARROW = 32512, IDC_WAIT = 32514 };
void vl_set_cursor(int which);
// Runs the report of a menu command; 1 when it wrote something.
int vl_display_options(int command);
// 1 when the current user area has no vocabulary of that kind (3 activities, 7 dynamic
// activities, 8 core vocabulary; any other kind answers 1).
int vl_area_lacks_vocab(int kind);
// The report dialogs: Activities (105) for 32728, Core Icons (107) for 32730-32735.
void vl_activities_dialog(int command);
void vl_core_icons_dialog(int command);
// Recordings found by the report on display, and the Play WAV File dialog (106).
int vl_wav_count();
void vl_play_wav_dialog();
// The vocabulary look-up of the Find dialog's text; 1 when something was found.
int vl_find_vocab_text(const char *text, int whole_word, int match_case);
// The display control's procedure: msg is the find message with lparam the record.
long vl_control_proc(unsigned msg, uintptr_t wparam, intptr_t lparam);

// Write with Icons: the options dialog (121), answering 1 for OK, else 0, and the reset
// of the writing state.
int wwi_options_proc();
void wwi_reset();

// Vocabulary-building commands.
void vl_export_tutor(int kind);
void vl_dump_speech_dictionary();
void vl_view_dump_files_cmd();
void vl_load_all();
void vl_load_speech_dictionary();

// Vocabulary text dumps and loads; each ends with a message box of its own.
void vr_dump_keys();
void vr_load_keys();
void vr_dump_icons();
void vr_load_icons();
void vr_dump_core_vocab();
void vr_load_core_vocab();
void vr_dump_activities();
void vr_load_activities();
void vr_dump_dyn_activities();
void vr_load_dyn_activities();
