#pragma once
// Import from older device families: the Dornivox (models 8, 32 and 128) and the Halvrin.
// Their files have our record lines but records, characters and function codes of their own.

#include <cstdint>

// The older devices' character table: entry 0 keeps the byte, any other entry replaces it.
extern const uint8_t (&import_char_tab)[256];

// Big-endian values of the older devices' records: byte 0 highest.
inline uint32_t import_be32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint16_t import_be16(const uint8_t *p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// Our lead byte of a function item by its parameter count 0..3 (none takes three).
extern const uint8_t import_lead_tab[4];
// Function code of an older device to ours; IMPORT_NO_FUNCTION where we have none.
constexpr uint8_t IMPORT_NO_FUNCTION = 190;
extern const uint8_t (&import_dornivox_fn_tab)[256];
extern const uint8_t (&import_halvrin_fn_tab)[256];     // files before version 200
extern const uint8_t (&import_halvrin200_fn_tab)[256];  // version 200 and later

// Shared by both stores. Stores a message where its key is free (an existing record stays);
// 0 when the area is full.
int import_store(int area, const uint8_t *key, int klen, const uint8_t *msg, int len);
// Icon icon gets dep as its dependent icon (both flags), when both numbers are icons.
void import_mark_dependent(int icon, int dep);

// ---- Dornivox ----

// Translates a Dornivox message in place (its characters and function items); *len is
// updated, since an item we cannot hold is removed.
void import_translate_msg(uint8_t *msg, int *len);
// A new IrSignal in a pool buffer (the caller gives it back) from a Dornivox signal of n
// bytes; nullptr when it holds no signal.
uint32_t *import_nxsig(const uint8_t *nx, int n);
// Stores the pending infrared group in area 4; 0 when the area is full.
int import_ir_group();
// Reads one Dornivox record into the record state: results as qvt_get_record.
int dornivox_read();
// Stores the Dornivox record just read; 1 done (also when skipped), 0 the area is full.
int qvt_import_dornivox();
// The Dornivox record loop of a load that is open: the last read result (END_OF_TX at the
// end of the file), or QVT_NO_ROOM after a store failure. A pending group is stored at the
// end.
int dornivox_record_loop();
// Before a Dornivox load: no model seen, no group pending.
void dornivox_reset();

// ---- Halvrin ----

// Converts a Halvrin message in place (new_format: version 200 or later; letter the record's
// type); *len is updated.
void import_convert_msg(uint8_t *msg, int *len, int new_format, char letter);
// Removes the first ICON item and returns its parameter, -1 when there is none.
int import_take_icon_item(uint8_t *msg, int *len);
// Ends the message after the first function item that opens a menu (or the notebook menu).
void import_cut_after_menu(uint8_t *msg, int *len);
// Gives icon n a key.
void import_fix_floating_icon(int n);
// Reads one Halvrin record into the record state: results as qvt_get_record.
int halvrin_read();
// Stores the Halvrin record just read; 1 done (also when skipped), 0 a store failure.
int halvrin_import();
// Before a Halvrin load: no section seen, the older code table.
void halvrin_reset();
// Loads a Halvrin file into the entire device.
void halvrin_load();

// The Halvrin key table conversion of 64 keys (256 source bytes, 4 a key) into 64 entries of
// ours; the Dornivox one copies the key bytes.
void import_halvrin_keys(const uint8_t *src, uint8_t *dst, int new_format);
void import_dornivox_keys(const uint8_t *src, uint8_t *dst);
