// The memory-transfer load: a .qvt stream read record by record and stored under the load
// option, with the files it carries (icons, dictionary, notebooks, recordings).

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "access/import.h"
#include "access/qvt.h"
#include "access/qvt_rec.h"
#include "access/serial.h"
#include "language/Icon.h"
#include "language/imprtico.h"
#include "language/language.h"
#include "language/wpdbase.h"
#include "platform/file.h"
#include "platform/filedialog.h"
#include "platform/path.h"
#include "platform/pump.h"
#include "platform/text.h"
#include "runtime/assert.h"
#include "runtime/globals.h"
#include "runtime/io.h"
#include "runtime/io_hw.h"
#include "runtime/prompts.h"
#include "runtime/settings.h"
#include "runtime/status.h"
#include "runtime/toolbox.h"
#include "speech/digspch.h"
#include "speech/digspch_rec.h"
#include "ui/debug.h"
#include "ui/menu.h"
#include "ui/notebook.h"
#include "vocabulary/dbase.h"
#include "vocabulary/keytab.h"
#include "vocabulary/user_area.h"

namespace {

// Reads a transfer stream record by record and puts each one where its letter says: tables,
// settings, vocabulary areas or a carried file. record_loop fetches records and hands them to
// qvt_store_record. An 'N' record opens an item, the 'n' blocks after it collect in g_item, and
// the item is written when the next one starts or the load ends. qvt_option steers the whole load:
// 1 erases first, 3 keeps what exists and 5 takes icon files alone. load_reset must run before
// each load, since the flags and the open item are shared.
enum {
    P_FULL_TOO_BIG = 259,
    P_WAIT = 260,
    P_NO_MEMORY = 269,
    P_COMPLETE = 272,
    P_TRANSFER_ERROR = 273,
    P_NOT_OURS = 278,
    P_NEWER = 279,
    P_QVT_FILES = 283,
    P_ALL_FILES = 284,
    P_OPEN_TITLE = 286,
    P_UNABLE = 287,
    P_DISK_ERROR = 303,
    P_ICONS_SAME = 332,
    P_CAT_ONE = 333,
    P_CAT_ALL = 334,
    P_NOT_TEXT = 337,
};
// Room for block numbers 0..65535; qvt_store_block ignores data that would end beyond it.
constexpr size_t kItemMax = size_t(65536) * QVT_BLOCK;

// 1 until the first 'a' record has been handled. It makes the erase of option 1 happen once; a
// second one would wipe the areas already loaded.
int g_first_a = 1;
// Set to 0 by a full erase and back to 1 when the stream brings infrared data. If still 0 at the
// end, qvt_load loads the defaults. It starts at 1 so that a load without an erase brings in no
// defaults.
int g_ir_loaded = 1;
// The same for the word prediction dictionary.
int g_wp_loaded = 1;

// The open item file: its host path and its bytes so far. The whole item is kept and written
// through a temporary file when it closes, so a cut transfer never leaves half a file.
struct ItemFile {
    // While this is false arriving blocks are dropped. That is how a refused or skipped item is
    // passed over: its start function returns without opening anything.
    bool open = false;
    std::string path;
    std::vector<uint8_t> bytes;
    // Names to add to the import list once the icon file is written.
    std::string icon_name, icon_category;
};
ItemFile g_item;

void message(const char *text) {
    if (in_menu)
        msgbox(MSGBOX_OK, text);
    else
        show_status_msg(text);
}

// A record's conflict rule: option 3 keeps what exists, the others replace it. 0 when the
// area is full; a key the area refuses (-10) skips the record.
int store(int area, const uint8_t *key, int klen, const uint8_t *msg, int len, const char *label,
          const char *icon, int flag) {
    // Dictionary words may be up to DB_MAX_WORD long, other keys 7 bytes. A key outside the limits
    // counts as done, so one bad record does not end the load.
    if (klen < 1 || klen > (area == DICT_AREA ? DB_MAX_WORD : 7)) return 1;
    int r = db_store(area, key, klen, msg, len, label, icon, flag);
    if (r == DB_EXISTS) {
        if (qvt_option == 3) return 1;
        // db_store reports an existing key instead of replacing it, so the old entry is deleted
        // and the store repeated.
        db_delete(area, key, klen);
        r = db_store(area, key, klen, msg, len, label, icon, flag);
    }
    if (r == DB_NO_MEMORY) return 0;
    return 1;
}

// Makes the folder that holds a device path.
void make_parent(const char *dev) {
    std::string d = dev;
    // "VOC\\NAME" leads to the folder "VOC"; a path without a backslash needs no folder.
    size_t cut = d.find_last_of('\\');
    if (cut != std::string::npos) path_make_dirs(d.substr(0, cut).c_str());
}

bool plain_text(const char *s) {
    for (; *s; s++)
        if (uint8_t(*s) < 32) return false;
    return true;
}

bool file_exists(const std::string &host) {
    // A file that is there but cannot be used still counts as existing, so option 3 leaves it
    // alone.
    return file_probe(host) != FileStatus::missing;
}

// Discards whatever g_item held without writing it, so the caller must have closed the previous
// item.
void open_item(const std::string &host_path) {
    g_item = ItemFile{};
    g_item.open = true;
    g_item.path = host_path;
}

bool import_listed(const std::string &name) {
    for (const ImportLine &l : icon_read_imports())
        if (l.name == name) return true;
    return false;
}

void append_line(const char *dev, const std::string &line) {
    std::vector<uint8_t> old;
    std::string host = path_host(dev);
    file_read_all(host, old);
    old.insert(old.end(), line.begin(), line.end());
    make_parent(dev);
    file_write_atomic(host, old.data(), old.size());
}

// The item's name rules: a name from the file must stay a plain name in its folder.
void start_icon_item() {
    // The name takes up to 8 bytes and the ninth stays 0 as its end. Byte 8 of the data is skipped
    // and the category runs from byte 9: 15 bytes of data give a category of 6 characters.
    char name[9] = {};
    memcpy(name, qvt_rec.data, 8);
    std::string category;
    if (qvt_rec.data_len > 9) category.assign((const char *)qvt_rec.data + 9, size_t(qvt_rec.data_len - 9));
    // Name and category later become one tab-separated line of the import list, so a tab or line
    // end in them would break that list.
    if (!name[0] || !path_is_plain_name(name) || !plain_text(name) ||
        category.find_first_of("\t\r\n") != std::string::npos || !plain_text(category.c_str()))
        return;
    const char *dev = icon_file_path(name);
    if (!*dev) return;
    std::string host = path_host(dev);
    if (qvt_option == 3 && file_exists(host)) return;
    make_parent(dev);
    open_item(host);
    // Kept until the icon file has been written; the import list is not touched before then.
    g_item.icon_name = name;
    g_item.icon_category = category;
}

void start_notebook_item() {
    uint8_t rec[NB_RECORD_SIZE] = {};
    memcpy(rec, qvt_rec.data, NB_RECORD_SIZE);
    int len = nbrec::name_len(rec);
    if (len <= 0 || !path_is_plain_name(nbrec::name(rec)) || !plain_text(nbrec::name(rec)))
        return;
    // Any type other than a form is stored as an ordinary notebook.
    int type = rec[nbrec::TYPE] == NB_TYPE_FORM ? NB_TYPE_FORM : NB_TYPE_NOTEBOOK;
    const char *dev = nb_file_name(nbrec::name(rec), type, globals.Area.value);
    if (!dev) return;
    // Copied because the path is needed again after several more notebook calls.
    std::string dev_path = dev;
    int id = nb_key_to_id(qvt_rec.key[0], qvt_rec.key[1]);
    int existing = nb_find_by_name(nbrec::name(rec));
    if (existing < 0) {
        uint8_t other[NB_RECORD_SIZE];
        // With no notebook of that name, the stream's own id is kept if it lies in
        // 2..MAX_NOTEBOOKS and is free. If it is taken, say 5 is in use, a free id is chosen
        // instead; with none left the notebook is skipped.
        if (id < 2 || id > MAX_NOTEBOOKS || nb_get_record(other, id)) {
            id = nb_free_id();
            if (id < 2) return;
            nb_store_last_id(id);
        }
    } else {
        if (qvt_option == 3) return;
        // A notebook of the same name is replaced under its present id. Its old record has to go
        // first so that the new one can be stored under the same key.
        id = existing;
        uint8_t key[2];
        nb_id_to_key(id, key);
        db_delete(NB_AREA, key, 2);
    }
    nb_index[id] = {uint16_t(id), uint8_t(type), 0};
    // The file is opened only once the record is stored; otherwise the text blocks that follow are
    // dropped.
    if (nb_store_record(id, rec, nb_stored_size(len)) != DB_OK) return;
    nb_make_folder_of(dev_path.c_str());
    open_item(path_host(dev_path.c_str()));
}

void start_recording_item() {
    // The data holds a letter, a key count of 1 to 5 and then the key bytes, from which the file
    // name is built.
    int letter = qvt_rec.data[0], count = qvt_rec.data[1];
    // Only the letters of stored messages live in an area's folder.
    if (letter < 'A' || letter > 'Z' || letter == 'E' || letter == 'T' || count < 1 || count > 5)
        return;
    std::string host = path_host(rsp_file_name(qvt_rec.data + 2, count, letter, 0));
    if (qvt_option == 3 && file_exists(host)) return;
    rsp_make_folder(letter, 0);
    open_item(host);
}

void start_item() {
    // The mask keeps the language index within 0..7; the extension picks the dictionary files of
    // the current language.
    const char *ext = lang_def[status.language() & 7].extension;
    switch (qvt_rec.subtype) {
        case QVT_ITEM_ICON:
            start_icon_item();
            break;
        case QVT_ITEM_WP_DICT:
            // Set when the item starts, so the default dictionary will not be loaded over it at
            // the end.
            g_wp_loaded = 1;
            open_item(path_host((std::string("VOC\\WP_DICT") + ext).c_str()));
            break;
        case QVT_ITEM_WP_REC:
            open_item(path_host((std::string("VOC\\WP_REC") + ext).c_str()));
            break;
        case QVT_ITEM_NOTEBOOK:
            start_notebook_item();
            break;
        case QVT_ITEM_RECORDING:
            start_recording_item();
            break;
    }
}

// The area-6 data of a header-carrying key: flag, label, icon name, message.
int store_activity(const uint8_t *key, int klen) {
    const uint8_t *d = qvt_rec.data;
    int n = qvt_rec.data_len;
    // Only keys starting with 'H' or a byte below 64 carry the header; for others the data is the
    // message itself.
    if (klen >= 1 && !(key[0] == 'H' || key[0] < 64))
        return store(ACT_AREA, key, klen, d, n, nullptr, nullptr, 0);
    if (n < 2) return 1;
    // The layout is flag, label length, label, icon length, icon name, message. With a label of 2
    // and an icon name of 3 bytes, the icon length is at 4 and the message starts at 3 + 2 + 3 =
    // 8.
    int flag = d[0], llen = d[1];
    // The label must leave at least one more byte, because the icon length is read right behind
    // it.
    if (llen < 0 || llen > DB_MAX_LABEL || 2 + llen >= n) return 1;
    char label[DB_MAX_LABEL + 1] = {};
    memcpy(label, d + 2, size_t(llen));
    int ilen = d[2 + llen];
    if (ilen < 0 || ilen > DB_MAX_ICON_NAME || 3 + llen + ilen > n) return 1;
    char icon[DB_MAX_ICON_NAME + 1] = {};
    memcpy(icon, d + 3 + llen, size_t(ilen));
    int at = 3 + llen + ilen;
    // A header with no flag, label, icon or message holds nothing to store.
    if (flag == 0 && at == n && !llen && !ilen) return 1;
    return store(ACT_AREA, key, klen, d + at, n - at, llen ? label : nullptr, ilen ? icon : nullptr,
                 flag);
}

int store_m(const uint8_t *key, int klen) {
    if (klen < 1) return 1;
    // The first key byte names the area: 255 is infrared, 254 an activity, and both are stripped
    // before storing. Other keys go to COMM_AREA whole, with bit 0 of the first data byte as the
    // flag.
    if (key[0] == 255) {
        g_ir_loaded = 1;
        return store(IR_AREA, key + 1, klen - 1, qvt_rec.data, qvt_rec.data_len, nullptr, nullptr, 0);
    }
    if (key[0] == 254) return store_activity(key + 1, klen - 1);
    if (qvt_rec.data_len < 1) return 1;
    return store(COMM_AREA, key, klen, qvt_rec.data + 1, qvt_rec.data_len - 1, nullptr, nullptr,
                 qvt_rec.data[0] & 1);
}

void store_area_record() {
    // A one-area load puts the records into the chosen area, whatever area number the stream
    // gives.
    int number = qvt_one_area ? qvt_one_area : qvt_rec.area;
    if (number >= 1 && number <= NUM_USER_AREAS && number != globals.Area.value)
        area_switch(number, 0, 0);
    if (qvt_option == 1 && g_first_a) {
        if (!qvt_one_area) {
            db_erase_vocabulary(1, 1);
            wp_dict_init(1);
            // From here on the defaults are due unless the stream brings its own data.
            g_ir_loaded = 0;
            g_wp_loaded = 0;
            // Checked again because the current area may have changed during the erase.
            if (number >= 1 && number <= NUM_USER_AREAS && number != globals.Area.value)
                area_switch(number, 0, 0);
        } else {
            db_erase_vocabulary(0, 1);
            // A one-area load reloads infrared data and dictionary at once, so it leaves the two
            // loaded flags alone.
            db_reload_ir();
            db_reload_dictionary();
            db_mark_all_dirty();
        }
    }
    g_first_a = 0;
    nb_build_index(0);
    // An empty name or option 3 leaves the area's present name.
    if (qvt_rec.data_len > 0 && qvt_rec.data[0] && qvt_option != 3) {
        char name[AREA_NAME_LEN + 1] = {};
        memcpy(name, qvt_rec.data, std::min(qvt_rec.data_len, AREA_NAME_LEN));
        area_set_name(globals.Area.value, name);
    }
}

}  // namespace

void qvt_file_open(const std::string &host_path) {
    qvt_file_close();
    open_item(host_path);
}

void qvt_file_close() {
    if (!g_item.open) return;
    // Only a written icon file gets its line in an import list, and a name already listed is not
    // added twice. A failed write is noted in qvt_error and does not stop the load.
    if (file_write_atomic(g_item.path, g_item.bytes.data(), g_item.bytes.size())) {
        if (!g_item.icon_name.empty() && !import_listed(g_item.icon_name)) {
            if (!g_item.icon_category.empty()) {
                append_line(IMPORTS_PATH, g_item.icon_name + "\t" + g_item.icon_category + "\r\n");
            } else {
                // No category: the user picks one when the load ends.
                append_line(IMPORTS_PENDING_PATH, g_item.icon_name + "\r\n");
                import_pending_count++;
            }
        }
    } else {
        qvt_error = QVT_DISK_ERROR;
    }
    // Makes a second close harmless and causes stray blocks to be dropped until another item
    // opens.
    g_item = ItemFile{};
}

// Places a block at 32 x block within the item; a block sent again overwrites itself.
void qvt_store_block(int block, const uint8_t *bytes, int len) {
    // With blocks of 32 bytes, block 3 starts at byte 96.
    size_t at = size_t(block) * QVT_BLOCK;
    if (!g_item.open || len <= 0 || at + size_t(len) > kItemMax) return;
    // Grows the item but never shrinks it; bytes of a block not yet received read as 0.
    if (g_item.bytes.size() < at + size_t(len)) g_item.bytes.resize(at + size_t(len));
    memcpy(g_item.bytes.data() + at, bytes, size_t(len));
    // A repeated earlier block leaves the file's end where it was.
}

// Returns 0 only when an area is full, which ends the load. Records that are skipped, refused or
// of an unknown letter return 1 so that reading goes on.
int qvt_store_record() {
    QvtRecordState &r = qvt_rec;
    // Every 'N' closes the item before it, but just icons open a new one, so blocks of other items
    // find nothing open. The remaining letters are ignored.
    if (qvt_option == 5) {
        if (r.letter == 'N') {
            r.prev_block = 0;
            qvt_file_close();
            if (r.subtype == QVT_ITEM_ICON) start_icon_item();
        } else if (r.letter == 'n') {
            r.prev_block = r.block;
            qvt_store_block(r.block, r.data, r.data_len);
        }
        return 1;
    }
    switch (r.letter) {
        case 'I': {
            int n = r.key[0];
            if (n >= N_ICONS) return 1;
            if (qvt_option != 3) {
                uint8_t entry[ICON_REC_SIZE] = {};
                memcpy(entry, r.data, size_t(std::min(r.data_len, ICON_REC_SIZE)));
                // Puts a 0 just before each of these two offsets, so text that fills the space up
                // to there still ends.
                entry[ICONREC_FILE - 1] = 0;
                entry[ICONREC_KEY - 1] = 0;
                memcpy(icontab[n], entry, ICON_REC_SIZE);
            }
            db_tables_dirty = 1;
            return 1;
        }
        case 'K': {
            if (qvt_option == 3) return 1;
            // The key table arrives in pieces of 255 bytes: block 2 starts at byte 510. The last
            // piece is cut to what is left of the table.
            int from = 255 * r.block;
            int n = std::min(255, KEYTAB_SIZE - from);
            if (n > 0) memcpy(&keytab[0][0] + from, r.data, size_t(n));
            db_tables_dirty = 1;
            return 1;
        }
        case 'U': {
            if (qvt_option == 3) return 1;
            // Block 0 replaces the settings in use, block 1 the first saved set, and so on.
            DeviceSettings *rec = r.block == 0 ? &status : &saved_settings[r.block - 1];
            memcpy(rec->b, r.data, SETTINGS_SIZE);
            // Brings the record up from the stream's version before its values are checked.
            settings_upgrade(rec, r.version);
            settings_validate(rec);
            return 1;
        }
        case 'a':
            store_area_record();
            return 1;
        case 'P':
            return store(SPELL_AREA, r.key, r.key_len, r.data, r.data_len, nullptr, nullptr, 0);
        case 'd':
            return store(DICT_AREA, r.key, r.key_len, r.data, r.data_len, nullptr, nullptr, 0);
        case 'M': {
            // Keys of this kind carry an icon and its dependent icon in bytes 1 and 2.
            if (r.key_len < 3 || r.key[1] >= N_ICONS || r.key[2] >= N_ICONS) return 1;
            int ok = store(COMM_AREA, r.key, r.key_len, r.data, r.data_len, nullptr, nullptr, 0);
            import_mark_dependent(r.key[1], r.key[2]);
            return ok;
        }
        case 'm':
        case 'X':
            return store_m(r.key, r.key_len);
        case 'N':
            r.prev_block = 0;
            // In a notebook text transfer the target was opened beforehand, so the header must not
            // close it.
            if (doing_qvt == 2) return 1;
            qvt_file_close();
            start_item();
            return 1;
        case 'n':
            if (doing_qvt == 2) {
                // Text is appended in order of arrival, ignoring block numbers, and a single 0 at
                // the end of a record is dropped.
                int n = r.data_len;
                if (n > 0 && r.data[n - 1] == 0) n--;
                if (g_item.open) g_item.bytes.insert(g_item.bytes.end(), r.data, r.data + n);
                return 1;
            }
            r.prev_block = r.block;
            qvt_store_block(r.block, r.data, r.data_len);
            return 1;
    }
    return 1;
}

namespace {

// The first 1024 bytes must be text.
bool looks_like_text() {
    for (int i = 0; i < 1024; i++) {
        int c = qvt_file_getc();
        if (c < 0) break;
        // Letters, digits and white space pass, so even a comma refuses the file. A file shorter
        // than 1024 bytes is judged by what it has.
        if (!(isalnum(c) || isspace(c) || c == '\r' || c == '\n')) return false;
    }
    // Gives back the bytes tested, so that record_loop starts with the first record.
    qvt_rewind_input();
    return true;
}

int record_loop() {
    // A negative result ends the loop and is the outcome, END_OF_TX for a complete stream
    // included. Other results that are not QVT_GOOD are passed over and reading goes on.
    int r = qvt_get_record();
    while (r >= 0) {
        plat_pump(true);
        if (r == QVT_GOOD && !qvt_store_record()) {
            qvt_beeps(2);
            return QVT_NO_ROOM;
        }
        io_restart_backlight_timer();
        r = qvt_get_record();
    }
    return r;
}

void load_reset() {
    // Leaves qvt_option and qvt_one_area alone; the callers set those.
    qvt_error = 0;
    qvt_to_file = 1;
    g_ir_loaded = g_wp_loaded = 1;
    g_first_a = 1;
    qvt_rec.version = 0;
    qvt_rec.prev_block = 0;
    qvt_rec.long_next = -1;
}

}  // namespace

int qvt_load(int area, int older) {
    qvt_one_area = area;
    if (RandomKeysMarker) return 0;
    load_reset();
    // Area and toolbox state are noted now, because loaded records can change both; the clean-up
    // puts them back.
    int was_area = globals.Area.value;
    int toolbox = status.bit(10, 3);
    // Saves the open notebook before the load can erase or replace its record.
    if (nb_open_id() > 1) nb_save(1);
    if (area && area != globals.Area.value) area_switch(area, 0, 0);

    OpenFileRequest req;
    req.title = prompt_text(P_OPEN_TITLE);
    req.filters = {{std::string(prompt_text(P_QVT_FILES)) + " (*.qvt)", "*.qvt"},
                   {std::string(prompt_text(P_ALL_FILES)) + " (*.*)", "*.*"}};
    std::string path = plat_open_file_dialog(req);
    int result = 0, msg = 0;
    bool opened = false;
    Notice notice;
    if (path.empty()) {
        result = 0;
    } else if (!qvt_open_input(path)) {
        msg = P_UNABLE;
        result = QVT_DISK_ERROR;
    } else {
        opened = true;
        notice.Open(prompt_text(P_WAIT), 0);
        doing_qvt = 1;
        if (older) {
            dornivox_reset();
            result = dornivox_record_loop();
            if (result == QVT_NO_ROOM) msg = P_NO_MEMORY;
        } else if (!looks_like_text()) {
            result = QVT_NOT_TEXT;
            msg = P_NOT_TEXT;
        } else {
            result = record_loop();
        }
        // A message chosen above stands. A cancelled transfer gets none, and a full device is not
        // beeped here because record_loop has already done it.
        if (!msg) {
            if (result == END_OF_TX)
                msg = P_COMPLETE;
            else if (result == QVT_NO_ROOM)
                msg = P_NO_MEMORY;
            else if (result != QVT_CANCELLED) {
                qvt_beeps(2);
                msg = result == QVT_TOO_BIG ? P_FULL_TOO_BIG
                      : result == QVT_NOT_OURS ? P_NOT_OURS
                      : result == QVT_NEWER    ? P_NEWER
                                               : P_TRANSFER_ERROR;
            }
        }
    }
    // Clean-up.
    if (opened) {
        // A disk error takes the place of any earlier message, even the one for success.
        if (result == QVT_DISK_ERROR || qvt_error == QVT_DISK_ERROR) msg = P_DISK_ERROR;
        qvt_close_input();
    }
    doing_qvt = 0;
    // The last item has no following 'N' to close it, so it is written here.
    qvt_file_close();
    // After a full load the dictionary is read in again. Under option 1 infrared data and
    // dictionary fall back to the defaults where the stream brought none.
    if (opened && !area) {
        if (qvt_option != 1) {
            wp_dict_load(nullptr);
        } else {
            if (!g_ir_loaded) db_load_default_ir();
            if (!g_wp_loaded)
                wp_dict_load_default();
            else
                wp_dict_load(nullptr);
        }
    }
    notice.Close();
    serial_set_baud_idx(status.get(133, 0, 3), 0);
    io_refresh_lights();
    // Switches even to the same area once a file was opened, since its contents may have changed.
    if (globals.Area.value != was_area || opened) area_switch(was_area, 1, 0);
    if (status.bit(10, 3) != toolbox) toggle_toolbox();
    kbd_update_size();
    // 0 is success and a negative result is kept. With no file chosen the result is 0, which
    // becomes QVT_CANCELLED through the empty path.
    qvt_last_result = result == END_OF_TX ? 0 : result < 0 ? result : path.empty() ? QVT_CANCELLED
                                                                   : QVT_TIMEOUT;
    if (msg) message(prompt_text(msg));
    return result == END_OF_TX;
}

// Loads a full device file with no dialog or closing message, always under option 1. Unlike
// qvt_load it does not return to the earlier area or fill in defaults.
int qvt_load_file(const char *dev_path) {
    ASSERT(!doing_qvt);
    qvt_one_area = 0;
    load_reset();
    int opened = qvt_open_input(path_host(dev_path));
    ASSERT_TEXT(opened, "\"Can't find Lexiforge\" && hQvtFile != INVALID_HANDLE_VALUE");
    if (!opened) return 0;
    qvt_option = 1;
    qvt_caution_suppressed = 1;
    doing_qvt = 1;
    int result = record_loop();
    ASSERT_TEXT(result != QVT_NO_ROOM, "\"Error Loading Lexiforge\" && result > 0");
    ASSERT_TEXT(result == END_OF_TX || result == QVT_NO_ROOM,
                "\"error loading Lexiforge\" && result == END_OF_TX");
    // The input is closed and the last item written whatever the result, and the caution flag is
    // cleared again for later loads.
    qvt_close_input();
    doing_qvt = 0;
    qvt_file_close();
    qvt_caution_suppressed = 0;
    qvt_last_result = result == END_OF_TX ? 0 : result;
    return result == END_OF_TX;
}
