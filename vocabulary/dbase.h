#pragma once
// The vocabulary database: keyed records in six areas, held as packed byte images in two
// fixed blocks, and the area files those images are written to unchanged.
//
// Image layout. An area is a list of groups ended by the mark FF 00 00 00 00 00. A group is
// a 6-byte header {0x80, first key byte, u32 length (header included)} and its records,
// ordered by the key bytes from the second on (a shorter key before a longer one it
// begins). A record is {u16 size | 0x8000 on the group's last record, flag, key byte
// (bits 0-4 key length - 1, bit 5 trailing space dropped, bit 6 icon name, bit 7 label),
// key bytes 2..n, [length byte: bits 3-7 label length - 1, bits 0-2 icon length - 1],
// message, icon name, label}. All numbers little-endian and unaligned.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "runtime/crt.h"

class AtomicFile;

// Areas.
constexpr int COMM_AREA = 1;   // icon sequences and their messages
constexpr int SPELL_AREA = 2;  // long key assignments and small device records
constexpr int DICT_AREA = 3;   // speech dictionary
constexpr int IR_AREA = 4;     // learned infrared codes (the IR block)
constexpr int NB_AREA = 5;     // notebook records
constexpr int ACT_AREA = 6;    // activities
constexpr int DB_AREAS = 6;
constexpr int NUM_AREAS = 5;  // areas of the main block

// Results.
constexpr int DB_OK = 1;
constexpr int DB_EXISTS = -1;
constexpr int DB_NO_MEMORY = -2;
constexpr int DB_BAD_KEY = -10;

// Limits.
constexpr int DB_MAX_ICONS = 5;
constexpr int DB_MAX_WORD = 32;
constexpr int DB_MAX_MESSAGE = 8150;
constexpr int DB_MAX_ICON_NAME = 8;
constexpr int DB_MAX_LABEL = 32;
constexpr long DB_MAX_MEM = 1000000;
constexpr long IRDB_MAX_MEM = 1000000;
constexpr int DB_HEADER_SIZE = 6;  // sizeof(MainLinkSTRUCT), also the end mark's size
constexpr uint8_t DB_GROUP_MARK = 0x80;
constexpr int DB_RECORD_COPY = 37;  // header bytes a record cursor keeps

// A cursor that points nowhere.
inline constexpr uint8_t *INVALID = nullptr;

// Group cursor: the address of a group header and a copy of the header.
struct MainLink {
    uint8_t *m_lAddress = INVALID;
    uint8_t hdr[DB_HEADER_SIZE] = {0xFF, 0, 0, 0, 0, 0};

    void Read(uint8_t *addr);
    bool bEndOfList() const { return hdr[0] != DB_GROUP_MARK; }
    uint8_t FirstByte() const { return hdr[1]; }
    uint32_t Length() const {
        return uint32_t(hdr[2]) | uint32_t(hdr[3]) << 8 | uint32_t(hdr[4]) << 16 |
               uint32_t(hdr[5]) << 24;
    }
    // Address of the next group (or of the end mark).
    uint8_t *Next() const;
    // Writes {0x80, first, length} at the cursor's address and into the copy.
    void Write(uint8_t first, uint32_t length);
    // Adds a signed change to the stored length and writes the header back.
    void AddToLength(long change);
};

// Record cursor: the address of a record and a copy of its first bytes.
struct DbRecord {
    uint8_t *m_lAddress = INVALID;
    uint8_t rec[DB_RECORD_COPY] = {};

    void Read(uint8_t *addr);
    int iTotalSize() const { return (rec[0] | rec[1] << 8) & 0x7FFF; }
    bool bLast() const { return (rec[1] & 0x80) != 0; }
    int iFlag() const { return rec[2] & 1; }
    int iKeyLen() const { return (rec[3] & 0x1F) + 1; }
    bool bSpaceDropped() const { return (rec[3] & 0x20) != 0; }
    // Key bytes 2..n (the first key byte is the group's).
    const uint8_t *KeyTail() const { return rec + 4; }
    int iHeaderLen() const { return 4 + iKeyLen() - 1 + ((rec[3] & 0xC0) ? 1 : 0); }
    int iLabelLen() const;
    int iIconLen() const;
    int iMessageLen() const { return iTotalSize() - iHeaderLen() - iIconLen() - iLabelLen(); }
    uint8_t *MessageAddr() const { return m_lAddress + iHeaderLen(); }
    uint8_t *IconAddr() const;
    uint8_t *LabelAddr() const;
    // Sets or clears the last-record bit in the image and in the copy.
    void SetLast(bool on);
};

// Block bookkeeping.
extern uint8_t *MinAreaStart;       // start of area 1 and of the main block
extern uint8_t *IrAreaStart;        // start of area 4 and of the IR block
extern uint8_t *EndOfDB;            // first byte after area 6
extern uint8_t *EndOfIrDB;          // first byte after area 4
extern long mem_used;               // bytes of groups and records in the main block
extern long ir_mem_used;            // the same in the IR block
extern int db_dirty[DB_AREAS + 1];  // changed flag per area, index 1..6

// Lookup state of the last db_find.
extern MainLink FoundMainLink;
extern DbRecord FoundSecondaryLink;

uint8_t *db_area_start(int area);
// Bytes the area's block can still take.
long db_block_room(int area);
// Address of the area's end mark.
uint8_t *db_area_end(int area);

int db_find(int area, const uint8_t *key, int ilen);
int db_store(int area, const uint8_t *key, int ilen, const uint8_t *msg, int dlen,
             const char *label, const char *icon, int flag);
// Message length (restored trailing space counted), 0 absent, DB_BAD_KEY. *buf is a work
// buffer taken or enlarged here; the caller gives it back. label needs 33 bytes, icon 9.
int db_read(int area, const uint8_t *key, int ilen, uint8_t **buf, char *label, char *icon,
            int *flag);
// As db_read, without the 0 byte after the message.
int db_read_raw(int area, const uint8_t *key, int ilen, uint8_t **buf, char *label, char *icon,
                int *flag);
int db_delete(int area, const uint8_t *key, int ilen);
// mask: 128 entries indexed by the byte that follows the prefix, or nullptr.
int db_first(const uint8_t *prefix, int plen, uint8_t *mask, int area);
// key_out needs DB_MAX_WORD bytes.
int db_next(const uint8_t *prefix, int plen, uint8_t *key_out, int *klen);
// *klen = -1 starts over. key_out needs DB_MAX_WORD bytes.
int db_match_next(int area, uint8_t *key_out, int *klen, const char *upper, const char *lower);

void db_init(int allocate);
void db_free();
int db_check();
void db_clear_area(int area);

// Copies into and out of the images, and an overlap-safe move.
void db_mem_write(void *dst, const void *src, size_t n);
void db_mem_read(void *dst, const void *src, size_t n);
void db_memmove(void *dst, const void *src, size_t n);

// Opens a gap of size bytes at an address of a block (the later areas and the used end
// move up), or closes one. Either ends an iteration and the match walk.
void db_open_gap(uint8_t *at, long size);
void db_close_gap(uint8_t *at, long size);

uint8_t *mainlink_first_record(const MainLink &ml);
uint8_t *dbrec_next_addr(const DbRecord &r);
// At most max message bytes and a 0 byte; a dropped trailing space comes back when fewer
// than max bytes were copied (buf needs max + 1 bytes). Returns the bytes copied, the
// space not counted.
int dbrec_copy_message(const DbRecord &r, uint8_t *buf, int max);

// True when size bytes at img are a well-formed image of the area (groups and records,
// without the end mark).
bool db_image_valid(int area, const uint8_t *img, long size);
// Puts the sound records of an image whose groups or records stand out of key order where
// a store would have put them, in place. The new size (never larger; groups of one key
// byte are merged), or -1 when the image is malformed or holds one key twice.
long db_image_sort(int area, uint8_t *img, long size);

// ---- Area files and user areas ----

constexpr uint8_t DB_FILE_VERSION = 0x55;
constexpr int NUM_USER_AREAS = 6;
constexpr int AREA_NAME_LEN = 25;
constexpr int DB_SUBDIR_MAX = 18;

// Templates, in this order: SEMBLEX.X, SPELL.X, ICONTAB.X, KEYTAB.X, STATUS.X, DECTALK, IR,
// NB.X, ACT.X, AREA.X.
extern const char *const db_area_files[10];
// Vocabulary subfolder under VOC\ for the next file names (empty normally).
extern char db_subdir[DB_SUBDIR_MAX + 2];
extern int db_tables_dirty;  // key and icon tables changed
extern int db_name_dirty;    // the user area's name changed
// The current user area's name (NUL-terminated).
extern char area_name[AREA_NAME_LEN + 1];

void db_save_all(int force_all, int show_wait);
// 1 written, 0 failed (reported).
int db_save_area(int area);
// -1 when the file cannot be opened, else area - 1.
int db_load_area(int area, int digit);
int db_load_user_area(const char *subdir);
int db_load_icontab(int digit);
int db_load_keytab(int digit);
void db_load_default_dict();
void db_load_default_ir();
void db_reload_dictionary();
void db_reload_ir();
void db_erase_vocabulary(int all_areas, int blank_tables);
void db_mark_all_dirty();
// "VOC\" [subdir "\"] template, in one shared buffer; the digit is not replaced.
char *db_file_name(const char *tmpl);
// 1 copied, 0 failed (reported).
int db_copy_file(const char *dev_src, const char *dev_target);
// Reads the file to its end into dst, at most max bytes, and closes it. Byte count, or -1
// when the file holds more than max bytes or cannot be read.
long db_read_file_block(HFILE_T f, uint8_t *dst, long max);
// Writes count bytes and commits the file. 1 written, 0 failed.
int db_write_file_block(AtomicFile &f, const uint8_t *src, long count);

// Device start-up's load of the start user area, with its factory fallback. 1 when the
// area's files were loaded.
int db_startup_load();
// After the factory fallback of a user area without its settings file: loads the area's
// files that are there (each clears its changed flag), so only missing ones are written.
void db_load_found_files();

// ---- Icon prediction and the word search ----

// The lit keys: byte = key column 0..15, bit = key row 0..7 (key = row * 16 + column).
extern uint8_t db_lit_mask[16];
// The same mask under the name the lights and the face read.
extern uint8_t (&icon_predict_mask)[16];
// Lit keys in whole keys of the current key size; 300 while prediction is off, 128 where
// it does not apply.
extern int db_predicted_keys;

// Recomputes and shows the keys that can continue the current icon sequence (no_extras:
// only the next icons of stored sequences). Returns 1.
int db_predict_icons(int no_extras);
// Recounts the lit keys into db_predicted_keys; the count, 0 where it does not apply.
int db_count_predicted_keys();
// Spreads a one-cell-per-key mask over every cell of each larger key.
void db_mask_to_keysize(uint8_t *mask);
// Clears the lit keys and their lights.
void db_lights_off();
// Finds and shows the shortest sequence under which word is stored; 1 found, 0 not.
int db_word_search(const char *word);
// Shows "Stored at:" with the icons' names and flashes the way to their keys.
void db_show_sequence(const uint8_t *icons, int count);
// Tells the sequence-flash thread to stop; whether it was running.
int db_stop_flash();

// The flash thread's waits (sleeps of ms unless the run flag is cleared first): tests
// replace them so the timed steps run at once. nullptr restores real sleeping.
void db_set_flash_sleep_for_test(void (*sleep_ms)(unsigned ms));
// Test helper: waits until a running flash thread has ended.
void db_join_flash_for_test();
