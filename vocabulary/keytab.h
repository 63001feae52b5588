#pragma once
// The key table and the icon table of the current user area. Both are file formats
// (KEYTAB.X, ICONTAB.X), kept as raw bytes and reached by byte offset.

#include <cstdint>

constexpr int N_KEYS = 128;
constexpr int N_ICONS = 128;
constexpr int KEY_REC_SIZE = 5;
constexpr int ICON_REC_SIZE = 22;
constexpr int KEYTAB_SIZE = N_KEYS * KEY_REC_SIZE;     // 640
constexpr int ICONTAB_SIZE = N_ICONS * ICON_REC_SIZE;  // 2816

// Key record bytes.
enum {
    KEYREC_ICON = 0,     // icon number the key carries
    KEYREC_SEMBLEX = 1,  // icon-layer code: 0 icon, 129 hit, LONG_FUNC, else a function code
    KEYREC_SPELL = 2,    // spelling-layer character, or function code with KEYF_SPELLFUN
    KEYREC_FLAGS = 3,
    KEYREC_COMP = 4,  // computer-layer character, or function code with KEYF_COMPFUN
};
constexpr uint8_t KEYF_SPELLFUN = 0x80;
constexpr uint8_t KEYF_COMPFUN = 0x40;
constexpr uint8_t LONG_FUNC = 254;  // the assignment is a message of its own in area 2
constexpr uint8_t HIT_KEY_CODE = 129;
constexpr uint8_t KEY_NO_ICON = 255;  // a key that carries no icon
constexpr int FN_CODE_LIMIT = 168;  // function codes in the table are below this

// Icon record offsets.
enum {
    ICONREC_NAME = 0,  // 9 bytes: up to 8 characters and a 0 byte
    ICONREC_FILE = 9,  // 9 bytes: picture file name; empty means "BLANK"
    ICONREC_KEY = 18,
    ICONREC_RESERVED = 19,
    ICONREC_FLAGS = 20,
    ICONREC_BASE = 21,  // base icon of a dependent icon, 255 none
};
constexpr int ICON_NAME_SIZE = 9;
constexpr uint8_t ICONF_ONE_SHOT = 0x02;
constexpr uint8_t ICONF_DEP_TARGET = 0x04;
constexpr uint8_t ICONF_DEP_ICON = 0x08;
constexpr uint8_t NO_BASE_ICON = 255;

// Icon numbers without a record.
constexpr int ICON_HIT = 185;
constexpr int ICON_EMPTY = 242;

extern uint8_t keytab[N_KEYS][KEY_REC_SIZE];
extern uint8_t icontab[N_ICONS][ICON_REC_SIZE];

// True when every index byte of a table image is in range: key icon numbers below 128 or
// KEY_NO_ICON, function-code bytes below 168 or LONG_FUNC (the icon layer also takes the hit
// code); base icons below 128 or 255.
bool keytab_image_valid(const uint8_t *bytes);
bool icontab_image_valid(const uint8_t *bytes);
// An icon that a key carries names a key (its key byte below 128); an icon that no key
// carries may hold anything there (255: no key).
bool icontab_keys_valid(const uint8_t *icons, const uint8_t *keys);

// What a key press gives in one layer.
enum { KEYREAD_NONE, KEYREAD_ICON, KEYREAD_CHAR, KEYREAD_FUNCTION, KEYREAD_MESSAGE };
struct KeyRead {
    int kind = KEYREAD_NONE;
    int value = 0;           // icon number, character or function code
    uint8_t *msg = nullptr;  // KEYREAD_MESSAGE: a work buffer the caller gives back
    int len = 0;             // its length
    int beep = 0;            // the caller beeps: a missing long assignment was repaired
};

// Icon-sequence entry: the icon, ICON_HIT, the area-2 message {0, key} or a function code.
// A LONG_FUNC key whose message is missing becomes an icon key (tables marked changed).
void keytab_read_icon_layer(int key, KeyRead *out);
// Spelling entry: the character (none for 0), the area-2 message {4, key} or a function
// code. A missing message clears the layer (tables marked changed).
void keytab_read_spell_layer(int key, KeyRead *out);
// Computer entry: as spelling with {8, key}; a missing message gives nothing.
void keytab_read_comp_layer(int key, KeyRead *out);
