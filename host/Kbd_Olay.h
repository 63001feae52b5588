#pragma once
// Keyboard overlay pictures: what the device side asks of them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vocabulary/keytab.h"

struct RgbImage;

// Empties the picture-file field of every icon that some key of the key table carries.
void olay_clear_key_icon_names(uint8_t (*icons)[ICON_REC_SIZE]);

constexpr int OLAY_X = 2, OLAY_Y = 263, OLAY_W = 739, OLAY_H = 315;
constexpr int OLAY_NAME_SIZE = 64;
// The current area's overlay file name as last read (or shown by name).
extern char olay_current_name[OLAY_NAME_SIZE];

// "VOC\[subfolder\]OVERLAY.<current area>", in db_file_name's shared buffer.
char *olay_area_file_name();
// Reads olay_current_name from the current area's OVERLAY.<n>; null when that file is
// missing (reported as a failed check).
const char *olay_read_current_name();

// Writes "Blank<keys>.BMP" into the current area's OVERLAY.<n>; it does not redraw.
void olay_set_blank(int keys);
// Copies the overlays into OverlayBMP\DEFAULT when that folder is missing (once, at start).
void olay_init_defaults();
// Loads the current user area's overlay picture (the toolbox picture while the toolbox is
// open) and draws it on the face; reload_index 1 also re-reads its icon index. 1 drawn.
int olay_load_bitmap(int reload_index);
// Draws OverlayBMP\<name>.bmp (the current overlay for null) on the face, or with to_rtf
// puts it into the Vocabulary Display. 1 when drawn.
int olay_show_named(const char *name, int to_rtf);
// The overlay picture, scaled to 702 x 299, into the Vocabulary Display at its caret.
void olay_insert_into_rtf(const RgbImage &picture);
// Writes the face's overlay region as OverlayBMP\<name> (its last column and row black).
int olay_capture_to_bmp(const char *name);

// Exchanges the pictures of two keys (grid positions; b < 0 means b = a) in the current
// overlay, on the area's private copy of it, and saves the picture and its icon index.
void olay_swap_key_images(int a, int b);
// Makes the current overlay the area's own copy (a name ending in '_').
void olay_make_private_copy();
// The 128-key grid position (and its row and column) of a key of keyboard size 0..7;
// -1 for a larger size.
int olay_key_to_grid(int key, int size, int *row, int *col);

// The icon index of an overlay file name: "<name cut at its '.'>Icons.txt", and for a
// private copy (ending in '_') "<whole name>Icons.txt".
std::string olay_icon_index_name(const char *overlay_name);
// Writes the icon index of an overlay name. From the icon table, line k is the picture
// name of the icon on key k; from any other table (indexed by location), entry k. 1 written.
int olay_write_icon_index(const char *name, uint8_t (*table)[ICON_REC_SIZE]);
// Reads an icon index into a table (the same two forms): of user area `area`'s overlay
// (missing files are reported), or with area 0 of `name` (quietly nothing when missing).
void olay_read_icon_index(uint8_t (*table)[ICON_REC_SIZE], int area, const char *name);
// After a memory-transfer load: each area with a default set (0 for all) takes its set's
// overlay name.
void olay_set_area_overlays_from_voc(int area, int load);

// ---- the overlay commands ----
// The Keyboard Overlay menu commands.
void olay_cmd_create_edit(int mode);  // 0 standard overlay, 1 icon index
void olay_cmd_set();
void olay_cmd_customize();
void olay_cmd_restore_default();
void olay_cmd_delete_unused();
// Dialog 120, "Keyboard Overlay Print Instructions".
void olay_print_instructions();
// The overlay editor's key pick: a key 0..127, 128 done (OK, Enter), 129 cancelled
// (Cancel, Esc); other keys beep.
int olay_pick_key();
// Draws an icon on a blank key (mode 0, sizes 0..3) and records it in the editor's table.
void olay_draw_key_label(int key, int size, const char *icon, int mode);
// The keyboard size chosen in dialog 119 (1 128 keys, 2 64, 3 32; 0 none).
extern int olay_edit_size;

// Loading a vocabulary set (a folder under VOC\) into the current user area. 1 done, 0
// refused; *loaded set to 1 for a folder outside DemoVOC\.
int olay_on_voc_load(const char *folder, int *loaded);
// The question that loading a set into an area holding the demo vocabulary asks: 1 go on,
// 0 refused. A load that has asked does not ask again.
int olay_voc_load_ask(const char *folder);
int olay_take_voc_overlay(const char *folder);
// After a memory-transfer load.
void olay_qvt_reminder();
// 1 when user area `area` (0: any of the six) holds a demo vocabulary; the loud form
// (quiet 0) first shows prompt prompt_id with the area name; the quiet form counts only
// names holding "Lexiforge".
int olay_demo_voc_loaded(int area, int prompt_id, int quiet);

// ---- the BMP writer of the overlays and the screen capture ----
// A 24-bit BMP: a 14-byte file header, this 40-byte info header, then bottom-up rows of
// blue, green and red bytes, each row padded with zeros to a multiple of 4 bytes.
enum { BMP_FILE_HEADER_SIZE = 14, BMP_INFO_HEADER_SIZE = 40 };
using BmpInfoHeader = std::array<uint8_t, BMP_INFO_HEADER_SIZE>;
// The info header for the bitmap (2573 x 2183 pixels per metre).
BmpInfoHeader olay_make_bmp_header(const RgbImage &bitmap);
// Writes the bitmap as "ScreenCapture\SCREENDUMP.BMP" for that exact name, else as
// "OverlayBMP\<name>", through a temporary file (a failed write leaves the old file).
// 1 when written whole; 0 for a name that is not a plain name, a header that does not
// describe the bitmap, or a failed write.
int olay_save_bmp_file(const char *name, const BmpInfoHeader &header, const RgbImage &bitmap);
// Decodes a BMP file of want_w x want_h pixels; wrong_size when its header gives another
// size, unreadable for anything else it is not.
enum class BmpRead { ok, wrong_size, unreadable };
BmpRead olay_decode_bmp(const std::vector<uint8_t> &file, int want_w, int want_h, RgbImage &out);

// Dialog 119 in the given mode: the chosen bitmap's name without extension, or null. The
// name under which it was listed stays in olay_chosen_list_name until its user clears it.
const char *olay_choose_bitmap(int mode);
extern const char *olay_chosen_list_name;
