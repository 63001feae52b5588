// Key table and icon table, and reading a key's assignment in each layer.

#include "vocabulary/keytab.h"

#include "runtime/assert.h"
#include "runtime/buffer.h"
#include "vocabulary/dbase.h"

// Record k starts at byte k * 5 of the image, so key 3 starts at 15. The read functions below may
// also write here, when they repair a record.
uint8_t keytab[N_KEYS][KEY_REC_SIZE];
// Icon i starts at byte i * 22, so icon 2 starts at 44.
uint8_t icontab[N_ICONS][ICON_REC_SIZE];

namespace {

// Accepts 0 to 167 and 254; 168 and 255 are refused.
bool fn_code_ok(uint8_t code) {
    return code < FN_CODE_LIMIT || code == LONG_FUNC;
}

// The long assignment of key in the layer whose area-2 key begins with lead.
int read_long(uint8_t lead, int key, KeyRead *out) {
    // The lead byte keeps the layers apart: 0 for icon, 4 for spelling, 8 for computer.
    uint8_t k[2] = {lead, uint8_t(key)};
    uint8_t *buf = nullptr;
    int n = db_read(SPELL_AREA, k, 2, &buf, nullptr, nullptr, nullptr);
    // Only here does the buffer pass to the caller through out; on the other path it is freed
    // below.
    if (n > 0) {
        out->kind = KEYREAD_MESSAGE;
        out->msg = buf;
        out->len = n;
        return 1;
    }
    if (buf) buf_free(&buf);
    // An empty stored message is still an assignment: nothing to run, nothing to repair.
    return (db_find(SPELL_AREA, k, 2) & 2) ? 1 : 0;
}

void run_code(uint8_t code, KeyRead *out) {
    ASSERT_TEXT(fn_code_ok(code), "(fn_code < 168) || (fn_code == LONG_FUNC)");
    // A code out of range leaves out as KEYREAD_NONE if execution gets past the assertion.
    if (!fn_code_ok(code)) return;
    out->kind = KEYREAD_FUNCTION;
    out->value = code;
}

}  // namespace

bool keytab_image_valid(const uint8_t *b) {
    for (int k = 0; k < N_KEYS; k++) {
        const uint8_t *r = b + k * KEY_REC_SIZE;
        // Icon bytes 128 to 254 fail; 255 passes as a key without an icon.
        if (r[KEYREC_ICON] >= N_ICONS && r[KEYREC_ICON] != KEY_NO_ICON) return false;
        if (r[KEYREC_SEMBLEX] != HIT_KEY_CODE && !fn_code_ok(r[KEYREC_SEMBLEX])) return false;
        // The byte is a function code only when its flag is set. Without the flag it is a
        // character, and any value passes.
        if ((r[KEYREC_FLAGS] & KEYF_SPELLFUN) && !fn_code_ok(r[KEYREC_SPELL])) return false;
        if ((r[KEYREC_FLAGS] & KEYF_COMPFUN) && !fn_code_ok(r[KEYREC_COMP])) return false;
    }
    return true;
}

bool icontab_image_valid(const uint8_t *b) {
    for (int i = 0; i < N_ICONS; i++) {
        const uint8_t *r = b + i * ICON_REC_SIZE;
        if (r[ICONREC_BASE] >= N_ICONS && r[ICONREC_BASE] != NO_BASE_ICON) return false;
    }
    return true;
}

bool icontab_keys_valid(const uint8_t *icons, const uint8_t *keys) {
    for (int k = 0; k < N_KEYS; k++) {
        int icon = keys[k * KEY_REC_SIZE + KEYREC_ICON];
        // The range test skips keys without an icon and also keeps the index inside the icon
        // image. Icon 5 has its key byte at 5 * 22 + 18 = 128.
        if (icon < N_ICONS && icons[icon * ICON_REC_SIZE + ICONREC_KEY] >= N_KEYS) return false;
    }
    return true;
}

void keytab_read_icon_layer(int key, KeyRead *out) {
    *out = KeyRead();
    // out was reset just before, so a key outside the table reads as KEYREAD_NONE.
    if (key < 0 || key >= N_KEYS) return;
    uint8_t *r = keytab[key];
    uint8_t code = r[KEYREC_SEMBLEX];
    if (code == 0) {
        // KEY_NO_ICON: the key gives nothing in this layer.
        if (r[KEYREC_ICON] >= N_ICONS) return;
        out->kind = KEYREAD_ICON;
        out->value = r[KEYREC_ICON];
    } else if (code == HIT_KEY_CODE) {
        out->kind = KEYREAD_ICON;
        // ICON_HIT is 185, beyond the 128 records of icontab, so it must not be used as an index
        // there.
        out->value = ICON_HIT;
    } else if (code == LONG_FUNC) {
        if (!read_long(0, key, out)) {
            // Code 0 makes this an icon key from the next read on. The present read gives no
            // assignment, only the beep.
            r[KEYREC_SEMBLEX] = 0;
            db_tables_dirty = 1;
            out->beep = 1;
        }
    } else {
        run_code(code, out);
    }
}

void keytab_read_spell_layer(int key, KeyRead *out) {
    *out = KeyRead();
    if (key < 0 || key >= N_KEYS) return;
    uint8_t *r = keytab[key];
    if (!(r[KEYREC_FLAGS] & KEYF_SPELLFUN)) {
        if (r[KEYREC_SPELL]) {
            out->kind = KEYREAD_CHAR;
            out->value = r[KEYREC_SPELL];
        }
    } else if (r[KEYREC_SPELL] == LONG_FUNC) {
        if (!read_long(4, key, out)) {
            // Byte and flag are cleared together: 254 without the flag would read as a character,
            // and 0 with the flag as function code 0.
            r[KEYREC_SPELL] = 0;
            r[KEYREC_FLAGS] &= uint8_t(~KEYF_SPELLFUN);
            db_tables_dirty = 1;
            out->beep = 1;
        }
    } else {
        run_code(r[KEYREC_SPELL], out);
    }
}

void keytab_read_comp_layer(int key, KeyRead *out) {
    *out = KeyRead();
    if (key < 0 || key >= N_KEYS) return;
    uint8_t *r = keytab[key];
    if (!(r[KEYREC_FLAGS] & KEYF_COMPFUN)) {
        if (r[KEYREC_COMP]) {
            out->kind = KEYREAD_CHAR;
            out->value = r[KEYREC_COMP];
        }
    } else if (r[KEYREC_COMP] == LONG_FUNC) {
        // The result is not used: when the message is missing, out stays KEYREAD_NONE, the record
        // is unchanged and there is no beep.
        read_long(8, key, out);
    } else {
        run_code(r[KEYREC_COMP], out);
    }
}
