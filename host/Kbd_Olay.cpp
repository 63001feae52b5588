// Keyboard overlay pictures: the per-area OVERLAY.<n> files, drawing the current overlay on
// the face, icon indexes, key-image swaps and captures back to files.

#include "host/Kbd_Olay.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/ImageDataObject.h"
#include "host/VocList.h"
#include "host/face.h"
#include "host/quorvel.h"
#include "platform/file.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "platform/text.h"
#include "runtime/assert.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/main.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "ui/display.h"
#include "ui/resources.h"
#include "vocabulary/dbase.h"
#include "vocabulary/qaps.h"
#include "vocabulary/user_area.h"

// Holds at most 63 characters and a NUL. A failed olay_read_current_name leaves the former name
// here, so its result must be tested before this is used.
char olay_current_name[OLAY_NAME_SIZE];

namespace {

constexpr size_t kBmpCap = size_t(16) << 20;  // far above any 739 x 315 picture
constexpr size_t kIndexCap = size_t(1) << 20;
constexpr int kCautionPrompt = 1252;

RgbImage g_picture;  // the last overlay drawn, kept between loads
RgbImage g_named;    // the last one shown by name

// The first max bytes of a small text file, up to its first NUL; false when it is missing.
bool read_name_file(const char *dev_path, size_t max, std::string *out) {
    std::vector<uint8_t> bytes;
    if (file_read(path_host(dev_path), bytes, nullptr, kIndexCap) != FileStatus::ok) return false;
    std::string s(bytes.begin(), bytes.end());
    // Only a NUL or max ends the name, so a line end in the file would become part of it. The
    // writers here store the bare name.
    s = s.substr(0, std::min(max, strnlen(s.c_str(), s.size())));
    *out = s;
    return true;
}

bool write_text(const char *dev_path, const std::string &text) {
    return file_write_atomic(path_host(dev_path), text.data(), text.size());
}

// OVERLAY.<area> of the database's current subfolder.
std::string area_file(int area) {
    // The X stands for one digit, so area must be 0 to 9. Changing the std::string leaves
    // db_file_name's shared buffer as it was.
    std::string s = db_file_name("OVERLAY.X");
    s.back() = char('0' + area);
    return s;
}

// Reads OverlayBMP\<name>. 1 drawn into *img, else 0 with the failure shown.
int read_overlay(const char *name, RgbImage *img) {
    std::vector<uint8_t> file;
    // A null name, or one that fails the plain-name test, is handled like a missing file and no
    // path is built from it.
    bool plain = name && path_is_plain_name(name);
    FileStatus st = plain ? file_read(path_host((std::string("OverlayBMP\\") + name).c_str()), file,
                                      nullptr, kBmpCap)
                          : FileStatus::missing;
    if (st == FileStatus::missing) {
        ASSERT_TEXT(false, "hFile != INVALID_HANDLE_VALUE");
        return 0;
    }
    // A status other than ok or missing skips decoding and ends in the "not a readable overlay
    // bitmap" message.
    BmpRead r =
        st == FileStatus::ok ? olay_decode_bmp(file, OLAY_W, OLAY_H, *img) : BmpRead::unreadable;
    if (r == BmpRead::wrong_size) {
        app_message_box("Keyboard Overlay BMPs must be 739 x 315", "", PMB_OK);
        return 0;
    }
    if (r != BmpRead::ok) {
        char text[160];
        snprintf(text, sizeof text, "%s is not a readable overlay bitmap.", name);
        app_message_box(text, "", PMB_OK);
        return 0;
    }
    return 1;
}

// The picture must be exactly OLAY_W x OLAY_H, which read_overlay ensures by decoding to that
// size. Rows are copied one by one because screen rows are SCREEN_W pixels apart: picture row 10
// starts at screen row 273, column 2.
void put_on_face(const RgbImage &img) {
    {
        ScreenDC dc;
        uint32_t *px = dc.px();
        for (int y = 0; y < OLAY_H; y++)
            memcpy(px + size_t(OLAY_Y + y) * SCREEN_W + OLAY_X, &img.px[size_t(y) * OLAY_W],
                   OLAY_W * sizeof(uint32_t));
    }
    disp_invalidate(OLAY_X, OLAY_Y, OLAY_W, OLAY_H);
}

// Copies a file over another through a temporary file; 0 (nothing changed) when the source
// is missing or the write fails.
int copy_replace(const std::string &dev_src, const std::string &dev_dst) {
    std::vector<uint8_t> bytes;
    if (file_read(path_host(dev_src.c_str()), bytes, nullptr, kBmpCap) != FileStatus::ok) return 0;
    return file_write_atomic(path_host(dev_dst.c_str()), bytes.data(), bytes.size()) ? 1 : 0;
}

// An error during the lookup also gives false, since the error code form does not throw.
bool exists(const std::string &dev_path) {
    std::error_code ec;
    return std::filesystem::exists(path_host(dev_path.c_str()), ec);
}

// The format must take a string and then an int, in that order. Text beyond 399 characters is cut.
void caution(const char *fmt, const std::string &path, int area) {
    char text[400];
    snprintf(text, sizeof text, fmt, path.c_str(), area);
    app_message_box(text, prompt_text(kCautionPrompt), PMB_OK);
}

}  // namespace

// Use the result before the next db_file_name call, which shares the buffer. The digit replaces
// the last character, so area 3 gives a name ending in "OVERLAY.3".
char *olay_area_file_name() {
    char *s = db_file_name("OVERLAY.X");
    s[strlen(s) - 1] = char('0' + globals.Area.value);
    return s;
}

const char *olay_read_current_name() {
    std::string name;
    if (!read_name_file(olay_area_file_name(), OLAY_NAME_SIZE - 1, &name)) {
        ASSERT_TEXT(false, "hFile != INVALID_HANDLE_VALUE");
        return nullptr;
    }
    snprintf(olay_current_name, sizeof olay_current_name, "%s", name.c_str());
    return olay_current_name;
}

void olay_clear_key_icon_names(uint8_t (*icons)[ICON_REC_SIZE]) {
    for (int k = 0; k < N_KEYS; k++) {
        // Icons are reached through the keys, so an icon on no key keeps its picture name. A
        // number of N_ICONS or more means a key without an icon and must not be used as an index.
        int icon = keytab[k][KEYREC_ICON];
        if (icon < N_ICONS) memset(&icons[icon][ICONREC_FILE], 0, ICON_NAME_SIZE);
    }
}

// With keys 32 the file holds "Blank32.BMP". olay_current_name keeps its old value until the name
// is read again.
void olay_set_blank(int keys) {
    write_text(olay_area_file_name(), "Blank" + std::to_string(keys) + ".BMP");
}

// The folder itself is the sign that the copies were made, so once it exists nothing more is added
// to it here.
void olay_init_defaults() {
    if (exists("OverlayBMP\\DEFAULT")) return;
    path_make_dirs("OverlayBMP\\DEFAULT");
    for (const PathEntry &e : path_list("OverlayBMP\\*")) {
        if (e.is_dir) continue;
        std::string lower = e.name;
        // Folding lets the test ignore case and also gives the copy its name. The match may lie
        // anywhere, so private copies ending in ".bmp_" are taken as well.
        for (char &c : lower) c = char(text_fold_byte(uint8_t(c)));
        if (lower.find(".bmp") == std::string::npos) continue;
        copy_replace("OverlayBMP\\" + e.name, "OverlayBMP\\DEFAULT\\" + lower);
    }
}

int olay_load_bitmap(int reload_index) {
    main_set_window_title();
    const char *name;
    // The toolbox picture has a fixed name, so this branch neither reads nor changes
    // olay_current_name. In both branches a failure returns before the drawing and leaves icontab
    // alone.
    if (status.bit(10, 3)) {
        name = "toolbox.bmp";
    } else {
        name = olay_read_current_name();
        io_refresh_lights();
        if (!name) return 0;
    }
    if (!read_overlay(name, &g_picture)) return 0;
    put_on_face(g_picture);
    if (reload_index) {
        main_set_window_title();
        // The index is found through the area's own OVERLAY file, not through name, so with the
        // toolbox open a user area still gets its own icon names.
        olay_read_icon_index(icontab, globals.Area.value, nullptr);
    }
    led_memory_init();
    db_predict_icons(0);
    return 1;
}

// A given name comes without extension and gets ".bmp"; the current name is used as it stands,
// since it already has its extension and perhaps a final '_'. A given name goes into
// olay_current_name before the picture is read, so it stays there even when the load fails.
int olay_show_named(const char *name, int to_rtf) {
    std::string file;
    if (name) {
        file = std::string(name) + ".bmp";
        snprintf(olay_current_name, sizeof olay_current_name, "%s", file.c_str());
    } else {
        if (!olay_read_current_name()) return 0;
        file = olay_current_name;
    }
    if (!read_overlay(file.c_str(), &g_named)) return 0;
    if (to_rtf)
        olay_insert_into_rtf(g_named);
    else
        put_on_face(g_named);
    return 1;
}

void olay_insert_into_rtf(const RgbImage &picture) {
    if (!vl_richedit || picture.w <= 0 || picture.h <= 0) return;
    constexpr int kW = 702, kH = 299;
    RgbImage small;
    small.w = kW, small.h = kH;
    small.px.resize(size_t(kW) * kH);
    // Each target pixel takes one source pixel, with the division rounding down. For a 739 x 315
    // picture the last column, 701, reads column 737 and the last row, 298, reads row 313, so the
    // reads stay inside the source.
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
            small.px[size_t(y) * kW + x] =
                picture.px[size_t(y * picture.h / kH) * picture.w + size_t(x * picture.w / kW)];
    ImageDataObject::InsertBitmap(vl_richedit, small);
}

// The pixels come from the screen, not from g_picture or g_named, so anything drawn over the
// overlay is saved with it.
int olay_capture_to_bmp(const char *name) {
    if (!name || !path_is_plain_name(name)) return 0;
    path_make_dirs("OverlayBMP");
    RgbImage shot;
    shot.w = OLAY_W, shot.h = OLAY_H;
    shot.px.assign(size_t(OLAY_W) * OLAY_H, 0);
    {
        ScreenDC dc;
        const uint32_t *px = dc.px();
        for (int y = 0; y < OLAY_H - 1; y++)
            memcpy(&shot.px[size_t(y) * OLAY_W], px + size_t(OLAY_Y + y) * SCREEN_W + OLAY_X,
                   (OLAY_W - 1) * sizeof(uint32_t));
    }
    return olay_save_bmp_file(name, olay_make_bmp_header(shot), shot);
}

// The result is the first location of the key's cell on the grid of 16 columns and 8 rows, while
// row and col count whole cells. Either pointer may be null, and a size outside 0 to 7 leaves both
// untouched. The key is not checked, so it must be 0 to 127.
int olay_key_to_grid(int key, int size, int *row, int *col) {
    int r, c, pos;
    switch (size) {
        case 0:
        case 1:
            c = key % 16, r = key / 16, pos = key;
            break;
        case 2:
            // Cells are two columns wide and one row high: key 37 gives column 2, row 2 and
            // position 36.
            c = (key / 2) % 8, r = key / 16, pos = (key & ~15) + 2 * c;
            break;
        case 3:
            c = (key / 2) % 8, r = key / 32, pos = 32 * r + 2 * c;
            break;
        case 4:
            c = (key / 4) % 4, r = key / 32, pos = 32 * r + 4 * c;
            break;
        case 5:
            // Cells are four columns wide and four rows high: key 37 gives column 1, row 0 and
            // position 4.
            c = (key / 4) % 4, r = key / 64, pos = 64 * r + 4 * c;
            break;
        case 6:
            c = (key & 8) ? 1 : 0, r = key / 64, pos = 64 * r + 8 * c;
            break;
        case 7:
            c = (key & 8) ? 1 : 0, r = key / 128, pos = 128 * r + 8 * c;
            break;
        default:
            return -1;
    }
    if (row) *row = r;
    if (col) *col = c;
    return pos;
}

// ---- icon indexes ----

std::string olay_icon_index_name(const char *overlay_name) {
    // A null name gives just "Icons.txt". "Blank32.BMP" gives "Blank32Icons.txt", but
    // "Blank32.BMP_" gives "Blank32.BMP_Icons.txt".
    std::string n = overlay_name ? overlay_name : "";
    // A private copy keeps its whole name: cut at the '.', it would be the shared bitmap's.
    if (n.empty() || n.back() != '_') n = n.substr(0, n.find('.'));
    return n + "Icons.txt";
}

int olay_write_icon_index(const char *name, uint8_t (*table)[ICON_REC_SIZE]) {
    std::string file = olay_icon_index_name(name);
    if (!path_is_plain_name(file.c_str())) return 0;
    std::string text;
    // A key without an icon still gets a line with an empty name, because the reader finds the key
    // by counting lines. Key 17 is written as "B2" and its picture name.
    for (int k = 0; k < N_KEYS; k++) {
        char pic[ICON_NAME_SIZE] = "";
        int entry = k;
        // The address of the table selects the form: icontab is indexed by icon number, so the key
        // must first be looked up in keytab.
        if (table == icontab) entry = keytab[k][KEYREC_ICON];
        if (entry < N_ICONS)
            snprintf(pic, sizeof pic, "%.8s",
                     reinterpret_cast<char *>(&table[entry][ICONREC_FILE]));
        char line[32];
        snprintf(line, sizeof line, "%c%d %s\r\n", 'A' + k % 16, k / 16 + 1, pic);
        text += line;
    }
    return write_text(file.c_str(), text) ? 1 : 0;
}

// Returning early leaves the table unchanged. An index with fewer than N_KEYS lines changes only
// the entries of the lines it has.
void olay_read_icon_index(uint8_t (*table)[ICON_REC_SIZE], int area, const char *name) {
    std::string overlay;
    if (area) {
        std::string file = area_file(area);
        // A name that is no plain file name is no overlay: it counts as missing.
        if (!read_name_file(file.c_str(), 49, &overlay) || !path_is_plain_name(overlay.c_str())) {
            caution("%s not found.\n\nKeyboard Overlay for User Area %d not available.",
                    path_host(file.c_str()), area);
            return;
        }
    } else {
        overlay = name ? name : "";
    }
    std::string index = olay_icon_index_name(overlay.c_str());
    std::vector<uint8_t> bytes;
    if (!path_is_plain_name(index.c_str()) ||
        file_read(path_host(index.c_str()), bytes, nullptr, kIndexCap) != FileStatus::ok) {
        if (area)
            caution("%s not found.\n\nIcon file names for User Area %d not available.",
                    path_host(index.c_str()), area);
        return;
    }
    size_t at = 0;
    for (int k = 0; k < N_KEYS && at < bytes.size(); k++) {
        // A last line without a line feed is read too, as the search then stops at the end of the
        // file.
        size_t end = at;
        while (end < bytes.size() && bytes[end] != '\n') end++;
        std::string line(bytes.begin() + long(at), bytes.begin() + long(end));
        at = end + 1;
        line = line.substr(0, 49);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t space = line.find(' ');
        // The label before the space is ignored; the line's position alone decides the key. A line
        // without a space empties the entry, and a name is cut at 8 bytes.
        std::string pic = space == std::string::npos ? "" : line.substr(space + 1, 8);
        int entry = k;
        if (table == icontab) entry = keytab[k][KEYREC_ICON];
        if (entry >= N_ICONS) continue;  // a key without an icon
        uint8_t *field = &table[entry][ICONREC_FILE];
        // Clearing first keeps the tail of a longer old name from staying behind a shorter new
        // one.
        memset(field, 0, ICON_NAME_SIZE);
        memcpy(field, pic.data(), pic.size());
    }
}

// ---- key-image swaps ----

namespace {

struct Cell {
    int w, h;
};
// Indexed by keyboard size. The values serve both as the distance between neighbouring keys and as
// the area exchanged in a swap.
constexpr Cell kCells[8] = {{46, 39},  {46, 39},   {91, 38},   {91, 77},
                            {183, 77}, {183, 155}, {367, 155}, {367, 311}};

SaveUnder g_under_a, g_under_b;

// The cell of a key on the face. The key editor names a key by its location (the first
// location of its cell), so the row and column are those of the size's own grid.
void cell_origin(int loc, int size, int *x, int *y) {
    // Dividing the grid row and column by the cell's height and width gives whole cells. At size
    // 3, with cells two by two, location 36 is row 1, column 2, so x is 2 * 91 + 4 = 186 and y is
    // 77 + 2 + 263 = 342.
    int row = (loc / 16) / kbd_size_table[size].cell_h;
    int col = (loc % 16) / kbd_size_table[size].cell_w;
    *x = col * kCells[size].w + 2 + 2;
    *y = row * kCells[size].h + (size == 2 ? 1 : 2) + OLAY_Y;
}

}  // namespace

void olay_make_private_copy() {
    if (!olay_read_current_name()) return;
    std::string name = olay_current_name;
    if (name.empty() || name.back() == '_') return;
    // A copy that exists already may belong to another area's past: take the next free name.
    std::string copy = name + "_";
    while (exists("OverlayBMP\\" + copy) && copy.size() < OLAY_NAME_SIZE - 1) copy += "_";
    // The search stops lengthening the name at 63 characters, so the name it ends with may be
    // taken; then nothing is changed.
    if (exists("OverlayBMP\\" + copy)) return;
    if (!copy_replace("OverlayBMP\\" + name, "OverlayBMP\\" + copy)) return;
    // The area is pointed at the copy only after the bitmap is written, and olay_current_name
    // follows only when that succeeds. olay_swap_key_images relies on this when it tests for the
    // final '_'.
    if (write_text(olay_area_file_name(), copy))
        snprintf(olay_current_name, sizeof olay_current_name, "%s", copy.c_str());
}

void olay_swap_key_images(int a, int b) {
    if (b < 0) b = a;
    // The size indexes kCells and kbd_size_table, and size 0 is refused here.
    int size = int(status.get(9, 0, 2));
    if (size < 1 || size > 7 || a < 0 || a >= N_KEYS || b >= N_KEYS) return;
    olay_make_private_copy();
    std::string name = olay_current_name;
    // Never write into a bitmap that other areas may share.
    if (name.empty() || name.back() != '_') return;
    // The overlay is redrawn from its file first, because the capture below saves what the screen
    // shows in that region.
    if (!olay_show_named(nullptr, 0)) return;
    int ax, ay, bx, by;
    cell_origin(a, size, &ax, &ay);
    cell_origin(b, size, &bx, &by);
    int w = kCells[size].w, h = kCells[size].h;
    {
        ScreenDC dc;
        // Both cells are saved before either is restored; otherwise the second save would pick up
        // pixels already replaced.
        g_under_a.Save(ax, ay, w, h, &dc);
        g_under_b.Save(bx, by, w, h, &dc);
        g_under_a.Restore(bx, by, &dc);
        g_under_b.Restore(ax, ay, &dc);
    }
    disp_update_window();
    olay_capture_to_bmp(name.c_str());
    // Only pixels are exchanged here, so the index records the icons that keytab and icontab hold
    // at this moment. A private copy has its own index file name, and this call writes it.
    olay_write_icon_index(name.c_str(), icontab);
}

// ---- overlays of default vocabulary sets ----

void olay_set_area_overlays_from_voc(int area, int load) {
    for (int n = 1; n <= NUM_USER_AREAS; n++) {
        if (area && n != area) continue;
        const char *folder = nullptr;
        for (int i = 0; i < qaps_count && !folder; i++)
            if (qaps_table[i].reset_area == n) folder = qaps_table[i].folder;
        if (!folder) continue;
        // The set's OVERLAY.1 is the source whatever the target: for area 3 it is copied to
        // VOC\OVERLAY.3. If several sets name the same area, the first in qaps_table is used.
        std::string src = std::string("VOC\\") + folder + "\\OVERLAY.1";
        std::string dst = std::string("VOC\\OVERLAY.") + char('0' + n);
        // For all areas load is not consulted, and an area whose name contains "(leer)" keeps its
        // overlay. A single area is changed only when load is set.
        if (area == 0) {
            char name[AREA_NAME_LEN + 1];
            area_get_name(n, name);
            if (!strstr(name, "(leer)")) copy_replace(src, dst);
        } else if (load && exists(src)) {
            copy_replace(src, dst);
        }
    }
}
