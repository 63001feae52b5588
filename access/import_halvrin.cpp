// Import from Halvrin files: their record reader, the store that turns their sections,
// messages, key tables, icons, settings and notebooks into ours, and the load command.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "access/import.h"
#include "access/import_read.h"
#include "access/qvt.h"
#include "access/qvt_rec.h"
#include "access/serial.h"
#include "language/wpdbase.h"
#include "platform/filedialog.h"
#include "platform/path.h"
#include "platform/pump.h"
#include "runtime/globals.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/toolbox.h"
#include "ui/debug.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/user_area.h"

namespace {

// Loads a Halvrin file into the user areas. halvrin_load asks for the file and then alternates
// halvrin_read, which fills the shared qvt_rec, with halvrin_import, which stores the record by
// its letter. A 'V' sets the format flag that later conversions consult, so it has to come before
// the records it governs. Each 'A' starts the next section, which goes into the user area of the
// same number. A notebook's text goes to a file that stays open across records until an empty
// block, another notebook, a new section or the end of the load closes it.
enum {
    P_LOOKING = 256,
    P_WAIT = 260,
    P_NO_MEMORY = 269,
    P_COMPLETE = 272,
    P_TRANSFER_ERROR = 273,
    P_QVT_FILES = 283,
    P_ALL_FILES = 284,
    P_UNABLE = 287,
    P_DISK_ERROR = 303,
};

constexpr uint8_t kNoKey = 0xFF;
constexpr uint8_t kFindKey = 0xF0;  // an icon's key byte that asks for a search
constexpr uint8_t kDependentKey = 244;
constexpr int kMaxSectionName = 36;
constexpr int kMaxSections = NUM_USER_AREAS;
constexpr int kKeysPerRecord = 64;

// Load state.
int g_section = 0;
int g_new_format = 0;  // version 200 or later
int g_notebook_counter = 1;
bool g_skip_section = false;
bool g_notebook_open = false;
int g_notebook_block = 0;

bool is_letter(int c) {
    return c && strchr("ACDIMPKkNUVen", c) != nullptr;
}

uint8_t translate(uint8_t b) {
    return import_char_tab[b] ? import_char_tab[b] : b;
}

// May be called with no notebook open; the flag then keeps it from closing anything.
void close_notebook() {
    if (g_notebook_open) qvt_file_close();
    g_notebook_open = false;
}

void start_section() {
    close_notebook();
    g_section++;
    // A section beyond the last user area is only marked as skipped. The return comes before
    // anything is erased, switched or renamed.
    g_skip_section = g_section > kMaxSections;
    if (g_skip_section) return;
    // Done once per load, before the first section fills its area.
    if (g_section == 1) db_erase_vocabulary(1, 1);
    if (g_section != globals.Area.value) area_switch(g_section, 0, 0);
    nb_build_index(0);
    g_notebook_counter = 1;
    char name[AREA_NAME_LEN + 1] = {};
    // The array is one longer than the cut and starts out zeroed, so the name is always
    // terminated.
    int n = std::min(qvt_rec.data_len, AREA_NAME_LEN);
    for (int i = 0; i < n; i++) name[i] = char(translate(qvt_rec.data[i]));
    area_set_name(globals.Area.value, name[0] ? name : nullptr);
}

// Unlike the Dornivox reader, halvrin_read does not check the icon number, so it is checked here.
// The low three bits of the flag byte hold a kind, not separate flags: 0x0A & 7 is 2, a dependent
// icon, and kinds other than 1 and 2 set nothing.
void store_icon() {
    const int n = qvt_rec.key[0];
    if (n >= N_ICONS) return;
    const uint8_t *d = qvt_rec.data;
    uint8_t *e = icontab[n];
    memset(e, 0, ICON_REC_SIZE);
    for (int i = 0; i < 8; i++) e[ICONREC_NAME + i] = translate(d[i]);
    e[ICONREC_KEY] = d[8];
    e[ICONREC_RESERVED] = d[9];
    if ((d[10] & 7) == 1) e[ICONREC_FLAGS] |= ICONF_ONE_SHOT;
    if ((d[10] & 7) == 2) e[ICONREC_FLAGS] |= ICONF_DEP_ICON;
    db_tables_dirty = 1;
    // This searches the key table and may write to it, so the key records have to be in before the
    // icons; a key record read later would overwrite the icon put on a key here.
    import_fix_floating_icon(n);
}

void convert(uint8_t *msg, int *len, char letter) {
    import_convert_msg(msg, len, g_new_format, letter);
}

// Stores the message of an icon that depends on another. In the file the other icon is an item
// inside the message; here it belongs in the key. The item is therefore taken out first, while the
// message still has its incoming leads, and the rest is converted after that. The icon must
// already have been flagged by store_icon.
int store_dependent() {
    QvtRecordState &r = qvt_rec;
    // The new key is one byte longer than the old one, so the old one has to be shorter than the
    // buffer.
    if (r.key_len < 2 || r.key_len >= QVT_KEY_BUF) return 1;
    const int icon = r.key[1];
    if (icon >= N_ICONS || !(icontab[icon][ICONREC_FLAGS] & ICONF_DEP_ICON)) return 1;
    const int skip = g_new_format ? 2 : 0;
    int rest = std::max(r.data_len - skip, 0);
    int dep = import_take_icon_item(r.data + skip, &rest);
    r.data_len = skip + rest;
    // With no usable icon to depend on, the icon becomes an ordinary one and the message is
    // dropped.
    if (dep < 0 || dep >= N_ICONS) {
        icontab[icon][ICONREC_FLAGS] &= uint8_t(~ICONF_DEP_ICON);
        db_tables_dirty = 1;
        return 1;
    }
    uint8_t key[QVT_KEY_BUF];
    key[0] = 128;
    key[1] = uint8_t(icon);
    key[2] = uint8_t(dep);
    // The other icon is slipped in after the first: the key 244, 5, 7 with an item naming 9
    // becomes 128, 5, 9, 7.
    memcpy(key + 3, r.key + 2, size_t(r.key_len - 2));
    int klen = r.key_len + 1;
    convert(r.data, &r.data_len, 'M');
    int ok = r.data_len > 0 ? import_store(COMM_AREA, key, klen, r.data, r.data_len) : 1;
    // The flag must not outlive the message, so it is taken back if nothing was left to store or
    // there was no room. Only lack of room is reported as a failure.
    if (r.data_len <= 0 || !ok) {
        icontab[icon][ICONREC_FLAGS] &= uint8_t(~ICONF_DEP_ICON);
        db_tables_dirty = 1;
        return ok;
    }
    import_mark_dependent(icon, dep);
    return 1;
}

int store_message() {
    QvtRecordState &r = qvt_rec;
    // Comes before the checks below, which are for keys made up of icon numbers alone.
    if (r.key_len >= 1 && r.key[0] == kDependentKey) return store_dependent();
    if (r.key_len < 1 || r.key_len > DB_MAX_ICONS) return 1;
    for (int i = 0; i < r.key_len; i++)
        if (r.key[i] >= N_ICONS) return 1;
    convert(r.data, &r.data_len, 'M');
    return import_store(COMM_AREA, r.key, r.key_len, r.data, r.data_len);
}

int store_dictionary() {
    QvtRecordState &r = qvt_rec;
    if (r.key_len < 1) return 1;
    // Keys that start with 228 to 243 are passed over. The test has to use the byte as the file
    // has it, because translation can yield the same values: 132 becomes 228.
    switch (r.key[0] & 0xFC) {
        case 228:
        case 232:
        case 236:
        case 240:
            return 1;
    }
    for (int i = 0; i < r.key_len; i++) r.key[i] = translate(r.key[i]);
    convert(r.data, &r.data_len, 'D');
    return import_store(DICT_AREA, r.key, r.key_len, r.data, r.data_len);
}

// The low two bits of the first key byte hold the section, counted from 0, and the rest a class.
// 153 is class 152 in section 2, so it is stored when g_section is 2 and skipped otherwise.
int store_assignment() {
    QvtRecordState &r = qvt_rec;
    if (r.key_len < 2 || (r.key[0] & 3) != g_section - 1) return 1;
    const int cls = r.key[0] & 0xFC;
    const int k = r.key[1];
    convert(r.data, &r.data_len, 'P');
    if (cls == 0 || cls == 4) {
        if (k >= N_KEYS) return 1;
        const uint8_t key[2] = {uint8_t(cls), uint8_t(k)};
        if (r.data_len > 0) return import_store(SPELL_AREA, key, 2, r.data, r.data_len);
        // Without its message a long assignment would point at nothing.
        uint8_t *e = keytab[k];
        // Class 0 clears either assignment that is marked as long, class 4 only the spelling one.
        // The key records must already be loaded for this to have any effect.
        if (cls == 0 && e[KEYREC_SEMBLEX] == LONG_FUNC) e[KEYREC_SEMBLEX] = 0;
        if (e[KEYREC_SPELL] == LONG_FUNC && (e[KEYREC_FLAGS] & KEYF_SPELLFUN)) {
            e[KEYREC_SPELL] = 0;
            e[KEYREC_FLAGS] &= uint8_t(~KEYF_SPELLFUN);
        }
        db_tables_dirty = 1;
        return 1;
    }
    uint8_t lead;
    switch (cls) {
        case 152:
        case 156:
            lead = ',';
            break;
        case 160:
        case 164:
            lead = '$';
            break;
        case 168:
        case 172:
            lead = '(';
            break;
        case 224:
        case 228:
            lead = ' ';
            break;
        default:
            return 1;
    }
    // Each pair of classes shares a lead character and differs in the bit worth 4, which becomes
    // the second key byte: 152 gives ',' and 0, 156 gives ',' and 4.
    const uint8_t key[3] = {lead, uint8_t((cls & 4) ? 4 : 0), uint8_t(k)};
    return import_store(SPELL_AREA, key, 3, r.data, r.data_len);
}

// Starts from factory defaults and takes one thing from the file, the size, which then goes into
// every saved copy of the settings.
void store_settings() {
    const uint8_t *d = qvt_rec.data;
    settings_factory_defaults(0);
    int size;
    // Bits 2 and 3 of the first byte choose the size: 0x08 gives 2 and so size 1. When they are 0,
    // the top three bits of the sixth byte decide: 0x40 gives 2 and size 3, 0x80 gives 4 and size
    // 5.
    switch ((d[0] >> 2) & 3) {
        case 1:
            size = 3;
            break;
        case 2:
            size = 1;
            break;
        case 3:
            size = 5;
            break;
        default: {
            int keys = qvt_rec.data_len > 5 ? d[5] >> 5 : 0;
            size = keys == 2 ? 3 : keys == 4 ? 5 : 1;
        }
    }
    status.set(9, 0, 2, unsigned(size));
    for (DeviceSettings &s : saved_settings) s = status;
}

// Positions in the file count from the start of the notebook record, so its length is taken off.
// With a record of 30 bytes, 130 becomes 100, and 20 becomes 0 rather than going negative.
int32_t be_less_len(int at) {
    int32_t v = int32_t(import_be32(qvt_rec.data + at)) - qvt_rec.data_len;
    return v > 0 ? v : 0;
}

// Creates the notebook from its header record and opens its file; the text follows in 'n' records.
// A return of 0 ends the load as out of room.
int store_notebook() {
    close_notebook();
    uint8_t rec[NB_RECORD_SIZE] = {};
    nbrec::set_u16(rec, nbrec::SIZE, NB_RECORD_SIZE);
    nbrec::set_u16(rec, nbrec::AREA, globals.Area.value);
    nbrec::set_i32(rec, nbrec::TOP, be_less_len(10));
    nbrec::set_i32(rec, nbrec::CARET, be_less_len(14));
    if (g_new_format) {
        nbrec::set_i32(rec, nbrec::ANCHOR, be_less_len(22));
        nbrec::set_i32(rec, nbrec::SELEND, be_less_len(26));
    }
    nbrec::set_i32(rec, nbrec::TEXTLEN, be_less_len(18));
    rec[nbrec::LOCKED] = 0;
    rec[nbrec::TYPE] = NB_TYPE_NOTEBOOK;
    char name[NB_NAME_FIELD];
    // The counter starts again at 1 in each section, so the first notebook of every area is
    // HvnNote0001.
    snprintf(name, sizeof name, "%s%04d", "HvnNote", g_notebook_counter++);
    nbrec::set_name(rec, name);
    if (nb_create_record(rec) < 0) return 0;
    const char *dev = nb_file_name(name, NB_TYPE_NOTEBOOK, globals.Area.value);
    if (!dev) return 0;
    std::string path = dev;
    nb_make_folder_of(path.c_str());
    qvt_file_open(path_host(path.c_str()));
    g_notebook_open = true;
    g_notebook_block = 0;
    return 1;
}

int store_notebook_text() {
    if (!g_notebook_open) return 0;
    // An empty block marks the end of the text.
    if (qvt_rec.data_len == 0) {
        close_notebook();
        return 1;
    }
    qvt_store_block(g_notebook_block++, qvt_rec.data, qvt_rec.data_len);
    return 1;
}

void message(int id) {
    if (in_menu)
        msgbox(MSGBOX_OK, prompt_text(id));
    else
        show_status_msg(prompt_text(id));
}

}  // namespace

// Makes the icon's record and the key table agree about which key carries the icon. A key already
// shared by both is kept; otherwise the first key without an icon is taken and both sides are
// written. A requested search that finds nothing also falls through to the free keys.
void import_fix_floating_icon(int n) {
    if (n < 0 || n >= N_ICONS) return;
    uint8_t &key = icontab[n][ICONREC_KEY];
    db_tables_dirty = 1;
    if (key == kFindKey) {
        // The first key that carries the icon is its key.
        for (int k = 0; k < N_KEYS; k++)
            if (keytab[k][KEYREC_ICON] == n) {
                key = uint8_t(k);
                return;
            }
    } else if (key < N_KEYS && keytab[key][KEYREC_ICON] == n) {
        return;
    }
    for (int k = 0; k < N_KEYS; k++)
        if (keytab[k][KEYREC_ICON] == kNoKey) {
            keytab[k][KEYREC_ICON] = uint8_t(n);
            key = uint8_t(k);
            return;
        }
    // No free key: the icon floats.
    key = kNoKey;
}

void halvrin_reset() {
    // start_section counts up before it uses the number, so the first 'A' makes section 1.
    g_section = 0;
    g_new_format = 0;
    g_notebook_counter = 1;
    g_skip_section = false;
    g_notebook_open = false;
    g_notebook_block = 0;
}

// Skips to a known letter and reads that record into qvt_rec. A negative result, from the end mark
// or from an error, ends the loop in halvrin_load.
int halvrin_read() {
    QvtRecordState &r = qvt_rec;
    qvt_error = 0;
    int c = qvt_get_reply(1000);
    while (c >= 0 && !is_letter(c)) c = qvt_get_reply(1000);
    if (c < 0) return c;
    r.letter = char(c);
    ImportFields f;
    bool bad = false;
    switch (c) {
        case 'A':
        case 'N':
        case 'U': {
            int n = f.hex();
            r.data_len = n;
            f.bytes(r.data, n, QVT_DATA_BUF - 1);
            r.data[n] = 0;
            if (c == 'A') bad = n > kMaxSectionName;
            // These are the bytes store_notebook reads: its last four-byte number starts at 18 in
            // the older format and at 26 in the newer one.
            if (c == 'N') bad = n < (g_new_format ? 30 : 22);
            if (c == 'U') bad = n < 1;
            break;
        }
        case 'C':
            r.key[0] = uint8_t(f.hex());
            r.key_len = 1;
            r.data_len = 11;
            f.bytes(r.data, 11, 11);
            break;
        case 'D':
        case 'I':
        case 'M':
        case 'P':
            f.key_and_data();
            break;
        case 'K':
        case 'k':
            r.data_len = 4 * kKeysPerRecord;
            f.bytes(r.data, r.data_len, QVT_DATA_BUF);
            break;
        case 'V': {
            int v = f.version();
            if (f.err) return f.error();
            r.version = v;
            return QVT_GOOD;
        }
        case 'e': {
            int a = f.raw(20), b = f.raw(20);
            if (f.err) return f.error();
            return a == 'n' && b == 'd' ? END_OF_TX : QVT_BAD;
        }
        case 'n': {
            int n = f.hex();
            bad = n > QVT_BLOCK;
            r.data_len = std::min(n, QVT_BLOCK);
            // Reads every value the count promises, even those beyond a block, to stay in step
            // with the file; the surplus is dropped and the record marked bad. Text is translated
            // here, so it can be written to the notebook as it is.
            for (int i = 0; i < n; i++) {
                uint8_t b = uint8_t(f.hex());
                if (i < QVT_BLOCK) r.data[i] = b ? translate(b) : ' ';
            }
            break;
        }
    }
    return f.finish(bad);
}

int halvrin_import() {
    QvtRecordState &r = qvt_rec;
    // Handled ahead of the section checks, because the version can come before the first section.
    if (r.letter == 'V') {
        g_new_format = r.version >= 200;
        return 1;
    }
    if (r.letter == 'A') {
        start_section();
        return 1;
    }
    if (g_skip_section || g_section == 0) return r.letter == 'n' ? store_notebook_text() : 1;
    switch (r.letter) {
        case 'C':
            store_icon();
            return 1;
        case 'D':
            return store_dictionary();
        case 'K':
        case 'k':
            import_halvrin_keys(r.data, keytab[r.letter == 'K' ? 0 : kKeysPerRecord], g_new_format);
            db_tables_dirty = 1;
            return 1;
        case 'M':
            return store_message();
        case 'P':
            return store_assignment();
        case 'U':
            store_settings();
            return 1;
        case 'N':
            return store_notebook();
        case 'n':
            return store_notebook_text();
    }
    return 1;
}

// Runs the whole load, from the file dialog to the closing message. The area and the toolbox state
// are noted first, since sections switch areas and a settings record resets the settings, and both
// are put back at the end. A load that stops partway keeps what it has already stored.
void halvrin_load() {
    if (RandomKeysMarker) return;
    halvrin_reset();
    qvt_one_area = 0;
    qvt_error = 0;
    qvt_to_file = 1;
    const int was_area = globals.Area.value;
    const int toolbox = status.bit(10, 3);
    serial_set_baud_idx(int(status.get(135, 0, 3)), 0);
    if (nb_open_id() > 1) nb_save(1);
    Notice notice;
    notice.Open(prompt_text(P_LOOKING), 0);

    OpenFileRequest req;
    req.title = "Select a Halvrin QVT File";
    req.filters = {{std::string(prompt_text(P_QVT_FILES)) + " (*.qvt)", "*.qvt"},
                   {std::string(prompt_text(P_ALL_FILES)) + " (*.*)", "*.*"}};
    std::string path = plat_open_file_dialog(req);
    int result = 0, msg = 0;
    bool opened = false;
    if (path.empty()) {
        // The message number stays 0, so cancelling ends without a message.
        result = QVT_CANCELLED;
    } else if (!qvt_open_input(path)) {
        msg = P_UNABLE;
        result = QVT_DISK_ERROR;
    } else {
        opened = true;
        notice.SetText(prompt_text(P_WAIT));
        doing_qvt = 1;
        result = halvrin_read();
        while (result >= 0) {
            plat_pump(true);
            if (result == QVT_GOOD && !halvrin_import()) {
                result = QVT_NO_ROOM;
                break;
            }
            io_restart_backlight_timer();
            result = halvrin_read();
        }
        // The default infrared data and word dictionary are loaded only when the end mark was
        // reached.
        if (result == END_OF_TX) {
            msg = P_COMPLETE;
            db_load_default_ir();
            wp_dict_load_default();
        } else if (result == QVT_NO_ROOM) {
            qvt_beeps(2);
            msg = P_NO_MEMORY;
        } else {
            qvt_beeps(3);
            msg = P_TRANSFER_ERROR;
        }
    }
    if (opened) {
        // Overrides the message chosen above, so a disk error is reported even if the end mark was
        // reached.
        if (result == QVT_DISK_ERROR || qvt_error == QVT_DISK_ERROR) msg = P_DISK_ERROR;
        qvt_close_input();
    }
    doing_qvt = 0;
    close_notebook();
    qvt_file_close();
    notice.Close();
    serial_set_baud_idx(int(status.get(133, 0, 3)), 0);
    io_refresh_lights();
    // Once a file was opened this switches back even if the area number is unchanged, because the
    // load may have rewritten that area.
    if (opened || globals.Area.value != was_area) area_switch(was_area, 1, 0);
    if (status.bit(10, 3) != toolbox) toggle_toolbox();
    kbd_update_size();
    if (msg) message(msg);
}
