// Scan highlight: the light-block mask, key geometry, big-key block lists and the red frame
// drawn over the device display, with its save and restore around other drawing.

#include <cmath>
#include <cstring>

#include "access/scan.h"
#include "access/scan_engine.h"
#include "access/scan_pump.h"
#include "language/wordpred.h"
#include "language/wp_input.h"
#include "language/wp_list.h"
#include "platform/thread.h"
#include "runtime/assert.h"
#include "runtime/io_hw.h"
#include "runtime/settings.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "ui/resources.h"
#include "vocabulary/activity_keys.h"

// One byte per key column, with bit n standing for row n. A lit block at row 4, column 8 of 4 rows
// by 8 columns is 0xF0 in bytes 8 to 15.
uint8_t scan_light_mask[16];

// Indexed by the size code. In each entry after the first, the first number times the third is 8
// and the second times the fourth is 16, so the keys tile the grid exactly: entry 3 is 2 by 2 keys
// of 4 rows by 8 columns.
const ScanKeySize scan_key_size_tab[8] = {
    {0, 0, 0, 0, 0x00, {16, 217, 86}},  {1, 1, 8, 16, 0xFF, {160, 80, 79}},
    {1, 2, 8, 8, 0xFF, {156, 80, 79}},  {2, 2, 4, 8, 0x55, {152, 80, 79}},
    {2, 4, 4, 4, 0x55, {148, 80, 79}},  {4, 4, 2, 4, 0x11, {168, 158, 78}},
    {4, 8, 2, 2, 0x11, {176, 158, 78}}, {8, 8, 1, 2, 0x01, {160, 158, 78}},
};

namespace {
// Each pair is the top-left row and column of a block. The closing {8, 16} lies outside the keys
// and stands for the on-screen item.
const uint8_t kBlocks8Linear[][2] = {{0, 0}, {0, 4}, {0, 8},  {0, 12}, {4, 0},
                                     {4, 4}, {4, 8}, {4, 12}, {8, 16}};
const uint8_t kBlocks8Circular[][2] = {{0, 0}, {0, 4}, {0, 8}, {0, 12}, {4, 12},
                                       {4, 8}, {4, 4}, {4, 0}, {8, 16}};
const uint8_t kBlocks4Linear[][2] = {{0, 0}, {0, 8}, {4, 0}, {4, 8}, {8, 16}};
const uint8_t kBlocks4Circular[][2] = {{0, 0}, {0, 8}, {4, 8}, {4, 0}, {8, 16}};
const uint8_t kBlocks2[][2] = {{0, 0}, {0, 8}, {8, 16}};
}  // namespace

// The count leaves out the closing on-screen entry, so index == count is still a valid position to
// read.
const ScanBlockList scan_block_lists[5] = {
    {kBlocks8Linear, 8},   {kBlocks8Circular, 8}, {kBlocks4Linear, 4},
    {kBlocks4Circular, 4}, {kBlocks2, 2},
};

namespace {
constexpr int SCREEN_LEFT = 50, SCREEN_TOP = 22;

// Current and saved frame, display coordinates (y, x, height, width).
int g_frame[4];
// The frame to draw when the last nested save is undone; all zeros means none.
int g_saved[4];
// Where the strips were saved (face coordinates), to put them back there.
int g_fx = 0, g_fy = 0;
SaveUnder g_top, g_bottom, g_left, g_right;

// A frame at the origin still has a height and width, so only four zeros mean that nothing is
// drawn.
bool frame_empty(const int f[4]) {
    return !f[0] && !f[1] && !f[2] && !f[3];
}

int item_strip_y() {
    return status.bit(30, 7) ? 132 : 160;
}
}  // namespace

void scan_current_frame(int out[4]) {
    LockHold hold(device_lock());
    std::memcpy(out, g_frame, sizeof g_frame);
}

// Lights one block of keys and removes any frame, so keys and frame are not shown together. Zero
// rows or columns turn all the lights off; a block that runs off the grid lights the whole
// keyboard instead.
void scan_light_block(int row, int col, int rows, int cols) {
    LockHold hold(device_lock());
    scan_erase_highlight();
    // While a save is in force the frame to come back is dropped too, or the restore would draw it
    // over a scan that has moved on to the keys.
    if (led_state_saved > 0) std::memset(g_saved, 0, sizeof g_saved);
    ASSERT_TEXT(row + rows <= MAX_ROW, "row + rows <= MAX_ROW");
    ASSERT_TEXT(col + cols <= MAX_COL, "col + cols <= MAX_COL");
    if (row < 0 || col < 0 || row + rows > MAX_ROW || col + cols > MAX_COL) {
        row = col = 0;
        rows = MAX_ROW;
        cols = MAX_COL;
    }
    std::memset(scan_light_mask, 0, sizeof scan_light_mask);
    if (rows > 0 && cols > 0) {
        // For row 2 and rows 2 this is (4 - 1) << 2 = 0x0C, rows 2 and 3.
        uint8_t bits = uint8_t(((1u << rows) - 1) << row);
        for (int c = col; c < col + cols; c++) scan_light_mask[c] = bits;
    }
    kbd_leds_refresh(nullptr);
}

void scan_first_block(int from_origin) {
    int code = scan_size_code();
    unsigned start = status.get(38, 0, 1);
    const ScanKeySize &k = scan_key_size_tab[code];
    if (start == 0 && code < 5) {
        scan_cur_row = 4;
        scan_cur_col = 8;
    } else if (start == 1 || from_origin) {
        scan_cur_row = scan_cur_col = 0;
    } else if (!(scan_cur_row >= 0 && scan_cur_row < k.key_rows * k.rows_per_key &&
                 scan_cur_col >= 0 && scan_cur_col < k.key_cols * k.cols_per_key)) {
        // The last position is kept only while it lies on the keys of the present size. Row 8, the
        // on-screen item, fails the test and also goes back to the origin.
        scan_cur_row = scan_cur_col = 0;
    }
    scan_light_block(scan_cur_row, scan_cur_col, scan_rpk(), scan_cpk());
    // scan_direction_input flips these before moving, so starting at 1 makes the first press of
    // each direction go forward.
    scan_row_back = scan_col_back = 1;
    scan_key_level = 1;
}

// Callers in this file may already hold the device lock, so it has to allow nested holds by one
// thread. With no frame up this does nothing.
void scan_erase_highlight() {
    LockHold hold(device_lock());
    if (frame_empty(g_frame)) return;
    int y = g_frame[0], x = g_frame[1], h = g_frame[2], w = g_frame[3];
    ASSERT_TEXT(x >= 0, "x_origin >= 0");
    ASSERT_TEXT(y >= 0, "y_origin >= 0");
    ASSERT_TEXT(x + w + SCREEN_LEFT < SCREEN_RIGHT, "(x_origin + xwidth) < SCREEN_RIGHT");
    ASSERT_TEXT(y + h + SCREEN_TOP < SCREEN_BOTTOM, "(y_origin + yheight) < SCREEN_BOTTOM");
    // The strips go back to the face position noted when they were saved, while height and width
    // come from g_frame; that is why g_frame is cleared only afterwards.
    g_top.Restore(g_fx, g_fy);
    g_bottom.Restore(g_fx, g_fy + h - 9);
    g_left.Restore(g_fx, g_fy + 9);
    g_right.Restore(g_fx + w - 9, g_fy + 9);
    std::memset(g_frame, 0, sizeof g_frame);
    disp_invalidate(g_fx, g_fy, w + 1, h);
}

// Coordinates are relative to the display; SCREEN_LEFT and SCREEN_TOP turn them into face
// coordinates. An all-zero rectangle just removes the old frame.
void scan_draw_highlight(int y, int x, int h, int w) {
    LockHold hold(device_lock());
    scan_erase_highlight();
    // Between led_state_save and the matching restore nothing is drawn; the newest request is kept
    // and appears at the restore.
    if (led_state_saved > 0) {
        g_saved[0] = y;
        g_saved[1] = x;
        g_saved[2] = h;
        g_saved[3] = w;
        return;
    }
    if (!y && !x && !h && !w) return;
    int X = x + SCREEN_LEFT, Y = y + SCREEN_TOP;
    ASSERT_TEXT(X >= SCREEN_LEFT, "top_left_x >= SCREEN_LEFT");
    ASSERT_TEXT(Y >= SCREEN_TOP, "top_left_y >= SCREEN_TOP");
    ASSERT_TEXT(X + w < SCREEN_RIGHT, "(top_left_x + xwidth) < SCREEN_RIGHT");
    ASSERT_TEXT(Y + h < SCREEN_BOTTOM, "(top_left_y + yheight) < SCREEN_BOTTOM");
    // All four strips are saved before the first bitmap is drawn. The side strips overlap the
    // bottom one in the corners, so a strip saved later would hold frame pixels and put them back
    // on erase.
    g_top.Save(X, Y, w + 1, 9);
    g_bottom.Save(X, Y + h - 9, w + 1, 9);
    g_left.Save(X, Y + 9, 9, h - 9);
    g_right.Save(X + w - 9, Y + 9, 9, h - 9);
    g_fx = X;
    g_fy = Y;
    draw_bitmap_res(X, Y, w - 9, 9, RES_FRAME_TOP, 0, 0, 0);
    draw_bitmap_res(X, Y + 9, 9, h - 9, RES_FRAME_LEFT, 0, 240 - h, 0);
    draw_bitmap_res(X + 9, Y + h - 9, w - 9, 9, RES_FRAME_BOTTOM, 640 - w, 0, 0);
    draw_bitmap_res(X + w - 9, Y, 9, h - 9, RES_FRAME_RIGHT, 0, 0, 0);
    g_frame[0] = y;
    g_frame[1] = x;
    g_frame[2] = h;
    g_frame[3] = w;
    disp_invalidate(X, Y, w, h);
}

// Calls nest: only the first one stores and erases the frame, the others just count. Each needs
// its own led_state_restore.
void led_state_save() {
    LockHold hold(device_lock());
    if (led_state_saved == 0) {
        std::memcpy(g_saved, g_frame, sizeof g_frame);
        scan_erase_highlight();
    }
    led_state_saved++;
}

void led_state_restore() {
    LockHold hold(device_lock());
    ASSERT(led_state_saved > 0);
    if (led_state_saved <= 0) return;
    // The count must reach zero before the draw call, since scan_draw_highlight only records the
    // rectangle while it is above zero.
    if (--led_state_saved == 0) {
        int f[4];
        std::memcpy(f, g_saved, sizeof f);
        scan_draw_highlight(f[0], f[1], f[2], f[3]);
    }
}

void scan_highlight_screen() {
    // Turns off the key lights and takes away the old frame before one is chosen for the display.
    scan_light_block(0, 0, 0, 0);
    if (in_menu) {
        // The notice frames sit where the notice shows on the display, as the message
        // box's frame does.
        if (notice_up)
            notice_cancel_up ? scan_draw_highlight(24, 140, 214, 359)
                             : scan_draw_highlight(60, 140, 118, 359);
        else if (menu_box_up)
            scan_draw_highlight(60, 140, 178, 359);
        else
            scan_draw_highlight(24, 0, 214, 639);
        return;
    }
    if (status.bit(137, 0) && (!scan_icon_mode() || status.bit(137, 4) || scan_toolbox_open())) {
        if (wp_rect_is_empty()) return;
        Rect r;
        wp_get_rect(&r);
        // The word rectangle is in face coordinates, so the offsets that scan_draw_highlight adds
        // are taken off first.
        scan_draw_highlight(r.top - SCREEN_TOP, r.left - SCREEN_LEFT, r.bottom - r.top,
                            r.right - r.left);
        return;
    }
    if (scan_activity_shown()) scan_draw_highlight(item_strip_y(), 0, 78, 639);
}

namespace {
void scan_highlight_word_cell(int i) {
    if (wp_rect_is_empty()) return;
    Rect r;
    wp_get_rect(&r);
    int p = wp_page_start;
    int j = i > p ? i - p : i;
    int ch = wp_cell_height(), cw = wp_cell_width();
    // Cells lie three to a row. With the page start at 0, item 4 is row 1, column 1: ch + 1 below
    // the top and cw across.
    scan_draw_highlight((ch + 1) * (j / 3) + r.top - SCREEN_TOP, (j % 3) * cw, ch, cw);
}

void scan_highlight_activity_key(int i) {
    // Keys are 80 apart and the frame is 79 wide, so item 7 spans 560 to 639.
    scan_draw_highlight(item_strip_y(), i * 80, 78, 79);
}

void scan_highlight_menu_row(int i) {
    if (notice_up) {
        scan_highlight_screen();
        return;
    }
    int n = menu_first + i;
    if (!menutab || n < 0 || n >= menu_rows) return;
    const DevMenuRow &row = menutab[n];
    // The position packs the column in the low four bits and the grid row above them. Position 18
    // is column 2, row 1, giving X0 = 186 and Y0 = 98.
    int p = row.position, col = p % 16, grid = p / 16;
    int X0 = col * 91 + 4, Y0 = grid * 72 + 26;
    int k = row.key;
    switch (row.style & 15) {
        case 0:
            scan_draw_highlight(Y0, X0, 68, 88);
            break;
        case 7:
            scan_draw_highlight(Y0, X0, 68, 267);
            break;
        case 11: {
            static const int ys[3] = {28, 98, 168};
            // Grid rows past the third use the last height, which keeps the index inside the
            // table.
            scan_draw_highlight(ys[grid < 3 ? grid : 2], col * 68, 66, 66);
            break;
        }
        case 13: {
            if (!k) return;
            // Keys count from 1, and a row without a key gets no frame. With a line height of 20,
            // h is 33 and key 3 starts at 52 + 66 = 118.
            int L = list_line_height, h = L + L / 2 + 3;
            scan_draw_highlight(52 + (k - 1) * h, 50, h, 453);
            break;
        }
        case 15: {
            if (!k) return;
            int T = text_line_height;
            // With a text height of 16, key 2 starts at 26 + 36 = 62 and its frame is 40 high.
            scan_draw_highlight(26 + int(std::trunc(2.25 * (k - 1) * T)), 5,
                                int(std::trunc(2.5 * T)), 530);
            break;
        }
        default:
            ASSERT_TEXT(false, "\"Unknown Key Size\" && FALSE");
            break;
    }
}
}  // namespace

// The meaning of the item number depends on the running method: a word cell, an activity key or a
// row of the menu page. Other methods have no items and draw nothing.
void scan_highlight_special_item(int item) {
    switch (scan_method_row()) {
        case 2:
            scan_highlight_word_cell(item);
            break;
        case 3:
            scan_highlight_activity_key(item);
            break;
        case 4:
            scan_highlight_menu_row(item);
            break;
        default:
            break;
    }
}
