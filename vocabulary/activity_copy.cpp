// Copying activities to another user area through a transfer file: the source area writes
// "Voc\ActCopy.<target>", the target area reads it into its activity records, and the
// file is deleted.
//
// The file is a run of 60-byte records (numbers little-endian); a key record whose length
// is not 0 is followed by that many message bytes:
//   offset  header record                 key record
//   0..2    'H', number high, number low  number high, number low, frame
//   3       0                             key
//   6..7    the header message            0
//   10..13  0                             message length
//   14..46  name, NUL-terminated          label, NUL-terminated
//   47..55  icon name, NUL-terminated     icon name, NUL-terminated
//   56..59  0                             recorded flag

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"
#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "runtime/globals.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "speech/digspch.h"
#include "ui/menu.h"
#include "vocabulary/activity.h"
#include "vocabulary/activity_keys.h"
#include "vocabulary/dbase.h"
#include "vocabulary/user_area.h"

namespace {

// Carries activities between user areas in two passes with an area switch between them.
// act_copy_to_area marks directory positions in act_copy_marks, act_copy_write turns the marked
// activities into one run of records while the source area is current, and act_copy_read stores
// them once the target is current. The order matters, because both passes work on the records of
// the current area. Each header comes before its keys, and the reader carries the number and
// outcome of the last header over to the key records that follow.
enum {
    P_PLEASE_WAIT = 236,
    P_COPY_TO = 405,
    P_NO_MEMORY = 487,
    P_REPLACE = 1050,
    P_COPY_ALL = 1065,
    P_COPY_SELECTED = 1066,
    P_NO_ACTIVITIES = 1077,
};
constexpr size_t REC_SIZE = 60;
// The fields adjoin: the label at 14 takes 33 bytes up to 47, the icon's 9 bytes reach 56, and the
// flag's 4 bytes complete the 60. Changing one size moves the later offsets and REC_SIZE.
constexpr size_t OFF_HEADER = 6, OFF_LENGTH = 10, OFF_LABEL = 14, OFF_ICON = 47, OFF_FLAG = 56;
constexpr size_t LABEL_FIELD = 33, ICON_FIELD = 9;
// The largest transfer file taken: far above what one area's memory can hold.
constexpr size_t COPY_FILE_CAP = size_t(64) << 20;

// Returns a static buffer that the next call overwrites. Writer and reader both pass the target
// area's number, so a copy into area 3 uses Voc\ActCopy.3 on both sides.
const char *copy_file_name(int digit) {
    static char name[32];
    snprintf(name, sizeof name, "Voc\\ActCopy.%d", digit);
    return name;
}

// Writes the low byte first whatever the host's byte order: 300 becomes 2C 01 00 00, which get_u32
// reads back.
void put_u32(uint8_t *p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}
uint32_t get_u32(const uint8_t *p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
// Writes no terminator: the record must be zeroed beforehand. At most field - 1 bytes are copied,
// so the last byte of the field stays 0, as text_ok demands.
void put_text(uint8_t *p, size_t field, const char *text) {
    size_t n = strnlen(text, field - 1);
    memcpy(p, text, n);
}
bool text_ok(const uint8_t *p, size_t field) {
    return memchr(p, 0, field) != nullptr;
}

void delete_file(int digit) {
    std::error_code ec;
    std::filesystem::remove(path_host(copy_file_name(digit)), ec);
}

// Copies a recording to a name that is still free (a missing source is skipped).
void copy_recording(const char *dev_from, const char *dev_to) {
    std::string to = path_host(dev_to);
    std::error_code ec;
    if (std::filesystem::exists(to, ec)) return;
    std::vector<uint8_t> data;
    if (!file_read_all(path_host(dev_from), data)) return;
    act_make_parent_dirs(dev_to);
    file_write_atomic(path_host(dev_to), data.data(), data.size());
}

}  // namespace

// Looks for an activity with exactly this name and, on a yes, deletes it and returns its number
// for the incoming one to take over. Returns -1 for an empty name, no match or a refusal;
// act_copy_read then adds the copy beside the existing activity.
int act_copy_find_same_name(const char *name, int *position) {
    if (!name || !name[0]) return -1;
    const uint8_t prefix[1] = {'H'};
    int number = -1;
    if (db_first(prefix, 1, nullptr, ACT_AREA) > 0) {
        uint8_t key[DB_MAX_WORD];
        int klen = 0;
        while (number < 0 && db_next(prefix, 1, key, &klen) == 1) {
            // Header keys have three bytes, 'H' and the number, so 'H' 01 2C is activity 300; keys
            // of another length that share the first byte are passed over.
            if (klen != 3) continue;
            char label[DB_MAX_LABEL + 1] = "";
            db_read_raw(ACT_AREA, key, 3, nullptr, label, nullptr, nullptr);
            if (label[0] && strcmp(label, name) == 0) number = key[1] << 8 | key[2];
        }
    }
    if (number < 0 || number >= MAX_ACTIVITIES) return -1;
    char text[MAX_MSGBOX_LEN + 1];
    int len = snprintf(text, sizeof text, prompt_text(P_REPLACE), name);
    ASSERT_TEXT(len <= MAX_MSGBOX_LEN, "strlen(buf) <= MAX_MSGBOX_LEN");
    if (msgbox(MSGBOX_YESNO, text) != 6) return -1;
    // The place must be looked up before act_delete takes the activity away.
    if (position) *position = act_position_of(number);
    act_delete(number);
    return number;
}

void act_copy_write(int target) {
    std::vector<uint8_t> out;
    uint8_t *buf = static_cast<uint8_t *>(buf_get(62, BUF8K));
    if (!buf) return;
    int n = NumberOfActivities();
    if (n == 0) msgbox_id(MSGBOX_OK, P_NO_ACTIVITIES);
    // Runs from the last position to the first because the reader puts new activities in at
    // position 0: A, B, C are written as C, B, A and end up as A, B, C again.
    for (int pos = n - 1; pos >= 0; pos--) {
        if (pos >= MAX_ACTIVITIES || !act_copy_marks[pos]) continue;
        int number = act_at_position(pos);
        if (number < 0 || number >= MAX_ACTIVITIES) continue;
        uint8_t rec[REC_SIZE] = {};
        char label[DB_MAX_LABEL + 1] = "", icon[DB_MAX_ICON_NAME + 1] = "";
        uint8_t hkey[3] = {'H', uint8_t(number >> 8), uint8_t(number & 0xFF)};
        int hlen = db_read_raw(ACT_AREA, hkey, 3, &buf, label, icon, nullptr);
        rec[0] = 'H';
        rec[1] = hkey[1];
        rec[2] = hkey[2];
        if (hlen >= 1) rec[OFF_HEADER] = buf[0];
        if (hlen >= 2) rec[OFF_HEADER + 1] = buf[1];
        put_text(rec + OFF_LABEL, LABEL_FIELD, label);
        put_text(rec + OFF_ICON, ICON_FIELD, icon);
        out.insert(out.end(), rec, rec + REC_SIZE);
        int frames = act_frame_count(number);
        for (int f = 0; f < frames && f < MAX_FRAMES; f++)
            for (int k = 0; k < KEYS_PER_FRAME; k++) {
                uint32_t recorded = 0;
                int len = act_read_key(number, f, k, &buf, label, icon, &recorded);
                // A negative length means that the key has no record. A length of 0 is still
                // written, as such a key can have a label, an icon or a recording.
                if (len < 0) continue;
                uint8_t kr[REC_SIZE] = {};
                kr[0] = hkey[1];
                kr[1] = hkey[2];
                kr[2] = uint8_t(f);
                kr[3] = uint8_t(k);
                put_u32(kr + OFF_LENGTH, uint32_t(len));
                put_text(kr + OFF_LABEL, LABEL_FIELD, label);
                put_text(kr + OFF_ICON, ICON_FIELD, icon);
                put_u32(kr + OFF_FLAG, recorded);
                out.insert(out.end(), kr, kr + REC_SIZE);
                out.insert(out.end(), buf, buf + len);
            }
    }
    buf_free(&buf);
    const char *name = copy_file_name(target);
    act_make_parent_dirs(name);
    file_write_atomic(path_host(name), out.data(), out.size());
}

// Must run with the target area current: source serves only to find the recordings, and digit
// names the file. Two numbers are kept per activity, src_number for the source's recordings and
// number for the records stored here, and they can differ.
void act_copy_read(int source, int digit, int skip_same_name_check) {
    std::vector<uint8_t> data;
    std::string path = path_host(copy_file_name(digit));
    if (!file_read_all(path, data, nullptr, COPY_FILE_CAP)) {
        ASSERT_TEXT(false, "hFile != INVALID_HANDLE_VALUE");
        return;
    }
    size_t at = 0;
    int number = -1, src_number = -1;
    bool header_stored = false, any_failed = false;
    while (at < data.size()) {
        // The file comes from outside the area: a record that does not hold together ends
        // the read, and what was stored before it stays.
        if (data.size() - at < REC_SIZE) {
            ASSERT_TEXT(false, "ActCopy record valid");
            break;
        }
        const uint8_t *rec = data.data() + at;
        at += REC_SIZE;
        if (!text_ok(rec + OFF_LABEL, LABEL_FIELD) || !text_ok(rec + OFF_ICON, ICON_FIELD)) {
            ASSERT_TEXT(false, "ActCopy record valid");
            break;
        }
        const char *label = reinterpret_cast<const char *>(rec + OFF_LABEL);
        const char *icon = reinterpret_cast<const char *>(rec + OFF_ICON);
        if (rec[0] == 'H') {
            // High byte first, so 0F 9F is 3999, the largest number accepted.
            src_number = rec[1] << 8 | rec[2];
            if (src_number >= MAX_ACTIVITIES) {
                ASSERT_TEXT(false, "ActCopy record valid");
                break;
            }
            int position = 0;
            number = -1;
            // A replaced activity hands on its number and place. Otherwise the source's number is
            // tried, at the front of the directory, and if a header already uses it,
            // act_new_number supplies another.
            if (!skip_same_name_check) number = act_copy_find_same_name(label, &position);
            if (number < 0) {
                number = src_number;
                position = 0;
            }
            uint8_t hkey[3] = {'H', uint8_t(number >> 8), uint8_t(number & 0xFF)};
            if (db_find(ACT_AREA, hkey, 3) & 2) number = act_new_number();
            header_stored = false;
            if (number >= 0) {
                uint16_t header = uint16_t(rec[OFF_HEADER] | rec[OFF_HEADER + 1] << 8);
                if (act_write_header(number, header, label, icon) == DB_OK) {
                    header_stored = true;
                    if (position < 0 || position > NumberOfActivities()) position = 0;
                    act_dir_insert(number, position);
                }
            }
            // Keys stored under a number the directory does not hold would turn up in
            // whichever activity gets that number next: they are skipped.
            if (!header_stored) any_failed = true;
            continue;
        }
        uint32_t len = get_u32(rec + OFF_LENGTH);
        int frame = rec[2], key = rec[3];
        // The checks cover skipped keys too, because the length decides where the next record
        // starts. The last one compares len with the bytes left instead of adding it to at, so it
        // cannot overflow.
        if (len > uint32_t(DB_MAX_MESSAGE) || frame >= MAX_FRAMES || key >= KEYS_PER_FRAME ||
            data.size() - at < len) {
            ASSERT_TEXT(false, "ActCopy record valid");
            break;
        }
        const uint8_t *msg = data.data() + at;
        at += len;
        // at has already moved past the message, so skipping a key leaves the loop at the next
        // record.
        if (!header_stored || number < 0) continue;
        int recorded = get_u32(rec + OFF_FLAG) ? 1 : 0;
        uint8_t kkey[4] = {uint8_t(number >> 8), uint8_t(number & 0xFF), uint8_t(frame),
                           uint8_t(key)};
        if (act_replace_record(ACT_AREA, kkey, 4, msg, int(len), label, icon, recorded) != DB_OK) {
            any_failed = true;
            continue;
        }
        if (recorded) {
            // Kept as a string, so that it does not depend on what the second call of
            // act_rec_file_name does to the first result.
            std::string from = act_rec_file_name(src_number, frame, key, source);
            copy_recording(from.c_str(), act_rec_file_name(number, frame, key, 0));
        }
    }
    // Reached after a damaged record as well, so the file goes away even when only part of it was
    // stored. Failed stores are reported once here, not per record.
    delete_file(digit);
    if (any_failed) msgbox_id(MSGBOX_OK, P_NO_MEMORY);
}

void act_copy_to_area(int all) {
    // Taken before the switch: it names the area to read recordings from and to return to at the
    // end.
    int source = globals.Area.value;
    int target = area_select(P_COPY_TO);
    memset(act_copy_marks, 0, sizeof act_copy_marks);
    if (target <= 0 || target == source) return;
    if (!all) {
        if (!act_copy_select()) return;
    } else {
        int n = NumberOfActivities();
        if (n == 0) {
            msgbox_id(MSGBOX_OK, P_NO_ACTIVITIES);
            return;
        }
        for (int i = 0; i < n && i < MAX_ACTIVITIES; i++) act_copy_marks[i] = 1;
    }
    char from[AREA_NAME_LEN + 1], to[AREA_NAME_LEN + 1], text[MAX_MSGBOX_LEN + 1];
    area_get_name(source, from);
    area_get_name(target, to);
    int len =
        snprintf(text, sizeof text, prompt_text(all ? P_COPY_ALL : P_COPY_SELECTED), from, to);
    ASSERT_TEXT(len <= MAX_MSGBOX_LEN, "strlen(buf) <= MAX_MSGBOX_LEN");
    if (msgbox(MSGBOX_YESNO, text) != 6) return;
    // Held in an object, so that every way out of the copy closes it.
    Notice wait;
    wait.Open(prompt_text(P_PLEASE_WAIT), 0);
    act_copy_write(target);
    // The transfer file is already written here, so a failed switch has to remove it before
    // leaving.
    if (!area_switch(target, 0, 0)) {
        delete_file(target);
        return;
    }
    act_copy_read(source, target, 0);
    area_switch(source, 0, 0);
    wait.Close();
}
