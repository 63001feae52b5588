#pragma once
// Imported icon pictures.

#include <string>
#include <vector>

#include "ui/iconpic.h"

// Deletes every imported icon picture listed in the import list, then the list.
void icon_delete_all_imports();

// The list of imported icons and its pending list (names not yet given a category).
constexpr const char *IMPORTS_PATH = "ICONS\\CATS\\IMPORTS";
constexpr const char *IMPORTS_PENDING_PATH = "ICONS\\CATS\\IMPORTS.tmp";

// Removes the name's line from the import list and deletes the icon's picture.
void icon_delete_import(const char *name);
// The names of the import list (each line up to its tab) and their categories.
struct ImportLine {
    std::string name, category;
};
std::vector<ImportLine> icon_read_imports();

// 1 and the plain letter in *out for an accented Latin-1 letter (Windows-1252), else 0.
int fold_accented_letter(int ch, char *out);

// ---- icon pictures: conversion, encoding, writing ----

#include <cstddef>
#include <cstdint>

// The import palette: the screen palette in 0..63 components, entry 245 set apart from
// white (255) as (60, 63, 63).
extern const uint8_t (&import_palette)[256][3];

// The picture of one import.
struct IconDib {
    // From the BMP file.
    int32_t width = 0, height = 0;
    int bit_count = 0, compression = 0;
    uint32_t colors_used = 0;
    uint8_t table[256][4] = {};  // blue, green, red, and the device index chosen for it
    int colour_count = 0;
    // Work pixels: bottom-up rows of the current width, each padded to 4 bytes.
    std::vector<uint8_t> work;
    int fold_white = 0;  // index 255 becomes 245 before encoding
    // The 74 x 62 result (bottom-up, 76-byte rows) that the preview shows.
    uint8_t bits[ICON_PIXELS_SIZE] = {};
    int place_x = 0, place_y = 0, place_w = 0, place_h = 0;

    int stride() const { return (width + 3) & ~3; }
};
extern IconDib icon_dib;

// Loads and converts one picture; 1 on success, 0 after telling the user.
int import_open_file(IconDib *dib, const char *host_path, int keep_aspect);
// The BMP step alone: 1 when the file is an 8-bit BMP that was read, converted and fitted.
int import_read_bmp(IconDib *dib, const std::vector<uint8_t> &file, int keep_aspect);
// Converts the colour table to palette indexes (tolerances, then snapping) and maps pixels.
void dib_convert_colours(IconDib *dib);
// Snaps one colour (components 0..63) the way an unmatched table entry is snapped.
void dib_snap_colour(uint8_t rgb[3]);
// Fits the work pixels to 74 x 62.
void dib_scale(IconDib *dib, int keep_aspect);
// The placement of a loaded picture of w x h inside 74 x 62.
void dib_placement(IconDib *dib, int w, int h, int keep_aspect);
// The nearest import-palette entry of a colour of 0..255 components.
int import_nearest_index(int r, int g, int b);
// The general loader: the platform's picture scaled to its placement, alpha over white.
int import_load_picture(IconDib *dib, const std::string &host_path, int keep_aspect);

// Encodes the 74 x 62 work pixels: header and coded rows into out (10000 bytes is always
// enough); the total length.
size_t icon_encode(const IconDib *dib, uint8_t *out);
// Writes an icon file and, for a name not yet in the import list, its pending line.
// 1 written; 0 when the file could not be written (nothing is written then).
int icon_write(const char *name, const uint8_t *data, size_t len);
// Encodes and writes; tells the user when the icon could not be saved.
int icon_save(IconDib *dib, const char *name);
// Proposes an icon name (at most 8 characters, upper case) for a picture file.
void icon_name_from_file(const char *host_path, char *name);
// 1 when the name may be used; else 0 after a message box.
int icon_name_valid(const char *name);
// The punctuation icon names may hold.
extern const char icon_name_punctuation[];

// The "Import Icons" command: the open dialog, the ICON IMPORT MENU for each picture.
void import_icons();
// The menu for the picture in the import path; 1 when it is to be saved.
int import_one_picture(char *name, int several);
// Names written to the pending list and not yet given a category.
extern int import_pending_count;
