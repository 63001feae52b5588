// Activities: the records of area 6, the numbering, the list of shown activities and the
// activity keys above the keyboard (a frame of the current or dynamic activity, or the
// list of activities).

#include "vocabulary/activity.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "access/scan.h"
#include "language/Icon.h"
#include "language/wp_input.h"
#include "language/wp_list.h"
#include "platform/file.h"
#include "platform/path.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/exec.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "speech/digspch.h"
#include "ui/Editor.h"
#include "ui/display.h"
#include "ui/menu.h"
#include "vocabulary/activity_fn.h"
#include "vocabulary/activity_frame.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/activity_list.h"
#include "vocabulary/dbase.h"

// Keeps activities as database records and draws and steps through the row of keys that shows
// them. In ACT_AREA a directory record gives the order, a header per activity holds its shown flag
// and frame count, and one record per key holds message, label, icon and recording flag. The row
// shows the dynamic activity if there is one, else the list when status.get_activity() is set,
// else the current activity kept in the settings. act_build_list must have filled act_list_table
// before the list is drawn or picked from; act_frame_drawn is cleared when a new frame has to be
// drawn.
int32_t act_list_table[MAX_ACTIVITIES + 1];
// While this is 0, act_build_list returns at once and the table keeps its previous contents.
int act_build_enabled = 1;
// The activity number that takes the row over from the current one, or -1 for none. Its frame is
// kept in act_dynamic_frame, so the current activity and frame in the settings are left alone.
int act_dynamic = -1;
int act_dynamic_frame = 0;
// A directory position, not an activity number: that of the first activity in the drawn list, or
// -1 when none was drawn. act_list_pick counts from here.
int act_first_shown = -1;
int act_frame_drawn = 0;

namespace {

constexpr unsigned ACT_BUF_CALLER = 60;
constexpr uint8_t DIR_TAG = 'D', HEADER_TAG = 'H';
// The key of a record in SPELL_AREA, not ACT_AREA, holding the last number act_new_number gave
// out, low byte first.
constexpr uint8_t LAST_NUMBER_KEY[1] = {'A'};
constexpr int P_MORE = 1093;
constexpr int CELL_SIZE = 80;  // activity cells outside menus
const char MORE_ICON[] = "fastfwrd";

void check_activity(int number) {
    ASSERT_TEXT(number >= 0 && number < MAX_ACTIVITIES,
                "activity >= 0 && activity < MAX_ACTIVITIES");
}
void check_frame(int frame) {
    ASSERT_TEXT(frame >= 0 && frame < MAX_FRAMES, "frameid >= 0 && frameid < MAX_FRAMES");
}
void check_key(int key) {
    ASSERT_TEXT(key >= 0 && key < KEYS_PER_FRAME, "key >= 0 && key < KEYS_PER_FRAME");
}

// Key of a header record: the tag, then the number with its high byte first. Activity 300 gives
// 'H', 1, 44.
struct HeaderKey {
    uint8_t b[3];
    explicit HeaderKey(int number)
        : b{HEADER_TAG, uint8_t((number >> 8) & 0xFF), uint8_t(number & 0xFF)} {}
};
// Key of a key record, without a tag: activity 300, frame 2, key 5 gives 1, 44, 2, 5. The
// four-byte length tells it from a header, which has three.
struct KeyKey {
    uint8_t b[4];
    KeyKey(int number, int frame, int key)
        : b{uint8_t((number >> 8) & 0xFF), uint8_t(number & 0xFF), uint8_t(frame), uint8_t(key)} {}
};

bool exists(int area, const uint8_t *key, int len) {
    return (db_find(area, key, len) & 2) != 0;
}

// The directory's bytes (empty when it has no record).
std::vector<uint8_t> read_directory() {
    std::vector<uint8_t> out;
    uint8_t *buf = nullptr;
    int n = db_read_raw(ACT_AREA, &DIR_TAG, 1, &buf, nullptr, nullptr, nullptr);
    if (n > 0 && buf) out.assign(buf, buf + n);
    if (buf) buf_free(&buf);
    // An odd last byte is half an entry; dropping it lets callers treat the size as exactly two
    // bytes per activity.
    if (out.size() & 1) out.pop_back();
    return out;
}

// Entries have the low byte first, the reverse of the record keys. The position is not checked
// here, so it must be below half the directory's size.
int dir_number(const std::vector<uint8_t> &dir, int position) {
    return dir[size_t(position) * 2] | dir[size_t(position) * 2 + 1] << 8;
}

}  // namespace

// Replaces a record. When the new one does not fit, the old one is put back, so a full
// area never loses the record it was asked to change.
int act_replace_record(int area, const uint8_t *key, int klen, const uint8_t *msg, int len,
                       const char *label, const char *icon, int flag) {
    uint8_t *old = nullptr;
    char old_label[DB_MAX_LABEL + 1] = "", old_icon[DB_MAX_ICON_NAME + 1] = "";
    int old_flag = 0;
    // Stays -1 when there was no old record, so that an old record of length 0 is still put back
    // after a failed store.
    int old_len = -1;
    if (exists(area, key, klen)) {
        old_len = db_read_raw(area, key, klen, &old, old_label, old_icon, &old_flag);
        db_delete(area, key, klen);
    }
    int r = db_store(area, key, klen, msg, len, label, icon, flag);
    if (r != DB_OK && old_len >= 0)
        db_store(area, key, klen, old, old_len, old_label, old_icon, old_flag);
    if (old) buf_free(&old);
    return r;
}

int NumberOfActivities() {
    return int(read_directory().size() / 2);
}

int act_at_position(int position) {
    std::vector<uint8_t> dir = read_directory();
    if (position < 0 || size_t(position) >= dir.size() / 2) return -1;
    return dir_number(dir, position);
}

int act_position_of(int number) {
    std::vector<uint8_t> dir = read_directory();
    for (size_t i = 0; i < dir.size() / 2; i++)
        if (dir_number(dir, int(i)) == number) return int(i);
    return -1;
}

bool act_list_valid(int index) {
    return index >= 0 && index <= MAX_ACTIVITIES && act_list_table[index] != -1;
}

// Entry i belongs to directory position i, and a hidden activity leaves -1 there instead of
// closing the gap. A directory of 7, 3, 9 with 3 hidden gives 7, -1, 9. act_show_list and
// act_list_pick rely on the positions matching.
void act_build_list() {
    if (!act_build_enabled) return;
    for (int32_t &e : act_list_table) e = -1;
    std::vector<uint8_t> dir = read_directory();
    int n = int(dir.size() / 2);
    for (int i = 0; i < n && i < MAX_ACTIVITIES; i++) {
        int number = dir_number(dir, i);
        // A damaged directory may name numbers that cannot exist: they stay hidden.
        if (number >= MAX_ACTIVITIES) continue;
        uint32_t shown = 0;
        act_read_header(number, &shown, nullptr, nullptr);
        if (shown) act_list_table[i] = number;
    }
}

// Clears the requested outputs first, so a missing header reads as not shown with empty texts, and
// returns -1. Any output pointer may be null.
int act_read_header(int number, uint32_t *shown, char *label, char *icon) {
    check_activity(number);
    if (shown) *shown = 0;
    if (label) label[0] = 0;
    if (icon) icon[0] = 0;
    HeaderKey k(number);
    if (!exists(ACT_AREA, k.b, 3)) return -1;
    uint8_t *buf = nullptr;
    int n = db_read_raw(ACT_AREA, k.b, 3, &buf, label, icon, nullptr);
    if (shown && n >= 1 && buf) *shown = buf[0];
    if (buf) buf_free(&buf);
    return n;
}

// The low byte of header is the shown flag and the high byte the frame count: 0x0301 is shown with
// three frames. Label and icon are replaced along with it, so a caller changing only one part must
// pass the others back in.
int act_write_header(int number, uint16_t header, const char *label, const char *icon) {
    check_activity(number);
    HeaderKey k(number);
    uint8_t msg[2] = {uint8_t(header & 0xFF), uint8_t(header >> 8)};
    return act_replace_record(ACT_AREA, k.b, 3, msg, 2, label, icon, 0);
}

int act_frame_count(int number) {
    check_activity(number);
    HeaderKey k(number);
    if (!exists(ACT_AREA, k.b, 3)) return 0;
    uint8_t *buf = nullptr;
    int n = db_read_raw(ACT_AREA, k.b, 3, &buf, nullptr, nullptr, nullptr);
    int count = n == 2 && buf ? buf[1] : 0;
    if (buf) buf_free(&buf);
    // A two-byte header carries its count and an empty one counts as 0. With any other length the
    // count is worked out from the key records, which also rewrites the header.
    if (n == 0 || n == 2) return count;
    return act_recount_frames(number);
}

// The count is the highest frame that has a key record plus one, so gaps count: keys in frames 0
// and 2 give 3. With no keys it is 1. The header is rewritten with the same label and icon, and
// with the shown flag set if none could be read.
int act_recount_frames(int number) {
    check_activity(number);
    uint8_t prefix[2] = {uint8_t((number >> 8) & 0xFF), uint8_t(number & 0xFF)};
    int highest = -1;
    if (db_first(prefix, 2, nullptr, ACT_AREA) > 0) {
        uint8_t key[DB_MAX_WORD];
        int klen = 0;
        while (db_next(prefix, 2, key, &klen) == 1)
            if (klen == 4 && key[2] < MAX_FRAMES && key[2] > highest) highest = key[2];
    }
    int count = highest + 1 > 0 ? highest + 1 : 1;
    HeaderKey k(number);
    uint8_t *buf = nullptr;
    char label[DB_MAX_LABEL + 1], icon[DB_MAX_ICON_NAME + 1];
    int n = db_read_raw(ACT_AREA, k.b, 3, &buf, label, icon, nullptr);
    uint8_t shown = n >= 1 && buf ? buf[0] : 1;
    bool same = n == 2 && buf && buf[1] == count;
    if (buf) buf_free(&buf);
    // An unchanged header is not stored again: the store would mark the area changed.
    if (!same) act_write_header(number, uint16_t(shown | count << 8), label, icon);
    return count;
}

// Reads the header first so that the shown flag, label and icon survive the rewrite. Only the low
// eight bits of count are stored.
int act_set_frame_count(int number, int count) {
    check_activity(number);
    uint32_t shown = 0;
    char label[DB_MAX_LABEL + 1], icon[DB_MAX_ICON_NAME + 1];
    act_read_header(number, &shown, label, icon);
    return act_write_header(number, uint16_t((shown & 0xFF) | (count & 0xFF) << 8), label, icon);
}

// Returns the message length, or -1 when the key has no record; then the texts are empty, recorded
// is 0 and a supplied buffer is made an empty string. The recording flag comes from the record,
// not from looking for the sound file.
int act_read_key(int number, int frame, int key, uint8_t **msg, char *label, char *icon,
                 uint32_t *recorded) {
    check_activity(number);
    check_frame(frame);
    check_key(key);
    if (label) label[0] = 0;
    if (icon) icon[0] = 0;
    if (recorded) *recorded = 0;
    KeyKey k(number, frame, key);
    if (!exists(ACT_AREA, k.b, 4)) {
        if (msg && *msg) (*msg)[0] = 0;
        return -1;
    }
    int flag = 0;
    int n = db_read(ACT_AREA, k.b, 4, msg, label, icon, &flag);
    if (recorded) *recorded = uint32_t(flag);
    return n;
}

int act_key_recorded(int number, int frame, int key) {
    uint32_t recorded = 0;
    act_read_key(number, frame, key, nullptr, nullptr, nullptr, &recorded);
    return int(recorded);
}

// Fills the last key of the frame with a two-byte function item, a label and an icon, replacing
// what was there.
int act_store_more_key(int number, int frame) {
    KeyKey k(number, frame, KEYS_PER_FRAME - 1);
    const uint8_t more[2] = {0xA4, 44};
    return act_replace_record(ACT_AREA, k.b, 4, more, 2, prompt_text(P_MORE), MORE_ICON, 0);
}

int act_add_frame(int number) {
    int count = act_frame_count(number);
    int r = act_set_frame_count(number, count + 1);
    if (r < 1) return r;
    // Frames count from 0, so the old count is the index of the new frame: with 2 frames the new
    // one is frame 2. The key is stored only after the larger count was accepted.
    act_store_more_key(number, count);
    act_grid_cursor = 0;
    return r;
}

const char *act_rec_file_name(int number, int frame, int key, int area) {
    KeyKey k(number, frame, key);
    return rsp_file_name(k.b, 4, 'A', area);
}

namespace {

void delete_recording(int number, int frame, int key) {
    KeyKey k(number, frame, key);
    rsp_delete(k.b, 4, 'A');
}

}  // namespace

// Makes the folders above the last backslash: "a\\b\\c" makes "a\\b". A name without a backslash
// has no folder to make.
void act_make_parent_dirs(const char *dev_path) {
    std::string folder = dev_path;
    size_t cut = folder.rfind('\\');
    if (cut == std::string::npos) return;
    folder.erase(cut);
    path_make_dirs(folder.c_str());
}

// Does nothing to the files when the source recording does not exist. Only the sound file moves;
// the flag in the key record is the caller's to carry over.
void act_move_recording(int number, int from_frame, int from_key, int to_frame, int to_key) {
    std::string from = path_host(act_rec_file_name(number, from_frame, from_key, 0));
    const char *dev_to = act_rec_file_name(number, to_frame, to_key, 0);
    act_make_parent_dirs(dev_to);
    std::error_code ec;
    if (std::filesystem::is_regular_file(from, ec))
        std::filesystem::rename(from, path_host(dev_to), ec);
}

void act_swap_recordings(int number, int frame1, int key1, int frame2, int key2) {
    std::string a = path_host(act_rec_file_name(number, frame1, key1, 0));
    std::string b = path_host(act_rec_file_name(number, frame2, key2, 0));
    std::error_code ec;
    bool has_a = std::filesystem::is_regular_file(a, ec);
    bool has_b = std::filesystem::is_regular_file(b, ec);
    // The first file waits under a third name so that neither overwrites the other. When only one
    // recording exists, the same steps simply move it to the other key.
    std::string parked = a + ".swap";
    if (has_a) std::filesystem::rename(a, parked, ec);
    if (has_b) std::filesystem::rename(b, a, ec);
    if (has_a) std::filesystem::rename(parked, b, ec);
}

// Empties the frame, then moves each later frame down by one. Deleting frame 1 of 4 moves 2 to 1
// and then 3 to 2; going upwards means every target has already been vacated. old_count is read
// before the header is lowered because the loop still has to reach the last frame.
void act_delete_frame(int number, int frame) {
    check_activity(number);
    check_frame(frame);
    int old_count = act_frame_count(number);
    act_set_frame_count(number, old_count - 1);
    for (int k = 0; k < KEYS_PER_FRAME; k++) {
        KeyKey key(number, frame, k);
        if (act_key_recorded(number, frame, k)) delete_recording(number, frame, k);
        db_delete(ACT_AREA, key.b, 4);
    }
    uint8_t *buf = static_cast<uint8_t *>(buf_get(ACT_BUF_CALLER, BUF8K));
    if (!buf) return;
    for (int f = frame + 1; f < old_count && f < MAX_FRAMES; f++)
        for (int k = 0; k < KEYS_PER_FRAME; k++) {
            KeyKey from(number, f, k), to(number, f - 1, k);
            char label[DB_MAX_LABEL + 1], icon[DB_MAX_ICON_NAME + 1];
            int flag = 0;
            // The flag is read from the source record, so this has to come before that record is
            // deleted below.
            if (act_key_recorded(number, f, k)) act_move_recording(number, f, k, f - 1, k);
            if (!exists(ACT_AREA, from.b, 4)) continue;
            int n = db_read_raw(ACT_AREA, from.b, 4, &buf, label, icon, &flag);
            // A record that could not be read or deleted is not stored under the new key, so it
            // never exists twice.
            if (n < 0 || db_delete(ACT_AREA, from.b, 4) != DB_OK) continue;
            db_store(ACT_AREA, to.b, 4, buf, n, label, icon, flag);
        }
    buf_free(&buf);
}

// Compares whole labels, case included, and returns the number of the first header that matches,
// or -1 when name is null or nothing matches.
int act_find_by_name(const char *name) {
    if (!name) return -1;
    const uint8_t prefix[1] = {HEADER_TAG};
    if (db_first(prefix, 1, nullptr, ACT_AREA) <= 0) return -1;
    uint8_t key[DB_MAX_WORD];
    int klen = 0;
    while (db_next(prefix, 1, key, &klen) == 1) {
        // The prefix is one byte, so a key record whose activity number has 'H' as its high byte
        // also matches; only three-byte keys are headers.
        if (klen != 3) continue;
        char label[DB_MAX_LABEL + 1] = "";
        db_read_raw(ACT_AREA, key, 3, nullptr, label, nullptr, nullptr);
        if (strcmp(label, name) == 0) return key[1] << 8 | key[2];
    }
    return -1;
}

// max counts the terminator. With max 5, "Lunch" gives "Lunc" and returns 4, the length written
// and not that of the full name. An unknown number gives an empty string and 0.
int act_get_name(int n, char *out, int max) {
    if (!out || max <= 0) return 0;
    out[0] = 0;
    if (n < 0 || n >= MAX_ACTIVITIES) return 0;
    char label[DB_MAX_LABEL + 1];
    if (act_read_header(n, nullptr, label, nullptr) < 0) return 0;
    snprintf(out, size_t(max), "%s", label);
    return int(strlen(out));
}

// A negative position appends and 0 puts the activity first. The whole directory is written back
// as one record, and positions from there on move up by one, so a table built earlier no longer
// matches.
int act_dir_insert(int number, int position) {
    std::vector<uint8_t> dir = read_directory();
    int n = int(dir.size() / 2);
    if (position < 0) position = n;
    ASSERT_TEXT(position <= n, "position <= (len / 2)");
    if (position > n) position = n;
    uint8_t entry[2] = {uint8_t(number & 0xFF), uint8_t(number >> 8)};
    dir.insert(dir.begin() + position * 2, entry, entry + 2);
    return act_replace_record(ACT_AREA, &DIR_TAG, 1, dir.data(), int(dir.size()), nullptr, nullptr,
                              0);
}

void act_dir_remove(int number) {
    std::vector<uint8_t> dir = read_directory();
    int n = int(dir.size() / 2);
    for (int i = 0; i < n; i++)
        if (dir_number(dir, i) == number) {
            dir.erase(dir.begin() + i * 2, dir.begin() + i * 2 + 2);
            act_replace_record(ACT_AREA, &DIR_TAG, 1, dir.data(), int(dir.size()), nullptr, nullptr,
                               0);
            return;
        }
}

// Starts the activity as shown with one frame and puts it first in the directory. The directory is
// changed only when the header was stored, so it does not list an activity that has none.
int act_create(const char *name, const char *icon, int number) {
    int r = act_write_header(number, uint16_t(1 | 1 << 8), name, icon);
    if (r == DB_OK) act_dir_insert(number, 0);
    return r;
}

void act_delete(int number) {
    check_activity(number);
    HeaderKey h(number);
    db_delete(ACT_AREA, h.b, 3);
    // Each key's own recording by its name: a filter on the first key byte would also
    // take those of every activity sharing the high byte.
    for (int f = 0; f < MAX_FRAMES; f++)
        for (int k = 0; k < KEYS_PER_FRAME; k++) {
            KeyKey key(number, f, k);
            db_delete(ACT_AREA, key.b, 4);
            delete_recording(number, f, k);
        }
    act_dir_remove(number);
}

// Searches upwards from the last number given out, then from 0, so a freed number is not reused at
// once. After 12, with 13 taken, the result is 14. A number is taken only when its header exists.
// Returns -1 when none is free.
int act_new_number() {
    uint8_t *buf = nullptr;
    int n = db_read_raw(SPELL_AREA, LAST_NUMBER_KEY, 1, &buf, nullptr, nullptr, nullptr);
    int last = n >= 2 && buf ? (buf[0] | buf[1] << 8) : -1;
    if (buf) buf_free(&buf);
    auto free_number = [](int a) {
        HeaderKey k(a);
        return !exists(ACT_AREA, k.b, 3);
    };
    int found = -1;
    if (last >= 0)
        for (int a = last + 1; a < MAX_ACTIVITIES && found < 0; a++)
            if (free_number(a)) found = a;
    for (int a = 0; a < MAX_ACTIVITIES && found < 0; a++)
        if (free_number(a)) found = a;
    if (found < 0) return -1;
    uint8_t msg[2] = {uint8_t(found & 0xFF), uint8_t(found >> 8)};
    act_replace_record(SPELL_AREA, LAST_NUMBER_KEY, 1, msg, 2, nullptr, nullptr, 0);
    return found;
}

// ---- the activity keys ----

namespace {

bool icon_entry_mode() {
    return status.get(10, 1, 2) == 2;
}

int current_frame() {
    // 255 in the settings byte stands for no frame chosen and reads as frame 0.
    return status.b[170] == 255 ? 0 : status.b[170];
}

// Switches the settings to the activity at frame 0, clears the bit that act_choose_activity sets
// for the list, and marks the row for drawing.
void make_current(int number) {
    status.set_u16(168, uint16_t(number));
    status.b[170] = 0;
    status.set_bit(31, 0, false);
    act_frame_drawn = 0;
}

// The first 32 bytes of a message as a cell label, never cutting a function item.
void message_label(const uint8_t *msg, int len, char *out) {
    int i = 0;
    while (i < len && i < DB_MAX_LABEL && msg[i]) {
        // Item lengths follow the lead byte: 0xA4 takes 2 bytes, 0xA5 takes 3 and 0xA6 takes 4;
        // other bytes count singly. A three-byte item starting at offset 30 would end at 33, past
        // the 32 allowed, so the label stops before it.
        int item = (msg[i] >= 0xA4 && msg[i] <= 0xA6) ? 2 + (msg[i] & 3) : 1;
        if (i + item > DB_MAX_LABEL || i + item > len) break;
        i += item;
    }
    memcpy(out, msg, size_t(i));
    out[i] = 0;
}

// The rectangle of the activity row: the one the predicted-word window uses, else the
// cell row itself.
Rect activity_row_rect() {
    Rect r;
    if (!wp_rect_is_empty()) {
        wp_get_rect(&r);
        return r;
    }
    // With the bit set the row lies 28 pixels higher. act_list_hit works out the same top edge,
    // 154 or 182, so the two have to change together.
    int bottom = status.bit(30, 7) ? 233 : 261;
    return Rect{50, bottom - CELL_SIZE + 1, 689, bottom};
}

}  // namespace

void act_draw_key(int row, int col, const char *label, const char *icon) {
    draw_icon_cell(row, col, label && *label ? label : nullptr, icon && *icon ? icon : nullptr, -1,
                   0, 0);
}

void act_show_frame() {
    uint8_t *buf = static_cast<uint8_t *>(buf_get(ACT_BUF_CALLER, BUF8K));
    wp_list_reset(1);
    io_key_highlight_off();
    led_state_save();
    if (crntedit) crntedit->Layout(2);
    Rect r = activity_row_rect();
    disp_fill_rect(r.left, r.top, r.right, r.bottom, 247);
    if (act_dynamic < 0 && status.get_activity()) {
        if (act_first_shown == -1 && NumberOfActivities() > 0) act_first_shown = 0;
        act_show_list(act_first_shown, 0);
    } else {
        int number = act_dynamic >= 0 ? act_dynamic : status.u16(168);
        int frame = act_dynamic >= 0 ? act_dynamic_frame : current_frame();
        // The numbers may come straight from the settings, and act_read_key asserts their ranges,
        // so values too large fall back to 0.
        if (number >= MAX_ACTIVITIES) number = 0;
        if (frame >= MAX_FRAMES) frame = 0;
        for (int k = 0; k < KEYS_PER_FRAME; k++) {
            char label[DB_MAX_LABEL + 1], icon[DB_MAX_ICON_NAME + 1];
            uint32_t recorded = 0;
            int n = buf ? act_read_key(number, frame, k, &buf, label, icon, &recorded) : -1;
            // A key without a label shows the start of its message instead.
            if (!label[0] && n > 0) message_label(buf, n, label);
            act_draw_key(2, k, label, icon);
            if (n <= 0 && !recorded) draw_cell_selection(2, k, 12, 1);
        }
    }
    led_state_restore();
    if (buf) buf_free(&buf);
    act_frame_drawn = 1;
}

// Fills the row from directory position start, skipping hidden activities, and notes the first
// position drawn in act_first_shown. A non-zero advance first moves on by eight shown activities.
// Starts outside the directory begin again at 0.
void act_show_list(int start, int advance) {
    int n = NumberOfActivities();
    if (n > MAX_ACTIVITIES) n = MAX_ACTIVITIES;
    if (start < 0) start = 0;
    if (advance) {
        int shown = 0, pos = start, next = -1;
        // Looks for the ninth shown activity, counting the one at start. With twelve shown, start
        // 0 moves to 8; from 8 only four remain, so the list wraps to 0.
        for (; pos < n; pos++)
            if (act_list_valid(pos) && ++shown == 9) {
                next = pos;
                break;
            }
        start = next >= 0 ? next : 0;
    }
    if (start >= n) start = 0;
    act_first_shown = -1;
    int pos = start;
    for (int cell = 0; cell < KEYS_PER_FRAME; cell++) {
        while (pos < n && !act_list_valid(pos)) pos++;
        if (pos < n) {
            char label[DB_MAX_LABEL + 1], icon[DB_MAX_ICON_NAME + 1];
            act_read_header(act_list_table[pos], nullptr, label, icon);
            act_draw_key(2, cell, label, icon);
            if (act_first_shown < 0) act_first_shown = pos;
            pos++;
        } else {
            act_draw_key(2, cell, nullptr, nullptr);
            draw_cell_selection(2, cell, 12, 1);
        }
    }
}

// Repeats the walk of act_show_list from act_first_shown to find what the cell holds: with the
// first at 4 and position 5 hidden, key 1 is position 6. Returns the activity number, or -1 for an
// empty cell. Call it only while the list is active.
int act_list_pick(int key) {
    ASSERT_TEXT(status.get_activity(), "status.get_activity");
    int ap = act_first_shown;
    if (ap == -1) return -1;
    int n = NumberOfActivities();
    ASSERT_TEXT(ap < n, "(ap != INVALID) && (ap < NumActivities)");
    int seen = 0;
    for (; ap < n && ap < MAX_ACTIVITIES; ap++) {
        if (!act_list_valid(ap)) continue;
        if (seen++ == key) {
            ASSERT_TEXT(ap < NumberOfActivities(), "act_num < NumberOfActivities()");
            return act_at_position(ap);
        }
    }
    return -1;
}

void act_choose_from_list(int key) {
    int a = act_list_pick(key);
    if (a < 0 || a >= MAX_ACTIVITIES) {
        io_beep();
        return;
    }
    make_current(a);
}

// A dynamic request under the temporary setting (bit 5 of byte 31) changes only act_dynamic and
// leaves the current activity alone; any other request makes n current. Asking for what is already
// in place does nothing, and a number that is not in the directory beeps.
void act_set_activity(int n, int how) {
    bool dynamic = how == 1 || act_link_flag;
    bool temporary = status.bit(31, 5), list = status.get_activity();
    int current = status.u16(168);
    if (!dynamic && !list && n == current) return;
    if (dynamic && temporary && n == act_dynamic) return;
    if (dynamic && !temporary && !list && n == current) return;
    if (act_position_of(n) < 0) {
        io_beep();
        return;
    }
    if (dynamic && temporary) {
        act_dynamic = n;
        act_dynamic_frame = 0;
        act_frame_drawn = 0;
        return;
    }
    make_current(n);
}

// Steps whatever the row shows: the dynamic activity's frame, the page of the list, or the current
// activity's frame. Frames wrap, so frame 2 of 3 is followed by 0. The list is redrawn here, while
// a frame change only clears act_frame_drawn.
void act_more_items() {
    if (!icon_entry_mode()) return;
    if (act_dynamic >= 0) {
        int count = act_frame_count(act_dynamic);
        act_dynamic_frame = act_dynamic_frame + 1 >= count ? 0 : act_dynamic_frame + 1;
        act_frame_drawn = 0;
        return;
    }
    if (status.get_activity()) {
        if (act_first_shown == -1 && NumberOfActivities() > 0) act_first_shown = 0;
        led_state_save();
        act_show_list(act_first_shown, 1);
        led_state_restore();
        return;
    }
    int current = status.u16(168);
    // act_frame_count asserts the range, so a number out of range counts as 0 frames, which sends
    // the frame back to 0.
    int count = current < MAX_ACTIVITIES ? act_frame_count(current) : 0;
    int frame = current_frame() + 1;
    status.b[170] = uint8_t(frame >= count ? 0 : frame);
    act_frame_drawn = 0;
}

// The first use opens the list at its start; used again while the list is active, it moves to the
// next page. It also ends a dynamic activity and resets the current frame.
void act_choose_activity() {
    if (!icon_entry_mode() || !status.bit(31, 7)) return;
    act_dynamic = -1;
    status.b[170] = 0;
    io_key_highlight_off();
    led_state_save();
    if (status.get_activity()) {
        int start = act_first_shown;
        if (start == -1 && NumberOfActivities() > 0) start = 0;
        act_show_list(start, 1);
    } else {
        act_show_list(0, 0);
    }
    status.set_bit(31, 0, true);
    led_state_restore();
}

int act_list_hit(int x, int y, KeyHighlight *box) {
    if (NumberOfActivities() == 0) return -1;
    // Tested before the division, which rounds towards zero: x = 49 would otherwise land in column
    // 0.
    if (x < 50) return -1;
    int column = (x - 50) / CELL_SIZE;
    if (column >= KEYS_PER_FRAME) return -1;
    // The scanning check applies only when a highlight box is asked for; a column that is not
    // allowed clears the box and counts as no hit.
    if (box) {
        if (!scan_item_allowed(column)) {
            *box = KeyHighlight{};
            return -1;
        }
        box->x = 50 + column * CELL_SIZE;
        box->y = 262 - (status.bit(30, 7) ? 28 : 0) - CELL_SIZE;
        box->style = 12;
        box->pos = column;
    }
    // Cells are reported as 160 plus the column: x = 215 is 165 pixels in, column 2, so 162.
    return 160 + column;
}
