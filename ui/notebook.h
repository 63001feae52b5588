#pragma once
// Notebooks: the 48-byte record in area 5, ids and keys, the index, the text files, the copy
// file between user areas, and the open notebook (open, save, close, speak, print).

#include <cstdint>

constexpr int NB_RECORD_SIZE = 48;
constexpr int MAX_NOTEBOOKS = 4095;
constexpr int NB_UNTITLED = 1;
constexpr int NB_NAME_FIELD = 22;   // 21 characters and the NUL
constexpr int NB_NAME_TYPED = 13;   // what the name entries take
constexpr int NB_PATH_MAX = 62;     // a path this long or longer is refused
constexpr int NB_COPY_RECORD = 50;  // u16 id + the 48-byte record
constexpr int NB_TYPE_NOTEBOOK = 1;
constexpr int NB_TYPE_FORM = 2;
// Bytes stored for a record whose name is len characters long: through the name's NUL.
constexpr int nb_stored_size(int len) {
    return 27 + len;
}

// Field accessors of a record (little-endian, unaligned).
namespace nbrec {
constexpr int SIZE = 0, AREA = 2, TOP = 4, CARET = 8, ANCHOR = 12, SELEND = 16, TEXTLEN = 20,
              LOCKED = 24, TYPE = 25, NAME = 26;
inline int u16(const uint8_t *r, int at) {
    return r[at] | r[at + 1] << 8;
}
inline int32_t i32(const uint8_t *r, int at) {
    return int32_t(uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 |
                   uint32_t(r[at + 3]) << 24);
}
inline void set_u16(uint8_t *r, int at, int v) {
    r[at] = uint8_t(v);
    r[at + 1] = uint8_t(v >> 8);
}
inline void set_i32(uint8_t *r, int at, int32_t v) {
    for (int i = 0; i < 4; i++) r[at + i] = uint8_t(uint32_t(v) >> (8 * i));
}
inline const char *name(const uint8_t *r) {
    return reinterpret_cast<const char *>(r + NAME);
}
// Length of the name within its field, or -1 when the field holds no NUL.
int name_len(const uint8_t *r);
// Copies at most 21 characters of name into the field, NUL-filled.
void set_name(uint8_t *r, const char *name);
}  // namespace nbrec

// ---- ids, records and the index ----

// Key of id: two bytes of 6 bits each OR 0x40. 0 (nothing written) for an id above 4095.
int nb_id_to_key(int id, uint8_t *key);
int nb_key_to_id(int k1, int k2);
// Copies the 48-byte record of notebook id into out: 1 found, 0 absent, unreadable or no
// output. A record is unreadable when its name has no NUL or it is shorter than 27 + L.
int nb_get_record(uint8_t *out, int id);
// Copies notebook id's name into out (max bytes; "UNTITLED" for id 1): its length, 0 when it
// has none.
int nb_get_name(int id, char *out, int max);
// The lowest id whose name equals name exactly, -1 when none.
int nb_find_by_name(const char *name);
// The lowest id whose name equals name with the device's case folding, -1 when none.
int nb_find_by_name_folded(const char *name);
// A notebook of that name (case folded) exists.
bool nb_name_used(const char *name);

struct NbIndexEntry {
    uint16_t id;
    uint8_t type;      // 0 free, 1 notebook, 2 form
    uint8_t selected;  // check mark of the multiple-choice list and the copy file
};
extern NbIndexEntry nb_index[MAX_NOTEBOOKS + 1];
// Rebuilds the index from area 5: id-ordered, or (with_list) sorted by name, case blind.
void nb_build_index(int with_list);
// The slot whose entry describes id, -1 when none.
int nb_slot_of(int id);
// The next free id after the last allocated one (wrapping to 2), -1 when all are taken.
int nb_free_id();
void nb_store_last_id(int id);
// Takes a free id for record (stored as 27 + name length bytes): the id, -1 when none is
// free or the store fails.
int nb_create_record(const uint8_t *record);
// Stores record under id (bytes of it), replacing what is there: 1, or the db_store result.
int nb_store_record(int id, const uint8_t *record, int bytes);
// Deletes notebook id's text file and record and frees its index entry; leaves the notebook
// view when it is the open notebook.
void nb_delete_notebook(int id);

// Device path "Notebooks\<area>\<name>.nbk.txt" (type 2: ".frm.txt") in one static buffer
// that the next call overwrites; null for an empty or invalid name or a path of 62 or more.
const char *nb_file_name(const char *name, int type, int area);
// Makes the folder that holds a device path.
void nb_make_folder_of(const char *dev_path);
// Checks and normalises a typed name in place (a leading ',' or ".frm" makes a form, leading
// blanks go) and sets the record's type: null when acceptable (also when used), else the
// text of the error prompt. Nothing is created to check it.
const char *nb_validate_name(char *name, int *len, uint8_t *record);

// ---- files of the user areas ----

// Leaves the notebook view and deletes the area's "Notebooks\%d\*.txt" (0: the current area).
void nb_delete_area_files(int area);
// Copies the area's notebook files into the folder of area to, replacing existing files.
void nb_copy_area_files(int from, int to);
// Writes the selected index entries into the copy file of area to.
void nb_write_copy_list(int to);
// Reads the copy file of area to into the current area (to), copying the text files from
// area from; all replaces same-named unlocked notebooks without asking.
void nb_read_copy_list(int from, int to, int all);
// The id of a same-named notebook replaced here (>= 1), 0 when none has the name, -1 to skip.
int nb_copy_one(const char *name, int all);

// ---- the open notebook ----

// 1 while the open notebook is locked.
extern int nb_locked;
// Mode word (settings bytes 166-167): bits 0-1 the current window, 2-13 the open id.
uint16_t nb_mode_word();
int nb_open_id();
void nb_set_mode(int window, int id);
// The change check over the notebook editor's text; 0 when none is open (a hash of 0 is 1).
uint64_t nb_checksum();
// The value remembered at the last open or save (0: counts as changed).
extern uint64_t nb_saved_checksum;
int nb_lock_changed();
// 1 after showing "%s is LOCKED" when notebook id is locked.
int nb_check_locked(int id);
// Makes id the open notebook and loads its text (how 1 open, 2 a form as a new notebook);
// show makes it the current text window. 1, or 0 when id has no record or no path.
int nb_open(int id, int how, int show);
// Saves the open notebook; without force it asks first when the text changed. 1 saved,
// nothing to save or declined; 0 failed or cancelled.
int nb_save(int force);
// Asks for a new notebook's name and fills record (nothing stored): 1, 0 when cancelled.
int nb_save_prompt(uint8_t *record, const char *default_name);
int nb_close_current();
int nb_toggle_view();
void nb_close_for_power_off(int ask);
int nb_speak(int id);
void nb_print();
void nb_msg_not_open();
void nb_msg_none_available();

// Test helper: forgets the open notebook's state.
void nb_reset_for_test();
