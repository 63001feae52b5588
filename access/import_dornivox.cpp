// Import from Dornivox devices: their record reader, and the store that turns their
// messages, key tables, icons and infrared groups into ours.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "access/import.h"
#include "access/import_read.h"
#include "access/learnir_codec.h"
#include "access/learnir_fn.h"
#include "access/qvt.h"
#include "access/qvt_rec.h"
#include "platform/pump.h"
#include "runtime/buffer.h"
#include "runtime/globals.h"
#include "runtime/io_hw.h"
#include "runtime/settings.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/user_area.h"

namespace {

// Reads Dornivox records one at a time into the shared qvt_rec and stores each before the next is
// read. dornivox_record_loop drives this, with dornivox_read filling the record and
// qvt_import_dornivox acting on its letter. An infrared group is spread over several records: an
// 'N' opens it, 'n' blocks add to it, and the next 'N', a 'V' or the end of the loop stores it.
// That state outlives a single record, so dornivox_reset has to run before a new import.
constexpr uint8_t kIrGroup = 0x81;
constexpr int kGroupKey = 64;        // the pending group's key buffer
constexpr int kGroupLimit = 0x1FC0;  // the data offset stops advancing here
constexpr int kKeysPerRecord = 64;

// The infrared group whose blocks are arriving.
struct Group {
    bool pending = false;
    uint8_t key[kGroupKey] = {};
    int key_len = 0;
    // The extra block gives room for the copy made when the offset has reached the limit and no
    // longer moves.
    uint8_t data[kGroupLimit + QVT_BLOCK] = {};
    int offset = 0;  // where the next block goes
    int len = 0;     // bytes assembled
};
Group g_group;
// After a model-1 'A': devices 2..15 are cleared before the first group is stored.
bool g_clear_devices = false;
// After a 'V': no later group is taken.
bool g_groups_closed = false;

bool is_letter(int c) {
    // The test for 0 is needed because strchr would find the string's own end mark and accept it.
    return c && strchr("ABbCDMPmEeKkNUVXnx", c) != nullptr;
}

std::string group_text(int max) {
    std::string s;
    // The length has to bound the loop as well as the 0 byte: opening a group resets offset and
    // len but leaves the bytes of the group before it in data.
    for (int i = 0; i < g_group.len && g_group.data[i] && int(s.size()) < max; i++) {
        uint8_t b = g_group.data[i];
        s += char(import_char_tab[b] ? import_char_tab[b] : b);
    }
    return s;
}

// Devices 0 and 1 are left alone. For each of the others the functions go first, then the device's
// name, which is filed under IR_DEVICE_PREFIX.
void clear_devices() {
    for (int d = 2; d < IR_MAX_DEVICES; d++) {
        for (int f = 0; f < IR_MAX_FUNCTIONS; f++) {
            const uint8_t key[2] = {uint8_t(d), uint8_t(f)};
            db_delete(IR_AREA, key, 2);
        }
        const uint8_t key[2] = {IR_DEVICE_PREFIX, uint8_t(d)};
        db_delete(IR_AREA, key, 2);
    }
}

// Replaces the area-4 record of a 2-byte key: 0 when the area is full.
int replace_ir(const uint8_t *key, const std::vector<uint8_t> &m) {
    db_delete(IR_AREA, key, 2);
    return db_store(IR_AREA, key, 2, m.data(), int(m.size()), "", "", 0) == DB_NO_MEMORY ? 0 : 1;
}

}  // namespace

// Returns 0 only when memory is full, which callers pass up to end the import. An empty key or
// message counts as done, with nothing stored.
int import_store(int area, const uint8_t *key, int klen, const uint8_t *msg, int len) {
    if (klen < 1 || len < 1) return 1;
    int r = db_store(area, key, klen, msg, len, "", "", 0);
    return r == DB_NO_MEMORY ? 0 : 1;
}

// Links both sides: the icon is flagged and records which icon it depends on, and that icon is
// flagged as a target. Numbers out of range are ignored, so callers may pass key bytes unchecked.
void import_mark_dependent(int icon, int dep) {
    if (icon < 0 || icon >= N_ICONS || dep < 0 || dep >= N_ICONS) return;
    icontab[icon][ICONREC_FLAGS] |= ICONF_DEP_ICON;
    icontab[icon][ICONREC_BASE] = uint8_t(dep);
    icontab[dep][ICONREC_FLAGS] |= ICONF_DEP_TARGET;
    db_tables_dirty = 1;
}

void dornivox_reset() {
    g_group = Group{};
    g_clear_devices = false;
    g_groups_closed = false;
}

// Stores the pending group, if there is one, and returns 0 only when the area is full. The name
// and the signal of a function come as separate groups, so each is merged into the record already
// stored, whichever comes first.
int import_ir_group() {
    if (!g_group.pending) return 1;
    // Cleared before any early return, so that a group is not handled twice.
    g_group.pending = false;
    // The kind, device and function are bytes 1, 3 and 4 of the key, so a shorter key cannot say
    // what the group is for.
    if (g_group.key_len < 5) return 1;
    // The clearing waits for the first usable group. An import without one leaves the default
    // devices that the 'A' record loaded.
    if (g_clear_devices) {
        clear_devices();
        g_clear_devices = false;
    }
    const int kind = g_group.key[1], d = g_group.key[3], f = g_group.key[4];
    db_dirty[IR_AREA] = 1;
    if (kind == 0) {
        std::string name = group_text(IRNAMELEN);
        const uint8_t key[2] = {IR_DEVICE_PREFIX, uint8_t(d)};
        return replace_ir(key, std::vector<uint8_t>(name.begin(), name.end()));
    }
    const uint8_t key[2] = {uint8_t(d), uint8_t(f)};
    IrFnRecord rec;
    bool had = learnir_read_function(d, f, &rec);
    if (kind == 1) {
        rec.name = group_text(IRNAMELEN);
        // A name alone carries no signal.
        if (!had) rec.signal.clear();
    } else if (kind == 2) {
        // A signal that arrives before its name gets this placeholder, which a later group of kind
        // 1 replaces.
        if (!had) rec = IrFnRecord{"????", "", {}};
        uint32_t *sig = import_nxsig(g_group.data, g_group.len);
        if (!sig) return 1;
        // The second word of the signal is its length in words, held to what a record can take.
        // Ten words become 40 bytes.
        int words = int(std::min<uint32_t>(sig[1], IR_SIGNAL_BYTES / 4));
        rec.signal.resize(size_t(words) * 4);
        ir_sig_to_bytes(sig, words, rec.signal.data());
        buf_free(&sig);
    } else {
        return 1;
    }
    return replace_ir(key, learnir_build_function(d, rec));
}

// Skips input up to a known letter, then reads that record's fields into qvt_rec. A negative
// result ends the caller's loop. Fields with no use here are still read, because the next record
// can only be found once this one has been read through.
int dornivox_read() {
    QvtRecordState &r = qvt_rec;
    qvt_error = 0;
    int c = qvt_get_reply(1000);
    while (c >= 0 && !is_letter(c)) c = qvt_get_reply(1000);
    if (c < 0) return c;
    r.letter = char(c);
    if (c == 'x' || c == 'X') return qvt_get_long_part(char(c));
    r.long_next = -1;
    ImportFields f;
    bool bad = false;
    switch (c) {
        case 'A':
            f.hex();
            r.area = f.hex();
            break;
        case 'B':
        case 'b': {
            int n = f.hex();
            for (int i = 0; i < n; i++) f.hex();
            break;
        }
        case 'C':
            r.key[0] = uint8_t(f.hex());
            r.key_len = 1;
            r.data_len = 11;
            f.bytes(r.data, 11, 11);
            // The store uses this number as an index into icontab without a check of its own.
            bad = r.key[0] >= N_ICONS;
            break;
        case 'm':
            // This record has one more field in front; after it the layout is the same as for the
            // letters below.
            f.hex();
            [[fallthrough]];
        case 'D':
        case 'M':
        case 'P':
            f.key_and_data();
            break;
        case 'E':
        case 'e': {
            int a = f.raw(1000), b = f.raw(1000);
            if (f.err) return f.error();
            return (a == 'N' || a == 'n') && (b == 'D' || b == 'd') ? END_OF_TX : QVT_BAD;
        }
        case 'K':
        case 'k':
            r.data_len = 4 * kKeysPerRecord;
            f.bytes(r.data, r.data_len, QVT_DATA_BUF);
            break;
        case 'N': {
            int count = f.hex();
            f.hex();
            r.key_len = f.hex();
            f.bytes(r.key, r.key_len, QVT_KEY_BUF);
            // The count covers two fields, the key and whatever follows. With a count of 8 and a
            // key of 5, one value is left over (i = 7) and is read and dropped.
            for (int i = 2 + r.key_len; i < count; i++) f.hex();
            // The store copies the key into the group's buffer by this length, so a longer key has
            // to be marked bad here.
            bad = r.key_len > kGroupKey || count < 2 + r.key_len;
            break;
        }
        case 'U': {
            f.hex();
            for (int i = 0; i < 48; i++) f.hex();
            break;
        }
        case 'V': {
            int v = f.version();
            if (f.err) return f.error();
            r.version = v;
            return QVT_GOOD;
        }
        case 'n': {
            int count = f.hex();
            f.hex();
            r.data_len = std::max(count - 1, 0);
            f.bytes(r.data, r.data_len, QVT_DATA_BUF);
            // The count includes the field before the data, hence the 1. Only full blocks pass,
            // because the store copies QVT_BLOCK bytes whatever data_len says.
            bad = count - 1 != QVT_BLOCK;
            break;
        }
    }
    return f.finish(bad);
}

// Acts on the record in qvt_rec and returns 0 only when there is no room left. Letters without a
// case were read just to get past them and count as done.
int qvt_import_dornivox() {
    QvtRecordState &r = qvt_rec;
    switch (r.letter) {
        case 'A': {
            int model = r.area;
            // Only model 1 erases the vocabulary. It also loads the default infrared data, which
            // stays until the first infrared group arrives.
            if (model == 1) {
                db_erase_vocabulary(1, 1);
                db_load_default_ir();
                g_clear_devices = true;
            }
            if (model >= 1 && model < 7 && model != globals.Area.value) area_switch(model, 0, 0);
            const char *name = model == 1   ? "Dornivox 128"
                               : model == 2 ? "Dornivox 32"
                               : model == 4 ? "Dornivox 8"
                                            : nullptr;
            if (model == 2) status.set(9, 0, 2, 3);
            if (name) area_set_name(globals.Area.value, name);
            return 1;
        }
        case 'C': {
            uint8_t *e = icontab[r.key[0]];
            for (int i = 0; i < 8; i++) {
                uint8_t b = r.data[i];
                e[ICONREC_NAME + i] = import_char_tab[b] ? import_char_tab[b] : b;
            }
            e[ICONREC_NAME + 8] = 0;
            e[ICONREC_KEY] = r.data[8];
            e[ICONREC_RESERVED] = r.data[9];
            e[ICONREC_FLAGS] = r.data[10];
            db_tables_dirty = 1;
            return 1;
        }
        case 'D':
        case 'P': {
            // These keys are spelled in characters, so they need the table as much as the message
            // does. The icon keys of the records below are numbers and must stay as they are.
            for (int i = 0; i < r.key_len; i++)
                r.key[i] = import_char_tab[r.key[i]] ? import_char_tab[r.key[i]] : r.key[i];
            import_translate_msg(r.data, &r.data_len);
            return import_store(r.letter == 'D' ? DICT_AREA : SPELL_AREA, r.key, r.key_len, r.data,
                                r.data_len);
        }
        case 'M': {
            import_translate_msg(r.data, &r.data_len);
            if (!import_store(COMM_AREA, r.key, r.key_len, r.data, r.data_len)) return 0;
            // Runs only after the message is stored, so that no icon is marked as dependent for a
            // message that found no room.
            if (r.key_len >= 3) import_mark_dependent(r.key[1], r.key[2]);
            return 1;
        }
        case 'X':
        case 'm':
            if (r.key_len > DB_MAX_ICONS) return 1;
            import_translate_msg(r.data, &r.data_len);
            return import_store(COMM_AREA, r.key, r.key_len, r.data, r.data_len);
        case 'K':
        case 'k':
            // 'K' carries the first 64 keys and 'k' the next 64.
            import_dornivox_keys(r.data, keytab[r.letter == 'K' ? 0 : kKeysPerRecord]);
            db_tables_dirty = 1;
            return 1;
        case 'N': {
            // The group before this one is stored first, as its buffer is about to be reused. If
            // this record opens no group, pending stays false and the blocks that follow are
            // ignored.
            int ok = import_ir_group();
            if (!g_groups_closed && r.key_len >= 1 && r.key[0] == kIrGroup) {
                g_group.pending = true;
                memcpy(g_group.key, r.key, size_t(r.key_len));
                g_group.key_len = r.key_len;
                g_group.offset = g_group.len = 0;
            }
            return ok;
        }
        case 'n':
            if (g_group.pending) {
                memcpy(g_group.data + g_group.offset, r.data, QVT_BLOCK);
                g_group.len = std::max(g_group.len, g_group.offset + QVT_BLOCK);
                if (g_group.offset < kGroupLimit) g_group.offset += QVT_BLOCK;
            }
            return 1;
        case 'V': {
            int ok = import_ir_group();
            g_groups_closed = true;
            return ok;
        }
    }
    return 1;
}

int dornivox_record_loop() {
    int r = dornivox_read();
    while (r >= 0) {
        plat_pump(true);
        if (r == QVT_GOOD && !qvt_import_dornivox()) return QVT_NO_ROOM;
        io_restart_backlight_timer();
        r = dornivox_read();
    }
    // No 'N' follows the last group, so it is stored here, even when the loop ended on an error.
    if (!import_ir_group()) return QVT_NO_ROOM;
    return r;
}
