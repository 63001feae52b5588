#pragma once
// The Vocabulary Display: a rich-text view over the device face that shows the reports,
// Write with Icons, the vocabulary look-up and the vocabulary-building commands.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/richtext.h"
#include "runtime/crt.h"

class Notice;
class SaveUnder;

// One key location of the Core Key Assignments report (the top-left location of its key).
struct VlKeyNode {
    int row, col;     // the location, 0-based
    int icon;         // the key's icon (key-table byte 0)
    int tool;         // 1 when the key runs a function (icon-layer code not 0)
    char *rationale;  // at most 254 characters, or null
    VlKeyNode *next;
};
// A key of the Specific Activity report: where its picture stands and what it is.
struct VlKeyLink {
    long pos;
    char label[33], icon[9];
    int frame, key;
    VlKeyLink *next;
};
// An activity offered by the Activities dialog, with the key links of its report.
struct VlActivity {
    int number;
    long pos;  // its own picture in the report, -1 before one is drawn
    char name[33], icon[9];
    VlKeyLink *links;
    VlActivity *next;
};
// The lists of the reports on display.
extern VlKeyNode *vl_key_list;
extern VlActivity *vl_activity_list;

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
// The main window may paint the face (0 while the display covers it).
extern int vl_paint_device;
// Where the overlay picture stands in the Core Key Assignments report.
extern long vl_overlay_pos;
// Write with Icons' phrase marks (-1 unset) and its plural request (F8).
extern long vl_phrase_start, vl_phrase_end;
extern int vl_plural_pending;

// A recording the report on display found, for Play WAV File.
struct WavEntry {
    uint8_t code[6];  // icon numbers, or activity high, low, frame, key
    uint32_t count;   // code bytes used; 0 ends the list
    uint32_t letter;  // 'M' a sequence or icon, 'A' an activity key
    char name[33];
};
enum { WAV_LIST_SIZE = 100 };
extern WavEntry vl_wav_list[WAV_LIST_SIZE];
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

// A new control (null when none can be made); the report state starts again.
RichText *vl_create_richedit();
// Puts text at the caret of the display (in place of the selection), at most 8191
// characters; the text is also left on the clipboard.
void vl_put_text(const char *text);
// A key picture at the caret: the caret's index before it when nothing was selected, else
// -1. vl_put_cell is the same without a label.
long vl_put_icon(const char *label, const char *icon);
long vl_put_cell(const char *icon);
// Replaces the display by a fresh control, asking to save an edited writable one first:
// the new control, or null when the user cancelled (the old one stays).
RichText *vl_clear_display();
// The device notices shown while a report is built.
Notice *vl_notice_open(Notice *notice, const char *text, const char *extra);
Notice *vl_notice_wait(const char *text);
void vl_notice_close(Notice *notice);
// The display point of the overlay picture, of a key on it (the right edge of its cell and
// its top), and the key location under a point (-1 outside the picture).
int vl_overlay_x();
int vl_overlay_y();
void vl_key_origin(int key, int *x, int *y);
int vl_key_at_point(int x, int y);
// The caret that shows the phrase marks.
void vl_show_caret();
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
// Messages of the display control's procedure. Keys carry the X keysym in wparam and the
// PK_* modifiers in lparam; characters the Windows-1252 byte in wparam; mouse messages
// x | y << 16 in lparam; WM_COMMAND the command id in wparam.
enum : unsigned {
    WM_KILLFOCUS = 0x0008,
    WM_KEYDOWN = 0x0100,
    WM_CHAR = 0x0102,
    WM_COMMAND = 0x0111,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
};
// The display control's procedure (the find message with lparam the record, or one of the
// above): 1 when the message was taken, 0 when it goes on to the control.
long vl_control_proc(unsigned msg, uintptr_t wparam, intptr_t lparam);

// The reports (1 when they wrote something) and the key details they offer.
int vl_report_core_keys(RichText *display);
int vl_report_activity(VlActivity *activity, RichText *display, int full);
int vl_report_core_sequences(int command);
int vl_report_dynamic_activities(int command);
// The activity the Activities dialog chose, for the Specific Activity report.
extern VlActivity *vl_chosen_activity;
void vl_free_keys();
void vl_free_activities();
VlKeyNode *vl_find_key(int location);
void vl_icon_info(VlKeyNode *node, int in_document, int *count);
VlKeyLink *vl_find_link(long index, VlActivity **activity);
void vl_activity_key_info(long index, VlActivity *activity, VlKeyLink *link, int in_document,
                          int *count);
// The Icon Rationale dialog (117) for a key of the overlay picture.
void vl_icon_rationale_dialog(VlKeyNode *node);
// The cross references of the Specific Activity report; 1 when any was written.
int vl_activity_links(VlActivity *activity);
// Line writers of the reports: the icons of an area-1 sequence (its message into *msg when
// given; the message length), one core sequence with its message, one dynamic-activity link.
int vl_sequence_icons(std::string *msg, const uint8_t *seq, int len, int with_heading, int always,
                      int with_labels);
void vl_sequence_line(const uint8_t *seq, int len, int rec_index);
int vl_link_line(const uint8_t *key, int len, int with_heading);
// The rationale of an icon in area 2 ('4' and '5' records, at most 254 characters), and
// its store (empty: both records go): 1 stored, 0 when area 2 had no room (the old
// records are back).
std::string vl_read_rationale(int icon);
int vl_store_rationale(int icon, const std::string &text);
// Lists the details of every key below the overlay picture: at the end of the text, or
// (again) in place of the earlier listing.
void vl_list_key_details(int again);
// The Activities dialog's list, sorted by name (the activity list is made anew), and the
// icon of the sequence reports (the Core Icons dialog's choice).
std::vector<VlActivity *> vl_sorted_activities();
void vl_set_report_icon(int icon);
// Pop-up rectangles in display pixels: for an overlay key (its location), from the text's
// size measured for a rectangle; and for a character of the Specific Activity report.
struct VlRect {
    int left, top, right, bottom;
};
// measure(text, width, &w, &h): the size the text takes wrapped at width.
using VlMeasure = void (*)(const std::string &text, int width, int *w, int *h);
VlRect vl_key_popup_rect(int kx, int ky, int ox, int oy, unsigned size_code,
                         const std::string &text, VlMeasure measure);
VlRect vl_char_popup_rect(int x, int y, const std::string &text, VlMeasure measure);
// The pop-up over the display at a rectangle of display pixels: what it ended with (1 the
// right button's release, 2 Esc), -1 when it could not be shown.
int vl_show_popup(const char *text, int left, int top, int right, int bottom);

// ---- the vocabulary look-up and its decoding (shared with Write with Icons)
// The search text of the running look-up (at most 256 characters).
extern char vl_search_text[257];
// text is lower-cased and trimmed in place (for Write with Icons its ending character comes
// back behind the word).
int vl_lookup_word(char *text, int whole_word, int reserved, int *out_len, int for_wwi);
// The word data vl_lookup_word found (sequences separated by 255).
extern std::string vl_word_data;
int vl_list_locations(const char *word, int whole_word, int match_case, int *counter);
int wwi_find_sequences(const uint8_t **data, const uint8_t *end, std::string *labels,
                       std::string *codes, const char *word, int for_wwi, int whole_word,
                       int match_case);
// The written words of a stored message, small letters.
std::string vl_message_words(const uint8_t *msg);
int vl_sequence_matches(const uint8_t *msg, int whole_word, int match_case);
void vl_core_sequence_list(const std::string &labels, const std::string &codes, const char *word,
                           int rec_index);
void vl_sequence_recording(const uint8_t *seq, int len, int counter);
// The heading text of an activity in the look-up: "\r\n%s\r\n " or with " (HIDDEN)".
std::string vl_activity_heading(int number);

// Write with Icons' current word (the look-up sets it for Write with Icons).
void wwi_set_current_word(const char *word);
// Write with Icons typing: 1 when it took the character.
int wwi_type_char(int ch);

// Write with Icons: the options dialog (121), answering 1 for OK, else 0, and the reset
// of the writing state.
int wwi_options_proc();
void wwi_reset();

// Vocabulary-building commands.
// Kind 1 the Icon Tutor index, 2 the search database, as text.
void vl_export_tutor(int kind);
// Appends the item texts of a word's sequences (the word-search data), each after a TAB;
// a sequence that gives no text adds nothing, and the first one that would pass limit
// characters (with its TAB and one more) ends them. The bytes appended.
int vl_export_items(const uint8_t *data, int len, std::string &out, int limit);
void vl_dump_speech_dictionary();
void vl_load_speech_dictionary();
void vl_view_dump_files_cmd();
void vl_view_dump_files(int area);
// Rebuilds the current user area from its dumps, after two questions.
void vl_load_all();
// Save As of Play WAV File: copies the entry's recording to a file the user names.
void vl_save_wav(int entry);
class PlayListDialog;
void vl_play_wav_proc(PlayListDialog &dialog, int event, int param);
// The dump N of the current user area, VocabReview\<area>\N.txt, made for writing (with the
// folders), and N "filename.txt" beside it holding its host path; null when the dump cannot
// be made. The dump appears when the file is committed.
std::unique_ptr<AtomicFile> vocabreview_create(const char *name);
// The dump that N "filename.txt" names, open for reading, or CRT_INVALID_HANDLE.
HFILE_T vocabreview_open(const char *name);
// The local time as "YYYYMMDDhhmmss" in buf (15 bytes); buf.
char *vl_time_stamp(char *buf);

// Vocabulary text dumps and loads; each ends with a message box of its own.
// Appends a stored message (NUL-terminated) as dump text: characters as they are, function
// items as «name(argument)». A text that reaches limit bytes is cut there, its last byte
// becoming 0x85. The bytes appended.
int vr_write_field(const uint8_t *msg, int limit, std::string &out);
// Makes VocabReview (with the folders of the six user areas when it is new) and the
// current user area's folder; true when that folder exists.
bool vr_make_folders();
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
