#pragma once
// Keyboard overlay pictures: what the device side asks of them.

#include <array>
#include <cstdint>

#include "vocabulary/keytab.h"

struct RgbImage;

// Empties the picture-file field of every icon that some key of the key table carries.
void olay_clear_key_icon_names(uint8_t (*icons)[ICON_REC_SIZE]);

// Makes the blank overlay of that many keys (128, 64, 32, 16, 8, 4 or 2) the current user
// area's overlay and loads it.
void olay_set_blank(int keys);

// Exchanges the pictures of two keys (grid positions; b < 0 means b = a) in the current
// overlay, on the area's private copy of it, and saves the picture and its icon index.
void olay_swap_key_images(int a, int b);

// Makes the folder of the default overlays when it is missing (once, at start).
void olay_init_defaults();
// Loads the current user area's overlay picture (the toolbox picture while the toolbox is
// open) and draws it on the face; reload_index 1 also re-reads its icon index.
void olay_load_bitmap(int reload_index);

// The Keyboard Overlay menu commands.
void olay_cmd_create_edit(int mode);  // 0 standard overlay, 1 icon index
void olay_cmd_set();
void olay_cmd_customize();
void olay_cmd_restore_default();
void olay_cmd_delete_unused();
// Dialog 120, "Keyboard Overlay Print Instructions".
void olay_print_instructions();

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

// Dialog 119 in the given mode: the chosen bitmap's name without extension, or null. The
// name under which it was listed stays in olay_chosen_list_name until its user clears it.
const char *olay_choose_bitmap(int mode);
extern const char *olay_chosen_list_name;
